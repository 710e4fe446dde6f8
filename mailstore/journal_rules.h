// What each format of the store file says about its records: how a record is sealed for its place
// (the check values of its head and of its payload), and which tails a write cut short leaves in a
// file of it. Each format's rules stand in a file of their own (format2_rules.cpp and on); the
// rest of the journal code asks them through this header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mailstore/journal_layout.h"

namespace mailstore::journal {

struct FormatRules {
    // The check value of a record's head (its length and type, 8 bytes) at its place in the file.
    uint32_t (*headCheck)(const uint8_t* head, const Seal& seal);
    // The check value a record's payload carries, from the CRC-32 of the payload under the salt.
    uint32_t (*payloadCheck)(uint32_t crc);
    // Whether a head with nothing but zeros after its first 12 bytes (or fewer) is one cut short,
    // whether or not it matches its check value.
    bool zerosAfterAHeadCutIt;
    // Whether zeros from `zeros` to the end of the file, in a record that ends at `end` and fails
    // its check, are space that the file system allotted but never wrote, rather than bytes of a
    // record written whole.
    bool (*neverWritten)(size_t zeros, size_t end);
};

extern const FormatRules kFormat2Rules;
extern const FormatRules kFormat3Rules;
extern const FormatRules kFormat4Rules;

// The rules of a format that opens: the current one or one of the older ones.
const FormatRules& RulesOf(uint32_t format);

inline uint32_t HeadCheck(const uint8_t* head, const Seal& seal) { return RulesOf(seal.rules.format).headCheck(head, seal); }
inline uint32_t PayloadCheck(uint32_t crc, const Rules& rules) { return RulesOf(rules.format).payloadCheck(crc); }
inline bool HeadMatches(const uint8_t* head, uint64_t offset, const Rules& rules) {
    return ReadU32(head + 8) == HeadCheck(head, Seal{rules, offset});
}

}  // namespace mailstore::journal
