// The kit's menu button: an image button that drops a menu when it is pressed. When the menu closes,
// m_nMenuResult holds the chosen command (0: none) and the parent gets the button's click.
#pragma once

#include "kit/button.h"

class CBCGPMenuButton : public CBCGPButton {
public:
    HMENU m_hMenu = nullptr;  // the pop-up to drop; the caller keeps it
    BOOL m_bOSMenu = TRUE;    // the system's menu; FALSE: the kit's own pop-up
    BOOL m_bRightArrow = FALSE;
    int m_nMenuResult = 0;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDraw(HDC dc, const RECT& rect, UINT itemState) override;

private:
    void DropMenu();
};
