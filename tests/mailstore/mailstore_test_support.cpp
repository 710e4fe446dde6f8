/*
 * Implements the helpers the message-store tests share: a temp folder and a registry key private
 * to each test, late-bound calls that record gtest failures and let the test continue, opening
 * sessions, stores and Inboxes, running a program with its output captured, and building or
 * picking apart store files byte by byte. The byte helpers work together. HeaderOf writes a file's
 * header and SealedRecord or SealHead give records their CRC-32 check values through HeadCheckAt.
 * RecordStarts walks the length fields back out of a file, and StoreBytes chains HeaderOf with the
 * library's record builders, sealing each record for the offset at which it is appended.
 */
#include "mailstore_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "mailstore/store_content.h"
#include "mailstore/store_error.h"

// Declared by hand because no included header declares it; the first argument is the value the
// CRC-32 starts from, which HeadCheckAt uses to extend a check value over more bytes.
extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace mstest {

namespace {

// Process id, tick count and an atomic counter together keep two names apart even when they are
// made in the same process within the same tick, e.g. mailstore-test-4312-905123-7.
std::wstring UniqueName(const wchar_t* stem) {
    static std::atomic<unsigned> counter{0};
    wchar_t buf[96];
    wsprintfW(buf, L"%s-%lu-%lu-%u", stem, GetCurrentProcessId(), GetTickCount(), ++counter);
    return buf;
}

}  // namespace

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + UniqueName(L"mailstore-test");
    CreateDirectoryW(path_.c_str(), nullptr);
}

