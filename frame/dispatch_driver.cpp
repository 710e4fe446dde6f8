/*
 * Manages the COM reference behind a dispatch holder and carries out late-bound calls. Copies add
 * a reference and turn auto-release on; moves hand the pointer over and empty the source;
 * attaching, creating and move-assigning first release what the holder had. CreateDispatch
 * resolves a class identifier, creates the object on any server kind, runs it and keeps only its
 * IDispatch. InvokeHelper checks the arguments against the byte-string declaration, builds a
 * reversed VARIANT array, calls Invoke, turns failures into CDispatchException and writes the
 * converted result into the caller's typed slot.
 */
#include "frame/dispatch_driver.h"

#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

// Auto-release is on whatever the source's flag, because the reference added here is one this
// holder must give back.
CDispatchDriver::CDispatchDriver(const CDispatchDriver& other) : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(true) {
    if (m_lpDispatch) m_lpDispatch->AddRef();
}

// The source is left empty, so its destructor releases nothing; the auto-release flag travels with
// the pointer.
CDispatchDriver::CDispatchDriver(CDispatchDriver&& other) noexcept
    : m_lpDispatch(std::exchange(other.m_lpDispatch, nullptr)), m_bAutoRelease(other.m_bAutoRelease) {}

CDispatchDriver& CDispatchDriver::operator=(const CDispatchDriver& other) {
    if (this != &other) {
        IDispatch* previous = m_lpDispatch;
        // The old flag is read before it is overwritten, since it decides whether the old pointer
        // is released.
        bool releasePrevious = m_bAutoRelease;
        m_lpDispatch = other.m_lpDispatch;
        if (m_lpDispatch) m_lpDispatch->AddRef();
        // Released after the AddRef so that assigning an object to a holder of the same object is safe.
        if (previous && releasePrevious) previous->Release();
        // The reference was added here, so this holder owns it whatever the source's flag was.
        m_bAutoRelease = true;
    }
    return *this;
}

CDispatchDriver& CDispatchDriver::operator=(CDispatchDriver&& other) noexcept {
    // Without the self check the holder would release the pointer it is about to take back.
    if (this != &other) {
        ReleaseDispatch();
        m_lpDispatch = std::exchange(other.m_lpDispatch, nullptr);
        m_bAutoRelease = other.m_bAutoRelease;
    }
    return *this;
}

