#include "engine/contacts_driver.h"

#include "engine/contacts_copy.h"
#include "engine/mode_road.h"

namespace {

bool CopyContactsFolder(CMergeHost& page, const CSourceRun& source, const std::wstring& folderPath) {
    return CopyContactItems(page, *page.m_pSourceSession, *page.m_pDestSession, folderPath, source.m_strRootPath);
}

const CModeRoad kContactsRoad = {
    .m_szStartLine = L"Merge contact based merging process starts:   ",
    .m_szFileStatusSuffix = L" is processing.",
    .m_bEmptiesDuplicateMap = false,
    .m_bAppliesDeletedItemsRule = false,
    .m_pfnCopyFolder = CopyContactsFolder,
    .m_eDestination = EDestinationHold::NoFolder,
    .m_bBlankRowAfterDestinationOpen = false,
    .m_eCopyDonePosition = ECopyDonePosition::BeforeCopyDoneRow,
    .m_bSetsPositionAtSourceEnd = true,
    .m_bLogsProfileSessionRows = true,
    .m_bLogsProfileLogonRows = false,
    .m_bTakesStoresBeforeLogonDone = false,
};

}  // namespace

int MergeContacts(CMergeHost& page, std::wstring outputFolder, std::wstring password) {
    return RunModeRoad(page, outputFolder, password, kContactsRoad);
}
