#include "engine/merge_copy.h"

#include "engine/folder_paths.h"
#include "engine/item_key.h"
#include "engine/md5.h"
#include "engine/rdo_wrappers.h"
#include "frame/dispatch_variant.h"

namespace {

void KeyDestinationItems(CMergeHost& page, const CDispatchDriver& destItems) {
    const CMergeSettings& settings = page.GetMergeSettings();
    const long count = CollectionCount(destItems);
    for (long i = 1; i <= count; ++i) {
        if (settings.m_bRunning == 0) return;
        try {
            CDispatchDriver item(ItemListEntry(destItems, CDispatchVariant::I4(i).Ptr()));
            std::wstring subject;
            page.m_mapItemKeys.insert_or_assign(Md5HexUpper(ItemKeyText(item, subject)), i);
        } catch (...) {
            // This item stays unkeyed.
        }
    }
}

}  // namespace

void CopyMailItem(const CDispatchDriver& item, const std::wstring& itemClass, const CDispatchDriver& destItems) {
    CDispatchDriver newItem(ItemListCreate(destItems, CDispatchVariant::Text(itemClass).Ptr()));
    ItemCopyInto(item, CDispatchVariant::Object(newItem).Ptr());
    MailItemSetFlagA(newItem, ItemGetFlagA(item));
    MailItemSetFlagB(newItem, ItemGetFlagB(item));
    ItemCommit(newItem);
}

bool CopyFolderItemsMerge(CMergeHost& page, const CDispatchDriver& sourceSession, const CDispatchDriver& destSession,
                          std::wstring folderPath, std::wstring sourceRootPath) {
    const CMergeSettings& settings = page.GetMergeSettings();
    CDispatchDriver sourceFolder(SessionFolderByPath(sourceSession, folderPath));
    CDispatchDriver sourceItems(FolderItemList(sourceFolder));
    const std::wstring sourceFolderText = FolderPathText(sourceFolder);
    const long count = CollectionCount(sourceItems);
    if (count == 0) return true;

    const std::wstring destPath = ReplaceRootPath(folderPath, sourceRootPath, PrimaryStoreRootPath(destSession));
    CDispatchDriver destFolder(SessionFolderByPath(destSession, destPath));
    CDispatchDriver destItems(FolderItemList(destFolder));
    KeyDestinationItems(page, destItems);

    for (long j = 1; j <= count; ++j) {
        if (settings.m_bRunning == 0) return false;
        try {
            CDispatchDriver item(ItemListEntry(sourceItems, CDispatchVariant::I4(j).Ptr()));
            const std::wstring itemClass = ItemClassText(item);
            std::wstring subject;
            const std::wstring key = Md5HexUpper(ItemKeyText(item, subject));
            page.m_itFoundKey = page.m_mapItemKeys.find(key);
            if (page.m_itFoundKey == page.m_mapItemKeys.end()) {
                const std::wstring status = L"Saving email: " + sourceFolderText + L"  [Sub:" + subject + L"] ";
                page.SetItemStatus(status);
                page.AppendLogRow(status);
                page.ScrollLogToLastRow();
                CopyMailItem(item, itemClass, destItems);
                if (settings.m_bRemoveDuplicates == 1) page.m_mapItemKeys.insert_or_assign(key, j);
            }
            page.StepProgress();
        } catch (...) {
            // This item is skipped, without a progress step.
        }
    }
    return true;
}
