#include "pst_file_info_dlg.h"

#include "merge_des_dlg.h"
#include "res/resource.h"
#include "storejoiner_app.h"

CFerrowickPSTFileInfoDlg::CFerrowickPSTFileInfoDlg(CWnd* parent) : CWizardPage(IDD_PST_FILE_INFO, parent) {
    theApp.m_bRunning = 0;
}

CFerrowickPSTFileInfoDlg::~CFerrowickPSTFileInfoDlg() { delete m_pProgressPage; }

const MessageMap* CFerrowickPSTFileInfoDlg::GetMessageMap() const { return CWizardPage::GetMessageMap(); }

void CFerrowickPSTFileInfoDlg::DoDataExchange(CDataExchange* dx) { CWizardPage::DoDataExchange(dx); }

BOOL CFerrowickPSTFileInfoDlg::OnInitDialog() {
    CWizardPage::OnInitDialog();
    return TRUE;
}
