// Test helper, not a test: copies Inbox items of one store into the Inbox of another, one save each,
// through the library's dispatch interface as a user's program drives it (two sessions, a new item
// in the destination, the source item copied into it, saved); the destination is made when it does
// not exist. The store tests start it under a file size limit so that one of its writes is cut short.
//   mailstore_item_copier.exe <source> <destination> <display name> <first item> <last item>
// Items are counted from 1. Exit code 0, or 1 with a message.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "dispatch_calls.h"

using namespace mstest;

namespace {

struct Failure {
    std::wstring message;
};

// The call's result; a failed call ends the copy with its error.
Var Checked(const CallResult& r, DISPID member) {
    if (FAILED(r.hr))
        throw Failure{L"member 0x" + std::to_wstring(member) + L" failed (0x" + std::to_wstring(unsigned(r.hr)) + L"): " + r.exception};
    return r.value;
}

Ref ObjectOf(const CallResult& r, DISPID member) {
    Var value = Checked(r, member);
    Ref object(value.TakeObject());
    if (!object) throw Failure{L"member 0x" + std::to_wstring(member) + L" gave no object"};
    return object;
}

Ref GetObject(IDispatch* o, DISPID member, const std::vector<Var>& args = {}) { return ObjectOf(Get(o, member, args), member); }
Ref CallObject(IDispatch* o, DISPID member, const std::vector<Var>& args = {}) { return ObjectOf(Method(o, member, args), member); }
void CallMethod(IDispatch* o, DISPID member, const std::vector<Var>& args = {}) { Checked(Method(o, member, args), member); }

long Count(IDispatch* o) {
    Var count = Checked(Get(o, id::kCount), id::kCount);
    return SUCCEEDED(VariantChangeType(&count.v, &count.v, 0, VT_I4)) ? count.v.lVal : 0;
}

Ref NewSession() {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"Redemption.RDOSession", &clsid))) throw Failure{L"the library is not registered"};
    IDispatch* d = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d))))
        throw Failure{L"the library's session cannot be made"};
    return Ref(d);
}

// The store's Inbox, through the path text of its top folder.
Ref InboxOf(IDispatch* session, const std::wstring& path, const std::wstring& displayName) {
    Ref store = CallObject(session, id::kOpenPstStore,
                           {Var::Text(path), Var::I4(1), displayName.empty() ? Var::Missing() : Var::Text(displayName),
                            Var::Missing(), Var::I4(1)});
    Ref top = GetObject(store.get(), id::kTopFolder);
    const std::wstring inbox = Checked(Get(top.get(), id::kPath), id::kPath).AsText() + L"\\Inbox";
    return CallObject(session, id::kFolderByPath, {Var::Text(inbox)});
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
        Ref sourceSession = NewSession(), destinationSession = NewSession();
        Ref from = InboxOf(sourceSession.get(), argv[1], L"");
        Ref to = InboxOf(destinationSession.get(), argv[2], argv[3]);
        Ref fromItems = GetObject(from.get(), id::kItems), toItems = GetObject(to.get(), id::kItems);
        const long first = std::wcstol(argv[4], nullptr, 10), last = std::wcstol(argv[5], nullptr, 10);
        for (long i = first; i <= last && i <= Count(fromItems.get()); ++i) {
            Ref item = GetObject(fromItems.get(), id::kEntry, {Var::I4(i)});
            Ref copy = CallObject(toItems.get(), id::kCreate, {Var::Text(L"IPM.Note")});
            CallMethod(item.get(), id::kCopyInto, {Var::Object(copy.get())});
            CallMethod(copy.get(), id::kSave);
        }
        CallMethod(sourceSession.get(), id::kLogoff);
        CallMethod(destinationSession.get(), id::kLogoff);
    } catch (const Failure& e) {
        std::fwprintf(stderr, L"mailstore_item_copier: %ls\n", e.message.c_str());
        code = 1;
    }
    CoUninitialize();
    return code;
}
