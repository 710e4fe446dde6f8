// The first page: the wizard's opening page and the program's main window. It holds the source list
// that the engine reads (through theApp.m_pPstList); Add and Search fill it on worker threads of
// their own, Remove and Remove All empty it, and Next opens the options page.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "frame/image_list.h"
#include "kit/button.h"
#include "kit/progress_ctrl.h"
#include "kit/static.h"
#include "pst_list_ctrl.h"
#include "wizard_page.h"

class CFerrowickPSTFileInfoDlg;

// Path texts as the source list compares them: letters A to Z match without regard to case, every
// other character exactly.
bool IsSamePathText(const std::wstring& a, const std::wstring& b);
// Whether the text after the last "." of `fileName` is "pst" (letters A to Z in any case).
bool IsPstExtension(const std::wstring& fileName);

class CFerrowickQuillonProjDlg : public CWizardPage {
public:
    CFerrowickQuillonProjDlg();
    // Deletes the options page that this page owns.
    ~CFerrowickQuillonProjDlg() override;

    // Busy (FALSE, SW_SHOW) while a worker adds files, idle (TRUE, SW_HIDE) after: Add, Search,
    // Remove, Remove All, PST Password Pool, Next and Close follow `enable`; Stop and the progress bar
    // follow `showCmd`. The workers call it from their own threads.
    void SetBusyState(BOOL enable, int showCmd);

    // TRUE when no row of the source list has `path` in column 0 (letters A to Z matched without
    // regard to case, every other character exactly).
    BOOL IsPathNotListed(const std::wstring& path) const;
    // The file's size in bytes as decimal text, or an empty text when it cannot be read.
    std::wstring GetFileSizeText(const std::wstring& path) const;
    // Appends the full path of every file below `folder` whose extension is "pst" (letters A to Z in
    // any case) to m_arrFoundFiles, each folder searched completely before the next entry of its
    // parent; stops early when the running flag is cleared.
    void FindPstFiles(const std::wstring& folder);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    const wchar_t* CloseQuestion() const override { return L"Do you want to close the application?"; }

    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
    void OnAddFiles();
    void OnSearchFiles();
    void OnRemoveFiles();
    void OnRemoveAllFiles();
    void OnPasswordPool();
    void OnNext();
    void OnStop();

    // The workers: each takes this page and returns 1.
    static UINT AddFilesThread(LPVOID page);
    static UINT SearchFilesThread(LPVOID page);

    // Lists `path` (the k-th of a run's candidates) unless it is listed already or gone; false when
    // the running flag tells the run to end. `noticesOff` is the run's "Do not show again".
    bool AddCandidate(const std::wstring& path, int k, BOOL& noticesOff, bool nameInvalidPath);
    // "Total number of files: [n]", or an empty line when the list is empty.
    void ShowFileTotal();
    // The hint at the end of an add or search run: "Click next to continue the process.".
    void ShowNextHint();

    HICON m_hIcon;
    CBCGPButton m_btnPwdPool;
    CBCGPButton m_btnRemoveAll;
    CBCGPButton m_btnRemove;
    CBCGPButton m_btnSearch;
    CBCGPButton m_btnAdd;
    CBCGPButton m_btnClose;
    CImageList m_imageList;
    CFerrowickPSTFileInfoDlg* m_pOptionsPage = nullptr;
    std::vector<std::wstring> m_arrPasswordPool;
    std::vector<std::wstring> m_arrFoundFiles;
    CPstListCtrl m_listPstFiles;
    CBCGPStatic m_staticStatus;
    CBCGPStatic m_staticHint;
    CBCGPButton m_btnNext;
    CBCGPButton m_btnStop;
    CBCGPProgressCtrl m_progress;
};
