#include "merge_des_dlg.h"

#include <ctime>
#include <string>

#include "engine/merge_worker.h"
#include "frame/thread.h"
#include "res/resource.h"
#include "storejoiner_app.h"

namespace {
// The engine's last call (Home, or the close after an early failure), carried out on the page's thread.
constexpr UINT kMsgLastCallFromEngine = WM_APP + 0x51;
// Deletes a discarded page from the message loop once its engine has let go of it.
constexpr UINT_PTR kDeleteDiscardedTimer = 0x51;

// A message box that `page` owns: a dialog of the system's class that no object of ours runs (the
// About box, which the help menu opens over the page, is one of ours and ends by itself).
BOOL CALLBACK EndMessageBoxOf(HWND hwnd, LPARAM page) {
    wchar_t name[16] = {};
    ::GetClassNameW(hwnd, name, 16);
    if (::GetWindow(hwnd, GW_OWNER) == reinterpret_cast<HWND>(page) && std::wstring(name) == L"#32770" &&
        !CWnd::FromHandlePermanent(hwnd))
        ::EndDialog(hwnd, IDCANCEL);
    return TRUE;
}
}  // namespace

CFerrowickMergeDesDlg::CFerrowickMergeDesDlg(CWnd* parent) : CWizardPage(IDD_MERGE_DES, parent) {
    theApp.m_bRunning = 0;
}

const MessageMap* CFerrowickMergeDesDlg::GetMessageMap() const {
    static const MessageMap map(CWizardPage::GetMessageMap(),
                                {
                                    OnCommand(IDC_BTN_BACK, &CFerrowickMergeDesDlg::OnBack),
                                    OnCommand(IDC_BTN_STOP, &CFerrowickMergeDesDlg::OnStop),
                                    OnCommand(IDC_BTN_HOME, &CFerrowickMergeDesDlg::OnHomeClicked),
                                    OnMessage(kMsgLastCallFromEngine, &CFerrowickMergeDesDlg::OnLastCallFromEngine),
                                });
    return &map;
}

void CFerrowickMergeDesDlg::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);  // the help button
    DDX_Control(dx, IDCANCEL, m_btnClose);
    DDX_Control(dx, IDC_BTN_BACK, m_btnBack);
    DDX_Control(dx, IDC_STATIC_HINT, m_staticHint);
    DDX_Control(dx, IDC_PROGRESS_MERGE, m_progress);
    DDX_Control(dx, IDC_STATIC_ITEM_STATUS, m_staticItemStatus);
    DDX_Control(dx, IDC_BTN_STOP, m_btnStop);
    DDX_Control(dx, IDC_BTN_HOME, m_btnHome);
    DDX_Control(dx, IDC_LIST, m_listLog);
    DDX_Control(dx, IDC_STATIC_FILE_STATUS, m_staticFileStatus);
}

BOOL CFerrowickMergeDesDlg::OnInitDialog() {
    CWizardPage::OnInitDialog();
    InitHelpMenu();

    SetButtonLook(m_btnHelp, IDP_HELP, IDP_HELP_HOT, L"Help for Morvex Quillon");
    SetButtonLook(m_btnClose, IDP_CLOSE, IDP_CLOSE_HOT, L"Close the application");
    SetButtonLook(m_btnBack, IDP_BACK, IDP_BACK_HOT, L"Click back to get on the previous page");
    SetButtonLook(m_btnHome, IDP_HOME, IDP_HOME_HOT, L"Click home to get on the home page of the software");
    SetButtonLook(m_btnStop, IDP_STOP, IDP_STOP_HOT, L"Click Stop button to stop the running process.");

    m_btnStop.ShowWindow(SW_HIDE);
    m_progress.ShowWindow(SW_HIDE);
    m_progress.SetPos(0);

    // The list has no header, so the heading is never seen.
    m_listLog.InsertColumn(0, L"rtrt", LVCFMT_LEFT, 1500);
    SetWindowText(kProductTitle);

    // Held before the thread exists: the engine's calls wait for this thread, not for the flag. When
    // the thread cannot be made the page stays usable: nothing holds it and the running flag is 0.
    m_bHeldByEngine = true;
    if (!AfxBeginThread(&MergeWorkerThread, static_cast<CMergeHost*>(this))) m_bHeldByEngine = false;
    return TRUE;
}

void CFerrowickMergeDesDlg::Discard(CFerrowickMergeDesDlg* page) {
    if (!page) return;
    if (!page->m_bHeldByEngine && page->m_nHandlerDepth == 0) {
        delete page;
        return;
    }
    page->m_bDiscarded = true;
    // Without its window the engine's last call cannot reach the page, so it is never deleted.
    if (!page->m_hWnd) return;
    page->ShowWindow(SW_HIDE);
    ::SetWindowLongPtrW(page->m_hWnd, GWLP_HWNDPARENT, 0);
    if (!page->m_bHeldByEngine) page->DeleteWhenFree();
}

LRESULT CFerrowickMergeDesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    ++m_nHandlerDepth;
    const LRESULT result = CWizardPage::WindowProc(message, wParam, lParam);
    // The object is still used on the way out of this message, so it goes from the loop.
    if (--m_nHandlerDepth == 0 && m_bDiscarded && !m_bHeldByEngine) DeleteWhenFree();
    return result;
}

void CFerrowickMergeDesDlg::DeleteWhenFree() {
    if (m_nHandlerDepth == 0 && m_hWnd) ::SetTimer(m_hWnd, kDeleteDiscardedTimer, 0, &DeleteDiscardedPage);
}

