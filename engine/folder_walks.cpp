#include "engine/folder_walks.h"

#include "engine/rdo_wrappers.h"
#include "frame/dispatch_variant.h"

namespace {

long FolderItemCount(const CDispatchDriver& folder) { return CollectionCount(FolderItemList(folder)); }

// The class argument of a new destination folder for a source folder's default item class.
CDispatchVariant NewFolderClass(const std::wstring& itemClass) {
    static const wchar_t* const kClasses[][2] = {
        {L"IPM.Task", L"IPF.Task"},         {L"IPM.Note", L"IPF.Note"},
        {L"IPM.Appointment", L"IPF.Appointment"}, {L"IPM.Contact", L"IPF.Contact"},
        {L"IPM.StickyNote", L"IPF.StickyNote"}, {L"IPM.Journal", L"IPM.Journal"},
    };
    for (const auto& row : kClasses)
        if (itemClass == row[0]) return CDispatchVariant::Text(row[1]);
    return CDispatchVariant::Missing();
}

}  // namespace

long CollectFolderPaths(CMergeHost& page, const CDispatchDriver& folder, int bRoot, std::vector<long>* itemCounts) {
    if (folder.IsEmpty()) throw CDispatchException(E_POINTER);
    CDispatchDriver walked(folder);
    if (bRoot == 1) {
        page.m_arrFolderPaths.push_back(FolderPathText(walked));
        const long items = FolderItemCount(walked);
        page.m_nTotalItems += items;
        if (itemCounts) itemCounts->push_back(items);
    }
    CDispatchDriver subfolders(FolderSubfolderList(walked));
    const long count = CollectionCount(subfolders);
    for (long i = 1; i <= count; ++i) {
        CDispatchDriver subfolder(SubfolderListEntry(subfolders, CDispatchVariant::I4(i).Ptr()));
        std::wstring path = FolderPathText(subfolder);
        long items = FolderItemCount(subfolder);
        page.m_arrFolderPaths.push_back(path);
        page.m_nTotalItems += items;
        if (itemCounts) itemCounts->push_back(items);
        CollectFolderPaths(page, subfolder, 0, itemCounts);
    }
    return page.m_nTotalItems;
}

void MirrorFolderTree(CMergeHost& page, const CDispatchDriver& source, const CDispatchDriver& dest) {
    const CMergeSettings& settings = page.GetMergeSettings();
    CDispatchDriver sourceSubfolders(FolderSubfolderList(source));
    const long count = CollectionCount(sourceSubfolders);
    CDispatchDriver destSubfolders(FolderSubfolderList(dest));
    for (long i = 1; i <= count; ++i) {
        if (settings.m_bRunning == 0) return;
        CDispatchDriver sourceSubfolder(SubfolderListEntry(sourceSubfolders, CDispatchVariant::I4(i).Ptr()));
        std::wstring name = ObjectDefaultText(sourceSubfolder);
        CDispatchDriver destSubfolder(SubfolderListEntry(destSubfolders, CDispatchVariant::Text(name).Ptr()));
        if (destSubfolder.IsEmpty() && !destSubfolders.IsEmpty())
            destSubfolder = SubfolderListCreate(destSubfolders, name, NewFolderClass(FolderItemClass(sourceSubfolder)).Ptr());
        MirrorFolderTree(page, sourceSubfolder, destSubfolder);
    }
}
