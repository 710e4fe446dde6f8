// The driver of "Merge Contacts".
#pragma once

#include <string>

#include "engine/merge_host.h"

// Copies the contacts and distribution lists of every listed source into the folders that the new
// file already has at the same places; mirrors no tree and creates no folder. 1 on success, 0 when
// the run was aborted (see RunModeRoad).
int MergeContacts(CMergeHost& page, std::wstring outputFolder, std::wstring password);
