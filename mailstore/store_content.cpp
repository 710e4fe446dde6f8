/*
 * Holds one store's folder tree in memory and hands out folder and item ids. The top folder owns
 * its children through unique_ptr, and StoreContent keeps three indexes: folders by id, items by
 * id to their folder and position, and (parent id, name) pairs to refuse a second sibling of one
 * name. The id counters move past the highest id given, whether new or replayed from a file. Path
 * text and path lookup rely on the parent links and on names holding no backslash.
 */
#include "mailstore/store_content.h"

#include "mailstore/store_error.h"

namespace mailstore {

// AddFolder keeps sibling names distinct, so at most one child matches.
Folder* Folder::FindChild(std::wstring_view childName) const {
    for (const auto& f : subfolders)
        if (f->name == childName) return f.get();
    return nullptr;
}

std::wstring Folder::DefaultItemClass() const {
    // Example: IPF.Appointment gives IPM.Appointment. A class without the prefix, or an empty one,
    // comes back unchanged.
    if (containerClass.starts_with(L"IPF.")) return L"IPM." + containerClass.substr(4);
    return containerClass;
}

const std::vector<StandardFolder>& StandardFolders() {
    // This order is the order AddStandardFolders creates them in, so in a fresh StoreContent
    // Deleted Items gets id 2, Inbox 3, and so on.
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
    // Registering the top under id 1 lets FolderById find it, and makes AddFolder refuse a
    // replayed folder claiming id 1.
    folders_[1] = top_.get();
}

std::wstring NewFolderFault(const Folder& parent, std::wstring_view name) {
    if (name.empty()) return L"A folder cannot be made without a name.";
    if (name.find(L'\\') != std::wstring_view::npos)
        return L"The folder name \"" + std::wstring(name) + L"\" holds a backslash, which separates the names of a folder path.";
    if (parent.depth >= kMaxFolderDepth)
        return L"A folder cannot lie more than " + std::to_wstring(kMaxFolderDepth) + L" levels below the top folder.";
    return {};
}

namespace {

std::wstring NextIdFault(uint32_t next, const wchar_t* kind) {
    if (next > kLastId) return L"the store has given its last " + std::wstring(kind) + L" id, " + std::to_wstring(kLastId) + L".";
    return {};
}

}  // namespace

std::wstring StoreContent::NewItemIdFault() const { return NextIdFault(nextItemId_, L"item"); }

std::wstring StoreContent::NewFolderIdFault() const { return NextIdFault(nextFolderId_, L"folder"); }

Folder& StoreContent::AddFolder(Folder& parent, std::wstring name, std::wstring containerClass, uint32_t id) {
    // Each StoreError is thrown before anything changes, so a refused folder leaves the tree, the
    // indexes and the counter as they were.
    if (std::wstring fault = NewFolderFault(parent, name); !fault.empty()) throw StoreError(fault);
    // Id 0 asks for the next id. A given id may lie below or above the counter, and gaps are
    // allowed.
    if (id == 0) {
        if (std::wstring fault = NewFolderIdFault(); !fault.empty()) throw StoreError(fault);
        id = nextFolderId_;
    }
    if (id > kLastId) throw StoreError(L"folder id " + std::to_wstring(id) + L" is past the last one a store gives");
    if (folders_.count(id)) throw StoreError(L"folder id " + std::to_wstring(id) + L" is used twice");
    // The name is recorded for the parent in the same step that detects a duplicate.
    if (!childNames_.emplace(parent.id, name).second)
        throw StoreError(L"A folder named \"" + name + L"\" exists already in \"" + FolderPathText(parent, displayName) + L"\".");
    auto folder = std::make_unique<Folder>();
    folder->id = id;
    folder->name = std::move(name);
    folder->containerClass = std::move(containerClass);
    folder->parent = &parent;
    folder->depth = parent.depth + 1;
    // The Folder itself does not move when its unique_ptr goes into the parent's vector, so this
    // reference and the pointer in folders_ stay valid as siblings are added.
    Folder& ref = *folder;
    parent.subfolders.push_back(std::move(folder));
    folders_[id] = &ref;
    // Example: replaying ids 2, 9 and 5 leaves the counter at 10. Since ids are at most kLastId
    // (0xFFFFFFFE), the counter tops out at 0xFFFFFFFF without wrapping to 0.
    if (id >= nextFolderId_) nextFolderId_ = id + 1;
    return ref;
}

Folder* StoreContent::FolderById(uint32_t id) const {
    auto it = folders_.find(id);
    return it == folders_.end() ? nullptr : it->second;
}

uint32_t StoreContent::PutItem(Folder& folder, ItemData data, uint32_t id) {
    if (std::wstring fault = ItemFault(data); !fault.empty()) throw StoreError(fault);
    // A known id replaces that item's data in place, keeping its position, but only within the
    // same folder. An unknown nonzero id is appended under that id.
    if (id != 0) {
        auto it = items_.find(id);
        if (it != items_.end()) {
            if (it->second.first != &folder) throw StoreError(L"item id " + std::to_wstring(id) + L" is in another folder");
            it->second.first->items[it->second.second].data = std::move(data);
            return id;
        }
        if (id > kLastId) throw StoreError(L"item id " + std::to_wstring(id) + L" is past the last one a store gives");
    } else {
        if (std::wstring fault = NewItemIdFault(); !fault.empty()) throw StoreError(fault);
        id = nextItemId_;
    }
    folder.items.push_back(StoredItem{id, std::move(data)});
    // The position is stored rather than a pointer, because pointers into the vector would go
    // stale when it grows. Items here are only appended or replaced, so positions stay right.
    items_[id] = {&folder, folder.items.size() - 1};
    if (id >= nextItemId_) nextItemId_ = id + 1;
    return id;
}

void StoreContent::AddStandardFolders() {
    // AddFolder throws if the content already holds a top-level folder of one of these names.
    for (const auto& f : StandardFolders()) AddFolder(Top(), f.name, f.containerClass);
}

std::wstring FolderPathText(const Folder& folder, std::wstring_view displayName) {
    std::vector<const Folder*> chain;
    // Collects the folders from this one up to, but not including, the top; the loop below then
    // walks them top-down.
    for (const Folder* f = &folder; f->parent; f = f->parent) chain.push_back(f);
    // Example: Inbox under display name Mail gives \\Mail\Inbox. An empty display name leaves
    // "\\", which already ends in a backslash, so it gives \\Inbox.
    std::wstring path = L"\\\\" + std::wstring(displayName);
    for (auto f = chain.rbegin(); f != chain.rend(); ++f) {
        if (!path.ends_with(L'\\')) path += L'\\';
        path += (*f)->name;
    }
    return path;
}

const Folder* FindFolderByPath(const Folder& top, std::wstring_view displayName, std::wstring_view path) {
    const std::wstring own = FolderPathText(top, displayName);
    // A path for another store, or for another display name, fails here. The prefix test is
    // case-sensitive.
    if (!path.starts_with(own)) return nullptr;
    std::wstring_view rest = path.substr(own.size());
    if (rest.empty()) return &top;
    // Without this separator test, \\Mail2\Inbox would match a store named Mail.
    if (!own.ends_with(L'\\')) {
        if (rest.front() != L'\\') return nullptr;
        rest.remove_prefix(1);
    }
    // Folder names hold no backslash, so each one between two is the name of the next folder down.
    const Folder* folder = &top;
    // A doubled or trailing backslash yields an empty name, which finds nothing, because no folder
    // can be made without a name.
    for (;;) {
        const size_t cut = rest.find(L'\\');
        folder = folder->FindChild(rest.substr(0, cut));
        if (!folder || cut == std::wstring_view::npos) return folder;
        rest.remove_prefix(cut + 1);
    }
}

}  // namespace mailstore
