#include "merge_des_dlg.h"

#include <ctime>

#include "engine/merge_worker.h"
#include "frame/thread.h"
#include "res/resource.h"
#include "storejoiner_app.h"

namespace {
// Home asked for by the engine thread, carried out on the page's own thread.
constexpr UINT kMsgHomeFromEngine = WM_APP + 0x51;
}  // namespace

CFerrowickMergeDesDlg::CFerrowickMergeDesDlg(CWnd* parent) : CWizardPage(IDD_MERGE_DES, parent) {
    theApp.m_bRunning = 0;
}

const MessageMap* CFerrowickMergeDesDlg::GetMessageMap() const {
    static const MessageMap map(CWizardPage::GetMessageMap(),
                                {
                                    OnCommand(IDC_BTN_BACK, &CFerrowickMergeDesDlg::OnBack),
                                    OnCommand(IDC_BTN_STOP, &CFerrowickMergeDesDlg::OnStop),
                                    OnCommand(IDC_BTN_HOME, &CFerrowickMergeDesDlg::OnHome),
                                    OnMessage(kMsgHomeFromEngine, &CFerrowickMergeDesDlg::OnHomeFromEngine),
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

    // When the thread cannot be made the page stays usable: the running flag is still 0.
    AfxBeginThread(&MergeWorkerThread, static_cast<CMergeHost*>(this));
    return TRUE;
}

bool CFerrowickMergeDesDlg::RefuseWhileRunning() {
    if (theApp.m_bRunning != 1) return false;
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

void CFerrowickMergeDesDlg::OnHome() {
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
        SendMessage(kMsgHomeFromEngine);
        return;
    }
    // Modeless: ending the dialog hides it; the window and the object stay.
    EndDialog(IDOK);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    HWND firstPage = owner ? ::GetWindow(owner, GW_OWNER) : nullptr;
    if (firstPage) ::ShowWindow(firstPage, SW_SHOW);
}

LRESULT CFerrowickMergeDesDlg::OnHomeFromEngine(WPARAM, LPARAM) {
    OnHome();
    return 0;
}

void CFerrowickMergeDesDlg::CloseAndShowFirstPage() { OnHome(); }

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
    ShowPageMessage(text.c_str(), MB_ICONINFORMATION | MB_OK);
}

void CFerrowickMergeDesDlg::Pause(DWORD milliseconds) { ::Sleep(milliseconds); }

bool CFerrowickMergeDesDlg::GetLocalTimeNow(std::tm& now) {
    const std::time_t seconds = std::time(nullptr);
    return seconds != static_cast<std::time_t>(-1) && localtime_s(&now, &seconds) == 0;
}
