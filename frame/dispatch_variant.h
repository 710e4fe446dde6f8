// A VARIANT argument that the caller builds for a dispatch call and that clears itself afterwards.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "frame/dispatch_driver.h"

class CDispatchVariant {
public:
    static CDispatchVariant I4(long value);
    static CDispatchVariant Int(int value);
    // A BSTR copy; throws CDispatchException(E_OUTOFMEMORY) when a non-empty copy cannot be made.
    static CDispatchVariant Text(const std::wstring& text);
    // The held interface with a reference added for the argument (a null VT_DISPATCH when empty).
    static CDispatchVariant Object(const CDispatchDriver& object);
    // The Automation marker of an optional argument that is not given.
    static CDispatchVariant Missing();

    CDispatchVariant(CDispatchVariant&& other) noexcept : m_value(other.m_value) { VariantInit(&other.m_value); }
    CDispatchVariant(const CDispatchVariant&) = delete;
    CDispatchVariant& operator=(const CDispatchVariant&) = delete;
    ~CDispatchVariant() { VariantClear(&m_value); }

    const VARIANT* Ptr() const { return &m_value; }

private:
    CDispatchVariant() { VariantInit(&m_value); }
    VARIANT m_value;
};
