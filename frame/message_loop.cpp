/*
 * One step of a message loop: wait for a message, let the bound window objects on its path claim
 * it, and otherwise translate and dispatch it.
 */
#include "frame/message_loop.h"

#include "frame/window.h"

BOOL WalkPreTranslateTree(MSG* msg) {
    HWND desktop = ::GetDesktopWindow();
    for (HWND hwnd = msg->hwnd; hwnd && hwnd != desktop; hwnd = ::GetAncestor(hwnd, GA_PARENT)) {
        CWnd* window = CWnd::FromHandlePermanent(hwnd);
        if (window && window->PreTranslateMessage(msg)) return TRUE;
    }
    return FALSE;
}

bool PumpMessage(MSG& msg) {
    // GetMessageW gives 0 for WM_QUIT and -1 on failure, and both end the loop.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) return false;
    if (!WalkPreTranslateTree(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}
