/*
 * Exposes the subfolders of one folder as a collection: a count, lookup by one-based index or by
 * name, and creation. A lookup wraps the found folder in a new FolderObject. A miss throws
 * StoreError, which reaches the caller as a dispatch exception.
 */
#include "mailstore/objects.h"
#include "mailstore/store_error.h"

namespace mailstore::com {

const std::vector<Member<FoldersObject>>& FoldersObject::Members() {
    using F = FoldersObject;
    static const std::vector<Member<F>> members = {
        {1, Kind::Get, {}, &F::Count},
        {DISPID_VALUE, Kind::Get, {Param::IndexOrName}, &F::Entry},
        {4, Kind::Method, {Param::Text, Param::OptText}, &F::Create},
    };
    return members;
}

Result FoldersObject::Count(const Args&) { return Result::Int(static_cast<long>(CheckedFolder().subfolders.size())); }

Result FoldersObject::Entry(const Args& a) {
    Folder& folder = CheckedFolder();
    // A string argument is a name; any other value arrived as an integer index.
    if (a[0].isText) {
        if (Folder* found = folder.FindChild(a[0].text)) return Result::Object(New<FolderObject>(store_, found));
        throw StoreError(L"\"" + store_->PathOf(folder) + L"\" has no subfolder named \"" + a[0].text + L"\".");
    }
    long index = a[0].integer;
    // Indexes are one-based: with 3 subfolders, 1 to 3 are valid, and index 3 maps to
    // subfolders[2].
    if (index < 1 || static_cast<size_t>(index) > folder.subfolders.size())
        throw StoreError(L"Subfolder " + std::to_wstring(index) + L" of \"" + store_->PathOf(folder) + L"\" does not exist; it has " +
                         std::to_wstring(folder.subfolders.size()) + L".");
    return Result::Object(New<FolderObject>(store_, folder.subfolders[static_cast<size_t>(index - 1)].get()));
}

Result FoldersObject::Create(const Args& a) {
    // A missing second argument is passed on as empty text.
    Folder& made = store_->AddFolder(CheckedFolder(), a[0].text, a[1].missing ? std::wstring() : a[1].text);
    return Result::Object(New<FolderObject>(store_, &made));
}

}  // namespace mailstore::com
