// Benchmark of the message-store layer (not a test): makes a store of N items (default 10,000),
// replays that sound store (opens it, record by record) a few times, then copies its items one by
// one into a second store through IDispatch, as the engine copies (create, copy into, save), and
// prints items per second for each. Then opens a store holding one item of 100,000 properties, and
// finds the deepest folder of a store at the depth limit by path.
//   mailstore_bench.exe [items]
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "mailstore/store_content.h"
#include "mailstore/store_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

[[noreturn]] void Die(const char* what, HRESULT hr) {
    std::fprintf(stderr, "mailstore_bench: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    std::exit(1);
}

// One late-bound call; arguments in call order.
VARIANT Call(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args = {}) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, &info, nullptr);
    if (FAILED(hr)) {
        if (info.bstrDescription) std::fwprintf(stderr, L"%ls\n", info.bstrDescription);
        Die("a dispatch call", hr);
    }
    return result;
}

VARIANT Text(const std::wstring& s) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s.c_str());
    return v;
}
VARIANT I4(long n) { VARIANT v; v.vt = VT_I4; v.lVal = n; return v; }
VARIANT Missing() { VARIANT v; v.vt = VT_ERROR; v.scode = DISP_E_PARAMNOTFOUND; return v; }

IDispatch* Object(VARIANT v) {
    if (v.vt != VT_DISPATCH) Die("an object result", E_UNEXPECTED);
    return v.pdispVal;
}

std::wstring Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"mailstore-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

IDispatch* NewSession() {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"Redemption.RDOSession", &clsid);
    if (FAILED(hr)) Die("CLSIDFromProgID", hr);
    IDispatch* session = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&session));
    if (FAILED(hr)) Die("CoCreateInstance", hr);
    return session;
}

IDispatch* ItemsOf(IDispatch* session, const std::wstring& folderPath) {
    IDispatch* folder = Object(Call(session, 0x60020016, DISPATCH_METHOD, {Text(folderPath)}));
    IDispatch* items = Object(Call(folder, 0x11, DISPATCH_PROPERTYGET));
    folder->Release();
    return items;
}

// Opens the sound store of `count` items a few times; prints the fastest and the mean replay.
void ReplaySoundStore(const std::wstring& path, long count) {
    constexpr int kRuns = 5;
    double best = 0, total = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto started = Clock::now();
        auto store = mailstore::StoreFile::Open(path, std::nullopt);
        const double seconds = Seconds(started);
        store->Close();
        best = run == 0 ? seconds : std::min(best, seconds);
        total += seconds;
    }
    std::printf("replay: %ld items opened in %.3f s at best, %.3f s on average of %d, %.0f items/s at best\n", count, best,
                total / kRuns, kRuns, count / best);
}

// Opens a store whose one item has 100,000 properties; decoding them takes time linear in their number.
void DecodeManyProperties(const std::wstring& path) {
    constexpr size_t kProperties = 100000;
    mailstore::StoreContent content;
    content.AddStandardFolders();
    std::vector<mailstore::ItemData::Entry> entries{{std::wstring(mailstore::prop::kClass), std::wstring(L"IPM.Note")}};
    for (size_t i = 0; i < kProperties; ++i) entries.emplace_back(L"p." + std::to_wstring(i), static_cast<long long>(i));
    mailstore::ItemData data;
    data.Assign(std::move(entries));
    content.PutItem(*content.Top().FindChild(L"Inbox"), std::move(data));
    mailstore::StoreFile::Write(path, content);
    const auto started = Clock::now();
    auto store = mailstore::StoreFile::Open(path, std::nullopt);
    std::printf("decode: one item of %zu properties opened in %.3f s\n", kProperties, Seconds(started));
    store->Close();
    DeleteFileW(path.c_str());
}

// Finds the deepest folder of a chain at the depth limit by its path text, as the engine asks.
void LookUpDeepestPath(const std::wstring& path) {
    mailstore::StoreContent content;
    content.displayName = L"Deep";
    mailstore::Folder* folder = &content.Top();
    std::wstring deepest = L"\\\\Deep";
    for (uint32_t level = 1; level <= mailstore::kMaxFolderDepth; ++level) {
        folder = &content.AddFolder(*folder, L"Level " + std::to_wstring(level), L"IPF.Note");
        deepest += L"\\Level " + std::to_wstring(level);
    }
    mailstore::StoreFile::Write(path, content);
    auto store = mailstore::StoreFile::Open(path, std::nullopt);
    constexpr int kLookups = 1000;
    const auto started = Clock::now();
    for (int i = 0; i < kLookups; ++i)
        if (mailstore::FindFolderByPath(store->Top(), store->DisplayName(), deepest) == nullptr) Die("the deepest path lookup", E_FAIL);
    std::printf("lookup: path of a folder %u levels down found in %.1f us\n", mailstore::kMaxFolderDepth,
                Seconds(started) * 1e6 / kLookups);
    store->Close();
    DeleteFileW(path.c_str());
}

