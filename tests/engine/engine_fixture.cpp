/*
 * Opens fake sessions on the recording host and reads back what the first session was asked to
 * open. OpenSessions makes two library sessions, hands them to the host (the fixture's destructor
 * deletes them), then opens a file in each; SourceOpenPaths reads the first session's call record.
 */
#include "engine/engine_fixture.h"

#include <algorithm>

#include "engine/rdo_wrappers.h"
#include "frame/dispatch_variant.h"

void EngineFixture::OpenSessions(const std::wstring& sourcePath, const std::wstring& destPath) {
    // The driver takes over the one reference NewSession hands the caller, as Hold does after its
    // own AddRef.
    host.m_pSourceSession = new CDispatchDriver(library.NewSession(), true);
    host.m_pDestSession = new CDispatchDriver(library.NewSession(), true);
    CDispatchVariant missing = CDispatchVariant::Missing();
    CDispatchVariant one = CDispatchVariant::I4(1);
    CDispatchVariant name = CDispatchVariant::Text(L"New");
    SessionOpenPstStore(*host.m_pSourceSession, sourcePath, missing.Ptr(), missing.Ptr(), missing.Ptr(), missing.Ptr());
    // The fake's Open treats a call whose second argument is a number as a create, so this call
    // can make the destination file named "New" while the source call above only opens an existing
    // one.
    SessionOpenPstStore(*host.m_pDestSession, destPath, one.Ptr(), name.Ptr(), missing.Ptr(), one.Ptr());
}

std::vector<std::wstring> EngineFixture::SourceOpenPaths() const {
    std::vector<std::wstring> paths;
    // Before any session exists the list stays empty instead of touching front().
    if (library.sessions.empty()) return paths;
    for (const FakeCall& call : library.sessions.front()->Calls())
        if (call.id == 0x6002001F && std::find(paths.begin(), paths.end(), call.args[0].text) == paths.end())
            paths.push_back(call.args[0].text);
    return paths;
}
