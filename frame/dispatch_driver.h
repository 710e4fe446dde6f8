// Holder of one late-bound COM object: its dispatch interface, an auto-release flag, creation from a
// ProgID and the one invoke step through which every call on the object goes.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "frame/dispatch_error.h"

// One argument of InvokeHelper. Which form it must have is fixed by the parameter declaration:
// VT_BSTR takes a text (copied into a BSTR for the call), VT_VARIANT the address of the caller's
// VARIANT (passed as a shallow copy, not cleared), VT_BOOL and VT_I4 an integer.
class CDispatchArg {
public:
    CDispatchArg(const wchar_t* text) : m_kind(Kind::Text), m_text(text ? text : L"") {}
    CDispatchArg(const std::wstring& text) : m_kind(Kind::Text), m_text(text) {}
    CDispatchArg(const VARIANT* value) : m_kind(Kind::Variant), m_variant(value) {}
    CDispatchArg(int value) : m_kind(Kind::Integer), m_integer(value) {}

    enum class Kind { Text, Variant, Integer };
    Kind m_kind;
    std::wstring_view m_text;
    const VARIANT* m_variant = nullptr;
    int m_integer = 0;
};

class CDispatchDriver {
public:
    CDispatchDriver() = default;
    // Takes over the reference that comes with the pointer; adds none.
    CDispatchDriver(IDispatch* lpDispatch, bool bAutoRelease) : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease) {}
    CDispatchDriver(const CDispatchDriver& other);
    CDispatchDriver(CDispatchDriver&& other) noexcept;
    CDispatchDriver& operator=(const CDispatchDriver& other);
    CDispatchDriver& operator=(CDispatchDriver&& other) noexcept;
    ~CDispatchDriver() { ReleaseDispatch(); }

    bool IsEmpty() const { return m_lpDispatch == nullptr; }

    // Releases what is held (when auto-release is on), then holds the pointer and its reference.
    void AttachDispatch(IDispatch* lpDispatch, bool bAutoRelease = true);
    // Gives up the held pointer without releasing it; the caller owns its reference.
    IDispatch* DetachDispatch();
    // Releases the held interface when auto-release is on; the object is empty afterwards.
    void ReleaseDispatch();

    // Creates the object of a ProgID (or of a "{...}" class identifier) and holds its dispatch
    // interface with auto-release on. False, and empty, when any step fails; never throws.
    bool CreateDispatch(const wchar_t* progId) noexcept;

    // The invoke step. On an empty object it does nothing. Otherwise it calls the member with the
    // arguments (declared in pbParamInfo as a zero-terminated string of VARTYPE bytes, or null for
    // none) and, unless vtRet is VT_EMPTY, converts the result to vtRet and stores it in pvRet:
    //   VT_DISPATCH -> IDispatch** (the reference passes to the caller), VT_BSTR -> std::wstring*,
    //   VT_I4 -> long*, VT_BOOL -> BOOL* (1 or 0), VT_DATE -> double*, VT_VARIANT -> VARIANT*.
    // A failed call or conversion leaves pvRet untouched and throws CDispatchException.
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                      std::initializer_list<CDispatchArg> args = {}) const;

    IDispatch* m_lpDispatch = nullptr;
    bool m_bAutoRelease = true;
};

// Parameter declarations: byte strings of VARTYPEs, joined by juxtaposition, e.g.
// DispatchParams(DISPARG_BSTR DISPARG_VARIANT) for a text followed by a VARIANT.
#define DISPARG_I4 "\x03"
#define DISPARG_BSTR "\x08"
#define DISPARG_BOOL "\x0B"
#define DISPARG_VARIANT "\x0C"
inline const BYTE* DispatchParams(const char* types) { return reinterpret_cast<const BYTE*>(types); }
