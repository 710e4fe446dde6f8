/*
 * Draws the kit controls from a colour palette chosen by a program-wide style. The style is kept
 * in an atomic, and each manager copies the matching palette when it is constructed, so a later
 * SetStyle only affects managers made after it, for example after SetDefaultManager drops the
 * current one. Buttons, highlighted menu items and the progress bar are drawn with the base
 * class's gradient and rounded-face helpers. The remaining overrides return fields of the palette.
 */
#include "kit/visual_manager_2007.h"

#include <atomic>

namespace {
// Atomic, because the style may be set and read from different threads; LunaBlue is used until
// SetStyle is called.
std::atomic<CBCGPVisualManager2007::Style> g_style{CBCGPVisualManager2007::VS2007_LunaBlue};

// What the styles share: the warm highlight under the mouse and when pressed.
constexpr COLORREF kHotTop = RGB(255, 244, 204), kHotBottom = RGB(255, 214, 112), kHotBorder = RGB(219, 178, 92);
constexpr COLORREF kDownTop = RGB(254, 200, 120), kDownBottom = RGB(251, 150, 60), kDownBorder = RGB(194, 130, 60);

// Each initializer lists its colours in the order of Palette's fields, so adding or moving a field
// means updating every style here.
CBCGPVisualManager2007::Palette PaletteOf(CBCGPVisualManager2007::Style style) {
    using P = CBCGPVisualManager2007::Palette;
    switch (style) {
    case CBCGPVisualManager2007::VS2007_ObsidianBlack:
        return P{RGB(250, 250, 250), RGB(214, 217, 222), RGB(96, 100, 108),
                 kHotTop,            kHotBottom,         kHotBorder,
                 kDownTop,           kDownBottom,        kDownBorder,
                 RGB(30, 30, 30),    RGB(150, 150, 150), RGB(0, 82, 164), RGB(204, 102, 0),
                 RGB(236, 237, 240), RGB(20, 20, 20),
                 RGB(250, 250, 250), RGB(233, 235, 238), RGB(197, 197, 197), RGB(20, 20, 20),
                 RGB(62, 64, 70),    RGB(35, 36, 40),    RGB(255, 206, 94), RGB(236, 142, 30)};
    case CBCGPVisualManager2007::VS2007_Silver:
        return P{RGB(252, 252, 253), RGB(221, 225, 232), RGB(140, 146, 158),
                 kHotTop,            kHotBottom,         kHotBorder,
                 kDownTop,           kDownBottom,        kDownBorder,
                 RGB(40, 40, 40),    RGB(150, 150, 150), RGB(0, 82, 164), RGB(204, 102, 0),
                 RGB(233, 236, 241), RGB(30, 30, 30),
                 RGB(250, 250, 250), RGB(233, 236, 241), RGB(197, 197, 197), RGB(30, 30, 30),
                 RGB(214, 219, 226), RGB(140, 146, 158), RGB(139, 200, 255), RGB(50, 130, 220)};
    // Aqua has no palette of its own; it shares LunaBlue's, as does any value that is not a known
    // style.
    case CBCGPVisualManager2007::VS2007_Aqua:
    case CBCGPVisualManager2007::VS2007_LunaBlue:
    default:
        return P{RGB(245, 249, 255), RGB(198, 218, 243), RGB(125, 162, 206),
                 kHotTop,            kHotBottom,         kHotBorder,
                 kDownTop,           kDownBottom,        kDownBorder,
                 RGB(21, 66, 139),   RGB(141, 141, 141), RGB(0, 82, 164), RGB(204, 102, 0),
                 RGB(213, 228, 242), RGB(21, 66, 139),
                 RGB(250, 250, 250), RGB(233, 238, 238), RGB(197, 197, 197), RGB(0, 0, 0),
                 RGB(232, 241, 252), RGB(125, 162, 206), RGB(139, 200, 255), RGB(50, 130, 220)};
    }
}
}  // namespace

BOOL CBCGPVisualManager2007::SetStyle(Style style) {
    // The check relies on the enum's order: LunaBlue is the first value and Silver the last, so
    // all four styles pass and any other integer cast to Style is rejected.
    if (style < VS2007_LunaBlue || style > VS2007_Silver) return FALSE;
    g_style = style;
    return TRUE;
}

