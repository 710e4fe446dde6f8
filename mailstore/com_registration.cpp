/*
 * Writes and removes the registry keys that let COM create the session class from its ProgID or
 * its class identifier. RegisterServer writes the ProgID key and its CLSID link, then the CLSID
 * key with its ProgID, its in-process server path and its threading model. UnregisterServer
 * deletes both trees. Both functions report any failure as SELFREG_E_CLASS.
 */
#include "mailstore/com_registration.h"

#include <olectl.h>

namespace mailstore::com {

// {5B0C9E47-2F8A-4D1B-A6C3-91E2D4F7B835}
const CLSID CLSID_MailstoreSession = {0x5b0c9e47, 0x2f8a, 0x4d1b, {0xa6, 0xc3, 0x91, 0xe2, 0xd4, 0xf7, 0xb8, 0x35}};
const wchar_t kSessionProgId[] = L"Redemption.RDOSession";

namespace {

// Must spell the same identifier as CLSID_MailstoreSession, because the registry links the ProgID
// to the class through this text.
const wchar_t kClsidText[] = L"{5B0C9E47-2F8A-4D1B-A6C3-91E2D4F7B835}";
const std::wstring kClasses = L"Software\\Classes\\";

// Writes one string value under HKLM, creating the key if needed. A null name sets the key's
// default value.
bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY h;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminator: a 5-character value is written as (5 + 1) * 2 = 12
    // bytes.
    LONG rc = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

}  // namespace

HRESULT RegisterServer(const std::wstring& dllPath) {
    const std::wstring clsidKey = kClasses + L"CLSID\\" + kClsidText;
    // The && chain stops at the first failed write, and any keys already written stay in place.
    bool ok = SetValue(kClasses + kSessionProgId, nullptr, L"Message store session") &&
              SetValue(kClasses + kSessionProgId + L"\\CLSID", nullptr, kClsidText) &&
              SetValue(clsidKey, nullptr, L"Message store session") &&
              SetValue(clsidKey + L"\\ProgID", nullptr, kSessionProgId) &&
              SetValue(clsidKey + L"\\InprocServer32", nullptr, dllPath) &&
              SetValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServer() {
    LONG a = RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kClasses + kSessionProgId).c_str());
    LONG b = RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kClasses + L"CLSID\\" + kClsidText).c_str());
    // The results of these two calls do not affect the returned code.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kClasses + kSessionProgId).c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kClasses + L"CLSID\\" + kClsidText).c_str());
    // A tree that is already gone counts as success, so unregistering twice still reports S_OK.
    bool ok = (a == ERROR_SUCCESS || a == ERROR_FILE_NOT_FOUND) && (b == ERROR_SUCCESS || b == ERROR_FILE_NOT_FOUND);
    return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace mailstore::com