// Clears each file's attributes first, because DeleteFileW refuses read-only files. Only files
// directly in the folder are deleted, so RemoveDirectoryW leaves the folder behind if a test made
// a subfolder in it.
TempFolder::~TempFolder() {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") {
                SetFileAttributesW((path_ + L"\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW((path_ + L"\\" + name).c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path_.c_str());
}

// Directories, including . and .., are skipped; sorting gives tests a stable order to compare
// against.
std::vector<std::wstring> TempFolder::Files() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(File(L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

PrivateOutlook::PrivateOutlook() : key_(L"Software\\StorejoinerMailstoreTest\\" + UniqueName(L"t")) {
    // The variable is set in this process, and RunProgram starts children with the inherited
    // environment, so the tool run by a test sees the same private key.
    SetEnvironmentVariableW(L"MAILSTORE_REGISTRY_KEY", key_.c_str());
}

PrivateOutlook::~PrivateOutlook() {
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
    // Clearing the variable keeps a later test in the same process from inheriting this key.
    SetEnvironmentVariableW(L"MAILSTORE_REGISTRY_KEY", nullptr);
}

namespace {
// Failures are recorded with EXPECT, so the test goes on; each UTF-16 unit of the exception text
// is narrowed to one char for the message.
Ref ObjectOf(CallResult r, DISPID id) {
    EXPECT_EQ(r.hr, S_OK) << "member 0x" << std::hex << id << ": " << std::string(r.exception.begin(), r.exception.end());
    EXPECT_EQ(r.value.v.vt, VT_DISPATCH) << "member 0x" << std::hex << id;
    return Ref(r.value.TakeObject());
}
}  // namespace

Ref GetObject(IDispatch* object, DISPID id, const std::vector<Var>& args) { return ObjectOf(Get(object, id, args), id); }
Ref MethodObject(IDispatch* object, DISPID id, const std::vector<Var>& args) { return ObjectOf(Method(object, id, args), id); }

std::wstring GetText(IDispatch* object, DISPID id) {
    CallResult r = Get(object, id);
    EXPECT_EQ(r.hr, S_OK) << "member 0x" << std::hex << id;
    EXPECT_EQ(r.value.v.vt, VT_BSTR) << "member 0x" << std::hex << id;
    return r.value.AsText();
}

long GetLong(IDispatch* object, DISPID id) {
    CallResult r = Get(object, id);
    EXPECT_EQ(r.hr, S_OK) << "member 0x" << std::hex << id;
    EXPECT_EQ(r.value.v.vt, VT_I4) << "member 0x" << std::hex << id;
    // A failed or mistyped read gives -1, so a loop bounded by a count that could not be read runs
    // zero times.
    return r.value.v.vt == VT_I4 ? r.value.v.lVal : -1;
}

Ref NewSession() {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"Redemption.RDOSession", &clsid);
    EXPECT_EQ(hr, S_OK) << "the ProgID is not registered";
    if (FAILED(hr)) return Ref();
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                          IID_IUnknown, reinterpret_cast<void**>(&unknown));
    // Only E_INVALIDARG triggers the second attempt; any other failure is recorded and an empty
    // Ref is returned.
    if (hr == E_INVALIDARG)
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&unknown));
    EXPECT_EQ(hr, S_OK);
    if (FAILED(hr)) return Ref();
    EXPECT_EQ(OleRun(unknown), S_OK);
    IDispatch* dispatch = nullptr;
    // The IDispatch reference keeps the object alive once the IUnknown one is released.
    EXPECT_EQ(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    unknown->Release();
    return Ref(dispatch);
}

Ref OpenStore(IDispatch* session, const std::wstring& path, const std::wstring& displayName, const std::wstring& password) {
    // An empty name or password becomes a missing argument, so an empty string can never be passed
    // as a real value.
    return MethodObject(session, id::kOpenPstStore,
                        {Var::Text(path), Var::I4(1), displayName.empty() ? Var::Missing() : Var::Text(displayName),
                         password.empty() ? Var::Missing() : Var::Text(password), Var::I4(1)});
}

OpenedInbox OpenInbox(IDispatch* session, const std::wstring& path) {
    CallResult open = Method(session, id::kOpenPstStore, {Var::Text(path), Var::I4(1), Var::Missing(), Var::Missing(), Var::I4(1)});
    // A failed open returns no subjects and classes, with a fixed text when the call gave no
    // exception text.
    if (open.hr != S_OK) return {{}, {}, open.exception.empty() ? L"no error text" : open.exception};
    OpenedInbox opened;
    Ref store(open.value.TakeObject());
    Ref inbox = InboxOfStore(session, store.get());
    Ref items = GetObject(inbox.get(), id::kItems);
    // The count is read again on each pass and the index is one-based.
    for (long i = 1; i <= GetLong(items.get(), id::kCount); ++i) {
        Ref item = GetObject(items.get(), id::kEntry, {Var::I4(i)});
        opened.subjects.push_back(GetText(item.get(), id::kSubject));
        opened.classes.push_back(GetText(item.get(), id::kClass));
    }
    Method(session, id::kLogoff);
    return opened;
}

Ref InboxOfStore(IDispatch* session, IDispatch* store) {
    // The Inbox path is the top folder's path text with \Inbox appended, e.g. \\Name becomes
    // \\Name\Inbox.
    const std::wstring top = GetText(GetObject(store, id::kTopFolder).get(), id::kPath);
    return MethodObject(session, id::kFolderByPath, {Var::Text(top + L"\\Inbox")});
}

CallResult SaveNewItem(IDispatch* folder, const std::wstring& itemClass) {
    Ref items = GetObject(folder, id::kItems);
    // The created item lives as a temporary until the end of this statement, so it is valid during
    // the save; the save's own result is returned for the test to check.
    return Method(MethodObject(items.get(), id::kCreate, {Var::Text(itemClass)}).get(), id::kSave);
}

OpenedInbox DecodeInbox(const std::vector<uint8_t>& bytes) {
    OpenedInbox read;
    try {
        const mailstore::journal::Loaded loaded = mailstore::journal::Decode(bytes, L"in memory");
        // A missing Inbox leaves the subjects empty and sets the error; classes are never filled
        // on this path.
        const mailstore::Folder* inbox = loaded.content.Top().FindChild(L"Inbox");
        if (!inbox) read.error = L"no Inbox";
        for (size_t i = 0; inbox && i < inbox->items.size(); ++i)
            read.subjects.push_back(inbox->items[i].data.Text(mailstore::prop::kSubject));
    } catch (const mailstore::StoreError& e) {
        read.error = e.message();
    }
    return read;
}

namespace {
// Reads until ReadFile fails or returns nothing, which happens once every write end of the pipe is
// closed; this is why RunProgram closes its own write ends right after the start.
std::string Drain(HANDLE pipe) {
    std::string all;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0) all.append(buf, got);
    return all;
}
}  // namespace

std::wstring ProgramBeside(const std::wstring& name) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring exe = self;
    // Keeps the path up to and including the last backslash of this program's path and appends the
    // name.
    return exe.substr(0, exe.find_last_of(L'\\') + 1) + name;
}

ToolRun RunTool(const std::vector<std::wstring>& args) {
    const std::wstring exe = ProgramBeside(L"mailstore.exe");
    std::wstring command = L"\"" + exe + L"\"";
    // Each argument is quoted so that paths with spaces reach the tool as one argument.
    for (const auto& a : args) command += L" \"" + a + L"\"";
    return RunProgram(exe, command);
}

