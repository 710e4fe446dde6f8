// Resource numbers of the options tests' own stand-in first page.
#pragma once

#define IDD_OPTIONS_TEST_FIRST_PAGE 5101
