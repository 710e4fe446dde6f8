// The password-pool dialog run modally as its caller runs it, driven from a second thread: adding,
// refusing empty and repeated passwords, removing, OK and Cancel, and rows that never show a password.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "options_test_pages.h"
#include "pwd_pool_dlg.h"
#include "pwd_pool_ids.h"
#include "resource.h"
#include "ui_driver.h"

namespace {

// Each wait gives up after 30 seconds: for the dialog in the driver, and for each box in
// PressAndAnswer.
constexpr DWORD kTimeoutMs = 30000;
// WaitForTopWindow looks only among this process's top-level windows for the dialog.
const DWORD kProcess = ::GetCurrentProcessId();

// Reads the displayed text of column 0 for each row. The test therefore sees what the user sees,
// the masking asterisks, and not the stored passwords.
std::vector<std::wstring> Rows(HWND dialog) {
    HWND list = ::GetDlgItem(dialog, IDC_LIST);
    std::vector<std::wstring> rows;
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        ListView_GetItemText(list, i, 0, text, 256);
        rows.emplace_back(text);
    }
    return rows;
}

void Select(HWND dialog, std::initializer_list<int> rows) {
    HWND list = ::GetDlgItem(dialog, IDC_LIST);
    // Index -1 applies the state to every item, so earlier selections are cleared before the given
    // rows are selected.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
}

// A visible message box owned by the dialog (the dialog itself looks like one to FindMessageBox).
HWND OwnedBox(HWND dialog) {
    // EnumThreadWindows takes a plain callback, so the owner and the result travel through the
    // LPARAM in this struct.
    struct Search {
        HWND owner;
        HWND found;
    } search{dialog, nullptr};
    ::EnumThreadWindows(
        ::GetWindowThreadProcessId(dialog, nullptr),
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            // Skips windows owned by others, hidden ones, and those without a child of that ID,
            // which is how the search tells a message box apart. Returning FALSE stops the
            // enumeration at the first match.
            if (::GetWindow(hwnd, GW_OWNER) != s->owner || !::IsWindowVisible(hwnd) || !::GetDlgItem(hwnd, 0xFFFF))
                return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Presses a button of the dialog from the driver thread and answers the box that it brings up.
std::wstring PressAndAnswer(HWND dialog, int id) {
    PressButton(dialog, id);
    HWND box = nullptr;
    // The box comes up on the dialog's thread some time after the press, so this polls every 50 ms
    // until the box appears or the deadline passes.
    for (ULONGLONG end = ::GetTickCount64() + kTimeoutMs; !box && ::GetTickCount64() < end; ::Sleep(50))
        box = OwnedBox(dialog);
    // A missing box yields a marker string, so the caller's EXPECT_EQ fails with a readable value.
    if (!box) return L"<no box>";
    wchar_t caption[64] = {};
    ::GetWindowTextW(box, caption, 64);
    EXPECT_STREQ(caption, L"storejoiner");
    const std::wstring text = MessageBoxText(box);
    // The next loop waits until the box is gone, so the next step acts on the dialog and not on a
    // closing box.
    PressButton(box, IDOK);
    while (::IsWindow(box)) ::Sleep(20);
    return text;
}

// Sets the edit's text directly; no keystrokes are sent.
void Type(HWND dialog, const wchar_t* text) { ::SetDlgItemTextW(dialog, IDC_POOL_EDIT_PASSWORD, text); }

class PasswordPoolTest : public testing::Test {
protected:
    void SetUp() override { SetUpWizardLook(); }

    // Runs the dialog modally on this thread while `drive` works it from another thread.
    INT_PTR RunDriven(CFerrowPSTPwdPoolDlg& dialog, std::function<void(HWND)> drive) {
        // The driver finds the dialog by title and by its Add button's ID, then works it. DoModal
        // returns only once the drive has closed the dialog, and get() then joins the driver and
        // reports whether the window was found.
        auto driver = std::async(std::launch::async, [drive] {
            HWND window = WaitForTopWindow(kProcess, L"Add passwords in list", IDC_POOL_BTN_ADD, kTimeoutMs);
            if (!window) return false;
            drive(window);
            return true;
        });
        // DoModal must run on this thread, since the dialog's message loop is the one the driver
        // talks to.
        INT_PTR result = dialog.DoModal();
        EXPECT_TRUE(driver.get()) << "the dialog came up";
        return result;
    }
};

TEST_F(PasswordPoolTest, AddsNewPasswordsRefusesEmptyAndRepeatedOnesRemovesTheSelectedRowsAndGivesTheListOnOK) {
    CFerrowPSTPwdPoolDlg dialog;
    dialog.SetPasswordPool({L"Alpha", L"alpha", L"Beta"});
    // The second call adds to the pool and does not replace it: four masked rows show Alpha,
    // alpha, Beta and Gamma.
    dialog.SetPasswordPool({L"Gamma"});
    const INT_PTR result = RunDriven(dialog, [](HWND window) {
        // Pre-filled rows as given, also two that differ only in case; none shows its password.
        EXPECT_EQ(Rows(window), (std::vector<std::wstring>{L"*****", L"*****", L"****", L"*****"}));
        HWND list = ::GetDlgItem(window, IDC_LIST);
        wchar_t heading[64] = {};
        // Asks for the text and width of column 0, with heading as the buffer that receives the
        // text.
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 0, heading, 64};
        ListView_GetColumn(list, 0, &column);
        EXPECT_STREQ(heading, L"PST File Password");
        EXPECT_EQ(column.cx, 400);
        const DWORD extended = ListView_GetExtendedListViewStyle(list);
        EXPECT_EQ(extended & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP),
                  DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP));
        EXPECT_TRUE(ListView_GetImageList(list, LVSIL_SMALL));
        EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(window, IDC_POOL_EDIT_PASSWORD), GWL_STYLE) & ES_PASSWORD);

        EXPECT_EQ(PressAndAnswer(window, IDC_POOL_BTN_ADD), L"Empty password is not allowed to add in the list.");
        Type(window, L"BETA");
        // BETA is refused as a repeat of Beta, so Add compares without case. The pre-fill still
        // kept both Alpha and alpha.
        EXPECT_EQ(PressAndAnswer(window, IDC_POOL_BTN_ADD), L"Same password has already added in the list.");
        EXPECT_EQ(ControlText(window, IDC_POOL_EDIT_PASSWORD), L"BETA") << "the edit keeps a refused password";
        Type(window, L"Delta 4");
        ::SendMessageW(::GetDlgItem(window, IDC_POOL_BTN_ADD), BM_CLICK, 0, 0);
        EXPECT_EQ(Rows(window).size(), 5u);
        // "Delta 4" has seven characters, so its row shows seven asterisks.
        EXPECT_EQ(Rows(window).back(), L"*******");
        EXPECT_EQ(ControlText(window, IDC_POOL_EDIT_PASSWORD), L"");

        EXPECT_EQ(PressAndAnswer(window, IDC_POOL_BTN_REMOVE), L"No pst file password is selected to remove.");
        // Rows 0, 2 and 3 hold Alpha, Beta and Gamma. Removing them leaves alpha and Delta 4,
        // which the check after OK confirms.
        Select(window, {0, 2, 3});
        ::SendMessageW(::GetDlgItem(window, IDC_POOL_BTN_REMOVE), BM_CLICK, 0, 0);
        EXPECT_EQ(Rows(window).size(), 2u);

        // Enter and Esc do nothing.
        HWND edit = ::GetDlgItem(window, IDC_POOL_EDIT_PASSWORD);
        // The keys are posted to the edit, not sent. The 300 ms sleep gives the dialog time to
        // handle them before its visibility is checked.
        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) ::PostMessageW(edit, WM_KEYDOWN, key, 0);
        ::Sleep(300);
        EXPECT_TRUE(::IsWindowVisible(window));
        PressButton(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // After OK, m_arrPasswords holds the real passwords in row order.
    EXPECT_EQ(dialog.m_arrPasswords, (std::vector<std::wstring>{L"alpha", L"Delta 4"}));
}

