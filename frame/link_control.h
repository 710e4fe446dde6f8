// A button drawn as a hyperlink; a click opens its address (prefix followed by URL) through the shell.
#pragma once

#include <string>

#include "frame/button.h"

class CMFCLinkCtrl : public CButton {
public:
    void SetURL(const wchar_t* url) { m_strURL = url ? url : L""; }
    void SetURLPrefix(const wchar_t* prefix) { m_strPrefix = prefix ? prefix : L""; }
    const std::wstring& GetURL() const { return m_strURL; }
    const std::wstring& GetURLPrefix() const { return m_strPrefix; }
    // Resizes the control to fit its text in its font; gives back the new size.
    SIZE SizeToContent();

    BOOL m_bDrawFocus = TRUE;  // whether the focus rectangle is drawn around the text

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PreSubclassWindow() override;

private:
    void Draw(const DRAWITEMSTRUCT& item);
    HFONT UnderlinedFont();

    std::wstring m_strURL;
    std::wstring m_strPrefix;
    HFONT m_underlined = nullptr;  // made from the control's font on first paint
    HFONT m_underlinedFrom = nullptr;
};
