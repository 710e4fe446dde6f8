// Enter and Esc do nothing in the wizard's dialogs: they end only through their buttons.
#pragma once

#include <windows.h>

// Clears the key code of an Enter or Esc key-down before the dialog's own keyboard handling sees it.
inline void SwallowEnterAndEsc(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) msg->wParam = 0;
}
