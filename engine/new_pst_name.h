// The name rule of the new file: the name as typed, or the first free "<n><name>" counting from 0.
#pragma once

#include <string>

struct CNewPstName {
    std::wstring m_strPath;         // output folder and file name
    std::wstring m_strDisplayName;  // the file name, the number included
};

// Any entry at the path, a file or a folder, counts as taken.
CNewPstName SettleNewPstName(const std::wstring& outputFolder, const std::wstring& outputName);
