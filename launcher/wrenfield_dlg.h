// The launcher's dialog: the user picks the bitness of the installed Outlook, OK starts the program
// that "prog.inf" names for it.
#pragma once

#include "frame/button.h"
#include "frame/dialog.h"
#include "frame/link_control.h"

class CWrenfieldProjDlg : public CDialog {
public:
    CWrenfieldProjDlg();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnRadio32Bit();
    void OnRadio64Bit();
    void OnLinkOutlookVersion();

    HICON m_hIcon;
    CButton m_radio32Bit;
    CButton m_radio64Bit;
    CMFCLinkCtrl m_linkOutlookVersion;

private:
    void StartProgram(const std::wstring& folder, const std::wstring& name) const;
};