void RegisterServer() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dll = self;
    dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + L"mailstore.dll";
    HMODULE module = LoadLibraryW(dll.c_str());
    if (!module) Die("loading mailstore.dll", HRESULT_FROM_WIN32(GetLastError()));
    auto reg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module, "DllRegisterServer"));
    HRESULT hr = reg ? reg() : E_NOINTERFACE;
    if (FAILED(hr)) Die("DllRegisterServer", hr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const long count = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 10000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: mailstore_bench [items]\n");
        return 2;
    }
    const std::wstring dir = Folder();
    const std::wstring source = dir + L"\\source.pst", dest = dir + L"\\dest.pst";
    DeleteFileW(source.c_str());
    DeleteFileW(dest.c_str());

    // Make: build the content and write the store file.
    auto started = Clock::now();
    {
        mailstore::StoreContent content;
        content.displayName = L"Bench Source";
        content.AddStandardFolders();
        mailstore::Folder& inbox = *content.Top().FindChild(L"Inbox");
        for (long i = 0; i < count; ++i) {
            mailstore::ItemData d;
            d.Set(mailstore::prop::kClass, std::wstring(L"IPM.Note"));
            d.Set(mailstore::prop::kSubject, L"Message number " + std::to_wstring(i));
            d.Set(mailstore::prop::kBody, std::wstring(200, L'x'));
            d.Set(mailstore::prop::kKeyTextA, L"sender" + std::to_wstring(i % 97) + L"@example.com");
            d.Set(mailstore::prop::kKeyTextB, std::wstring(L"recipient@example.com"));
            d.Set(mailstore::prop::kKeyInteger, static_cast<long long>(i));
            d.Set(mailstore::prop::kKeyDate, mailstore::OleDate{46000.5 + i / 100.0});
            d.Set(mailstore::prop::kFlagA, (i % 2) == 0);
            content.PutItem(inbox, std::move(d));
        }
        mailstore::StoreFile::Write(source, content);
    }
    const double makeSeconds = Seconds(started);
    std::printf("make: %ld items in %.3f s, %.0f items/s\n", count, makeSeconds, count / makeSeconds);
    ReplaySoundStore(source, count);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RegisterServer();
    IDispatch* srcSession = NewSession();
    IDispatch* destSession = NewSession();
    IDispatch* srcStore = Object(Call(srcSession, 0x6002001F, DISPATCH_METHOD, {Text(source), Missing(), Missing(), Missing(), Missing()}));
    IDispatch* destStore = Object(Call(destSession, 0x6002001F, DISPATCH_METHOD, {Text(dest), I4(1), Text(L"Bench Copy"), Missing(), I4(1)}));
    IDispatch* srcItems = ItemsOf(srcSession, L"\\\\Bench Source\\Inbox");
    IDispatch* destItems = ItemsOf(destSession, L"\\\\Bench Copy\\Inbox");

    started = Clock::now();
    VARIANT n = Call(srcItems, 1, DISPATCH_PROPERTYGET);
    for (long i = 1; i <= n.lVal; ++i) {
        IDispatch* item = Object(Call(srcItems, 0, DISPATCH_PROPERTYGET, {I4(i)}));
        VARIANT cls = Call(item, 0x1E, DISPATCH_PROPERTYGET);
        IDispatch* copy = Object(Call(destItems, 4, DISPATCH_METHOD, {cls}));
        VARIANT target;
        target.vt = VT_DISPATCH;
        target.pdispVal = copy;
        Call(item, 5, DISPATCH_METHOD, {target});
        Call(copy, 6, DISPATCH_METHOD);
        VariantClear(&cls);
        copy->Release();
        item->Release();
    }
    const double copySeconds = Seconds(started);
    VARIANT copied = Call(destItems, 1, DISPATCH_PROPERTYGET);
    std::printf("copy: %ld items in %.3f s, %.0f items/s\n", copied.lVal, copySeconds, copied.lVal / copySeconds);

    Call(srcSession, 0x12, DISPATCH_METHOD);
    Call(destSession, 0x12, DISPATCH_METHOD);
    for (IDispatch* d : {srcItems, destItems, srcStore, destStore, srcSession, destSession}) d->Release();
    CoUninitialize();
    DecodeManyProperties(dir + L"\\many.pst");
    LookUpDeepestPath(dir + L"\\deep.pst");
    DeleteFileW(source.c_str());
    DeleteFileW(dest.c_str());
    RemoveDirectoryW(dir.c_str());
    return copied.lVal == count ? 0 : 1;
}
