// The store file format: a header, then an append-only journal of records, each with CRC-32s.
// Replaying the records in order gives the store's content. Records are only ever appended, so a
// write that is cut short can damage nothing but its own record, which is then dropped on reading.
// A record's kind and length have a check value of their own, so that a damaged length is told
// from a record cut short by the end of the file.
//
//   header:  "SJMSTORE" | u32 format version (3) | 8-byte salt | u32 CRC-32 of the 20 bytes before
//   record:  u32 payload length | u32 type | u32 CRC-32 of the 8 bytes before | payload |
//            u32 CRC-32 of the payload
//
// Each file's salt, drawn at random when the file is written whole, seeds its records' check
// values: its first half the head's, its second half the payload's. No one who writes an item's
// text knows it, so no bytes inside a record can pass for a record of the file.
//
// Format 2 had no salt (both check values unseeded) and a 16-byte header:
//   "SJMSTORE" | u32 2 | u32 CRC-32 of the 12 bytes before
// Such files still open; the first write rewrites them whole in format 3.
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

// What a file mixes into its records' check values. All zeros is format 2, which had none.
struct Salt {
    uint32_t head = 0;     // seeds the check value of each record's head
    uint32_t payload = 0;  // seeds the check value of each record's payload
    bool operator==(const Salt&) const = default;
};

// A salt for a new file, drawn from the system's random number generator; neither half is zero, so
// that no record of format 2 matches it.
Salt NewSalt();

// The header of a file of the current format with the salt.
Bytes Header(const Salt& salt);

// The records below throw StoreError ("it would take more than ...") when the record would pass
// kMaxRecordPayload; the caller says what was being stored.

Bytes StoreInfoRecord(const StoreContent& content, const Salt& salt);
Bytes FolderRecord(const Folder& folder, const Salt& salt);
Bytes ItemRecord(const Folder& folder, uint32_t id, const ItemData& data, const Salt& salt);
inline Bytes ItemRecord(const Folder& folder, const StoredItem& item, const Salt& salt) {
    return ItemRecord(folder, item.id, item.data, salt);
}

// The whole file for a content, in the current format: header, store record, every folder and
// every item. Throws StoreError when a record or the file would pass the reader's limits.
Bytes WholeFile(const StoreContent& content, const Salt& salt);

struct Loaded {
    StoreContent content;
    Salt salt;                 // the file's; all zeros for a file of format 2
    bool unsalted = false;     // the file is of format 2, to be written whole in the current one
    uint64_t validLength = 0;  // bytes up to the end of the last whole record
    bool tornTail = false;     // a write cut short was found after it (and dropped)
};

// Reads a whole file. Throws StoreError naming the path when the file is foreign, of another
// format version, or damaged anywhere but in a tail that a write cut short can leave.
Loaded Decode(const Bytes& file, const std::wstring& path);

}  // namespace mailstore::journal
