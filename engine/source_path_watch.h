// What a source path holds from the check before the library's open until that open has returned,
// as the file system shows it, and the undoing of a file that the open made there.
//
// The watch opens a file for its attributes only. Such a handle takes no part in sharing checks, so
// it keeps no one (an exclusive open by the library included) from opening, moving or deleting the
// file; and while it is held, the file's index cannot go to another file, so an index seen at the
// path after the open tells whether it is still the file of the check. Where a deleted file keeps
// its name until its last handle is closed, a file deleted meanwhile stays at its path until the
// watch lets it go, so the library finds it there and makes nothing.
#pragma once

#include <windows.h>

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
    Kept,  // a file the open did not make: the one of the check, or one moved or copied there before
    Gone,  // no file
    Made,  // a new file, made by the open because nothing was there
};

class CSourcePathWatch {
public:
    CSourcePathWatch() = default;
    CSourcePathWatch(const CSourcePathWatch&) = delete;
    CSourcePathWatch& operator=(const CSourcePathWatch&) = delete;
    ~CSourcePathWatch();

    // What is at the path now; a file found is watched until AfterOpen.
    ESourcePath Check(const std::wstring& path);
    // What is at the path now against what Check found; ends the watch of the checked file. Kept when
    // nothing was watched. A made file is watched in turn until DeleteMade.
    ESourceAfterOpen AfterOpen(const std::wstring& path);
    // Deletes the file that AfterOpen found made, if it is still the one at the path; once the
    // library has let go of it.
    void DeleteMade(const std::wstring& path);

private:
    // What is at the path against the checked file, which is not pending deletion.
    ESourceAfterOpen CompareWithChecked(const std::wstring& path);

    HANDLE m_hChecked = INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION m_checked{};
    FILETIME m_checkTime{};
    HANDLE m_hMade = INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION m_made{};
};
