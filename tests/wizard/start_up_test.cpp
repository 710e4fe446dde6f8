// The real program: one copy per machine, and a page's Close, which asks and then ends the process.
#include <gtest/gtest.h>

#include "storejoiner_process.h"
#include "ui_driver.h"

namespace {

constexpr DWORD kWaitMs = 60000;  // Wine may start slowly while other tests run beside this one
constexpr int kHelpButton = 1008;

// One test, since every copy of the program on this machine shares the single-instance mutex: a
// second test starting the program at the same time would meet the first one's copy.
TEST(StorejoinerProcess, SecondCopyShowsTheNoticeThenCloseAsksAndEndsTheFirstWithMinusOne) {
    CStorejoinerProcess first;
    ASSERT_TRUE(first.Start());
    HWND page = WaitForTopWindow(first.Id(), L"storejoiner", kHelpButton, kWaitMs);
    ASSERT_TRUE(page);

    CStorejoinerProcess second;
    ASSERT_TRUE(second.Start());
    HWND box = nullptr;
    const ULONGLONG end = ::GetTickCount64() + kWaitMs;
    while (!(box = FindMessageBox(second.Id())) && ::GetTickCount64() < end) ::Sleep(50);
    ASSERT_TRUE(box);
    EXPECT_FALSE(FindTopWindow(second.Id(), L"storejoiner", kHelpButton)) << "no page of its own";
    BoxSeen notice = AnswerBoxNow(second.Id(), IDOK);
    EXPECT_EQ(notice.text, L"Another instance of application is already running");
    EXPECT_EQ(notice.caption, L"storejoiner");
    EXPECT_EQ(notice.owner, nullptr);
    DWORD exitCode = 1;
    ASSERT_TRUE(second.WaitForExit(kWaitMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(first.IsRunning());

    // Enter and Esc do nothing; without the swallowing Esc would be Cancel and ask the close question.
    HWND close = ::GetDlgItem(page, IDCANCEL);
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        ::PostMessageW(close, WM_KEYDOWN, key, 1);
        ::PostMessageW(close, WM_KEYUP, key, 0xC0000001);
    }
    ::Sleep(1500);
    EXPECT_FALSE(FindMessageBox(first.Id()));

    PressButton(page, IDCANCEL);
    BoxSeen question = AnswerBoxNow(first.Id(), IDNO, kWaitMs);
    EXPECT_EQ(question.text, L"Do you want to close the application?");
    EXPECT_EQ(question.owner, page);
    ::Sleep(500);
    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(::IsWindowVisible(page));

    PressButton(page, IDCANCEL);
    EXPECT_EQ(AnswerBoxNow(first.Id(), IDYES, kWaitMs).text, L"Do you want to close the application?");
    ASSERT_TRUE(first.WaitForExit(kWaitMs, &exitCode));
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
}

}  // namespace
