/*
 * Turns a caller's store path into an absolute one with GetFullPathNameW. It throws StoreError
 * when the path is empty or cannot be resolved.
 */
#include "mailstore/file_path.h"

#include <windows.h>

#include "mailstore/store_error.h"

namespace mailstore {

std::wstring FullPath(const std::wstring& path) {
    if (path.empty()) throw StoreError(L"No store file path was given.");
    // The first call, with no buffer, returns the size needed including the terminator. The second
    // returns the length without it, so resize drops the trailing null.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) ThrowSystemError(L"\"" + path + L"\" is not a usable file path", GetLastError());
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

}  // namespace mailstore
