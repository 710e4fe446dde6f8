/*
 * Gives static text a text colour of its own: when its parent asks for colours, it answers with
 * the parent's background brush, its own text colour and a transparent background.
 */
#include "kit/static.h"

#include "kit/control_paint.h"

BOOL CBCGPStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Both colour messages are handled, since a group frame is a button-class control and asks
    // with WM_CTLCOLORBTN rather than WM_CTLCOLORSTATIC.
    if ((message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN) || m_clrText == CLR_DEFAULT)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    auto dc = reinterpret_cast<HDC>(wParam);
    HBRUSH back = ParentBackBrush(m_hWnd, dc);  // also sets the parent's colours on the device context
    ::SetTextColor(dc, m_clrText);
    ::SetBkMode(dc, TRANSPARENT);
    *result = reinterpret_cast<LRESULT>(back);
    return TRUE;
}
