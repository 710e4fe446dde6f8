// The kit's message box: the standard box's text, caption, icon and buttons, with an optional check
// box under the text (such as "Do not show again").
#pragma once

#include <windows.h>

// Control ids inside the box, for finding its parts.
inline constexpr int kKitMessageBoxTextId = 0xFFFF;
inline constexpr int kKitMessageBoxCheckId = 1001;

// `type`: MB_OK, MB_OKCANCEL, MB_YESNO or MB_YESNOCANCEL with MB_ICONINFORMATION, MB_ICONQUESTION,
// MB_ICONWARNING or MB_ICONERROR. Without an owner the program's main window owns the box.
// `checkLabel` null: no check box. `checked` (may be null) gives the check box's start state and
// takes its state at the end. Returns the id of the pressed button (IDCANCEL for Esc or the close
// box, where the box has a Cancel or only OK), or 0 when the box could not be shown.
int BCGPMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type,
                   const wchar_t* checkLabel = nullptr, BOOL* checked = nullptr);
