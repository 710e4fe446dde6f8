/*
 * Routes the open-file and folder-browse calls through a replaceable chooser, the shell's by
 * default. The open-file call is wrapped in a dialog class that builds its OPENFILENAMEW, picks an
 * owner window, and then walks the returned name buffer one full path at a time. GetStartPosition
 * and GetNextPathName read the buffer that DoModal filled, so they belong after a successful
 * DoModal.
 */
#include "file_dialogs.h"

#include <algorithm>

#include "frame/app.h"
#include "frame/window.h"

namespace {

class CShellOwnChoosers : public IShellChoosers {
public:
    BOOL GetOpenFileName(OPENFILENAMEW* ofn) override { return ::GetOpenFileNameW(ofn); }
    PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW* info) override { return ::SHBrowseForFolderW(info); }
};

CShellOwnChoosers g_shellOwnChoosers;
IShellChoosers* g_choosers = &g_shellOwnChoosers;

}  // namespace

IShellChoosers& ShellChoosers() { return *g_choosers; }

// Null restores the shell's own choosers.
void SetShellChoosers(IShellChoosers* choosers) { g_choosers = choosers ? choosers : &g_shellOwnChoosers; }

CFileDialog::CFileDialog(const wchar_t* defaultExt, DWORD flags, const wchar_t* filter, CWnd* parent)
    : m_strDefaultExt(defaultExt ? defaultExt : L""), m_strFilter(filter ? filter : L""), m_fileName(MAX_PATH),
      m_pParentWnd(parent) {
    // Turns the bars into the NULs the API expects. For "PST File(s) (*.pst)|*.pst||" the two
    // trailing bars become the double NUL that ends the list.
    std::replace(m_strFilter.begin(), m_strFilter.end(), L'|', L'\0');
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrDefExt = m_strDefaultExt.empty() ? nullptr : m_strDefaultExt.c_str();
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    m_ofn.lpstrFile = m_fileName.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileName.size());
    // OFN_EXPLORER is always added, so a multiple selection comes back as NUL-separated names.
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
    HWND owner = nullptr;
    // The owner is the top-level window of the parent, or of the main window when there is no
    // parent. With neither, the dialog has no owner.
    if (m_pParentWnd && m_pParentWnd->m_hWnd) {
        owner = ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT);
    } else if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
        owner = ::GetAncestor(main->m_hWnd, GA_ROOT);
    }
    m_ofn.hwndOwner = owner;
    m_ofn.hInstance = AfxGetInstanceHandle();
    return ShellChoosers().GetOpenFileName(&m_ofn) ? IDOK : IDCANCEL;
}

const wchar_t* CFileDialog::GetStartPosition() const {
    // Null when nothing is in the buffer, so loops over the positions run zero times.
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? m_ofn.lpstrFile : nullptr;
}

std::wstring CFileDialog::GetNextPathName(const wchar_t*& position) const {
    const wchar_t* buffer = m_ofn.lpstrFile;
    const wchar_t* entry = position;
    if (!entry) return {};
    const bool multiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    // Example: for "C:\dir", NUL, "a.pst", NUL, "b.pst", NUL, NUL, the first call returns
    // C:\dir\a.pst and moves to b.pst. The second returns C:\dir\b.pst and sets position to null.
    if (entry == buffer) {
        // A single choice is one full path; several are the folder, then one name after another.
        const wchar_t* next = buffer + wcslen(buffer) + 1;
        if (!multiple || *next == L'\0') {
            position = nullptr;
            return buffer;
        }
        entry = next;
    }
    const wchar_t* next = entry + wcslen(entry) + 1;
    position = *next ? next : nullptr;
    std::wstring path = buffer;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + entry;
}
