#include "mailstore/journal_tail.h"

#include <cstdint>

#include "mailstore/journal_rules.h"
#include "mailstore/journal_span_search.h"

namespace mailstore::journal {

namespace {

// Where the zeros that run to the end of the file begin, but no earlier than `from`.
size_t ZerosBegin(const Bytes& file, size_t from) {
    size_t at = file.size();
    while (at > from && file[at - 1] == 0) --at;
    return at;
}

struct TailShape {
    bool fits;
    // Why the record is damaged: when the shape does not fit, or when it fits but a whole record follows.
    std::string cause;
};

// What the bytes from `pos` on are against what a write cut short leaves: a prefix of one record,
// perhaps followed by zeros that reach the end of the file, where the file system allotted space
// that was never written. Their shape fits one of these:
// - fewer than 12 bytes, a head cut short;
// - a head that matches its check value and whose length runs past the end of the file;
// - zeros over the rest of the record, as far as its format takes them for space never written.
TailShape ShapeOfTail(const Bytes& file, size_t pos, const Rules& rules) {
    const FormatRules& format = RulesOf(rules.format);
    const TailShape cutHead{true, "its head is cut short"};
    const size_t left = file.size() - pos;
    if (left < kRecordHead) return cutHead;
    const size_t zeros = ZerosBegin(file, pos);
    if (format.zerosAfterAHeadCutIt && zeros <= pos + kRecordHead) return cutHead;
    const uint8_t* head = file.data() + pos;
    if (!HeadMatches(head, pos, rules)) return {zeros < pos + kRecordHead, "its head does not match its check value"};
    const uint32_t length = ReadU32(head);
    if (length > kMaxRecordPayload)
        return {false, "its length, " + std::to_string(length) + " bytes, is more than a record may hold"};
    if (kRecordOverhead + length > left) return {true, "its length runs past the end of the file"};
    // A format switch record ends in a marked byte under every format's rules, as a record of the
    // current format does, so the current rule for space never written holds for it in any file.
    const bool formatSwitch = ReadU32(head + 4) == kFormatSwitch && kRecordOverhead + length == kFormatSwitchRecordSize;
    const FormatRules& judge = formatSwitch ? RulesOf(kFormat) : format;
    return {judge.neverWritten(zeros, pos + kRecordOverhead + length), "its payload does not match its check value"};
}

}  // namespace

// Besides its shape, such a tail holds the last record that was written, so no whole record of the
// file starts anywhere after its start.
std::optional<std::string> TailDamage(const Bytes& file, size_t pos, const Rules& rules) {
    const TailShape shape = ShapeOfTail(file, pos, rules);
    if (!shape.fits) return shape.cause;
    if (const size_t whole = FirstWholeRecord(file, pos + 1, rules))
        return shape.cause + ", over the whole record at byte " + std::to_string(whole);
    return std::nullopt;
}

}  // namespace mailstore::journal
