/*
 * Binds C++ objects to existing windows through a window property and a replaced window procedure.
 * WndProc finds the object for each message, records it as the current message, and calls
 * WindowProc. WindowProc offers the message to the child that sent it (reflection), then to the
 * command table, and finally to the window's previous procedure. WM_NCDESTROY unbinds the object,
 * ends the thread's loop if the object is the main window, and then calls PostNcDestroy.
 */
#include "frame/window.h"

#include <vector>

#include "frame/app.h"

namespace {
// The window property that holds the bound object.
constexpr wchar_t kObjectProperty[] = L"frame.CWnd";
}  // namespace

CWnd::~CWnd() {
    // A window of another thread cannot be destroyed from here; it must at least forget this object.
    if (m_hWnd && !DestroyWindow() && m_hWnd) Unbind();
}

// The property is the only link from a handle to its object, so a window that was never bound
// gives null.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    return hwnd ? static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty)) : nullptr;
}

bool CWnd::SubclassWindow(HWND hwnd) {
    // The property check refuses a window that already has an object, which keeps the binding one
    // to one.
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return false;
    // m_hWnd is set before PreSubclassWindow so that overrides can work on the window, as the
    // kit's button does when it changes its style.
    m_hWnd = hwnd;
    PreSubclassWindow();
    if (!::SetPropW(hwnd, kObjectProperty, this)) {
        m_hWnd = nullptr;
        return false;
    }
    // The procedure is swapped only after the property is in place, so the first message that
    // reaches WndProc already finds the object.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (hwnd) Unbind();
    return hwnd;
}

void CWnd::Unbind() {
    // The previous procedure is put back only if one was saved. The property is removed in either
    // case, so FromHandlePermanent gives null from then on.
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemovePropW(m_hWnd, kObjectProperty);
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
HWND CWnd::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
BOOL CWnd::ShowWindow(int show) const { return ::ShowWindow(m_hWnd, show); }
BOOL CWnd::EnableWindow(BOOL enable) const { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
void CWnd::SetWindowText(const wchar_t* text) const { ::SetWindowTextW(m_hWnd, text); }

std::wstring CWnd::GetWindowText() const {
    // One slot more than the reported length leaves room for the terminator. A failed read (length
    // 0 or below) gives an empty string.
    std::vector<wchar_t> buffer(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1);
    int length = ::GetWindowTextW(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}

HFONT CWnd::GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) const {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    return DefWindowProc(message, wParam, lParam);
}

// Gives the control that caused a parent notification the first chance to handle it. WM_COMMAND
// from a menu or accelerator has a null lParam, so no object is found and nothing is reflected.
bool CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND:
        child = reinterpret_cast<HWND>(lParam);  // null for menu and accelerator commands
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // For menus hwndItem holds a menu rather than a control window, so owner-draw menu items
        // stay with the parent.
        if (item->CtlType != ODT_MENU) child = item->hwndItem;
        break;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // WM_MEASUREITEM carries no window handle, so the control is found among this window's
        // children by its id.
        if (item->CtlType != ODT_MENU) child = GetDlgItem(static_cast<int>(item->CtlID));
        break;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        return false;
    }
    CWnd* control = FromHandlePermanent(child);
    // The control != this check stops a window from reflecting a message to itself.
    return control && control != this && control->OnChildNotify(message, wParam, lParam, result);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (ReflectToChild(message, wParam, lParam, result)) return true;
    if (message == WM_COMMAND) {
        *result = 0;
        // A command is always answered with 0. The low word of wParam is the id and the high word
        // is the notification code, as OnCommand and OnControl expect.
        return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
    }
    const MessageEntry* entry = nullptr;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // A notification is matched by the code and sender id from its NMHDR header.
        entry = GetMessageMap()->FindControl(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    } else {
        entry = GetMessageMap()->FindMessage(message);
    }
    if (!entry) return false;
    *result = entry->call(*this, wParam, lParam);
    return true;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A bound window goes to the procedure it had before binding. Only a window with no saved
    // procedure falls to the system default.
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

LRESULT CALLBACK CWnd::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* self = FromHandlePermanent(hwnd);
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);

    // The outer message is saved and restored because a handler that sends a message re-enters
    // this procedure. Without that, Default() in the outer handler would replay the inner message.
    MSG outer = self->m_currentMsg;
    self->m_currentMsg = MSG{hwnd, message, wParam, lParam, 0, {}};
    LRESULT result = self->WindowProc(message, wParam, lParam);
    self->m_currentMsg = outer;

    // This runs after WindowProc, so handlers still see a bound window for WM_NCDESTROY.
    if (message == WM_NCDESTROY) {
        self->Unbind();
        // As with any program whose main window closes: its thread's message loop ends.
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == self && app->m_nThreadID == ::GetCurrentThreadId()) {
            app->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        // PostNcDestroy comes last because it may delete the object, and nothing afterwards
        // touches self.
        self->PostNcDestroy();
    }
    return result;
}
