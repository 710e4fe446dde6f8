// The progress page hosting real runs against message-store sources: its log, its busy state, its
// refusals while the engine runs, Stop, and the return to the first page at the end.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "engine/mailstore_tool.h"
#include "engine/temp_folder.h"
#include "kit/visual_manager_2007.h"
#include "merge_des_dlg.h"
#include "pst_file_info_dlg.h"
#include "res/options_page_ids.h"
#include "progress_test_pages.h"
#include "res/resource.h"
#include "storejoiner_app.h"
#include "ui_driver.h"

namespace {

constexpr DWORD kRunTimeoutMs = 120000;
const DWORD kProcess = ::GetCurrentProcessId();
const std::wstring kWaitMessage = L"Please wait while PST Merging process is in progress.";
const std::wstring kStopQuestion = L"Are you sure to stop the merging process of PST files?";
const std::wstring kMergeDone = L"Merging process for selected PST files has been completed successfully.";

// Whether a dialog owned by `owner` is still there on this thread (a message box it opened).
bool HasOwnedDialog(HWND owner) {
    struct Search {
        HWND owner;
        bool found = false;
    } search{owner};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lParam) {
            auto* s = reinterpret_cast<Search*>(lParam);
            wchar_t name[16] = {};
            ::GetClassNameW(hwnd, name, 16);
            s->found |= ::GetWindow(hwnd, GW_OWNER) == s->owner && std::wstring(name) == L"#32770";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits, from a thread that is not the page's, until `done` holds; false when the time is up.
template <class Done>
bool WaitUntil(Done done, DWORD timeoutMs) {
    for (const ULONGLONG end = ::GetTickCount64() + timeoutMs; !done(); ::Sleep(20))
        if (::GetTickCount64() >= end) return done();
    return true;
}

// A small source: an Inbox with two mails and a subfolder.
std::string SourceDescription(const std::string& name, const std::string& subject) {
    return R"({ "displayName": ")" + name + R"(", "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [
        { "class": "IPM.Note", "subject": ")" + subject + R"(", "keyTextA": ")" + subject + R"(@a",
          "keyTextB": ")" + subject + R"(", "keyInteger": 1, "keyDate": "2026-11-02T09:15:00", "keyObjectNumber": 1 },
        { "class": "IPM.Note", "subject": "Lunch", "keyTextA": "lunch@a", "keyTextB": "Lunch", "keyInteger": 2,
          "keyDate": "2026-11-03T12:00:00", "keyObjectNumber": 1 } ],
      "folders": [ { "name": "Projects", "class": "IPF.Note" } ] } ] })";
}

// The page with seams of the engine's host held shut until the test opens them: the making of the
// first library session (so the run waits before it makes the page busy), the first pause (after the
// first source's items are copied) and, when asked for, the report's read-back of the log (at the run's
// end, after the engine has cleared the running flag and made the buttons usable again). Later pauses are
// short, to keep the test quick.
class CHeldProgressPage : public CFerrowickMergeDesDlg {
public:
    explicit CHeldProgressPage(CWnd* parent) : CFerrowickMergeDesDlg(parent) {}
    ~CHeldProgressPage() override {
        s_bLastDeletedWhileHeld = IsHeldByEngine();
        s_bLastDeletedUnderItsOwnBox = m_hWnd && HasOwnedDialog(m_hWnd);
        ++s_nDeleted;
        OpenSessionGate();
        OpenPauseGate();
        OpenReportGate();
        ::CloseHandle(m_sessionGate);
        ::CloseHandle(m_pauseGate);
        ::CloseHandle(m_reportGate);
    }

    void OpenSessionGate() { ::SetEvent(m_sessionGate); }
    void OpenPauseGate() { ::SetEvent(m_pauseGate); }
    void OpenReportGate() { ::SetEvent(m_reportGate); }
    std::atomic<bool> m_bAtSessionGate{false};
    std::atomic<bool> m_bAtPauseGate{false};
    std::atomic<bool> m_bHoldReport{false};
    std::atomic<bool> m_bAtReportGate{false};
    static inline std::atomic<int> s_nDeleted{0};
    static inline std::atomic<bool> s_bLastDeletedWhileHeld{false};
    static inline std::atomic<bool> s_bLastDeletedUnderItsOwnBox{false};

