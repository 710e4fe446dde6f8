/*
 * Runs the wizard's first page and the source list that the engine reads through
 * theApp.m_pPstList, which OnInitDialog sets up and publishes. Add and Search return at once and
 * hand the work to worker threads that receive this page. The workers call SetBusyState and watch
 * the shared running flag, which Stop clears to end them. Remove and Remove All edit the list on
 * the page's thread and renew the total and the hint. Next needs at least two listed files, then
 * replaces the options page, which this page owns and deletes in its destructor.
 */
#include "first_page.h"

#include "frame/thread.h"

#include "pst_file_info_dlg.h"
#include "pwd_pool_dlg.h"
#include "res/first_page_ids.h"
#include "res/resource.h"
#include "storejoiner_app.h"

namespace {
// Hint texts. The next hint is shown while rows remain after a change, the add hint once the list
// is empty.
const wchar_t kHintNext[] = L"Click next to continue the process.";
const wchar_t kHintAdd[] = L"Add pst files to continue the process.";
const wchar_t kNotProtectedNotice[] = L"Please make sure that pst file is not password protected and corrupted.";
}  // namespace

CFerrowickQuillonProjDlg::CFerrowickQuillonProjDlg()
    : CWizardPage(IDD_FERROWICKQUILLONPROJ_DIALOG, nullptr),
      m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {
    // No run is marked at first. Stop, the workers and the password pool all read this shared
    // flag.
    theApp.m_bRunning = 0;
}

CFerrowickQuillonProjDlg::~CFerrowickQuillonProjDlg() {
    // Deleting the options page also discards the progress page it holds, through that page's
    // destructor. A null pointer makes the delete do nothing.
    delete m_pOptionsPage;
    m_pOptionsPage = nullptr;
}

const MessageMap* CFerrowickQuillonProjDlg::GetMessageMap() const {
    // The map is built once, on the first call, and chained to the wizard page's map.
    static const MessageMap map(CWizardPage::GetMessageMap(),
                                {
                                    OnMessage(WM_SYSCOMMAND, &CFerrowickQuillonProjDlg::OnSysCommand),
                                    OnMessage(WM_PAINT, &CFerrowickQuillonProjDlg::OnPaint),
                                    OnMessage(WM_QUERYDRAGICON, &CFerrowickQuillonProjDlg::OnQueryDragIcon),
                                    OnCommand(IDC_BTN_ADD_FILES, &CFerrowickQuillonProjDlg::OnAddFiles),
                                    OnCommand(IDC_BTN_SEARCH_FILES, &CFerrowickQuillonProjDlg::OnSearchFiles),
                                    OnCommand(IDC_BTN_REMOVE_FILES, &CFerrowickQuillonProjDlg::OnRemoveFiles),
                                    OnCommand(IDC_BTN_REMOVE_ALL_FILES, &CFerrowickQuillonProjDlg::OnRemoveAllFiles),
                                    OnCommand(IDC_BTN_PWD_POOL, &CFerrowickQuillonProjDlg::OnPasswordPool),
                                    OnCommand(IDC_BTN_NEXT, &CFerrowickQuillonProjDlg::OnNext),
                                    OnCommand(IDC_BTN_STOP, &CFerrowickQuillonProjDlg::OnStop),
                                });
    return &map;
}

void CFerrowickQuillonProjDlg::DoDataExchange(CDataExchange* dx) {
    // The help button is bound in its own place in this page's order, not first as the other pages do.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_STATIC_STATUS, m_staticStatus);
    DDX_Control(dx, IDC_PROGRESS_FILES, m_progress);
    DDX_Control(dx, IDC_STATIC_HINT, m_staticHint);
    DDX_Control(dx, IDC_BTN_PWD_POOL, m_btnPwdPool);
    DDX_Control(dx, IDC_BTN_REMOVE_ALL_FILES, m_btnRemoveAll);
    DDX_Control(dx, IDC_BTN_REMOVE_FILES, m_btnRemove);
    DDX_Control(dx, IDC_BTN_SEARCH_FILES, m_btnSearch);
    DDX_Control(dx, IDC_BTN_ADD_FILES, m_btnAdd);
    DDX_Control(dx, IDC_BTN_HELP, m_btnHelp);
    DDX_Control(dx, IDCANCEL, m_btnClose);
    DDX_Control(dx, IDC_BTN_NEXT, m_btnNext);
    DDX_Control(dx, IDC_BTN_STOP, m_btnStop);
    DDX_Control(dx, IDC_LIST, m_listPstFiles);
}

