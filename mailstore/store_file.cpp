#include "mailstore/store_file.h"

#include <bcrypt.h>

#include <cstdio>

#include "mailstore/journal_format.h"
#include "mailstore/store_error.h"

namespace mailstore {

namespace {

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    HANDLE Release() {
        HANDLE r = h;
        h = INVALID_HANDLE_VALUE;
        return r;
    }
};

void WriteAll(HANDLE file, const std::vector<uint8_t>& bytes, const std::wstring& what) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) ThrowSystemError(what, GetLastError());
        if (wrote == 0) ThrowSystemError(what, ERROR_DISK_FULL);
        done += wrote;
    }
}

constexpr wchar_t kTempMark[] = L".new-";
constexpr size_t kTempDigits = 16;

std::wstring TempNameBeside(const std::wstring& path, const std::wstring& what) {
    unsigned char random[kTempDigits / 2];
    if (const NTSTATUS status = BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        !BCRYPT_SUCCESS(status))
        throw StoreError(what + L": the system gave no random numbers for the name of its temporary file (status 0x" +
                         std::to_wstring(static_cast<unsigned long>(status)) + L").");
    std::wstring name = path + kTempMark;
    for (unsigned char byte : random) {
        wchar_t digits[3];
        std::swprintf(digits, 3, L"%02x", byte);
        name += digits;
    }
    return name;
}

// A write killed between making its temporary file and renaming it leaves that file behind; the
// next write of the same path removes such files. One that another write still has open cannot
// be deleted and stays.
void RemoveLeftTempFiles(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    const std::wstring stem = path.substr(folder.size()) + kTempMark;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + kTempMark + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (name.size() != stem.size() + kTempDigits || !name.starts_with(stem)) continue;
        if (name.find_first_not_of(L"0123456789abcdef", stem.size()) != std::wstring::npos) continue;
        DeleteFileW((folder + name).c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The whole file for a content, under a new salt; a content past the reader's limits writes nothing.
journal::Bytes WholeFileBytes(const StoreContent& content, const journal::Salt& salt, const std::wstring& what) {
    try {
        return journal::WholeFile(content, salt);
    } catch (const StoreError& e) {
        throw StoreError(what + L": " + e.message());
    }
}

// Writes the bytes to a new temporary file beside the path and returns its name; a write that fails
// removes it again.
std::wstring WriteBeside(const std::wstring& path, const journal::Bytes& bytes, const std::wstring& what) {
    RemoveLeftTempFiles(path);
    const std::wstring temp = TempNameBeside(path, what);
    Handle file;
    file.h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.h == INVALID_HANDLE_VALUE) ThrowSystemError(what, GetLastError());
    try {
        WriteAll(file.h, bytes, what);
        if (!FlushFileBuffers(file.h)) ThrowSystemError(what, GetLastError());
    } catch (...) {
        CloseHandle(file.Release());
        DeleteFileW(temp.c_str());
        throw;
    }
    return temp;
}

// Reads from the file's current place into the bytes until they are full or the file ends; returns
// how many were read.
size_t ReadUpTo(HANDLE file, journal::Bytes& bytes, const std::wstring& what) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) ThrowSystemError(what, GetLastError());
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool SeekTo(HANDLE file, uint64_t place) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(place);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

// Whether the bytes, read from the place in the file on, are all there.
bool ReadAllAt(HANDLE file, uint64_t place, journal::Bytes& bytes, const std::wstring& what) {
    if (!SeekTo(file, place)) ThrowSystemError(what, GetLastError());
    return ReadUpTo(file, bytes, what) == bytes.size();
}

uint64_t LengthOf(const BY_HANDLE_FILE_INFORMATION& info) { return uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow; }

// Ends the file at the place.
bool EndAt(HANDLE file, uint64_t place) { return SeekTo(file, place) && SetEndOfFile(file); }

enum class Flush { No, Yes };

// Writes the bytes at the place in the file, and with Flush::Yes sees them to the disk before it
// returns; a part-written record (a full disk, say), or one that does not reach the disk, is cut
// off again, so what was there stays as it was.
void WriteAt(HANDLE file, uint64_t place, const std::vector<uint8_t>& bytes, const std::wstring& what, Flush flush = Flush::No) {
    if (!SeekTo(file, place)) ThrowSystemError(what, GetLastError());
    try {
        WriteAll(file, bytes, what);
        if (flush == Flush::Yes && !FlushFileBuffers(file)) ThrowSystemError(what, GetLastError());
    } catch (...) {
        EndAt(file, place);
        throw;
    }
}

