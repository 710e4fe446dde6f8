// A host for engine tests: plain settings and source rows, and a record of every host call.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/merge_host.h"

// 14 December 2026, 13:07:43: the local time of every test run.
std::tm TestAfternoon();

class CVectorSourceList : public IPstSourceList {
public:
    std::vector<std::pair<std::wstring, std::wstring>> rows;  // path, size text
    int GetItemCount() const override { return int(rows.size()); }
    std::wstring GetItemText(int row, int column) const override {
        return column == 0 ? rows[size_t(row)].first : rows[size_t(row)].second;
    }
};

class CRecordingHost : public CMergeHost {
public:
    CRecordingHost();

    CMergeSettings settings;
    CVectorSourceList sources;
    std::vector<std::wstring> log;     // the log list's rows
    std::vector<std::wstring> events;  // every host call, in order, e.g. L"log:<text>", L"pause:2000"
    std::tm now = TestAfternoon();
    bool hasTime = true;
    // How each new session is bound; the default binds nothing, as when the library is missing.
    std::function<bool(CDispatchDriver&)> makeSession = [](CDispatchDriver&) { return false; };
    // What is at a source path; the default asks the file system, as the page does.
    std::function<ESourcePath(const std::wstring&)> findSourcePath = [this](const std::wstring& path) {
        return CMergeHost::FindSourcePath(path);
    };
    std::function<ESourceAfterOpen(const std::wstring&)> findSourceAfterOpen = [this](const std::wstring& path) {
        return CMergeHost::FindSourceAfterOpen(path);
    };
    std::function<EMadeRemoval(const std::wstring&)> deleteSourceMadeByOpen = [this](const std::wstring& path) {
        return CMergeHost::DeleteSourceMadeByOpen(path);
    };
    std::function<void(const std::wstring&)> onLogRow;  // after a row was appended
    std::function<void(const std::wstring&)> onEvent;   // after any call was recorded, with its event

    int Count(const std::wstring& event) const;
    // The events that start with the prefix, in order.
    std::vector<std::wstring> EventsStartingWith(const std::wstring& prefix) const;

    CMergeSettings& GetMergeSettings() override { return settings; }
    void AppendLogRow(const std::wstring& text) override;
    void ScrollLogToLastRow() override { Record(L"scroll"); }
    int GetLogRowCount() override { return int(log.size()); }
    std::wstring GetLogRowText(int row) override { return log[size_t(row)]; }
    void SetFileStatus(const std::wstring& text) override { Record(L"file:" + text); }
    void SetItemStatus(const std::wstring& text) override { Record(L"item:" + text); }
    void ClearHint() override { Record(L"hint:"); }
    void SetProgressRange(int upper) override { Record(L"range:" + std::to_wstring(upper)); }
    void SetProgressPos(int pos) override { Record(L"pos:" + std::to_wstring(pos)); }
    void SetProgressStep(int step) override { Record(L"step:" + std::to_wstring(step)); }
    void StepProgress() override { Record(L"stepit"); }
    void SetBusyState(BOOL bEnable, int nCmdShow) override;
    void OnHome() override { Record(L"home"); }
    void CloseAndShowFirstPage() override { Record(L"close"); }
    void ShowMessage(const std::wstring& text) override { Record(L"message:" + text); }
    void Pause(DWORD milliseconds) override { Record(L"pause:" + std::to_wstring(milliseconds)); }
    bool GetLocalTimeNow(std::tm& out) override;
    bool CreateRedemptionSession(CDispatchDriver& session) override { return makeSession(session); }
    ESourcePath FindSourcePath(const std::wstring& path) override { return findSourcePath(path); }
    ESourceAfterOpen FindSourceAfterOpen(const std::wstring& path) override { return findSourceAfterOpen(path); }
    EMadeRemoval DeleteSourceMadeByOpen(const std::wstring& path) override { return deleteSourceMadeByOpen(path); }

private:
    void Record(std::wstring event);
};
