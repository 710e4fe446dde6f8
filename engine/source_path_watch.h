// What a source path holds from the check before the library's open until that open has returned,
// as the file system shows it, and the undoing of a file that the open made there.
//
// The watch opens a file for its attributes only. Such a handle takes no part in sharing checks, so
// it keeps no one (an exclusive open by the library included) from opening, moving or deleting the
// file; and while it is held, the file's index cannot go to another file, so an index seen at the
// path after the open tells whether it is still the file of the check. Where a deleted file keeps
// its name until its last handle is closed, a file deleted meanwhile stays at its path until the
// watch lets it go, so the library finds it there and makes nothing.
//
// The file system alone cannot prove that the open made a file: a store of the user's moved onto
// the path looks the same. So the watch only names a file that may be the open's; its content decides.
// Its removal waits until the library lets go of it, and anyone may write into it meanwhile, even
// before its content is read; so it goes only while its identity, size and last-write time are as
// the first look after the open saw them.
#pragma once

#include <windows.h>

#include <map>
#include <string>

// What a source path names when its source is about to be opened.
enum class ESourcePath {
    File,         // an existing file: the library may open it
    Missing,      // nothing (the file was deleted or moved after it was listed)
    Folder,       // a folder
    Unreachable,  // the file system cannot say (a drive or share that cannot be reached, no access)
};

// What the library's open left at a source path that was a file at its check.
enum class ESourceAfterOpen {
    Kept,  // a file the open did not make: the one of the check, or any the watch cannot tell from it
    Gone,  // no file, or only the checked file, deleted
    // Another file, by ids that the file system really gives, last written between the check and
    // the open's return (within the time stamps' grain): one that the open may have made.
    Made,
};

// What became of a file found Made when its removal was asked for.
enum class EMadeRemoval {
    Done,     // deleted, or no longer at the path: nothing of it is left there to remove
    Changed,  // left as it is: it is no longer as the first look after the open saw it
    Failed,   // left as it is: it is as it was, and it could not be deleted
};

class CSourcePathWatch {
public:
    CSourcePathWatch() = default;
    CSourcePathWatch(const CSourcePathWatch&) = delete;
    CSourcePathWatch& operator=(const CSourcePathWatch&) = delete;

    // What is at the path now; a file found is watched until AfterOpen.
    ESourcePath Check(const std::wstring& path);
    // What is at the path now against what Check found; ends the watch of the checked file. Kept when
    // nothing was watched. A file found Made is watched in turn until DeleteMade or KeepMade, held
    // to the identity, size and last-write time read here.
    ESourceAfterOpen AfterOpen(const std::wstring& path);
    // Deletes the file that AfterOpen found Made at the path, once its content has proved new and
    // the library has let go of it, if it is still the one there and as AfterOpen found it. Done
    // when nothing was watched.
    EMadeRemoval DeleteMade(const std::wstring& path);
    // Ends the watch of the file that AfterOpen found Made at the path, and leaves it as it is.
    void KeepMade(const std::wstring& path);

private:
    // A file held through a handle for its attributes (and any more access asked for), with its
    // identity, size and times as read through that handle.
    struct CHeldFile {
        CHeldFile() = default;
        // Held only when both the open and the read of the identity succeed; else m_error says why.
        CHeldFile(const std::wstring& path, DWORD moreAccess,
                  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        CHeldFile(CHeldFile&& other) noexcept;
        CHeldFile& operator=(CHeldFile&& other) noexcept;
        ~CHeldFile();
        bool IsHeld() const { return m_handle != INVALID_HANDLE_VALUE; }

        HANDLE m_handle = INVALID_HANDLE_VALUE;
        BY_HANDLE_FILE_INFORMATION m_info{};
        DWORD m_error = ERROR_SUCCESS;
    };

    // What stands at the path against the checked file; `afterOpen` is the time the open had returned by.
    ESourceAfterOpen FindAgainstChecked(const std::wstring& path, const FILETIME& afterOpen);

    CHeldFile m_checked;
    FILETIME m_checkTime{};
    std::map<std::wstring, CHeldFile> m_made;  // by path, from AfterOpen to DeleteMade or KeepMade
};
