/*
 * A scriptable profiles object whose one getter, dispatch id 0x60020004, returns the default
 * profile name read afresh from the registry.
 */
#include "mailstore/objects.h"
#include "mailstore/outlook_registry.h"

namespace mailstore::com {

const std::vector<Member<ProfilesObject>>& ProfilesObject::Members() {
    static const std::vector<Member<ProfilesObject>> members = {
        {0x60020004, Kind::Get, {}, &ProfilesObject::DefaultName},
    };
    return members;
}

Result ProfilesObject::DefaultName(const Args&) { return Result::Text(outlook::DefaultProfile()); }

}  // namespace mailstore::com
