// The kit's list and progress bar redraw only what a change touched: what the screen shows after
// changes sent from another thread (as the wizard's workers send them) is what a full redraw shows.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/dialog.h"
#include "kit/list_ctrl.h"
#include "kit/progress_ctrl.h"
#include "kit/visual_manager_2007.h"
#include "kit_test_ids.h"
#include "ui_driver.h"

namespace {

// The dialog from IDD_KIT_DRAWING, with its list and progress bar bound by DDX to the kit's
// control classes so that the kit does their drawing.
class CDrawingPage : public CDialog {
public:
    CDrawingPage() : CDialog(IDD_KIT_DRAWING, nullptr) {}
    CBCGPListCtrl m_list;
    CBCGPProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, IDC_KIT_LIST, m_list);
        DDX_Control(dx, IDC_KIT_PROGRESS, m_progress);
    }
};

// Counts pixels whose low 24 bits differ, ignoring each pixel's top byte, so 0xFF102030 and
// 0x00102030 match. Captures of different sizes return the sum of both sizes, which is never 0.
size_t CountDifferences(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    size_t differences = 0;
    for (size_t i = 0; i < a.size(); ++i) differences += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return differences;
}

// The predicate is never true, so this always pumps messages for the full 300 ms and lets pending
// paints finish.
void Settle() { PumpUntil([] { return false; }, 300); }

void InsertRow(HWND list, int row, const std::wstring& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Reads the count at each call, so LogRows always appends after the last row, including rows a
// case inserted itself.
int RowCount(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// As the progress page logs an item: a row at the end, scrolled into view, and a step of the bar.
void LogRows(HWND list, HWND bar, int rows) {
    // With the bar's range 0..50 and step 1 set by the test, 40 rounds leave the bar at 40 and the
    // list scrolled to its last row.
    for (int i = 0; i < rows; ++i) {
        InsertRow(list, RowCount(list), L"Saving email: row " + std::to_wstring(i));
        ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(RowCount(list) - 1), FALSE);
        ::SendMessageW(bar, PBM_STEPIT, 0, 0);
    }
}

struct DrawingCase {
    const char* name;
    // Takes raw window handles because it runs on the worker thread, which only sends messages.
    std::function<void(HWND list, HWND bar)> change;  // sent from a thread of its own
};

TEST(KitDrawing, AfterChangesFromAnotherThreadTheScreenShowsWhatAFullRedrawShows) {
    // The 2007 visual manager is installed once, in one style, before the cases, so every page is
    // drawn by it.
    CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_ObsidianBlack);
    CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();
    const DrawingCase cases[] = {
        {"rows logged one by one until the list scrolls, the bar stepped with them",
         [](HWND list, HWND bar) { LogRows(list, bar, 40); }},
        {"the first rows, before the list needs its vertical scroll bar",
         [](HWND list, HWND bar) { LogRows(list, bar, 2); }},
        {"rows inserted above and inside the visible rows of a scrolled list",
         [](HWND list, HWND bar) {
             LogRows(list, bar, 30);
             InsertRow(list, 3, L"above the visible rows");
             // After 30 rows the list is scrolled; inserting at its top index plus 2 puts a row
             // among the rows on screen.
             const auto top = static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
             InsertRow(list, top + 2, L"inside the visible rows");
         }},
        {"a row's new text not painted yet when the next row goes in",
         [](HWND list, HWND bar) {
             LogRows(list, bar, 3);
             LVITEMW item{};
             // wParam 1 picks the second row, and the zero-initialised iSubItem picks its first
             // column.
             item.pszText = const_cast<wchar_t*>(L"changed text");
             ::SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
             InsertRow(list, RowCount(list), L"next row");
         }},
        {"the bar set back, moved by a delta and given a wider range",
         [](HWND list, HWND bar) {
             // After 25 steps the bar stands at 25. PBM_SETPOS moves it back to 7, PBM_DELTAPOS
             // adds 3 to reach 10, and the range then widens from 0..50 to 0..400 at the same
             // position.
             LogRows(list, bar, 25);
             ::SendMessageW(bar, PBM_SETPOS, 7, 0);
             ::SendMessageW(bar, PBM_DELTAPOS, 3, 0);
             ::SendMessageW(bar, PBM_SETRANGE32, 0, 400);
         }},
    };
    // Each case gets a fresh page, so no case starts from the pixels another case left behind.
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawingPage page;
        ASSERT_TRUE(page.Create(IDD_KIT_DRAWING));
        page.m_list.InsertColumn(0, L"Log", LVCFMT_LEFT, 1500);  // wider than the list: a horizontal scroll bar
        // Range 0..50 exceeds the largest step count a case uses, which is 40.
        page.m_progress.SetRange32(0, 50);
        page.m_progress.SetStep(1);
        Settle();

        std::atomic<bool> done{false};
        std::thread worker([&] {
            c.change(page.m_list.m_hWnd, page.m_progress.m_hWnd);
            done = true;
        });
        // The worker's messages wait for this thread.
        if (!PumpUntil([&] { return done.load(); }, 60000)) {
            worker.detach();
            FAIL() << "the changes were not all handled";
        }
        worker.join();
        Settle();
        // The screen after the incremental repaints is captured first, then the whole page and its
        // children are forced to repaint completely and captured again; the two captures must
        // match.
        const std::vector<DWORD> shown = CaptureWindow(page.m_hWnd);
        ::RedrawWindow(page.m_hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Settle();
        EXPECT_EQ(CountDifferences(shown, CaptureWindow(page.m_hWnd)), 0u);
        page.DestroyWindow();
    }
}

}  // namespace
