/*
 * ItemsObject exposes one folder's items as a dispatch collection: a count, an item picked by a
 * 1-based index, and a way to create an item. Entry builds an ItemObject from the stored item's id
 * and data, and Create builds one with id 0 that holds only its class.
 */
#include "mailstore/objects.h"
#include "mailstore/store_error.h"

namespace mailstore::com {

const std::vector<Member<ItemsObject>>& ItemsObject::Members() {
    using I = ItemsObject;
    static const std::vector<Member<I>> members = {
        {1, Kind::Get, {}, &I::Count},
        {DISPID_VALUE, Kind::Get, {Param::Integer}, &I::Entry},
        {4, Kind::Method, {Param::OptText}, &I::Create},
    };
    return members;
}

Result ItemsObject::Count(const Args&) { return Result::Int(static_cast<long>(CheckedFolder().items.size())); }

Result ItemsObject::Entry(const Args& a) {
    Folder& folder = CheckedFolder();
    long index = a[0].integer;
    // Indexes run from 1 to the count: with 3 items, 0 and 4 throw, while 3 reads items[2].
    if (index < 1 || static_cast<size_t>(index) > folder.items.size())
        throw StoreError(L"Item " + std::to_wstring(index) + L" of \"" + store_->PathOf(folder) + L"\" does not exist; it has " +
                         std::to_wstring(folder.items.size()) + L".");
    const StoredItem& item = folder.items[static_cast<size_t>(index - 1)];
    return Result::Object(New<ItemObject>(store_, &folder, item.id, item.data));
}

// The new item belongs to the folder only once it is saved.
Result ItemsObject::Create(const Args& a) {
    Folder& folder = CheckedFolder();
    ItemData data;
    // A missing or empty argument takes the folder's default class, and IPM.Note stands in when
    // that is empty too.
    std::wstring cls = a[0].missing || a[0].text.empty() ? folder.DefaultItemClass() : a[0].text;
    data.Set(prop::kClass, cls.empty() ? L"IPM.Note" : cls);
    return Result::Object(New<ItemObject>(store_, &folder, 0, std::move(data)));
}

}  // namespace mailstore::com
