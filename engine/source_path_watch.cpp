#include "engine/source_path_watch.h"

namespace {

// How far before the moment of its writing a file's last-write time may lie: the coarsest time
// stamps (FAT's) count whole two seconds. In 100-nanosecond units.
constexpr ULONGLONG kTimeStampGrain = 2ULL * 10'000'000;

ULONGLONG Ticks(const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// A handle for the file's attributes only, which counts in no sharing check.
HANDLE OpenForAttributes(const std::wstring& path, DWORD moreAccess = 0) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | moreAccess,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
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

void Close(HANDLE& handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

}  // namespace

CSourcePathWatch::~CSourcePathWatch() {
    Close(m_hChecked);
    Close(m_hMade);
}

ESourcePath CSourcePathWatch::Check(const std::wstring& path) {
    Close(m_hChecked);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return IsMissingError(GetLastError()) ? ESourcePath::Missing : ESourcePath::Unreachable;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ESourcePath::Folder;
    GetSystemTimeAsFileTime(&m_checkTime);
    HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) {
        // A file that cannot be watched goes to the library as before; only one that went is missing.
        return IsMissingError(GetLastError()) ? ESourcePath::Missing : ESourcePath::File;
    }
    if (GetFileInformationByHandle(file, &m_checked))
        m_hChecked = file;
    else
        CloseHandle(file);
    return ESourcePath::File;
}

ESourceAfterOpen CSourcePathWatch::AfterOpen(const std::wstring& path) {
    Close(m_hMade);
    if (m_hChecked == INVALID_HANDLE_VALUE) return ESourceAfterOpen::Kept;
    const ESourceAfterOpen answer = IsDeletePending(m_hChecked) ? ESourceAfterOpen::Gone : CompareWithChecked(path);
    // Released only now, so that no new file could have been given the checked file's index.
    Close(m_hChecked);
    return answer;
}

ESourceAfterOpen CSourcePathWatch::CompareWithChecked(const std::wstring& path) {
    HANDLE now = OpenForAttributes(path);
    if (now == INVALID_HANDLE_VALUE)
        return IsMissingError(GetLastError()) ? ESourceAfterOpen::Gone : ESourceAfterOpen::Kept;
    BY_HANDLE_FILE_INFORMATION info;
    // Another file written since the check is the open's; one moved or copied there keeps an older write time.
    if (GetFileInformationByHandle(now, &info) && !SameFile(info, m_checked) &&
        Ticks(info.ftLastWriteTime) + kTimeStampGrain >= Ticks(m_checkTime)) {
        m_made = info;
        m_hMade = now;
        return ESourceAfterOpen::Made;
    }
    CloseHandle(now);
    return ESourceAfterOpen::Kept;
}

void CSourcePathWatch::DeleteMade(const std::wstring& path) {
    if (m_hMade == INVALID_HANDLE_VALUE) return;
    // Deleted through a handle that is checked to be that very file, so no other file at the path can go.
    HANDLE file = OpenForAttributes(path, DELETE);
    BY_HANDLE_FILE_INFORMATION info;
    if (file != INVALID_HANDLE_VALUE) {
        if (GetFileInformationByHandle(file, &info) && SameFile(info, m_made)) {
            FILE_DISPOSITION_INFO dispose{TRUE};
            SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
        }
        CloseHandle(file);
    }
    Close(m_hMade);
}
