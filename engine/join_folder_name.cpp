#include "engine/join_folder_name.h"

#include <algorithm>

std::wstring JoinTopFolderName(int counter, const std::wstring& sourcePath) {
    const size_t slash = sourcePath.find_last_of(L'\\');
    const std::wstring fileName = slash == std::wstring::npos ? std::wstring() : sourcePath.substr(slash + 1);
    std::wstring name = std::to_wstring(counter) + L"_" + fileName;
    // Letters outside a to z keep their case, whatever the locale would make of them.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; });
    return name;
}
