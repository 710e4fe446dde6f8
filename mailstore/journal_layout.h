// How the journal's header and records are laid out, and the byte helpers that read and write them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mailstore/journal_format.h"

namespace mailstore::journal {

// The header: "SJMSTORE", the format version, the salt (formats 3 and 4) and their check value.
inline constexpr char kMagic[8] = {'S', 'J', 'M', 'S', 'T', 'O', 'R', 'E'};
inline constexpr size_t kHeaderSize = 24;
inline constexpr size_t kUnsaltedHeaderSize = 16;  // format 2's, without a salt

inline constexpr size_t kRecordHead = 12;  // length, type and their check value

enum RecordType : uint32_t { kStoreInfo = 1, kFolderAdd = 2, kItemPut = 3, kFormatSwitch = 4 };
// The type tag before each property value of an item record.
enum ValueTag : uint8_t { kText = 1, kInteger = 2, kReal = 3, kBool = 4, kDate = 5 };

// The top two bits of a record's last byte, which every record of the current format and every
// format switch record has set, so that no single flipped bit turns that byte into zero.
inline constexpr uint32_t kLastByteMarks = 0xC0000000;
inline bool Marked(uint8_t lastByte) { return (lastByte & (kLastByteMarks >> 24)) == kLastByteMarks >> 24; }

// ntdll's CRC-32 (the ISO-HDLC polynomial, as zlib computes it), seeded.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t seed = 0);
uint32_t ReadU32(const uint8_t* p);
void PutU32(uint8_t* p, uint32_t v);

}  // namespace mailstore::journal
