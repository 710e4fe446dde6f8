// Absolute form of a store path given by a caller.
#pragma once

#include <string>

namespace mailstore {

// Throws StoreError for an empty or unusable path.
std::wstring FullPath(const std::wstring& path);

}  // namespace mailstore
