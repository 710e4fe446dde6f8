/*
 * Implements an owner-drawn image button. Binding switches the button to owner draw, so the
 * parent's WM_DRAWITEM comes back by reflection to OnChildNotify. OnChildNotify paints through a
 * buffered DC with OnDraw: parent background, the visual manager's face, image and text, then the
 * focus rectangle. WindowProc tracks hover with TrackMouseEvent and repaints when the state
 * changes. The tooltip is removed at WM_NCDESTROY or, for a window still bound, in the destructor.
 */
#include "kit/button.h"

#include "frame/app.h"
#include "kit/control_paint.h"
#include "kit/tooltip.h"

namespace {
// Pixels between image and text, used only when both are present.
constexpr int kImageTextGap = 5;
// Opacity passed to Draw for a disabled button that has no disabled image, on the same scale as
// the 255 used otherwise.
constexpr BYTE kFadedOpacity = 110;
}  // namespace

// After WM_NCDESTROY the window is unbound and m_hWnd is null, so the tooltip is removed only
// once.
CBCGPButton::~CBCGPButton() {
    if (m_hWnd) RemoveControlTooltip(m_hWnd);
}

void CBCGPButton::PreSubclassWindow() {
    // The parent hands the drawing back to the button (WM_DRAWITEM reflection).
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
}

void CBCGPButton::SetImage(UINT normalId, UINT hotId, UINT disabledId) {
    HINSTANCE module = AfxGetResourceHandle();
    // All three images are cleared first, so an id of 0 leaves no earlier image behind.
    m_imageNormal.Clear();
    m_imageHot.Clear();
    m_imageDisabled.Clear();
    if (normalId) m_imageNormal.LoadPng(module, normalId);
    if (hotId) m_imageHot.LoadPng(module, hotId);
    if (disabledId) m_imageDisabled.LoadPng(module, disabledId);
    // The repaint does not erase, since WM_ERASEBKGND is swallowed and OnDraw fills the whole
    // rectangle anyway.
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CBCGPButton::SetTooltip(const wchar_t* text) {
    m_strTooltip = text ? text : L"";
    SetControlTooltip(m_hWnd, m_strTooltip);
}

CBCGPVisualManager::ButtonState CBCGPButton::StateOf(UINT itemState) const {
    using State = CBCGPVisualManager::ButtonState;
    // Order sets precedence: a disabled button that is also selected draws as Disabled, and a
    // pressed button under the mouse draws as Pressed.
    if (itemState & ODS_DISABLED) return State::Disabled;
    if (itemState & ODS_SELECTED) return State::Pressed;
    return m_bHighlighted ? State::Hot : State::Normal;
}

const CKitImage& CBCGPButton::ImageFor(CBCGPVisualManager::ButtonState state) const {
    using State = CBCGPVisualManager::ButtonState;
    // A state whose image is missing falls back to the normal image, and Pressed shares the hot
    // image.
    if (state == State::Disabled && !m_imageDisabled.IsEmpty()) return m_imageDisabled;
    if ((state == State::Hot || state == State::Pressed) && !m_imageHot.IsEmpty()) return m_imageHot;
    return m_imageNormal;
}

void CBCGPButton::OnDrawContent(HDC dc, const RECT& rect, CBCGPVisualManager::ButtonState state) {
    const CKitImage& image = ImageFor(state);
    const bool faded = state == CBCGPVisualManager::ButtonState::Disabled && m_imageDisabled.IsEmpty();
    std::wstring text = GetWindowText();
    // The window's font is selected, or the default GUI font when it has none; the old font is
    // restored at the end.
    HGDIOBJ oldFont = ::SelectObject(dc, GetFont() ? GetFont() : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE textSize{};
    if (!text.empty()) ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &textSize);
    const int imageWidth = image.IsEmpty() ? 0 : image.Width();
    const int gap = imageWidth && textSize.cx ? kImageTextGap : 0;
    const int width = imageWidth + gap + textSize.cx;
    // Image and text are centred as one block. Example: rect width 100, image 16, text 40 gives
    // gap 5 and width 61, so x = left + 19. The image starts at 19 and the text at 40, or with
    // m_bRightImage the text starts at 19 and the image at 64.
    int x = rect.left + (rect.right - rect.left - width) / 2;
    // A pressed button moves its content one pixel right and down.
    const int pressedShift = state == CBCGPVisualManager::ButtonState::Pressed ? 1 : 0;

    int imageX = m_bRightImage ? x + textSize.cx + gap : x;
    int textX = m_bRightImage ? x : x + imageWidth + gap;
    if (imageWidth)
        image.Draw(dc, imageX + pressedShift, rect.top + (rect.bottom - rect.top - image.Height()) / 2 + pressedShift,
                   faded ? kFadedOpacity : 255);
    if (!text.empty()) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, CBCGPVisualManager::GetInstance()->GetButtonTextColour(state));
        // The text rectangle is one pixel wider than the measured text, and DT_NOCLIP keeps the
        // glyphs from being cut at its edge.
        RECT textRect{textX + pressedShift, rect.top + pressedShift, textX + textSize.cx + pressedShift + 1,
                      rect.bottom + pressedShift};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                    DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOCLIP);
    }
    ::SelectObject(dc, oldFont);
}

void CBCGPButton::OnDraw(HDC dc, const RECT& rect, UINT itemState) {
    ::FillRect(dc, &rect, ParentBackBrush(m_hWnd, dc));
    const auto state = StateOf(itemState);
    CBCGPVisualManager::GetInstance()->OnDrawPushButton(dc, rect, state, false);
    OnDrawContent(dc, rect, state);
    // The focus rectangle is inset 3 pixels and is skipped when ODS_NOFOCUSRECT says focus cues
    // are hidden.
    if (m_bDrawFocus && (itemState & ODS_FOCUS) && !(itemState & ODS_NOFOCUSRECT)) {
        RECT focus = rect;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(dc, &focus);
    }
}

LRESULT CBCGPButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        // Only the first move after entering registers TME_LEAVE and repaints; WM_MOUSELEAVE
        // resets the flag for the next entry.
        if (!m_bHighlighted) {
            m_bHighlighted = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        m_bHighlighted = false;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_ENABLE:
        // Disabling drops the hot state, so the next mouse move has to set it again.
        if (!wParam) m_bHighlighted = false;
        break;
    case WM_ERASEBKGND:
        return TRUE;  // the drawing covers the whole button
    case WM_NCDESTROY:
        RemoveControlTooltip(m_hWnd);
        break;
    }
    // Every message, including those handled above, still goes on to the base button.
    return CButton::WindowProc(message, wParam, lParam);
}

BOOL CBCGPButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Every other reflected message goes to the base button.
    if (message != WM_DRAWITEM) return CButton::OnChildNotify(message, wParam, lParam, result);
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    {
        // OnDraw paints into the buffer's DC, not item.hDC, and the braces end the buffer before
        // the reply is set.
        CBufferedPaint buffer(item.hDC, item.rcItem);
        OnDraw(buffer.dc(), item.rcItem, item.itemState);
    }
    *result = TRUE;
    return TRUE;
}
