// The options page: the second wizard page. The user picks the mode, the output folder and name, and
// the options of the new file; Next checks them, writes the merge settings and opens the progress page.
#pragma once

#include <shlobj.h>

#include "frame/button.h"
#include "kit/button.h"
#include "kit/static.h"
#include "wizard_page.h"

class CFerrowickMergeDesDlg;

class CFerrowickPSTFileInfoDlg : public CWizardPage {
public:
    // `parent`: the first page, which owns this page.
    explicit CFerrowickPSTFileInfoDlg(CWnd* parent);
    // Deletes the progress page this page owns, once its engine has let go of it.
    ~CFerrowickPSTFileInfoDlg() override;

    CFerrowickMergeDesDlg* GetProgressPage() const { return m_pProgressPage; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    void OnNext();
    void OnBack();
    void OnRadioJoin();
    void OnRadioMerge();
    void OnRadioContacts();
    void OnApplyPassword();
    void OnShowPassword();
    void OnBrowseFolder();
    void OnInfoJoin();
    void OnInfoMerge();
    void OnInfoContacts();
    void OnInfoExclude();
    void OnInfoProfile();
    void OnInfoPassword();
    void OnInfoDuplicates();

    // The shell's folder browser (through ShellChoosers); tests that look at this page answer it here.
    virtual PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info);
    // The page that Next opens; tests give one of their own.
    virtual CFerrowickMergeDesDlg* NewProgressPage();

    CBCGPButton m_btnClose;
    CBCGPButton m_btnNext;
    CButton m_radioJoin;
    CButton m_radioMerge;
    CButton m_radioContacts;
    CBCGPButton m_btnInfoJoin;
    CBCGPButton m_btnInfoMerge;
    CBCGPButton m_btnInfoContacts;
    CButton m_chkExcludeDeleted;
    CBCGPButton m_btnInfoExclude;
    CBCGPButton m_btnBack;
    CBCGPStatic m_staticModeGroup;
    CBCGPStatic m_staticOutputGroup;
    CButton m_chkApplyPassword;
    CBCGPButton m_btnInfoProfile;
    CButton m_chkAddToProfile;
    CBCGPButton m_btnInfoPassword;
    CButton m_chkShowPassword;
    CWnd m_editPassword;
    CButton m_btnBrowse;
    CWnd m_editOutputFolder;
    CWnd m_editOutputName;
    CButton m_chkRemoveDuplicates;
    CBCGPButton m_btnInfoDuplicates;

    CFerrowickMergeDesDlg* m_pProgressPage = nullptr;

private:
    // Checks one mode radio and unchecks the others, offers Remove Duplicates in Merge only and puts
    // the mode's default name into the name edit.
    void SetMode(int mode);
    static void RenewTooltip(CBCGPButton& button);
};
