// The kit's link button: its text drawn as a link in the visual manager's colours; a click opens its
// address (prefix followed by URL) through the shell.
#pragma once

#include <string>

#include "kit/button.h"

class CBCGPURLLinkButton : public CBCGPButton {
public:
    void SetURL(const wchar_t* url) { m_strURL = url ? url : L""; }
    void SetURLPrefix(const wchar_t* prefix) { m_strPrefix = prefix ? prefix : L""; }
    const std::wstring& GetURL() const { return m_strURL; }
    const std::wstring& GetURLPrefix() const { return m_strPrefix; }
    // Resizes the button to fit its text in its font.
    void SizeToContent();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDraw(HDC dc, const RECT& rect, UINT itemState) override;

private:
    HFONT LinkFont();

    std::wstring m_strURL;
    std::wstring m_strPrefix;
    HFONT m_linkFont = nullptr;  // the control's font, underlined
};
