#include "mailstore/journal_span_search.h"

#include <array>
#include <cstdint>
#include <vector>

#include "mailstore/journal_rules.h"

namespace mailstore::journal {

namespace {

// CRC-32 arithmetic, so that the check value of any stretch of a span follows from two running
// values over the span: crc(A B) = crc(A) x^(8 |B|) + crc(B), modulo the CRC's polynomial (the way
// zlib combines two check values). Polynomials are held bit-reflected: bit 31 is x^0.
constexpr uint32_t kCrcPolynomial = 0xEDB88320;

constexpr uint32_t MultiplyModP(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t bit = 1u << 31; bit; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1) ? (b >> 1) ^ kCrcPolynomial : b >> 1;
    }
    return product;
}

// x^(8 2^k) modulo the polynomial, for each k: x^8, x^16, x^32, ...
constexpr std::array<uint32_t, 64> kBytePowers = [] {
    std::array<uint32_t, 64> powers{};
    powers[0] = 1u << (31 - 8);
    for (size_t k = 1; k < powers.size(); ++k) powers[k] = MultiplyModP(powers[k - 1], powers[k - 1]);
    return powers;
}();

// x^(8 n) modulo the polynomial: what a check value is multiplied by when n bytes follow.
uint32_t ByteShift(uint64_t n) {
    uint32_t result = 1u << 31;  // x^0
    for (size_t k = 0; n; n >>= 1, ++k)
        if (n & 1) result = MultiplyModP(kBytePowers[k], result);
    return result;
}

// The check value of any stretch of file[begin, end), seeded as a file's salt seeds it, from
// running check values kept every kStep bytes: each takes at most 2 kStep bytes of checking and a
// few dozen multiplications, however long the stretch, so that looking for whole records at every
// byte of a span stays linear.
class SpanCrc {
public:
    SpanCrc(const Bytes& file, size_t begin, size_t end) : data_(file.data()), begin_(begin) {
        running_.reserve((end - begin) / kStep + 1);
        running_.push_back(0);
        for (size_t at = begin; end - at >= kStep; at += kStep)
            running_.push_back(Crc(data_ + at, kStep, running_.back()));
    }
    // A seed stands for bytes before the stretch whose check value it is, so it is shifted past the
    // stretch as those would be: crc(seed, B) = crc(B) + seed x^(8 |B|).
    uint32_t Of(size_t from, size_t to, uint32_t seed) const {
        return Before(to) ^ MultiplyModP(ByteShift(to - from), Before(from) ^ seed);
    }

private:
    static constexpr size_t kStep = 64;
    // The check value of file[begin, at).
    uint32_t Before(size_t at) const {
        const size_t step = (at - begin_) / kStep;
        return Crc(data_ + begin_ + step * kStep, (at - begin_) % kStep, running_[step]);
    }
    const uint8_t* data_;
    size_t begin_;
    std::vector<uint32_t> running_;
};

}  // namespace

size_t FirstWholeRecord(const Bytes& file, size_t from, const Rules& rules) {
    if (file.size() - from < kRecordOverhead) return 0;
    const SpanCrc crc(file, from, file.size());
    for (size_t at = from; file.size() - at >= kRecordOverhead; ++at) {
        const uint8_t* head = file.data() + at;
        const uint32_t length = ReadU32(head);
        if (length > kMaxRecordPayload || kRecordOverhead + length > file.size() - at) continue;
        if (!HeadMatches(head, at, rules)) continue;
        const size_t payload = at + kRecordHead;
        if (ReadU32(head + kRecordHead + length) == PayloadCheck(crc.Of(payload, payload + length, rules.salt.payload), rules))
            return at;
    }
    return 0;
}

}  // namespace mailstore::journal
