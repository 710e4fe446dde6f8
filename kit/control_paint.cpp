/*
 * Supplies a background brush borrowed from a control's parent and a scoped double buffer.
 * CBufferedPaint draws into a memory bitmap while it lives and copies that bitmap to the target
 * when it is destroyed.
 */
#include "kit/control_paint.h"

HBRUSH ParentBackBrush(HWND control, HDC dc) {
    HWND parent = ::GetParent(control);
    auto brush = parent ? reinterpret_cast<HBRUSH>(
                              ::SendMessageW(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                             reinterpret_cast<LPARAM>(parent)))
                        : nullptr;
    return brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE);
}

CBufferedPaint::CBufferedPaint(HDC target, const RECT& rect) : m_target(target), m_rect(rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // An empty or inverted rectangle leaves m_memory null, so dc() returns the target and the
    // destructor does nothing.
    if (width <= 0 || height <= 0) return;
    m_memory = ::CreateCompatibleDC(target);
    m_bitmap = ::CreateCompatibleBitmap(target, width, height);
    // On a partial failure both objects are released, so drawing falls back to the target itself.
    if (!m_memory || !m_bitmap) {
        if (m_memory) ::DeleteDC(m_memory);
        if (m_bitmap) ::DeleteObject(m_bitmap);
        m_memory = nullptr;
        m_bitmap = nullptr;
        return;
    }
    // The origin shift lets callers keep target coordinates: for a rect starting at (100, 50),
    // point (100, 50) lands on bitmap pixel (0, 0).
    m_oldBitmap = ::SelectObject(m_memory, m_bitmap);
    ::SetViewportOrgEx(m_memory, -rect.left, -rect.top, nullptr);
}

CBufferedPaint::~CBufferedPaint() {
    // The origin is reset first so that source point (0, 0) in the BitBlt is the bitmap's first
    // pixel.
    if (!m_memory) return;
    ::SetViewportOrgEx(m_memory, 0, 0, nullptr);
    ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_memory, 0,
             0, SRCCOPY);
    ::SelectObject(m_memory, m_oldBitmap);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_memory);
}
