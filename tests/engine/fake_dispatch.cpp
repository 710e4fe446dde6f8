/*
 * Implements the scriptable IDispatch double. Invoke first records each call's arguments, then
 * answers with a scripted failure if one is pending, and otherwise with the handler registered for
 * that member and call kind. The On* helpers register ready-made getter handlers. The reference
 * count starts at one and the object deletes itself when Release brings it to zero.
 */
#include "engine/fake_dispatch.h"

void SetResultText(VARIANT* result, const std::wstring& text) {
    // A null result means no value was asked for, so the text is dropped.
    if (!result) return;
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
}

void SetResultObject(VARIANT* result, IDispatch* object) {
    // With nowhere to put it, the new reference from a make function is released here so the
    // object is not leaked.
    if (!result) {
        if (object) object->Release();
        return;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

void CFakeDispatch::OnText(DISPID id, std::wstring text) {
    // The text is captured by value now; OnTextOf below reads through a pointer instead, so later
    // changes to the field show up.
    On(id, DISPATCH_PROPERTYGET, [text](const std::vector<FakeArg>&, VARIANT* result) {
        SetResultText(result, text);
        return S_OK;
    });
}

void CFakeDispatch::OnTextOf(DISPID id, const std::wstring* field) {
    // The pointed-to field must outlive the handler; the fakes pass their own members.
    On(id, DISPATCH_PROPERTYGET, [field](const std::vector<FakeArg>&, VARIANT* result) {
        SetResultText(result, *field);
        return S_OK;
    });
}

void CFakeDispatch::OnLong(DISPID id, long value) {
    On(id, DISPATCH_PROPERTYGET, [value](const std::vector<FakeArg>&, VARIANT* result) {
        if (result) {
            result->vt = VT_I4;
            result->lVal = value;
        }
        return S_OK;
    });
}

void CFakeDispatch::OnObject(DISPID id, std::function<IDispatch*()> make) {
    On(id, DISPATCH_PROPERTYGET, [make](const std::vector<FakeArg>&, VARIANT* result) {
        SetResultObject(result, make());
        return S_OK;
    });
}

int CFakeDispatch::CallCount(DISPID id) const {
    int count = 0;
    // Each match adds the bool as 0 or 1.
    for (const FakeCall& call : m_calls) count += call.id == id;
    return count;
}

HRESULT CFakeDispatch::QueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CFakeDispatch::Release() {
    ULONG left = --m_refs;
    // Construction gave one reference, so the creator's Release is the one that deletes the
    // object.
    if (left == 0) delete this;
    return left;
}

HRESULT CFakeDispatch::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT CFakeDispatch::Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* info, UINT*) {
    FakeCall call{id, kind, {}, false, result != nullptr};
    if (params) {
        // rgvarg stores arguments last first; walking down from cArgs-1 records them first first,
        // e.g. for (a, b), a sits in rgvarg[1] and is pushed first.
        for (UINT i = params->cArgs; i-- > 0;) {
            const VARIANT& v = params->rgvarg[i];
            FakeArg arg;
            arg.vt = v.vt;
            switch (v.vt) {
            // A null BSTR is recorded as an empty text.
            case VT_BSTR: arg.text.assign(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? SysStringLen(v.bstrVal) : 0); break;
            case VT_I4: arg.number = v.lVal; break;
            case VT_INT: arg.number = v.intVal; break;
            // VARIANT_TRUE is -1, so a true argument is recorded as -1.
            case VT_BOOL: arg.number = v.boolVal; break;
            case VT_ERROR: arg.number = v.scode; break;
            case VT_DISPATCH: arg.object = v.pdispVal; break;
            default: break;
            }
            call.args.push_back(arg);
        }
        call.namedPropertyPut = params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                                params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    }
    // The call is recorded before failures are checked, so failed calls still show in Calls and
    // CallCount.
    m_calls.push_back(call);

    auto failure = m_failures.find(id);
    // A count of 0 means the script is used up; FailAlways stores -1, which is never decremented.
    // FailNext(id, 2) fails two calls, and the third reaches the handler.
    if (failure != m_failures.end() && failure->second.first != 0) {
        if (failure->second.first > 0) --failure->second.first;
        HRESULT code = failure->second.second;
        // Only DISP_E_EXCEPTION fills the exception record, and only when the caller passed one.
        if (code == DISP_E_EXCEPTION && info) {
            *info = EXCEPINFO{};
            info->scode = E_FAIL;
            info->bstrDescription = SysAllocString(L"scripted failure");
            info->bstrSource = SysAllocString(L"fake");
        }
        return code;
    }
    auto handler = m_handlers.find({id, kind});
    // Handlers are keyed by member and kind, so a getter does not answer a put of the same member.
    if (handler == m_handlers.end()) return DISP_E_MEMBERNOTFOUND;
    // The handler may add handlers or script failures; work on a copy.
    Handler answer = handler->second;
    return answer(m_calls.back().args, result);
}