void CDispatchDriver::AttachDispatch(IDispatch* lpDispatch, bool bAutoRelease) {
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

// m_bAutoRelease is left as it was; the caller now answers for the reference.
IDispatch* CDispatchDriver::DetachDispatch() { return std::exchange(m_lpDispatch, nullptr); }

void CDispatchDriver::ReleaseDispatch() {
    if (m_lpDispatch) {
        // With auto-release off the pointer is only forgotten; its reference stays with whoever
        // supplied it.
        if (m_bAutoRelease) m_lpDispatch->Release();
        m_lpDispatch = nullptr;
    }
}

bool CDispatchDriver::CreateDispatch(const wchar_t* progId) noexcept {
    ReleaseDispatch();
    // The release has already run, so a null ProgID leaves the holder empty.
    if (!progId) return false;
    CLSID clsid;
    // A leading brace selects the class-identifier string form; anything else is looked up as a
    // ProgID.
    HRESULT hr = progId[0] == L'{' ? CLSIDFromString(progId, &clsid) : CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return false;
    // The object created below comes with a reference this holder owns, so auto-release is
    // switched on.
    m_bAutoRelease = true;

    IUnknown* unknown = nullptr;
    const DWORD anyServer = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
    hr = CoCreateInstance(clsid, nullptr, anyServer, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    // Systems without remote activation refuse the whole context set with E_INVALIDARG.
    if (hr == E_INVALIDARG)
        hr = CoCreateInstance(clsid, nullptr, anyServer & ~CLSCTX_REMOTE_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&unknown));
    // The pointer is checked as well as hr, so a success code with no object still counts as
    // failure.
    if (FAILED(hr) || !unknown) return false;

    IDispatch* dispatch = nullptr;
    // The object is put into its running state before its dispatch interface is asked for; a
    // failure here skips the query.
    hr = OleRun(unknown);
    if (SUCCEEDED(hr)) hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // The IUnknown reference is dropped on every path; the IDispatch from QueryInterface carries
    // its own reference, which the holder keeps.
    unknown->Release();
    if (FAILED(hr) || !dispatch) return false;
    m_lpDispatch = dispatch;
    return true;
}

namespace {

// Frees the BSTR copies made for text parameters, also when the call throws. Calls rarely take more
// than a handful of arguments, so they are kept on the stack.
struct BstrCopies {
    // Only the first count entries are ever set, and the destructor reads no further.
    BSTR local[8];
    std::vector<BSTR> more;
    size_t count = 0;
    void Add(BSTR text) {
        // Example: the ninth copy goes to more and count becomes 9, while local holds the first
        // eight.
        if (count < std::size(local)) local[count] = text;
        else more.push_back(text);
        ++count;
    }
    ~BstrCopies() {
        for (size_t i = 0; i < count && i < std::size(local); ++i) SysFreeString(local[i]);
        for (BSTR text : more) SysFreeString(text);
    }
};

// The result kinds StoreResult can write; any other vtRet is refused before the call is made.
bool IsStorableResult(VARTYPE vt) {
    switch (vt) {
    case VT_DISPATCH: case VT_BSTR: case VT_I4: case VT_BOOL: case VT_DATE: case VT_VARIANT: return true;
    default: return false;
    }
}

void Require(bool condition, const char* what) {
    if (!condition) throw std::invalid_argument(what);
}

// For DISP_E_EXCEPTION the record is completed through its deferred fill-in callback when there is
// one, copied into the exception and its strings freed here, because the exception takes over none
// of them; any other code carries only hr.
[[noreturn]] void ThrowCallFailure(HRESULT hr, EXCEPINFO& info) {
    if (hr == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        CDispatchException failure(info);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        throw failure;
    }
    throw CDispatchException(hr);
}

void StoreResult(VARIANT& result, VARTYPE vtRet, void* pvRet) {
    switch (vtRet) {
    case VT_DISPATCH:
        *static_cast<IDispatch**>(pvRet) = result.pdispVal;  // the reference passes on: no clear
        return;
    // The text is copied with its BSTR length, so embedded zeros are kept; a null BSTR gives an
    // empty string.
    case VT_BSTR:
        *static_cast<std::wstring*>(pvRet) =
            result.bstrVal ? std::wstring(result.bstrVal, SysStringLen(result.bstrVal)) : std::wstring();
        break;
    case VT_I4: *static_cast<long*>(pvRet) = result.lVal; break;
    // Any value other than VARIANT_FALSE, including VARIANT_TRUE (-1), becomes 1.
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE ? 1 : 0; break;
    case VT_DATE: *static_cast<double*>(pvRet) = result.date; break;
    case VT_VARIANT:
        *static_cast<VARIANT*>(pvRet) = result;  // the caller owns and clears it
        return;
    }
    // Reached only by the copied kinds (text, integer, truth value, date); the two hand-over kinds
    // return earlier so that what they hold stays alive.
    VariantClear(&result);
}

}  // namespace

void CDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                                   std::initializer_list<CDispatchArg> args) const {
    // An empty holder returns before any check, leaving pvRet untouched.
    if (!m_lpDispatch) return;
    // The argument count is the number of bytes before the terminating zero; e.g. DISPARG_BSTR
    // DISPARG_VARIANT gives 2.
    const size_t count = pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    Require(count == args.size(), "InvokeHelper: the arguments do not match the parameter declaration");
    // VT_EMPTY means no result is wanted; any other vtRet needs a slot and a type StoreResult
    // handles.
    Require(vtRet == VT_EMPTY || (pvRet && IsStorableResult(vtRet)), "InvokeHelper: unsupported result type");

    // Automation takes the arguments last first.
    VARIANT localArgs[8];
    // More than eight arguments use a heap array, otherwise the stack one, as with the BSTR
    // copies.
    std::vector<VARIANT> moreArgs(count > std::size(localArgs) ? count : 0);
    VARIANT* rgvarg = count > std::size(localArgs) ? moreArgs.data() : localArgs;
    BstrCopies copies;
    const CDispatchArg* arg = args.begin();
    for (size_t i = 0; i < count; ++i, ++arg) {
        // Reversal example: with three arguments the first goes to rgvarg[2] and the last to
        // rgvarg[0].
        VARIANT& v = rgvarg[count - 1 - i];
        VariantInit(&v);
        switch (pbParamInfo[i]) {
        case VT_BSTR: {
            Require(arg->m_kind == CDispatchArg::Kind::Text, "InvokeHelper: VT_BSTR takes a text");
            BSTR copy = SysAllocStringLen(arg->m_text.data(), static_cast<UINT>(arg->m_text.size()));
            // Copies made for earlier arguments are freed by the BstrCopies destructor as the
            // exception leaves.
            if (!copy) throw CDispatchException(E_OUTOFMEMORY);
            copies.Add(copy);
            v.vt = VT_BSTR;
            v.bstrVal = copy;
            break;
        }
        case VT_VARIANT:
            Require(arg->m_kind == CDispatchArg::Kind::Variant && arg->m_variant, "InvokeHelper: VT_VARIANT takes a VARIANT*");
            // A shallow copy: the caller's VARIANT keeps ownership of its contents and is not
            // cleared after the call.
            v = *arg->m_variant;
            break;
        case VT_BOOL:
            Require(arg->m_kind == CDispatchArg::Kind::Integer, "InvokeHelper: VT_BOOL takes an integer");
            v.vt = VT_BOOL;
            v.boolVal = arg->m_integer ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_I4:
            Require(arg->m_kind == CDispatchArg::Kind::Integer, "InvokeHelper: VT_I4 takes an integer");
            v.vt = VT_I4;
            v.lVal = arg->m_integer;
            break;
        // Require(false) always throws, so a declaration byte matching no case ends the call
        // before Invoke.
        default: Require(false, "InvokeHelper: unsupported parameter type");
        }
    }

    // Automation requires a property put to name its value DISPID_PROPERTYPUT; that value is
    // rgvarg[0], the last argument given.
    DISPID namedPut = DISPID_PROPERTYPUT;
    DISPPARAMS params{rgvarg, nullptr, static_cast<UINT>(count), 0};
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &namedPut;
        params.cNamedArgs = 1;
    }

    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    UINT argError = 0;
    // The result VARIANT is passed only when a result is wanted.
    HRESULT hr = m_lpDispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params, vtRet == VT_EMPTY ? nullptr : &result,
                                      &info, &argError);
    // result may hold something even on failure, so it is cleared before the throw.
    if (FAILED(hr)) {
        VariantClear(&result);
        ThrowCallFailure(hr, info);
    }
    if (vtRet == VT_EMPTY) {
        VariantClear(&result);
        return;
    }
    // Coerces in place, e.g. a VT_I2 result asked for as VT_I4 becomes VT_I4; VT_VARIANT takes the
    // result as it came.
    if (vtRet != VT_VARIANT && result.vt != vtRet) {
        hr = VariantChangeType(&result, &result, 0, vtRet);
        if (FAILED(hr)) {
            VariantClear(&result);
            // The conversion failed, so pvRet is left untouched.
            throw CDispatchException(hr);
        }
    }
    StoreResult(result, vtRet, pvRet);
}
