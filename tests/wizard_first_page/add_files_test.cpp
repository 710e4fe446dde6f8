// The add worker with the open-file dialog answered by the test: what it asks the dialog, the add
// step for each chosen path (already listed, gone, normalised, case of letters), the busy state and
// Stop, and the end steps on every way out.
#include <windows.h>
#include <commctrl.h>

#include "first_page_fixture.h"
#include "storejoiner_app.h"

namespace {

// The end of the invalid-file message; when AddCandidate is called directly with a missing file,
// the message shows the path, a newline and then this text.
const std::wstring kInvalid = L"Selected pst file is not valid.";

// The folder and the names of a multiple choice, as the dialog gives them.
std::vector<std::wstring> Choice(const std::wstring& folderWithBackslash, std::vector<std::wstring> names) {
    // Drops the last character, the backslash, because the folder entry of a multiple choice comes
    // without it; the names follow unchanged.
    std::vector<std::wstring> entries{folderWithBackslash.substr(0, folderWithBackslash.size() - 1)};
    entries.insert(entries.end(), names.begin(), names.end());
    return entries;
}

// A row counts only when it lies between the top index and the number of rows that fit in a page,
// so a partly shown row at the bottom does not count.
bool IsRowFullyVisible(HWND list, int row) {
    const auto top = static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    const auto perPage = static_cast<int>(::SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    return row >= top && row < top + perPage;
}

}  // namespace

// 25 unrelated rows plus the listed file make 26, so the two new files land at rows 26 and 27 and
// the total reads 28; the duplicate notice names the path as it was chosen, in upper case.
TEST_F(FirstPageTest, AddListsNewChoicesInOrderWithSizesAndNoticesTheListedOneOnceWithItsPath) {
    std::vector<std::wstring> earlier;
    for (int i = 0; i < 25; ++i) earlier.push_back(L"C:\\earlier\\" + std::to_wstring(i) + L".pst");
    const std::wstring listed = MakeFile(L"Listed.pst", 5);
    earlier.push_back(listed);
    AddRows(earlier);
    const std::wstring first = MakeFile(L"first.pst", 1234);
    const std::wstring third = MakeFile(L"third.pst", 0);
    // The listed file is chosen with other letters of A to Z in upper case.
    m_choosers.m_selection = Choice(m_folder.Path(), {L"first.pst", L"LISTED.PST", L"third.pst"});

    // Two boxes are answered with OK; RunWorker then waits for the hint and for a status of 28
    // files.
    auto boxes = RunWorker(IDC_BTN_ADD_FILES, {{IDOK}, {IDOK}}, TotalText(28));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kNotProtectedNotice);
    EXPECT_EQ(boxes[0].owner, Page());
    const std::wstring listedAsChosen = m_folder.Path() + L"LISTED.PST";
    EXPECT_EQ(boxes[1].text, listedAsChosen + L" already exist in the list.");
    EXPECT_EQ(boxes[1].caption, L"storejoiner");
    EXPECT_EQ(boxes[1].owner, Page()) << "the main window owns the kit's notice";

    const auto paths = Column(0);
    const auto sizes = Column(1);
    ASSERT_EQ(paths.size(), 28u);
    EXPECT_EQ(paths[26], first);
    EXPECT_EQ(sizes[26], L"1234");
    EXPECT_EQ(paths[27], third);
    EXPECT_EQ(sizes[27], L"0");
    // Row 27 is the last row inserted, so the scroll that follows each insert must leave it in
    // view.
    EXPECT_TRUE(IsRowFullyVisible(::GetDlgItem(Page(), IDC_LIST), 27)) << "the last row is scrolled into view";
    ExpectIdle();

