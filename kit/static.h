// The kit's static text (also used for group frames): the dialog's own drawing, with an optional
// text colour of its own.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "frame/window.h"

class CBCGPStatic : public CWnd {
public:
    void SetFont(HFONT font, BOOL redraw = TRUE) const {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }

    COLORREF m_clrText = CLR_DEFAULT;  // CLR_DEFAULT: the parent's text colour

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
