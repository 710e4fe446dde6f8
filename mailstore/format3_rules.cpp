// Format 3: the header's salt seeds the check values, which cover a head's 8 bytes only and a
// payload's CRC-32 as it is. Zeros that reach the end of the file are space never written when they
// cover the record's whole check value or start at a sector boundary before its end.
#include "mailstore/journal_rules.h"

namespace mailstore::journal {

namespace {

// A file system fills space that it allotted to a file but never wrote with zeros, in whole sectors
// of (at least) this many bytes from the start of the file.
constexpr size_t kSectorSize = 512;

uint32_t HeadCheck3(const uint8_t* head, const Seal& seal) { return Crc(head, 8, seal.rules.salt.head); }

uint32_t PayloadCheck3(uint32_t crc) { return crc; }

bool NeverWritten3(size_t zeros, size_t end) {
    return zeros <= end - 4 || (zeros + kSectorSize - 1) / kSectorSize * kSectorSize < end;
}

}  // namespace

const FormatRules kFormat3Rules{HeadCheck3, PayloadCheck3, false, NeverWritten3};

}  // namespace mailstore::journal
