/*
 * Carries out one late-bound call against a table of member descriptions. DispatchCall first picks
 * the member with Choose and checks the named-argument rules. It then converts each passed VARIANT
 * into an Arg with Convert, calls run, and moves the Result into the caller's VARIANT. Args gives
 * back the object references that Convert took, and Result clears its VARIANT unless MoveTo has
 * handed it over. Exceptions thrown by run become DISP_E_EXCEPTION with EXCEPINFO filled in, or
 * E_OUTOFMEMORY.
 */
#include "mailstore/dispatch_call.h"

#include <new>

#include "mailstore/store_error.h"

namespace mailstore::com {

// Every object Convert stored holds one reference, taken by AddRef or QueryInterface, and that
// reference is given back here.
Args::~Args() {
    for (auto& a : list_)
        if (a.object) a.object->Release();
}

Result Result::Text(const std::wstring& text) {
    Result r;
    r.v_.vt = VT_BSTR;
    // Exactly size characters are copied, so text with embedded nulls stays whole. A null result
    // means no memory, and the bad_alloc becomes E_OUTOFMEMORY in DispatchCall.
    r.v_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!r.v_.bstrVal) throw std::bad_alloc();
    return r;
}

Result Result::Int(long value) {
    Result r;
    r.v_.vt = VT_I4;
    r.v_.lVal = value;
    return r;
}

Result Result::Bool(bool value) {
    Result r;
    r.v_.vt = VT_BOOL;
    r.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}

Result Result::Date(double value) {
    Result r;
    r.v_.vt = VT_DATE;
    r.v_.date = value;
    return r;
}

Result Result::Object(IDispatch* owned) {
    Result r;
    r.v_.vt = VT_DISPATCH;
    // No AddRef is done: the reference passed in is the one the caller will get. If MoveTo never
    // runs, the destructor's VariantClear releases it.
    r.v_.pdispVal = owned;
    return r;
}

void Result::MoveTo(VARIANT* out) {
    *out = v_;
    VariantInit(&v_);
}

void FillException(EXCEPINFO* info, const std::wstring& description) {
    if (!info) return;
    *info = EXCEPINFO{};
    // The caller of Invoke owns both strings. scode E_FAIL accompanies the DISP_E_EXCEPTION
    // return.
    info->bstrSource = SysAllocString(L"mailstore");
    info->bstrDescription = SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
    info->scode = E_FAIL;
}

namespace {

// Automation marks a left-out optional argument this way.
bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Converts one passed value as the parameter takes it; false on a type mismatch.
bool Convert(Param kind, const VARIANT& passed, Arg& out) {
    VARIANT v;
    VariantInit(&v);
    // Copying with indirection turns a by-reference argument into its plain value. The conversions
    // below then work on a private copy that VariantClear frees at the end.
    if (FAILED(VariantCopyInd(&v, const_cast<VARIANT*>(&passed)))) return false;
    bool ok = true;
    switch (kind) {
    case Param::Text:
    case Param::OptText:
        ok = SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR));
        // A null BSTR has length 0, so it becomes empty text.
        if (ok) out.text.assign(v.bstrVal ? v.bstrVal : L"", SysStringLen(v.bstrVal));
        break;
    case Param::IndexOrName:
        // Only a real string counts as a name. Any other value, such as 3 or 3.0, falls through
        // and is converted to an index.
        if (v.vt == VT_BSTR) {
            out.isText = true;
            out.text.assign(v.bstrVal ? v.bstrVal : L"", SysStringLen(v.bstrVal));
            break;
        }
        [[fallthrough]];
    case Param::Integer:
    case Param::OptInteger:
        // Objects are refused before VariantChangeType is called, because that call could
        // otherwise ask an object for its default value.
        ok = v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4));
        if (ok) out.integer = v.lVal;
        break;
    case Param::Bool:
        ok = v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BOOL));
        if (ok) out.flag = v.boolVal != VARIANT_FALSE;
        break;
    case Param::Object:
        if (v.vt == VT_DISPATCH) {
            out.object = v.pdispVal;
            // This AddRef is given back in ~Args.
            if (out.object) out.object->AddRef();
        } else if (v.vt == VT_UNKNOWN) {
            // A non-null IUnknown must offer IDispatch. A null one leaves object null and the
            // conversion still succeeds.
            if (v.punkVal && FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out.object))))
                ok = false;
        } else {
            // Empty or Null stands for no object and leaves object null. Every other type is a
            // mismatch.
            ok = v.vt == VT_EMPTY || v.vt == VT_NULL;
        }
        break;
    case Param::OptAny:
        // OptAny takes any value without converting it; only the fact that it was passed is
        // recorded.
        break;
    }
    VariantClear(&v);
    return ok;
}

