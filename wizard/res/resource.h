// Resource and control numbers of storejoiner.
#pragma once

// Icon and strings.
#define IDR_MAINFRAME 128
#define IDS_ABOUTBOX 101

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_FERROWICKQUILLONPROJ_DIALOG 102
#define IDD_PWD_POOL 130
#define IDD_PST_FILE_INFO 131
#define IDD_MERGE_DES 132

// Bitmaps.
#define IDB_ABOUT_BANNER 133
#define IDB_PWD_LIST 157
#define IDB_PST_LIST 158
#define IDB_BANNER 181

// Button images (PNG): normal and hot.
#define IDP_ADD 135
#define IDP_ADD_HOT 136
#define IDP_PWD_ADD 137
#define IDP_PWD_ADD_HOT 138
#define IDP_BACK 140
#define IDP_BACK_HOT 141
#define IDP_CANCEL 144
#define IDP_CLOSE 148
#define IDP_CLOSE_HOT 149
#define IDP_HELP 151
#define IDP_HELP_HOT 153
#define IDP_HOME 154
#define IDP_HOME_HOT 155
#define IDP_NEXT 161
#define IDP_NEXT_HOT 162
#define IDP_OK 163
#define IDP_REMOVE 169
#define IDP_REMOVE_ALL 170
#define IDP_REMOVE_ALL_HOT 171
#define IDP_REMOVE_HOT 172
#define IDP_PWD_REMOVE 173
#define IDP_PWD_REMOVE_HOT 174
#define IDP_SEARCH 175
#define IDP_SEARCH_HOT 176
#define IDP_STOP 177
#define IDP_STOP_HOT 178
#define IDP_INFO 189

// The help menu and its commands.
#define IDR_MENU_HELP 179
#define ID_MENU_HELP 32771
#define ID_MENU_HOMEPAGE 32774
#define ID_MENU_ABOUT 32775

// Controls that the pages share.
#define IDC_BTN_HELP 1008
#define IDC_BTN_NEXT 1016
#define IDC_BTN_BACK 1052
#define IDC_STATIC_HINT 1015
#define IDC_BTN_STOP 1019
#define IDC_LIST 1002

// Progress page.
#define IDC_BTN_HOME 1004
#define IDC_PROGRESS_MERGE 1059
#define IDC_STATIC_ITEM_STATUS 1061
#define IDC_STATIC_FILE_STATUS 1069
