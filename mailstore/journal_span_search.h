// The search for whole records after a record that is not whole, at every byte of the rest of the
// file, in time linear in its length.
#pragma once

#include <cstddef>

#include "mailstore/journal_format.h"

namespace mailstore::journal {

// Where the first whole record (its head and payload both matching their check values by the
// rules) starts within file[from, end of file), or 0 when none does.
size_t FirstWholeRecord(const Bytes& file, size_t from, const Rules& rules);

}  // namespace mailstore::journal
