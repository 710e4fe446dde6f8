#pragma once
#define IDR_MAINFRAME      128
#define IDD_FIRST_PAGE     102
#define IDC_FIRST_PAGE_MSG 1000
