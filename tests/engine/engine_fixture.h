// The in-memory library and a recording host, wired together, for tests of the engine's pieces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fake_library.h"
#include "engine/recording_host.h"
#include "frame/dispatch_driver.h"

// A holder with its own reference to a double.
inline CDispatchDriver Hold(IDispatch* object) {
    if (object) object->AddRef();
    return CDispatchDriver(object, true);
}

class EngineFixture : public testing::Test {
protected:
    EngineFixture() {
        host.settings.m_bRunning = 1;
        host.makeSession = [this](CDispatchDriver& session) {
            session.AttachDispatch(library.NewSession());
            return true;
        };
        // The library's files are in memory: a path is a file when the library holds one there.
        host.findSourcePath = [this](const std::wstring& path) {
            return library.File(path) ? ESourcePath::File : ESourcePath::Missing;
        };
        host.findSourceAfterOpen = [this](const std::wstring& path) {
            return library.File(path) ? ESourceAfterOpen::Kept : ESourceAfterOpen::Gone;
        };
    }
    ~EngineFixture() override {
        delete host.m_pSourceSession;
        delete host.m_pDestSession;
    }

    // Opens both sessions on the host, as a run has them, and opens the files in them.
    void OpenSessions(const std::wstring& sourcePath, const std::wstring& destPath);
    // The paths that a run's source session (the first session made) was asked to open, each once, in order.
    std::vector<std::wstring> SourceOpenPaths() const;

    FakeLibrary library;  // outlives the host's sessions
    CRecordingHost host;
};