bool Optional(Param p) { return p == Param::OptText || p == Param::OptInteger || p == Param::OptAny; }

// Looks at every member with the given identifier. A later fitting member replaces an earlier one
// only when it is a method, so the outcome does not depend on the order of the table.
const MemberSpec* Choose(const std::vector<const MemberSpec*>& members, DISPID id, WORD flags) {
    const MemberSpec* chosen = nullptr;
    for (const MemberSpec* m : members) {
        if (m->id != id) continue;
        bool fits = (m->kind == Kind::Method && (flags & DISPATCH_METHOD)) ||
                    (m->kind == Kind::Get && (flags & DISPATCH_PROPERTYGET)) ||
                    (m->kind == Kind::Put && (flags & DISPATCH_PROPERTYPUT));
        // A caller that sets both METHOD and PROPERTYGET gets the method where both exist.
        if (fits && (!chosen || m->kind == Kind::Method)) chosen = m;
    }
    return chosen;
}

}  // namespace

HRESULT DispatchCall(const std::vector<const MemberSpec*>& members, DISPID id, WORD flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr,
                     const std::function<Result(const MemberSpec&, const Args&)>& run) {
    const MemberSpec* member = Choose(members, id, flags);
    if (!member) return DISP_E_MEMBERNOTFOUND;

    // A null params is treated as a call with no arguments.
    DISPPARAMS none{};
    if (!params) params = &none;
    const UINT count = params->cArgs;
    if (count && !params->rgvarg) return E_INVALIDARG;
    if (member->kind == Kind::Put) {
        // A put must carry exactly one named argument, the DISPID_PROPERTYPUT marker for the new
        // value. Every other kind takes no named arguments at all.
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else if (params->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // Fewer arguments than parameters are allowed; the parameters left over count as missing.
    if (count > member->params.size()) return DISP_E_BADPARAMCOUNT;

    try {
        Args args;
        // Every parameter gets an Arg, which starts out as missing, so handlers can index all of
        // them.
        args.list().resize(member->params.size());
        for (size_t i = 0; i < member->params.size(); ++i) {
            Param kind = member->params[i];
            // Automation passes the last argument first.
            const UINT slot = i < count ? static_cast<UINT>(count - 1 - i) : 0;
            const VARIANT* passed = i < count ? &params->rgvarg[slot] : nullptr;
            while (passed && passed->vt == (VT_BYREF | VT_VARIANT) && passed->pvarVal) passed = passed->pvarVal;
            if (!passed || IsMissing(*passed)) {
                if (!Optional(kind)) {
                    // argErr is set only when a missing marker was actually passed. A parameter
                    // with no argument at all has no slot to report.
                    if (argErr && passed) *argErr = slot;
                    return DISP_E_PARAMNOTOPTIONAL;
                }
                continue;
            }
            Arg& arg = args.list()[i];
            arg.missing = false;
            if (!Convert(kind, *passed, arg)) {
                if (argErr) *argErr = slot;
                return DISP_E_TYPEMISMATCH;
            }
        }
        // run is reached only after every argument has converted. On any early return, Args still
        // gives back the references already taken.
        Result r = run(*member, args);
        if (result) {
            // With a null result, the Result is simply cleared when r goes out of scope.
            VariantInit(result);
            r.MoveTo(result);
        }
        return S_OK;
    } catch (const StoreError& e) {
        FillException(excepInfo, e.message());
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        std::string what = e.what();
        // Each char is widened on its own, which keeps ASCII text unchanged.
        FillException(excepInfo, std::wstring(what.begin(), what.end()));
        return DISP_E_EXCEPTION;
    }
}

}  // namespace mailstore::com
