// "Search PST files": the folder browser on a worker thread, a recursive search of the chosen folder
// for files whose extension is "pst", then the add step for each file found.
#include <shlobj.h>
#include <shlwapi.h>

#include <cwctype>
#include <memory>

#include "file_dialogs.h"
#include "first_page.h"
#include "storejoiner_app.h"

namespace {

// The folder buffer of the browser: the chosen folder's path.
constexpr size_t kFolderCapacity = 520;

std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// A drive's root already ends in a backslash; a second one would make a path that no list row matches.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    return folder + (!folder.empty() && folder.back() == L'\\' ? L"" : L"\\") + name;
}

struct FindCloser {
    void operator()(HANDLE search) const { ::FindClose(search); }
};

}  // namespace

void CFerrowickQuillonProjDlg::FindPstFiles(const std::wstring& folder) {
    try {
        WIN32_FIND_DATAW entry;
        HANDLE first = ::FindFirstFileW(JoinPath(folder, L"*.*").c_str(), &entry);
        if (first == INVALID_HANDLE_VALUE) return;
        std::unique_ptr<void, FindCloser> search(first);
        for (BOOL found = TRUE; found && theApp.m_bRunning != 0; found = ::FindNextFileW(first, &entry)) {
            const std::wstring name = entry.cFileName;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (name != L"." && name != L"..") FindPstFiles(JoinPath(folder, name));
            } else if (IsPstExtension(name)) {
                m_arrFoundFiles.push_back(JoinPath(folder, name));
            }
        }
    } catch (...) {
        // This folder's search ends here; what was found so far stays.
    }
}

UINT CFerrowickQuillonProjDlg::SearchFilesThread(LPVOID param) {
    auto* page = static_cast<CFerrowickQuillonProjDlg*>(param);
    theApp.m_bRunning = 1;
    IMalloc* shellAllocator = nullptr;
    if (SUCCEEDED(::SHGetMalloc(&shellAllocator)) && shellAllocator) {
        wchar_t folder[kFolderCapacity] = {};
        BROWSEINFOW browse{};
        browse.hwndOwner = page->m_hWnd;
        browse.pidlRoot = nullptr;
        browse.pszDisplayName = folder;
        browse.lpszTitle = L"Select folder to search PST file(s)";
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
        if (PIDLIST_ABSOLUTE chosen = ShellChoosers().BrowseForFolder(&browse)) {
            const BOOL converted = ::SHGetPathFromIDListW(chosen, folder);
            const std::wstring path = Trimmed(folder);
            if (converted && ::PathIsDirectoryW(path.c_str())) {
                page->SetBusyState(FALSE, SW_SHOW);
                page->FindPstFiles(path);
                const int n = static_cast<int>(page->m_arrFoundFiles.size());
                page->m_progress.SetRange32(0, n);
                page->m_progress.SetPos(0);
                BOOL noticesOff = FALSE;
                for (int k = 1; k <= n; ++k)
                    if (!page->AddCandidate(page->m_arrFoundFiles[k - 1], k, noticesOff, true)) break;
                theApp.m_bRunning = 0;
                page->SetBusyState(TRUE, SW_HIDE);
                page->ShowFileTotal();
                page->ShowNextHint();
            }
            shellAllocator->Free(chosen);
        }
        shellAllocator->Release();
    }
    theApp.m_bRunning = 0;
    return 1;
}