    // Only the engine's report reads the row count on its own thread.
    int GetLogRowCount() override {
        if (m_bHoldReport && ::GetCurrentThreadId() != m_nPageThread) {
            m_bAtReportGate = true;
            ::WaitForSingleObject(m_reportGate, INFINITE);
        }
        return CFerrowickMergeDesDlg::GetLogRowCount();
    }

    bool CreateRedemptionSession(CDispatchDriver& session) override {
        m_bAtSessionGate = true;
        ::WaitForSingleObject(m_sessionGate, INFINITE);
        return CMergeHost::CreateRedemptionSession(session);
    }
    void Pause(DWORD) override {
        if (!m_bPausedOnce.exchange(true)) {
            m_bAtPauseGate = true;
            ::WaitForSingleObject(m_pauseGate, INFINITE);
        }
        ::Sleep(20);
    }

private:
    HANDLE m_sessionGate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_pauseGate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_reportGate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD m_nPageThread = ::GetCurrentThreadId();
    std::atomic<bool> m_bPausedOnce{false};
};

// The program's options page, whose Next makes held pages; the test reaches the page it made.
class CHeldRunsOptionsPage : public CFerrowickPSTFileInfoDlg {
public:
    explicit CHeldRunsOptionsPage(CWnd* parent) : CFerrowickPSTFileInfoDlg(parent) {}
    CHeldProgressPage* Page() const { return static_cast<CHeldProgressPage*>(m_pProgressPage); }

protected:
    CFerrowickMergeDesDlg* NewProgressPage() override { return new CHeldProgressPage(this); }
};

// The report of a run: its header and one line per log row, in UTF-16.
std::wstring ReportText(const std::vector<std::wstring>& rows) {
    std::wstring text = L"File generated by Morvex Quillon x64 software.\r\n\r\n";
    for (const std::wstring& row : rows) text += row + L"\r\n";
    return text;
}

std::wstring ReadReport(const std::wstring& path) {
    const std::string bytes = ReadFileBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// The one report file of a folder, or an empty path.
std::wstring FindReport(const CTempFolder& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(folder.File(L"Ferow_Quillon*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    ::FindClose(search);
    return folder.File(found.cFileName);
}

class ProgressPageTest : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_ObsidianBlack);
        CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();

        ASSERT_EQ(RunMailstoreTool({L"outlook", L"set", L"--version", L"16.0.0.0", L"--profile", L"Outlook"}).exitCode,
                  0u);
        for (const auto& [file, name, subject] : {std::tuple{L"north.pst", "North", "Budget"},
                                                  std::tuple{L"south.pst", "South", "Plans"}}) {
            const std::wstring description = m_folder.File(std::wstring(file) + L".json");
            WriteTextFile(description, SourceDescription(name, subject));
            ASSERT_EQ(RunMailstoreTool({L"make", m_folder.File(file), description}).exitCode, 0u);
        }

        ASSERT_TRUE(m_firstPage.Create(IDD_TEST_FIRST_PAGE));
        theApp.m_pMainWnd = &m_firstPage;
        m_firstPage.m_listPstFiles.InsertColumn(0, L"File Name", LVCFMT_LEFT, 400);
        m_firstPage.m_listPstFiles.InsertColumn(1, L"File Size(Bytes)", LVCFMT_LEFT, 100);
        for (const wchar_t* file : {L"north.pst", L"south.pst"}) {
            int row = m_firstPage.m_listPstFiles.InsertItem(m_firstPage.m_listPstFiles.GetItemCount(),
                                                            m_folder.File(file).c_str());
            m_firstPage.m_listPstFiles.SetItemText(row, 1, L"1024");
        }
        theApp.m_pPstList = &m_firstPage.m_listPstFiles;
        ASSERT_TRUE(m_optionsPage.Create(IDD_TEST_OPTIONS_PAGE, &m_firstPage));

        theApp.m_nMergeMode = MODE_MERGE;
        theApp.m_strOutputFolder = m_output.Path();
        theApp.m_strOutputName = L"Morvex_Merge_Based.pst";
        theApp.m_strNewPstPassword.clear();
        theApp.m_bExcludeDeletedItems = 1;
        theApp.m_bAddToProfile = 1;
        theApp.m_bRemoveDuplicates = 1;
    }

    void TearDown() override {
        m_page.reset();
        theApp.m_pMainWnd = nullptr;
        theApp.m_pPstList = nullptr;
    }

    // As the options page's Next does it: a new page owned by the options page, shown, and the
    // options page hidden.
    HWND OpenProgressPage() {
        theApp.m_bRunning = 1;
        m_page = std::make_unique<CHeldProgressPage>(&m_optionsPage);
        EXPECT_EQ(theApp.m_bRunning, 0) << "the page's constructor clears the flag";
        if (!m_page->Create(IDD_MERGE_DES, &m_optionsPage)) return nullptr;
        m_page->ShowWindow(SW_SHOW);
        m_optionsPage.ShowWindow(SW_HIDE);
        return m_page->m_hWnd;
    }

    // A real options page over the hidden first page, with the output folder typed in and Next
    // pressed: its progress page runs.
    std::unique_ptr<CHeldRunsOptionsPage> OptionsPageAfterNext() {
        m_firstPage.ShowWindow(SW_HIDE);
        auto options = std::make_unique<CHeldRunsOptionsPage>(&m_firstPage);
        if (!options->Create(IDD_PST_FILE_INFO, &m_firstPage)) return nullptr;
        options->ShowWindow(SW_SHOW);
        ::SetDlgItemTextW(options->m_hWnd, IDC_OPT_EDIT_OUTPUT_FOLDER, m_output.Path().c_str());
        ::SendDlgItemMessageW(options->m_hWnd, IDC_BTN_NEXT, BM_CLICK, 0, 0);
        return options;
    }

    // Presses a page button and answers the box that it brings up on this thread.
    BoxSeen PressAndAnswer(HWND page, int controlId, int answer) {
        auto box = AnswerNextBox(::GetCurrentProcessId(), answer);
        PressButton(page, controlId);
        PumpUntilReady(box, kRunTimeoutMs);
        return box.get();
    }

    std::vector<std::wstring> LogRows() const {
        std::vector<std::wstring> rows;
        for (int i = 0; i < m_page->GetLogRowCount(); ++i) rows.push_back(m_page->GetLogRowText(i));
        return rows;
    }

    COwnOutlookStandIn m_outlook;
    CTempFolder m_folder;
    CTempFolder m_output;
    CTestFirstPage m_firstPage;
    CTestOptionsPage m_optionsPage;
    std::unique_ptr<CHeldProgressPage> m_page;
};

