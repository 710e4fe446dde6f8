// A minimal in-process COM server for the harness test: one class under the ProgID
// "StorejoinerHarness.Probe" whose IDispatch answers member 1 with the integer 42.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>
#include <string>

namespace {

// {6C1E3B52-9A0D-4E5B-8F2A-1D7C3B9E4A10}
const CLSID kProbeClsid = {0x6c1e3b52, 0x9a0d, 0x4e5b, {0x8f, 0x2a, 0x1d, 0x7c, 0x3b, 0x9e, 0x4a, 0x10}};
// The registry maps the ProgID to this text, while DllGetClassObject compares against kProbeClsid,
// so both must spell the same GUID.
const wchar_t kProgId[] = L"StorejoinerHarness.Probe";
const wchar_t kClsidText[] = L"{6C1E3B52-9A0D-4E5B-8F2A-1D7C3B9E4A10}";

// Set in DllMain and read by DllRegisterServer to find the DLL's own path for InprocServer32.
HMODULE g_module = nullptr;
// Counts live Probe objects; DllCanUnloadNow answers S_OK only when it is zero.
LONG g_objects = 0;

// Exposes no type information and no names, so a late-bound client reaches it only through Invoke
// with a known DISPID.
class Probe final : public IDispatch {
public:
    Probe() { InterlockedIncrement(&g_objects); }
    ~Probe() { InterlockedDecrement(&g_objects); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        // Only DISPID 1 exists, and the flags and arguments are ignored, so a method call on 1
        // yields 42 just as a property get does.
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        // A null result is allowed when the caller wants no value; the call still succeeds.
        if (result) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = 42;
        }
        return S_OK;
    }

private:
    // Starts at 1: that first reference belongs to CreateInstance, which passes a reference out
    // through QueryInterface and then drops its own.
    LONG refs_ = 1;
};

// Lives as the single static g_factory, so AddRef and Release return fixed counts and never
// delete, and QueryInterface takes no reference.
class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // For IID_IDispatch, QueryInterface raises the count from 1 to 2 and Release brings it back to
    // 1, now owned by the caller. For an unknown riid, QueryInterface fails and Release drops 1 to
    // 0, deleting the Probe before E_NOINTERFACE is returned.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        Probe* p = new Probe;
        HRESULT hr = p->QueryInterface(riid, out);
        p->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

// Creates or opens path under HKLM and writes one REG_SZ value; a null name writes the key's
// default value. The byte size counts the terminating null, so "ab" is stored as 6 bytes.
bool SetKey(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    // Only the probe's class is served; any other CLSID gets CLASS_E_CLASSNOTAVAILABLE.
    if (clsid != kProbeClsid) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
    // A return of MAX_PATH means the path filled the buffer and may be cut short, so it counts as
    // failure just as 0 does.
    if (n == 0 || n == MAX_PATH) return SELFREG_E_CLASS;
    const std::wstring classes = L"Software\\Classes\\";
    const std::wstring clsidKey = classes + L"CLSID\\" + kClsidText;
    // The ProgID points to the CLSID, and the CLSID names its ProgID, its DLL and apartment
    // threading. The && chain stops at the first failed write and leaves the keys already written
    // in place.
    bool ok = SetKey(classes + kProgId + L"\\CLSID", nullptr, kClsidText) &&
              SetKey(clsidKey, nullptr, kProgId) &&
              SetKey(clsidKey + L"\\ProgID", nullptr, kProgId) &&
              SetKey(clsidKey + L"\\InprocServer32", nullptr, path) &&
              SetKey(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const std::wstring classes = L"Software\\Classes\\";
    // Deleting the ProgID and CLSID trees is best effort: their results are not checked and S_OK
    // is always returned.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + kProgId).c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + L"CLSID\\" + kClsidText).c_str());
    return S_OK;
}
