/*
 * Shows a menu's plain items in a pop-up window drawn by the kit and runs a modal loop until an
 * item is chosen or the menu is dismissed. TrackKitPopupMenu reads the items into a PopupState,
 * measures them, creates the pop-up with the state as its creation parameter, captures the mouse
 * and pumps messages. Key messages go to OnKey whatever window has the focus, mouse messages go to
 * OnMouse, and the rest are dispatched. PopupProc paints from the same state and may end the menu
 * as well. The loop stops once done is set and returns the chosen id, or 0.
 */
#include "kit/popup_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/visual_manager.h"

namespace {

// Pixel metrics: the gutter is the left column the visual manager fills, and item text starts 8
// pixels to its right.
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 7;
constexpr int kGutterWidth = 26;
constexpr int kTextMarginRight = 24;

struct MenuItem {
    UINT id = 0;
    std::wstring text;
    bool separator = false;
    bool disabled = false;
    RECT rect{};
};

// Lives on TrackKitPopupMenu's stack and is reached from PopupProc through the window's user data.
// highlighted is an index into items, or -1 for none.
struct PopupState {
    std::vector<MenuItem> items;
    int highlighted = -1;
    bool done = false;
    UINT chosen = 0;
    HFONT font = nullptr;
};

std::vector<MenuItem> ReadItems(HMENU menu) {
    std::vector<MenuItem> items;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 255;
        // Items with sub-menus are skipped, so nested menus never appear. Texts are cut to 255
        // characters.
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || info.hSubMenu) continue;
        MenuItem item;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        item.id = info.wID;
        item.text = text;
        item.disabled = (info.fState & MFS_DISABLED) != 0;
        items.push_back(item);
    }
    return items;
}

bool Selectable(const MenuItem& item) { return !item.separator && !item.disabled; }

// Items stack down from y = 2 inside a 2-pixel border, and the width is at least 120. Two items
// around a separator give a height of 2 + 22 + 7 + 22 + 2 = 55.
SIZE Layout(PopupState& state, HDC dc) {
    HGDIOBJ old = ::SelectObject(dc, state.font);
    int width = 120, y = 2;
    for (MenuItem& item : state.items) {
        const int height = item.separator ? kSeparatorHeight : kItemHeight;
        if (!item.separator) {
            RECT measure{};
            ::DrawTextW(dc, item.text.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT);
            width = std::max<int>(width, kGutterWidth + 8 + measure.right + kTextMarginRight);
        }
        item.rect = {2, y, 0, y + height};
        y += height;
    }
    // Right edges are set afterwards, because the width is known only once every item has been
    // measured.
    for (MenuItem& item : state.items) item.rect.right = width - 2;
    ::SelectObject(dc, old);
    return {width, y + 2};
}

