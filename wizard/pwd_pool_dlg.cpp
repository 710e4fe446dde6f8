/*
 * The dialog keeps two lists. m_arrPasswords is the caller's pool: OnInitDialog reads it once to
 * fill the list, and only a successful OK overwrites it. m_rowPasswords holds the plain passwords
 * behind the masked rows, index for index with the list control. Add and Remove change the rows
 * and m_rowPasswords together. OK copies the rows back to the pool, while Cancel leaves the pool
 * as it was set, so SetPasswordPool must run before DoModal.
 */
#include "pwd_pool_dlg.h"

#include <algorithm>

#include "dialog_keys.h"
#include "res/pwd_pool_ids.h"
#include "res/resource.h"
#include "storejoiner_app.h"

namespace {

// The list shows a row as one '*' per character, as the edit does, so that no password is on screen.
std::wstring Masked(const std::wstring& password) { return std::wstring(password.size(), L'*'); }

// This is an ordinal comparison that ignores case, so "Secret" and "SECRET" count as the same
// password. Both lengths are passed explicitly, so neither string needs its terminator.
bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

}  // namespace

CFerrowPSTPwdPoolDlg::CFerrowPSTPwdPoolDlg(CWnd* parent) : CDialog(IDD_PWD_POOL, parent) {}

// This appends rather than replaces: two calls with {"a"} leave {"a", "a"}. These entries also
// skip the empty and duplicate checks that Add applies.
void CFerrowPSTPwdPoolDlg::SetPasswordPool(const std::vector<std::wstring>& pool) {
    m_arrPasswords.insert(m_arrPasswords.end(), pool.begin(), pool.end());
}

BOOL CFerrowPSTPwdPoolDlg::PreTranslateMessage(MSG* msg) {
    SwallowEnterAndEsc(msg);
    return CDialog::PreTranslateMessage(msg);
}

const MessageMap* CFerrowPSTPwdPoolDlg::GetMessageMap() const {
    using Self = CFerrowPSTPwdPoolDlg;
    static const MessageMap map(CDialog::GetMessageMap(), {
                                                              OnCommand(IDC_POOL_BTN_ADD, &Self::OnAddPassword),
                                                              OnCommand(IDC_POOL_BTN_REMOVE, &Self::OnRemovePassword),
                                                          });
    return &map;
}

void CFerrowPSTPwdPoolDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_POOL_BTN_REMOVE, m_btnRemovePassword);
    DDX_Control(dx, IDC_POOL_BTN_ADD, m_btnAddPassword);
    DDX_Control(dx, IDC_POOL_EDIT_PASSWORD, m_editNewPassword);
    DDX_Control(dx, IDC_LIST, m_listPasswords);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
}

BOOL CFerrowPSTPwdPoolDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    m_btnOK.SetTooltip(L"OK");
    m_btnOK.SetImage(IDP_OK);
    m_btnCancel.SetTooltip(L"Cancel");
    m_btnCancel.SetImage(IDP_CANCEL);
    m_btnRemovePassword.SetTooltip(L"Remove password from the list.");
    m_btnRemovePassword.SetImage(IDP_PWD_REMOVE, IDP_PWD_REMOVE_HOT);
    m_btnAddPassword.SetTooltip(L"Add password in the list.");
    m_btnAddPassword.SetImage(IDP_PWD_ADD, IDP_PWD_ADD_HOT);

    m_listPasswords.InsertColumn(0, L"PST File Password", LVCFMT_LEFT, 400);
    m_listPasswords.SetExtendedStyle(m_listPasswords.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                     LVS_EX_INFOTIP);

    // The list uses 16 by 16 small icons with a mask. If the bitmap fails to load, the rows simply
    // show no image. The bitmap is deleted after Add because the image list keeps its own copy.
    m_imageList.Create(16, 16, ILC_COLOR16 | ILC_MASK, 1, 0);
    if (HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_PWD_LIST), IMAGE_BITMAP, 0, 0, 0))) {
        m_imageList.Add(bitmap);
        ::DeleteObject(bitmap);
    }
    m_listPasswords.SetImageList(m_imageList.m_hImageList, LVSIL_SMALL);

    for (const std::wstring& password : m_arrPasswords) AppendRow(password);
    return TRUE;
}

void CFerrowPSTPwdPoolDlg::AppendRow(const std::wstring& password) {
    // A password is recorded only when the insert succeeded, so entry k of m_rowPasswords always
    // belongs to list row k. Inserting at the current count puts the new row last.
    if (m_listPasswords.InsertItem(m_listPasswords.GetItemCount(), Masked(password).c_str()) >= 0)
        m_rowPasswords.push_back(password);
}

BOOL CFerrowPSTPwdPoolDlg::IsPasswordNew(const std::wstring& text) const {
    return std::none_of(m_rowPasswords.begin(), m_rowPasswords.end(),
                        [&](const std::wstring& row) { return EqualNoCase(row, text); });
}

void CFerrowPSTPwdPoolDlg::OnAddPassword() {
    const std::wstring password = m_editNewPassword.GetWindowText();
    // Empty text is checked first, then the case-blind duplicate test. The edit is cleared only on
    // success, so rejected text stays there to be corrected.
    if (password.empty()) {
        ShowMessage(L"Empty password is not allowed to add in the list.");
    } else if (IsPasswordNew(password)) {
        AppendRow(password);
        m_editNewPassword.SetWindowText(L"");
    } else {
        ShowMessage(L"Same password has already added in the list.");
    }
}

void CFerrowPSTPwdPoolDlg::OnRemovePassword() {
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (m_listPasswords.GetItemCount() == 0) {
        ShowMessage(L"No pst file password is present in the list to remove.");
    } else if (m_listPasswords.GetNextItem(-1, LVNI_SELECTED) < 0) {
        ShowMessage(L"No pst file password is selected to remove.");
    } else {
        // The loop takes the first selected row again after each delete, because deleting shifts
        // later rows up. With rows 1 and 3 selected, it deletes row 1, then the old row 3, which
        // is now row 2. Each erase mirrors a delete so the two lists stay aligned. A failed delete
        // stops the loop so it cannot repeat forever.
        for (int row = m_listPasswords.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = m_listPasswords.GetNextItem(-1, LVNI_SELECTED)) {
            if (!m_listPasswords.DeleteItem(row)) break;
            m_rowPasswords.erase(m_rowPasswords.begin() + row);
        }
    }
    ::SetCursor(previous);
}

void CFerrowPSTPwdPoolDlg::OnOK() {
    // An empty list cannot be confirmed; the dialog stays open and the pool keeps its old
    // contents.
    if (m_rowPasswords.empty()) {
        ShowMessage(L"Please add pst files passwords in the list.");
        return;
    }
    m_arrPasswords = m_rowPasswords;
    CDialog::OnOK();
}

void CFerrowPSTPwdPoolDlg::ShowMessage(const wchar_t* text) const {
    ::MessageBoxW(m_hWnd, text, kProductTitle, MB_ICONINFORMATION | MB_OK);
}
