/*
 * Gives each test a temporary folder and reads or re-dates files in it. The folder's name joins
 * the process id, the tick count and a process-wide atomic counter, so folders made in one process
 * differ. The destructor removes the folder with everything in it through the shell, without any
 * UI.
 */
#include "engine/temp_folder.h"

#include <shellapi.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace {

std::wstring TempPath() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    return base;
}

}  // namespace

CTempFolder::CTempFolder() : CTempFolder(TempPath()) {}

CTempFolder::CTempFolder(const std::wstring& under) {
    static std::atomic<int> counter{0};
    m_path = under + L"sj_engine_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
             std::to_wstring(GetTickCount64()) + L"_" + std::to_wstring(counter++) + L"\\";
    CreateDirectoryW(m_path.c_str(), nullptr);
}

CTempFolder::~CTempFolder() {
    // Drops the trailing backslash so the operation names the folder itself; the added zero and
    // the string's own terminator end the list.
    std::wstring from = m_path.substr(0, m_path.size() - 1);
    from.push_back(L'\0');  // the operation takes a double-zero-terminated list
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void SetWrittenSecondsFromNow(const std::wstring& path, long long seconds) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER when{{now.dwLowDateTime, now.dwHighDateTime}};
    // FILETIME counts 100-nanosecond units, so -3600 seconds becomes -36,000,000,000, which the
    // unsigned addition wraps into moving one hour back.
    when.QuadPart += ULONGLONG(seconds * 10'000'000);
    const FILETIME written{when.LowPart, when.HighPart};
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
}

void SetWrittenAnHourAgo(const std::wstring& path) { SetWrittenSecondsFromNow(path, -3600); }