void Paint(HWND window, const PopupState& state) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    RECT client;
    ::GetClientRect(window, &client);
    CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
    // The manager paints the background and gutter first, and the items are drawn over them.
    manager->OnFillPopupMenu(dc, client, kGutterWidth);
    HGDIOBJ oldFont = ::SelectObject(dc, state.font);
    ::SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < state.items.size(); ++i) {
        const MenuItem& item = state.items[i];
        if (item.separator) {
            HPEN pen = ::CreatePen(PS_SOLID, 1, manager->GetMenuSeparatorColour());
            HGDIOBJ oldPen = ::SelectObject(dc, pen);
            const int middle = (item.rect.top + item.rect.bottom) / 2;
            ::MoveToEx(dc, kGutterWidth + 4, middle, nullptr);
            ::LineTo(dc, item.rect.right, middle);
            ::SelectObject(dc, oldPen);
            ::DeleteObject(pen);
            continue;
        }
        const bool highlighted = static_cast<int>(i) == state.highlighted;
        if (highlighted) manager->OnHighlightMenuItem(dc, item.rect);
        ::SetTextColor(dc, manager->GetMenuTextColour(highlighted, item.disabled));
        RECT text = item.rect;
        text.left = kGutterWidth + 8;
        ::DrawTextW(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    ::SelectObject(dc, oldFont);
    // The border is drawn last, so no highlight can cover it.
    HBRUSH border = ::CreateSolidBrush(manager->GetMenuSeparatorColour());
    ::FrameRect(dc, &client, border);
    ::DeleteObject(border);
    ::EndPaint(window, &paint);
}

// Separators are hit as well, so callers check Selectable; a point outside all items gives -1.
int ItemAt(const PopupState& state, POINT point) {
    for (size_t i = 0; i < state.items.size(); ++i)
        if (::PtInRect(&state.items[i].rect, point)) return static_cast<int>(i);
    return -1;
}

// Steps cyclically, trying at most count items, so a menu with nothing selectable keeps its
// highlight. From no highlight, down starts at item 0 and up at the last; with 4 items, highlight
// 0 stepping -1 gives (0 - 1 + 4) % 4 = 3.
void MoveHighlight(HWND window, PopupState& state, int direction) {
    const int count = static_cast<int>(state.items.size());
    int next = state.highlighted;
    for (int step = 0; step < count; ++step) {
        next = next < 0 ? (direction > 0 ? 0 : count - 1) : (next + direction + count) % count;
        if (Selectable(state.items[static_cast<size_t>(next)])) {
            state.highlighted = next;
            ::InvalidateRect(window, nullptr, FALSE);
            return;
        }
    }
}

// An index of -1, a separator or a disabled item is ignored, and the menu stays open.
void Choose(PopupState& state, int index) {
    if (index < 0 || !Selectable(state.items[static_cast<size_t>(index)])) return;
    state.chosen = state.items[static_cast<size_t>(index)].id;
    state.done = true;
}

void OnKey(HWND window, PopupState& state, WPARAM key) {
    switch (key) {
    case VK_UP: MoveHighlight(window, state, -1); break;
    case VK_DOWN: MoveHighlight(window, state, +1); break;
    case VK_RETURN: Choose(state, state.highlighted); break;
    // Esc and Alt close the menu with chosen still 0.
    case VK_ESCAPE:
    case VK_MENU:
        state.done = true;
        break;
    }
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<PopupState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // The state pointer passed to CreateWindowExW is stored here. Messages arriving before it find
    // no state and get default handling.
    if (message == WM_NCCREATE) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    if (!state) return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_MOUSEACTIVATE:
        // Clicking the pop-up must not take activation away from the owner's window.
        return MA_NOACTIVATE;
    case WM_KEYDOWN:
        OnKey(window, *state, wParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window closes the menu.
        if (reinterpret_cast<HWND>(lParam) != window) state->done = true;
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void RegisterPopupClass() {
    // Registration happens once per process, on first use; the result is not checked again.
    static const bool registered = [] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.style = CS_DROPSHADOW | CS_SAVEBITS;
        type.lpfnWndProc = &PopupProc;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        type.lpszClassName = kKitPopupMenuClass;
        return ::RegisterClassExW(&type) != 0;
    }();
    (void)registered;
}

// Mouse messages arrive at the captured pop-up in its own client coordinates.
void OnMouse(HWND popup, PopupState& state, const MSG& msg) {
    // Mouse coordinates are signed 16-bit values, so points left of or above the window come out
    // negative.
    POINT point{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    // A message aimed at another window is converted through screen coordinates into the pop-up's
    // client area.
    if (msg.hwnd != popup) {
        ::ClientToScreen(msg.hwnd, &point);
        ::ScreenToClient(popup, &point);
    }
    RECT client;
    ::GetClientRect(popup, &client);
    const bool inside = ::PtInRect(&client, point) != 0;
    const int index = inside ? ItemAt(state, point) : -1;
    switch (msg.message) {
    case WM_MOUSEMOVE:
        // Moving over a separator or a disabled item keeps the current highlight, and moving
        // outside clears it.
        if (index != state.highlighted && (index < 0 || Selectable(state.items[static_cast<size_t>(index)]))) {
            state.highlighted = index;
            ::InvalidateRect(popup, nullptr, FALSE);
        }
        break;
    case WM_LBUTTONUP:
        if (inside) Choose(state, index);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        // A press outside the pop-up dismisses it. The loop does not dispatch that press, so it
        // never reaches the window underneath.
        if (!inside) state.done = true;
        break;
    }
}

}  // namespace

UINT TrackKitPopupMenu(HMENU menu, int x, int y, HWND owner) {
    if (!menu) return 0;
    RegisterPopupClass();
    PopupState state;
    state.items = ReadItems(menu);
    // A menu with no plain items returns 0 without showing anything.
    if (state.items.empty()) return 0;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The system menu font is owned here and deleted on every path after this point.
    state.font = ::CreateFontIndirectW(&metrics.lfMenuFont);

    // Measuring happens on a screen DC before the window exists, because the window's size depends
    // on the result.
    HDC screen = ::GetDC(nullptr);
    SIZE size = Layout(state, screen);
    ::ReleaseDC(nullptr, screen);
    // Kept on the screen of the point.
    MONITORINFO monitor{sizeof monitor};
    if (::GetMonitorInfoW(::MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), &monitor)) {
        // A menu too far right shifts left, and one too low flips above the point. With the work
        // area ending at 1040, y = 1000 and a 55-pixel menu, y becomes 945.
        if (x + size.cx > monitor.rcWork.right) x = monitor.rcWork.right - size.cx;
        if (y + size.cy > monitor.rcWork.bottom) y = y - size.cy;
        if (x < monitor.rcWork.left) x = monitor.rcWork.left;
        if (y < monitor.rcWork.top) y = monitor.rcWork.top;
    }

    HWND top = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
    HWND popup = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kKitPopupMenuClass, L"", WS_POPUP, x, y, size.cx,
                                   size.cy, top, nullptr, ::GetModuleHandleW(nullptr), &state);
    if (!popup) {
        ::DeleteObject(state.font);
        return 0;
    }
    ::ShowWindow(popup, SW_SHOWNOACTIVATE);
    ::UpdateWindow(popup);
    ::SetCapture(popup);

    MSG msg{};
    while (!state.done) {
        // WM_QUIT ends the menu and is posted again with its exit code, so the program's own loop
        // still sees it.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // left for the outer loop
            break;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            // Keys belong to the menu while it is up, whichever window has the focus.
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) OnKey(popup, state, msg.wParam);
            continue;
        }
        // Mouse messages are handled against the pop-up whatever window they target, and are never
        // dispatched.
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) || msg.message == WM_NCLBUTTONDOWN) {
            OnMouse(popup, state, msg);
            continue;
        }
        ::DispatchMessageW(&msg);
    }
    // The capture may already be gone, as when its loss ended the loop.
    if (::GetCapture() == popup) ::ReleaseCapture();
    ::DestroyWindow(popup);
    ::DeleteObject(state.font);
    return state.chosen;
}
