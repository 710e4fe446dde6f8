// Benchmark: the first page's add of 200 chosen files to its empty list (the add worker, with the
// open-file dialog answered at once), beside a plain Win32 dialog of the page's own template whose
// list is set up as the page's and gets the same messages for each file from a worker thread: the
// comparison with every listed row, the row count, a new row, the status line, the size column, the
// progress bar's position and the new row scrolled into view. Rounds of the two are taken in turn.
// The page should stay within 1.3 times the plain dialog's time per file.
// Usage: add_files_bench [files] [rounds]
#include <windows.h>
#include <commctrl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/temp_folder.h"
#include "file_dialogs.h"
#include "first_page.h"
#include "first_page_ids.h"
#include "page_bench.h"
#include "res/resource.h"
#include "storejoiner_app.h"

namespace {

// Makes the page's protected add worker and list reachable, so that RunPage can call the worker
// directly and count its rows.
class CBenchFirstPage : public CFerrowickQuillonProjDlg {
public:
    using CFerrowickQuillonProjDlg::AddFilesThread;
    using CFerrowickQuillonProjDlg::m_listPstFiles;
};

// The open-file dialog confirmed at once with the folder and the names of the files.
class CChosenFiles : public IShellChoosers {
public:
    // Writes the selection in multi-select form: the folder, then each name, each ended by a null,
    // and one more null at the end. nMaxFile is not consulted, so the selection must fit the
    // caller's buffer.
    BOOL GetOpenFileName(OPENFILENAMEW* ofn) override {
        wchar_t* out = ofn->lpstrFile;
        for (const std::wstring& entry : m_selection) out = std::copy(entry.begin(), entry.end(), out), *out++ = 0;
        *out = 0;
        return TRUE;
    }
    // The folder chooser is answered with null.
    PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW*) override { return nullptr; }

    std::vector<std::wstring> m_selection;
};

// Gives the worker's seconds, or -1 when the page could not be created or did not list every file.
// The page is the application's main window while it exists and is destroyed before that pointer
// is cleared.
double RunPage(int files) {
    auto page = std::make_unique<CBenchFirstPage>();
    theApp.m_pMainWnd = page.get();
    if (!page->Create(IDD_FERROWICKQUILLONPROJ_DIALOG)) return -1;
    // The add worker is called directly with the page, on the thread that TimeOnWorker provides,
    // and the chosen-files stub answers its open-file dialog.
    const double seconds = TimeOnWorker([&] { CBenchFirstPage::AddFilesThread(page.get()); });
    const bool allListed = page->m_listPstFiles.GetItemCount() == files;
    page.reset();
    theApp.m_pMainWnd = nullptr;
    return allListed ? seconds : -1;
}

