#include "pwd_pool_dlg.h"

#include "res/resource.h"

CFerrowPSTPwdPoolDlg::CFerrowPSTPwdPoolDlg(CWnd* parent) : CDialog(IDD_PWD_POOL, parent) {}

void CFerrowPSTPwdPoolDlg::SetPasswordPool(const std::vector<std::wstring>& pool) {
    m_arrPasswords.insert(m_arrPasswords.end(), pool.begin(), pool.end());
}

BOOL CFerrowPSTPwdPoolDlg::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }

const MessageMap* CFerrowPSTPwdPoolDlg::GetMessageMap() const { return CDialog::GetMessageMap(); }

void CFerrowPSTPwdPoolDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CFerrowPSTPwdPoolDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

void CFerrowPSTPwdPoolDlg::OnOK() { CDialog::OnOK(); }

void CFerrowPSTPwdPoolDlg::OnAddPassword() {}

void CFerrowPSTPwdPoolDlg::OnRemovePassword() {}

BOOL CFerrowPSTPwdPoolDlg::IsPasswordNew(const std::wstring&) const { return TRUE; }
