// The shell's own open-file dialog, shown by the add worker and answered by hand: one file typed
// with its full path, then two names typed in the dialog's folder.
#include "first_page_fixture.h"
#include "storejoiner_app.h"

namespace {

constexpr int kFileNameBox = 0x47C;  // cmb13: the dialog's file-name box, with an edit inside

HWND FileNameEdit(HWND dialog) {
    HWND edit = nullptr;
    ::EnumChildWindows(::GetDlgItem(dialog, kFileNameBox), [](HWND child, LPARAM found) -> BOOL {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (std::wstring(name) != L"Edit") return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

// The open-file dialog of this process while it is up (it has the file-name box), or null.
HWND FindOpenDialog() {
    HWND found = nullptr;
    PumpUntil([&] {
        for (HWND top = ::GetTopWindow(nullptr); top; top = ::GetWindow(top, GW_HWNDNEXT)) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(top, &process);
            if (process == ::GetCurrentProcessId() && ::IsWindowVisible(top) && ::GetDlgItem(top, IDOK) &&
                ::GetDlgItem(top, kFileNameBox)) {
                found = top;
                return true;
            }
        }
        return false;
    }, 60000);
    return found;
}

}  // namespace

TEST_F(FirstPageTest, TheShellsOwnOpenDialogGivesOneTypedPathOrTwoTypedNames) {
    SetShellChoosers(nullptr);
    const std::wstring one = MakeFile(L"one.pst", 11);
    const std::wstring two = MakeFile(L"two.pst", 22);
    const std::wstring three = MakeFile(L"three.pst", 33);

    auto notice = AnswerBoxes({{IDOK}});
    PressButton(Page(), IDC_BTN_ADD_FILES);
    HWND dialog = FindOpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), Page());
    EXPECT_FALSE(::IsWindowEnabled(Page())) << "the page is disabled while its dialog is open";
    HWND edit = FileNameEdit(dialog);
    ASSERT_TRUE(edit);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(one.c_str()));
    PressButton(dialog, IDOK);
    PumpUntil([&] { return ControlText(Page(), IDC_STATIC_STATUS) == TotalText(1); }, 60000);
    EXPECT_EQ(Column(0), std::vector<std::wstring>{one});
    EXPECT_EQ(Column(1), std::vector<std::wstring>{L"11"});

    notice = AnswerBoxes({{IDOK}});
    PressButton(Page(), IDC_BTN_ADD_FILES);
    dialog = FindOpenDialog();
    ASSERT_TRUE(dialog);
    edit = FileNameEdit(dialog);
    // Into the folder first, then two names of it.
    const std::wstring folder = m_folder.Path();
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    PressButton(dialog, IDOK);
    PumpUntil([] { return false; }, 1000);
    ASSERT_TRUE(::IsWindow(dialog));
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\"two.pst\" \"three.pst\""));
    PressButton(dialog, IDOK);
    PumpUntil([&] { return ControlText(Page(), IDC_STATIC_STATUS) == TotalText(3); }, 60000);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{one, two, three}));
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"11", L"22", L"33"}));
    ExpectIdle();
}
