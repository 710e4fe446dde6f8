// Benchmark: the progress page hosting a Merge of 1,000 items from two sources through mailstore/
// (pauses instant), beside plain Win32 programs that get the same messages for each item from a
// worker thread: the item line's text, the log's row count, a new row, the row count, the last row
// scrolled into view, a progress step. One is a plain window with the system's controls, the other
// a plain dialog of the page's own template (its layout, and its log column of 1,500 pixels, wider
// than the list). Rounds of the three are taken in turn. The page should stay within 1.3 times the
// plain window's time per item.
// Usage: progress_page_bench [items] [rounds]
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/mailstore_tool.h"
#include "engine/temp_folder.h"
#include "merge_des_dlg.h"
#include "page_bench.h"
#include "progress_test_pages.h"
#include "res/resource.h"
#include "storejoiner_app.h"
#include "ui_driver.h"

namespace {

const std::wstring kSavingPrefix = L"Saving email: ";

std::string SourceDescription(int source, int items) {
    std::string json = "{ \"displayName\": \"Bench " + std::to_string(source) +
                       "\", \"folders\": [ { \"name\": \"Inbox\", \"class\": \"IPF.Note\", \"items\": [";
    for (int i = 0; i < items; ++i) {
        const std::string id = std::to_string(source) + "-" + std::to_string(i);
        json += std::string(i ? "," : "") + "{ \"class\": \"IPM.Note\", \"subject\": \"Message " + id +
                "\", \"keyTextA\": \"" + id + "\", \"keyInteger\": " + std::to_string(i) +
                ", \"keyDate\": \"2026-12-14T13:07:43\" }";
    }
    return json + "] } ] }";
}

// The page as the program has it, with instant pauses, its closing message kept instead of shown,
// and the moment of its return to the first page noted.
class CBenchProgressPage : public CFerrowickMergeDesDlg {
public:
    using CFerrowickMergeDesDlg::CFerrowickMergeDesDlg;

    void Pause(DWORD) override {}
    void ShowMessage(const std::wstring& text) override { m_strMessage = text; }
    void OnHome() override {
        if (!m_bEnded) m_ended = std::chrono::steady_clock::now();
        m_bEnded = true;
        CFerrowickMergeDesDlg::OnHome();
    }

    std::wstring m_strMessage;
    std::atomic<bool> m_bEnded{false};
    std::chrono::steady_clock::time_point m_ended;
};

struct CPageRound {
    double seconds = 0;
    int savedRows = 0;
    std::wstring message;
};

CPageRound RunPage(CTestOptionsPage& optionsPage) {
    auto page = std::make_unique<CBenchProgressPage>(&optionsPage);
    const auto start = std::chrono::steady_clock::now();
    if (!page->Create(IDD_MERGE_DES, &optionsPage)) return {};
    page->ShowWindow(SW_SHOW);
    PumpUntil([&] { return page->m_bEnded.load() && !page->IsWindowVisible(); }, INFINITE);
    CPageRound round{std::chrono::duration<double>(page->m_ended - start).count(), 0, page->m_strMessage};
    for (int row = 0; row < page->GetLogRowCount(); ++row)
        if (page->GetLogRowText(row).rfind(kSavingPrefix, 0) == 0) ++round.savedRows;
    return round;
}

// The page's messages for each item, sent from a worker thread to a plain static, list view and
// progress bar.
double SendItemMessages(HWND status, HWND list, HWND bar, int items) {
    return TimeOnWorker([&] {
        ::SendMessageW(bar, PBM_SETRANGE32, 0, items);
        ::SendMessageW(bar, PBM_SETPOS, 0, 0);
        ::SendMessageW(bar, PBM_SETSTEP, 1, 0);
        for (int i = 0; i < items; ++i) {
            const std::wstring text =
                kSavingPrefix + L"\\\\Bench 1\\Inbox  [Sub:Message 1-" + std::to_wstring(i) + L"] ";
            ::SetWindowTextW(status, text.c_str());
            LVITEMW row{};
            row.mask = LVIF_TEXT;
            row.iItem = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            row.pszText = const_cast<wchar_t*>(text.c_str());
            ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
            const auto count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            if (count > 0) ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count - 1), FALSE);
            ::SendMessageW(bar, PBM_STEPIT, 0, 0);
        }
    });
}

