// The progress page: the third wizard page. It starts the merge engine on a worker thread when it
// initialises and is the engine's host: log list, status lines, progress bar, busy state, Home.
//
// From the engine's start until its last call into the page (OnHome at the end of a run, or
// CloseAndShowFirstPage after an early failure) the engine holds the page: Back and Close refuse,
// Home does nothing, and the page object must not be deleted. At that last call the page closes the
// message boxes its handlers still show, since they speak of a run that is over. Its owner gives it
// up through Discard, which defers the deletion until that last call and until no handler of the
// page is running (a box's modal loop included).
#pragma once

#include <atomic>

#include "engine/merge_host.h"
#include "frame/list_ctrl.h"
#include "kit/button.h"
#include "kit/progress_ctrl.h"
#include "kit/static.h"
#include "wizard_page.h"

class CFerrowickMergeDesDlg : public CWizardPage, public CMergeHost {
public:
    // `parent`: the options page, which owns this page.
    explicit CFerrowickMergeDesDlg(CWnd* parent);

    // Deletes `page` (null is ignored), or, while its engine holds it or one of its handlers runs, hides
    // it, frees its window from its owner's (so that the owner may go first) and deletes it from the
    // message loop once the engine's last call is made and the handlers have returned.
    static void Discard(CFerrowickMergeDesDlg* page);
    // From the engine's start until its last call into this page. Read and written on the page's thread.
    bool IsHeldByEngine() const { return m_bHeldByEngine; }

    // Host interface; the engine calls it from its own thread.
    CMergeSettings& GetMergeSettings() override;
    void AppendLogRow(const std::wstring& text) override;
    void ScrollLogToLastRow() override;
    int GetLogRowCount() override;
    std::wstring GetLogRowText(int row) override;
    void SetFileStatus(const std::wstring& text) override;
    void SetItemStatus(const std::wstring& text) override;
    void ClearHint() override;
    void SetProgressRange(int upper) override;
    void SetProgressPos(int pos) override;
    void SetProgressStep(int step) override;
    void StepProgress() override;
    void SetBusyState(BOOL bEnable, int nCmdShow) override;
    void OnHome() override;
    void CloseAndShowFirstPage() override;
    void ShowMessage(const std::wstring& text) override;
    void Pause(DWORD milliseconds) override;
    bool GetLocalTimeNow(std::tm& now) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    // Counts the handlers running on the page's stack, so that a given-up page waits for them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool RefuseClose() override;

    void OnBack();
    void OnStop();
    void OnHomeClicked();
    LRESULT OnLastCallFromEngine(WPARAM, LPARAM);

    CBCGPButton m_btnClose;
    CBCGPButton m_btnBack;
    CBCGPButton m_btnHome;
    CBCGPStatic m_staticHint;
    CBCGPProgressCtrl m_progress;
    CBCGPStatic m_staticItemStatus;
    CBCGPButton m_btnStop;
    CListCtrl m_listLog;
    CBCGPStatic m_staticFileStatus;

private:
    bool RefuseWhileRunning();
    // Ends the page's dialog (hiding it) and shows the owner of its owner, the first page.
    void GoHome();
    // The engine's last call, on the page's thread: the engine lets go of the page here.
    void ReleaseFromEngine();
    // Ends the message boxes owned by the page on its own thread (the refusals and the Stop question).
    void CloseOwnMessageBoxes() const;
    // Deletes the given-up page, which its engine has let go of, from the message loop as soon as no
    // handler of it is running.
    void DeleteWhenFree();
    static void CALLBACK DeleteDiscardedPage(HWND hwnd, UINT, UINT_PTR timerId, DWORD);

    bool m_bHeldByEngine = false;
    std::atomic<bool> m_bDiscarded{false};
    int m_nHandlerDepth = 0;  // messages of the page being handled on its thread, nested ones included
};