bool Contains(const std::vector<std::wstring>& rows, const std::wstring& part) {
    for (const std::wstring& row : rows)
        if (row.find(part) != std::wstring::npos) return true;
    return false;
}

TEST_F(ProgressPageTest, WholeRunRefusesBackAndCloseWhileRunningThenLogsAndReturnsToTheFirstPage) {
    HWND page = OpenProgressPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(PumpUntil([&] { return m_page->m_bAtSessionGate.load(); }, kRunTimeoutMs));

    // Dragged by any point of its surface.
    RECT frame;
    ::GetWindowRect(page, &frame);
    EXPECT_EQ(::SendMessageW(page, WM_NCHITTEST, 0, MAKELPARAM(frame.left + 300, frame.top + 120)), HTCAPTION);

    // The engine runs but has not made the page busy yet: Back and Close can be pressed, and refuse.
    EXPECT_EQ(theApp.m_bRunning, 1);
    EXPECT_EQ(ControlText(page, IDC_STATIC_HINT), L"Please wait for the process.....");
    EXPECT_FALSE(IsControlVisible(page, IDC_BTN_STOP));
    EXPECT_FALSE(IsControlVisible(page, IDC_PROGRESS_MERGE));
    EXPECT_FALSE(IsControlVisible(page, IDC_BTN_HOME));
    for (int button : {IDC_BTN_BACK, IDCANCEL}) {
        BoxSeen box = PressAndAnswer(page, button, IDOK);
        EXPECT_EQ(box.text, kWaitMessage) << "button " << button;
        EXPECT_EQ(box.caption, L"storejoiner");
        EXPECT_EQ(box.owner, page);
        EXPECT_TRUE(::IsWindow(page) && ::IsWindowVisible(page));
        EXPECT_FALSE(m_optionsPage.IsWindowVisible());
    }

    // Busy while the sources are copied.
    m_page->OpenSessionGate();
    ASSERT_TRUE(PumpUntil([&] { return m_page->m_bAtPauseGate.load(); }, kRunTimeoutMs));
    EXPECT_TRUE(IsControlVisible(page, IDC_BTN_STOP));
    EXPECT_TRUE(IsControlVisible(page, IDC_PROGRESS_MERGE));
    for (int button : {IDC_BTN_BACK, IDCANCEL, IDC_BTN_HOME}) EXPECT_FALSE(IsControlEnabled(page, button)) << button;
    EXPECT_TRUE(IsControlEnabled(page, IDC_BTN_HELP)) << "help stays usable during a run";
    EXPECT_TRUE(Contains(LogRows(), m_folder.File(L"north.pst")));

    auto done = AnswerNextBox(::GetCurrentProcessId(), IDOK, kRunTimeoutMs);
    m_page->OpenPauseGate();
    ASSERT_TRUE(PumpUntilReady(done, kRunTimeoutMs));
    BoxSeen box = done.get();
    EXPECT_EQ(box.text, L"Merging process for selected PST files has been completed successfully.");
    EXPECT_EQ(box.owner, page);

    // Home: the page hides with its log, the first page shows, the options page stays hidden.
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(page) && m_firstPage.IsWindowVisible(); }, kRunTimeoutMs));
    EXPECT_TRUE(::IsWindow(page));
    EXPECT_FALSE(m_optionsPage.IsWindowVisible());
    EXPECT_EQ(theApp.m_bRunning, 0);

    std::vector<std::wstring> rows = LogRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(Contains(rows, m_folder.File(L"south.pst")));
    const std::wstring done_line = L"Merging for selected PST files has been completed successfully.     (";
    EXPECT_EQ(rows[rows.size() - 2].rfind(done_line, 0), 0u) << rows[rows.size() - 2];
    EXPECT_EQ(rows.back(), L"");
    EXPECT_EQ(ControlText(page, IDC_STATIC_FILE_STATUS),
              L"Merging for selected PST files has been completed successfully.     ");
    EXPECT_EQ(ControlText(page, IDC_STATIC_HINT), L"");
    EXPECT_EQ(ControlText(page, IDC_STATIC_ITEM_STATUS), L"");
    EXPECT_FALSE(IsControlVisible(page, IDC_BTN_STOP));
    EXPECT_FALSE(IsControlVisible(page, IDC_PROGRESS_MERGE));
    for (int button : {IDC_BTN_BACK, IDCANCEL}) EXPECT_TRUE(IsControlEnabled(page, button)) << button;

    // The report carries the completion line's stamp in its name; the new file is in the folder.
    const std::wstring stamp = rows[rows.size() - 2].substr(done_line.size() - 1);
    EXPECT_TRUE(FileExists(m_output.File(L"Ferow_Quillon" + stamp + L".txt"))) << stamp;
    EXPECT_TRUE(FileExists(m_output.File(L"Morvex_Merge_Based.pst")));
}

