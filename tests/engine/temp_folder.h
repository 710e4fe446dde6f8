// A fresh folder under the temp folder (or under a folder given) for one test, removed with its files
// afterwards.
#pragma once

#include <windows.h>

#include <string>

class CTempFolder {
public:
    CTempFolder();
    explicit CTempFolder(const std::wstring& under);  // under ends in a backslash
    ~CTempFolder();
    // The folder's path, ending in a backslash.
    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + name; }

private:
    std::wstring m_path;
};

// The whole content of a file, or empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
// Sets the file's last-write time that many seconds from now (back when negative).
void SetWrittenSecondsFromNow(const std::wstring& path, long long seconds);
// Sets the file's last-write time an hour back, as that of a file written long before.
void SetWrittenAnHourAgo(const std::wstring& path);
