/*
 * Builds owned VARIANT values for late-bound calls and sends them through IDispatch::Invoke. Call
 * reverses the argument list into the last-first order Invoke expects, names the value of a
 * property put, and copies any EXCEPINFO description onto the result. Get, Method and Put differ
 * only in the invoke kind they fix. The VARIANT array given to Invoke is a shallow copy, so the
 * caller's Var objects keep ownership and must outlive the call.
 */
#include "dispatch_calls.h"

namespace mstest {

Var Var::Text(const std::wstring& s) {
    Var r;
    r.v.vt = VT_BSTR;
    r.v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return r;
}
Var Var::I4(long n) { Var r; r.v.vt = VT_I4; r.v.lVal = n; return r; }
Var Var::Int(int n) { Var r; r.v.vt = VT_INT; r.v.intVal = n; return r; }
Var Var::Bool(bool b) { Var r; r.v.vt = VT_BOOL; r.v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; return r; }
Var Var::Missing() { Var r; r.v.vt = VT_ERROR; r.v.scode = DISP_E_PARAMNOTFOUND; return r; }
// The extra reference belongs to the Var, whose destructor clears the VARIANT and so releases it,
// leaving the caller's own reference untouched; a null pointer is stored as is.
Var Var::Object(IDispatch* d) {
    Var r;
    r.v.vt = VT_DISPATCH;
    r.v.pdispVal = d;
    if (d) d->AddRef();
    return r;
}

std::wstring Var::AsText() const {
    if (v.vt != VT_BSTR || !v.bstrVal) return {};
    return std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
}

// Resetting the type to VT_EMPTY keeps the destructor's VariantClear from releasing the reference
// the caller now owns; any other type returns null and leaves the value in place.
IDispatch* Var::TakeObject() {
    if (v.vt != VT_DISPATCH) return nullptr;
    IDispatch* d = v.pdispVal;
    v.vt = VT_EMPTY;
    v.pdispVal = nullptr;
    return d;
}

CallResult Call(IDispatch* object, DISPID id, WORD flags, const std::vector<Var>& args) {
    std::vector<VARIANT> reversed(args.size());
    // Example: args {path, 1, name} reach Invoke as {name, 1, path}.
    for (size_t i = 0; i < args.size(); ++i) reversed[args.size() - 1 - i] = args[i].v;  // shallow: args keep ownership
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(args.size()), 0};
    // A property put must name its one value with DISPID_PROPERTYPUT; without it the object may
    // answer DISP_E_PARAMNOTFOUND.
    DISPID putId = DISPID_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    CallResult r;
    EXCEPINFO info{};
    UINT argErr = 0;
    r.hr = object->Invoke(id, IID_NULL, 0, flags, &params, &r.value.v, &info, &argErr);
    // The callee allocates the EXCEPINFO strings; they are freed here on every path, and
    // SysFreeString accepts null.
    if (info.bstrDescription) r.exception.assign(info.bstrDescription, SysStringLen(info.bstrDescription));
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return r;
}

CallResult Get(IDispatch* object, DISPID id, const std::vector<Var>& args) { return Call(object, id, DISPATCH_PROPERTYGET, args); }
CallResult Method(IDispatch* object, DISPID id, const std::vector<Var>& args) { return Call(object, id, DISPATCH_METHOD, args); }
CallResult Put(IDispatch* object, DISPID id, const Var& value) { return Call(object, id, DISPATCH_PROPERTYPUT, {value}); }

}  // namespace mstest
