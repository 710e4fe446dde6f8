/*
 * Implements the reference counting and the fixed IDispatch answers shared by every library
 * object. It also defines the private interface identifier and the process-wide counters that the
 * unload check reads.
 */
#include "mailstore/com_object.h"

namespace mailstore::com {

// {8E3F5B21-6C4D-4A7E-9B12-3D5F7A9C1E64}
const IID IID_MailstoreObject = {0x8e3f5b21, 0x6c4d, 0x4a7e, {0x9b, 0x12, 0x3d, 0x5f, 0x7a, 0x9c, 0x1e, 0x64}};

std::atomic<long> g_liveObjects{0};
std::atomic<long> g_serverLocks{0};

// All three identifiers give back the same IDispatch pointer with a reference added. OwnObject
// relies on the private identifier returning this very object.
HRESULT ObjectBase::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_MailstoreObject) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ObjectBase::Release() {
    // The decremented count is kept in n so the object is never read after delete this.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT ObjectBase::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ObjectBase::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

// Callers reach the members by identifier only; there are no names to look up.
HRESULT ObjectBase::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

}  // namespace mailstore::com
