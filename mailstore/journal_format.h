// The store file format: a header, then an append-only journal of records, each with CRC-32s.
// Replaying the records in order gives the store's content. Records are only ever appended, so a
// write that is cut short can damage nothing but its own record, which is then dropped on reading.
// A record's kind and length have a check value of their own, so that a damaged length is told
// from a record cut short by the end of the file.
//
//   header:  "SJMSTORE" | u32 format version (4) | 8-byte salt | u32 CRC-32 of the 20 bytes before
//   record:  u32 payload length | u32 type | u32 CRC-32 of the 8 bytes before and of the record's
//            offset in the file (u64) | payload | u32 CRC-32 of the payload, its top two bits set
//
// Each file's salt, drawn at random when the file is written whole, seeds its records' check
// values: its first half the head's, its second half the payload's. No one who writes an item's
// text knows it, so no bytes inside a record can pass for a record of the file; and since a head's
// check value covers its offset, neither can a copy of the file's own records (a backup of the
// store attached to one of its mails). The two bits set in the last byte of every record keep one
// flipped bit from turning it into zero, which a write cut short leaves.
//
// Older formats still open, each by its own rules:
//   format 3: the same header; a head's check value covers its 8 bytes only, and the payload's check
//             value is the CRC-32 alone;
//   format 2: no salt (both check values unseeded) and a 16-byte header,
//             "SJMSTORE" | u32 2 | u32 CRC-32 of the 12 bytes before.
// The first write to such a file appends, sealed under its own rules, a format switch record that
// holds the current format's number and a new salt: the records after it follow the current format.
//
// Numbers are little-endian; a text is a u32 count of UTF-16 units followed by the units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mailstore/store_content.h"

namespace mailstore::journal {

using Bytes = std::vector<uint8_t>;

// The reader's limits, which every writer keeps too: a record larger than this is refused when
// written and taken for damage when read; a file larger than this is not opened.
inline constexpr uint32_t kMaxRecordPayload = 16u * 1024 * 1024;
inline constexpr uint64_t kMaxFileSize = uint64_t(1) << 32;
// What a record adds to its payload: the length, the type and the two check values.
inline constexpr size_t kRecordOverhead = 16;
// The format that every record written now follows, and the formats before it that still open.
inline constexpr uint32_t kFormat = 4;
inline constexpr uint32_t kSaltedFormat = 3;
inline constexpr uint32_t kUnsaltedFormat = 2;

// What a file mixes into its records' check values. All zeros is format 2, which had none.
struct Salt {
    uint32_t head = 0;     // seeds the check value of each record's head
    uint32_t payload = 0;  // seeds the check value of each record's payload
    bool operator==(const Salt&) const = default;
};

// How one stretch of a file's records is sealed: by the rules of a format, under a salt.
struct Rules {
    uint32_t format = kFormat;
    Salt salt;
};

// Where a record is to stand in its file, and the rules it is sealed by there.
struct Seal {
    Rules rules;
    uint64_t offset = 0;
};

// A salt for a new file, drawn from the system's random number generator; neither half is zero, so
// that no record of format 2 matches it.
Salt NewSalt();

// The header of a file of the current format with the salt.
Bytes Header(const Salt& salt);

// The records below throw StoreError ("it would take more than ...") when the record would pass
// kMaxRecordPayload; the caller says what was being stored. Each is sealed for its place.

Bytes StoreInfoRecord(const StoreContent& content, const Seal& seal);
Bytes FolderRecord(const Folder& folder, const Seal& seal);
Bytes ItemRecord(const Folder& folder, uint32_t id, const ItemData& data, const Seal& seal);
inline Bytes ItemRecord(const Folder& folder, const StoredItem& item, const Seal& seal) {
    return ItemRecord(folder, item.id, item.data, seal);
}

// The record that switches the rest of a file of an older format to the current one under the new
// salt, sealed by the older format's rules for its place. It ends in a byte with the top two bits
// set, as a record of the current format does, so that one flipped bit in it never reads as a cut.
inline constexpr size_t kFormatSwitchRecordSize = kRecordOverhead + 16;
Bytes FormatSwitchRecord(const Seal& old, const Salt& salt);

// The whole file for a content, in the current format: header, store record, every folder and
// every item. Throws StoreError when a record or the file would pass the reader's limits.
Bytes WholeFile(const StoreContent& content, const Salt& salt);

struct Loaded {
    StoreContent content;
    Rules rules;               // those of the file's last records: of an older format until it is switched
    uint64_t validLength = 0;  // bytes up to the end of the last whole record
    bool tornTail = false;     // a write cut short was found after it (and dropped)
};

// Reads a whole file. Throws StoreError naming the path when the file is foreign, of another
// format version, or damaged anywhere but in a tail that a write cut short can leave.
Loaded Decode(const Bytes& file, const std::wstring& path);

}  // namespace mailstore::journal
