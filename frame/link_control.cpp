/*
 * Makes a subclassed button behave as a hyperlink. PreSubclassWindow switches it to owner-draw;
 * the parent reflects WM_DRAWITEM and the click back through OnChildNotify, and Draw paints the
 * text in blue in an underlined copy of the control's font. That copy is cached with the font it
 * came from, rebuilt when the font changes and deleted at WM_NCDESTROY. A click with a non-empty
 * URL opens prefix plus URL through the shell.
 */
#include "frame/link_control.h"

#include <shellapi.h>

namespace {
constexpr int kMargin = 2;  // room for the focus rectangle around the text
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

SIZE TextSize(HWND hwnd, HFONT font, const std::wstring& text) {
    SIZE size{};
    HDC dc = ::GetDC(hwnd);
    // A control without a font of its own is measured in the default GUI font, the same font
    // UnderlinedFont copies.
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    return size;
}
}  // namespace

SIZE CMFCLinkCtrl::SizeToContent() {
    SIZE size = TextSize(m_hWnd, GetFont(), GetWindowText());
    // Example: text 80 by 16 pixels gives a control of 84 by 20, one margin on each side.
    size.cx += 2 * kMargin;
    size.cy += 2 * kMargin;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return size;
}

HFONT CMFCLinkCtrl::UnderlinedFont() {
    HFONT base = GetFont();
    // The cache holds only while the control's font is the one it was made from; after a font
    // change it is rebuilt.
    if (m_underlined && m_underlinedFrom == base) return m_underlined;
    if (m_underlined) ::DeleteObject(m_underlined);
    LOGFONTW logFont{};
    ::GetObjectW(base ? base : ::GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    logFont.lfUnderline = TRUE;
    m_underlined = ::CreateFontIndirectW(&logFont);
    m_underlinedFrom = base;
    return m_underlined;
}

void CMFCLinkCtrl::PreSubclassWindow() {
    // The parent hands the drawing back to the control (WM_DRAWITEM reflection).
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
}

void CMFCLinkCtrl::Draw(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT client = item.rcItem;
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = ::SelectObject(dc, UnderlinedFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kLinkColour);
    std::wstring text = GetWindowText();
    RECT textRect = client;
    ::InflateRect(&textRect, -kMargin, -kMargin);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The rectangle spans the whole client area, and the text inset by the margin stays clear of
    // it.
    if (m_bDrawFocus && (item.itemState & ODS_FOCUS)) ::DrawFocusRect(dc, &client);
    ::SelectObject(dc, old);
}

LRESULT CMFCLinkCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        // Returning TRUE keeps default handling from setting the arrow cursor again.
        return TRUE;
    // The font is freed at the window's last message and the cache cleared, so a later subclass
    // builds a fresh one.
    case WM_NCDESTROY:
        if (m_underlined) ::DeleteObject(m_underlined);
        m_underlined = nullptr;
        m_underlinedFrom = nullptr;
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

BOOL CMFCLinkCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !m_strURL.empty()) {
        std::wstring address = m_strPrefix + m_strURL;
        ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return FALSE;  // the parent sees the click too
}
