// Control numbers of the password-pool dialog (template IDD_PWD_POOL); its list is IDC_LIST.
#pragma once

#define IDC_POOL_EDIT_PASSWORD 1040
#define IDC_POOL_BTN_ADD 1041
#define IDC_POOL_BTN_REMOVE 1042
