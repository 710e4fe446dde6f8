/*
 * Runs one whole merge on a worker thread. It sets the running flag, starts COM in a
 * single-threaded apartment, and creates the source and destination sessions. It then runs the
 * driver for the chosen mode and finishes through EndRun. Each early failure deletes the sessions
 * made so far, clears the flag, uninitializes COM and shows a message before leaving the page.
 * EndRun deletes the sessions and ends COM before it logs the closing rows, writes the report and
 * shows the result.
 */
#include "engine/merge_worker.h"

#include <string>

#include "engine/contacts_driver.h"
#include "engine/join_driver.h"
#include "engine/merge_driver.h"
#include "engine/rdo_wrappers.h"
#include "engine/report_file.h"
#include "engine/session_lifetime.h"
#include "engine/time_stamp.h"

namespace {

// The member is nulled after the delete, so the host never keeps a pointer to a deleted session.
void DeleteSession(CDispatchDriver*& session) {
    DeleteDispatchDriver(session);
    session = nullptr;
}

// The source session's profile list supplies the default profile's name; the attach step at the
// run's end logs on with it.
std::wstring DefaultProfileName(const CDispatchDriver& session) {
    CDispatchDriver profiles(SessionProfileList(session));
    return ProfileListDefaultName(profiles);
}

// For example, C:\out gains a backslash before the fixed name, the stamp and .txt are appended; a
// folder already ending in a backslash is used as it is.
std::wstring ReportPath(const std::wstring& folder, const std::wstring& stamp) {
    std::wstring path = folder;
    if (path.empty() || path.back() != L'\\') path += L'\\';
    return path + L"Ferow_Quillon" + stamp + L".txt";
}

// With 2 skipped sources, a second paragraph beginning "2 of the selected PST files" is added; a
// count of 0 adds nothing.
std::wstring CompletionMessage(int skippedSources) {
    std::wstring text = L"Merging process for selected PST files has been completed successfully.";
    if (skippedSources > 0)
        text += L"\n\n" + std::to_wstring(skippedSources) +
                L" of the selected PST files could not be read and were skipped; the report names them.";
    return text;
}

// Steps 9 and 10: the clean-up and the run's end, in its completed or its aborted form.
UINT EndRun(CMergeHost& page, const std::wstring& folder, bool completed) {
    CMergeSettings& settings = page.GetMergeSettings();
    page.SetItemStatus(L"");
    page.ClearHint();
    // The sessions are deleted and the running flag is cleared before the message box, so nothing
    // of the run is held while the user reads it.
    DeleteSession(page.m_pSourceSession);
    DeleteSession(page.m_pDestSession);
    settings.m_bRunning = 0;
    page.SetBusyState(TRUE, SW_HIDE);
    // Pairs with the CoInitializeEx at the start of MergeWorkerThread.
    CoUninitialize();

    const std::wstring line = completed ? L"Merging for selected PST files has been completed successfully.     "
                                        : L"Saving process aborted.     ";
    page.SetFileStatus(line);
    // One stamp ends the log row and also names the report file, so the two carry the same time.
    const std::wstring stamp = RunTimeStamp(page);
    page.AppendLogRow(line + stamp);
    page.AppendLogRow(L"");
    if (completed) page.ScrollLogToLastRow();
    WriteReportFile(page, ReportPath(folder, stamp));
    page.ShowMessage(completed ? CompletionMessage(page.m_nSkippedSources) : L"Saving process aborted.");
    page.OnHome();
    return completed ? 1 : 0;
}

}  // namespace

UINT MergeWorkerThread(LPVOID pParam) {
    CMergeHost& page = *static_cast<CMergeHost*>(pParam);
    CMergeSettings& settings = page.GetMergeSettings();
    // Set first, so the drivers' loops, which run only while the flag is nonzero, see a live run.
    settings.m_bRunning = 1;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    if (!CreateSession(page, page.m_pSourceSession)) {
        DeleteSession(page.m_pSourceSession);
        CoUninitialize();
        settings.m_bRunning = 0;
        page.ShowMessage(L"Please register redemtion.dll to continue the saving process.");
        page.CloseAndShowFirstPage();
        return 0;
    }
    // An empty version text from the source session is taken to mean the mail client is missing or
    // not set up.
    if (SessionVersionText(*page.m_pSourceSession).empty()) {
        DeleteSession(page.m_pSourceSession);
        CoUninitialize();
        settings.m_bRunning = 0;
        page.ShowMessage(L"Please install MS Outlook(2000,2003,2007 or higher version) and configured it properly on "
                         L"your system to run application.");
        page.CloseAndShowFirstPage();
        return 0;
    }
    if (!CreateSession(page, page.m_pDestSession)) {
        settings.m_bRunning = 0;
        DeleteSession(page.m_pSourceSession);
        DeleteSession(page.m_pDestSession);
        page.ShowMessage(L"Please register redemption64.dll to continue the saving process.");
        page.OnHome();
        CoUninitialize();
        return 0;
    }
    if (settings.m_bAddToProfile == 1) page.m_strProfileName = DefaultProfileName(*page.m_pSourceSession);

    const std::wstring folder = settings.m_strOutputFolder;
    page.SetBusyState(FALSE, SW_SHOW);
    // Reset here so that a run which ends before any source is read does not report a skip count
    // left from an earlier run.
    page.m_nSkippedSources = 0;

    // Each test reads the mode anew; a value outside 1 to 3 runs no driver.
    bool completed = true;
    if (settings.m_nMergeMode == MODE_JOIN && JoinBasedMerge(page, folder, settings.m_strNewPstPassword) == 0)
        completed = false;
    if (settings.m_nMergeMode == MODE_MERGE && MergeBasedMerge(page, folder, settings.m_strNewPstPassword) == 0)
        completed = false;
    if (settings.m_nMergeMode == MODE_MERGE_CONTACTS && MergeContacts(page, folder, settings.m_strNewPstPassword) == 0)
        completed = false;
    // A mode outside 1 to 3 still reaches EndRun with completed true.
    return EndRun(page, folder, completed);
}
