// Merge Contacts' copy of one folder's contacts and distribution lists into the folder at the same
// place in the new file. It creates no folder.
#pragma once

#include <string>

#include "engine/merge_host.h"
#include "frame/dispatch_driver.h"

// "IPM.Contact" or "IPM.DistList", compared as whole texts without regard to letter case.
bool IsContactClass(const std::wstring& itemClass);
bool IsDistListClass(const std::wstring& itemClass);

// Copies and announces every contact and distribution list of the source folder at folderPath into
// the destination folder whose path is folderPath with the source root replaced by the new file's
// root; every item, of whatever class, gives one progress step. When the new file has no folder at
// that path, nothing is announced as saved: the folder is logged once as skipped, with the number of
// its contact items, and the bar still steps for each item. A failed save of a contact ends that item
// without a progress step; none leaves the call. False when a Stop ended the pass before every item
// had been handled.
bool CopyContactItems(CMergeHost& page, const CDispatchDriver& sourceSession, const CDispatchDriver& destSession,
                      std::wstring folderPath, std::wstring sourceRootPath);