TEST_F(ProgressPageTest, StopAnsweredNoGoesOnAndYesEndsTheRunBeforeTheNextSource) {
    HWND page = OpenProgressPage();
    ASSERT_TRUE(page);
    m_page->OpenSessionGate();
    ASSERT_TRUE(PumpUntil([&] { return m_page->m_bAtPauseGate.load(); }, kRunTimeoutMs));

    // The help menu works while the engine runs: its last item opens the About box, owned by this
    // page, which it disables meanwhile (so no second box can be opened over it).
    auto typed = TypeIntoKitPopup({VK_UP, VK_RETURN});
    BoxSeen about = PressAndAnswer(page, IDC_BTN_HELP, IDOK);
    EXPECT_TRUE(typed.get());
    EXPECT_EQ(about.caption, L"storejoiner");
    EXPECT_EQ(about.owner, page);
    EXPECT_FALSE(about.ownerEnabled);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(page) != 0; }, kRunTimeoutMs)) << "usable again after";
    EXPECT_EQ(theApp.m_bRunning, 1);

    BoxSeen question = PressAndAnswer(page, IDC_BTN_STOP, IDNO);
    EXPECT_EQ(question.text, L"Are you sure to stop the merging process of PST files?");
    EXPECT_EQ(question.owner, page);
    EXPECT_EQ(theApp.m_bRunning, 1);

    PressAndAnswer(page, IDC_BTN_STOP, IDYES);
    EXPECT_EQ(theApp.m_bRunning, 0);

    auto done = AnswerNextBox(::GetCurrentProcessId(), IDOK, kRunTimeoutMs);
    m_page->OpenPauseGate();
    ASSERT_TRUE(PumpUntilReady(done, kRunTimeoutMs));
    EXPECT_EQ(done.get().text, L"Saving process aborted.");
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(page) && m_firstPage.IsWindowVisible(); }, kRunTimeoutMs));

    std::vector<std::wstring> rows = LogRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_FALSE(Contains(rows, m_folder.File(L"south.pst"))) << "the run stops before the next source";
    EXPECT_EQ(rows[rows.size() - 2].rfind(L"Saving process aborted.     (", 0), 0u) << rows[rows.size() - 2];
    EXPECT_EQ(rows.back(), L"");

    // With no run, Stop does nothing, and Back shows the options page and destroys this page's window.
    PressButton(page, IDC_BTN_STOP);
    PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(FindMessageBox(::GetCurrentProcessId()));
    m_page->ShowWindow(SW_SHOW);
    PressButton(page, IDC_BTN_BACK);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(page); }, kRunTimeoutMs));
    EXPECT_TRUE(m_optionsPage.IsWindowVisible());
}

