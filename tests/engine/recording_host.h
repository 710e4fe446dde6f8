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
    std::function<void(const std::wstring&)> onLogRow;  // after a row was appended

    int Count(const std::wstring& event) const;
    // The events that start with the prefix, in order.
    std::vector<std::wstring> EventsStartingWith(const std::wstring& prefix) const;

    CMergeSettings& GetMergeSettings() override { return settings; }
    void AppendLogRow(const std::wstring& text) override;
    void ScrollLogToLastRow() override { events.push_back(L"scroll"); }
    int GetLogRowCount() override { return int(log.size()); }
    std::wstring GetLogRowText(int row) override { return log[size_t(row)]; }
    void SetFileStatus(const std::wstring& text) override { events.push_back(L"file:" + text); }
    void SetItemStatus(const std::wstring& text) override { events.push_back(L"item:" + text); }
    void ClearHint() override { events.push_back(L"hint:"); }
    void SetProgressRange(int upper) override { events.push_back(L"range:" + std::to_wstring(upper)); }
    void SetProgressPos(int pos) override { events.push_back(L"pos:" + std::to_wstring(pos)); }
    void SetProgressStep(int step) override { events.push_back(L"step:" + std::to_wstring(step)); }
    void StepProgress() override { events.push_back(L"stepit"); }
    void SetBusyState(BOOL bEnable, int nCmdShow) override;
    void OnHome() override { events.push_back(L"home"); }
    void CloseAndShowFirstPage() override { events.push_back(L"close"); }
    void ShowMessage(const std::wstring& text) override { events.push_back(L"message:" + text); }
    void Pause(DWORD milliseconds) override { events.push_back(L"pause:" + std::to_wstring(milliseconds)); }
    bool GetLocalTimeNow(std::tm& out) override;
    bool CreateRedemptionSession(CDispatchDriver& session) override { return makeSession(session); }
};
