#include "engine/mode_road.h"

#include <algorithm>
#include <utility>

#include "engine/folder_paths.h"
#include "engine/folder_walks.h"
#include "engine/join_folder_name.h"
#include "engine/made_store_check.h"
#include "engine/new_pst_name.h"
#include "engine/rdo_wrappers.h"
#include "engine/session_lifetime.h"
#include "engine/time_stamp.h"
#include "frame/dispatch_variant.h"

namespace {

constexpr DWORD kSessionPause = 2000;

CDispatchVariant TextOrMissing(const std::wstring& text) {
    return text.empty() ? CDispatchVariant::Missing() : CDispatchVariant::Text(text);
}

// Drops the path and, at the same place, its item count.
void DropTopLevelDeletedItems(CMergeHost& page, const std::wstring& sourceRoot, std::vector<long>& itemCounts) {
    std::vector<std::wstring>& paths = page.m_arrFolderPaths;
    if (paths.size() < 2) return;
    std::wstring expected = sourceRoot;
    if (expected.empty() || expected.back() != L'\\') expected += L'\\';
    expected += L"Deleted Items";
    auto found = std::find(paths.begin(), paths.end(), expected);
    if (found == paths.end()) return;
    itemCounts.erase(itemCounts.begin() + (found - paths.begin()));
    paths.erase(found);
}

// Why a source whose preparation failed is skipped, after its path in the log row.
const wchar_t* SkipReason(ESourcePath found, bool opened) {
    switch (found) {
    case ESourcePath::Missing:
        return L" skipped: the file no longer exists.";
    case ESourcePath::Folder:
        return L" skipped: the path names a folder, not a file.";
    case ESourcePath::Unreachable:
        return L" skipped: the file cannot be reached.";
    case ESourcePath::File:
        break;
    }
    return opened ? L" skipped: its folder tree could not be read."
                  : L" skipped: the file could not be opened (damaged or password protected).";
}

class CRoadRun {
public:
    CRoadRun(CMergeHost& page, const std::wstring& outputFolder, const std::wstring& password, const CModeRoad& road)
        : m_page(page), m_settings(page.GetMergeSettings()), m_password(password), m_road(road),
          m_name(SettleNewPstName(outputFolder, m_settings.m_strOutputName)) {}

    int Run() {
        Log(m_road.m_szStartLine + RunTimeStamp(m_page));
        Log(L"");
        const int sources = m_settings.m_pPstList ? m_settings.m_pPstList->GetItemCount() : 0;
        if (sources <= 0) return 1;

        if (!OpenDestination()) {
            EndSessionWithPauses(*m_page.m_pDestSession);
            return 0;
        }
        if (m_road.m_bEmptiesDuplicateMap) {
            m_page.m_mapItemKeys.clear();
            m_page.m_itFoundKey = m_page.m_mapItemKeys.end();
        }

        int skipped = 0;
        int row = 0;
        for (; row < sources && m_settings.m_bRunning != 0; ++row)
            if (!ProcessSource(row)) ++skipped;
        if (row < sources) m_bStopCutWorkShort = true;
        m_page.m_nSkippedSources = skipped;

        if (m_settings.m_bAddToProfile == 1) AttachToProfile();

        m_destHeld.ReleaseDispatch();
        EndSessionWithPauses(*m_page.m_pDestSession);
        // A run that a Stop cut short, or one in which no source could be read, has not saved what
        // was asked for. A Stop that came once every item had been handled took nothing away.
        return m_bStopCutWorkShort || skipped == sources ? 0 : 1;
    }

private:
    void Log(const std::wstring& text) { m_page.AppendLogRow(text); }

    // Every pause of the run. The first one after the logoff of a source whose file the open made
    // has let the library go of that file, which is removed then, unless it changed since the first
    // look after the open.
    void Pause() {
        m_page.Pause(kSessionPause);
        if (m_madeFileToRemove.empty()) return;
        const std::wstring path = std::exchange(m_madeFileToRemove, std::wstring());
        switch (m_page.DeleteSourceMadeByOpen(path)) {
        case EMadeRemoval::Done:
            break;
        case EMadeRemoval::Changed:
            Log(path + L" was made by the library's open and was kept, since it changed after it was made.");
            break;
        case EMadeRemoval::Failed:
            Log(path + L" was made by the library's open and could not be removed.");
            break;
        }
    }

    // Waits, logs the session off, waits again, so the library lets go of the file.
    void EndSessionWithPauses(const CDispatchDriver& session) {
        Pause();
        SessionEnd(session);
        Pause();
    }

