// Format 4, the current one: a head's check value covers its place in the file, so that no copy of
// the file's own records passes for one elsewhere; a payload's check value has the top two bits of
// its last byte set, so that a whole record never ends in a zero byte nor in one a flipped bit makes
// zero. Zeros that reach the end of the file and cover the last byte of the record they fall in are
// space never written.
#include "mailstore/journal_rules.h"

namespace mailstore::journal {

namespace {

uint32_t HeadCheck4(const uint8_t* head, const Seal& seal) {
    uint8_t offset[8];
    PutU32(offset, static_cast<uint32_t>(seal.offset));
    PutU32(offset + 4, static_cast<uint32_t>(seal.offset >> 32));
    return Crc(offset, sizeof offset, Crc(head, 8, seal.rules.salt.head));
}

uint32_t PayloadCheck4(uint32_t crc) { return crc | kLastByteMarks; }

bool NeverWritten4(size_t zeros, size_t end) { return zeros < end; }

}  // namespace

const FormatRules kFormat4Rules{HeadCheck4, PayloadCheck4, false, NeverWritten4};

}  // namespace mailstore::journal
