/*
 * Implements the recording test host: each host call becomes a text event appended by Record,
 * which then fires onEvent, so tests can check the order of calls.
 */
#include "engine/recording_host.h"

std::tm TestAfternoon() {
    std::tm afternoon{};
    afternoon.tm_year = 2026 - 1900;
    afternoon.tm_mon = 11;
    afternoon.tm_mday = 14;
    afternoon.tm_hour = 13;
    afternoon.tm_min = 7;
    afternoon.tm_sec = 43;
    return afternoon;
}

// Points the settings' source list at this host's own rows, so the engine reads whatever a test
// pushes into sources.
CRecordingHost::CRecordingHost() { settings.m_pPstList = &sources; }

int CRecordingHost::Count(const std::wstring& event) const {
    int count = 0;
    for (const std::wstring& e : events) count += e == event;
    return count;
}

std::vector<std::wstring> CRecordingHost::EventsStartingWith(const std::wstring& prefix) const {
    std::vector<std::wstring> found;
    for (const std::wstring& e : events)
        if (e.compare(0, prefix.size(), prefix) == 0) found.push_back(e);
    return found;
}

void CRecordingHost::AppendLogRow(const std::wstring& text) {
    log.push_back(text);
    Record(L"log:" + text);
    // The row is stored and recorded before onLogRow runs, so the callback already sees it in log
    // and events.
    if (onLogRow) onLogRow(text);
}

void CRecordingHost::SetBusyState(BOOL bEnable, int nCmdShow) {
    Record(L"busy:" + std::to_wstring(bEnable) + L"," + std::to_wstring(nCmdShow));
}

bool CRecordingHost::GetLocalTimeNow(std::tm& out) {
    // With hasTime cleared, out is left untouched.
    if (!hasTime) return false;
    out = now;
    return true;
}

void CRecordingHost::Record(std::wstring event) {
    events.push_back(event);
    if (onEvent) onEvent(event);
}
