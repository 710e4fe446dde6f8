// Join's copy of one folder's items into the matching folder below the source's join top folder.
#pragma once

#include <string>

#include "engine/merge_host.h"
#include "frame/dispatch_driver.h"

// Copies every item of the source folder at folderPath, announcing each, into the destination
// folder whose path is folderPath with the source root replaced by the new file's root, "\" and the
// join top folder name. No duplicate check. A failure in one item skips it without a progress step;
// none leaves the call. False when a Stop ended the pass before every item had been handled.
bool CopyFolderItemsJoin(CMergeHost& page, const CDispatchDriver& sourceSession, const CDispatchDriver& destSession,
                         std::wstring folderPath, std::wstring sourceRootPath, std::wstring joinTopFolderName);
