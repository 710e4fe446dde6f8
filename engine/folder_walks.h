// The two walks over a source store's folder tree.
#pragma once

#include <vector>

#include "engine/merge_host.h"
#include "frame/dispatch_driver.h"

// Appends the path text of every folder below `folder` (and of `folder` itself when bRoot is 1) to
// m_arrFolderPaths, depth first, and adds their own item counts to m_nTotalItems, which it returns.
// Does not test the running flag. Throws CDispatchException when given an empty folder.
// With `itemCounts`, each folder's own item count is appended there too, beside its path.
long CollectFolderPaths(CMergeHost& page, const CDispatchDriver& folder, int bRoot,
                        std::vector<long>* itemCounts = nullptr);

// Makes every subfolder of `source` exist below `dest` by name, creating missing ones with a class
// taken from the source subfolder's default item class. Stops at every level once the running
// flag is 0. An empty `dest` creates nothing, though the source tree is still walked.
void MirrorFolderTree(CMergeHost& page, const CDispatchDriver& source, const CDispatchDriver& dest);
