// The password-pool dialog: edits a list of passwords (add the typed one, remove the selected rows)
// and gives the list back on OK.
#pragma once

#include <string>
#include <vector>

#include "frame/image_list.h"
#include "kit/button.h"
#include "kit/list_ctrl.h"
#include "frame/dialog.h"

class CFerrowPSTPwdPoolDlg : public CDialog {
public:
    // `parent`: null gives the framework's default owner (the main window).
    explicit CFerrowPSTPwdPoolDlg(CWnd* parent = nullptr);

    // Appends `pool`'s entries, in order, to the passwords the dialog shows when it opens.
    void SetPasswordPool(const std::vector<std::wstring>& pool);

    // Swallows Enter and Esc, as the wizard's pages do.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The pool: the caller's pre-fill, and after IDOK the list's rows in row order.
    std::vector<std::wstring> m_arrPasswords;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    void OnOK() override;

    void OnAddPassword();
    void OnRemovePassword();
    // True when no row's password equals `text`, letters compared without regard to case.
    BOOL IsPasswordNew(const std::wstring& text) const;

    CImageList m_imageList;
    CBCGPButton m_btnRemovePassword;
    CBCGPButton m_btnAddPassword;
    CWnd m_editNewPassword;
    CBCGPListCtrl m_listPasswords;
    CBCGPButton m_btnOK;
    CBCGPButton m_btnCancel;

private:
    void AppendRow(const std::wstring& password);
    void ShowMessage(const wchar_t* text) const;

    // The passwords behind the list's rows, in row order (the rows show them masked).
    std::vector<std::wstring> m_rowPasswords;
};
