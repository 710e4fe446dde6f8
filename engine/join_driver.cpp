#include "engine/join_driver.h"

#include "engine/join_copy.h"
#include "engine/mode_road.h"

namespace {

bool CopyJoinFolder(CMergeHost& page, const CSourceRun& source, const std::wstring& folderPath) {
    return CopyFolderItemsJoin(page, *page.m_pSourceSession, *page.m_pDestSession, folderPath, source.m_strRootPath,
                               source.m_strJoinFolderName);
}

const CModeRoad kJoinRoad = {
    .m_szStartLine = L"Join based merging process starts:   ",
    .m_szFileStatusSuffix = L" is processing...",
    .m_bEmptiesDuplicateMap = false,
    .m_bAppliesDeletedItemsRule = true,
    .m_pfnCopyFolder = CopyJoinFolder,
    .m_eDestination = EDestinationHold::JoinFolders,
    .m_bBlankRowAfterDestinationOpen = true,
    .m_eCopyDonePosition = ECopyDonePosition::AfterCopyDoneRow,
    .m_bSetsPositionAtSourceEnd = false,
    .m_bLogsProfileSessionRows = false,
    .m_bLogsProfileLogonRows = true,
    .m_bTakesStoresBeforeLogonDone = true,
};

}  // namespace

int JoinBasedMerge(CMergeHost& page, std::wstring outputFolder, std::wstring password) {
    return RunModeRoad(page, outputFolder, password, kJoinRoad);
}
