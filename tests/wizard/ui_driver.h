// Driving the program's windows as a user would: finding pages and message boxes, pressing buttons,
// reading texts. Works on windows of this process (pages hosted by the test) and of other processes.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

// Pumps this thread's messages until `done` holds or the time is up; gives back `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Pumps until `result` (a box answered or a driver finished on another thread) is ready.
template <class T>
bool PumpUntilReady(const std::future<T>& result, DWORD timeoutMs) {
    return PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs);
}

// A visible top-level window of the process with this window text that has a control `controlId`.
HWND FindTopWindow(DWORD processId, const std::wstring& text, int controlId);
HWND WaitForTopWindow(DWORD processId, const std::wstring& text, int controlId, DWORD timeoutMs);

struct BoxSeen {
    HWND box = nullptr;
    HWND owner = nullptr;
    bool ownerEnabled = false;  // while the box was up
    std::wstring caption;
    std::wstring text;
};

// A visible message box of the process (a dialog with a button and no page controls), or null;
// with a `text`, only a box that says it.
HWND FindMessageBox(DWORD processId, const std::wstring& text = {});
HWND WaitForMessageBox(DWORD processId, const std::wstring& text, DWORD timeoutMs);
std::wstring MessageBoxText(HWND box);

// On a thread of its own: waits for the next message box of the process (with a `text`, the next
// that says it), records it and presses `button` (IDOK, IDYES, IDNO...) in it. An empty result when
// no box came in time.
std::future<BoxSeen> AnswerNextBox(DWORD processId, int button, DWORD timeoutMs = 30000,
                                   const std::wstring& text = {});
// Records a box that is up now (or comes within the time) and presses `button`, from this thread.
BoxSeen AnswerBoxNow(DWORD processId, int button, DWORD timeoutMs = 30000, const std::wstring& text = {});

// Presses a page's button the way a click does (the message is posted; the page's thread handles it).
void PressButton(HWND page, int controlId);
std::wstring ControlText(HWND page, int controlId);
bool IsControlVisible(HWND page, int controlId);
bool IsControlEnabled(HWND page, int controlId);
// The window's pixels as it has drawn them, frame included, rows from the top, as 0x00RRGGBB (read
// from its own device context, so that windows of other programs over it do not count).
std::vector<DWORD> CaptureWindow(HWND window);

// The kit's pop-up menu of the process while it is up, or null.
HWND FindKitPopup(DWORD processId);
// On a thread of its own: waits for the kit's pop-up menu of this process and posts these key presses to it; false
// when no pop-up came.
std::future<bool> TypeIntoKitPopup(std::vector<WPARAM> keys, DWORD timeoutMs = 30000);
