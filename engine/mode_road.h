// The road that a mode driver takes through one run: name and open the new file, then for every
// listed source open it, prepare it (mirror, collect, count), copy its folders and log it off, then
// attach the new file to the profile and log the destination off. What a mode changes on that road
// is given by its CModeRoad, so the differences between the modes stand in one place.
#pragma once

#include <string>

#include "engine/merge_host.h"

// What a folder copy knows of the source being worked on.
struct CSourceRun {
    std::wstring m_strPath;            // column 0 of the source's row
    std::wstring m_strRootPath;        // path text of the source store's top folder
    std::wstring m_strJoinFolderName;  // Join only: the source's own folder below the new file's top folder
};

// What the run holds of the new file, and so where a source's folder tree is mirrored to.
enum class EDestinationHold {
    TopFolder,      // the top folder; every source is mirrored into it
    JoinFolders,    // the top folder's subfolders; every source gets a new folder of its own to be mirrored into
    NoFolder,       // nothing: the store gets one no-argument call, and no tree is mirrored
};

// Where, next to the row "Copying emails item ... done.", a source's progress bar is set to its
// item total, besides the setting at the source's end (m_bSetsPositionAtSourceEnd).
enum class ECopyDonePosition {
    None,
    AfterCopyDoneRow,   // right after that row, before the logoff
    BeforeCopyDoneRow,  // right before that row
};

// The members after m_pfnCopyFolder default to what Merge does.
struct CModeRoad {
    const wchar_t* m_szStartLine;         // logged before the time stamp
    const wchar_t* m_szFileStatusSuffix;  // after the source path in the file status line
    bool m_bEmptiesDuplicateMap;          // once per run, before the first source
    bool m_bAppliesDeletedItemsRule;      // drops the top-level "Deleted Items" when that option is on
    // False when a Stop ended the folder's item pass before every item had been handled.
    bool (*m_pfnCopyFolder)(CMergeHost& page, const CSourceRun& source, const std::wstring& folderPath);
    EDestinationHold m_eDestination = EDestinationHold::TopFolder;
    bool m_bBlankRowAfterDestinationOpen = false;
    ECopyDonePosition m_eCopyDonePosition = ECopyDonePosition::None;
    bool m_bSetsPositionAtSourceEnd = true;  // after the source's closing rows
    // The attach step: "Creating profile session...." and its done row; the two logon rows; whether
    // the profile's stores are taken before the logon's done row rather than after it.
    bool m_bLogsProfileSessionRows = true;
    bool m_bLogsProfileLogonRows = true;
    bool m_bTakesStoresBeforeLogonDone = false;
};

// Returns 1 when the run reached its end with the new file made, 0 when the new file could not be
// made, when a Stop left work undone (a source not reached, or a folder or item pass that ended with
// counted items still unhandled), or when no source could be read. A Stop after the last source's
// items were all handled is not counted against the run, even when folders without items were left.
int RunModeRoad(CMergeHost& page, const std::wstring& outputFolder, const std::wstring& password,
                const CModeRoad& road);

// Right after a source has been opened: walks the session's primary store down to its top folder's
// lookup by path. Nothing depends on what it finds.
void CheckOpenedStore(const CDispatchDriver& session);