    bool OpenDestination() {
        const std::wstring& path = m_name.m_strPath;
        Log(L"Session logon for: " + path);
        CDispatchVariant one = CDispatchVariant::I4(1);
        CDispatchVariant displayName = CDispatchVariant::Text(m_name.m_strDisplayName);
        CDispatchVariant password = TextOrMissing(m_password);
        CDispatchDriver store(SessionOpenPstStore(*m_page.m_pDestSession, path, one.Ptr(), displayName.Ptr(),
                                                  password.Ptr(), one.Ptr()));
        if (store.IsEmpty()) {
            // Nothing could be saved: say so instead of going on into an empty destination.
            Log(L"The new pst file could not be created: " + path);
            return false;
        }
        Log(L"Session logon for: " + path + L" done.");
        if (m_road.m_bBlankRowAfterDestinationOpen) Log(L"");
        switch (m_road.m_eDestination) {
        case EDestinationHold::TopFolder:
            m_destHeld = StoreTopFolder(store);
            break;
        case EDestinationHold::JoinFolders:
            m_destHeld = FolderSubfolderList(StoreTopFolder(store));
            break;
        case EDestinationHold::NoFolder:
            break;
        }
        // The item status line is cleared once per run; Merge Contacts' one call on the new store follows it.
        m_page.SetItemStatus(L"");
        if (m_road.m_eDestination == EDestinationHold::NoFolder) StoreNoArgMethod(store);
        return true;
    }

    // The folder that a source's tree is mirrored into: the new file's top folder, or (Join) a new
    // folder of the source's own below it, named with the join counter, which rises whatever the add gave.
    CDispatchDriver MirrorTarget(CSourceRun& source) {
        if (m_road.m_eDestination != EDestinationHold::JoinFolders) return m_destHeld;
        source.m_strJoinFolderName = JoinTopFolderName(m_nJoinCounter, source.m_strPath);
        CDispatchDriver joinTop(
            SubfolderListCreate(m_destHeld, source.m_strJoinFolderName, CDispatchVariant::Missing().Ptr()));
        ++m_nJoinCounter;
        return joinTop;
    }

    void SetCopyDonePosition(ECopyDonePosition when) {
        if (m_road.m_eCopyDonePosition == when) m_page.SetProgressPos(m_page.m_nTotalItems);
    }

    // Steps of one source row; false when its preparation failed and it was skipped.
    bool ProcessSource(int row) {
        CSourceRun source;
        std::vector<long> itemCounts;  // beside m_arrFolderPaths: each folder's items as counted
        source.m_strPath = m_settings.m_pPstList->GetItemText(row, 0);
        const std::wstring sizeText = m_settings.m_pPstList->GetItemText(row, 1);
        const CDispatchDriver& session = *m_page.m_pSourceSession;

        m_page.SetFileStatus(source.m_strPath + m_road.m_szFileStatusSuffix);
        Log(source.m_strPath + L" is processing...");
        Log(L"File Size(Bytes):  " + sizeText);

        Log(L"Session logon for :" + source.m_strPath);
        // The library would make a new, empty store at a path where no file is, so only an existing
        // file is passed to it; anything else goes on as a source that could not be opened.
        ESourcePath found = m_page.FindSourcePath(source.m_strPath);
        CDispatchDriver store;
        bool openMadeFile = false;
        if (found == ESourcePath::File) {
            CDispatchVariant missing = CDispatchVariant::Missing();
            store = SessionOpenPstStore(session, source.m_strPath, missing.Ptr(), missing.Ptr(), missing.Ptr(),
                                        missing.Ptr());
            // A file that went between the check and the open has vanished all the same, even when
            // the open made a new store in its place; that store goes once the library lets go of it,
            // unless it changed meanwhile (someone may save into it while later sources are copied).
            // A new file there may also be a store of the user's moved in: unless its store holds
            // only what a new one holds, it is read as the source and left as it is.
            switch (m_page.FindSourceAfterOpen(source.m_strPath)) {
            case ESourceAfterOpen::Kept:
                break;
            case ESourceAfterOpen::Made:
                if (!HoldsOnlyWhatANewStoreHolds(store)) {
                    m_page.KeepSourceFoundAfterOpen(source.m_strPath);
                    break;
                }
                openMadeFile = true;
                [[fallthrough]];
            case ESourceAfterOpen::Gone:
                store.ReleaseDispatch();
                found = ESourcePath::Missing;
                break;
            }
        }
        CheckOpenedStore(session);
        Log(L"Session logon for :" + source.m_strPath + L"done");

        const bool opened = !store.IsEmpty();
        try {
            const bool mirrors = m_road.m_eDestination != EDestinationHold::NoFolder;
            CDispatchDriver mirrorTarget = mirrors ? MirrorTarget(source) : CDispatchDriver();
            CDispatchDriver top(StoreTopFolder(store));
            if (mirrors) {
                Log(L"Copying folder structure to destination pst file.");
                MirrorFolderTree(m_page, top, mirrorTarget);
                Log(L"Copying folder structure to destination pst file done.");
                mirrorTarget.ReleaseDispatch();
            }
            source.m_strRootPath = FolderPathText(top);
            store.ReleaseDispatch();
            m_page.m_arrFolderPaths.clear();
            m_page.m_nTotalItems = 0;
            Log(L"Finding total number of email items in source pst file.");
            m_page.m_nTotalItems = CollectFolderPaths(m_page, top, 1, &itemCounts);
            Log(L"Total number of emails found in source pst file: " + std::to_wstring(m_page.m_nTotalItems));
        } catch (...) {
            // The source is skipped; the log names it and says why, so the report shows it.
            Log(source.m_strPath + SkipReason(found, opened));
            Pause();
            SessionEnd(session);
            // Every run pauses again before its end (at the latest before the new file's logoff).
            if (openMadeFile) m_madeFileToRemove = source.m_strPath;
            return false;
        }

        Log(L"Finding total number of email items in source pst file done.");
        m_page.SetProgressRange(m_page.m_nTotalItems);
        m_page.SetProgressPos(0);
        m_page.SetProgressStep(1);

        if (m_road.m_bAppliesDeletedItemsRule && m_settings.m_bExcludeDeletedItems == 1)
            DropTopLevelDeletedItems(m_page, source.m_strRootPath, itemCounts);

        Log(L"Copying emails item from source file to destination pst file.");
        const size_t folders = m_page.m_arrFolderPaths.size();
        size_t i = 0;
        for (; i < folders && m_settings.m_bRunning != 0; ++i)
            if (!m_road.m_pfnCopyFolder(m_page, source, m_page.m_arrFolderPaths[i])) m_bStopCutWorkShort = true;
        // Folders that the Stop kept the loop from reaching took nothing away if they hold no items.
        if (std::any_of(itemCounts.begin() + std::ptrdiff_t(std::min(i, itemCounts.size())), itemCounts.end(),
                        [](long items) { return items > 0; }))
            m_bStopCutWorkShort = true;

        SetCopyDonePosition(ECopyDonePosition::BeforeCopyDoneRow);
        Log(L"Copying emails item from source file to destination pst file done.");
        SetCopyDonePosition(ECopyDonePosition::AfterCopyDoneRow);
        EndSessionWithPauses(session);

        Log(source.m_strPath + L" processing completed...");
        Log(L"");
        m_page.ScrollLogToLastRow();
        if (m_road.m_bSetsPositionAtSourceEnd) m_page.SetProgressPos(m_page.m_nTotalItems);
        return true;
    }

