/*
 * Resource ids shared by the harness dialog template and its test.
 */
#pragma once
#define IDD_HARNESS_PROBE 100
#define IDC_HARNESS_ASK   1001
