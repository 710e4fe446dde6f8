/*
 * These are the behaviours shared by the wizard's pages: a Help button with a drop-down menu,
 * Enter and Esc made inert, dragging the page by any bare area, and a Close that asks, opens the
 * home page and ends the process. Pages call InitHelpMenu before the Help button is used. Through
 * RefuseClose and CloseQuestion, each page decides whether Close may go on and what it asks.
 */
#include "wizard_page.h"

#include <shellapi.h>

#include "res/resource.h"
#include "storejoiner_app.h"

void SetButtonLook(CBCGPButton& button, UINT normalImage, UINT hotImage, const wchar_t* tooltip) {
    button.SetImage(normalImage, hotImage);
    button.SetTooltip(tooltip);
}

const MessageMap* CWizardPage::GetMessageMap() const {
    static const MessageMap map(CDialog::GetMessageMap(), {
                                                              OnMessage(WM_NCHITTEST, &CWizardPage::OnNcHitTest),
                                                              OnCommand(IDCANCEL, &CWizardPage::OnCloseApp),
                                                              OnCommand(IDC_BTN_HELP, &CWizardPage::OnHelpMenu),
                                                          });
    return &map;
}

void CWizardPage::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BTN_HELP, m_btnHelp);
}

BOOL CWizardPage::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    m_banner.FitToDialogUnits(m_hWnd);
    return result;
}

BOOL CWizardPage::PreTranslateMessage(MSG* msg) {
    // Zeroing the key code keeps the dialog manager from turning Enter or Esc into OK or Cancel,
    // which would end the page's modal loop.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) msg->wParam = 0;
    return CDialog::PreTranslateMessage(msg);
}

void CWizardPage::InitHelpMenu() {
    m_menuHelp.LoadMenu(IDR_MENU_HELP);
    // The button drops down the menu's first submenu, with m_bOSMenu off. The chosen command lands
    // in m_nMenuResult, which OnHelpMenu then reads.
    m_btnHelp.m_hMenu = m_menuHelp.GetSubMenu(0);
    m_btnHelp.m_bOSMenu = FALSE;
}

int CWizardPage::ShowPageMessage(const wchar_t* text, UINT type) const {
    return ::MessageBoxW(m_hWnd, text, kProductTitle, type);
}

LRESULT CWizardPage::OnNcHitTest(WPARAM, LPARAM) {
    // Every point of the page that no control covers acts as its caption bar.
    Default();
    return HTCAPTION;
}

void CWizardPage::OnCloseApp() {
    if (RefuseClose()) return;
    // Only Yes goes on; No, or a refusal from the page, leaves everything running.
    if (ShowPageMessage(CloseQuestion(), MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    ::ShellExecuteW(m_hWnd, L"open", theApp.m_strHomePageUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Ends at once: the first page's loop never returns, and the system releases the mutex.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(-1));
}

void CWizardPage::OnHelpMenu() {
    switch (m_btnHelp.m_nMenuResult) {
    case ID_MENU_HELP:
        ::ShellExecuteW(nullptr, L"open", theApp.m_strHelpPageUrl.c_str(), nullptr, nullptr, SW_SHOW);
        break;
    case ID_MENU_HOMEPAGE: {
        HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        ::ShellExecuteW(nullptr, L"open", theApp.m_strHomePageUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        ::SetCursor(previous);
        break;
    }
    case ID_MENU_ABOUT:
        theApp.ShowAboutBox();
        break;
    default:
        break;  // dismissed without a choice
    }
}