    void AttachToProfile() {
        if (m_road.m_bLogsProfileSessionRows) Log(L"Creating profile session....");
        CDispatchDriver* profile = nullptr;
        const bool created = CreateSession(m_page, profile);
        if (m_road.m_bLogsProfileSessionRows) Log(L"Creating profile session done....");
        if (created) {
            const std::wstring& path = m_name.m_strPath;
            Log(L"Attaching resultant pst file: " + path + L" in MS Outlook Profile");
            if (m_road.m_bLogsProfileLogonRows) Log(L"Logon to profile session....");
            CDispatchVariant missing = CDispatchVariant::Missing();
            CDispatchVariant profileName = CDispatchVariant::Text(m_page.m_strProfileName);
            CDispatchVariant password = TextOrMissing(m_password);
            SessionOpenProfile(*profile, profileName.Ptr(), password.Ptr(), missing.Ptr(), missing.Ptr(), missing.Ptr(),
                               missing.Ptr());
            CDispatchDriver stores;
            if (m_road.m_bTakesStoresBeforeLogonDone) stores = SessionStoreList(*profile);
            if (m_road.m_bLogsProfileLogonRows) Log(L"Logon to profile session done....");
            if (!m_road.m_bTakesStoresBeforeLogonDone) stores = SessionStoreList(*profile);
            CDispatchVariant one = CDispatchVariant::I4(1);
            CDispatchVariant displayName = CDispatchVariant::Text(m_name.m_strDisplayName);
            if (!m_password.empty()) {
                CDispatchVariant intOne = CDispatchVariant::Int(1);
                StoreListAttachPstWithPassword(stores, path, one.Ptr(), displayName.Ptr(), password.Ptr(), intOne.Ptr(),
                                               one.Ptr());
            } else {
                StoreListAttachPst(stores, path, one.Ptr(), displayName.Ptr());
            }
            stores.ReleaseDispatch();
            EndSessionWithPauses(*profile);
            Log(L"Attaching resultant pst file in MS outlook profile done.");
            Log(L"");
        }
        DeleteDispatchDriver(profile);
    }

    CMergeHost& m_page;
    CMergeSettings& m_settings;
    const std::wstring& m_password;
    const CModeRoad& m_road;
    const CNewPstName m_name;
    CDispatchDriver m_destHeld;  // what m_road.m_eDestination says, from the open to the logoff
    std::wstring m_madeFileToRemove;  // a skipped source's path, where its open made a new store
    int m_nJoinCounter = 0;
    // A source not reached, or a folder or item pass ended by the flag with counted items unhandled.
    bool m_bStopCutWorkShort = false;
};

}  // namespace

void CheckOpenedStore(const CDispatchDriver& session) {
    CDispatchDriver found(SessionFolderByPath(session, PrimaryStoreRootPath(session)));
}

int RunModeRoad(CMergeHost& page, const std::wstring& outputFolder, const std::wstring& password,
                const CModeRoad& road) {
    return CRoadRun(page, outputFolder, password, road).Run();
}
