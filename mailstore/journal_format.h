// The store file format: a header, then an append-only journal of records, each with a CRC-32.
// Replaying the records in order gives the store's content. Records are only ever appended, so a
// write that is cut short can damage nothing but its own record, which is then dropped on reading.
//
//   header:  "SJMSTORE" | u32 format version | u32 CRC-32 of the 12 bytes before
//   record:  u32 payload length | u32 type | payload | u32 CRC-32 of length, type and payload
//
// Numbers are little-endian; a text is a u32 count of UTF-16 units followed by the units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mailstore/store_content.h"

namespace mailstore::journal {

using Bytes = std::vector<uint8_t>;

Bytes Header();
Bytes StoreInfoRecord(const StoreContent& content);
Bytes FolderRecord(const Folder& folder);
Bytes ItemRecord(const Folder& folder, const StoredItem& item);

// The whole file for a content: header, store record, every folder and every item.
Bytes WholeFile(const StoreContent& content);

struct Loaded {
    StoreContent content;
    uint64_t validLength = 0;  // bytes up to the end of the last whole record
    bool tornTail = false;     // an incomplete last record was found (and dropped)
};

// Reads a whole file. Throws StoreError naming the path when the file is foreign or corrupt.
Loaded Decode(const Bytes& file, const std::wstring& path);

}  // namespace mailstore::journal
