// Resource ids of bitnesspicker.
#pragma once

#define IDD_WRENFIELDPROJ_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_RADIO_32BIT 1000
#define IDC_RADIO_64BIT 1001
#define IDC_LINK_OUTLOOK_VERSION 1004
