// Late-bound calls to the library and the member identifiers they name: what the tests and the
// test helper programs that drive the library share. Nothing here checks a result; the caller does.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace mstest {

// An owned VARIANT.
class Var {
public:
    Var() { VariantInit(&v); }
    Var(const Var& o) { VariantInit(&v); VariantCopy(&v, const_cast<VARIANT*>(&o.v)); }
    Var& operator=(const Var& o) { if (this != &o) VariantCopy(&v, const_cast<VARIANT*>(&o.v)); return *this; }
    ~Var() { VariantClear(&v); }
    static Var Text(const std::wstring& s);
    static Var I4(long n);
    static Var Int(int n);
    static Var Bool(bool b);
    static Var Missing();
    static Var Object(IDispatch* d);  // adds a reference
    std::wstring AsText() const;
    IDispatch* TakeObject();  // the reference passes to the caller
    VARIANT v;
};

struct CallResult {
    HRESULT hr = E_FAIL;
    Var value;
    std::wstring exception;  // EXCEPINFO description on DISP_E_EXCEPTION
};

// Calls a member with the arguments in call order (passed last-first, as Automation wants).
CallResult Call(IDispatch* object, DISPID id, WORD flags, const std::vector<Var>& args = {});
CallResult Get(IDispatch* object, DISPID id, const std::vector<Var>& args = {});
CallResult Method(IDispatch* object, DISPID id, const std::vector<Var>& args = {});
CallResult Put(IDispatch* object, DISPID id, const Var& value);

// Holds one reference; released at the end of scope.
class Ref {
public:
    Ref() = default;
    explicit Ref(IDispatch* d) : p_(d) {}
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(Ref&& o) noexcept { if (this != &o) { reset(); p_ = o.p_; o.p_ = nullptr; } return *this; }
    ~Ref() { reset(); }
    void reset() { if (p_) p_->Release(); p_ = nullptr; }
    IDispatch* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    IDispatch* p_ = nullptr;
};

// The member identifiers that the tests and helpers call.
namespace id {
constexpr DISPID kVersion = 0x6002001D, kProfiles = 0x60020018, kOpenPstStore = 0x6002001F, kLogon = 4, kLogoff = 0x12,
                 kStores = 6, kFolderByPath = 0x60020016;
constexpr DISPID kDefaultProfile = 0x60020004;
constexpr DISPID kPrimary = 4, kAttach = 5, kAttachWithPassword = 0x6002000E;
constexpr DISPID kTopFolder = 0x68, kStoreNoArg = 0x60040001;
constexpr DISPID kPath = 0x60040001, kName = 0, kItemClass = 7, kSubfolders = 0x12, kItems = 0x11;
constexpr DISPID kCount = 1, kEntry = 0, kCreate = 4;
constexpr DISPID kClass = 0x1E, kSubject = 0, kCopyInto = 5, kFlagA = 0x38, kFlagB = 0x41, kSave = 6, kKeyTextA = 0x32,
                 kKeyTextB = 0x34, kKeyInteger = 0x3E, kKeyDate = 0x12, kKeyObject = 0x49, kKeyNumber = 0x50;
}  // namespace id

}  // namespace mstest
