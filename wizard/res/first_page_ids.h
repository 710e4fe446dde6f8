// Control numbers of the first page (template IDD_FERROWICKQUILLONPROJ_DIALOG); the ones that the
// pages share are in resource.h.
#pragma once

#define IDC_BTN_SEARCH_FILES 1004
#define IDC_BTN_PWD_POOL 1005
#define IDC_BTN_REMOVE_FILES 1006
#define IDC_BTN_REMOVE_ALL_FILES 1007
#define IDC_PROGRESS_FILES 1011
#define IDC_STATIC_STATUS 1014
#define IDC_BTN_ADD_FILES 1017

// The system-menu item that the page adds (its command number; the low four bits are the system's).
#define IDM_ABOUTBOX 0x0010
