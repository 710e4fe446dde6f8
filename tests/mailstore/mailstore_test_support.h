// Shared pieces of the message-store tests: a private temp folder and registry key per test,
// the COM apartment, late-bound calls made the way the engine makes them, and running the tool.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mailstore/journal_format.h"

namespace mstest {

// A folder of its own under %TEMP%, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    // The names of the files in it, sorted.
    std::vector<std::wstring> Files() const;

private:
    std::wstring path_;
};

// Points MAILSTORE_REGISTRY_KEY at a key of this test alone; removes the key at the end.
class PrivateOutlook {
public:
    PrivateOutlook();
    ~PrivateOutlook();
    const std::wstring& key() const { return key_; }

private:
    std::wstring key_;
};

class Apartment {
public:
    Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Apartment() { CoUninitialize(); }
};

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

// The object result of a get or method call; fails the test when the call fails.
Ref GetObject(IDispatch* object, DISPID id, const std::vector<Var>& args = {});
Ref MethodObject(IDispatch* object, DISPID id, const std::vector<Var>& args = {});
std::wstring GetText(IDispatch* object, DISPID id);
long GetLong(IDispatch* object, DISPID id);

// A session made as the engine makes one: ProgID lookup, creation in all server contexts (again
// without the remote one on E_INVALIDARG), running state, then IDispatch.
Ref NewSession();

// The member identifiers the tests use.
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

// Opens (or creates) a store on the session; password and display name may be empty.
Ref OpenStore(IDispatch* session, const std::wstring& path, const std::wstring& displayName = L"",
              const std::wstring& password = L"");

struct ToolRun {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};
// Runs mailstore.exe (beside the test program) with the arguments and waits for it.
ToolRun RunTool(const std::vector<std::wstring>& args);
// Runs a Windows program with the command line and waits for it.
ToolRun RunProgram(const std::wstring& exe, std::wstring commandLine);
// The path of a program beside the test program.
std::wstring ProgramBeside(const std::wstring& name);

std::vector<uint8_t> ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::wstring& path, const std::string& utf8);

// Whether the bytes hold the text in 8-bit or in UTF-16 form.
bool HoldsText(const std::vector<uint8_t>& bytes, const std::wstring& text);

// Little-endian 32-bit numbers in file bytes.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at);
void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v);

// Gives the record head at `at` the check value that its length and type have there by the rules,
// as someone forging a head would.
void SealHead(std::vector<uint8_t>& b, size_t at, const mailstore::journal::Rules& rules);

// The salt of a file of format 3 or later, from its header, and the rules of its first records.
mailstore::journal::Salt SaltOf(const std::vector<uint8_t>& file);
mailstore::journal::Rules RulesOf(const std::vector<uint8_t>& file);
// The header of a file of the rules' format: 24 bytes with the salt for the salted formats 3 and
// 4, 16 without one for any other.
std::vector<uint8_t> HeaderOf(const mailstore::journal::Rules& rules);
// Where each record of a file starts, read from their length fields as far as they lie inside the
// file, and the end of the file last.
std::vector<size_t> RecordStarts(const std::vector<uint8_t>& file);

// Text whose UTF-16 bytes hold an empty whole record of format 2 (no salt) and one under the salt
// given, each at an even and at an odd byte offset: what a stranger's mail can hold. The first
// eight units are the record of format 2 itself.
std::wstring RecordLookAlikes(const mailstore::journal::Salt& other);
// The 16 bytes of an empty record sealed by the rules for the place, of a type that no writer writes.
std::vector<uint8_t> EmptyRecord(const mailstore::journal::Rules& rules, size_t at = 0);

// Bytes, size and time stamps of a file, for checking that opening left it alone.
struct FileState {
    std::vector<uint8_t> bytes;
    FILETIME created{}, written{};
    bool operator==(const FileState& o) const;
};
FileState StateOf(const std::wstring& path);

}  // namespace mstest
