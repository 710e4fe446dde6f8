/*
 * Implements the byte helpers that the journal's reader and writer share: a seeded CRC-32 computed
 * by ntdll's RtlComputeCrc32, and little-endian reads and writes of 32-bit numbers.
 */
#include "mailstore/journal_layout.h"

#include <windows.h>

extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace mailstore::journal {

uint32_t Crc(const uint8_t* data, size_t size, uint32_t seed) { return RtlComputeCrc32(seed, data, static_cast<INT>(size)); }

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace mailstore::journal