void AddLogColumn(HWND list, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | LVCF_WIDTH;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(L"Log");
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

// The page's own template in a plain dialog, its log column as wide as the page's.
double RunPlainDialog(int items) {
    HWND dialog = CreatePlainDialog(IDD_MERGE_DES);
    if (!dialog) return -1;
    HWND list = ::GetDlgItem(dialog, IDC_LIST);
    AddLogColumn(list, 1500);
    const double seconds = SendItemMessages(::GetDlgItem(dialog, IDC_STATIC_ITEM_STATUS), list,
                                            ::GetDlgItem(dialog, IDC_PROGRESS_MERGE), items);
    ::DestroyWindow(dialog);
    return seconds;
}

// The plain program that the page is held to: an 800 by 600 window with a list view (one column,
// narrower than the list, and its header), a static under it and a progress bar, all of the
// system's own classes with their default looks.
double RunPlainWindow(int items) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"progress_page_bench.plain";
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowW(windowClass.lpszClassName, L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                  600, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return -1;
    const auto child = [&](const wchar_t* className, DWORD style, int y, int height) {
        return ::CreateWindowW(className, L"", WS_CHILD | WS_VISIBLE | style, 0, y, 780, height, window, nullptr,
                               windowClass.hInstance, nullptr);
    };
    HWND list = child(WC_LISTVIEWW, LVS_REPORT, 0, 400);
    AddLogColumn(list, 700);
    const double seconds =
        SendItemMessages(child(L"STATIC", 0, 410, 20), list, child(PROGRESS_CLASSW, 0, 440, 20), items);
    ::DestroyWindow(window);
    return seconds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int items = 1000, rounds = 3;
    StartPageBench(argc, argv, items, rounds);

    COwnOutlookStandIn outlook;
    if (!RegisterWithOutlookStandIn()) return 1;
    CTempFolder folder, output;
    CTestFirstPage firstPage;
    CTestOptionsPage optionsPage;
    if (!firstPage.Create(IDD_TEST_FIRST_PAGE) || !optionsPage.Create(IDD_TEST_OPTIONS_PAGE, &firstPage)) return 1;
    theApp.m_pMainWnd = &firstPage;
    firstPage.m_listPstFiles.InsertColumn(0, L"File Name", LVCFMT_LEFT, 400);
    firstPage.m_listPstFiles.InsertColumn(1, L"File Size(Bytes)", LVCFMT_LEFT, 100);
    for (int s = 1; s <= 2; ++s) {
        const std::wstring path = folder.File(L"source" + std::to_wstring(s) + L".pst");
        WriteTextFile(path + L".json", SourceDescription(s, items / 2 + (s == 1 ? items % 2 : 0)));
        CToolResult make = RunMailstoreTool({L"make", path, path + L".json"});
        if (make.exitCode != 0) {
            std::fprintf(stderr, "mailstore make failed: %s\n", make.err.c_str());
            return 1;
        }
        const int row = firstPage.m_listPstFiles.InsertItem(firstPage.m_listPstFiles.GetItemCount(), path.c_str());
        firstPage.m_listPstFiles.SetItemText(row, 1, L"1024");
    }
    theApp.m_pPstList = &firstPage.m_listPstFiles;
    theApp.m_nMergeMode = MODE_MERGE;
    theApp.m_strOutputFolder = output.Path();
    theApp.m_strNewPstPassword.clear();
    theApp.m_bExcludeDeletedItems = 1;
    theApp.m_bAddToProfile = 0;
    theApp.m_bRemoveDuplicates = 1;

    CFigure page{"progress page"};
    std::vector<CFigure> baselines{{"plain window", 1.3}, {"plain dialog of the page's template"}};
    for (int round = 1; round <= rounds; ++round) {
        theApp.m_strOutputName = L"Merged" + std::to_wstring(round) + L".pst";
        const double window = RunPlainWindow(items);
        const double dialog = RunPlainDialog(items);
        const CPageRound run = RunPage(optionsPage);
        firstPage.ShowWindow(SW_HIDE);
        if (window < 0 || dialog < 0 || run.savedRows != items) {
            std::fprintf(stderr, "round %d: the plain window or dialog could not be made, or the page saved %d of %d "
                         "items (%ls)\n", round, run.savedRows, items, run.message.c_str());
            return 1;
        }
        baselines[0].seconds.push_back(window);
        baselines[1].seconds.push_back(dialog);
        page.seconds.push_back(run.seconds);
    }
    theApp.m_pPstList = nullptr;
    theApp.m_pMainWnd = nullptr;
    PrintRounds("Progress page hosting a Merge of " + std::to_string(items) +
                    " items through mailstore/ (pauses instant), beside plain Win32 programs sent the same messages:",
                "item", items, page, baselines);
    return 0;
}
