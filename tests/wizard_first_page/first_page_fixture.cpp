/*
 * Hosts one real first page per test on the test's thread and drives it as a user would. The shell
 * choosers are replaced by a scripted object that records what each open-file or folder request
 * asked and gives a set answer, and message boxes are answered from another thread while this
 * thread pumps. SetUp installs the choosers, sets the visual style and creates the page as the
 * application's main window; TearDown clears the running flag, waits briefly for open boxes and
 * undoes the rest. RunWorker ties these together: it clears the hint, presses a button, answers
 * boxes, then pumps until hint, status and flag show that the run has ended.
 */
#include "first_page_fixture.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <thread>

#include "kit/message_box.h"
#include "kit/visual_manager_2007.h"
#include "storejoiner_app.h"

namespace {
constexpr DWORD kRunTimeoutMs = 60000;
}  // namespace

// For 3 rows this gives "Total number of files: [3]".
std::wstring TotalText(int rows) { return L"Total number of files: [" + std::to_wstring(rows) + L"]"; }

BOOL CScriptedChoosers::GetOpenFileName(OPENFILENAMEW* ofn) {
    m_openSeen.owner = ofn->hwndOwner;
    m_openSeen.flags = ofn->Flags;
    // The filter's null-separated parts come back joined with bars, each followed by one, so a
    // single description and pattern pair gives "desc|*.pst|".
    for (const wchar_t* part = ofn->lpstrFilter; part && *part; part += wcslen(part) + 1)
        m_openSeen.filter += std::wstring(part) + L"|";
    m_openSeen.defaultExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"";
    m_openSeen.capacity = ofn->nMaxFile;
    // Recorded before any answer is written, so it shows whether the caller handed in a cleared
    // buffer.
    m_openSeen.startedEmpty = ofn->lpstrFile && ofn->lpstrFile[0] == 0;
    ++m_nOpenCalls;
    // A cancel writes nothing into the buffer, but the call is still counted.
    if (!m_bConfirm) return FALSE;
    wchar_t* out = ofn->lpstrFile;
    // The multi-select layout: each entry ends with a null and one more null follows the last; the
    // entries must fit in nMaxFile.
    for (const std::wstring& entry : m_selection) out = std::copy(entry.begin(), entry.end(), out), *out++ = 0;
    *out = 0;
    return TRUE;
}

PIDLIST_ABSOLUTE CScriptedChoosers::BrowseForFolder(BROWSEINFOW* info) {
    m_browseSeen.owner = info->hwndOwner;
    m_browseSeen.title = info->lpszTitle ? info->lpszTitle : L"";
    m_browseSeen.flags = info->ulFlags;
    m_browseSeen.hasRoot = info->pidlRoot != nullptr;
    m_browseSeen.hasCallback = info->lpfn != nullptr;
    ++m_nBrowseCalls;
    // An empty folder choice acts as a cancel; any other choice is turned into an ID list made
    // from the path.
    if (m_strFolderChoice.empty()) return nullptr;
    return ::ILCreateFromPathW(m_strFolderChoice.c_str());
}

void FirstPageTest::SetUp() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_ObsidianBlack);
    CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();
    SetShellChoosers(&m_choosers);
    // Set to 1 just before construction, so the check after it can see the constructor clear the
    // flag.
    theApp.m_bRunning = 1;
    m_page = std::make_unique<CTestableFirstPage>();
    EXPECT_EQ(theApp.m_bRunning, 0) << "the page's constructor clears the running flag";
    theApp.m_pMainWnd = m_page.get();
    ASSERT_TRUE(m_page->Create(IDD_FERROWICKQUILLONPROJ_DIALOG));
}

void FirstPageTest::TearDown() {
    // A worker that is still at work ends at its next test of the flag.
    theApp.m_bRunning = 0;
    // Allows up to 2 s for a box left open by a failed test, or by a worker that has just seen the
    // cleared flag, before the page is destroyed.
    PumpUntil([&] { return !FindMessageBox(::GetCurrentProcessId()); }, 2000);
    m_page.reset();
    theApp.m_pMainWnd = nullptr;
    // Cleared along with the main window, so theApp keeps no pointer set during the test.
    theApp.m_pPstList = nullptr;
    SetShellChoosers(nullptr);
}

// Rows are inserted directly, without the add worker, each appended in the given order with size
// text 7.
void FirstPageTest::AddRows(const std::vector<std::wstring>& paths) {
    for (const std::wstring& path : paths) {
        int row = m_page->m_listPstFiles.InsertItem(m_page->m_listPstFiles.GetItemCount(), path.c_str());
        m_page->m_listPstFiles.SetItemText(row, 1, L"7");
    }
}

