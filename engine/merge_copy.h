// Merge's copy of one folder's items, with the duplicate check.
#pragma once

#include <string>

#include "engine/merge_host.h"
#include "frame/dispatch_driver.h"

// Keys the matching destination folder's items into m_mapItemKeys, then copies every source item
// whose key is not known yet (adding its key when "Remove Duplicates" is on). A failure while
// reading or copying one item skips that item without a progress step; none leaves the call.
// False when a Stop ended the pass before every item had been handled.
bool CopyFolderItemsMerge(CMergeHost& page, const CDispatchDriver& sourceSession, const CDispatchDriver& destSession,
                          std::wstring folderPath, std::wstring sourceRootPath);

// The copy of one item into a destination item collection, as Merge and Join make it.
void CopyMailItem(const CDispatchDriver& item, const std::wstring& itemClass, const CDispatchDriver& destItems);
