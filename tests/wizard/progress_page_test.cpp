// The progress page hosting real runs against message-store sources: its log, its busy state, its
// refusals while the engine runs, Stop, and the return to the first page at the end.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/mailstore_tool.h"
#include "engine/temp_folder.h"
#include "kit/visual_manager_2007.h"
#include "merge_des_dlg.h"
#include "progress_test_pages.h"
#include "res/resource.h"
#include "storejoiner_app.h"
#include "ui_driver.h"

namespace {

constexpr DWORD kRunTimeoutMs = 120000;
const std::wstring kWaitMessage = L"Please wait while PST Merging process is in progress.";

// A small source: an Inbox with two mails and a subfolder.
std::string SourceDescription(const std::string& name, const std::string& subject) {
    return R"({ "displayName": ")" + name + R"(", "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [
        { "class": "IPM.Note", "subject": ")" + subject + R"(", "keyTextA": ")" + subject + R"(@a",
          "keyTextB": ")" + subject + R"(", "keyInteger": 1, "keyDate": "2026-11-02T09:15:00", "keyObjectNumber": 1 },
        { "class": "IPM.Note", "subject": "Lunch", "keyTextA": "lunch@a", "keyTextB": "Lunch", "keyInteger": 2,
          "keyDate": "2026-11-03T12:00:00", "keyObjectNumber": 1 } ],
      "folders": [ { "name": "Projects", "class": "IPF.Note" } ] } ] })";
}

// The page with two seams of the engine's host held shut until the test opens them: the making of
// the first library session (so the run waits before it makes the page busy) and the first pause
// (after the first source's items are copied). Later pauses are short, to keep the test quick.
class CHeldProgressPage : public CFerrowickMergeDesDlg {
public:
    explicit CHeldProgressPage(CWnd* parent) : CFerrowickMergeDesDlg(parent) {}
    ~CHeldProgressPage() override {
        OpenSessionGate();
        OpenPauseGate();
        ::CloseHandle(m_sessionGate);
        ::CloseHandle(m_pauseGate);
    }

    void OpenSessionGate() { ::SetEvent(m_sessionGate); }
    void OpenPauseGate() { ::SetEvent(m_pauseGate); }
    std::atomic<bool> m_bAtSessionGate{false};
    std::atomic<bool> m_bAtPauseGate{false};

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
    std::atomic<bool> m_bPausedOnce{false};
};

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

    // Presses a page button and answers the box that it brings up on this thread.
    BoxSeen PressAndAnswer(HWND page, int controlId, int answer) {
        auto box = AnswerNextBox(::GetCurrentProcessId(), answer);
        PressButton(page, controlId);
        PumpUntil([&] { return box.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kRunTimeoutMs);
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
    ASSERT_TRUE(PumpUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          kRunTimeoutMs));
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

    // The help menu works while the engine runs: its last item opens the About box.
    auto typed = TypeIntoKitPopup({VK_UP, VK_RETURN});
    BoxSeen about = PressAndAnswer(page, IDC_BTN_HELP, IDOK);
    EXPECT_TRUE(typed.get());
    EXPECT_EQ(about.caption, L"storejoiner");
    EXPECT_EQ(theApp.m_bRunning, 1);

    BoxSeen question = PressAndAnswer(page, IDC_BTN_STOP, IDNO);
    EXPECT_EQ(question.text, L"Are you sure to stop the merging process of PST files?");
    EXPECT_EQ(question.owner, page);
    EXPECT_EQ(theApp.m_bRunning, 1);

    PressAndAnswer(page, IDC_BTN_STOP, IDYES);
    EXPECT_EQ(theApp.m_bRunning, 0);

    auto done = AnswerNextBox(::GetCurrentProcessId(), IDOK, kRunTimeoutMs);
    m_page->OpenPauseGate();
    ASSERT_TRUE(PumpUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          kRunTimeoutMs));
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
    ASSERT_TRUE(PumpUntil([&] { return box.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          kRunTimeoutMs));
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

}  // namespace