// Reads one column from top to bottom; column 0 holds the paths and column 1 the sizes.
std::vector<std::wstring> FirstPageTest::Column(int column) const {
    std::vector<std::wstring> texts;
    for (int row = 0; row < m_page->m_listPstFiles.GetItemCount(); ++row)
        texts.push_back(m_page->m_listPstFiles.GetItemText(row, column));
    return texts;
}

// Boxes are taken in order, one AnswerBoxNow each; the first box that does not come in time ends
// the list, so a shorter result means fewer boxes came.
std::future<std::vector<BoxSeen>> FirstPageTest::AnswerBoxes(std::vector<BoxAnswer> answers, DWORD timeoutMs) {
    const DWORD process = ::GetCurrentProcessId();
    return std::async(std::launch::async, [answers, timeoutMs, process] {
        std::vector<BoxSeen> seen;
        for (const BoxAnswer& answer : answers) {
            // For a tick, the check control of the first box found is set before that box's button
            // is pressed.
            if (answer.tick) {
                const ULONGLONG end = ::GetTickCount64() + timeoutMs;
                HWND box = nullptr;
                while (!(box = FindMessageBox(process)) && ::GetTickCount64() < end) ::Sleep(50);
                if (box) ::SendMessageW(::GetDlgItem(box, kKitMessageBoxCheckId), BM_SETCHECK, BST_CHECKED, 0);
            }
            BoxSeen box = AnswerBoxNow(process, answer.button, timeoutMs);
            // Stops at the first missing box; later answers are not tried.
            if (!box.box) break;
            seen.push_back(box);
        }
        return seen;
    });
}

std::vector<BoxSeen> FirstPageTest::PressAndAnswer(int controlId, std::vector<BoxAnswer> answers) {
    auto boxes = AnswerBoxes(std::move(answers));
    // The click's command, so that hidden buttons can be pressed too. Sent: the handler has run when
    // this returns (its boxes and dialogs run their own loops meanwhile).
    ::SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(Page(), controlId)));
    // The sent command has returned by now; the pump lets the answering thread finish any boxes
    // that come after it.
    PumpUntil([&] { return boxes.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kRunTimeoutMs);
    return boxes.get();
}

// Returns the boxes answered. It waits up to a minute for the end steps, then checks hint and
// status again, so a timeout shows up as a failed expectation rather than a hang.
std::vector<BoxSeen> FirstPageTest::RunWorker(int controlId, std::vector<BoxAnswer> answers,
                                             const std::wstring& status) {
    ::SetDlgItemTextW(Page(), IDC_STATIC_HINT, L"");
    std::vector<BoxSeen> boxes = PressAndAnswer(controlId, std::move(answers));
    PumpUntil([&] {
        return ControlText(Page(), IDC_STATIC_HINT) == kHintNext && ControlText(Page(), IDC_STATIC_STATUS) == status &&
               theApp.m_bRunning == 0;
    }, kRunTimeoutMs);
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_HINT), kHintNext);
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), status);
    return boxes;
}

// Busy means the seven action buttons are disabled and Stop and the progress bar are shown; idle
// means the reverse.
void FirstPageTest::ExpectBusy(bool busy) const {
    for (int id : {IDC_BTN_ADD_FILES, IDC_BTN_SEARCH_FILES, IDC_BTN_REMOVE_FILES, IDC_BTN_REMOVE_ALL_FILES,
                   IDC_BTN_PWD_POOL, IDC_BTN_NEXT, IDCANCEL})
        EXPECT_EQ(IsControlEnabled(Page(), id), !busy) << "control " << id;
    EXPECT_EQ(IsControlVisible(Page(), IDC_BTN_STOP), busy);
    EXPECT_EQ(IsControlVisible(Page(), IDC_PROGRESS_FILES), busy);
    // Neither busy state touches these.
    EXPECT_TRUE(IsControlEnabled(Page(), IDC_BTN_STOP));
    EXPECT_TRUE(IsControlEnabled(Page(), IDC_BTN_HELP));
    EXPECT_TRUE(IsControlEnabled(Page(), IDC_LIST));
}

void FirstPageTest::ExpectIdle() const {
    EXPECT_EQ(theApp.m_bRunning, 0);
    ExpectBusy(false);
}

// Makes a file of exactly size bytes by moving the file pointer and setting the end of file,
// without writing data; a size of 0 gives an empty file.
std::wstring FirstPageTest::MakeFile(const std::wstring& name, LONGLONG size) const {
    const std::wstring path = m_folder.File(name);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot make the file";
    // On failure the path is still returned, so the test goes on with a file that does not exist.
    if (file == INVALID_HANDLE_VALUE) return path;
    LARGE_INTEGER end;
    end.QuadPart = size;
    ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::CloseHandle(file);
    return path;
}
