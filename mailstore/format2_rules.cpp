// Format 2: no salt, so both check values are plain CRC-32s of a head's 8 bytes and of a payload. A
// head with nothing but zeros after it is one cut short, and zeros that reach the end of the file
// are space never written only when they cover the record's whole check value.
#include "mailstore/journal_rules.h"

namespace mailstore::journal {

namespace {

// A file of format 2 has no salt: its rules carry all zeros.
uint32_t HeadCheck2(const uint8_t* head, const Seal& seal) { return Crc(head, 8, seal.rules.salt.head); }

uint32_t PayloadCheck2(uint32_t crc) { return crc; }

bool NeverWritten2(size_t zeros, size_t end) { return zeros <= end - 4; }

}  // namespace

const FormatRules kFormat2Rules{HeadCheck2, PayloadCheck2, true, NeverWritten2};

}  // namespace mailstore::journal
