// Registration of the session class under HKLM\Software\Classes: the ProgID
// "Redemption.RDOSession", its class identifier and the in-process server with apartment threading.
#pragma once

#include <windows.h>

#include <string>

namespace mailstore::com {

extern const CLSID CLSID_MailstoreSession;
extern const wchar_t kSessionProgId[];

HRESULT RegisterServer(const std::wstring& dllPath);
HRESULT UnregisterServer();

}  // namespace mailstore::com