// The command is taken by value because CreateProcessW may write into the command-line buffer it
// is given.
ToolRun RunProgram(const std::wstring& exe, std::wstring command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    // The read ends are made non-inheritable so the child gets only the write ends; stdin is this
    // process's own.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi{};
    ToolRun run;
    auto start = [&] { return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi); };
    // Under load, Wine now and then fails to create a process at all: that start, which never reached
    // the program, is made once more. A program that ran is never started again.
    BOOL started = start() || start();
    const DWORD startError = started ? 0 : GetLastError();
    // After the start, the child holds the only write ends, so Drain sees the pipes end when the
    // child exits. On a failed start, closing them here is all that is needed.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    EXPECT_TRUE(started) << "cannot start " << std::string(exe.begin(), exe.end()) << " (error " << startError << ")";
    if (started) {
        // Read stderr on a thread of its own so that neither pipe can fill up and stall the tool.
        struct ErrReader {
            HANDLE pipe;
            std::string text;
        } reader{errRead, {}};
        HANDLE thread = CreateThread(nullptr, 0, [](void* p) -> DWORD {
            auto* r = static_cast<ErrReader*>(p);
            r->text = Drain(r->pipe);
            return 0;
        }, &reader, 0, nullptr);
        run.out = Drain(outRead);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        run.err = reader.text;
        // Both pipes are drained before the wait, so the exit code is read only after all output
        // is in. When the start failed, exitCode stays 0 and only the recorded failure marks the
        // run.
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

std::vector<uint8_t> ReadBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    // Sharing write access lets a file still open for writing elsewhere be read. A missing file
    // gives an empty vector, the same as an empty file.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    uint8_t buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.insert(bytes.end(), buf, buf + got);
    CloseHandle(h);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // ASSERT in a void function returns from this function only; the calling test goes on with a
    // failure recorded.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
}

void WriteText(const std::wstring& path, const std::string& utf8) { WriteBytes(path, std::vector<uint8_t>(utf8.begin(), utf8.end())); }

// The 8-bit form keeps only the low byte of each unit and the UTF-16 form is little-endian: L"Hi"
// is searched as 48 69 and as 48 00 69 00. An empty text matches any non-empty bytes, since an
// empty needle is found at the start.
bool HoldsText(const std::vector<uint8_t>& bytes, const std::wstring& text) {
    std::vector<uint8_t> narrow, wide;
    for (wchar_t c : text) {
        narrow.push_back(static_cast<uint8_t>(c));
        wide.push_back(static_cast<uint8_t>(c));
        wide.push_back(static_cast<uint8_t>(c >> 8));
    }
    return std::search(bytes.begin(), bytes.end(), narrow.begin(), narrow.end()) != bytes.end() ||
           std::search(bytes.begin(), bytes.end(), wide.begin(), wide.end()) != bytes.end();
}

// Reads four bytes little-endian with no bounds check, so at + 4 must not exceed the size: 01 02
// 03 04 gives 0x04030201.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

namespace {
// The check value of the record head's length and type at the offset, by the rules.
uint32_t HeadCheckAt(const uint8_t* head, uint64_t offset, const mailstore::journal::Rules& rules) {
    const uint32_t crc = RtlComputeCrc32(rules.salt.head, head, 8);
    return rules.format >= 4 ? RtlComputeCrc32(crc, reinterpret_cast<const BYTE*>(&offset), sizeof offset) : crc;
}
}  // namespace

void SealHead(std::vector<uint8_t>& b, size_t at, const mailstore::journal::Rules& rules) {
    // The check value goes into bytes 8 to 11 of the head, and the head's own position serves as
    // its offset.
    PutU32At(b, at + 8, HeadCheckAt(b.data() + at, at, rules));
}

// The record layout is a 4-byte length, a 4-byte type, the 4-byte head check, the payload and a
// 4-byte payload check, so an empty payload gives 16 bytes; `at` must be where the record will be
// placed for format 4 checks to match.
std::vector<uint8_t> SealedRecord(uint32_t type, const std::vector<uint8_t>& payload, const mailstore::journal::Rules& rules, size_t at) {
    std::vector<uint8_t> record(12, 0);
    PutU32At(record, 0, static_cast<uint32_t>(payload.size()));
    PutU32At(record, 4, type);
    PutU32At(record, 8, HeadCheckAt(record.data(), at, rules));
    record.insert(record.end(), payload.begin(), payload.end());
    // The current format sets the top two bits of the payload's check value.
    const uint32_t crc = RtlComputeCrc32(rules.salt.payload, payload.data(), static_cast<INT>(payload.size()));
    record.resize(record.size() + 4);
    PutU32At(record, record.size() - 4, rules.format >= 4 ? crc | 0xC0000000 : crc);
    return record;
}

// The head salt is read from bytes 12 to 15 and the payload salt from bytes 16 to 19; the format
// is at byte 8.
mailstore::journal::Salt SaltOf(const std::vector<uint8_t>& file) { return {U32At(file, 12), U32At(file, 16)}; }

mailstore::journal::Rules RulesOf(const std::vector<uint8_t>& file) { return {U32At(file, 8), SaltOf(file)}; }

