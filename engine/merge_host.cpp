#include "engine/merge_host.h"

bool CMergeHost::CreateRedemptionSession(CDispatchDriver& session) {
    return session.CreateDispatch(L"Redemption.RDOSession");
}
