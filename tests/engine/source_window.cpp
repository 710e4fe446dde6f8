/*
 * Helpers for end-to-end runs where a source changes between its path check and the library's
 * open. They provide a one-mail store description, a deletion whose name goes at once, a hook on
 * the host's path lookup, the closing messages the host records, and test names for Merge and
 * Join.
 */
#include "engine/source_window.h"

#include "engine/merge_settings.h"

std::string OneItemSource(const char* subject) {
    return std::string(R"({ "displayName": "S", "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [
        { "class": "IPM.Note", "subject": ")") + subject + R"(", "keyTextA": ")" + subject + R"(" } ] } ] })";
}

void DeleteAtOnce(const std::wstring& path, const std::wstring& aside) {
    // Moving first frees the listed name at once; the file is then deleted under its aside name.
    ASSERT_TRUE(MoveFileW(path.c_str(), aside.c_str()));
    ASSERT_TRUE(DeleteFileW(aside.c_str()));
}

void BetweenCheckAndOpen(CRecordingHost& host, const std::wstring& path, std::function<void()> action) {
    host.findSourcePath = [&host, path, action](const std::wstring& checked) {
        // The base lookup answers before the action runs, so the check sees the file as it stood;
        // only the given path triggers the action.
        const ESourcePath found = host.CMergeHost::FindSourcePath(checked);
        if (checked == path) action();
        return found;
    };
}

const std::wstring kCompletedEvent =
    L"message:Merging process for selected PST files has been completed successfully.";
const std::wstring kCompletedWithOneSkippedEvent =
    kCompletedEvent + L"\n\n1 of the selected PST files could not be read and were skipped; the report names them.";

const char* ModeName(int mode) { return mode == MODE_JOIN ? "Join" : "Merge"; }

std::string OneModeTestName(const testing::TestParamInfo<int>& info) { return ModeName(info.param); }
