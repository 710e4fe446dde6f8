#include "engine/folder_paths.h"

#include "engine/rdo_wrappers.h"

std::wstring PrimaryStoreRootPath(const CDispatchDriver& session) {
    CDispatchDriver stores(SessionStoreList(session));
    CDispatchDriver store(StoreListPrimary(stores));
    CDispatchDriver top(StoreTopFolder(store));
    return FolderPathText(top);
}

std::wstring ReplaceRootPath(std::wstring folderPath, const std::wstring& sourceRoot, const std::wstring& newRoot) {
    if (sourceRoot.empty()) return folderPath;
    for (size_t at = folderPath.find(sourceRoot); at != std::wstring::npos;
         at = folderPath.find(sourceRoot, at + newRoot.size())) {
        folderPath.replace(at, sourceRoot.size(), newRoot);
    }
    return folderPath;
}