CBCGPVisualManager2007::Style CBCGPVisualManager2007::GetStyle() { return g_style; }

// The palette is copied here, which is why a style change does not reach a manager that already
// exists.
CBCGPVisualManager2007::CBCGPVisualManager2007() : m_palette(PaletteOf(g_style)) {}

void CBCGPVisualManager2007::OnDrawPushButton(HDC dc, const RECT& rect, ButtonState state, bool isDefault) {
    const Palette& p = m_palette;
    switch (state) {
    case ButtonState::Hot:
        DrawRoundedFace(dc, rect, p.hotTop, p.hotBottom, p.hotBorder, 5);
        break;
    case ButtonState::Pressed:
        DrawRoundedFace(dc, rect, p.downTop, p.downBottom, p.downBorder, 5);
        break;
    case ButtonState::Disabled:
        // A disabled button is a flat fill, since its top and bottom colours are the same, with
        // the disabled text colour as its border.
        DrawRoundedFace(dc, rect, p.dialogBack, p.dialogBack, p.disabledText, 5);
        break;
    default:
        // At rest, the default button is picked out only by the highlight border.
        DrawRoundedFace(dc, rect, p.faceTop, p.faceBottom, isDefault ? p.hotBorder : p.faceBorder, 5);
        break;
    }
}

COLORREF CBCGPVisualManager2007::GetButtonTextColour(ButtonState state) {
    return state == ButtonState::Disabled ? m_palette.disabledText : m_palette.text;
}

COLORREF CBCGPVisualManager2007::GetLinkColour(bool hot) { return hot ? m_palette.linkHot : m_palette.link; }

void CBCGPVisualManager2007::OnDrawProgressBar(HDC dc, const RECT& track, const RECT& bar) {
    // The track's gradient runs from its back colour to its border colour, and the one-pixel frame
    // is drawn afterwards so the fill does not cover it.
    FillGradient(dc, track, m_palette.trackBack, m_palette.trackBorder);
    HBRUSH border = ::CreateSolidBrush(m_palette.trackBorder);
    ::FrameRect(dc, &track, border);
    ::DeleteObject(border);
    // An empty bar, at the start of the range or with no range, is skipped because the gradient
    // would have no area.
    if (bar.right > bar.left) FillGradient(dc, bar, m_palette.barTop, m_palette.barBottom);
}

void CBCGPVisualManager2007::OnFillPopupMenu(HDC dc, const RECT& rect, int gutterWidth) {
    HBRUSH back = ::CreateSolidBrush(m_palette.menuBack);
    ::FillRect(dc, &rect, back);
    ::DeleteObject(back);
    // The gutter is a strip of gutterWidth pixels along the left edge, drawn over the background;
    // a width of 0 leaves it empty.
    RECT gutter{rect.left, rect.top, rect.left + gutterWidth, rect.bottom};
    HBRUSH gutterBrush = ::CreateSolidBrush(m_palette.menuGutter);
    ::FillRect(dc, &gutter, gutterBrush);
    ::DeleteObject(gutterBrush);
}

void CBCGPVisualManager2007::OnHighlightMenuItem(HDC dc, const RECT& rect) {
    // Menu highlights use a smaller corner radius, 4, than push buttons, which use 5.
    DrawRoundedFace(dc, rect, m_palette.hotTop, m_palette.hotBottom, m_palette.hotBorder, 4);
}

// The highlighted flag is ignored: the menu text colour is the same on the warm highlight and off
// it.
COLORREF CBCGPVisualManager2007::GetMenuTextColour(bool, bool disabled) {
    return disabled ? m_palette.disabledText : m_palette.menuText;
}

COLORREF CBCGPVisualManager2007::GetMenuSeparatorColour() { return m_palette.menuSeparator; }

COLORREF CBCGPVisualManager2007::GetDialogBackColour() { return m_palette.dialogBack; }

COLORREF CBCGPVisualManager2007::GetDialogTextColour() { return m_palette.dialogText; }
