#include "mailstore/store_content.h"

#include "mailstore/store_error.h"

namespace mailstore {

Folder* Folder::FindChild(std::wstring_view childName) const {
    for (const auto& f : subfolders)
        if (f->name == childName) return f.get();
    return nullptr;
}

std::wstring Folder::DefaultItemClass() const {
    if (containerClass.starts_with(L"IPF.")) return L"IPM." + containerClass.substr(4);
    return containerClass;
}

const std::vector<StandardFolder>& StandardFolders() {
    static const std::vector<StandardFolder> list = {
        {L"Deleted Items", L"IPF.Note"}, {L"Inbox", L"IPF.Note"},        {L"Outbox", L"IPF.Note"},
        {L"Sent Items", L"IPF.Note"},    {L"Drafts", L"IPF.Note"},       {L"Calendar", L"IPF.Appointment"},
        {L"Contacts", L"IPF.Contact"},   {L"Journal", L"IPF.Journal"},   {L"Notes", L"IPF.StickyNote"},
        {L"Tasks", L"IPF.Task"},
    };
    return list;
}

StoreContent::StoreContent() : top_(std::make_unique<Folder>()) {
    top_->id = 1;
    folders_[1] = top_.get();
}

Folder& StoreContent::AddFolder(Folder& parent, std::wstring name, std::wstring containerClass, uint32_t id) {
    if (id == 0) id = nextFolderId_;
    if (folders_.count(id)) throw StoreError(L"folder id " + std::to_wstring(id) + L" is used twice");
    auto folder = std::make_unique<Folder>();
    folder->id = id;
    folder->name = std::move(name);
    folder->containerClass = std::move(containerClass);
    folder->parent = &parent;
    Folder& ref = *folder;
    parent.subfolders.push_back(std::move(folder));
    folders_[id] = &ref;
    if (id >= nextFolderId_) nextFolderId_ = id + 1;
    return ref;
}

Folder* StoreContent::FolderById(uint32_t id) const {
    auto it = folders_.find(id);
    return it == folders_.end() ? nullptr : it->second;
}

uint32_t StoreContent::PutItem(Folder& folder, ItemData data, uint32_t id) {
    if (id != 0) {
        auto it = items_.find(id);
        if (it != items_.end()) {
            if (it->second.first != &folder) throw StoreError(L"item id " + std::to_wstring(id) + L" is in another folder");
            it->second.first->items[it->second.second].data = std::move(data);
            return id;
        }
    } else {
        id = nextItemId_;
    }
    folder.items.push_back(StoredItem{id, std::move(data)});
    items_[id] = {&folder, folder.items.size() - 1};
    if (id >= nextItemId_) nextItemId_ = id + 1;
    return id;
}

void StoreContent::AddStandardFolders() {
    for (const auto& f : StandardFolders()) AddFolder(Top(), f.name, f.containerClass);
}

std::wstring FolderPathText(const Folder& folder, std::wstring_view displayName) {
    if (!folder.parent) return L"\\\\" + std::wstring(displayName);
    std::wstring path = FolderPathText(*folder.parent, displayName);
    if (!path.ends_with(L'\\')) path += L'\\';
    return path + folder.name;
}

}  // namespace mailstore
