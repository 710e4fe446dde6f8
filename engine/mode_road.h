// The road that a mode driver takes through one run: name and open the new file, then for every
// listed source open it, prepare it (mirror, collect, count), copy its folders and log it off, then
// attach the new file to the profile and log the destination off. What a mode changes on that road
// is given by its CModeRoad, so the differences between the modes stand in one place.
#pragma once

#include <string>

#include "engine/merge_host.h"

// What a folder copy knows of the source being worked on.
struct CSourceRun {
    std::wstring m_strPath;      // column 0 of the source's row
    std::wstring m_strRootPath;  // path text of the source store's top folder
};

struct CModeRoad {
    const wchar_t* m_szStartLine;         // logged before the time stamp
    const wchar_t* m_szFileStatusSuffix;  // after the source path in the file status line
    bool m_bEmptiesDuplicateMap;          // once per run, before the first source
    bool m_bAppliesDeletedItemsRule;      // drops the top-level "Deleted Items" when that option is on
    void (*m_pfnCopyFolder)(CMergeHost& page, const CSourceRun& source, const std::wstring& folderPath);
};

// Returns 1 when the run reached its end with the new file made, 0 when the new file could not be
// made, when the user stopped the run, or when no source could be read.
int RunModeRoad(CMergeHost& page, const std::wstring& outputFolder, const std::wstring& password,
                const CModeRoad& road);

// Right after a source has been opened: walks the session's primary store down to its top folder's
// lookup by path. Nothing depends on what it finds.
void CheckOpenedStore(const CDispatchDriver& session);
