/*
 * Draws a button as a link and opens its address when it is clicked. An underlined copy of the
 * control's font is built on demand and cached, and both measuring and drawing use it. The cache
 * is dropped when the font changes or the window goes, so the next use rebuilds it from whatever
 * font is current.
 */
#include "kit/url_link_button.h"

#include <shellapi.h>

#include "kit/control_paint.h"

namespace {
constexpr int kMargin = 2;
}  // namespace

HFONT CBCGPURLLinkButton::LinkFont() {
    // The cached font is returned until WindowProc deletes it; with no font set, the stock GUI
    // font is the base.
    if (m_linkFont) return m_linkFont;
    LOGFONTW logFont{};
    HFONT base = GetFont();
    ::GetObjectW(base ? base : ::GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    logFont.lfUnderline = TRUE;
    m_linkFont = ::CreateFontIndirectW(&logFont);
    return m_linkFont;
}

void CBCGPURLLinkButton::SizeToContent() {
    std::wstring text = GetWindowText();
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, LinkFont());
    RECT measure{};
    ::DrawTextW(dc, text.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, measure.right + 2 * kMargin, measure.bottom + 2 * kMargin,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBCGPURLLinkButton::OnDraw(HDC dc, const RECT& rect, UINT itemState) {
    ::FillRect(dc, &rect, ParentBackBrush(m_hWnd, dc));
    std::wstring text = GetWindowText();
    HGDIOBJ old = ::SelectObject(dc, LinkFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, CBCGPVisualManager::GetInstance()->GetLinkColour(IsHighlighted()));
    RECT textRect = rect;
    ::InflateRect(&textRect, -kMargin, -kMargin);
    ::DrawTextW(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    ::SelectObject(dc, old);
    // The focus rectangle covers the whole button rather than only the inset text.
    if (m_bDrawFocus && (itemState & ODS_FOCUS)) ::DrawFocusRect(dc, &rect);
}

LRESULT CBCGPURLLinkButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        // Returning TRUE stops default processing from putting back the class cursor.
        return TRUE;
    case WM_SETFONT:
    // The cached font is deleted before the base sees WM_SETFONT, so the next LinkFont call reads
    // the new font.
    case WM_NCDESTROY:
        if (m_linkFont) ::DeleteObject(m_linkFont);
        m_linkFont = nullptr;
        break;
    }
    return CBCGPButton::WindowProc(message, wParam, lParam);
}

BOOL CBCGPURLLinkButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !m_strURL.empty()) {
        // The prefix and URL are joined with nothing between them, so any separator has to be part
        // of the prefix.
        std::wstring address = m_strPrefix + m_strURL;
        ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    // The base still gets the notification after the shell call, so its own handling of the click
    // also runs.
    return CBCGPButton::OnChildNotify(message, wParam, lParam, result);
}
