/*
 * Gives KeyObject a member table with a single getter, id 0x50, that returns the number the object
 * was built with as an integer result.
 */
#include "mailstore/objects.h"

namespace mailstore::com {

const std::vector<Member<KeyObject>>& KeyObject::Members() {
    static const std::vector<Member<KeyObject>> members = {
        {0x50, Kind::Get, {}, &KeyObject::Number},
    };
    return members;
}

Result KeyObject::Number(const Args&) { return Result::Int(number_); }

}  // namespace mailstore::com
