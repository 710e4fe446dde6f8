/*
 * Resource ids of the kit tests' dialog, menu button and PNG resource.
 */
#pragma once
#define IDD_KIT_TEST 900
#define IDC_KIT_MENU_BUTTON 100
#define IDP_KIT_PIXELS 901