BOOL CFerrowickQuillonProjDlg::OnInitDialog() {
    CWizardPage::OnInitDialog();

    if (HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE)) {
        wchar_t about[256] = {};
        // The About item and its separator are added only when the string loads, so a missing
        // string leaves the system menu unchanged.
        if (::LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX, about, 256) > 0) {
            ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    // The same icon fills both the large slot (TRUE) and the small slot (FALSE).
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    InitHelpMenu();

    m_listPstFiles.InsertColumn(0, L"File Name", LVCFMT_LEFT, 400);
    m_listPstFiles.InsertColumn(1, L"File Size(Bytes)", LVCFMT_LEFT, 100);
    m_listPstFiles.EnableMultipleSort(FALSE);
    m_listPstFiles.SetExtendedStyle(m_listPstFiles.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                    LVS_EX_INFOTIP);
    // The list holds 16x16 masked images, with room for one image and no growth step.
    m_imageList.Create(16, 16, ILC_COLOR16 | ILC_MASK, 1, 0);
    if (HBITMAP fileImage = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_PST_LIST))) {
        m_imageList.Add(fileImage);  // the list keeps its own copy
        ::DeleteObject(fileImage);
    }
    m_listPstFiles.SetImageList(m_imageList.m_hImageList, LVSIL_SMALL);

    SetButtonLook(m_btnAdd, IDP_ADD, IDP_ADD_HOT, L"Add PST file(s) to merge");
    SetButtonLook(m_btnRemove, IDP_REMOVE, IDP_REMOVE_HOT, L"Remove selected PST file(s) from the list");
    SetButtonLook(m_btnRemoveAll, IDP_REMOVE_ALL, IDP_REMOVE_ALL_HOT, L"Remove all PST files from the list");
    SetButtonLook(m_btnSearch, IDP_SEARCH, IDP_SEARCH_HOT, L"Search PST file(s) in selected folder");
    SetButtonLook(m_btnHelp, IDP_HELP, IDP_HELP_HOT, L"Help for Morvex Quillon");
    SetButtonLook(m_btnClose, IDP_CLOSE, IDP_CLOSE_HOT, L"Close the application");
    SetButtonLook(m_btnNext, IDP_NEXT, IDP_NEXT_HOT, L"Click next to continue the application");
    SetButtonLook(m_btnStop, IDP_STOP, IDP_STOP_HOT, L"Stop adding the PST file(s) in the list...");
    m_btnPwdPool.SetTooltip(L"Click Add passwords in list button to add pst files passwords in pool.");
    m_btnPwdPool.SetImage(IDP_PWD_ADD, IDP_PWD_ADD_HOT);

    SetWindowText(kProductTitle);
    // Stop and the progress bar stay hidden until a worker calls SetBusyState(FALSE, SW_SHOW).
    m_btnStop.ShowWindow(SW_HIDE);
    m_btnNext.ShowWindow(SW_SHOW);
    m_progress.SetPos(0);
    m_progress.ShowWindow(SW_HIDE);
    m_staticHint.ShowWindow(SW_HIDE);

    // Published last, once the columns exist. The pointer refers to a member, so it is valid as
    // long as this page object lives.
    theApp.m_pPstList = &m_listPstFiles;
    return TRUE;
}

LRESULT CFerrowickQuillonProjDlg::OnSysCommand(WPARAM wParam, LPARAM) {
    // The low four bits of a system command are used by the system, so they are masked off before
    // the compare.
    if ((wParam & 0xFFF0) == IDM_ABOUTBOX) return 0;  // the item is there, and does nothing
    return Default();
}

