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

void CBCGPProgressCtrl::Paint() {
    PAINTSTRUCT paint;
    HDC target = ::BeginPaint(m_hWnd, &paint);
    RECT client;
    GetClientRect(&client);
    {
        CBufferedPaint buffer(target, client);
        int lower = 0, upper = 0;
        GetRange(lower, upper);
        const long long span = static_cast<long long>(upper) - lower;
        const long long done = span > 0 ? std::clamp<long long>(GetPos() - lower, 0, span) : 0;
        RECT bar = client;
        ::InflateRect(&bar, -1, -1);
        bar.right = span > 0 ? bar.left + static_cast<LONG>((bar.right - bar.left) * done / span) : bar.left;
        CBCGPVisualManager::GetInstance()->OnDrawProgressBar(buffer.dc(), client, bar);
    }
    ::EndPaint(m_hWnd, &paint);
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
        // The control's own smooth animation is replaced by one full repaint.
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return result;
    }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
