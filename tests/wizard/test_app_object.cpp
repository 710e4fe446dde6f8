// The test program's application object: the one the wizard's pages read their settings from.
#include "storejoiner_app.h"

CFerrowickQuillonProjApp theApp;
