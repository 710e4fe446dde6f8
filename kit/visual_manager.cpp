/*
 * Holds the single installed visual manager behind a mutex, creating it lazily from a factory that
 * SetDefaultFactory can replace. The base manager draws with system colours and keeps a dialog
 * background brush that is recreated when the colour changes. Its protected helpers, a vertical
 * gradient and a rounded gradient face, are meant for managers that draw a richer look.
 */
#include "kit/visual_manager.h"

#include <mutex>

namespace {
std::mutex g_lock;
std::unique_ptr<CBCGPVisualManager> g_instance;
std::unique_ptr<CBCGPVisualManager> MakeBase() { return std::make_unique<CBCGPVisualManager>(); }
// Until a factory is set, GetInstance makes the plain base manager.
std::unique_ptr<CBCGPVisualManager> (*g_factory)() = &MakeBase;
}  // namespace

CBCGPVisualManager* CBCGPVisualManager::GetInstance() {
    std::lock_guard<std::mutex> hold(g_lock);
    // The instance is made on first use, under the same lock as replacing the factory, so two
    // threads calling at once get the same object.
    if (!g_instance) g_instance = g_factory();
    return g_instance.get();
}

void CBCGPVisualManager::SetDefaultFactory(Factory factory) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_factory = factory;
    // The current manager is dropped here, so the next GetInstance builds one of the new kind.
    g_instance.reset();
}

void CBCGPVisualManager::DestroyInstance() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_instance.reset();
}

void BCGCBProCleanUp() { CBCGPVisualManager::DestroyInstance(); }

CBCGPVisualManager::~CBCGPVisualManager() {
    if (m_dialogBrush) ::DeleteObject(m_dialogBrush);
}

HBRUSH CBCGPVisualManager::GetDialogBackBrush() {
    COLORREF colour = GetDialogBackColour();
    // The brush is rebuilt only when the colour differs from the one it was made with, for example
    // after the system colours change.
    if (!m_dialogBrush || m_dialogBrushColour != colour) {
        if (m_dialogBrush) ::DeleteObject(m_dialogBrush);
        m_dialogBrush = ::CreateSolidBrush(colour);
        m_dialogBrushColour = colour;
    }
    return m_dialogBrush;
}

void CBCGPVisualManager::FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
    // TRIVERTEX channels are 16-bit, so each 8-bit channel is shifted up by 8; 255 becomes 0xFF00.
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, static_cast<COLOR16>(GetRValue(top) << 8), static_cast<COLOR16>(GetGValue(top) << 8),
         static_cast<COLOR16>(GetBValue(top) << 8), 0},
        {rect.right, rect.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
         static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0},
    };
    GRADIENT_RECT gradient{0, 1};
    ::GradientFill(dc, vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
}

void CBCGPVisualManager::DrawRoundedFace(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF border,
                                         int radius) {
    // The extra pixel on the right and bottom lets the region reach the rectangle's last column
    // and row.
    HRGN shape = ::CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, radius, radius);
    ::SelectClipRgn(dc, shape);
    // The gradient is clipped to the rounded shape, and the clip is cleared before the border so
    // later drawing on the device context is not clipped.
    FillGradient(dc, rect, top, bottom);
    ::SelectClipRgn(dc, nullptr);
    HBRUSH frame = ::CreateSolidBrush(border);
    ::FrameRgn(dc, shape, frame, 1, 1);
    ::DeleteObject(frame);
    ::DeleteObject(shape);
}

void CBCGPVisualManager::OnDrawPushButton(HDC dc, const RECT& rect, ButtonState state, bool isDefault) {
    RECT face = rect;
    ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
    UINT edge = state == ButtonState::Pressed ? EDGE_SUNKEN : EDGE_RAISED;
    ::DrawEdge(dc, &face, edge, BF_RECT);
    // The default button gets a black frame on its outer edge, drawn over the edge that DrawEdge
    // has just drawn.
    if (isDefault) ::FrameRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

COLORREF CBCGPVisualManager::GetButtonTextColour(ButtonState state) {
    return ::GetSysColor(state == ButtonState::Disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
}

COLORREF CBCGPVisualManager::GetLinkColour(bool hot) { return hot ? RGB(255, 0, 0) : ::GetSysColor(COLOR_HOTLIGHT); }

void CBCGPVisualManager::OnDrawProgressBar(HDC dc, const RECT& track, const RECT& bar) {
    ::FillRect(dc, &track, ::GetSysColorBrush(COLOR_BTNFACE));
    ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_HIGHLIGHT));
}

// The gutter width is not used here; the base draws the menu background in a single colour.
void CBCGPVisualManager::OnFillPopupMenu(HDC dc, const RECT& rect, int) {
    ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_MENU));
}

void CBCGPVisualManager::OnHighlightMenuItem(HDC dc, const RECT& rect) {
    ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_HIGHLIGHT));
}

COLORREF CBCGPVisualManager::GetMenuTextColour(bool highlighted, bool disabled) {
    // Disabled takes priority, so a highlighted disabled item still uses the grey text colour.
    if (disabled) return ::GetSysColor(COLOR_GRAYTEXT);
    return ::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
}

COLORREF CBCGPVisualManager::GetMenuSeparatorColour() { return ::GetSysColor(COLOR_3DSHADOW); }

COLORREF CBCGPVisualManager::GetDialogBackColour() { return ::GetSysColor(COLOR_BTNFACE); }

COLORREF CBCGPVisualManager::GetDialogTextColour() { return ::GetSysColor(COLOR_BTNTEXT); }
