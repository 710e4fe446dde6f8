// The kit's image button: a push button drawn by the visual manager, with an image beside its text
// (a normal one, and one shown while the mouse is over the button) and a tooltip.
#pragma once

#include <string>

#include "frame/button.h"
#include "kit/png_image.h"
#include "kit/visual_manager.h"

class CBCGPButton : public CButton {
public:
    CBCGPButton() = default;
    ~CBCGPButton() override;

    // PNG resources of the program by number; 0 for none. Without a disabled image a disabled button
    // shows its normal image faded.
    void SetImage(UINT normalId, UINT hotId = 0, UINT disabledId = 0);
    void SetTooltip(const wchar_t* text);
    const std::wstring& GetTooltip() const { return m_strTooltip; }
    bool HasImage() const { return !m_imageNormal.IsEmpty(); }
    // Whether the mouse is over the button.
    bool IsHighlighted() const { return m_bHighlighted; }

    BOOL m_bRightImage = FALSE;  // image to the right of the text instead of the left
    BOOL m_bDrawFocus = TRUE;    // the focus rectangle while the button has the keyboard focus

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PreSubclassWindow() override;

    // Draws the whole button into `dc`: face, content, focus.
    virtual void OnDraw(HDC dc, const RECT& rect, UINT itemState);
    // Draws the image and the text centred in `rect`.
    virtual void OnDrawContent(HDC dc, const RECT& rect, CBCGPVisualManager::ButtonState state);
    CBCGPVisualManager::ButtonState StateOf(UINT itemState) const;

private:
    const CKitImage& ImageFor(CBCGPVisualManager::ButtonState state) const;

    CKitImage m_imageNormal;
    CKitImage m_imageHot;
    CKitImage m_imageDisabled;
    std::wstring m_strTooltip;
    bool m_bHighlighted = false;
};