TEST_F(ProgressPageTest, WithoutOutlookTheRunEndsAtOnceAndTheFirstPageComesBackWithTheListIntact) {
    ASSERT_EQ(RunMailstoreTool({L"outlook", L"clear"}).exitCode, 0u);
    auto box = AnswerNextBox(::GetCurrentProcessId(), IDOK, kRunTimeoutMs);
    HWND page = OpenProgressPage();
    ASSERT_TRUE(page);
    m_page->OpenSessionGate();
    ASSERT_TRUE(PumpUntilReady(box, kRunTimeoutMs));
    BoxSeen seen = box.get();
    EXPECT_EQ(seen.text, L"Please install MS Outlook(2000,2003,2007 or higher version) and configured it properly on "
                         L"your system to run application.");
    EXPECT_EQ(seen.owner, page);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(page) && m_firstPage.IsWindowVisible(); }, kRunTimeoutMs));

    EXPECT_EQ(theApp.m_bRunning, 0);
    EXPECT_EQ(m_page->GetLogRowCount(), 0);
    EXPECT_EQ(m_firstPage.m_listPstFiles.GetItemCount(), 2);
    EXPECT_FALSE(IsControlVisible(page, IDC_BTN_STOP));
    for (int button : {IDC_BTN_BACK, IDCANCEL}) EXPECT_TRUE(IsControlEnabled(page, button)) << button;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(m_output.File(L"*").c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do entries += found.cFileName[0] != L'.';
        while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    EXPECT_EQ(entries, 0) << "no report and no new file";
}

// At the run's end the engine has cleared the running flag and made Back and Close usable again, but
// it still reads the whole log back for the report: until its last call the page lets nobody leave it.
TEST_F(ProgressPageTest, BackCloseAndHomeRefuseUntilTheEnginesLastCallSoTheReportIsWholeThenBackWorks) {
    HWND page = OpenProgressPage();
    ASSERT_TRUE(page);
    m_page->m_bHoldReport = true;
    m_page->OpenSessionGate();
    m_page->OpenPauseGate();
    ASSERT_TRUE(PumpUntil([&] { return m_page->m_bAtReportGate.load(); }, kRunTimeoutMs));

    EXPECT_EQ(theApp.m_bRunning, 0);
    EXPECT_TRUE(m_page->IsHeldByEngine());
    for (int button : {IDC_BTN_BACK, IDCANCEL}) {
        EXPECT_TRUE(IsControlEnabled(page, button)) << button;
        BoxSeen box = PressAndAnswer(page, button, IDOK);
        EXPECT_EQ(box.text, kWaitMessage) << "button " << button;
        EXPECT_EQ(box.owner, page);
        EXPECT_TRUE(::IsWindow(page) && ::IsWindowVisible(page)) << button;
        EXPECT_FALSE(m_optionsPage.IsWindowVisible()) << button;
    }
    // The Home button is hidden; its command, however it comes, does nothing yet.
    ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_BTN_HOME, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, IDC_BTN_HOME)));
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(::IsWindowVisible(page));
    EXPECT_FALSE(m_firstPage.IsWindowVisible());

    auto done = AnswerNextBox(::GetCurrentProcessId(), IDOK, kRunTimeoutMs);
    m_page->OpenReportGate();
    ASSERT_TRUE(PumpUntilReady(done, kRunTimeoutMs));
    EXPECT_EQ(done.get().text, L"Merging process for selected PST files has been completed successfully.");
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(page) && m_firstPage.IsWindowVisible(); }, kRunTimeoutMs));
    EXPECT_FALSE(m_page->IsHeldByEngine());

    const std::vector<std::wstring> rows = LogRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(ReadReport(FindReport(m_output)), ReportText(rows)) << "every row, the last two included";

    // After Home, Back shows the options page and destroys this page's window.
    m_page->ShowWindow(SW_SHOW);
    PressButton(page, IDC_BTN_BACK);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(page); }, kRunTimeoutMs));
    EXPECT_TRUE(m_optionsPage.IsWindowVisible());
}

