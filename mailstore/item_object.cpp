/*
 * ItemObject exposes one item's properties as dispatch members, reading and changing its own
 * ItemData in data_ rather than the stored item. Every getter goes through CheckedData, which
 * calls CheckedFolder before it reads, and each setter calls CheckedFolder itself before it
 * changes data_. Changes reach the store only when Save hands data_ to it, and Save keeps the id
 * the store gives back, so a later Save passes that id again.
 */
#include "mailstore/objects.h"
#include "mailstore/store_error.h"

namespace mailstore::com {

const std::vector<Member<ItemObject>>& ItemObject::Members() {
    using I = ItemObject;
    // A getter and a setter share one dispatch id (0x38, 0x41) and are told apart by their kind;
    // the static table is built on the first call only.
    static const std::vector<Member<I>> members = {
        {0x1E, Kind::Get, {}, &I::ClassText},
        {DISPID_VALUE, Kind::Get, {}, &I::Subject},
        {5, Kind::Method, {Param::Object}, &I::CopyInto},
        {0x38, Kind::Get, {}, &I::GetFlagA},
        {0x38, Kind::Put, {Param::Bool}, &I::SetFlagA},
        {0x41, Kind::Get, {}, &I::GetFlagB},
        {0x41, Kind::Put, {Param::Bool}, &I::SetFlagB},
        {6, Kind::Method, {}, &I::Save},
        {0x32, Kind::Get, {}, &I::KeyTextA},
        {0x34, Kind::Get, {}, &I::KeyTextB},
        {0x3E, Kind::Get, {}, &I::KeyInteger},
        {0x12, Kind::Get, {}, &I::KeyDate},
        {0x49, Kind::Get, {}, &I::KeyObject},
    };
    return members;
}

const ItemData& ItemObject::CheckedData() const {
    CheckedFolder();
    return data_;
}

Result ItemObject::ClassText(const Args&) { return Result::Text(CheckedData().Text(prop::kClass)); }
Result ItemObject::Subject(const Args&) { return Result::Text(CheckedData().Text(prop::kSubject)); }
Result ItemObject::GetFlagA(const Args&) { return Result::Bool(CheckedData().Flag(prop::kFlagA)); }
Result ItemObject::GetFlagB(const Args&) { return Result::Bool(CheckedData().Flag(prop::kFlagB)); }
Result ItemObject::KeyTextA(const Args&) { return Result::Text(CheckedData().Text(prop::kKeyTextA)); }
Result ItemObject::KeyTextB(const Args&) { return Result::Text(CheckedData().Text(prop::kKeyTextB)); }
Result ItemObject::KeyInteger(const Args&) { return Result::Int(static_cast<long>(CheckedData().Integer(prop::kKeyInteger))); }
Result ItemObject::KeyDate(const Args&) { return Result::Date(CheckedData().Date(prop::kKeyDate)); }

Result ItemObject::KeyObject(const Args&) {
    return Result::Object(New<com::KeyObject>(static_cast<long>(CheckedData().Integer(prop::kKeyObjectNumber))));
}

// Only data_ changes here; the stored item keeps its flag until Save.
Result ItemObject::SetFlagA(const Args& a) {
    CheckedFolder();
    data_.Set(prop::kFlagA, a[0].flag);
    return {};
}

Result ItemObject::SetFlagB(const Args& a) {
    CheckedFolder();
    data_.Set(prop::kFlagB, a[0].flag);
    return {};
}

// Everything the item holds goes into the target; the target keeps its own identity (its folder
// and whether and where it is saved).
Result ItemObject::CopyInto(const Args& a) {
    ItemObject* target = OwnObject<ItemObject>(a[0].object);
    if (!target) throw StoreError(L"The copy needs an item of this library as its target.");
    const ItemData& data = CheckedData();
    // The target's folder is checked after this item's, so either failing stops the copy before
    // anything changes; copying onto itself leaves data_ as it is.
    target->CheckedFolder();
    if (target != this) target->data_ = data;
    return {};
}

Result ItemObject::Save(const Args&) {
    // A new item from Create carries id 0 until this first save replaces it.
    id_ = store_->SaveItem(CheckedFolder(), id_, data_);
    return {};
}

}  // namespace mailstore::com
