// The first page itself: how it starts, Remove, Remove All, Next to the options page, Stop, the
// password pool's refusal and the system menu's About item.
#include <windows.h>
#include <commctrl.h>

#include "first_page_fixture.h"
#include "pst_file_info_dlg.h"
#include "pwd_pool_ids.h"
#include "storejoiner_app.h"

namespace {

// Reads the column's heading and width with one LVM_GETCOLUMNW request into a 64-character buffer,
// so a longer heading would come back cut to 63 characters; the width is returned through `width`.
std::wstring ColumnHeading(HWND list, int column, int* width) {
    wchar_t text[64] = {};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    info.pszText = text;
    info.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    *width = info.cx;
    // Only the justification bits are compared, so other format flags on the column don't matter;
    // every heading read through this helper must be left-aligned.
    EXPECT_EQ(info.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    return text;
}

// Adds each listed row to the selection; stateMask limits the change to the selected bit, and rows
// already selected stay selected, so calls add up.
void Select(HWND list, std::initializer_list<int> rows) {
    for (int row : rows) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }
}

// Records which of two of the page's controls gets its text set, in order, for as long as it lives.
class CSetTextRecorder {
public:
    // s_self is set before the procedures are swapped so that Record already finds this instance
    // when the first message arrives; because s_self is static, only one recorder may be alive at
    // a time.
    CSetTextRecorder(HWND first, HWND second) : m_windows{first, second} {
        s_self = this;
        for (int i = 0; i < 2; ++i)
            m_previous[i] = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(m_windows[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Record)));
    }
    // Puts the saved procedures back before clearing s_self, so no message can reach Record once
    // the pointer is null.
    ~CSetTextRecorder() {
        for (int i = 0; i < 2; ++i)
            ::SetWindowLongPtrW(m_windows[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous[i]));
        s_self = nullptr;
    }
    std::vector<int> m_ids;  // control ids, one per text set

private:
    // Any window that isn't the first is taken to be the second. Every message goes on to the
    // saved procedure, so the controls behave as usual; only WM_SETTEXT is noted, by control id
    // and not by text.
    static LRESULT CALLBACK Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        const int i = hwnd == s_self->m_windows[0] ? 0 : 1;
        if (message == WM_SETTEXT) s_self->m_ids.push_back(::GetDlgCtrlID(hwnd));
        return ::CallWindowProcW(s_self->m_previous[i], hwnd, message, wParam, lParam);
    }
    // Static because a window procedure gets no pointer back to the object that installed it.
    static inline CSetTextRecorder* s_self = nullptr;
    HWND m_windows[2];
    WNDPROC m_previous[2] = {};
};

}  // namespace

// The last two texts of a run: the add worker sets the hint and then the status line, the search
// worker the status line and then the hint.
TEST_F(FirstPageTest, AtARunsEndAddSetsTheHintBeforeTheStatusLineAndSearchTheStatusLineBeforeTheHint) {
    // The add run picks a.pst in the temp folder's root, and the search looks only in "found",
    // which holds b.pst alone.
    ASSERT_TRUE(::CreateDirectoryW(m_folder.File(L"found").c_str(), nullptr));
    m_choosers.m_selection = {MakeFile(L"a.pst")};
    MakeFile(L"found\\b.pst");
    m_choosers.m_strFolderChoice = m_folder.File(L"found");
    struct Case {
        const char* what;
        int button;
        int rowsAfter;
        std::vector<int> lastTwo;
    };
    // Both cases run on the same page in this order, so the search's two rows are the add's a.pst
    // plus the b.pst it finds.
    for (const Case& c : {Case{"add", IDC_BTN_ADD_FILES, 1, {IDC_STATIC_HINT, IDC_STATIC_STATUS}},
                          Case{"search", IDC_BTN_SEARCH_FILES, 2, {IDC_STATIC_STATUS, IDC_STATIC_HINT}}}) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case, so m_ids holds only this run's texts; leaving the loop
        // body restores the controls' procedures.
        CSetTextRecorder recorder(::GetDlgItem(Page(), IDC_STATIC_STATUS), ::GetDlgItem(Page(), IDC_STATIC_HINT));
        RunWorker(c.button, {{IDOK}}, TotalText(c.rowsAfter));
        ASSERT_GE(recorder.m_ids.size(), 2u);
        // Only the last two entries are compared, since the texts set earlier in a run don't
        // matter here.
        EXPECT_EQ(std::vector<int>(recorder.m_ids.end() - 2, recorder.m_ids.end()), c.lastTwo);
    }
}

