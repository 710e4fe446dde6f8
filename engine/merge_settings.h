// What the engine reads of the wizard: the merge settings record (held by the application object)
// and the source list (the first page's list of source files).
#pragma once

#include <atomic>
#include <string>

inline constexpr int MODE_JOIN = 1;
inline constexpr int MODE_MERGE = 2;
inline constexpr int MODE_MERGE_CONTACTS = 3;

// The source list as the engine reads it: rows in list order; column 0 the full path of a source
// file, column 1 its size in bytes as decimal text (or empty).
class IPstSourceList {
public:
    virtual ~IPstSourceList() = default;
    virtual int GetItemCount() const = 0;
    virtual std::wstring GetItemText(int row, int column) const = 0;
};

struct CMergeSettings {
    // Written by the engine, the first page's workers and the Stop handlers on other threads.
    std::atomic<int> m_bRunning{0};
    std::wstring m_strOutputName;
    std::wstring m_strNewPstPassword;
    std::wstring m_strOutputFolder;
    int m_nMergeMode = 0;
    int m_bExcludeDeletedItems = 0;
    int m_bAddToProfile = 0;
    int m_bRemoveDuplicates = 0;
    IPstSourceList* m_pPstList = nullptr;
};
