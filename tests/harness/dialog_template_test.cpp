// A dialog made from a resource template runs modally under Wine and Xvfb while a second thread
// drives it the way the window tests do: press a button, find the message box, read it, answer it.
#include <windows.h>
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>

#include "harness_ids.h"

namespace {

const wchar_t kBoxCaption[] = L"Harness box";
const wchar_t kBoxText[] = L"The button was pressed.";

INT_PTR CALLBACK ProbeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDC_HARNESS_ASK: {
            int answer = MessageBoxW(dialog, kBoxText, kBoxCaption, MB_YESNO | MB_ICONQUESTION);
            EndDialog(dialog, answer == IDYES ? 1000 : 1001);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
    }
    return FALSE;
}

// Waits for a top-level window of this process with the given caption.
HWND WaitForWindow(const wchar_t* caption, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        HWND w = FindWindowW(nullptr, caption);
        if (w && IsWindowVisible(w)) return w;
        Sleep(50);
    }
    return nullptr;
}

std::wstring BoxText(HWND box) {
    // The message text is the box's static control with id 0xFFFF.
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    return text;
}

TEST(DialogTemplate, ButtonOpensMessageBoxThatATestThreadReadsAndAnswers) {
    std::wstring seenText;
    std::atomic<bool> driven{false};
    std::thread driver([&] {
        HWND dialog = WaitForWindow(L"Harness probe");
        if (!dialog) return;
        // The press blocks while the box is up, so post it: the dialog's own thread runs the box.
        PostMessageW(GetDlgItem(dialog, IDC_HARNESS_ASK), BM_CLICK, 0, 0);
        HWND box = WaitForWindow(kBoxCaption);
        if (!box) return;
        seenText = BoxText(box);
        SendMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
        driven = true;
    });
    INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HARNESS_PROBE), nullptr,
                                     ProbeDialogProc, 0);
    driver.join();
    EXPECT_TRUE(driven);
    EXPECT_EQ(seenText, kBoxText);
    EXPECT_EQ(result, 1000) << "the box's Yes should have reached the dialog";
}

}  // namespace
