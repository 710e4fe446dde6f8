// The progress page: the third wizard page. It starts the merge engine on a worker thread when it
// initialises and is the engine's host: log list, status lines, progress bar, busy state, Home.
#pragma once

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
    bool RefuseClose() override;

    void OnBack();
    void OnStop();
    LRESULT OnHomeFromEngine(WPARAM, LPARAM);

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
};
