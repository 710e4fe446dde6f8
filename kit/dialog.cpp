/*
 * Lets the kit's dialog paint its client area and its controls' backgrounds with the visual
 * manager's brush and colours. WindowProc checks the style flag on every message; while the flag
 * is off, every message goes to the framework dialog unchanged.
 */
#include "kit/dialog.h"

#include "kit/visual_manager.h"

void CBCGPDialog::EnableVisualManagerStyle(BOOL enable, BOOL) {
    m_bVisualManagerStyle = enable;
    // RDW_ALLCHILDREN also repaints the controls, which get their colours through the dialog's
    // WM_CTLCOLOR answers.
    if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CBCGPDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_bVisualManagerStyle) {
        CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
        switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(&client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, manager->GetDialogBackBrush());
            // TRUE tells the system the background is erased, so no default erase follows.
            return TRUE;
        }
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // A control with colours of its own (a kit static) answers first.
            LRESULT own = CDialog::WindowProc(message, wParam, lParam);
            // A control's own brush wins unless it is the button-face brush, which is taken as the
            // framework's default and replaced. WM_CTLCOLORDLG concerns the dialog itself and
            // always gets the manager's brush.
            if (message != WM_CTLCOLORDLG && own &&
                reinterpret_cast<HBRUSH>(own) != ::GetSysColorBrush(COLOR_BTNFACE))
                return own;
            auto dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, manager->GetDialogTextColour());
            ::SetBkColor(dc, manager->GetDialogBackColour());
            ::SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(manager->GetDialogBackBrush());
        }
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
