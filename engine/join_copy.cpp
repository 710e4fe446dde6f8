#include "engine/join_copy.h"

#include "engine/folder_paths.h"
#include "engine/merge_copy.h"
#include "engine/rdo_wrappers.h"
#include "engine/saving_status.h"
#include "frame/dispatch_variant.h"

bool CopyFolderItemsJoin(CMergeHost& page, const CDispatchDriver& sourceSession, const CDispatchDriver& destSession,
                         std::wstring folderPath, std::wstring sourceRootPath, std::wstring joinTopFolderName) {
    const CMergeSettings& settings = page.GetMergeSettings();
    CDispatchDriver sourceItems(FolderItemList(SessionFolderByPath(sourceSession, folderPath)));
    const long count = CollectionCount(sourceItems);
    if (count == 0) return true;

    const std::wstring newRoot = PrimaryStoreRootPath(destSession) + L"\\" + joinTopFolderName;
    const std::wstring destPath = ReplaceRootPath(folderPath, sourceRootPath, newRoot);
    CDispatchDriver destItems(FolderItemList(SessionFolderByPath(destSession, destPath)));

    for (long i = 1; i <= count; ++i) {
        if (settings.m_bRunning == 0) return false;
        try {
            CDispatchDriver item(ItemListEntry(sourceItems, CDispatchVariant::I4(i).Ptr()));
            const std::wstring itemClass = ItemClassText(item);
            AnnounceItem(page, SavingItemStatus(i, count, ObjectDefaultText(item)));
            CopyMailItem(item, itemClass, destItems);
        } catch (...) {
            // This item is skipped, without a progress step.
            continue;
        }
        page.StepProgress();
    }
    return true;
}
