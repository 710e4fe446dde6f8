// The in-memory library and a recording host, wired together, for tests of the engine's pieces.
#pragma once

#include <gtest/gtest.h>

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
    }
    ~EngineFixture() override {
        delete host.m_pSourceSession;
        delete host.m_pDestSession;
    }

    // Opens both sessions on the host, as a run has them, and opens the files in them.
    void OpenSessions(const std::wstring& sourcePath, const std::wstring& destPath);

    FakeLibrary library;  // outlives the host's sessions
    CRecordingHost host;
};
