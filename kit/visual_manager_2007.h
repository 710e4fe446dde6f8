// The Office 2007 look, in one of its colour styles; the style is chosen for the whole program
// before the manager is installed.
#pragma once

#include "kit/visual_manager.h"

class CBCGPVisualManager2007 : public CBCGPVisualManager {
public:
    enum Style { VS2007_LunaBlue, VS2007_ObsidianBlack, VS2007_Aqua, VS2007_Silver };

    // Takes effect for managers made afterwards; false when the style is unknown.
    static BOOL SetStyle(Style style);
    static Style GetStyle();

    CBCGPVisualManager2007();

    void OnDrawPushButton(HDC dc, const RECT& rect, ButtonState state, bool isDefault) override;
    COLORREF GetButtonTextColour(ButtonState state) override;
    COLORREF GetLinkColour(bool hot) override;
    void OnDrawProgressBar(HDC dc, const RECT& track, const RECT& bar) override;
    void OnFillPopupMenu(HDC dc, const RECT& rect, int gutterWidth) override;
    void OnHighlightMenuItem(HDC dc, const RECT& rect) override;
    COLORREF GetMenuTextColour(bool highlighted, bool disabled) override;
    COLORREF GetMenuSeparatorColour() override;
    COLORREF GetDialogBackColour() override;
    COLORREF GetDialogTextColour() override;

    struct Palette {
        COLORREF faceTop, faceBottom, faceBorder;  // a button at rest
        COLORREF hotTop, hotBottom, hotBorder;     // under the mouse: the warm Office highlight
        COLORREF downTop, downBottom, downBorder;  // pressed
        COLORREF text, disabledText, link, linkHot;
        COLORREF dialogBack, dialogText;
        COLORREF menuBack, menuGutter, menuSeparator, menuText;
        COLORREF trackBack, trackBorder, barTop, barBottom;
    };
    const Palette& GetPalette() const { return m_palette; }

private:
    Palette m_palette;
};
