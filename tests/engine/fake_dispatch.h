// A scriptable IDispatch test double: members answer through handlers, every call is recorded, and
// failures can be scripted per member (fail the next n calls, or always).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One argument as the double received it, in call order (first argument first).
struct FakeArg {
    VARTYPE vt = VT_EMPTY;
    std::wstring text;      // VT_BSTR
    long number = 0;        // VT_I4, VT_INT, VT_BOOL (as -1/0), VT_ERROR (the scode)
    IDispatch* object = nullptr;  // VT_DISPATCH (not owned; valid during the call only)

    bool IsMissing() const { return vt == VT_ERROR && number == long(DISP_E_PARAMNOTFOUND); }
};

struct FakeCall {
    DISPID id;
    WORD kind;
    std::vector<FakeArg> args;
    bool namedPropertyPut;  // the single named argument DISPID_PROPERTYPUT was passed
    bool resultAsked;
};

class CFakeDispatch : public IDispatch {
public:
    // Fills `result` (may be null when no result is asked); returns the call's code.
    using Handler = std::function<HRESULT(const std::vector<FakeArg>& args, VARIANT* result)>;

    CFakeDispatch() = default;
    virtual ~CFakeDispatch() = default;

    void On(DISPID id, WORD kind, Handler handler) { m_handlers[{id, kind}] = std::move(handler); }
    // Common answers.
    void OnText(DISPID id, std::wstring text);
    void OnTextOf(DISPID id, const std::wstring* field);  // the field's value at the time of the call
    void OnLong(DISPID id, long value);
    void OnObject(DISPID id, std::function<IDispatch*()> make);  // make returns a new reference or null

    // The next `count` calls of the member fail with `code` (DISP_E_EXCEPTION fills the record).
    void FailNext(DISPID id, int count, HRESULT code = E_FAIL) { m_failures[id] = {count, code}; }
    void FailAlways(DISPID id, HRESULT code = E_FAIL) { m_failures[id] = {-1, code}; }

    const std::vector<FakeCall>& Calls() const { return m_calls; }
    int CallCount(DISPID id) const;
    ULONG RefCount() const { return m_refs; }

    // IUnknown / IDispatch
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* argError) override;

private:
    std::map<std::pair<DISPID, WORD>, Handler> m_handlers;
    std::map<DISPID, std::pair<int, HRESULT>> m_failures;
    std::vector<FakeCall> m_calls;
    ULONG m_refs = 1;
};

// Puts a text into a result VARIANT.
void SetResultText(VARIANT* result, const std::wstring& text);
// Puts an object (a new reference, or null) into a result VARIANT.
void SetResultObject(VARIANT* result, IDispatch* object);
