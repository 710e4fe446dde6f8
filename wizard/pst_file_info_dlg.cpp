/*
 * Runs the options page, the wizard's second page. Three radio buttons choose the merge mode; the
 * mode also sets the default output name and whether duplicate removal is offered. Check boxes
 * choose the other settings. Next checks the output folder, the password and the name, writes
 * every setting into theApp, and then replaces the progress page that this page owns. The engine
 * later reads these settings back through the progress page's GetMergeSettings. Creating the
 * progress page's window starts the engine. The page gives up its progress page through Discard,
 * never delete, because an engine may still hold it.
 */
#include "pst_file_info_dlg.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cwctype>

#include "file_dialogs.h"
#include "merge_des_dlg.h"
#include "res/options_page_ids.h"
#include "res/resource.h"
#include "storejoiner_app.h"

namespace {

// Tooltips of the info buttons, set in OnInitDialog. A click on an info button renews its tip.
constexpr wchar_t kTipJoin[] =
    L"Select this option to join PST files by creating new folder for each selected PST files in new PST file.";
constexpr wchar_t kTipMerge[] =
    L"Select this option to merge all folders of selected PST files in new PST file, User can remove duplicates "
    L"from the resultant pst file.";
constexpr wchar_t kTipContacts[] = L"Select this option to merge only contacts of selected PST files in new PST file.";
constexpr wchar_t kTipExclude[] = L"Select this option to exclude Deleted Items in new PST file.";
constexpr wchar_t kTipProfile[] = L"Select this option to attach new PST file(s) in outlook profile.";
constexpr wchar_t kTipDuplicates[] =
    L"Select Remove duplicates option to remove duplicate emails from resultant pst file, this option is only "
    L"enable for \"Merge PST Files\" option.";
constexpr wchar_t kTipPassword[] =
    L"Select this option to apply password for all new pst files, same password will apply to all pst files.";

// BST_INDETERMINATE counts as unchecked.
bool IsChecked(const CButton& button) { return button.GetCheck() == BST_CHECKED; }

// Whitespace is cut at both ends only. For example, "  D:\Out " becomes "D:\Out", and text that is
// all whitespace becomes empty.
std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

CFerrowickPSTFileInfoDlg::CFerrowickPSTFileInfoDlg(CWnd* parent) : CWizardPage(IDD_PST_FILE_INFO, parent) {
    // This page starts with the running flag cleared, as the other pages do.
    theApp.m_bRunning = 0;
}

CFerrowickPSTFileInfoDlg::~CFerrowickPSTFileInfoDlg() {
    // Before this page's window goes: a progress page that its engine still holds must outlive it.
    CFerrowickMergeDesDlg::Discard(m_pProgressPage);
    m_pProgressPage = nullptr;
}

const MessageMap* CFerrowickPSTFileInfoDlg::GetMessageMap() const {
    using Self = CFerrowickPSTFileInfoDlg;
    // The map is built once, on the first call, and chained to the wizard page's map. Commands not
    // listed here are left to the base map.
    static const MessageMap map(CWizardPage::GetMessageMap(),
                                {
                                    OnCommand(IDC_BTN_NEXT, &Self::OnNext),
                                    OnCommand(IDC_OPT_BTN_INFO_JOIN, &Self::OnInfoJoin),
                                    OnCommand(IDC_OPT_BTN_INFO_MERGE, &Self::OnInfoMerge),
                                    OnCommand(IDC_OPT_BTN_INFO_CONTACTS, &Self::OnInfoContacts),
                                    OnCommand(IDC_OPT_BTN_INFO_EXCLUDE, &Self::OnInfoExclude),
                                    OnCommand(IDC_OPT_BTN_INFO_PROFILE, &Self::OnInfoProfile),
                                    OnCommand(IDC_OPT_BTN_INFO_PASSWORD, &Self::OnInfoPassword),
                                    OnCommand(IDC_OPT_BTN_INFO_DUPLICATES, &Self::OnInfoDuplicates),
                                    OnCommand(IDC_OPT_RADIO_JOIN, &Self::OnRadioJoin),
                                    OnCommand(IDC_OPT_RADIO_MERGE, &Self::OnRadioMerge),
                                    OnCommand(IDC_OPT_RADIO_CONTACTS, &Self::OnRadioContacts),
                                    OnCommand(IDC_BTN_BACK, &Self::OnBack),
                                    OnCommand(IDC_OPT_CHK_APPLY_PASSWORD, &Self::OnApplyPassword),
                                    OnCommand(IDC_OPT_CHK_SHOW_PASSWORD, &Self::OnShowPassword),
                                    OnCommand(IDC_OPT_BTN_BROWSE, &Self::OnBrowseFolder),
                                });
    return &map;
}

void CFerrowickPSTFileInfoDlg::DoDataExchange(CDataExchange* dx) {
    CWizardPage::DoDataExchange(dx);  // the help button
    DDX_Control(dx, IDCANCEL, m_btnClose);
    DDX_Control(dx, IDC_BTN_NEXT, m_btnNext);
    DDX_Control(dx, IDC_OPT_RADIO_JOIN, m_radioJoin);
    DDX_Control(dx, IDC_OPT_RADIO_MERGE, m_radioMerge);
    DDX_Control(dx, IDC_OPT_RADIO_CONTACTS, m_radioContacts);
    DDX_Control(dx, IDC_OPT_BTN_INFO_JOIN, m_btnInfoJoin);
    DDX_Control(dx, IDC_OPT_BTN_INFO_MERGE, m_btnInfoMerge);
    DDX_Control(dx, IDC_OPT_BTN_INFO_CONTACTS, m_btnInfoContacts);
    DDX_Control(dx, IDC_OPT_CHK_EXCLUDE_DELETED, m_chkExcludeDeleted);
    DDX_Control(dx, IDC_OPT_BTN_INFO_EXCLUDE, m_btnInfoExclude);
    DDX_Control(dx, IDC_BTN_BACK, m_btnBack);
    DDX_Control(dx, IDC_OPT_STATIC_MODE_GROUP, m_staticModeGroup);
    DDX_Control(dx, IDC_OPT_STATIC_OUTPUT_GROUP, m_staticOutputGroup);
    DDX_Control(dx, IDC_OPT_CHK_APPLY_PASSWORD, m_chkApplyPassword);
    DDX_Control(dx, IDC_OPT_BTN_INFO_PROFILE, m_btnInfoProfile);
    DDX_Control(dx, IDC_OPT_CHK_ADD_TO_PROFILE, m_chkAddToProfile);
    DDX_Control(dx, IDC_OPT_BTN_INFO_PASSWORD, m_btnInfoPassword);
    DDX_Control(dx, IDC_OPT_CHK_SHOW_PASSWORD, m_chkShowPassword);
    DDX_Control(dx, IDC_OPT_EDIT_PASSWORD, m_editPassword);
    DDX_Control(dx, IDC_OPT_BTN_BROWSE, m_btnBrowse);
    DDX_Control(dx, IDC_OPT_EDIT_OUTPUT_FOLDER, m_editOutputFolder);
    DDX_Control(dx, IDC_OPT_EDIT_OUTPUT_NAME, m_editOutputName);
    DDX_Control(dx, IDC_OPT_CHK_REMOVE_DUPLICATES, m_chkRemoveDuplicates);
    DDX_Control(dx, IDC_OPT_BTN_INFO_DUPLICATES, m_btnInfoDuplicates);
}

BOOL CFerrowickPSTFileInfoDlg::OnInitDialog() {
    CWizardPage::OnInitDialog();
    InitHelpMenu();

    SetButtonLook(m_btnHelp, IDP_HELP, IDP_HELP_HOT, L"Help for Morvex Quillon");
    SetButtonLook(m_btnClose, IDP_CLOSE, IDP_CLOSE_HOT, L"Close the application");
    SetButtonLook(m_btnNext, IDP_NEXT, IDP_NEXT_HOT, L"Click next to continue the application");
    SetButtonLook(m_btnBack, IDP_BACK, IDP_BACK_HOT, L"Click back to get on the previous page");
    // Info buttons get no hot image (0).
    SetButtonLook(m_btnInfoJoin, IDP_INFO, 0, kTipJoin);
    SetButtonLook(m_btnInfoMerge, IDP_INFO, 0, kTipMerge);
    SetButtonLook(m_btnInfoContacts, IDP_INFO, 0, kTipContacts);
    SetButtonLook(m_btnInfoExclude, IDP_INFO, 0, kTipExclude);

    m_radioJoin.SetCheck(BST_CHECKED);
    // Each SetCheck is followed by its handler, because setting the check in code does not run the
    // handler. So the starting mode, name and enabled states all come from the same code as a
    // click.
    OnRadioJoin();
    m_chkExcludeDeleted.SetCheck(BST_CHECKED);
    m_chkShowPassword.SetCheck(BST_UNCHECKED);
    // Unchecked Show means the '*' mask.
    OnShowPassword();
    m_chkApplyPassword.SetCheck(BST_UNCHECKED);
    // With Apply unchecked, the password edit and the Show box start disabled.
    OnApplyPassword();
    m_chkAddToProfile.SetCheck(BST_CHECKED);

    SetButtonLook(m_btnInfoProfile, IDP_INFO, 0, kTipProfile);
    SetButtonLook(m_btnInfoDuplicates, IDP_INFO, 0, kTipDuplicates);
    SetButtonLook(m_btnInfoPassword, IDP_INFO, 0, kTipPassword);

    SetWindowText(kProductTitle);
    return TRUE;
}

// Sets all three radio buttons at once, so exactly one matches `mode`.
void CFerrowickPSTFileInfoDlg::SetMode(int mode) {
    m_radioJoin.SetCheck(mode == MODE_JOIN ? BST_CHECKED : BST_UNCHECKED);
    m_radioMerge.SetCheck(mode == MODE_MERGE ? BST_CHECKED : BST_UNCHECKED);
    m_radioContacts.SetCheck(mode == MODE_MERGE_CONTACTS ? BST_CHECKED : BST_UNCHECKED);
    // Duplicates can only be removed in Merge; picking Merge offers it checked.
    if (mode == MODE_MERGE) m_chkRemoveDuplicates.SetCheck(BST_CHECKED);
    // Leaving Merge disables the box but keeps its check.
    m_chkRemoveDuplicates.EnableWindow(mode == MODE_MERGE);
    // Join and Merge have their own names. Every other value, MODE_MERGE_CONTACTS included, gets
    // the contact name.
    const wchar_t* name = mode == MODE_JOIN    ? L"Morvex_Join_Based.pst"
                          : mode == MODE_MERGE ? L"Morvex_Merge_Based.pst"
                                               : L"Morvex_Contact_Based.pst";
    m_editOutputName.SetWindowText(name);
}

void CFerrowickPSTFileInfoDlg::OnRadioJoin() { SetMode(MODE_JOIN); }
void CFerrowickPSTFileInfoDlg::OnRadioMerge() { SetMode(MODE_MERGE); }
void CFerrowickPSTFileInfoDlg::OnRadioContacts() { SetMode(MODE_MERGE_CONTACTS); }

void CFerrowickPSTFileInfoDlg::OnApplyPassword() {
    // The Show box is enabled and disabled with the edit.
    const BOOL apply = IsChecked(m_chkApplyPassword);
    m_editPassword.EnableWindow(apply);
    m_chkShowPassword.EnableWindow(apply);
}

void CFerrowickPSTFileInfoDlg::OnShowPassword() {
    // A password character of 0 shows plain text; '*' masks it. The edit is then invalidated and
    // updated, so it repaints at once with the new character.
    m_editPassword.SendMessage(EM_SETPASSWORDCHAR, IsChecked(m_chkShowPassword) ? 0 : L'*');
    ::InvalidateRect(m_editPassword.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_editPassword.m_hWnd);
}

// A click only renews the tip (which also shows it again).
void CFerrowickPSTFileInfoDlg::RenewTooltip(CBCGPButton& button) {
    const std::wstring tip = button.GetTooltip();
    button.SetTooltip(tip.c_str());
}

void CFerrowickPSTFileInfoDlg::OnInfoJoin() { RenewTooltip(m_btnInfoJoin); }
void CFerrowickPSTFileInfoDlg::OnInfoMerge() { RenewTooltip(m_btnInfoMerge); }
void CFerrowickPSTFileInfoDlg::OnInfoContacts() { RenewTooltip(m_btnInfoContacts); }
void CFerrowickPSTFileInfoDlg::OnInfoExclude() { RenewTooltip(m_btnInfoExclude); }
void CFerrowickPSTFileInfoDlg::OnInfoProfile() { RenewTooltip(m_btnInfoProfile); }
void CFerrowickPSTFileInfoDlg::OnInfoPassword() { RenewTooltip(m_btnInfoPassword); }
void CFerrowickPSTFileInfoDlg::OnInfoDuplicates() { RenewTooltip(m_btnInfoDuplicates); }

// Through the wizard's one entry to the shell's choosers, which the search worker's browser uses too.
PIDLIST_ABSOLUTE CFerrowickPSTFileInfoDlg::BrowseForFolder(BROWSEINFOW& info) {
    // Tests can answer the chooser instead of a user.
    return ShellChoosers().BrowseForFolder(&info);
}

void CFerrowickPSTFileInfoDlg::OnBrowseFolder() {
    // A success, S_FALSE included, is balanced by CoUninitialize at the end. A failure (for
    // example, another mode already set on this thread) is not balanced.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = L"Select location to select PST file(s).";
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS;  // 0x51

    IMalloc* allocator = nullptr;
    // The chosen item is freed with the shell's allocator. If the allocator cannot be had, the
    // chooser is not shown at all.
    if (SUCCEEDED(::SHGetMalloc(&allocator)) && allocator) {
        if (PIDLIST_ABSOLUTE item = BrowseForFolder(info)) {
            // 520 characters, more than the MAX_PATH that SHGetPathFromIDListW writes at most.
            wchar_t path[520] = {};
            if (::SHGetPathFromIDListW(item, path)) {
                const std::wstring chosen = Trimmed(path);
                // Only an existing folder replaces the edit's text. Otherwise the previous folder
                // stays.
                if (::PathIsDirectoryW(chosen.c_str())) m_editOutputFolder.SetWindowText(chosen.c_str());
            }
            // Freed whether or not a path came from the item.
            allocator->Free(item);
        }
        allocator->Release();
    }

    if (SUCCEEDED(com)) ::CoUninitialize();
}

void CFerrowickPSTFileInfoDlg::OnBack() {
    // The owner is the first page.
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::ShowWindow(owner, SW_SHOW);
    // Also destroys the window of the progress page this page owns; the objects stay.
    DestroyWindow();
}

void CFerrowickPSTFileInfoDlg::OnNext() {
    std::wstring folder = m_editOutputFolder.GetWindowText();
    // Checked first. The checks stop at the first failure, and the settings written before that
    // failure stay in theApp.
    if (!::PathFileExistsW(folder.c_str())) {
        ShowPageMessage(L"Please select valid destination path to save new PST files.");
        return;
    }
    // A password is required only when Apply is checked.
    if (IsChecked(m_chkApplyPassword)) {
        std::wstring password = m_editPassword.GetWindowText();
        if (password.empty()) {
            ShowPageMessage(L"Please enter password.");
            return;
        }
        theApp.m_strNewPstPassword = password;
    } else {
        theApp.m_strNewPstPassword.clear();  // a password left in the disabled edit is dropped
    }
    std::wstring name = m_editOutputName.GetWindowText();
    if (name.empty()) {
        ShowPageMessage(L"Please enter name for now pst file.");
        return;
    }
    theApp.m_strOutputName = name;
    // "D:\Out" becomes "D:\Out\", and "D:\" stays as it is. The engine gets the folder with its
    // trailing backslash.
    if (folder.back() != L'\\') folder += L'\\';
    theApp.m_strOutputFolder = folder;
    // Exactly one radio is checked after SetMode. If none were, the previous mode in theApp would
    // stay.
    if (IsChecked(m_radioJoin)) theApp.m_nMergeMode = MODE_JOIN;
    if (IsChecked(m_radioMerge)) theApp.m_nMergeMode = MODE_MERGE;
    if (IsChecked(m_radioContacts)) theApp.m_nMergeMode = MODE_MERGE_CONTACTS;
    theApp.m_bExcludeDeletedItems = IsChecked(m_chkExcludeDeleted) ? 1 : 0;
    // Stored whether or not the box is enabled; the engine reads it in Merge only.
    theApp.m_bRemoveDuplicates = IsChecked(m_chkRemoveDuplicates) ? 1 : 0;
    // Every setting is in theApp before the progress page is created below, because its engine
    // starts during Create.
    theApp.m_bAddToProfile = IsChecked(m_chkAddToProfile) ? 1 : 0;

    try {
        // Any earlier run's page is given up first. Discard ignores null.
        CFerrowickMergeDesDlg::Discard(m_pProgressPage);
        // Set to null before `new`, so that a throw leaves no pointer to a page already given up.
        m_pProgressPage = nullptr;
        m_pProgressPage = NewProgressPage();
        // Create runs the progress page's OnInitDialog, which starts the engine thread.
        if (!m_pProgressPage->Create(IDD_MERGE_DES, this)) {
            // Without its window there is no run: this page stays up, so the user is not left without one.
            CFerrowickMergeDesDlg::Discard(m_pProgressPage);
            m_pProgressPage = nullptr;
            ShowPageMessage(L"The progress page could not be opened.");
            return;
        }
        m_pProgressPage->ShowWindow(SW_SHOW);
        // This page is hidden, not destroyed: the progress page shows its owner on Back, and the
        // owner's owner on Home.
        ShowWindow(SW_HIDE);
    } catch (...) {
    }
}

// A separate method, so creation of the progress page goes through one place.
CFerrowickMergeDesDlg* CFerrowickPSTFileInfoDlg::NewProgressPage() { return new CFerrowickMergeDesDlg(this); }
