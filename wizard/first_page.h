// The first page, as a small stand-in until the source-list page is built: the page frame with its
// banner, help menu and Close.
#pragma once

#include "kit/button.h"
#include "wizard_page.h"

class CFerrowickQuillonProjDlg : public CWizardPage {
public:
    CFerrowickQuillonProjDlg();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    const wchar_t* CloseQuestion() const override { return L"Do you want to close the application?"; }

    HICON m_hIcon;
    CBCGPButton m_btnClose;
};
