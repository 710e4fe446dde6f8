// Birth and death of the heap-held session objects of a run.
#pragma once

#include "engine/merge_host.h"
#include "frame/dispatch_driver.h"

// Releases the held interface (when auto-release is on) and frees the object; null is ignored and
// nothing raised on the way leaves.
void DeleteDispatchDriver(CDispatchDriver* pDriver) noexcept;

// A new session object on the heap, bound by the host to a new library session. Stores it in
// `slot` (when given) before the binding, as the run's clean-up expects; returns whether it bound.
bool CreateSession(CMergeHost& page, CDispatchDriver*& slot);
