// The visual manager: one object that draws every kit control, so that the whole program changes its
// look by installing another manager. This base draws the plain system look.
#pragma once

#include <windows.h>

#include <memory>

class CBCGPVisualManager {
public:
    enum class ButtonState { Normal, Hot, Pressed, Disabled };

    CBCGPVisualManager() = default;
    CBCGPVisualManager(const CBCGPVisualManager&) = delete;
    CBCGPVisualManager& operator=(const CBCGPVisualManager&) = delete;
    virtual ~CBCGPVisualManager();

    // The installed manager; made from the default manager's kind on first use.
    static CBCGPVisualManager* GetInstance();
    // Chooses the kind of manager that GetInstance makes, and drops the current one.
    template <class Manager>
    static void SetDefaultManager() {
        SetDefaultFactory([]() -> std::unique_ptr<CBCGPVisualManager> { return std::make_unique<Manager>(); });
    }
    // Drops the current manager (the kit's clean-up at the end of a program).
    static void DestroyInstance();

    // Push buttons: face (with its border) and text colour.
    virtual void OnDrawPushButton(HDC dc, const RECT& rect, ButtonState state, bool isDefault);
    virtual COLORREF GetButtonTextColour(ButtonState state);
    virtual COLORREF GetLinkColour(bool hot);

    // Progress bar: the track over the whole rectangle, the bar over its filled part.
    virtual void OnDrawProgressBar(HDC dc, const RECT& track, const RECT& bar);

    // Pop-up menus: background (with the image gutter), an item's highlight and text colour.
    virtual void OnFillPopupMenu(HDC dc, const RECT& rect, int gutterWidth);
    virtual void OnHighlightMenuItem(HDC dc, const RECT& rect);
    virtual COLORREF GetMenuTextColour(bool highlighted, bool disabled);
    virtual COLORREF GetMenuSeparatorColour();

    // Dialogs that ask for the manager's style: background and text.
    virtual COLORREF GetDialogBackColour();
    virtual COLORREF GetDialogTextColour();
    HBRUSH GetDialogBackBrush();

protected:
    using Factory = std::unique_ptr<CBCGPVisualManager> (*)();
    static void SetDefaultFactory(Factory factory);

    // A top-to-bottom gradient over the rectangle.
    static void FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
    // A rectangle with rounded corners: a vertical gradient inside a one-pixel border.
    static void DrawRoundedFace(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF border, int radius);

private:
    HBRUSH m_dialogBrush = nullptr;
    COLORREF m_dialogBrushColour = 0;
};

// The kit's global clean-up at the end of a program.
void BCGCBProCleanUp();