TEST_F(PasswordPoolTest, AnEmptyListRefusesRemoveAndOKAndCancelKeepsThePreFill) {
    CFerrowPSTPwdPoolDlg dialog;
    const INT_PTR result = RunDriven(dialog, [](HWND window) {
        EXPECT_EQ(Rows(window).size(), 0u);
        EXPECT_EQ(PressAndAnswer(window, IDC_POOL_BTN_REMOVE), L"No pst file password is present in the list to remove.");
        // OK on an empty list shows a box instead of closing the dialog.
        EXPECT_EQ(PressAndAnswer(window, IDOK), L"Please add pst files passwords in the list.");
        EXPECT_TRUE(::IsWindowVisible(window)) << "OK on an empty list keeps the dialog open";
        // The system's Close command cancels.
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // SC_CLOSE ends the modal loop with IDCANCEL, and the pool stays empty.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(dialog.m_arrPasswords.empty());

    CFerrowPSTPwdPoolDlg filled;
    filled.SetPasswordPool({L"one"});
    // An add and a remove inside the dialog, then Cancel. The pool keeps its pre-fill, so the
    // dialog's row edits reach m_arrPasswords only through OK.
    const INT_PTR cancelled = RunDriven(filled, [](HWND window) {
        Type(window, L"two");
        ::SendMessageW(::GetDlgItem(window, IDC_POOL_BTN_ADD), BM_CLICK, 0, 0);
        Select(window, {0});
        ::SendMessageW(::GetDlgItem(window, IDC_POOL_BTN_REMOVE), BM_CLICK, 0, 0);
        EXPECT_EQ(Rows(window).size(), 1u);
        PressButton(window, IDCANCEL);
    });
    EXPECT_EQ(cancelled, IDCANCEL);
    EXPECT_EQ(filled.m_arrPasswords, std::vector<std::wstring>{L"one"});
}

}  // namespace
