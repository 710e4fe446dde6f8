/*
 * Gives a session's stores to the COM layer, where the member table maps dispatch ids to the
 * primary store and to two attach methods that both end in Attach. Attach resolves the path, and
 * needs a profile and an existing file. It opens the store, which checks any password, then
 * records the store in the profile. Last, it adds the store to the session's list, whose first
 * entry Primary returns.
 */
#include "mailstore/file_path.h"
#include "mailstore/objects.h"
#include "mailstore/outlook_registry.h"
#include "mailstore/store_error.h"

namespace mailstore::com {

const std::vector<Member<StoresObject>>& StoresObject::Members() {
    using S = StoresObject;
    static const std::vector<Member<S>> members = {
        {4, Kind::Get, {}, &S::Primary},
        {5, Kind::Method, {Param::Text, Param::OptInteger, Param::OptText}, &S::AttachPst},
        {0x6002000E, Kind::Method,
         {Param::Text, Param::OptInteger, Param::OptText, Param::OptText, Param::OptInteger, Param::OptInteger},
         &S::AttachPstWithPassword},
    };
    return members;
}

Result StoresObject::Primary(const Args&) {
    if (state_->stores.empty()) throw StoreError(L"The session is not logged on to any store.");
    return Result::Object(New<StoreObject>(state_->stores.front()));
}

// The plain form passes no password, so attaching a protected store this way fails when it is
// opened.
Result StoresObject::AttachPst(const Args& a) { return Attach(a[0].text, a[2], Arg{}); }

Result StoresObject::AttachPstWithPassword(const Args& a) { return Attach(a[0].text, a[2], a[3]); }

Result StoresObject::Attach(const std::wstring& given, const Arg& displayName, const Arg& password) {
    const std::wstring path = FullPath(given);
    if (state_->profile.empty())
        throw StoreError(L"The session is not logged on to a profile, so no store can be added to one.");
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw StoreError(L"Cannot add the store file \"" + path + L"\" to the profile: it does not exist.");
    std::optional<std::wstring> secret;
    if (!password.missing && !password.text.empty()) secret = password.text;
    // Opening checks the password against the store before the profile learns of it.
    auto store = StoreFile::Open(path, secret);
    // An absent or empty display name falls back to the name the file holds.
    std::wstring name = displayName.missing || displayName.text.empty() ? store->DisplayName() : displayName.text;
    // The profile keeps the password only for a protected store; a password given for an
    // unprotected one is not recorded.
    outlook::AddProfileStore(state_->profile, path, name, store->Content().password.IsSet() ? secret : std::nullopt);
    store->SetDisplayName(name);
    state_->stores.push_back(store);
    return Result::Object(New<StoreObject>(store));
}

}  // namespace mailstore::com