// Reading shares the file with other readers and with the one writer.
HANDLE OpenToRead(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenToWrite(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

StoreFile::StoreFile(std::wstring path, HANDLE reader, journal::Loaded loaded, Read read)
    : path_(std::move(path)),
      reader_(reader),
      content_(std::move(loaded.content)),
      rules_(loaded.rules),
      end_(loaded.validLength),
      fileLength_(read.length),
      readWritten_(read.written),
      readTail_(std::move(read.tail)) {
    displayName_ = content_.displayName;
}

StoreFile::~StoreFile() { Close(); }

std::shared_ptr<StoreFile> StoreFile::Open(const std::wstring& path, const std::optional<std::wstring>& password) {
    Handle file;
    file.h = OpenToRead(path);
    if (file.h == INVALID_HANDLE_VALUE) ThrowSystemError(L"Cannot open the store file \"" + path + L"\"", GetLastError());
    // Taken before the bytes are read, so that a write while they are read shows at the first write.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.h, &info)) ThrowSystemError(L"Cannot read the store file \"" + path + L"\"", GetLastError());
    const uint64_t size = LengthOf(info);
    if (size > journal::kMaxFileSize) throw StoreError(L"Cannot open the store file \"" + path + L"\": it is too large.");
    journal::Bytes bytes(static_cast<size_t>(size));
    bytes.resize(ReadUpTo(file.h, bytes, L"Cannot read the store file \"" + path + L"\""));
    journal::Loaded loaded = journal::Decode(bytes, path);
    const PasswordHash& hash = loaded.content.password;
    if (hash.IsSet()) {
        if (!password || password->empty())
            throw StoreError(L"The store file \"" + path + L"\" is protected by a password, and none was given.");
        if (!CheckPassword(hash, *password))
            throw StoreError(L"The password given for the store file \"" + path + L"\" is wrong.");
    }
    Read read{bytes.size(), info.ftLastWriteTime, journal::Bytes(bytes.begin() + static_cast<ptrdiff_t>(loaded.validLength), bytes.end())};
    return std::shared_ptr<StoreFile>(new StoreFile(path, file.Release(), std::move(loaded), std::move(read)));
}

void StoreFile::Write(const std::wstring& path, const StoreContent& content) {
    const std::wstring what = L"Cannot create the store file \"" + path + L"\"";
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        throw StoreError(what + L": something of that name exists already.");
    // The whole file is made first, so that content past the reader's limits writes nothing at all.
    const std::wstring temp = WriteBeside(path, WholeFileBytes(content, journal::NewSalt(), what), what);
    // The rename makes the file appear whole; it does not replace anything that appeared meanwhile.
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            throw StoreError(what + L": something of that name exists already.");
        ThrowSystemError(what, error);
    }
}

std::shared_ptr<StoreFile> StoreFile::Create(const std::wstring& path, const std::wstring& displayName,
                                             const std::optional<std::wstring>& password) {
    StoreContent content;
    content.displayName = displayName;
    if (password && !password->empty()) content.password = HashPassword(*password);
    content.AddStandardFolders();
    Write(path, content);
    return Open(path, password);
}

void StoreFile::CheckOpen() const {
    if (!open_) throw StoreError(L"The store \"" + displayName_ + L"\" is closed: its session has logged off.");
}

journal::Seal StoreFile::NextSeal() {
    if (rules_.format == journal::kFormat) return {rules_, end_};
    if (!newSalt_) newSalt_ = journal::NewSalt();
    return {journal::Rules{journal::kFormat, *newSalt_}, end_ + journal::kFormatSwitchRecordSize};
}

void StoreFile::OpenForWriting() {
    const std::wstring what = L"Cannot write to the store file \"" + path_ + L"\"";
    Handle file;
    file.h = OpenToWrite(path_);
    if (file.h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            throw StoreError(what + L": another session or program holds it open for writing, or keeps others from writing to it.");
        ThrowSystemError(what, error);
    }
    // Anything else that wrote the file since it was read, of the same size or not, is refused before
    // a byte is cut or written: what another session saved over a torn tail would be cut off as that tail.
    if (!HoldsWhatWasRead(file.h, what)) throw StoreError(what + L": another program has changed it since it was opened.");
    try {
        if (end_ != fileLength_) {
            // Drop the torn record that an earlier write left, so that new records follow whole ones.
            if (!EndAt(file.h, end_)) ThrowSystemError(what, GetLastError());
            fileLength_ = end_;
            readTail_.clear();
        }
        if (rules_.format != journal::kFormat) SwitchToCurrentFormat(file.h, what);
    } catch (...) {
        NoteWhatWasLeft(file.h);
        throw;
    }
    writer_ = file.Release();
}

bool StoreFile::HoldsWhatWasRead(HANDLE file, const std::wstring& what) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) ThrowSystemError(what, GetLastError());
    if (LengthOf(info) != fileLength_) return false;
    if (CompareFileTime(&info.ftLastWriteTime, &readWritten_) != 0) return false;
    // The tail, which the write is about to cut, also against a change within one tick of the file
    // system's clock.
    if (readTail_.empty()) return true;
    journal::Bytes tail(readTail_.size());
    return ReadAllAt(file, end_, tail, what) && tail == readTail_;
}

