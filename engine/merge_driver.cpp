/*
 * Gives RunModeRoad the road for Merge: every source's tree is mirrored into the new file's top
 * folder, and each folder's items are copied through CopyFolderItemsMerge.
 */
#include "engine/merge_driver.h"

#include "engine/merge_copy.h"
#include "engine/mode_road.h"

namespace {

bool CopyMergeFolder(CMergeHost& page, const CSourceRun& source, const std::wstring& folderPath) {
    return CopyFolderItemsMerge(page, *page.m_pSourceSession, *page.m_pDestSession, folderPath, source.m_strRootPath);
}

// The two true flags empty the item key map once per run and apply the Deleted Items rule.
const CModeRoad kMergeRoad = {
    L"Merge based merging process starts:   ",
    L" is processing.",
    true,
    true,
    CopyMergeFolder,
};

}  // namespace

int MergeBasedMerge(CMergeHost& page, std::wstring outputFolder, std::wstring password) {
    return RunModeRoad(page, outputFolder, password, kMergeRoad);
}
