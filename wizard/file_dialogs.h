// The shell's two choosers that the wizard shows: the open-file dialog and the folder browser. Both
// go through one replaceable entry, so that tests can answer them in place of a user.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

class CWnd;

class IShellChoosers {
public:
    virtual ~IShellChoosers() = default;
    // As GetOpenFileNameW.
    virtual BOOL GetOpenFileName(OPENFILENAMEW* ofn) = 0;
    // As SHBrowseForFolderW: the chosen item (the caller frees it with the shell's allocator), or null.
    virtual PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW* info) = 0;
};

// The choosers in use: the shell's own unless a test has put others in place.
IShellChoosers& ShellChoosers();
// Puts `choosers` in place; nullptr puts the shell's own back.
void SetShellChoosers(IShellChoosers* choosers);

// The framework's open-file dialog in open mode, Explorer style. The caller may give m_ofn a file-name
// buffer of its own before DoModal; with OFN_ALLOWMULTISELECT the selection is walked path by path.
class CFileDialog {
public:
    // `filter`: pairs of description and pattern, each ended by '|', the whole ended by another '|'.
    // Without `parent` the program's main window owns the dialog.
    CFileDialog(const wchar_t* defaultExt, DWORD flags, const wchar_t* filter, CWnd* parent = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user confirmed a choice, IDCANCEL otherwise (also when the dialog failed).
    INT_PTR DoModal();

    // The first path of the selection, or null when there is none.
    const wchar_t* GetStartPosition() const;
    // The path at `position`; moves `position` to the next one, or to null after the last.
    std::wstring GetNextPathName(const wchar_t*& position) const;

    OPENFILENAMEW m_ofn{};

private:
    std::wstring m_strDefaultExt;
    std::wstring m_strFilter;  // '|' turned into the zeros that the dialog expects
    std::vector<wchar_t> m_fileName;  // used when the caller gives no buffer
    CWnd* m_pParentWnd;
};
