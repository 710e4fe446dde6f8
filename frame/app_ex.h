// The extended application object.
#pragma once

#include "frame/app.h"

class CWinAppEx : public CWinApp {
public:
    // `resourceSmartUpdate`: whether saved user-interface state is refreshed when the program's
    // resources change; kept for the programs that save such state.
    explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(resourceSmartUpdate) {}

    BOOL IsResourceSmartUpdate() const { return m_bResourceSmartUpdate; }

private:
    BOOL m_bResourceSmartUpdate;
};
