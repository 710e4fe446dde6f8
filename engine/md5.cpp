// MD5 as defined in RFC 1321.
#include "engine/md5.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::array<uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 64> kShift = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Word of the block that each step reads.
constexpr std::array<uint8_t, 64> kWord = {0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                           1, 6, 11, 0,  5,  10, 15, 4,  9,  14, 3,  8,  13, 2,  7,  12,
                                           5, 8, 11, 14, 1,  4,  7,  10, 13, 0,  3,  6,  9,  12, 15, 2,
                                           0, 7, 14, 5,  12, 3,  10, 1,  8,  15, 6,  13, 4,  11, 2,  9};

template <class Mix>
void Round(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* m, int first, Mix mix) {
    for (int i = first; i < first + 16; ++i) {
        const uint32_t sum = a + mix(b, c, d) + kSine[i] + m[kWord[i]];
        a = d;
        d = c;
        c = b;
        b = b + RotateLeft(sum, kShift[i]);
    }
}

void TransformBlock(std::array<uint32_t, 4>& state, const uint8_t* block) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    Round(a, b, c, d, m, 0, [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); });
    Round(a, b, c, d, m, 16, [](uint32_t x, uint32_t y, uint32_t z) { return (z & x) | (~z & y); });
    Round(a, b, c, d, m, 32, [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; });
    Round(a, b, c, d, m, 48, [](uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); });
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

std::array<uint8_t, 16> Md5Digest(std::string_view bytes) {
    std::array<uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t whole = bytes.size() - bytes.size() % 64;
    for (size_t offset = 0; offset < whole; offset += 64) TransformBlock(state, data + offset);

    // The tail, the 0x80 marker, zero padding to 56 mod 64, then the bit length, low byte first.
    uint8_t tail[128] = {};
    const size_t rest = bytes.size() - whole;
    std::copy(data + whole, data + bytes.size(), tail);
    tail[rest] = 0x80;
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bitLength = uint64_t(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = uint8_t(bitLength >> (8 * i));
    for (size_t offset = 0; offset < tailSize; offset += 64) TransformBlock(state, tail + offset);

    std::array<uint8_t, 16> digest;
    for (int i = 0; i < 16; ++i) digest[i] = uint8_t(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

// The UTF-8 bytes of the text. A text with an unpaired surrogate has no UTF-8 form; its UTF-16LE
// bytes behind a 0xFF byte (which UTF-8 never holds) keep it apart from every other text.
std::string DigestInput(const std::wstring& text) {
    if (text.empty()) return {};
    // A UTF-16 unit takes at most three UTF-8 bytes.
    std::string bytes(text.size() * 3, '\0');
    int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()), bytes.data(),
                                   int(bytes.size()), nullptr, nullptr);
    if (size > 0) {
        bytes.resize(size_t(size));
        return bytes;
    }
    bytes.assign(1, '\xFF');
    for (wchar_t unit : text) {
        bytes.push_back(char(unit & 0xFF));
        bytes.push_back(char(unit >> 8));
    }
    return bytes;
}

}  // namespace

std::wstring Md5HexUpper(const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring hex;
    hex.reserve(32);
    for (uint8_t byte : Md5Digest(DigestInput(text))) {
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0x0F]);
    }
    return hex;
}