// After a first write that failed part way, the file holds what this session left in it, under its
// sole write access: the next write compares against that.
void StoreFile::NoteWhatWasLeft(HANDLE file) noexcept {
    try {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file, &info)) return;
        const uint64_t length = LengthOf(info);
        journal::Bytes tail(length > end_ ? static_cast<size_t>(length - end_) : 0);
        if (!ReadAllAt(file, end_, tail, path_)) return;
        fileLength_ = length;
        readWritten_ = info.ftLastWriteTime;
        readTail_ = std::move(tail);
    } catch (...) {
        // Then the next write is refused, as for a file that another program changed.
    }
}

// The switch record goes to the disk before any record after it, so that however the system orders
// its writes, the file holds the old format whole or the switch too. Until it is written whole, the
// session keeps the file's old rules.
void StoreFile::SwitchToCurrentFormat(HANDLE file, const std::wstring& what) {
    // A write of an earlier version of this library rewrote such files beside themselves; one that
    // was killed left its temporary file there.
    RemoveLeftTempFiles(path_);
    const journal::Seal seal = NextSeal();
    WriteAt(file, end_, journal::FormatSwitchRecord({rules_, end_}, seal.rules.salt), what, Flush::Yes);
    end_ += journal::kFormatSwitchRecordSize;
    fileLength_ = end_;
    rules_ = seal.rules;
}

void StoreFile::Append(const std::vector<uint8_t>& record, const journal::Seal& seal) {
    CheckOpen();
    const std::wstring what = L"Cannot write to the store file \"" + path_ + L"\"";
    if (seal.offset + record.size() > journal::kMaxFileSize)
        throw StoreError(what + L": it would grow past the " + std::to_wstring(journal::kMaxFileSize) +
                         L" bytes that a store file may hold.");
    if (writer_ == INVALID_HANDLE_VALUE) OpenForWriting();
    // The record was sealed for the place NextSeal gave; nothing was appended since.
    if (seal.offset != end_) throw StoreError(what + L": the record was sealed for another place in the file.");
    WriteAt(writer_, end_, record, what);
    end_ += record.size();
    fileLength_ = end_;
}

Folder& StoreFile::AddFolder(Folder& parent, const std::wstring& name, const std::wstring& containerClass) {
    CheckOpen();
    if (std::wstring fault = NewFolderFault(parent, name); !fault.empty()) throw StoreError(fault);
    if (parent.FindChild(name))
        throw StoreError(L"A folder named \"" + name + L"\" exists already in \"" + PathOf(parent) + L"\".");
    if (std::wstring fault = content_.NewFolderIdFault(); !fault.empty())
        throw StoreError(L"The folder cannot be made in \"" + PathOf(parent) + L"\": " + fault);
    // The record is written before the folder joins the tree, so a failed write leaves both unchanged.
    Folder probe;
    probe.id = content_.NextFolderId();
    probe.name = name;
    probe.containerClass = containerClass;
    probe.parent = &parent;
    journal::Bytes record;
    const journal::Seal seal = NextSeal();
    try {
        record = journal::FolderRecord(probe, seal);
    } catch (const StoreError& e) {
        throw StoreError(L"The folder cannot be made in \"" + PathOf(parent) + L"\": " + e.message());
    }
    Append(record, seal);
    return content_.AddFolder(parent, name, containerClass, probe.id);
}

uint32_t StoreFile::SaveItem(Folder& folder, uint32_t id, const ItemData& data) {
    CheckOpen();
    // A new item's id is checked before its record is written: the reader refuses an id past the last.
    if (id == 0)
        if (std::wstring fault = content_.NewItemIdFault(); !fault.empty())
            throw StoreError(L"The item cannot be saved in \"" + PathOf(folder) + L"\": " + fault);
    if (std::wstring fault = ItemFault(data); !fault.empty())
        throw StoreError(L"The item cannot be saved in \"" + PathOf(folder) + L"\": " + fault + L".");
    const uint32_t saved = id ? id : content_.NextItemId();
    journal::Bytes record;
    const journal::Seal seal = NextSeal();
    try {
        record = journal::ItemRecord(folder, saved, data, seal);
    } catch (const StoreError& e) {
        throw StoreError(L"The item cannot be saved in \"" + PathOf(folder) + L"\": " + e.message());
    }
    Append(record, seal);
    return content_.PutItem(folder, data, saved);
}

void StoreFile::Close() {
    if (writer_ != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(writer_);
        CloseHandle(writer_);
        writer_ = INVALID_HANDLE_VALUE;
    }
    if (reader_ != INVALID_HANDLE_VALUE) {
        CloseHandle(reader_);
        reader_ = INVALID_HANDLE_VALUE;
    }
    open_ = false;
}

}  // namespace mailstore
