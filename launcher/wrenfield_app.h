// The launcher's application object: runs the bitness dialog once and ends.
#pragma once

#include "frame/app_ex.h"

class CWrenfieldProjApp : public CWinAppEx {
public:
    CWrenfieldProjApp();

    BOOL InitInstance() override;

protected:
    const MessageMap* GetMessageMap() const override;
};

extern CWrenfieldProjApp theApp;