// A control missing from the page ends the data exchange there: the controls before it in the page's
// order are bound, none after it. Taking the controls away from the last one to the first shows the
// whole order.
TEST_F(FirstPageTest, TheDataExchangeBindsTheControlsInThePagesOrder) {
    // The controls in the order the data exchange is expected to visit them; the test checks this
    // against the page's own binding.
    const std::vector<int> order{IDC_STATIC_STATUS,        IDC_PROGRESS_FILES,   IDC_STATIC_HINT,
                                 IDC_BTN_PWD_POOL,         IDC_BTN_REMOVE_ALL_FILES, IDC_BTN_REMOVE_FILES,
                                 IDC_BTN_SEARCH_FILES,     IDC_BTN_ADD_FILES,    IDC_BTN_HELP,
                                 IDCANCEL,                 IDC_BTN_NEXT,         IDC_BTN_STOP,
                                 IDC_LIST};
    std::map<int, CWnd*> members = m_page->BoundMembers();
    ASSERT_EQ(members.size(), order.size());
    // The post-decrement in the condition makes the body see indexes 12 down to 0 for 13 controls.
    // The controls destroyed on earlier passes stay gone, so on the pass for index k the controls
    // from k to the end are missing. For example, the first pass destroys IDC_LIST and expects the
    // 12 before it to be bound.
    for (size_t missing = order.size(); missing-- > 0;) {
        // Detaching each member puts its m_hWnd back to null, so afterwards a non-null handle can
        // only mean this pass's exchange bound it again.
        for (auto& [id, member] : members) member->UnsubclassWindow();
        ::DestroyWindow(::GetDlgItem(Page(), order[missing]));
        // The exchange runs into the destroyed control, so UpdateData reports failure on every
        // pass.
        EXPECT_FALSE(m_page->UpdateData(FALSE));
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(members[order[i]]->m_hWnd != nullptr, i < missing)
                << "without control " << order[missing] << ", control " << order[i];
    }
}

TEST_F(FirstPageTest, StartsWithItsTitleListColumnsHiddenBusyControlsAndTheSourceListForTheEngine) {
    EXPECT_TRUE(::IsWindowVisible(Page()));
    EXPECT_EQ(m_page->GetWindowText(), L"storejoiner");
    HWND list = ::GetDlgItem(Page(), IDC_LIST);
    int width = 0;
    EXPECT_EQ(ColumnHeading(list, 0, &width), L"File Name");
    EXPECT_EQ(width, 400);
    EXPECT_EQ(ColumnHeading(list, 1, &width), L"File Size(Bytes)");
    EXPECT_EQ(width, 100);
    const auto styles = static_cast<DWORD>(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(styles & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP),
              static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP));
    // The small image list must exist and hold exactly one image.
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_TRUE(images);
    EXPECT_EQ(::ImageList_GetImageCount(images), 1);
    EXPECT_FALSE(m_page->m_listPstFiles.IsMultipleSort());

    for (int id : {IDC_BTN_STOP, IDC_PROGRESS_FILES, IDC_STATIC_HINT, IDC_BTN_PWD_POOL})
        EXPECT_FALSE(IsControlVisible(Page(), id)) << "control " << id;
    for (int id : {IDC_BTN_ADD_FILES, IDC_BTN_SEARCH_FILES, IDC_BTN_REMOVE_FILES, IDC_BTN_REMOVE_ALL_FILES,
                   IDC_BTN_NEXT, IDCANCEL, IDC_BTN_HELP, IDC_LIST})
        EXPECT_TRUE(IsControlVisible(Page(), id)) << "control " << id;
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), L"");
    // The app reaches the page's list only through the IPstSourceList interface; the cast makes
    // the comparison use the same interface pointer the app stores.
    EXPECT_EQ(theApp.m_pPstList, static_cast<IPstSourceList*>(&m_page->m_listPstFiles));

    // The system menu's About item is there and does nothing.
    HMENU systemMenu = ::GetSystemMenu(Page(), FALSE);
    // The About item is expected last with a separator just before it; two or more items make sure
    // both positions exist.
    const int count = ::GetMenuItemCount(systemMenu);
    ASSERT_GE(count, 2);
    wchar_t text[64] = {};
    ::GetMenuStringW(systemMenu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&About Morvex Quillon");
    EXPECT_EQ(::GetMenuItemID(systemMenu, count - 1), IDM_ABOUTBOX);
    EXPECT_EQ(::GetMenuState(systemMenu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    ::PostMessageW(Page(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    // The predicate is never true, so all 300 ms are pumped, which gives the posted command time
    // to be handled before the checks.
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(FindMessageBox(::GetCurrentProcessId()));
    EXPECT_TRUE(::IsWindowVisible(Page()));
}

TEST_F(FirstPageTest, RemoveAndRemoveAllRefuseOnAnEmptyListOrWithoutSelectionAndOtherwiseRemoveAndRewriteTheStatus) {
    HWND list = ::GetDlgItem(Page(), IDC_LIST);
    struct Refusal {
        int button;
        std::wstring text;
    };
    // The two refusals use slightly different wording, and both are checked exactly.
    for (const Refusal& refusal : {Refusal{IDC_BTN_REMOVE_FILES, L"No file(s) is present in the list to remove."},
                                   Refusal{IDC_BTN_REMOVE_ALL_FILES, L"No file is present in the list to remove"}}) {
        auto boxes = PressAndAnswer(refusal.button, {{IDOK}});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, refusal.text);
        EXPECT_EQ(boxes[0].caption, L"storejoiner");
        EXPECT_EQ(boxes[0].owner, Page());
    }

    // The status line is set to a marker so the check below can show that a refused Remove leaves
    // it as it was.
    AddRows({L"C:\\a.pst", L"C:\\b.pst", L"C:\\c.pst", L"C:\\d.pst"});
    ::SetDlgItemTextW(Page(), IDC_STATIC_STATUS, L"before");
    auto boxes = PressAndAnswer(IDC_BTN_REMOVE_FILES, {{IDOK}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"No file(s) selected to remove.");
    EXPECT_EQ(Column(0).size(), 4u);
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), L"before");

    // Rows 0, 2 and 3 are a, c and d, so only b.pst should remain.
    Select(list, {0, 2, 3});
    PressAndAnswer(IDC_BTN_REMOVE_FILES, {});
    EXPECT_EQ(Column(0), std::vector<std::wstring>{L"C:\\b.pst"});
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), TotalText(1));
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_HINT), kHintNext);

    // Removing the last row empties the status line and sets the hint to its "add" text, while
    // Remove All below hides the hint instead.
    Select(list, {0});
    PressAndAnswer(IDC_BTN_REMOVE_FILES, {});
    EXPECT_TRUE(Column(0).empty());
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), L"");
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_HINT), L"Add pst files to continue the process.");

    // The status line is filled first so that Remove All clearing it can be seen.
    AddRows({L"C:\\a.pst", L"C:\\b.pst"});
    ::SetDlgItemTextW(Page(), IDC_STATIC_STATUS, TotalText(2).c_str());
    PressAndAnswer(IDC_BTN_REMOVE_ALL_FILES, {});
    EXPECT_TRUE(Column(0).empty());
    EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), L"");
    EXPECT_FALSE(IsControlVisible(Page(), IDC_STATIC_HINT));
}