void CALLBACK CFerrowickMergeDesDlg::DeleteDiscardedPage(HWND hwnd, UINT, UINT_PTR timerId, DWORD) {
    ::KillTimer(hwnd, timerId);
    auto* page = static_cast<CFerrowickMergeDesDlg*>(CWnd::FromHandlePermanent(hwnd));
    // Run from a box's loop inside one of the page's handlers: that handler's return sets the timer again.
    if (page && page->m_nHandlerDepth == 0) delete page;
}

// The engine clears the running flag and makes the buttons usable before it reads the log back for
// the report and says that the run is over: until its last call, the page refuses as during the run.
bool CFerrowickMergeDesDlg::RefuseWhileRunning() {
    if (theApp.m_bRunning != 1 && !m_bHeldByEngine) return false;
    ShowPageMessage(L"Please wait while PST Merging process is in progress.");
    return true;
}

bool CFerrowickMergeDesDlg::RefuseClose() { return RefuseWhileRunning(); }

void CFerrowickMergeDesDlg::OnBack() {
    if (RefuseWhileRunning()) return;
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::ShowWindow(owner, SW_SHOW);
    DestroyWindow();
}

void CFerrowickMergeDesDlg::OnStop() {
    if (theApp.m_bRunning != 1) return;
    if (ShowPageMessage(L"Are you sure to stop the merging process of PST files?", MB_ICONINFORMATION | MB_YESNO) ==
        IDYES)
        theApp.m_bRunning = 0;
}

void CFerrowickMergeDesDlg::OnHomeClicked() {
    if (m_bHeldByEngine) return;  // only the engine goes home while it holds the page
    GoHome();
}

void CFerrowickMergeDesDlg::GoHome() {
    // Modeless: ending the dialog hides it; the window and the object stay.
    EndDialog(IDOK);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    HWND firstPage = owner ? ::GetWindow(owner, GW_OWNER) : nullptr;
    if (firstPage) ::ShowWindow(firstPage, SW_SHOW);
}

void CFerrowickMergeDesDlg::OnHome() {
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
        SendMessage(kMsgLastCallFromEngine);
        return;  // the page may be gone from here on
    }
    ReleaseFromEngine();
}

void CFerrowickMergeDesDlg::CloseAndShowFirstPage() { OnHome(); }

LRESULT CFerrowickMergeDesDlg::OnLastCallFromEngine(WPARAM, LPARAM) {
    ReleaseFromEngine();
    return 0;
}

void CFerrowickMergeDesDlg::ReleaseFromEngine() {
    m_bHeldByEngine = false;
    // A refusal or the Stop question that is still up would speak of a run that is over, over the
    // first page; their handlers go on as after the answer Cancel.
    CloseOwnMessageBoxes();
    if (m_bDiscarded) {
        DeleteWhenFree();
        return;
    }
    GoHome();
}

void CFerrowickMergeDesDlg::CloseOwnMessageBoxes() const {
    ::EnumThreadWindows(::GetCurrentThreadId(), &EndMessageBoxOf, reinterpret_cast<LPARAM>(m_hWnd));
}

CMergeSettings& CFerrowickMergeDesDlg::GetMergeSettings() { return theApp; }

void CFerrowickMergeDesDlg::AppendLogRow(const std::wstring& text) {
    m_listLog.InsertItem(m_listLog.GetItemCount(), text.c_str());
}

void CFerrowickMergeDesDlg::ScrollLogToLastRow() {
    const int count = m_listLog.GetItemCount();
    if (count > 0) m_listLog.EnsureVisible(count - 1, FALSE);
}

int CFerrowickMergeDesDlg::GetLogRowCount() { return m_listLog.GetItemCount(); }

std::wstring CFerrowickMergeDesDlg::GetLogRowText(int row) { return m_listLog.GetItemText(row, 0); }

void CFerrowickMergeDesDlg::SetFileStatus(const std::wstring& text) { m_staticFileStatus.SetWindowText(text.c_str()); }

void CFerrowickMergeDesDlg::SetItemStatus(const std::wstring& text) { m_staticItemStatus.SetWindowText(text.c_str()); }

void CFerrowickMergeDesDlg::ClearHint() { m_staticHint.SetWindowText(L""); }

void CFerrowickMergeDesDlg::SetProgressRange(int upper) { m_progress.SetRange32(0, upper); }

void CFerrowickMergeDesDlg::SetProgressPos(int pos) { m_progress.SetPos(pos); }

void CFerrowickMergeDesDlg::SetProgressStep(int step) { m_progress.SetStep(step); }

void CFerrowickMergeDesDlg::StepProgress() { m_progress.StepIt(); }

void CFerrowickMergeDesDlg::SetBusyState(BOOL bEnable, int nCmdShow) {
    m_btnHome.EnableWindow(bEnable);
    m_btnBack.EnableWindow(bEnable);
    m_btnClose.EnableWindow(bEnable);
    m_btnStop.ShowWindow(nCmdShow);
    m_progress.ShowWindow(nCmdShow);
}

void CFerrowickMergeDesDlg::ShowMessage(const std::wstring& text) {
    if (m_bDiscarded) return;  // hidden and given up by its owner: the user has left this run
    ShowPageMessage(text.c_str(), MB_ICONINFORMATION | MB_OK);
}

void CFerrowickMergeDesDlg::Pause(DWORD milliseconds) { ::Sleep(milliseconds); }

bool CFerrowickMergeDesDlg::GetLocalTimeNow(std::tm& now) {
    const std::time_t seconds = std::time(nullptr);
    return seconds != static_cast<std::time_t>(-1) && localtime_s(&now, &seconds) == 0;
}
