/*
 * Allocates and frees heap session holders, turning any exception from binding or release into a
 * false result or a completed delete.
 */
#include "engine/session_lifetime.h"

void DeleteDispatchDriver(CDispatchDriver* pDriver) noexcept {
    if (!pDriver) return;
    try {
        pDriver->ReleaseDispatch();
    } catch (...) {
    }
    delete pDriver;
}

bool CreateSession(CMergeHost& page, CDispatchDriver*& slot) {
    slot = new CDispatchDriver();
    try {
        return page.CreateRedemptionSession(*slot);
    } catch (...) {
        return false;
    }
}
