/*
 * Exposes one store folder to late-bound callers: its path, its name, its default item class, and
 * new collection objects for its subfolders and its items. Every getter goes through CheckedFolder
 * and the shared store_.
 */
#include "mailstore/objects.h"

namespace mailstore::com {

// The table is built once. Giving Name the identifier DISPID_VALUE makes it the default member.
const std::vector<Member<FolderObject>>& FolderObject::Members() {
    using F = FolderObject;
    static const std::vector<Member<F>> members = {
        {0x60040001, Kind::Get, {}, &F::PathText},
        {DISPID_VALUE, Kind::Get, {}, &F::Name},
        {7, Kind::Get, {}, &F::ItemClass},
        {0x12, Kind::Get, {}, &F::Subfolders},
        {0x11, Kind::Get, {}, &F::Items},
    };
    return members;
}

Result FolderObject::PathText(const Args&) { return Result::Text(store_->PathOf(CheckedFolder())); }

// The top folder is called by the store's display name, as Outlook shows it.
Result FolderObject::Name(const Args&) {
    const Folder& f = CheckedFolder();
    return Result::Text(f.parent ? f.name : store_->DisplayName());
}

Result FolderObject::ItemClass(const Args&) { return Result::Text(CheckedFolder().DefaultItemClass()); }

// Each call makes a new collection object over the same folder.
Result FolderObject::Subfolders(const Args&) { return Result::Object(New<FoldersObject>(store_, &CheckedFolder())); }

Result FolderObject::Items(const Args&) { return Result::Object(New<ItemsObject>(store_, &CheckedFolder())); }

}  // namespace mailstore::com