LRESULT CFerrowickQuillonProjDlg::OnPaint(WPARAM, LPARAM) {
    // Only the minimized window paints its icon here; any other state gets the default painting.
    if (!IsIconic()) return Default();
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
    RECT client;
    GetClientRect(&client);
    // The icon is centred, rounding up. For example, a client 37 wide with a 32-wide icon gives
    // (37 - 32 + 1) / 2 = 3.
    const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CFerrowickQuillonProjDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

void CFerrowickQuillonProjDlg::SetBusyState(BOOL enable, int showCmd) {
    m_btnAdd.EnableWindow(enable);
    m_btnSearch.EnableWindow(enable);
    m_btnRemove.EnableWindow(enable);
    m_btnRemoveAll.EnableWindow(enable);
    m_btnPwdPool.EnableWindow(enable);
    m_btnStop.ShowWindow(showCmd);
    m_btnNext.EnableWindow(enable);
    m_btnClose.EnableWindow(enable);
    m_progress.ShowWindow(showCmd);
}

void CFerrowickQuillonProjDlg::ShowFileTotal() {
    const int count = m_listPstFiles.GetItemCount();
    // Three rows give "Total number of files: [3]". The temporary text lives until the end of the
    // statement, so c_str stays valid during SetWindowText.
    m_staticStatus.SetWindowText(count > 0 ? (L"Total number of files: [" + std::to_wstring(count) + L"]").c_str()
                                           : L"");
}

void CFerrowickQuillonProjDlg::ShowNextHint() { m_staticHint.SetWindowText(kHintNext); }

void CFerrowickQuillonProjDlg::OnAddFiles() {
    ShowPageMessage(kNotProtectedNotice);
    // The worker receives this page, so the page must outlive the worker's run.
    AfxBeginThread(&CFerrowickQuillonProjDlg::AddFilesThread, this);
}

void CFerrowickQuillonProjDlg::OnSearchFiles() {
    // Cleared on the page's thread before the worker starts, so FindPstFiles appends to an empty
    // vector.
    m_arrFoundFiles.clear();
    ShowPageMessage(kNotProtectedNotice);
    AfxBeginThread(&CFerrowickQuillonProjDlg::SearchFilesThread, this);
}

void CFerrowickQuillonProjDlg::OnRemoveFiles() {
    // Two checks give two distinct messages: an empty list, and a list with nothing selected.
    if (m_listPstFiles.GetItemCount() == 0) {
        ShowPageMessage(L"No file(s) is present in the list to remove.");
        return;
    }
    if (m_listPstFiles.GetNextItem(-1, LVNI_SELECTED) < 0) {
        ShowPageMessage(L"No file(s) selected to remove.");
        return;
    }
    // The search always starts from -1, because each deletion moves the later rows up. A failed
    // delete breaks the loop; otherwise the same row would be found again and again.
    for (int row; (row = m_listPstFiles.GetNextItem(-1, LVNI_SELECTED)) >= 0;)
        if (!m_listPstFiles.DeleteItem(row)) break;
    // Read after the loop, so the hint reflects what is left. Removing every row brings back the
    // add hint.
    const bool rowsLeft = m_listPstFiles.GetItemCount() > 0;
    ShowFileTotal();
    m_staticHint.SetWindowText(rowsLeft ? kHintNext : kHintAdd);
}

void CFerrowickQuillonProjDlg::OnRemoveAllFiles() {
    if (m_listPstFiles.GetItemCount() < 1) {
        ShowPageMessage(L"No file is present in the list to remove");
        return;
    }
    // The total line is emptied directly, the same text ShowFileTotal gives for zero rows.
    m_listPstFiles.DeleteAllItems();
    m_staticStatus.SetWindowText(L"");
    m_staticHint.SetWindowText(kHintAdd);
}

void CFerrowickQuillonProjDlg::OnPasswordPool() {
    // Refused only while the running flag is 1.
    if (theApp.m_bRunning == 1) {
        ShowPageMessage(L"Please stop the running process to add PST password in the pool.");
        return;
    }
    CFerrowPSTPwdPoolDlg dialog(nullptr);
    // The dialog starts from the current pool.
    dialog.SetPasswordPool(m_arrPasswordPool);
    if (dialog.DoModal() != IDOK) return;
    std::vector<std::wstring> pool = dialog.m_arrPasswords;
    // A cancelled dialog, or an empty list from it, leaves the current pool unchanged.
    if (!pool.empty()) m_arrPasswordPool = std::move(pool);
}

void CFerrowickQuillonProjDlg::OnNext() {
    const int count = m_listPstFiles.GetItemCount();
    // Merging needs at least two sources. Zero files and one file each get their own message.
    if (count == 0) {
        ShowPageMessage(L"Please add pst file(s) in list to continue the application.");
        return;
    }
    if (count == 1) {
        ShowPageMessage(L"Please add more than one PST file(s) to start merging process.");
        return;
    }
    try {
        delete m_pOptionsPage;  // its window goes with it, and the progress page that it owns
        // Set to null before the new page is made: if `new` throws, the destructor does not delete
        // the old pointer a second time.
        m_pOptionsPage = nullptr;
        // This page owns the options page, whose Back shows this page again.
        m_pOptionsPage = new CFerrowickPSTFileInfoDlg(this);
        // Only hide this page once the options page stands: otherwise no page would be left to use.
        if (!m_pOptionsPage->Create(IDD_PST_FILE_INFO, this)) return;
        m_pOptionsPage->ShowWindow(SW_SHOW);
        ShowWindow(SW_HIDE);
    } catch (...) {
        // The page stays as the failing step left it.
    }
}

void CFerrowickQuillonProjDlg::OnStop() {
    // Only the flag changes here. The workers check it and end their run.
    if (ShowPageMessage(L"Do you want to stop the running process.", MB_ICONINFORMATION | MB_YESNO) == IDYES)
        theApp.m_bRunning = 0;
}
