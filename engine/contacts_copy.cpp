#include "engine/contacts_copy.h"

#include "engine/folder_paths.h"
#include "engine/rdo_wrappers.h"
#include "engine/saving_status.h"
#include "frame/dispatch_variant.h"

namespace {

bool SameClass(const std::wstring& itemClass, const wchar_t* copiedClass) {
    return CompareStringOrdinal(itemClass.c_str(), int(itemClass.size()), copiedClass, -1, TRUE) == CSTR_EQUAL;
}

// How a new item of each copied kind takes its flags and is saved.
struct CNewItemKind {
    void (*m_pfnSetFlagA)(const CDispatchDriver& item, BOOL value);
    void (*m_pfnSetFlagB)(const CDispatchDriver& item, BOOL value);
    void (*m_pfnSave)(const CDispatchDriver& item);
};

// The contact's save is made once, directly: its failure reaches the item's guard.
void SaveOnce(const CDispatchDriver& item) {
    item.InvokeHelper(kDispidItemSave, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

const CNewItemKind kContact = {ContactItemSetFlagA, ContactItemSetFlagB, SaveOnce};
const CNewItemKind kDistList = {DistListItemSetFlagA, DistListItemSetFlagB, ItemCommit};

void CopyAs(const CNewItemKind& kind, const CDispatchDriver& item, const std::wstring& itemClass,
            const CDispatchDriver& destItems) {
    CDispatchDriver newItem(ItemListCreate(destItems, CDispatchVariant::Text(itemClass).Ptr()));
    ItemCopyInto(item, CDispatchVariant::Object(newItem).Ptr());
    kind.m_pfnSetFlagA(newItem, ItemGetFlagA(item));
    kind.m_pfnSetFlagB(newItem, ItemGetFlagB(item));
    kind.m_pfnSave(newItem);
}

}  // namespace

bool IsContactClass(const std::wstring& itemClass) { return SameClass(itemClass, L"IPM.Contact"); }
bool IsDistListClass(const std::wstring& itemClass) { return SameClass(itemClass, L"IPM.DistList"); }

bool CopyContactItems(CMergeHost& page, const CDispatchDriver& sourceSession, const CDispatchDriver& destSession,
                      std::wstring folderPath, std::wstring sourceRootPath) {
    const CMergeSettings& settings = page.GetMergeSettings();
    CDispatchDriver sourceItems(FolderItemList(SessionFolderByPath(sourceSession, folderPath)));
    const long count = CollectionCount(sourceItems);
    if (count == 0) return true;

    const std::wstring destPath = ReplaceRootPath(folderPath, sourceRootPath, PrimaryStoreRootPath(destSession));
    CDispatchDriver destFolder(SessionFolderByPath(destSession, destPath));
    CDispatchDriver destItems(FolderItemList(destFolder));
    // No folder is created for a source folder without a counterpart, so its contacts cannot be saved.
    const bool hasCounterpart = !destFolder.IsEmpty();
    destFolder.ReleaseDispatch();

    long notSaved = 0;
    long i = 1;
    for (; i <= count; ++i) {
        if (settings.m_bRunning == 0) break;
        try {
            CDispatchDriver item(ItemListEntry(sourceItems, CDispatchVariant::I4(i).Ptr()));
            const std::wstring itemClass = ItemClassText(item);
            const bool contact = IsContactClass(itemClass);
            if (contact || IsDistListClass(itemClass)) {
                if (!hasCounterpart) {
                    ++notSaved;
                } else {
                    AnnounceItem(page, SavingItemStatus(i, count, ObjectDefaultText(item)));
                    CopyAs(contact ? kContact : kDistList, item, itemClass, destItems);
                }
            }
        } catch (...) {
            // A failed save of a contact: the item is not counted.
            continue;
        }
        page.StepProgress();
    }
    if (notSaved > 0)
        page.AppendLogRow(folderPath + L" skipped: the new pst file has no folder " + destPath + L", " +
                          std::to_wstring(notSaved) + (notSaved == 1 ? L" contact item" : L" contact items") +
                          L" not copied.");
    return i > count;
}
