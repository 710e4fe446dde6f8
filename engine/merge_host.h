// The engine's host: the operations and the storage that the progress page gives a run. The engine
// calls every operation from its own thread.
#pragma once

#include <windows.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "engine/merge_settings.h"
#include "engine/source_path_watch.h"
#include "frame/dispatch_driver.h"

class CMergeHost {
public:
    virtual ~CMergeHost() = default;

    // The merge settings record of the application.
    virtual CMergeSettings& GetMergeSettings() = 0;

    // Log list: a new last row with text in column 0 (empty text: a blank separator row).
    virtual void AppendLogRow(const std::wstring& text) = 0;
    // When the log has rows, bring the last one fully into view.
    virtual void ScrollLogToLastRow() = 0;
    virtual int GetLogRowCount() = 0;
    virtual std::wstring GetLogRowText(int row) = 0;

    virtual void SetFileStatus(const std::wstring& text) = 0;
    virtual void SetItemStatus(const std::wstring& text) = 0;
    virtual void ClearHint() = 0;

    // Progress bar: 32-bit range 0..upper, position, step, one step.
    virtual void SetProgressRange(int upper) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void SetProgressStep(int step) = 0;
    virtual void StepProgress() = 0;

    // Enables or disables Home, Back and Close; shows or hides Stop and the progress bar.
    virtual void SetBusyState(BOOL bEnable, int nCmdShow) = 0;
    virtual void OnHome() = 0;
    // Ends the page's dialog (hiding it) and shows the first page.
    virtual void CloseAndShowFirstPage() = 0;
    // A message box owned by the page, captioned "storejoiner", information icon, OK; returns when dismissed.
    virtual void ShowMessage(const std::wstring& text) = 0;

    // The engine's pauses between library steps (2000 ms in a run).
    virtual void Pause(DWORD milliseconds) = 0;
    // The local time now; false when it cannot be formed.
    virtual bool GetLocalTimeNow(std::tm& now) = 0;

    // Binds a new, empty dispatch object to a new "Redemption.RDOSession" object; false when that
    // fails. The page keeps this default; tests put their library doubles here.
    virtual bool CreateRedemptionSession(CDispatchDriver& session);
    // What is at a source path now, as the file system says. The page keeps these three defaults;
    // tests whose library doubles hold their files in memory answer for those files here.
    virtual ESourcePath FindSourcePath(const std::wstring& path);
    // Once the library's open of a path that FindSourcePath found as a file has returned: what is
    // there now, against what that check found (Kept when the check was not the default's). Made
    // names a file that the open may have made; it is watched until one of the two calls below.
    virtual ESourceAfterOpen FindSourceAfterOpen(const std::wstring& path);
    // Once the library has let go of a file found Made whose store proved to be a new one: deletes
    // that file, if it is still the one there and as it was (identity, size, last-write time) when
    // FindSourceAfterOpen found it.
    virtual EMadeRemoval DeleteSourceMadeByOpen(const std::wstring& path);
    // A file found Made whose store holds something is the user's: it is left as it is.
    void KeepSourceFoundAfterOpen(const std::wstring& path);

    // Storage that belongs to the engine during a run.
    CDispatchDriver* m_pSourceSession = nullptr;
    CDispatchDriver* m_pDestSession = nullptr;
    std::wstring m_strProfileName;
    long m_nTotalItems = 0;
    std::vector<std::wstring> m_arrFolderPaths;
    std::map<std::wstring, long> m_mapItemKeys;
    std::map<std::wstring, long>::iterator m_itFoundKey = m_mapItemKeys.end();
    // Sources whose preparation failed in the last run, so the run's end can say so.
    int m_nSkippedSources = 0;

private:
    CSourcePathWatch m_sourcePathWatch;
};
