// The driver of "Join PST files".
#pragma once

#include <string>

#include "engine/merge_host.h"

// Gives every listed source a folder of its own below the new file's top folder, mirrors the
// source's tree into it and copies all its items there. 1 on success, 0 when the run was aborted
// (see RunModeRoad).
int JoinBasedMerge(CMergeHost& page, std::wstring outputFolder, std::wstring password);
