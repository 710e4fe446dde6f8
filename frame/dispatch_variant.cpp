/*
 * Factories that fill a fresh, cleared VARIANT with one typed value and return it by move, so the
 * destructor's VariantClear frees whatever the value owns.
 */
#include "frame/dispatch_variant.h"

CDispatchVariant CDispatchVariant::I4(long value) {
    CDispatchVariant v;
    v.m_value.vt = VT_I4;
    v.m_value.lVal = value;
    return v;
}

CDispatchVariant CDispatchVariant::Int(int value) {
    CDispatchVariant v;
    v.m_value.vt = VT_INT;
    v.m_value.intVal = value;
    return v;
}

CDispatchVariant CDispatchVariant::Text(const std::wstring& text) {
    CDispatchVariant v;
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // On failure v is destroyed while still empty, so nothing is freed.
    if (!copy) throw CDispatchException(E_OUTOFMEMORY);
    v.m_value.vt = VT_BSTR;
    v.m_value.bstrVal = copy;
    return v;
}

CDispatchVariant CDispatchVariant::Object(const CDispatchDriver& object) {
    CDispatchVariant v;
    v.m_value.vt = VT_DISPATCH;
    v.m_value.pdispVal = object.m_lpDispatch;
    // The added reference is the one VariantClear releases when the argument is destroyed; the
    // holder's own reference is untouched.
    if (object.m_lpDispatch) object.m_lpDispatch->AddRef();
    return v;
}

CDispatchVariant CDispatchVariant::Missing() {
    CDispatchVariant v;
    v.m_value.vt = VT_ERROR;
    v.m_value.scode = DISP_E_PARAMNOTFOUND;
    return v;
}
