/*
 * Settles the new file's path by probing the file system for the first free name.
 */
#include "engine/new_pst_name.h"

#include <windows.h>

namespace {
bool IsTaken(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
}  // namespace

CNewPstName SettleNewPstName(const std::wstring& outputFolder, const std::wstring& outputName) {
    CNewPstName name{outputFolder + outputName, outputName};
    // For example, when report.pst and 0report.pst are taken, n goes 0 then 1 and gives
    // 1report.pst.
    for (int n = 0; IsTaken(name.m_strPath); ++n) {
        name.m_strDisplayName = std::to_wstring(n) + outputName;
        name.m_strPath = outputFolder + name.m_strDisplayName;
    }
    return name;
}
