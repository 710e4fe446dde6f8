// A menu loaded from the program's resources; destroyed with the object.
#pragma once

#include <windows.h>

#include "frame/app.h"

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() { DestroyMenu(); }

    BOOL LoadMenu(UINT id) {
        DestroyMenu();
        m_hMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
        return m_hMenu != nullptr;
    }
    // The pop-up at `position`; it belongs to this menu.
    HMENU GetSubMenu(int position) const { return m_hMenu ? ::GetSubMenu(m_hMenu, position) : nullptr; }
    BOOL DestroyMenu() {
        BOOL done = m_hMenu ? ::DestroyMenu(m_hMenu) : FALSE;
        m_hMenu = nullptr;
        return done;
    }

    HMENU m_hMenu = nullptr;
};
