// The kit's workspace: the application object's second base, for programs that save the state of
// their user interface; `resourceSmartUpdate` refreshes saved state when the resources change.
#pragma once

#include <windows.h>

class CBCGPWorkspace {
public:
    explicit CBCGPWorkspace(BOOL resourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(resourceSmartUpdate) {}
    virtual ~CBCGPWorkspace() = default;

    BOOL IsResourceSmartUpdate() const { return m_bResourceSmartUpdate; }

private:
    BOOL m_bResourceSmartUpdate;
};
