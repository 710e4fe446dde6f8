// The launcher's dialog, driven as a user would drive it: its start state, its choice, and what OK starts
// for each shape of "prog.inf".
#include <gmock/gmock.h>

#include <fstream>
#include <optional>

#include "frame/app.h"
#include "launcher/res/resource.h"
#include "launcher_process.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrCaseEq;

std::wstring ControlText(HWND control) {
    wchar_t text[256] = {};
    ::GetWindowTextW(control, text, 256);
    return text;
}

TEST(LauncherDialog, OpensWithThe32BitChoiceAndTheLinkHidden) {
    LauncherRun run;
    ASSERT_TRUE(run.Start());

    EXPECT_TRUE(run.IsChecked(IDC_RADIO_32BIT));
    EXPECT_FALSE(run.IsChecked(IDC_RADIO_64BIT));
    EXPECT_EQ(ControlText(run.Control(IDC_RADIO_32BIT)), L"32-bit(For 32 bit ms outlook install in system)");
    EXPECT_EQ(ControlText(run.Control(IDC_RADIO_64BIT)), L"64-bit(For 64 bit ms outlook install in system)");

    HWND link = run.Control(IDC_LINK_OUTLOOK_VERSION);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(::IsWindowVisible(link));
    EXPECT_EQ(ControlText(link), L"how to Know MS Outlook Version");

    // Each choice is a group of its own, and the dialog has a task-bar button.
    EXPECT_TRUE(::GetWindowLongPtrW(run.Control(IDC_RADIO_32BIT), GWL_STYLE) & WS_GROUP);
    EXPECT_TRUE(::GetWindowLongPtrW(run.Control(IDC_RADIO_64BIT), GWL_STYLE) & WS_GROUP);
    EXPECT_TRUE(::GetWindowLongPtrW(run.Dialog(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

    run.Click(IDCANCEL);
    EXPECT_TRUE(run.WaitForExit());
}

TEST(LauncherDialog, EveryClickOnAChoiceLeavesExactlyThatOneChecked) {
    LauncherRun run;
    ASSERT_TRUE(run.Start());
    for (int id : {IDC_RADIO_64BIT, IDC_RADIO_64BIT, IDC_RADIO_32BIT, IDC_RADIO_32BIT, IDC_RADIO_64BIT,
                   IDC_RADIO_32BIT}) {
        run.Click(id);
        EXPECT_EQ(run.IsChecked(IDC_RADIO_32BIT), id == IDC_RADIO_32BIT) << "after a click on " << id;
        EXPECT_EQ(run.IsChecked(IDC_RADIO_64BIT), id == IDC_RADIO_64BIT) << "after a click on " << id;
    }
    run.Click(IDCANCEL);
    EXPECT_TRUE(run.WaitForExit());
}

// An empty 32-bit name leaves the launcher's own folder, which the shell opens: under Wine, in explorer.exe.
TEST(LauncherDialog, LeadingStarWith32BitHandsTheOwnFolderToTheShell) {
    LauncherRun run;
    run.WriteProgInf("*rec64.exe");
    run.PlaceRecorder(L"rec64.exe");
    ASSERT_TRUE(run.Start());

    run.Click(IDOK);
    DWORD exitCode = 1;
    ASSERT_TRUE(run.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(run.OtherProcessCount(), 1u);
    EXPECT_THAT(run.RunningProgramNames(), Contains(StrCaseEq(L"explorer.exe")));
}

// Bytes above 127 are widened through the ANSI code page; this case is written for Windows-1252.
TEST(LauncherDialog, WidensBytesAbove127ThroughTheAnsiCodePage) {
    if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page here is " << ::GetACP();
    LauncherRun run;
    run.WriteProgInf("caf\xE9.exe*rec64.exe");
    run.PlaceRecorder(L"caf\u00e9.exe");
    ASSERT_TRUE(run.Start());

    run.Click(IDOK);
    ASSERT_TRUE(run.WaitForExit());
    EXPECT_THAT(run.StartedPrograms(), ElementsAre((run.Folder() / L"caf\u00e9.exe").wstring()));
}

// The help command reaches the application, which opens the program's help file when there is one.
TEST(LauncherDialog, HelpCommandOpensTheHelpFileBesideTheProgram) {
    for (bool withHelpFile : {false, true}) {
        LauncherRun run;
        if (withHelpFile) std::ofstream(run.Folder() / L"bitnesspicker64.chm") << "help";
        ASSERT_TRUE(run.Start());
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(run.Dialog(), WM_COMMAND, ID_HELP, 0, SMTO_ABORTIFHUNG, 20000, &ignored);
        EXPECT_TRUE(::IsWindowVisible(run.Dialog())) << "help file: " << withHelpFile;
        // The shell starts the help viewer for the file; without one, nothing starts and nothing is shown.
        EXPECT_EQ(run.OtherProcessCount(), withHelpFile ? 1u : 0u) << "help file: " << withHelpFile;
        run.Click(IDCANCEL);
        EXPECT_TRUE(run.WaitForExit());
    }
}

// Ways to leave the dialog without OK: none of them reads "prog.inf" or starts anything.
enum class Leave { CancelButton, EscapeKey, CloseBox };

class LauncherLeave : public testing::TestWithParam<Leave> {};

TEST_P(LauncherLeave, StartsNothing) {
    LauncherRun run;
    run.WriteProgInf("rec32.exe*rec64.exe");
    run.PlaceRecorder(L"rec32.exe");
    run.PlaceRecorder(L"rec64.exe");
    ASSERT_TRUE(run.Start());

    switch (GetParam()) {
    case Leave::CancelButton: run.Click(IDCANCEL); break;
    case Leave::EscapeKey: run.PressKey(VK_ESCAPE); break;
    case Leave::CloseBox: run.CloseBox(); break;
    }
    DWORD exitCode = 1;
    ASSERT_TRUE(run.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_THAT(run.StartedPrograms(), IsEmpty());
    EXPECT_EQ(run.OtherProcessCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LauncherLeave, testing::Values(Leave::CancelButton, Leave::EscapeKey, Leave::CloseBox),
                         [](const testing::TestParamInfo<Leave>& info) {
                             switch (info.param) {
                             case Leave::CancelButton: return "CancelButton";
                             case Leave::EscapeKey: return "EscapeKey";
                             case Leave::CloseBox: return "CloseBox";
                             }
                             return "";
                         });

// OK with one shape of "prog.inf": what is started, from where.
struct OkCase {
    const char* name;
    std::optional<std::string> progInf;      // nothing: no "prog.inf" at all
    bool choose64Bit;
    std::vector<std::wstring> recorders;     // copies of the recording program, below the launcher's folder
    std::vector<std::wstring> expected;      // what is started, relative to the launcher's folder
    bool pressEnter = false;                 // Enter instead of a click on OK
    bool holdProgInfOpen = false;            // another program has the file open meanwhile
};

void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class LauncherOk : public testing::TestWithParam<OkCase> {};

TEST_P(LauncherOk, StartsTheNamedProgramAndCloses) {
    const OkCase& c = GetParam();
    LauncherRun run;
    if (c.progInf) run.WriteProgInf(*c.progInf);
    for (const std::wstring& name : c.recorders) run.PlaceRecorder(name);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.holdProgInfOpen)
        held = ::CreateFileW((run.Folder() / L"prog.inf").c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(run.Start());

    if (c.choose64Bit) run.Click(IDC_RADIO_64BIT);
    if (c.pressEnter)
        run.PressKey(VK_RETURN);
    else
        run.Click(IDOK);

    // The dialog closes in every case and shows no message, so the launcher ends by itself.
    DWORD exitCode = 1;
    ASSERT_TRUE(run.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);

    std::vector<std::wstring> expected;
    for (const std::wstring& name : c.expected) expected.push_back((run.Folder() / name).wstring());
    EXPECT_EQ(run.StartedPrograms(), expected);
}

const std::string kBothNames = "rec32.exe*rec64.exe";

INSTANTIATE_TEST_SUITE_P(
    ProgInf, LauncherOk,
    testing::Values(
        OkCase{"First name for 32-bit", kBothNames, false, {L"rec32.exe", L"rec64.exe"}, {L"rec32.exe"}},
        OkCase{"Second name for 64-bit", kBothNames, true, {L"rec32.exe", L"rec64.exe"}, {L"rec64.exe"}},
        OkCase{"Enter presses OK", kBothNames, false, {L"rec32.exe", L"rec64.exe"}, {L"rec32.exe"}, true},
        OkCase{"Names in subfolders", "bin32\\rec.exe*bin64\\rec.exe", true, {L"bin32\\rec.exe", L"bin64\\rec.exe"},
               {L"bin64\\rec.exe"}},
        OkCase{"Line end leaves the 32-bit name alone", kBothNames + "\r\n", false, {L"rec32.exe", L"rec64.exe"},
               {L"rec32.exe"}},
        OkCase{"Line end belongs to the 64-bit name", kBothNames + "\r\n", true, {L"rec32.exe", L"rec64.exe"}, {}},
        OkCase{"Leading star: 64-bit name", "*rec64.exe", true, {L"rec64.exe"}, {L"rec64.exe"}},
        OkCase{"Second star belongs to the 64-bit name", kBothNames + "*more", true, {L"rec32.exe", L"rec64.exe"}, {}},
        OkCase{"Second star leaves the 32-bit name alone", kBothNames + "*more", false, {L"rec32.exe", L"rec64.exe"},
               {L"rec32.exe"}},
        OkCase{"Zero byte ends the text", kBothNames + std::string("\0junk", 5), true, {L"rec32.exe", L"rec64.exe"},
               {L"rec64.exe"}},
        OkCase{"Zero byte before the star", std::string("rec32.exe\0*rec64.exe", 20), false,
               {L"rec32.exe", L"rec64.exe"}, {}},
        OkCase{"No star", "rec32.exe", false, {L"rec32.exe"}, {}},
        OkCase{"Empty file", "", false, {L"rec32.exe"}, {}},
        OkCase{"No prog.inf", std::nullopt, false, {L"rec32.exe"}, {}},
        OkCase{"Held open by another program", kBothNames, false, {L"rec32.exe"}, {}, false, true}),
    [](const testing::TestParamInfo<OkCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            if (isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
