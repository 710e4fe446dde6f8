// Whether the bytes at the end of a file that do not start with a whole record are a tail that a
// write cut short leaves, to be dropped, or damage.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "mailstore/journal_format.h"

namespace mailstore::journal {

// Why the bytes from `pos` on, which do not start with a whole record, are not a tail that a write
// cut short leaves, or nothing when they are.
std::optional<std::string> TailDamage(const Bytes& file, size_t pos, const Rules& rules);

}  // namespace mailstore::journal