std::vector<uint8_t> HeaderOf(const mailstore::journal::Rules& rules) {
    std::vector<uint8_t> b{'S', 'J', 'M', 'S', 'T', 'O', 'R', 'E'};
    const bool salted = rules.format == 3 || rules.format == 4;
    // After the 8 magic bytes and the format, the salted formats add two salts. A CRC-32 from 0
    // over everything before it closes the header: 16 bytes in all, or 24 when salted.
    const size_t checked = salted ? 20 : 12;
    b.resize(checked + 4);
    PutU32At(b, 8, rules.format);
    if (salted) {
        PutU32At(b, 12, rules.salt.head);
        PutU32At(b, 16, rules.salt.payload);
    }
    PutU32At(b, checked, RtlComputeCrc32(0, b.data(), static_cast<INT>(checked)));
    return b;
}

std::vector<size_t> RecordStarts(const std::vector<uint8_t>& file) {
    // Header size is decided by format 2 alone: 16 for it, 24 for every other format.
    const size_t header = U32At(file, 8) == 2 ? 16 : 24;
    std::vector<size_t> starts;
    // Each step moves past kRecordOverhead plus the record's length field, and stops when not even
    // a length field fits. A length that points past the end leaves a last start whose record is
    // cut short.
    for (size_t at = header; at + 4 <= file.size(); at += mailstore::journal::kRecordOverhead + U32At(file, at)) starts.push_back(at);
    // The file size closes the list, so each pair of neighbouring entries gives a record's size.
    starts.push_back(file.size());
    return starts;
}

std::vector<uint8_t> EmptyRecord(const mailstore::journal::Rules& rules, size_t at) { return SealedRecord(0x00410041, {}, rules, at); }

std::wstring RecordLookAlikes(const mailstore::journal::Salt& other) {
    std::vector<uint8_t> bytes;
    // Two rules times two shifts give four records. Shift 1 puts a space before and after the 16
    // bytes, placing the record at an odd offset and restoring even alignment for the next one: 16
    // + 18 bytes per rules, 68 in all, which becomes 34 UTF-16 units.
    for (const mailstore::journal::Rules& rules : {mailstore::journal::Rules{2, {}}, mailstore::journal::Rules{3, other}})
        for (size_t shift : {0, 1}) {
            // The default offset 0 is used for sealing, which only format 4 would fold into the
            // head check.
            const std::vector<uint8_t> record = EmptyRecord(rules);
            bytes.insert(bytes.end(), shift, ' ');
            bytes.insert(bytes.end(), record.begin(), record.end());
            bytes.insert(bytes.end(), shift, ' ');
        }
    std::wstring text(bytes.size() / 2, L'\0');
    // The bytes are copied straight into the UTF-16 units, so each unit is two consecutive bytes
    // in little-endian order.
    std::memcpy(text.data(), bytes.data(), bytes.size());
    return text;
}

std::vector<uint8_t> StoreBytes(uint32_t format, size_t nameLength, const Notes& notes) {
    // Format 2 gets a default-constructed salt; every other format uses kOtherSalt.
    const mailstore::journal::Rules rules{format, format == 2 ? mailstore::journal::Salt{} : kOtherSalt};
    std::vector<uint8_t> bytes = HeaderOf(rules);
    auto add = [&bytes](const std::vector<uint8_t>& record) { bytes.insert(bytes.end(), record.begin(), record.end()); };
    mailstore::StoreContent content;
    content.displayName = std::wstring(nameLength, L'N');
    content.AddStandardFolders();
    // Each record is sealed for bytes.size() at the time it is built, which is exactly where add
    // appends it, so the offsets in the checks match the file.
    add(mailstore::journal::StoreInfoRecord(content, {rules, bytes.size()}));
    // Only the top folder's direct subfolders get folder records.
    for (const auto& folder : content.Top().subfolders) add(mailstore::journal::FolderRecord(*folder, {rules, bytes.size()}));
    mailstore::Folder& inbox = *content.Top().FindChild(L"Inbox");
    for (const auto& [subject, body] : notes) {
        mailstore::ItemData d;
        d.Set(mailstore::prop::kClass, std::wstring(L"IPM.Note"));
        d.Set(mailstore::prop::kSubject, subject);
        d.Set(mailstore::prop::kBody, body);
        // The id PutItem returns ties the item record to the Inbox entry it belongs to.
        const uint32_t id = content.PutItem(inbox, d);
        add(mailstore::journal::ItemRecord(inbox, id, d, {rules, bytes.size()}));
    }
    return bytes;
}

bool FileState::operator==(const FileState& o) const {
    // The bytes and both time stamps must all match, so a rewrite with identical content still
    // counts as a change.
    return bytes == o.bytes && CompareFileTime(&created, &o.created) == 0 && CompareFileTime(&written, &o.written) == 0;
}

FileState StateOf(const std::wstring& path) {
    FileState s;
    s.bytes = ReadBytes(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    s.created = data.ftCreationTime;
    s.written = data.ftLastWriteTime;
    return s;
}

}  // namespace mstest