    PBRANGE range{};
    ::SendDlgItemMessageW(Page(), IDC_PROGRESS_FILES, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    // Three paths were chosen, so the range ends at 3, and the bar, moved to each path's number,
    // also ends at 3, with the listed one counted.
    EXPECT_EQ(range.iHigh, 3) << "the range is the number of chosen paths";
    EXPECT_EQ(::SendDlgItemMessageW(Page(), IDC_PROGRESS_FILES, PBM_GETPOS, 0, 0), 3);

    // What the dialog was asked.
    EXPECT_EQ(m_choosers.m_openSeen.owner, Page());
    EXPECT_EQ(m_choosers.m_openSeen.filter, L"PST File(s) (*.pst)|*.pst|");
    EXPECT_EQ(m_choosers.m_openSeen.defaultExt, L"pst");
    // Capacity, filter, extension and flags are compared exactly with what the worker put into its
    // OPENFILENAMEW.
    EXPECT_EQ(m_choosers.m_openSeen.capacity, 2610001u);
    EXPECT_TRUE(m_choosers.m_openSeen.startedEmpty);
    EXPECT_TRUE(m_choosers.m_openSeen.flags & OFN_ALLOWMULTISELECT);
    EXPECT_TRUE(m_choosers.m_openSeen.flags & OFN_EXPLORER);
}

// a and b are listed, so each would bring the duplicate notice; ticking the box on a's notice
// silences b's for the rest of that run, and c is added. A second run with b and c, both listed by
// then, shows both notices again.
TEST_F(FirstPageTest, DoNotShowAgainSilencesTheRestOfTheRunOnlyAndTheNextAddNoticesAgain) {
    const std::wstring a = MakeFile(L"a.pst"), b = MakeFile(L"b.pst"), c = MakeFile(L"c.pst");
    AddRows({a, b});
    m_choosers.m_selection = Choice(m_folder.Path(), {L"a.pst", L"b.pst", L"c.pst"});
    auto boxes = RunWorker(IDC_BTN_ADD_FILES, {{IDOK}, {IDOK, true}}, TotalText(3));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, a + L" already exist in the list.");
    // Pumps for 300 ms on a condition that never holds, which gives a late notice for b time to
    // appear.
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(FindMessageBox(::GetCurrentProcessId())) << "no notice for b.pst";
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{a, b, c}));

    m_choosers.m_selection = Choice(m_folder.Path(), {L"b.pst", L"c.pst"});
    boxes = RunWorker(IDC_BTN_ADD_FILES, {{IDOK}, {IDOK}, {IDOK}}, TotalText(3));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, b + L" already exist in the list.");
    EXPECT_EQ(boxes[2].text, c + L" already exist in the list.");
}

// With the dialog cancelled, the end steps still run: the status becomes the total of the rows
// present, empty when there are none, and the running flag is cleared.
TEST_F(FirstPageTest, CancellingTheDialogAddsNothingAndRewritesTheStatusLine) {
    m_choosers.m_bConfirm = false;
    struct Case {
        std::vector<std::wstring> rows;
        std::wstring status;
    };
    // Two cases: an empty list, whose status is left empty, and two rows, whose status is the
    // total of 2.
    for (const Case& c : {Case{{}, L""}, Case{{L"C:\\x.pst", L"C:\\y.pst"}, TotalText(2)}}) {
        AddRows(c.rows);
        ::SetDlgItemTextW(Page(), IDC_STATIC_STATUS, L"before");
        theApp.m_bRunning = 1;  // the end steps clear it, as on every way out
        RunWorker(IDC_BTN_ADD_FILES, {{IDOK}}, c.status);
        EXPECT_EQ(Column(0), c.rows);
        ExpectIdle();
    }
    // One open-file call per case, so each run asks the dialog exactly once.
    EXPECT_EQ(m_choosers.m_nOpenCalls, 2);
}

// A single choice is one full path; the doubled backslash after the drive, as in X:\\rest, is
// reduced to one before the file is tested and listed.
TEST_F(FirstPageTest, ASingleChoiceWithTwoBackslashesAfterTheDriveIsTestedAndListedWithOne) {
    const std::wstring file = MakeFile(L"single.pst", 9);
    ASSERT_EQ(file.substr(1, 2), L":\\");
    // Built from the real file's path, so only the extra backslash differs from what the list must
    // show.
    m_choosers.m_selection = {file.substr(0, 2) + L"\\\\" + file.substr(3)};
    RunWorker(IDC_BTN_ADD_FILES, {{IDOK}}, TotalText(1));
    EXPECT_EQ(Column(0), std::vector<std::wstring>{file});
    EXPECT_EQ(Column(1), std::vector<std::wstring>{L"9"});
}

