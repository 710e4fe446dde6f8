#include "first_page.h"

#include "res/resource.h"
#include "storejoiner_app.h"

CFerrowickQuillonProjDlg::CFerrowickQuillonProjDlg()
    : CWizardPage(IDD_FERROWICKQUILLONPROJ_DIALOG, nullptr),
      m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {
    theApp.m_bRunning = 0;
}

void CFerrowickQuillonProjDlg::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_btnClose);
}

BOOL CFerrowickQuillonProjDlg::OnInitDialog() {
    CWizardPage::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    InitHelpMenu();
    SetButtonLook(m_btnHelp, IDP_HELP, IDP_HELP_HOT, L"Help for Morvex Quillon");
    SetButtonLook(m_btnClose, IDP_CLOSE, IDP_CLOSE_HOT, L"Close the application");
    SetWindowText(kProductTitle);
    return TRUE;
}
