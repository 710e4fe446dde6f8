// The in-memory content of one store: its display name, password hash and folder tree with items.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mailstore/item_data.h"
#include "mailstore/password_hash.h"

namespace mailstore {

struct StoredItem {
    uint32_t id = 0;
    ItemData data;
};

struct Folder {
    uint32_t id = 0;
    std::wstring name;
    std::wstring containerClass;  // e.g. "IPF.Note"; may be empty
    Folder* parent = nullptr;
    uint32_t depth = 0;  // levels below the top folder
    std::vector<std::unique_ptr<Folder>> subfolders;
    std::vector<StoredItem> items;

    Folder* FindChild(std::wstring_view childName) const;  // exact, case-sensitive
    // The item class that new items of the folder default to: "IPF." at the start becomes "IPM.".
    std::wstring DefaultItemClass() const;
};

// Folders lie at most this many levels below the top folder: far deeper than real mailboxes go,
// and shallow enough for the recursive JSON forms of the tool on a default thread stack.
inline constexpr uint32_t kMaxFolderDepth = 250;

// The last id a folder or an item is given: each new one takes the one after the highest so far,
// so an id past this one could have none after it. The reader takes a larger id for damage, and
// no writer gives one.
inline constexpr uint32_t kLastId = 0xFFFFFFFE;

// Why no folder of this name can be made below the parent, or empty when one can: a name must not
// be empty, must not hold a backslash (two folders would share one path text) and the folder must
// not lie deeper than kMaxFolderDepth.
std::wstring NewFolderFault(const Folder& parent, std::wstring_view name);

// The folders that a new personal-folders file holds below its top folder, with their classes.
struct StandardFolder {
    const wchar_t* name;
    const wchar_t* containerClass;
};
const std::vector<StandardFolder>& StandardFolders();

class StoreContent {
public:
    StoreContent();

    std::wstring displayName;
    PasswordHash password;

    Folder& Top() { return *top_; }
    const Folder& Top() const { return *top_; }

    // Adds a folder with the next free id (or the given one, when replaying a file). Throws
    // StoreError with the NewFolderFault text when no such folder can be made, when the parent
    // has a folder of that name already (two would share one path text), and when the next id (or
    // the given one) is past kLastId.
    Folder& AddFolder(Folder& parent, std::wstring name, std::wstring containerClass, uint32_t id = 0);
    Folder* FolderById(uint32_t id) const;

    // Puts an item into a folder: replaces the item of that id, or appends a new one (id 0 takes
    // the next free id). Returns the id. Throws StoreError with the ItemFault text for an item
    // that no description and no save gives, and when the new id is past kLastId.
    uint32_t PutItem(Folder& folder, ItemData data, uint32_t id = 0);
    uint32_t NextItemId() const { return nextItemId_; }
    uint32_t NextFolderId() const { return nextFolderId_; }
    // Why no new item (or folder) can be added, or empty when one can: the next id is past kLastId.
    std::wstring NewItemIdFault() const;
    std::wstring NewFolderIdFault() const;

    // Adds the standard folders that a new file holds.
    void AddStandardFolders();

private:
    std::unique_ptr<Folder> top_;
    std::unordered_map<uint32_t, Folder*> folders_;
    std::unordered_map<uint32_t, std::pair<Folder*, size_t>> items_;
    // Parent id and name of every folder below the top: a search of the siblings for each folder
    // read would take a time square in their number.
    std::set<std::pair<uint32_t, std::wstring>> childNames_;
    uint32_t nextFolderId_ = 2;  // 1 is the top folder
    uint32_t nextItemId_ = 1;
};

// Path text of a folder: "\\" and the display name for the top folder, then "\" and each name below,
// with no second backslash where the parent's text already ends in one.
std::wstring FolderPathText(const Folder& folder, std::wstring_view displayName);

// The folder below and including `top` whose path text is `path`, or null. Linear in the length of
// the path (and the number of siblings passed on the way).
const Folder* FindFolderByPath(const Folder& top, std::wstring_view displayName, std::wstring_view path);

}  // namespace mailstore
