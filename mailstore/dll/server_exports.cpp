// The exports of mailstore.dll: the class object of the session class, unloading and registration.
#include <windows.h>

#include "mailstore/com_object.h"
#include "mailstore/com_registration.h"
#include "mailstore/objects.h"

namespace {

// Set once in DllMain. DllRegisterServer uses it to find this module's own file path.
HMODULE g_module = nullptr;

class SessionFactory final : public IClassFactory {
public:
    // Only IUnknown and IClassFactory are offered. No reference is added, since AddRef and Release
    // do nothing here.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static; its lifetime is the module's.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The new session starts with one reference. QueryInterface adds one for the caller, and
    // Release drops the first, so if QueryInterface fails the object is deleted and out stays
    // null.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IDispatch* session = nullptr;
        // Any exception thrown during construction is reported as E_OUTOFMEMORY.
        try {
            session = mailstore::com::New<mailstore::com::SessionObject>();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = session->QueryInterface(riid, out);
        session->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        // Locks count toward DllCanUnloadNow, along with live objects.
        if (lock) ++mailstore::com::g_serverLocks; else --mailstore::com::g_serverLocks;
        return S_OK;
    }
};

SessionFactory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        // Thread attach and detach notices are not needed, so they are turned off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the session class is served.
    if (clsid != mailstore::com::CLSID_MailstoreSession) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // The DLL may unload only when no object is alive and no LockServer lock is held.
    return mailstore::com::g_liveObjects == 0 && mailstore::com::g_serverLocks == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
    // n equal to MAX_PATH means the path was cut short, so nothing is registered.
    if (n == 0 || n == MAX_PATH) return E_FAIL;
    return mailstore::com::RegisterServer(std::wstring(path, n));
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() { return mailstore::com::UnregisterServer(); }
