#include <shlwapi.h>

#include "mailstore/file_path.h"
#include "mailstore/objects.h"
#include "mailstore/outlook_registry.h"
#include "mailstore/store_error.h"

namespace mailstore::com {

namespace {

// A new store without a display name is named after its file, without the extension.
std::wstring NameFromPath(const std::wstring& path) {
    // PathFindFileNameW gives the part after the last separator. A leading dot (a name like
    // ".pst") keeps the whole name, so the result is not empty. Example: Archive.old.pst gives
    // Archive.old.
    std::wstring name = PathFindFileNameW(path.c_str());
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

std::optional<std::wstring> OptionalText(const Arg& a) {
    // A missing argument and an empty text both mean no password.
    if (a.missing || a.text.empty()) return std::nullopt;
    return a.text;
}

}  // namespace

void SessionState::Logoff() {
    // Closing before clearing releases the files even while StoreObject or FolderObject instances
    // still hold these stores.
    for (auto& s : stores) s->Close();
    stores.clear();
    profile.clear();
}

SessionObject::SessionObject() : state_(std::make_shared<SessionState>()) {}

// A session that goes away logs off, so its files are released with it.
SessionObject::~SessionObject() { state_->Logoff(); }

const std::vector<Member<SessionObject>>& SessionObject::Members() {
    using S = SessionObject;
    static const std::vector<Member<S>> members = {
        {0x6002001D, Kind::Get, {}, &S::Version},
        {0x60020018, Kind::Get, {}, &S::Profiles},
        {0x6002001F, Kind::Method, {Param::Text, Param::OptInteger, Param::OptText, Param::OptText, Param::OptInteger}, &S::OpenPstStore},
        {4, Kind::Method, {Param::OptText, Param::OptText, Param::OptAny, Param::OptAny, Param::OptAny, Param::OptAny}, &S::Logon},
        {0x12, Kind::Method, {}, &S::Logoff},
        {6, Kind::Get, {}, &S::Stores},
        {0x60020016, Kind::Method, {Param::Text}, &S::FolderByPath},
    };
    return members;
}

Result SessionObject::Version(const Args&) { return Result::Text(outlook::Version()); }

Result SessionObject::Profiles(const Args&) { return Result::Object(New<ProfilesObject>()); }

Result SessionObject::OpenPstStore(const Args& a) {
    // Made absolute so the attribute test, Create and Open all see one file, and the path kept
    // with the store does not depend on the working directory.
    const std::wstring path = FullPath(a[0].text);
    const std::optional<std::wstring> password = OptionalText(a[3]);
    // Opening the next store ends the logon to the one before, as a new logon does.
    state_->Logoff();
    std::shared_ptr<StoreFile> store;
    DWORD attributes = GetFileAttributesW(path.c_str());
    // Where the attributes cannot be read, a new store is created, named by the third argument or
    // else by the file name. A folder is refused, and anything else is opened with the password.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        std::wstring name = a[2].missing || a[2].text.empty() ? NameFromPath(path) : a[2].text;
        store = StoreFile::Create(path, name, password);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw StoreError(L"Cannot open the store file \"" + path + L"\": it is a folder.");
    } else {
        store = StoreFile::Open(path, password);
    }
    // Kept in the session so that Stores lists it and the next logoff closes it.
    state_->stores.push_back(store);
    return Result::Object(New<StoreObject>(store));
}

Result SessionObject::Logon(const Args& a) {
    std::wstring profile = a[0].missing ? std::wstring() : a[0].text;
    // With no name, or an empty one, the registry's default profile is used.
    if (profile.empty()) profile = outlook::DefaultProfile();
    if (profile.empty()) throw StoreError(L"No profile was named and there is no default profile.");
    if (!outlook::ProfileExists(profile)) throw StoreError(L"The profile \"" + profile + L"\" does not exist.");
    state_->Logoff();
    state_->profile = profile;
    for (const auto& entry : outlook::ProfileStores(profile)) {
        try {
            // Each entry opens with its unsealed password. A non-empty registered display name
            // then replaces the store's own.
            auto store = StoreFile::Open(entry.path, outlook::UnsealPassword(entry));
            if (!entry.displayName.empty()) store->SetDisplayName(entry.displayName);
            state_->stores.push_back(std::move(store));
        } catch (const StoreError&) {
            // A store of the profile that cannot be opened is left out, as Outlook leaves out a missing file.
        }
    }
    return {};
}

Result SessionObject::Logoff(const Args&) {
    state_->Logoff();
    return {};
}

Result SessionObject::Stores(const Args&) { return Result::Object(New<StoresObject>(state_)); }

Result SessionObject::FolderByPath(const Args& a) {
    // Stores are searched in session order, so when two share a display name the first one holding
    // the path wins.
    for (const auto& store : state_->stores) {
        if (!store->IsOpen()) continue;
        if (const Folder* found = FindFolderByPath(store->Top(), store->DisplayName(), a[0].text))
            return Result::Object(New<FolderObject>(store, const_cast<Folder*>(found)));
    }
    throw StoreError(L"No folder of the session's stores has the path \"" + a[0].text + L"\".");
}

}  // namespace mailstore::com