// Reads one cell into a MAX_PATH + 1 buffer; a longer text comes back cut, and a row that is not
// there gives an empty string because the buffer starts zeroed.
std::wstring RowText(HWND list, int row, int column) {
    wchar_t text[MAX_PATH + 1] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = MAX_PATH + 1;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Copies the page's busy state as the fixture checks it: the seven action buttons disabled and
// Stop and the progress bar shown; false reverses both.
void SetBusy(HWND dialog, bool busy) {
    for (int id : {IDC_BTN_ADD_FILES, IDC_BTN_SEARCH_FILES, IDC_BTN_REMOVE_FILES, IDC_BTN_REMOVE_ALL_FILES,
                   IDC_BTN_PWD_POOL, IDC_BTN_NEXT, IDCANCEL})
        ::EnableWindow(::GetDlgItem(dialog, id), !busy);
    for (int id : {IDC_BTN_STOP, IDC_PROGRESS_FILES}) ::ShowWindow(::GetDlgItem(dialog, id), busy ? SW_SHOW : SW_HIDE);
}

// The add worker's messages for each path, sent to the plain dialog's controls from a worker thread.
double RunPlain(const std::vector<std::wstring>& paths) {
    // The plain dialog uses the page's template, so ids and sizes match, but none of the page's
    // code runs, so columns, list styles and the image list are set up here by hand.
    HWND dialog = CreatePlainDialog(IDD_FERROWICKQUILLONPROJ_DIALOG);
    if (!dialog) return -1;
    HWND list = ::GetDlgItem(dialog, IDC_LIST), status = ::GetDlgItem(dialog, IDC_STATIC_STATUS),
         bar = ::GetDlgItem(dialog, IDC_PROGRESS_FILES);
    // Two columns, the path 400 pixels wide and the size 100 wide, in that order, so the size goes
    // to subitem 1.
    for (auto [index, heading, width] : {std::tuple{0, L"File Name", 400}, std::tuple{1, L"File Size(Bytes)", 100}}) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | LVCF_WIDTH;
        column.cx = width;
        column.pszText = const_cast<wchar_t*>(heading);
        column.iSubItem = index;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    }
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    // One 16 by 16 image from the list bitmap; when the bitmap does not load, the list gets an
    // empty image list.
    HIMAGELIST images = ::ImageList_Create(16, 16, ILC_COLOR16 | ILC_MASK, 1, 0);
    if (HBITMAP fileImage = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_PST_LIST))) {
        ::ImageList_Add(images, fileImage, nullptr);
        ::DeleteObject(fileImage);
    }
    ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // Starts from the idle look, with Stop, the bar and the hint hidden.
    for (int id : {IDC_BTN_STOP, IDC_PROGRESS_FILES, IDC_STATIC_HINT}) ::ShowWindow(::GetDlgItem(dialog, id), SW_HIDE);

    // The range is set to the path count, then each path gets the duplicate scan, the existence
    // test, the insert, the status, the size, the bar and the scroll.
    const double seconds = TimeOnWorker([&] {
        SetBusy(dialog, true);
        ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(paths.size()));
        ::SendMessageW(bar, PBM_SETPOS, 0, 0);
        int k = 0;
        for (const std::wstring& path : paths) {
            ++k;
            bool listed = false;
            const auto rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            // Every listed row is compared with no early exit, so n rows cost n comparisons per
            // path; 200 new files make 0 + 1 + ... + 199 = 19900 comparisons in all.
            for (int row = 0; row < rows; ++row) listed = IsSamePathText(RowText(list, row, 0), path) || listed;
            // A listed or missing path is skipped after k has counted it, so the bar position of
            // later paths still matches their place in the choice.
            if (listed || ::_waccess(path.c_str(), 0) != 0) continue;
            // The new row goes at the end; its index equals the current count.
            const auto row = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            WIN32_FIND_DATAW data;
            HANDLE found = ::FindFirstFileW(path.c_str(), &data);
            if (found != INVALID_HANDLE_VALUE) ::FindClose(found);
            // A path that exists but that FindFirstFileW cannot find gets 0 as its size text.
            const std::wstring size = std::to_wstring(found != INVALID_HANDLE_VALUE ? data.nFileSizeLow : 0);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<wchar_t*>(path.c_str());
            ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            ::SetWindowTextW(status, path.c_str());
            item.iSubItem = 1;
            item.pszText = const_cast<wchar_t*>(size.c_str());
            ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            // The bar is shown and moved only from the second path on, so with a single path it
            // stays at 0.
            if (k > 1) {
                ::ShowWindow(bar, SW_SHOW);
                ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(k), 0);
            }
            ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        }
        SetBusy(dialog, false);
    });
    // Counted after the worker, so a skipped or failed insert turns the round's time into -1.
    const bool allListed = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(paths.size());
    ::DestroyWindow(dialog);
    ::ImageList_Destroy(images);
    return allListed ? seconds : -1;
}

}  // namespace

// Defaults are 200 files and 3 rounds; StartPageBench receives both by reference, along with the
// command line.
int wmain(int argc, wchar_t** argv) {
    int files = 200, rounds = 3;
    StartPageBench(argc, argv, files, rounds);

    CTempFolder folder;
    CChosenFiles chosen;
    std::vector<std::wstring> paths;
    // The folder entry loses its trailing backslash, as a multiple choice gives it, and the bare
    // names follow.
    chosen.m_selection.push_back(folder.Path().substr(0, folder.Path().size() - 1));
    for (int i = 0; i < files; ++i) {
        const std::wstring name = L"source " + std::to_wstring(i) + L".pst";
        paths.push_back(folder.File(name));
        chosen.m_selection.push_back(name);
        // Each file is created empty; both runs only need it to exist under its name.
        HANDLE file = ::CreateFileW(paths.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "cannot make %ls\n", paths.back().c_str());
            return 1;
        }
        ::CloseHandle(file);
    }
    // From here the page's open-file dialog is answered by chosen, until the choosers are reset
    // after the rounds.
    SetShellChoosers(&chosen);

    CFigure page{"first page"};
    // The plain dialog is the baseline the page is held to, with 1.3 as the factor allowed.
    std::vector<CFigure> baselines{{"plain dialog of the page's template", 1.3}};
    // Plain dialog and page take turns within each round, so changes in machine load fall on both.
    for (int round = 1; round <= rounds; ++round) {
        const double plain = RunPlain(paths);
        const double added = RunPage(files);
        // If either side missed a file in any round, the run ends with exit code 1 and no timings
        // are printed.
        if (plain < 0 || added < 0) {
            std::fprintf(stderr, "round %d: the %s did not list every file\n", round,
                         plain < 0 ? "plain dialog" : "page");
            return 1;
        }
        baselines[0].seconds.push_back(plain);
        page.seconds.push_back(added);
    }
    SetShellChoosers(nullptr);
    PrintRounds("First page adding " + std::to_string(files) +
                    " chosen files to its empty list, beside a plain Win32 dialog sent the same messages:",
                "file", files, page, baselines);
    return 0;
}
