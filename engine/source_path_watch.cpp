#include "engine/source_path_watch.h"

#include <utility>

namespace {

// How far from the moment of its writing a file's last-write time may lie: the coarsest time
// stamps (FAT's) count whole two seconds. In 100-nanosecond units.
constexpr ULONGLONG kTimeStampGrain = 2ULL * 10'000'000;

ULONGLONG Ticks(const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

bool WrittenBetween(const FILETIME& written, const FILETIME& from, const FILETIME& to) {
    return Ticks(written) + kTimeStampGrain >= Ticks(from) && Ticks(written) <= Ticks(to) + kTimeStampGrain;
}

bool IsMissingError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// True when the file is deleted but keeps its name until its last handle closes, as a deletion
// leaves it where names do not go at once.
bool IsDeletePending(HANDLE file) {
    FILE_STANDARD_INFO info;
    return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) && info.DeletePending;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// A write inside one tick of the last-write time leaves that time as it was, but a store grows with
// every record it appends; so the two are read together.
bool SameSizeAndWriteTime(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           Ticks(a.ftLastWriteTime) == Ticks(b.ftLastWriteTime);
}

// Some file systems (network shares among them) give no volume serial or no file index; such ids
// cannot tell two files apart.
bool HasRealIds(const BY_HANDLE_FILE_INFORMATION& info) {
    return info.dwVolumeSerialNumber != 0 && (info.nFileIndexHigh != 0 || info.nFileIndexLow != 0);
}

}  // namespace

CSourcePathWatch::CHeldFile::CHeldFile(const std::wstring& path, DWORD moreAccess, DWORD share) {
    // Attributes only count in no sharing check; the caller's more access and sharing may.
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | moreAccess, share, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        m_error = GetLastError();
    } else if (GetFileInformationByHandle(file, &m_info)) {
        m_handle = file;
    } else {
        CloseHandle(file);
    }
}

CSourcePathWatch::CHeldFile::CHeldFile(CHeldFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)), m_info(other.m_info), m_error(other.m_error) {}

CSourcePathWatch::CHeldFile& CSourcePathWatch::CHeldFile::operator=(CHeldFile&& other) noexcept {
    if (this != &other) {
        if (IsHeld()) CloseHandle(m_handle);
        m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        m_info = other.m_info;
        m_error = other.m_error;
    }
    return *this;
}

CSourcePathWatch::CHeldFile::~CHeldFile() {
    if (IsHeld()) CloseHandle(m_handle);
}

ESourcePath CSourcePathWatch::Check(const std::wstring& path) {
    m_checked = CHeldFile();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return IsMissingError(GetLastError()) ? ESourcePath::Missing : ESourcePath::Unreachable;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ESourcePath::Folder;
    GetSystemTimeAsFileTime(&m_checkTime);
    m_checked = CHeldFile(path, 0);
    // A file that cannot be watched goes to the library as before; only one that went is missing.
    return IsMissingError(m_checked.m_error) ? ESourcePath::Missing : ESourcePath::File;
}

ESourceAfterOpen CSourcePathWatch::AfterOpen(const std::wstring& path) {
    if (!m_checked.IsHeld()) return ESourceAfterOpen::Kept;
    FILETIME afterOpen;
    GetSystemTimeAsFileTime(&afterOpen);
    const ESourceAfterOpen answer = FindAgainstChecked(path, afterOpen);
    // Released only now, so that no new file could have been given the checked file's index.
    m_checked = CHeldFile();
    return answer;
}

ESourceAfterOpen CSourcePathWatch::FindAgainstChecked(const std::wstring& path, const FILETIME& afterOpen) {
    // Where names go only with the last handle, the checked file may still stand at the path, deleted.
    const ESourceAfterOpen checkedFile = IsDeletePending(m_checked.m_handle) ? ESourceAfterOpen::Gone
                                                                             : ESourceAfterOpen::Kept;
    CHeldFile now(path, 0);
    if (!now.IsHeld()) return IsMissingError(now.m_error) ? ESourceAfterOpen::Gone : checkedFile;
    if (SameFile(now.m_info, m_checked.m_info)) return checkedFile;
    // One moved or copied there keeps an older write time, unless its time stamps are off; then
    // only its content can tell.
    if (!HasRealIds(now.m_info) || !HasRealIds(m_checked.m_info) ||
        !WrittenBetween(now.m_info.ftLastWriteTime, m_checkTime, afterOpen))
        return ESourceAfterOpen::Kept;
    m_made[path] = std::move(now);
    return ESourceAfterOpen::Made;
}

EMadeRemoval CSourcePathWatch::DeleteMade(const std::wstring& path) {
    auto found = m_made.find(path);
    if (found == m_made.end()) return EMadeRemoval::Done;
    const CHeldFile made = std::move(found->second);  // let go of once the file is deleted
    m_made.erase(found);
    // Deleted through a handle that is checked to be that very file, so no other file at the path can
    // go; and that shares no writing, so no write comes between the reading of its size and time and
    // the deletion, and a file that someone holds for writing is not deleted at all.
    CHeldFile file(path, DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE);
    const bool deletable = file.IsHeld();
    if (!deletable) {
        if (IsMissingError(file.m_error)) return EMadeRemoval::Done;
        // Held by someone who shares no deletion or who may write, or not ours to delete: what it
        // is now still tells a changed file from one that only could not go.
        file = CHeldFile(path, 0);
        if (!file.IsHeld()) return EMadeRemoval::Failed;
    }
    if (!SameFile(file.m_info, made.m_info)) return EMadeRemoval::Done;
    if (!SameSizeAndWriteTime(file.m_info, made.m_info)) return EMadeRemoval::Changed;
    if (!deletable) return EMadeRemoval::Failed;
    FILE_DISPOSITION_INFO dispose{TRUE};
    return SetFileInformationByHandle(file.m_handle, FileDispositionInfo, &dispose, sizeof dispose)
               ? EMadeRemoval::Done
               : EMadeRemoval::Failed;
}

void CSourcePathWatch::KeepMade(const std::wstring& path) { m_made.erase(path); }
