// A C++ object bound to a window: its messages go first through the object's command table and
// WindowProc, then to the window's own procedure (the one it had before it was bound).
#pragma once

#include <windows.h>

#include <string>

#include "frame/cmd_target.h"

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // Destroys a window that is still bound, so that no window outlives its object.
    ~CWnd() override;

    // The object bound to `hwnd`, or nullptr.
    static CWnd* FromHandlePermanent(HWND hwnd);

    // Binds this object to an existing window (one object per window, one window per object).
    bool SubclassWindow(HWND hwnd);
    bool SubclassDlgItem(UINT id, CWnd* parent);
    // Unbinds the window and gives back its handle; the window keeps running with its own procedure.
    HWND UnsubclassWindow();

    // Called for each message of the message loop that is meant for this window or one of its
    // descendants, before it is dispatched; true when the message has been dealt with.
    virtual BOOL PreTranslateMessage(MSG* msg);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    HWND GetDlgItem(int id) const;
    BOOL ShowWindow(int show) const;
    BOOL EnableWindow(BOOL enable) const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    DWORD GetStyle() const;
    void SetWindowText(const wchar_t* text) const;
    std::wstring GetWindowText() const;
    HFONT GetFont() const;
    HICON SetIcon(HICON icon, BOOL bigIcon) const;
    void GetClientRect(RECT* rect) const;
    BOOL DestroyWindow();

    HWND m_hWnd = nullptr;

protected:
    // The message's handling: the command table first, then the window's own procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Looks the message up in the command table and runs its handler; true when one ran.
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification that this control sent to its parent, offered to the control first (reflection);
    // true when the parent is not to see it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void PreSubclassWindow() {}
    // The window is gone (last message); an object that owns itself may delete itself here.
    virtual void PostNcDestroy() {}

    // The window's own procedure for this message.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's own procedure for the message now being handled.
    LRESULT Default();

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void Unbind();

    WNDPROC m_pfnSuper = nullptr;
    MSG m_currentMsg{};
};
