/*
 * Default host operations: the session is created by its program name, and the path checks share
 * one CSourcePathWatch, which watches a Made path until it is deleted or kept.
 */
#include "engine/merge_host.h"

bool CMergeHost::CreateRedemptionSession(CDispatchDriver& session) {
    return session.CreateDispatch(L"Redemption.RDOSession");
}

ESourcePath CMergeHost::FindSourcePath(const std::wstring& path) { return m_sourcePathWatch.Check(path); }

ESourceAfterOpen CMergeHost::FindSourceAfterOpen(const std::wstring& path) {
    return m_sourcePathWatch.AfterOpen(path);
}

EMadeRemoval CMergeHost::DeleteSourceMadeByOpen(const std::wstring& path) {
    return m_sourcePathWatch.DeleteMade(path);
}

void CMergeHost::KeepSourceFoundAfterOpen(const std::wstring& path) { m_sourcePathWatch.KeepMade(path); }