// A run stopped midway: a is added, and gone.pst's message is left up so the busy page can be
// checked. Then the flag is cleared as Stop would clear it; c, already listed, still brings its
// notice, and b is never added.
TEST_F(FirstPageTest, WhileBusyOnlyStopListAndHelpWorkAndAClearedFlagEndsTheRunAtTheNextNewCandidate) {
    const std::wstring a = MakeFile(L"a.pst"), b = MakeFile(L"b.pst"), c = MakeFile(L"c.pst");
    AddRows({c});
    // a is added, gone.pst brings up its message while the page is busy; then c (listed) and b.
    m_choosers.m_selection = Choice(m_folder.Path(), {L"a.pst", L"gone.pst", L"c.pst", L"b.pst"});
    ::SetDlgItemTextW(Page(), IDC_STATIC_HINT, L"");
    // Answers only the notice that comes before the first candidate; the invalid-file box after it
    // stays up.
    auto notice = AnswerBoxes({{IDOK}});
    PressButton(Page(), IDC_BTN_ADD_FILES);
    // This thread owns the page, so it pumps while the answering thread waits for the first box.
    PumpUntil([&] { return notice.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    HWND invalid = nullptr;
    PumpUntil([&] { return (invalid = FindMessageBox(::GetCurrentProcessId())) != nullptr; }, 60000);
    ASSERT_TRUE(invalid);
    EXPECT_EQ(MessageBoxText(invalid), kInvalid);
    EXPECT_EQ(::GetWindow(invalid, GW_OWNER), Page());

    EXPECT_EQ(theApp.m_bRunning, 1);
    ExpectBusy(true);
    // a was the first candidate and the bar moves only from the second one on, so it is still at 0
    // while gone.pst's message is up.
    EXPECT_EQ(::SendDlgItemMessageW(Page(), IDC_PROGRESS_FILES, PBM_GETPOS, 0, 0), 0)
        << "the first candidate leaves the bar at 0";
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), a) << "the status line names the file just added";

    // Cleared while the invalid-file box is still open, so the worker finds it cleared when it
    // goes on.
    theApp.m_bRunning = 0;  // as Stop answered Yes
    // The invalid file's message, then c's notice: a listed candidate is skipped before the flag's test.
    auto answered = AnswerBoxes({{IDOK}, {IDOK}});
    // Waits for the end steps: the hint back to kHintNext and the status counting the two rows, c
    // and a.
    PumpUntil([&] { return ControlText(Page(), IDC_STATIC_HINT) == kHintNext && ControlText(Page(), IDC_STATIC_STATUS) == TotalText(2); },
              60000);
    const auto seen = answered.get();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, c + L" already exist in the list.");
    // c was listed before the run and a was appended; b, a new candidate after the flag was
    // cleared, ends the loop.
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{c, a})) << "b is not added after the stop";
    ExpectIdle();
}

// Calls AddCandidate directly: a missing file's message shows the path, a newline and the invalid
// text, and the call still returns true. Once the flag is cleared, a listed path still returns
// true, but a new existing file returns false and is not added.
TEST_F(FirstPageTest, TheAddStepNamesAMissingFoundFileAndEndsTheLoopOnlyAtANewCandidateOnceStopped) {
    const std::wstring listed = MakeFile(L"listed.pst");
    AddRows({listed});
    // Starts TRUE, yet the message for the missing file is still expected, so this flag does not
    // silence it.
    BOOL noticesOff = TRUE;
    theApp.m_bRunning = 1;
    const std::wstring missing = m_folder.File(L"missing.pst");
    auto boxes = AnswerBoxes({{IDOK}});
    EXPECT_TRUE(m_page->AddCandidate(missing, 1, noticesOff, true));
    const auto seen = boxes.get();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, missing + L"\n" + kInvalid);
    EXPECT_EQ(seen[0].owner, Page());
    theApp.m_bRunning = 0;
    EXPECT_TRUE(m_page->AddCandidate(listed, 2, noticesOff, true)) << "a listed candidate is skipped, not tested";
    EXPECT_FALSE(m_page->AddCandidate(MakeFile(L"new.pst"), 3, noticesOff, true));
    EXPECT_EQ(Column(0), std::vector<std::wstring>{listed});
}

// Letters A to Z match in either case, while other letters such as Ä and ä do not; a trailing
// space or a missing extension makes a different path.
TEST_F(FirstPageTest, PathsDifferingOnlyInTheCaseOfAToZAreTheSamePathOthersAreNot) {
    AddRows({L"C:\\Mail\\\u00C4rchiv.pst", L"C:\\Mail\\Old.pst"});
    struct Case {
        std::wstring path;
        BOOL notListed;
    };
    // notListed is FALSE where the path counts as already listed.
    for (const Case& c : {Case{L"c:\\MAIL\\\u00C4RCHIV.PST", FALSE}, Case{L"C:\\Mail\\\u00E4rchiv.pst", TRUE},
                          Case{L"C:\\mail\\old.PST", FALSE}, Case{L"C:\\Mail\\Old.pst ", TRUE},
                          Case{L"C:\\Mail\\Old", TRUE}})
        EXPECT_EQ(m_page->IsPathNotListed(c.path), c.notListed) << std::string(c.path.begin(), c.path.end());
}

// The size is the whole 64-bit length as decimal text: 5 << 30 is 5368709120, beyond 32 bits; a
// missing file gives an empty text, not 0.
TEST_F(FirstPageTest, FileSizeTextIsTheWhole64BitSizeOrEmptyWhenTheFileCannotBeFound) {
    struct Case {
        std::wstring path;
        std::wstring size;
    };
    for (const Case& c : {Case{MakeFile(L"empty.pst"), L"0"}, Case{MakeFile(L"small.pst", 1023), L"1023"},
                          Case{MakeFile(L"large.pst", 5LL << 30), L"5368709120"},
                          Case{m_folder.File(L"none.pst"), L""}})
        EXPECT_EQ(m_page->GetFileSizeText(c.path), c.size);
}
