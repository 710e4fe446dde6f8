// The engine's worker-thread procedure: one whole run, hosted by the progress page.
#pragma once

#include <windows.h>

#include "engine/merge_host.h"

// pParam is the host, passed as a CMergeHost*. Returns 1 when the run reached its end with the
// requested file saved, 0 after an early failure or an aborted run.
UINT MergeWorkerThread(LPVOID pParam);