// The options page gives up its progress page on its next Next and when it is deleted itself. A page
// given up while its engine is still ending the run stays, hidden and with its window, until the
// engine's last call; then it goes, without a box, without showing the first page and without
// touching a later run.
TEST_F(ProgressPageTest, APageGivenUpWhileItsRunEndsIsDeletedOnlyAfterItsEnginesLastCall) {
    struct Way {
        const char* what;
        bool byNext;
    };
    for (const Way& way : {Way{"the options page's next Next", true}, Way{"the options page's deletion", false}}) {
        SCOPED_TRACE(way.what);
        for (std::wstring report; !(report = FindReport(m_output)).empty();) ::DeleteFileW(report.c_str());
        auto options = OptionsPageAfterNext();
        ASSERT_TRUE(options);
        CHeldProgressPage* given = options->Page();
        ASSERT_TRUE(given && given->m_hWnd);
        HWND givenWindow = given->m_hWnd;
        given->m_bHoldReport = true;
        given->OpenSessionGate();
        given->OpenPauseGate();
        ASSERT_TRUE(PumpUntil([&] { return given->m_bAtReportGate.load(); }, kRunTimeoutMs));

        const int deletedBefore = CHeldProgressPage::s_nDeleted;
        HWND later = nullptr;
        if (way.byNext) {
            options->ShowWindow(SW_SHOW);
            ::SendDlgItemMessageW(options->m_hWnd, IDC_BTN_NEXT, BM_CLICK, 0, 0);
            ASSERT_NE(options->Page(), given);
            later = options->Page()->m_hWnd;
            ASSERT_TRUE(PumpUntil([&] { return options->Page()->m_bAtSessionGate.load(); }, kRunTimeoutMs));
        } else {
            options.reset();
        }
        EXPECT_EQ(CHeldProgressPage::s_nDeleted, deletedBefore) << "kept while its engine may call into it";
        EXPECT_TRUE(::IsWindow(givenWindow));
        EXPECT_FALSE(::IsWindowVisible(givenWindow));

        given->OpenReportGate();
        ASSERT_TRUE(PumpUntil([&] { return CHeldProgressPage::s_nDeleted > deletedBefore; }, kRunTimeoutMs));
        EXPECT_FALSE(CHeldProgressPage::s_bLastDeletedWhileHeld) << "deleted after the engine's last call";
        EXPECT_FALSE(::IsWindow(givenWindow));
        EXPECT_FALSE(FindMessageBox(::GetCurrentProcessId())) << "no box for a run the user has left";
        EXPECT_FALSE(m_firstPage.IsWindowVisible());
        const std::wstring report = ReadReport(FindReport(m_output));
        EXPECT_NE(report.find(L"Merging for selected PST files has been completed successfully.     ("),
                  std::wstring::npos)
            << report;

        if (later) {
            EXPECT_TRUE(::IsWindowVisible(later)) << "the later run's page stays";
            auto done = AnswerNextBox(::GetCurrentProcessId(), IDOK, kRunTimeoutMs);
            options->Page()->OpenSessionGate();
            options->Page()->OpenPauseGate();
            ASSERT_TRUE(PumpUntilReady(done, kRunTimeoutMs));
            EXPECT_EQ(done.get().owner, later);
            ASSERT_TRUE(PumpUntil([&] { return m_firstPage.IsWindowVisible() != 0; }, kRunTimeoutMs));
        }
        options.reset();
    }
}

