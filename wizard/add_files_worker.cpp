// "Add PST files": the open-file dialog on a worker thread, then the add step for each chosen path.
// The add step is shared with the search worker.
#include <io.h>

#include <algorithm>
#include <vector>

#include "file_dialogs.h"
#include "first_page.h"
#include "kit/message_box.h"
#include "storejoiner_app.h"

namespace {

// The open-file dialog's file-name buffer: room for a very large multiple selection.
constexpr DWORD kSelectionCapacity = 2610001;

const wchar_t kInvalidFile[] = L"Selected pst file is not valid.";

wchar_t FoldAsciiLetter(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The dialog may give a path with two backslashes after the drive (a choice in a drive's root).
std::wstring NormalisePath(std::wstring path) {
    for (size_t at = 0; (at = path.find(L":\\\\", at)) != std::wstring::npos; at += 2) path.erase(at + 1, 1);
    return path;
}

}  // namespace

bool IsSamePathText(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return FoldAsciiLetter(x) == FoldAsciiLetter(y);
           });
}

bool IsPstExtension(const std::wstring& fileName) {
    const size_t dot = fileName.rfind(L'.');
    return dot != std::wstring::npos && IsSamePathText(fileName.substr(dot + 1), L"pst");
}

BOOL CFerrowickQuillonProjDlg::IsPathNotListed(const std::wstring& path) const {
    BOOL notListed = TRUE;
    const int count = m_listPstFiles.GetItemCount();
    for (int row = 0; row < count; ++row)
        if (IsSamePathText(m_listPstFiles.GetItemText(row, 0), path)) notListed = FALSE;
    return notListed;
}

std::wstring CFerrowickQuillonProjDlg::GetFileSizeText(const std::wstring& path) const {
    WIN32_FIND_DATAW data;
    HANDLE found = ::FindFirstFileW(path.c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return {};
    ::FindClose(found);
    const ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) + data.nFileSizeLow;
    return std::to_wstring(static_cast<long long>(size));
}

bool CFerrowickQuillonProjDlg::AddCandidate(const std::wstring& path, int k, BOOL& noticesOff, bool nameInvalidPath) {
    if (!IsPathNotListed(path)) {
        if (!noticesOff) {
            // No owner: the main window (this page) owns the box.
            BOOL doNotShowAgain = FALSE;
            if (BCGPMessageBox(nullptr, (path + L" already exist in the list.").c_str(), kProductTitle,
                               MB_ICONINFORMATION | MB_OK, L"Do not show again", &doNotShowAgain) == IDOK &&
                doNotShowAgain)
                noticesOff = TRUE;
        }
        return true;
    }
    if (theApp.m_bRunning == 0) return false;
    if (::_waccess(path.c_str(), 0) != 0) {
        ShowPageMessage(nameInvalidPath ? (path + L"\n" + kInvalidFile).c_str() : kInvalidFile);
        return true;
    }
    const int row = m_listPstFiles.GetItemCount();
    const std::wstring size = GetFileSizeText(path);
    m_listPstFiles.InsertItem(row, path.c_str());
    m_staticStatus.SetWindowText(path.c_str());
    m_listPstFiles.SetItemText(row, 1, size.c_str());
    if (k > 1) {
        m_progress.ShowWindow(SW_SHOW);
        m_progress.SetPos(k);
    }
    m_listPstFiles.EnsureVisible(row, FALSE);
    return true;
}

UINT CFerrowickQuillonProjDlg::AddFilesThread(LPVOID param) {
    auto* page = static_cast<CFerrowickQuillonProjDlg*>(param);
    // No parent: the main window (the first page) owns the dialog.
    CFileDialog dialog(L"pst", OFN_ALLOWMULTISELECT, L"PST File(s) (*.pst)|*.pst||");
    std::vector<wchar_t> selection(kSelectionCapacity);  // all zeros: the name box opens empty
    dialog.m_ofn.lpstrFile = selection.data();
    dialog.m_ofn.nMaxFile = kSelectionCapacity;

    if (dialog.DoModal() == IDOK) {
        theApp.m_bRunning = 1;
        page->SetBusyState(FALSE, SW_SHOW);
        int n = 0;
        for (const wchar_t* position = dialog.GetStartPosition(); position; ++n) dialog.GetNextPathName(position);
        page->m_progress.SetRange32(0, n);
        page->m_progress.SetPos(0);

        BOOL noticesOff = FALSE;
        int k = 0;
        for (const wchar_t* position = dialog.GetStartPosition(); position;) {
            const std::wstring path = NormalisePath(dialog.GetNextPathName(position));
            if (!page->AddCandidate(path, ++k, noticesOff, false)) break;
        }
    }

    page->SetBusyState(TRUE, SW_HIDE);
    theApp.m_bRunning = 0;
    page->ShowNextHint();
    page->ShowFileTotal();
    return 1;
}
