// The name of a source's own folder in a joined file.
#pragma once

#include <string>

// The counter, "_" and the part of the source path after its last backslash (empty when it has
// none), with only the letters a to z upper-cased: 0 and C:\a\One.pst give 0_ONE.PST.
std::wstring JoinTopFolderName(int counter, const std::wstring& sourcePath);
