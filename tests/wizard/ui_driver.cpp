/*
 * Finds windows of a given process by enumerating top-level windows against a predicate, and polls
 * that search every 50 ms until a deadline. It acts on found windows by posting messages, so each
 * window's own thread does the work. Message boxes are told apart from pages by the dialog class
 * and the lack of the page help button. AnswerBoxNow reads a box and then presses a button in it;
 * AnswerNextBox and TypeIntoKitPopup run their steps on a thread of their own, so the caller can
 * keep pumping with PumpUntil, which dispatches this thread's messages through the pre-translate
 * walk while it waits.
 */
#include "ui_driver.h"

#include <vector>

#include "frame/message_loop.h"
#include "kit/popup_menu.h"

namespace {

// The buffer is sized from the reported length plus one for the terminator; a failed or empty read
// gives an empty string, never a negative length.
std::wstring TextOf(HWND hwnd) {
    std::vector<wchar_t> buffer(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1);
    int length = ::GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}

// Sixteen characters hold #32770, the system class of dialog-template windows and message boxes; a
// longer class name is cut and cannot match.
bool IsDialogWindow(HWND hwnd) {
    wchar_t name[16] = {};
    ::GetClassNameW(hwnd, name, 16);
    return std::wstring(name) == L"#32770";
}

// The state of one search, passed to Visit through the LPARAM; found stays null when nothing
// matches.
struct Search {
    DWORD processId;
    std::function<bool(HWND)> match;
    HWND found = nullptr;
};

// Returning FALSE stops EnumWindows at the first match, so the result is the first visible
// matching window in enumeration order.
BOOL CALLBACK Visit(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    if (process == search->processId && ::IsWindowVisible(hwnd) && search->match(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindTop(DWORD processId, std::function<bool(HWND)> match) {
    Search search{processId, std::move(match)};
    ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// find runs at least once, even with a timeout of 0, and the deadline is checked only after a
// failed try.
template <class Find>
HWND WaitFor(Find find, DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if (HWND found = find()) return found;
        if (::GetTickCount64() >= end) return nullptr;
        ::Sleep(50);
    }
}

constexpr int kPageHelpButton = 1008;  // every page has one; a message box has none

}  // namespace

// Between rounds it waits up to 20 ms for new input instead of spinning; at the deadline it
// returns one last done(), so a condition met in the last round still counts as true.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!done()) {
        if (::GetTickCount64() >= end) return done();
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message that the pre-translate walk reports as handled is neither translated nor
            // dispatched.
            if (!WalkPreTranslateTree(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

HWND FindTopWindow(DWORD processId, const std::wstring& text, int controlId) {
    // All three must hold: the dialog class, the exact window text, and a child window with
    // controlId.
    return FindTop(processId, [&](HWND hwnd) {
        return IsDialogWindow(hwnd) && TextOf(hwnd) == text && ::GetDlgItem(hwnd, controlId);
    });
}

HWND WaitForTopWindow(DWORD processId, const std::wstring& text, int controlId, DWORD timeoutMs) {
    return WaitFor([&] { return FindTopWindow(processId, text, controlId); }, timeoutMs);
}

HWND FindMessageBox(DWORD processId, const std::wstring& text) {
    return FindTop(processId, [&](HWND hwnd) {
        // A box is a dialog without the page help button that has an OK or Yes button; with an
        // empty text any such box matches, otherwise its message must equal text exactly.
        return IsDialogWindow(hwnd) && !::GetDlgItem(hwnd, kPageHelpButton) &&
               (::GetDlgItem(hwnd, IDOK) || ::GetDlgItem(hwnd, IDYES)) &&
               (text.empty() || MessageBoxText(hwnd) == text);
    });
}

HWND WaitForMessageBox(DWORD processId, const std::wstring& text, DWORD timeoutMs) {
    return WaitFor([&] { return FindMessageBox(processId, text); }, timeoutMs);
}

std::wstring MessageBoxText(HWND box) {
    // The message is read from the child with id 0xFFFF; a box without that child gives an empty
    // text.
    if (HWND text = ::GetDlgItem(box, 0xFFFF)) return TextOf(text);
    return {};
}

// Owner, owner state, caption and message are recorded before the button is pressed, because the
// box goes away after the click. The press is a posted WM_COMMAND, as the button itself would
// send, so the box's own thread runs it. When no box shows within timeoutMs, the result has a null
// box and empty texts.
BoxSeen AnswerBoxNow(DWORD processId, int button, DWORD timeoutMs, const std::wstring& text) {
    BoxSeen seen;
    seen.box = WaitForMessageBox(processId, text, timeoutMs);
    if (!seen.box) return seen;
    seen.owner = ::GetWindow(seen.box, GW_OWNER);
    seen.ownerEnabled = seen.owner && ::IsWindowEnabled(seen.owner);
    seen.caption = TextOf(seen.box);
    seen.text = MessageBoxText(seen.box);
    ::PostMessageW(seen.box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(seen.box, button)));
    // Gone before the next one is looked for.
    WaitFor([&] { return ::IsWindow(seen.box) && ::IsWindowVisible(seen.box) ? nullptr : seen.box; }, timeoutMs);
    // The wait for the box to go is bounded by the same timeoutMs; the record is returned even if
    // the box is still up then.
    return seen;
}

std::future<BoxSeen> AnswerNextBox(DWORD processId, int button, DWORD timeoutMs, const std::wstring& text) {
    // The lambda captures by value, so the thread keeps its own copy of text after the caller's
    // string is gone.
    return std::async(std::launch::async, [=] { return AnswerBoxNow(processId, button, timeoutMs, text); });
}

void PressButton(HWND page, int controlId) { ::PostMessageW(::GetDlgItem(page, controlId), BM_CLICK, 0, 0); }

std::wstring ControlText(HWND page, int controlId) { return TextOf(::GetDlgItem(page, controlId)); }

bool IsControlVisible(HWND page, int controlId) { return ::IsWindowVisible(::GetDlgItem(page, controlId)) != 0; }

bool IsControlEnabled(HWND page, int controlId) { return ::IsWindowEnabled(::GetDlgItem(page, controlId)) != 0; }

// The negative height makes the DIB top-down, so pixel (x, y) of the window rectangle is at index
// y * width + x; GdiFlush makes the blit reach the DIB bits before they are copied.
std::vector<DWORD> CaptureWindow(HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC drawn = ::GetWindowDC(window);
    HBITMAP bitmap = ::CreateDIBSection(drawn, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(drawn);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, drawn, 0, 0, SRCCOPY);
    ::GdiFlush();
    // For a 300 by 200 window this copies 60000 values before the bitmap and both DCs are
    // released.
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(bitmap);
    ::ReleaseDC(window, drawn);
    return pixels;
}

// The class name is read into a 32-character buffer and compared with kKitPopupMenuClass.
HWND FindKitPopup(DWORD processId) {
    return FindTop(processId, [](HWND hwnd) {
        wchar_t name[32] = {};
        ::GetClassNameW(hwnd, name, 32);
        return std::wstring(name) == kKitPopupMenuClass;
    });
}

std::future<bool> TypeIntoKitPopup(std::vector<WPARAM> keys, DWORD timeoutMs) {
    const DWORD process = ::GetCurrentProcessId();
    return std::async(std::launch::async, [keys, timeoutMs, process] {
        HWND popup = WaitFor([process] { return FindKitPopup(process); }, timeoutMs);
        // Only WM_KEYDOWN is posted for each key, in the given order; no WM_KEYUP follows.
        if (!popup || !::IsWindowVisible(popup)) return false;
        for (WPARAM key : keys) ::PostMessageW(popup, WM_KEYDOWN, key, 1);
        return true;
    });
}
