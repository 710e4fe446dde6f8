/*
 * Adds a drop-down menu to the kit's image button. OnChildNotify runs DropMenu on a click before
 * passing the notification on. DropMenu tracks the menu modally, either the system's or the kit's
 * own pop-up, and stores the chosen command in m_nMenuResult, so the parent's click handler reads
 * a result that is already set. OnDraw paints the base button and then a filled arrow in the
 * button's text colour.
 */
#include "kit/menu_button.h"

#include "kit/popup_menu.h"

namespace {
constexpr int kArrowWidth = 9;
}  // namespace

void CBCGPMenuButton::DropMenu() {
    m_nMenuResult = 0;
    // The result is cleared first, so a button without a menu reports 0.
    if (!m_hMenu) return;
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    HWND owner = ::GetParent(m_hWnd);
    // Below the button, or to its right when asked.
    const int x = m_bRightArrow ? rect.right : rect.left;
    const int y = m_bRightArrow ? rect.top : rect.bottom;
    // TPM_RETURNCMD returns the command instead of posting WM_COMMAND, and TPM_NONOTIFY keeps
    // notification messages away from the owner; a dismissed menu returns 0.
    if (m_bOSMenu)
        m_nMenuResult = static_cast<int>(::TrackPopupMenuEx(m_hMenu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                                            owner, nullptr));
    else
        m_nMenuResult = static_cast<int>(TrackKitPopupMenu(m_hMenu, x, y, owner));
}

BOOL CBCGPMenuButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The click drops the menu first; the parent's handler then reads the choice.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) DropMenu();
    return CBCGPButton::OnChildNotify(message, wParam, lParam, result);
}

void CBCGPMenuButton::OnDraw(HDC dc, const RECT& rect, UINT itemState) {
    const auto state = StateOf(itemState);
    CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
    CBCGPButton::OnDraw(dc, rect, itemState);
    // The drop-down arrow at the right edge.
    const int cx = rect.right - kArrowWidth + 1, cy = (rect.top + rect.bottom) / 2 - 1;
    POINT arrow[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    // With m_bRightArrow the triangle points right instead of down.
    if (m_bRightArrow) {
        arrow[0] = {cx - 1, cy - 3};
        arrow[1] = {cx - 1, cy + 3};
        arrow[2] = {cx + 2, cy};
    }
    // The brush and pen share one colour, so the triangle has no outline of a different colour.
    // Both are deselected before they are deleted.
    HBRUSH fill = ::CreateSolidBrush(manager->GetButtonTextColour(state));
    HPEN pen = ::CreatePen(PS_SOLID, 1, manager->GetButtonTextColour(state));
    HGDIOBJ oldBrush = ::SelectObject(dc, fill), oldPen = ::SelectObject(dc, pen);
    ::Polygon(dc, arrow, 3);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(fill);
    ::DeleteObject(pen);
}
