// How a source folder's path text becomes the path text of its destination folder.
#pragma once

#include <string>

#include "frame/dispatch_driver.h"

// The path text of the top folder of the session's primary store (for the destination session: the
// new file's root), read anew each time.
std::wstring PrimaryStoreRootPath(const CDispatchDriver& session);

// The folder path with every occurrence of the source root (case-sensitive, left to right, without
// overlap) replaced by the new root. An empty source root changes nothing.
std::wstring ReplaceRootPath(std::wstring folderPath, const std::wstring& sourceRoot, const std::wstring& newRoot);
