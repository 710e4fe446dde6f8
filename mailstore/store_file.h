// One store file opened by a session. Opening reads the file without writing to it, sharing it
// with other readers; the file is opened for writing only when something is first added, and
// every change is appended to the journal as one record. The first write to a file of an older
// format appends a record that switches the rest of it to the current format: the file stays the
// same file, with its attributes, times, security and streams.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "mailstore/journal_format.h"
#include "mailstore/store_content.h"

namespace mailstore {

class StoreFile {
public:
    // Opens an existing file. A protected store needs its password; the password is ignored for a
    // store without one.
    static std::shared_ptr<StoreFile> Open(const std::wstring& path, const std::optional<std::wstring>& password);

    // Writes a new file with the content, whole or not at all; fails when anything exists at path.
    static void Write(const std::wstring& path, const StoreContent& content);

    // A new store with the standard folders, written and then opened.
    static std::shared_ptr<StoreFile> Create(const std::wstring& path, const std::wstring& displayName,
                                             const std::optional<std::wstring>& password);

    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    ~StoreFile();

    const std::wstring& Path() const { return path_; }
    const StoreContent& Content() const { return content_; }
    Folder& Top() { return content_.Top(); }

    // The name the session shows: the file's own, unless a profile entry names it otherwise.
    const std::wstring& DisplayName() const { return displayName_; }
    void SetDisplayName(std::wstring name) { displayName_ = std::move(name); }
    std::wstring PathOf(const Folder& folder) const { return FolderPathText(folder, displayName_); }

    Folder& AddFolder(Folder& parent, const std::wstring& name, const std::wstring& containerClass);
    // Saves an item into the folder: a new one (id 0) is appended. Returns the item's id.
    uint32_t SaveItem(Folder& folder, uint32_t id, const ItemData& data);

    // Releases the file. Later calls on the store fail.
    void Close();
    bool IsOpen() const { return open_; }
    void CheckOpen() const;

private:
    // What the open read: the file's length and last-write time, and the bytes past its last whole
    // record (a tail that a write cut short left), which the first write compares before it cuts.
    struct Read {
        uint64_t length = 0;
        FILETIME written{};
        journal::Bytes tail;
    };
    StoreFile(std::wstring path, HANDLE reader, journal::Loaded loaded, Read read);
    // Where the next record this session appends goes and what seals it there: the current format,
    // after the switch that the first write to a file of an older format appends before it.
    journal::Seal NextSeal();
    // Appends a record sealed by NextSeal.
    void Append(const std::vector<uint8_t>& record, const journal::Seal& seal);
    void OpenForWriting();
    // Whether the file open for writing still holds exactly what the open read.
    bool HoldsWhatWasRead(HANDLE file, const std::wstring& what);
    void NoteWhatWasLeft(HANDLE file) noexcept;
    void SwitchToCurrentFormat(HANDLE file, const std::wstring& what);

    std::wstring path_;
    HANDLE reader_ = INVALID_HANDLE_VALUE;
    HANDLE writer_ = INVALID_HANDLE_VALUE;
    StoreContent content_;
    journal::Rules rules_;  // those of the file's last records
    std::optional<journal::Salt> newSalt_;  // for the records after the switch of a file of an older format
    std::wstring displayName_;
    uint64_t end_;          // where the next record goes
    uint64_t fileLength_;   // length seen when the file was read, then as this session wrote it
    FILETIME readWritten_;  // last-write time seen before the file was read
    journal::Bytes readTail_;  // the bytes from end_ to fileLength_ when the file was read
    bool open_ = true;
};

}  // namespace mailstore
