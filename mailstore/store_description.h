// The JSON forms of a store: the description that `mailstore make` reads and the dump that
// `mailstore dump` writes (the same shape; the dump adds each folder's path).
#pragma once

#include <string>

#include "mailstore/json.h"
#include "mailstore/store_content.h"
#include "mailstore/store_file.h"

namespace mailstore {

// The content a description asks for, on top of the standard folders of a new file; the password,
// when one is given, is hashed. `defaultName` names a store whose description gives none.
// Throws StoreError naming the place of the fault.
StoreContent ContentFromDescription(const json::Value& description, const std::wstring& defaultName);

json::Value DescribeStore(const StoreFile& store);

// "2026-12-14T13:07:43" (or "2026-12-14") to an OLE Automation date; false when malformed.
bool ParseIsoDate(const std::wstring& text, double& date);
// The ISO text of a date, or false when the date has no such text (out of range, or not a whole second).
bool FormatIsoDate(double date, std::wstring& text);

}  // namespace mailstore
