// The real program: one copy per machine, and a page's Close, which asks and then ends the process.
#include <gtest/gtest.h>

#include "storejoiner_process.h"
#include "ui_driver.h"

namespace {

constexpr DWORD kWaitMs = 60000;  // Wine may start slowly while other tests run beside this one
constexpr int kHelpButton = 1008;

TEST(StorejoinerStartUp, SecondCopyShowsTheNoticeWithoutOwnerAndEndsWhileTheFirstRunsOn) {
    CStorejoinerProcess first;
    ASSERT_TRUE(first.Start());
    HWND firstPage = WaitForTopWindow(first.Id(), L"storejoiner", kHelpButton, kWaitMs);
    ASSERT_TRUE(firstPage);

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
    EXPECT_TRUE(::IsWindowVisible(firstPage));
}

TEST(StorejoinerClose, EnterAndEscDoNothingNoKeepsThePageAndYesEndsTheProcessWithMinusOne) {
    CStorejoinerProcess program;
    ASSERT_TRUE(program.Start());
    HWND page = WaitForTopWindow(program.Id(), L"storejoiner", kHelpButton, kWaitMs);
    ASSERT_TRUE(page);

    // Without the swallowing, Esc would be the dialog's Cancel and bring up the close question.
    HWND close = ::GetDlgItem(page, IDCANCEL);
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        ::PostMessageW(close, WM_KEYDOWN, key, 1);
        ::PostMessageW(close, WM_KEYUP, key, 0xC0000001);
    }
    ::Sleep(1500);
    EXPECT_FALSE(FindMessageBox(program.Id()));

    PressButton(page, IDCANCEL);
    BoxSeen question = AnswerBoxNow(program.Id(), IDNO, kWaitMs);
    EXPECT_EQ(question.text, L"Do you want to close the application?");
    EXPECT_EQ(question.owner, page);
    ::Sleep(500);
    EXPECT_TRUE(program.IsRunning());
    EXPECT_TRUE(::IsWindowVisible(page));

    PressButton(page, IDCANCEL);
    EXPECT_EQ(AnswerBoxNow(program.Id(), IDYES, kWaitMs).text, L"Do you want to close the application?");
    DWORD exitCode = 0;
    ASSERT_TRUE(program.WaitForExit(kWaitMs, &exitCode));
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
}

}  // namespace
