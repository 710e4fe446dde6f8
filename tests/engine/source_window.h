// What end-to-end runs of sources that change in the window of their open share: a source of one
// mail, the seam right after a path's check, and runs of one mode, Merge or Join.
#pragma once

#include <functional>
#include <string>

#include "engine/end_to_end_fixture.h"

// A store description with one mail in the Inbox, whose subject and key text are the given text.
std::string OneItemSource(const char* subject);

// Deletes the file as Windows deletes now: its name goes at once, the file once its last handle is
// closed. (A plain DeleteFileW under Wine keeps the name until then, as Windows did before.)
void DeleteAtOnce(const std::wstring& path, const std::wstring& aside);

// Runs the action right after the path's check has answered as the file system does, before the library's open.
void BetweenCheckAndOpen(CRecordingHost& host, const std::wstring& path, std::function<void()> action);

// The run's closing message as the host records it, when no source was skipped, and when one was.
extern const std::wstring kCompletedEvent;
extern const std::wstring kCompletedWithOneSkippedEvent;

const char* ModeName(int mode);
std::string OneModeTestName(const testing::TestParamInfo<int>& info);

// Runs of one mode, Merge or Join.
class OneModeRun : public EndToEndRun, public testing::WithParamInterface<int> {
protected:
    OneModeRun() : EndToEndRun(GetParam()) { host.settings.m_strOutputName = L"new.pst"; }
};
