// Test helper, not a test: copies Inbox items of one store into the Inbox of another, one save each,
// through the library's dispatch interface as a user's program drives it (two sessions, a new item
// in the destination, the source item copied into it, saved); the destination is made when it does
// not exist. The store tests start it under a file size limit so that one of its writes is cut short.
//   mailstore_item_copier.exe <source> <destination> <display name> <first item> <last item>
// Items are counted from 1. Exit code 0, or 1 with a message.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The member identifiers of the library that the copy calls.
constexpr DISPID kOpenPstStore = 0x6002001F, kFolderByPath = 0x60020016, kLogoff = 0x12, kTopFolder = 0x68,
                 kPath = 0x60040001, kItems = 0x11, kCount = 1, kEntry = 0, kCreate = 4, kCopyInto = 5, kSave = 6;

struct Failure : std::runtime_error {
    std::wstring message;
    explicit Failure(std::wstring m) : std::runtime_error("call failed"), message(std::move(m)) {}
};

class Object {
public:
    explicit Object(IDispatch* d = nullptr) : p_(d) {}
    Object(Object&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Object(const Object&) = delete;
    ~Object() {
        if (p_) p_->Release();
    }
    IDispatch* get() const { return p_; }

private:
    IDispatch* p_;
};

// One call with the arguments in call order; its result, which the caller clears.
VARIANT Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    UINT argErr = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, &info, &argErr);
    for (VARIANT& a : args) VariantClear(&a);
    std::wstring what = info.bstrDescription ? std::wstring(info.bstrDescription, SysStringLen(info.bstrDescription)) : L"";
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    if (FAILED(hr)) throw Failure(L"member 0x" + std::to_wstring(id) + L" failed (0x" + std::to_wstring(unsigned(hr)) + L"): " + what);
    return result;
}

Object ObjectOf(VARIANT v) {
    if (v.vt != VT_DISPATCH || !v.pdispVal) {
        VariantClear(&v);
        throw Failure(L"a call gave no object");
    }
    return Object(v.pdispVal);
}

VARIANT Text(const std::wstring& s) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return v;
}

VARIANT I4(long n) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

VARIANT Missing() {
    VARIANT v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

VARIANT ObjectArg(IDispatch* d) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    d->AddRef();
    return v;
}

Object Get(IDispatch* o, DISPID id, std::vector<VARIANT> args = {}) { return ObjectOf(Invoke(o, id, DISPATCH_PROPERTYGET, std::move(args))); }
Object Call(IDispatch* o, DISPID id, std::vector<VARIANT> args = {}) { return ObjectOf(Invoke(o, id, DISPATCH_METHOD, std::move(args))); }

void Method(IDispatch* o, DISPID id, std::vector<VARIANT> args = {}) {
    VARIANT r = Invoke(o, id, DISPATCH_METHOD, std::move(args));
    VariantClear(&r);
}

long Count(IDispatch* o) {
    VARIANT r = Invoke(o, kCount, DISPATCH_PROPERTYGET, {});
    VariantChangeType(&r, &r, 0, VT_I4);
    return r.vt == VT_I4 ? r.lVal : 0;
}

Object NewSession() {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"Redemption.RDOSession", &clsid))) throw Failure(L"the library is not registered");
    IDispatch* d = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d))))
        throw Failure(L"the library's session cannot be made");
    return Object(d);
}

// The store's Inbox, through the path text of its top folder.
Object InboxOf(IDispatch* session, const std::wstring& path, const std::wstring& displayName) {
    Object store = Call(session, kOpenPstStore,
                        {Text(path), I4(1), displayName.empty() ? Missing() : Text(displayName), Missing(), I4(1)});
    Object top = Get(store.get(), kTopFolder);
    VARIANT topPath = Invoke(top.get(), kPath, DISPATCH_PROPERTYGET, {});
    const std::wstring inbox = std::wstring(topPath.bstrVal, SysStringLen(topPath.bstrVal)) + L"\\Inbox";
    VariantClear(&topPath);
    return Call(session, kFolderByPath, {Text(inbox)});
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: mailstore_item_copier <source> <destination> <display name> <first> <last>\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    try {
        Object sourceSession = NewSession(), destinationSession = NewSession();
        Object from = InboxOf(sourceSession.get(), argv[1], L"");
        Object to = InboxOf(destinationSession.get(), argv[2], argv[3]);
        Object fromItems = Get(from.get(), kItems), toItems = Get(to.get(), kItems);
        const long first = std::wcstol(argv[4], nullptr, 10), last = std::wcstol(argv[5], nullptr, 10);
        for (long i = first; i <= last && i <= Count(fromItems.get()); ++i) {
            Object item = Get(fromItems.get(), kEntry, {I4(i)});
            Object copy = Call(toItems.get(), kCreate, {Text(L"IPM.Note")});
            Method(item.get(), kCopyInto, {ObjectArg(copy.get())});
            Method(copy.get(), kSave);
        }
        Method(sourceSession.get(), kLogoff);
        Method(destinationSession.get(), kLogoff);
    } catch (const Failure& e) {
        std::fwprintf(stderr, L"mailstore_item_copier: %ls\n", e.message.c_str());
        code = 1;
    }
    CoUninitialize();
    return code;
}
