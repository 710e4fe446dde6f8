#include "mailstore/objects.h"

namespace mailstore::com {

const std::vector<Member<StoreObject>>& StoreObject::Members() {
    static const std::vector<Member<StoreObject>> members = {
        {0x68, Kind::Get, {}, &StoreObject::TopFolder},
        {0x60040001, Kind::Method, {}, &StoreObject::NoArgMethod},
    };
    return members;
}

Result StoreObject::TopFolder(const Args&) {
    store_->CheckOpen();
    return Result::Object(New<FolderObject>(store_, &store_->Top()));
}

// Callers make this call on a new store and rely on nothing from it; it checks the store is open.
Result StoreObject::NoArgMethod(const Args&) {
    store_->CheckOpen();
    return {};
}

}  // namespace mailstore::com