// An empty list and a single file are each refused with their own text, and no options page is
// made.
TEST_F(FirstPageTest, NextNeedsTwoFilesThenOpensAFreshOptionsPageOwnedByThePageAndHidesIt) {
    auto boxes = PressAndAnswer(IDC_BTN_NEXT, {{IDOK}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Please add pst file(s) in list to continue the application.");
    AddRows({L"C:\\a.pst"});
    boxes = PressAndAnswer(IDC_BTN_NEXT, {{IDOK}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Please add more than one PST file(s) to start merging process.");
    EXPECT_EQ(boxes[0].owner, Page());
    EXPECT_FALSE(m_page->m_pOptionsPage);
    EXPECT_TRUE(::IsWindowVisible(Page()));

    AddRows({L"C:\\b.pst"});
    // The running flag is set beforehand so that the options page clearing it can be seen.
    theApp.m_bRunning = 1;
    PressAndAnswer(IDC_BTN_NEXT, {});
    ASSERT_TRUE(m_page->m_pOptionsPage);
    HWND options = m_page->m_pOptionsPage->m_hWnd;
    ASSERT_TRUE(options);
    EXPECT_TRUE(::IsWindowVisible(options));
    EXPECT_EQ(::GetWindow(options, GW_OWNER), Page());
    EXPECT_FALSE(::IsWindowVisible(Page()));
    EXPECT_EQ(theApp.m_bRunning, 0) << "a new options page clears the running flag";

    // Back on the options page shows this page and destroys the options page's window; the next
    // Next deletes that object and makes a new one, and the list is as it was.
    PressButton(options, IDC_BTN_BACK);
    // Waits up to 20 seconds until the options window is gone and this page is shown again.
    PumpUntil([&] { return !::IsWindow(options) && ::IsWindowVisible(Page()); }, 20000);
    ASSERT_TRUE(::IsWindowVisible(Page()));
    PressAndAnswer(IDC_BTN_NEXT, {});
    ASSERT_TRUE(m_page->m_pOptionsPage && m_page->m_pOptionsPage->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(m_page->m_pOptionsPage->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(Page()));
    // Going back and then forward leaves the list's rows and their order unchanged.
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"C:\\a.pst", L"C:\\b.pst"}));
}

TEST_F(FirstPageTest, StopAsksAndOnlyYesClearsTheRunningFlag) {
    theApp.m_bRunning = 1;
    auto boxes = PressAndAnswer(IDC_BTN_STOP, {{IDNO}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Do you want to stop the running process.");
    EXPECT_EQ(boxes[0].owner, Page());
    // No keeps the flag; only Yes, tried below, clears it.
    EXPECT_EQ(theApp.m_bRunning, 1);
    PressAndAnswer(IDC_BTN_STOP, {{IDYES}});
    EXPECT_EQ(theApp.m_bRunning, 0);
}

TEST_F(FirstPageTest, PasswordPoolRefusesWhileAWorkerRunsAndCancelKeepsThePool) {
    m_page->m_arrPasswordPool = {L"first", L"second"};
    theApp.m_bRunning = 1;
    auto boxes = PressAndAnswer(IDC_BTN_PWD_POOL, {{IDOK}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Please stop the running process to add PST password in the pool.");
    // The pool dialog must not open after the refusal; 300 ms is allowed for it to show up.
    EXPECT_FALSE(WaitForTopWindow(::GetCurrentProcessId(), L"Add passwords in list", IDC_LIST, 300));
    theApp.m_bRunning = 0;

    // The dialog opens with the pool; Cancel leaves the pool as it was.
    struct PoolSeen {
        HWND owner = nullptr;
        // -1 tells "never read" apart from an empty list.
        LRESULT rows = -1;
    };
    // Started before the press, so the helper is already waiting when the pool dialog comes up.
    auto cancel = std::async(std::launch::async, [] {
        PoolSeen seen;
        HWND pool = WaitForTopWindow(::GetCurrentProcessId(), L"Add passwords in list", IDC_LIST, 20000);
        // If no dialog appears within 20 seconds, the defaults come back and their null owner and
        // -1 rows fail the expectations below.
        if (!pool) return seen;
        seen.owner = ::GetWindow(pool, GW_OWNER);
        seen.rows = ::SendDlgItemMessageW(pool, IDC_LIST, LVM_GETITEMCOUNT, 0, 0);
        PressButton(pool, IDCANCEL);
        return seen;
    });
    PressAndAnswer(IDC_BTN_PWD_POOL, {});
    PumpUntil([&] { return cancel.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
    const PoolSeen seen = cancel.get();
    EXPECT_EQ(seen.owner, Page());
    EXPECT_EQ(seen.rows, 2);
    EXPECT_EQ(m_page->m_arrPasswordPool, (std::vector<std::wstring>{L"first", L"second"}));

    // OK gives back the dialog's rows, which replace the pool.
    auto confirm = std::async(std::launch::async, [] {
        HWND pool = WaitForTopWindow(::GetCurrentProcessId(), L"Add passwords in list", IDC_LIST, 20000);
        if (!pool) return false;
        ::SendDlgItemMessageW(pool, IDC_POOL_EDIT_PASSWORD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"third"));
        ::SendMessageW(pool, WM_COMMAND, MAKEWPARAM(IDC_POOL_BTN_ADD, BN_CLICKED), 0);
        PressButton(pool, IDOK);
        return true;
    });
    PressAndAnswer(IDC_BTN_PWD_POOL, {});
    PumpUntil([&] { return confirm.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
    EXPECT_TRUE(confirm.get());
    EXPECT_EQ(m_page->m_arrPasswordPool, (std::vector<std::wstring>{L"first", L"second", L"third"}));
}

TEST_F(FirstPageTest, NextKeepsThePageShownWhenTheOptionsPageCannotBeMade) {
    AddRows({L"C:\\a.pst", L"C:\\b.pst"});
    // Resources from a module without the options page's template.
    const HINSTANCE own = theApp.m_hInstance;
    // ntdll's module has no template for the options page, so making that page's window fails; the
    // app's own handle is put back right after, so later steps load from the right module.
    theApp.m_hInstance = ::GetModuleHandleW(L"ntdll.dll");
    PressAndAnswer(IDC_BTN_NEXT, {});
    theApp.m_hInstance = own;
    // The object is still created and kept even though its window could not be made.
    ASSERT_TRUE(m_page->m_pOptionsPage);
    EXPECT_FALSE(m_page->m_pOptionsPage->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(Page())) << "no page would be left to use";
}
