// Whole runs of one mode against the in-memory library, with the recording host, and the rows that
// every run ends with.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/merge_worker.h"
#include "engine/temp_folder.h"

inline const std::wstring kRunStamp = L"(Dec-14-2026_01-07-43-PM)";
inline const std::wstring kRunCompletedRow =
    L"Merging for selected PST files has been completed successfully.     " + kRunStamp;
inline const std::wstring kRunAbortedRow = L"Saving process aborted.     " + kRunStamp;

class ModeRunFixture : public EngineFixture {
protected:
    ModeRunFixture(int mode, const std::wstring& outputName) {
        host.settings.m_bRunning = 0;
        host.settings.m_nMergeMode = mode;
        host.settings.m_strOutputFolder = output.Path();
        host.settings.m_strOutputName = outputName;
    }

    // A source file in the library, listed on the host.
    FakeStore& Source(const std::wstring& path, const std::wstring& displayName) {
        host.sources.rows.push_back({path, L"1024"});
        return library.AddFile(path, displayName);
    }
    std::wstring NewPath() const { return output.File(host.settings.m_strOutputName); }
    FakeStore* NewStore() const { return library.File(NewPath()); }
    UINT Run() { return MergeWorkerThread(static_cast<CMergeHost*>(&host)); }
    bool LogHas(const std::wstring& row) const {
        return std::find(host.log.begin(), host.log.end(), row) != host.log.end();
    }
    // The log rows from the first one equal to `from`, at most `count` of them.
    std::vector<std::wstring> LogFrom(const std::wstring& from, size_t count) const {
        auto begin = std::find(host.log.begin(), host.log.end(), from);
        return std::vector<std::wstring>(begin, begin + std::min<size_t>(count, size_t(host.log.end() - begin)));
    }
    // The events from the first one equal to `from` up to (not including) the first one equal to `to`.
    std::vector<std::wstring> EventsBetween(const std::wstring& from, const std::wstring& to) const {
        auto begin = std::find(host.events.begin(), host.events.end(), from);
        auto end = std::find(begin, host.events.end(), to);
        return std::vector<std::wstring>(begin, end);
    }
    // Names of the folders directly below the new file's top folder, in order.
    std::vector<std::wstring> NewTopFolderNames() const {
        std::vector<std::wstring> names;
        if (FakeStore* made = NewStore())
            for (FakeFolder* child : made->top->children) names.push_back(child->name);
        return names;
    }

    CTempFolder output;
};
