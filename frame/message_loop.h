// The message loop step shared by the application's loop and the modal dialog loop.
#pragma once

#include <windows.h>

// Offers the message to the bound objects of its target window and of the target's ancestors, nearest
// first, up to the top-level window; true when one of them dealt with it.
BOOL WalkPreTranslateTree(MSG* msg);

// Waits for the thread's next message and dispatches it after the pre-translation above.
// False when the message is WM_QUIT, which is left in `msg` undispatched.
bool PumpMessage(MSG& msg);
