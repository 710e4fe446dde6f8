/*
 * Keeps the tool's settings and profiles under one key in HKEY_CURRENT_USER. The key's path comes
 * from an environment variable or a default. Key wraps one open handle per use and closes it on
 * destruction; its reads give an empty value or 0 when a value is missing or of another type, and
 * its writes throw. A profile's stores are numbered subkeys under Profiles\<name>\Stores, each
 * holding a path, a display name, a password flag and, if set, a password sealed with
 * CryptProtectData for the current user. SetDefaultProfile creates the keys that ProfileExists
 * looks for, so it must run before AddProfileStore accepts that profile.
 */
#include "mailstore/outlook_registry.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>

#include "mailstore/store_error.h"

namespace mailstore::outlook {

namespace {

constexpr wchar_t kDefaultKey[] = L"Software\\StorejoinerMailstore";

class Key {
public:
    ~Key() {
        if (h_) RegCloseKey(h_);
    }
    // Opens (or, with create, makes) a key below the stand-in's root; false when it does not exist.
    bool Open(const std::wstring& sub, bool create) {
        // The path is rebuilt on every open, so a change to the environment variable takes effect
        // on the next open.
        std::wstring path = RegistryKeyPath();
        if (!sub.empty()) path += L"\\" + sub;
        // RegCreateKeyExW opens the key if it exists and otherwise makes it, along with any
        // missing keys above it.
        LONG rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &h_, nullptr)
                         : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h_);
        if (rc == ERROR_SUCCESS) return true;
        // Cleared so the destructor does not close a handle that never opened.
        h_ = nullptr;
        if (create) ThrowSystemError(L"Cannot write the registry key HKCU\\" + path, static_cast<DWORD>(rc));
        return false;
    }
    std::wstring Text(const wchar_t* name) const {
        DWORD type = 0, size = 0;
        // The first query passes no buffer and only learns the size in bytes; a value that is not
        // REG_SZ reads as empty.
        if (RegQueryValueExW(h_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return {};
        // One unit more than the stored size, for a text stored without its terminator; "ab"
        // stored in 4 bytes gets a buffer of 3 units.
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegQueryValueExW(h_, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) return {};
        value.resize(size / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        return value;
    }
    std::vector<uint8_t> Binary(const wchar_t* name) const {
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(h_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY) return {};
        std::vector<uint8_t> value(size);
        if (RegQueryValueExW(h_, name, nullptr, &type, value.data(), &size) != ERROR_SUCCESS) return {};
        value.resize(size);
        return value;
    }
    DWORD Number(const wchar_t* name) const {
        DWORD type = 0, value = 0, size = sizeof value;
        // A missing value or one that is not REG_DWORD reads as 0, so a store entry without
        // HasPassword counts as having none.
        if (RegQueryValueExW(h_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS || type != REG_DWORD)
            return 0;
        return value;
    }
    void Set(const wchar_t* name, DWORD type, const void* data, size_t size) {
        LONG rc = RegSetValueExW(h_, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        if (rc != ERROR_SUCCESS) ThrowSystemError(L"Cannot write the registry value " + std::wstring(name), static_cast<DWORD>(rc));
    }
    void SetText(const wchar_t* name, const std::wstring& value) {
        // The size includes the terminating NUL.
        Set(name, REG_SZ, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
    }
    std::vector<std::wstring> SubkeyNames() const {
        std::vector<std::wstring> names;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD len = 256;
            // len goes in as the buffer size and comes back as the name length without its
            // terminator; the loop ends at the first failure, including the end of the list.
            if (RegEnumKeyExW(h_, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.emplace_back(name, len);
        }
        return names;
    }

private:
    HKEY h_ = nullptr;
};

// A backslash would make the name reach into further subkeys, and an empty name would address the
// Profiles key itself.
void CheckProfileName(const std::wstring& profile) {
    if (profile.empty() || profile.find(L'\\') != std::wstring::npos)
        throw StoreError(L"\"" + profile + L"\" is not a usable profile name.");
}

std::wstring StoresKey(const std::wstring& profile) { return L"Profiles\\" + profile + L"\\Stores"; }

}  // namespace

std::wstring RegistryKeyPath() {
    wchar_t buffer[512];
    DWORD n = GetEnvironmentVariableW(L"MAILSTORE_REGISTRY_KEY", buffer, 512);
    // The call returns the length without the terminator when the value fits, the needed size when
    // it does not, and 0 when the variable is absent. A value of 600 characters returns 601, so
    // the default is used.
    if (n > 0 && n < 512) return std::wstring(buffer, n);
    return kDefaultKey;
}

std::wstring Version() {
    Key root;
    return root.Open(L"", false) ? root.Text(L"Version") : std::wstring();
}

void SetVersion(const std::wstring& version) {
    Key root;
    root.Open(L"", true);
    root.SetText(L"Version", version);
}

void Clear() {
    // RegDeleteTreeW removes the key's subkeys and values, and RegDeleteKeyW then removes the
    // emptied key. A key that is already gone counts as cleared.
    LONG rc = RegDeleteTreeW(HKEY_CURRENT_USER, RegistryKeyPath().c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) {
        RegDeleteKeyW(HKEY_CURRENT_USER, RegistryKeyPath().c_str());
        return;
    }
    ThrowSystemError(L"Cannot remove the registry key HKCU\\" + RegistryKeyPath(), static_cast<DWORD>(rc));
}

std::wstring DefaultProfile() {
    Key root;
    return root.Open(L"", false) ? root.Text(L"DefaultProfile") : std::wstring();
}

bool ProfileExists(const std::wstring& profile) {
    if (profile.empty() || profile.find(L'\\') != std::wstring::npos) return false;
    Key key;
    return key.Open(L"Profiles\\" + profile, false);
}

void SetDefaultProfile(const std::wstring& profile) {
    CheckProfileName(profile);
    Key stores;
    // Creating the Stores key also creates Profiles\<name>, so ProfileExists holds for the profile
    // before it is named as the default.
    stores.Open(StoresKey(profile), true);
    Key root;
    root.Open(L"", true);
    root.SetText(L"DefaultProfile", profile);
}

std::vector<ProfileStore> ProfileStores(const std::wstring& profile) {
    std::vector<ProfileStore> list;
    Key stores;
    // ProfileExists also rejects an unusable name before any key path is built from it.
    if (!ProfileExists(profile) || !stores.Open(StoresKey(profile), false)) return list;
    // Entries are named by number with leading zeros, so their names sort in the order of adding.
    std::vector<std::wstring> names = stores.SubkeyNames();
    // Six-digit names sort as numbers up to 999999.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        Key entry;
        if (!entry.Open(StoresKey(profile) + L"\\" + name, false)) continue;
        ProfileStore s;
        s.path = entry.Text(L"Path");
        s.displayName = entry.Text(L"DisplayName");
        s.hasPassword = entry.Number(L"HasPassword") != 0;
        s.protectedPassword = entry.Binary(L"Password");
        list.push_back(std::move(s));
    }
    return list;
}

void AddProfileStore(const std::wstring& profile, const std::wstring& path, const std::wstring& displayName,
                     const std::optional<std::wstring>& password) {
    CheckProfileName(profile);
    if (!ProfileExists(profile)) throw StoreError(L"The profile \"" + profile + L"\" does not exist.");
    std::vector<ProfileStore> existing = ProfileStores(profile);
    for (const auto& s : existing)
        if (CompareStringOrdinal(s.path.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) return;

    std::vector<uint8_t> sealed;
    // An empty password is stored as no password.
    bool hasPassword = password && !password->empty();
    if (hasPassword) {
        // Seals the UTF-16 units without a terminator. CRYPTPROTECT_UI_FORBIDDEN keeps the call
        // from prompting, and the output is copied and then freed with LocalFree.
        DATA_BLOB in{static_cast<DWORD>(password->size() * sizeof(wchar_t)),
                     reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password->data()))};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, L"mailstore store password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            ThrowSystemError(L"Cannot seal the store password for the profile", GetLastError());
        sealed.assign(out.pbData, out.pbData + out.cbData);
        LocalFree(out.pbData);
    }
    wchar_t name[16];
    // The name is one more than the number of listed entries, padded to six digits: with two
    // entries it is "000003".
    std::swprintf(name, 16, L"%06u", static_cast<unsigned>(existing.size() + 1));
    Key entry;
    entry.Open(StoresKey(profile) + L"\\" + name, true);
    entry.SetText(L"Path", path);
    entry.SetText(L"DisplayName", displayName);
    DWORD flag = hasPassword ? 1 : 0;
    entry.Set(L"HasPassword", REG_DWORD, &flag, sizeof flag);
    if (hasPassword) entry.Set(L"Password", REG_BINARY, sealed.data(), sealed.size());
}

std::optional<std::wstring> UnsealPassword(const ProfileStore& store) {
    // No password when the flag is off or nothing was stored. A failed unseal also gives none
    // rather than an error.
    if (!store.hasPassword || store.protectedPassword.empty()) return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(store.protectedPassword.size()), const_cast<BYTE*>(store.protectedPassword.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return std::nullopt;
    // The byte count is halved into wchar_t units, and the decrypted buffer is zeroed before it is
    // freed.
    std::wstring password(reinterpret_cast<const wchar_t*>(out.pbData), out.cbData / sizeof(wchar_t));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return password;
}

}  // namespace mailstore::outlook