// A box of the page can still be up when the engine makes its last call: a refusal of Back or Close
// pressed in the end window (the engine has made them usable but still reads the log back), or the
// Stop question that the run's end overtook. The page closes it before it goes home, so that nothing
// speaks of the run over the first page, and the next run goes as any other.
TEST_F(ProgressPageTest, ABoxOfThePageStillUpAtTheEnginesLastCallIsClosedAndTheNextRunGoesNormally) {
    struct Case {
        const char* what;
        int button;
        bool inTheEndWindow;  // else while the items are copied
        const std::wstring& text;
        int answerIfLeft;  // so that a box the page failed to close cannot hang the test
    };
    struct Seen {
        HWND box = nullptr;
        HWND owner = nullptr;
        std::wstring done;
        bool closedByThePage = false;
    };
    for (const Case& c : {Case{"Back in the end window", IDC_BTN_BACK, true, kWaitMessage, IDOK},
                          Case{"Close in the end window", IDCANCEL, true, kWaitMessage, IDOK},
                          Case{"Stop's question when the run ends", IDC_BTN_STOP, false, kStopQuestion, IDNO}}) {
        SCOPED_TRACE(c.what);
        m_firstPage.ShowWindow(SW_HIDE);
        HWND page = OpenProgressPage();
        ASSERT_TRUE(page);
        CHeldProgressPage* held = m_page.get();
        held->m_bHoldReport = c.inTheEndWindow;
        held->OpenSessionGate();
        if (c.inTheEndWindow) held->OpenPauseGate();
        std::atomic<bool>& gate = c.inTheEndWindow ? held->m_bAtReportGate : held->m_bAtPauseGate;
        ASSERT_TRUE(PumpUntil([&] { return gate.load(); }, kRunTimeoutMs));

        // This thread runs the box's loop; the run is taken to its end from another one.
        auto driver = std::async(std::launch::async, [&] {
            Seen seen;
            seen.box = WaitForMessageBox(kProcess, c.text, kRunTimeoutMs);
            seen.owner = ::GetWindow(seen.box, GW_OWNER);
            if (c.inTheEndWindow)
                held->OpenReportGate();
            else
                held->OpenPauseGate();
            seen.done = AnswerBoxNow(kProcess, IDOK, kRunTimeoutMs, kMergeDone).text;
            seen.closedByThePage = WaitUntil([&] { return !::IsWindowVisible(seen.box); }, 10000);
            if (!seen.closedByThePage) AnswerBoxNow(kProcess, c.answerIfLeft, kRunTimeoutMs, c.text);
            return seen;
        });
        PressButton(page, c.button);
        ASSERT_TRUE(PumpUntilReady(driver, 3 * kRunTimeoutMs));
        const Seen seen = driver.get();
        ASSERT_TRUE(seen.box) << "the box came up";
        EXPECT_EQ(seen.owner, page);
        EXPECT_EQ(seen.done, kMergeDone) << "the run ends as without the box";
        EXPECT_TRUE(seen.closedByThePage);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(seen.box); }, kRunTimeoutMs));
        EXPECT_FALSE(FindMessageBox(kProcess));

        ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(page) && m_firstPage.IsWindowVisible(); }, kRunTimeoutMs));
        EXPECT_TRUE(::IsWindowEnabled(m_firstPage.m_hWnd)) << "the first page is usable";
        EXPECT_FALSE(held->IsHeldByEngine());
        EXPECT_EQ(theApp.m_bRunning, 0) << "a question closed unanswered does not stop anything";
        EXPECT_TRUE(Contains(LogRows(), m_folder.File(L"south.pst"))) << "the run was not cut short";
    }

    m_firstPage.ShowWindow(SW_HIDE);
    HWND page = OpenProgressPage();
    ASSERT_TRUE(page);
    auto done = AnswerNextBox(kProcess, IDOK, kRunTimeoutMs);
    m_page->OpenSessionGate();
    m_page->OpenPauseGate();
    ASSERT_TRUE(PumpUntilReady(done, kRunTimeoutMs));
    const BoxSeen box = done.get();
    EXPECT_EQ(box.text, kMergeDone);
    EXPECT_EQ(box.owner, page);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(page) && m_firstPage.IsWindowVisible(); }, kRunTimeoutMs));
    EXPECT_FALSE(FindMessageBox(kProcess));
}

