#include "kit/progress_ctrl.h"

#include "kit/control_paint.h"
#include "kit/visual_manager.h"

#include <algorithm>

void CBCGPProgressCtrl::GetRange(int& lower, int& upper) const {
    PBRANGE range{};
    SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

RECT CBCGPProgressCtrl::BarRect(const RECT& client) {
    // Read from the control's own procedure: this runs on its thread, inside its messages.
    PBRANGE range{};
    DefWindowProc(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    const long long pos = static_cast<int>(DefWindowProc(PBM_GETPOS, 0, 0));
    const long long span = static_cast<long long>(range.iHigh) - range.iLow;
    const long long done = span > 0 ? std::clamp<long long>(pos - range.iLow, 0, span) : 0;
    RECT bar = client;
    ::InflateRect(&bar, -1, -1);
    bar.right = span > 0 ? bar.left + static_cast<LONG>((bar.right - bar.left) * done / span) : bar.left;
    return bar;
}

void CBCGPProgressCtrl::InvalidateMovedBar(const RECT& client, const RECT& bar) {
    if (m_paintedBarRight == bar.right) return;
    RECT moved = client;
    if (m_paintedBarRight >= 0) {
        moved.left = std::min(m_paintedBarRight, bar.right);
        moved.right = std::max(m_paintedBarRight, bar.right);
    }
    ::InvalidateRect(m_hWnd, &moved, FALSE);
}

void CBCGPProgressCtrl::Paint() {
    RECT client;
    GetClientRect(&client);
    const RECT bar = BarRect(client);
    // A move of the bar that no invalidation covered yet is painted with the rest.
    InvalidateMovedBar(client, bar);
    PAINTSTRUCT paint;
    HDC target = ::BeginPaint(m_hWnd, &paint);
    {
        CBufferedPaint buffer(target, paint.rcPaint);
        CBCGPVisualManager::GetInstance()->OnDrawProgressBar(buffer.dc(), client, bar);
    }
    ::EndPaint(m_hWnd, &paint);
    m_paintedBarRight = bar.right;
}

LRESULT CBCGPProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case PBM_SETRANGE:
    case PBM_SETRANGE32:
    case PBM_SETPOS:
    case PBM_DELTAPOS:
    case PBM_STEPIT: {
        // The control redraws the part that it thinks changed, at once; the kit's look may have
        // moved the bar's end elsewhere, so only the strip between where it was painted and where it
        // is now is added.
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        RECT client;
        GetClientRect(&client);
        InvalidateMovedBar(client, BarRect(client));
        return result;
    }
    case WM_SIZE:
        m_paintedBarRight = -1;
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
