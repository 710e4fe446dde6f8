// Whether a store that the library's open gave for a source path holds nothing that a new
// personal-folders file does not hold, so that its file holds nothing of anybody's and may go.
#pragma once

#include "frame/dispatch_driver.h"

// True only on proof: the store's top folder holds no item, and each folder below it bears the name
// of one of a new file's standard folders (each name once), holds no item and has no subfolder.
// Each read is made once; an empty object or a failed call proves nothing and gives false.
bool HoldsOnlyWhatANewStoreHolds(const CDispatchDriver& store) noexcept;