// The options page may give up its progress page (its Next, here sent while the box's loop runs)
// while that page is inside a handler that shows a box. The page hides at once and goes only after
// that handler has returned: after the user's answer once its run is over, or, in the run's end
// window, after the engine's last call, which closes the box.
TEST_F(ProgressPageTest, APageGivenUpWhileItsOwnBoxIsUpIsDeletedOnlyAfterThatBoxsHandlerReturns) {
    struct Way {
        const char* what;
        bool inTheEndWindow;
        int button;
        const std::wstring& text;
    };
    const std::wstring closeQuestion = L"Do you really want to close the application?";
    struct Seen {
        HWND box = nullptr;
        bool boxStayed = false;
        bool keptMeanwhile = false;
        bool boxGone = false;
    };
    for (const Way& way : {Way{"after its run, with Close's question up", false, IDCANCEL, closeQuestion},
                           Way{"in its run's end window, with Back's refusal up", true, IDC_BTN_BACK, kWaitMessage}}) {
        SCOPED_TRACE(way.what);
        auto options = OptionsPageAfterNext();
        ASSERT_TRUE(options);
        CHeldProgressPage* given = options->Page();
        ASSERT_TRUE(given && given->m_hWnd);
        HWND givenWindow = given->m_hWnd;
        given->m_bHoldReport = way.inTheEndWindow;
        given->OpenSessionGate();
        if (way.inTheEndWindow) {
            given->OpenPauseGate();
            ASSERT_TRUE(PumpUntil([&] { return given->m_bAtReportGate.load(); }, kRunTimeoutMs));
        } else {
            auto done = AnswerNextBox(kProcess, IDOK, kRunTimeoutMs);
            given->OpenPauseGate();
            ASSERT_TRUE(PumpUntilReady(done, kRunTimeoutMs));
            ASSERT_TRUE(PumpUntil([&] { return !given->IsHeldByEngine(); }, kRunTimeoutMs));
            given->ShowWindow(SW_SHOW);  // as it was before it went home
            m_firstPage.ShowWindow(SW_HIDE);
        }

        const int deletedBefore = CHeldProgressPage::s_nDeleted;
        auto driver = std::async(std::launch::async, [&] {
            Seen seen;
            seen.box = WaitForMessageBox(kProcess, way.text, kRunTimeoutMs);
            ::PostMessageW(options->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BTN_NEXT, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(options->m_hWnd, IDC_BTN_NEXT)));
            WaitUntil([&] { return !::IsWindowVisible(givenWindow); }, kRunTimeoutMs);
            ::Sleep(300);
            seen.boxStayed = ::IsWindowVisible(seen.box) != 0;
            seen.keptMeanwhile = CHeldProgressPage::s_nDeleted == deletedBefore;
            if (way.inTheEndWindow)
                given->OpenReportGate();
            else if (seen.boxStayed)
                AnswerBoxNow(kProcess, IDNO, kRunTimeoutMs, way.text);
            seen.boxGone = WaitUntil([&] { return !::IsWindowVisible(seen.box); }, 10000);
            if (!seen.boxGone) AnswerBoxNow(kProcess, IDOK, kRunTimeoutMs, way.text);
            return seen;
        });
        PressButton(givenWindow, way.button);
        ASSERT_TRUE(PumpUntilReady(driver, 3 * kRunTimeoutMs));
        const Seen seen = driver.get();
        ASSERT_TRUE(seen.box) << "the box came up";
        EXPECT_TRUE(seen.boxStayed) << "the box stays up while the given-up page waits";
        EXPECT_TRUE(seen.keptMeanwhile);
        EXPECT_TRUE(seen.boxGone);
        ASSERT_TRUE(PumpUntil([&] { return CHeldProgressPage::s_nDeleted > deletedBefore; }, kRunTimeoutMs));
        EXPECT_FALSE(CHeldProgressPage::s_bLastDeletedWhileHeld);
        EXPECT_FALSE(CHeldProgressPage::s_bLastDeletedUnderItsOwnBox) << "deleted after its handler returned";
        EXPECT_FALSE(::IsWindow(givenWindow));
        EXPECT_FALSE(FindMessageBox(kProcess));
        EXPECT_FALSE(m_firstPage.IsWindowVisible()) << "a given-up page does not go home";

        // The run that the Next started goes as any other.
        CHeldProgressPage* later = options->Page();
        ASSERT_TRUE(later && later != given);
        EXPECT_TRUE(::IsWindowVisible(later->m_hWnd));
        auto done = AnswerNextBox(kProcess, IDOK, kRunTimeoutMs);
        later->OpenSessionGate();
        later->OpenPauseGate();
        ASSERT_TRUE(PumpUntilReady(done, kRunTimeoutMs));
        EXPECT_EQ(done.get().owner, later->m_hWnd);
        ASSERT_TRUE(PumpUntil([&] { return m_firstPage.IsWindowVisible() != 0; }, kRunTimeoutMs));
        options.reset();
    }
}

}  // namespace
