// The Outlook stand-in: version text, profiles, the default profile and each profile's stores,
// kept under HKCU\<key>, where <key> is MAILSTORE_REGISTRY_KEY when set, else
// Software\StorejoinerMailstore. Read afresh on every call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mailstore::outlook {

std::wstring RegistryKeyPath();

std::wstring Version();  // empty when no version is set
void SetVersion(const std::wstring& version);
// Removes the whole stand-in: no version, no profiles.
void Clear();

std::wstring DefaultProfile();  // empty when there is none
bool ProfileExists(const std::wstring& profile);
// Creates the profile when it does not exist, and makes it the default.
void SetDefaultProfile(const std::wstring& profile);

struct ProfileStore {
    std::wstring path;
    std::wstring displayName;
    bool hasPassword = false;
    std::vector<uint8_t> protectedPassword;  // the password sealed with DPAPI for this user; never clear text
};

std::vector<ProfileStore> ProfileStores(const std::wstring& profile);
// Adds a store to the profile (the password, when given, is kept sealed). A path already in the
// profile (compared without regard to case) is not added twice.
void AddProfileStore(const std::wstring& profile, const std::wstring& path, const std::wstring& displayName,
                     const std::optional<std::wstring>& password);
// The sealed password of a profile store, unsealed for opening it.
std::optional<std::wstring> UnsealPassword(const ProfileStore& store);

}  // namespace mailstore::outlook
