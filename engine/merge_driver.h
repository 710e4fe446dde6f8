// The driver of "Merge PST files".
#pragma once

#include <string>

#include "engine/merge_host.h"

// Lays every listed source's folder tree over the new file and copies the items whose key is not
// known yet. 1 on success, 0 when the run was aborted (see RunModeRoad).
int MergeBasedMerge(CMergeHost& page, std::wstring outputFolder, std::wstring password);
