#include "mailstore/journal_format.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "mailstore/store_error.h"

// ntdll's CRC-32 (the ISO-HDLC polynomial, as zlib computes it).
extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace mailstore::journal {

namespace {

constexpr char kMagic[8] = {'S', 'J', 'M', 'S', 'T', 'O', 'R', 'E'};
constexpr uint32_t kFirstVersion = 1;  // records without a check value of their own head
constexpr size_t kHeaderSize = 24;
constexpr size_t kUnsaltedHeaderSize = 16;
// A file system fills space that it allotted to a file but never wrote with zeros, in whole
// sectors of (at least) this many bytes from the start of the file; format 3's tail rules count on it.
constexpr size_t kSectorSize = 512;
constexpr size_t kRecordHead = 12;  // length, type and their check value
// The least an item's property takes: an empty name (4 bytes), its type tag and a one-byte value.
constexpr size_t kLeastPropertyBytes = 6;

enum RecordType : uint32_t { kStoreInfo = 1, kFolderAdd = 2, kItemPut = 3, kFormatSwitch = 4 };
// Set in every check value of a record's payload in the current format: the top two bits of the
// record's last byte, so that no single flipped bit turns that byte into zero.
constexpr uint32_t kLastByteMarks = 0xC0000000;
enum ValueTag : uint8_t { kText = 1, kInteger = 2, kReal = 3, kBool = 4, kDate = 5 };

static_assert(sizeof(wchar_t) == 2, "texts are held as UTF-16 units");

uint32_t Crc(const uint8_t* data, size_t size, uint32_t seed = 0) { return RtlComputeCrc32(seed, data, static_cast<INT>(size)); }

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The check value of a record's head (its length and type) at its place in the file.
uint32_t HeadCheck(const uint8_t* head, const Seal& seal) {
    const uint32_t crc = Crc(head, 8, seal.rules.salt.head);
    if (seal.rules.format < kFormat) return crc;
    uint8_t offset[8];
    PutU32(offset, static_cast<uint32_t>(seal.offset));
    PutU32(offset + 4, static_cast<uint32_t>(seal.offset >> 32));
    return Crc(offset, sizeof offset, crc);
}

// The check value a record's payload carries, from the CRC-32 of the payload under the salt.
uint32_t PayloadCheck(uint32_t crc, const Rules& rules) { return rules.format < kFormat ? crc : crc | kLastByteMarks; }

// Writes one record: its head is kept free until Finish, and the payload is refused as soon as it
// would pass the reader's limit, before it takes that much memory.
class Writer {
public:
    Writer(RecordType type, const Seal& seal) : type_(type), seal_(seal), out(kRecordHead, 0) {}
    void U8(uint8_t v) { Grow(1); out.push_back(v); }
    void U32(uint32_t v) {
        Grow(4);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void F64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        U64(v);
    }
    void Text(const std::wstring& s) {
        Grow(4 + 2 * uint64_t(s.size()));
        U32(static_cast<uint32_t>(s.size()));
        // UTF-16 units are stored little-endian, as Windows holds them.
        const size_t at = out.size();
        out.resize(at + 2 * s.size());
        std::memcpy(out.data() + at, s.data(), 2 * s.size());
    }
    void Blob(const std::vector<uint8_t>& b) {
        Grow(4 + uint64_t(b.size()));
        U32(static_cast<uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    Bytes Finish() {
        const size_t length = out.size() - kRecordHead;
        PutU32(out.data(), static_cast<uint32_t>(length));
        PutU32(out.data() + 4, type_);
        PutU32(out.data() + 8, HeadCheck(out.data(), seal_));
        const uint32_t crc = PayloadCheck(Crc(out.data() + kRecordHead, length, seal_.rules.salt.payload), seal_.rules);
        out.resize(out.size() + 4);
        PutU32(out.data() + out.size() - 4, crc);
        return std::move(out);
    }

private:
    void Grow(uint64_t n) const {
        if (out.size() - kRecordHead + n > kMaxRecordPayload)
            throw StoreError(L"it would take more than the " + std::to_wstring(kMaxRecordPayload) +
                             L" bytes that one record of a store file may hold.");
    }
    RecordType type_;
    Seal seal_;

public:
    Bytes out;
};

struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    uint8_t U8() { Need(1); return *p_++; }
    uint32_t U32() {
        Need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(p_[i]) << (8 * i);
        p_ += 4;
        return v;
    }
    uint64_t U64() {
        uint64_t lo = U32();
        return lo | (uint64_t(U32()) << 32);
    }
    double F64() {
        uint64_t v = U64();
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    std::wstring Text() {
        uint32_t n = U32();
        Need(size_t(n) * 2);
        std::wstring s(n, L'\0');
        std::memcpy(s.data(), p_, size_t(n) * 2);
        p_ += size_t(n) * 2;
        return s;
    }
    std::vector<uint8_t> Blob() {
        uint32_t n = U32();
        Need(n);
        std::vector<uint8_t> b(p_, p_ + n);
        p_ += n;
        return b;
    }
    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    bool AtEnd() const { return p_ == end_; }

private:
    void Need(size_t n) const {
        if (Left() < n) throw Malformed("a record ends too early");
    }
    const uint8_t* p_;
    const uint8_t* end_;
};

void WriteValue(Writer& w, const PropertyValue& value) {
    if (const auto* s = std::get_if<std::wstring>(&value)) { w.U8(kText); w.Text(*s); }
    else if (const auto* i = std::get_if<long long>(&value)) { w.U8(kInteger); w.U64(static_cast<uint64_t>(*i)); }
    else if (const auto* d = std::get_if<double>(&value)) { w.U8(kReal); w.F64(*d); }
    else if (const auto* b = std::get_if<bool>(&value)) { w.U8(kBool); w.U8(*b ? 1 : 0); }
    else if (const auto* t = std::get_if<OleDate>(&value)) { w.U8(kDate); w.F64(t->value); }
}

// Nothing this library writes holds an infinite or undefined number, and a dump could not show one.
double Finite(double d) {
    if (!std::isfinite(d)) throw Malformed("a property holds a number that is not finite");
    return d;
}

PropertyValue ReadValue(Reader& r) {
    switch (r.U8()) {
    case kText: return r.Text();
    case kInteger: return static_cast<long long>(r.U64());
    case kReal: return Finite(r.F64());
    case kBool: return r.U8() != 0;
    case kDate: return OleDate{Finite(r.F64())};
    default: throw Malformed("unknown property type");
    }
}

// An id that no writer gives: none (or the top folder's, for a folder), or one past kLastId, after
// which no id could follow.
void CheckId(uint32_t id, uint32_t least, const char* record) {
    if (id < least) throw Malformed(std::string(record) + " holds the id " + std::to_string(id) + ", which no writer gives");
    if (id > kLastId)
        throw Malformed(std::string(record) + " holds the id " + std::to_string(id) + ", past the last id a store gives (" +
                        std::to_string(kLastId) + ")");
}

// A store without a password has none of its fields; one with a password has all of them, as the
// writer makes them. Anything else would open as unprotected, or as a store no password opens.
void CheckPasswordFields(const PasswordHash& password) {
    if (!password.IsSet()) {
        if (!password.hash.empty() || password.iterations != 0)
            throw Malformed("the store record holds a password hash or rounds but no salt to check a password with");
        return;
    }
    if (password.hash.size() != kPasswordHashBytes)
        throw Malformed("the store record holds a password salt with a hash of " + std::to_string(password.hash.size()) +
                        " bytes, which no password gives");
    if (!PlausibleRounds(password.iterations))
        throw Malformed("the password hash asks for " + std::to_string(password.iterations) + " rounds");
}

// The rules of the records after a format switch record.
Rules SwitchedRules(const Rules& rules, Reader& r, bool first) {
    if (first) throw Malformed("the store record is missing or repeated");
    if (rules.format == kFormat) throw Malformed("a format switch record stands where the current format holds already");
    const uint32_t format = r.U32();
    if (format != kFormat) throw Malformed("a format switch record names the format " + std::to_string(format));
    const uint32_t head = r.U32(), payload = r.U32();
    if (!head || !payload) throw Malformed("a format switch record holds a salt with a zero half, which no writer writes");
    r.U32();  // the filler that sets the bits of its last byte
    if (!r.AtEnd()) throw Malformed("a record holds more bytes than its fields");
    return {kFormat, Salt{head, payload}};
}

void Apply(StoreContent& content, uint32_t type, Reader& r, bool first) {
    if (first != (type == kStoreInfo)) throw Malformed("the store record is missing or repeated");
    switch (type) {
    case kStoreInfo:
        content.displayName = r.Text();
        content.password.salt = r.Blob();
        content.password.hash = r.Blob();
        content.password.iterations = r.U32();
        CheckPasswordFields(content.password);
        break;
    case kFolderAdd: {
        uint32_t id = r.U32();
        CheckId(id, 2, "a folder record");
        Folder* parent = content.FolderById(r.U32());
        if (!parent || content.FolderById(id)) throw Malformed("a folder record names an unknown parent or a used id");
        std::wstring name = r.Text();
        std::wstring cls = r.Text();
        content.AddFolder(*parent, std::move(name), std::move(cls), id);
        break;
    }
    case kItemPut: {
        uint32_t id = r.U32();
        CheckId(id, 1, "an item record");
        Folder* folder = content.FolderById(r.U32());
        if (!folder) throw Malformed("an item record names an unknown folder");
        uint32_t count = r.U32();
        std::vector<ItemData::Entry> entries;
        entries.reserve(std::min<size_t>(count, r.Left() / kLeastPropertyBytes));
        for (uint32_t i = 0; i < count; ++i) {
            std::wstring name = r.Text();
            entries.emplace_back(std::move(name), ReadValue(r));
        }
        ItemData data;
        if (!data.Assign(std::move(entries))) throw Malformed("an item record names a property twice");
        content.PutItem(*folder, std::move(data), id);
        break;
    }
    default: throw Malformed("unknown record type " + std::to_string(type));
    }
    if (!r.AtEnd()) throw Malformed("a record holds more bytes than its fields");
}

// Where the zeros that run to the end of the file begin, but no earlier than `from`.
size_t ZerosBegin(const Bytes& file, size_t from) {
    size_t at = file.size();
    while (at > from && file[at - 1] == 0) --at;
    return at;
}

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool HeadMatches(const uint8_t* head, uint64_t offset, const Rules& rules) {
    return ReadU32(head + 8) == HeadCheck(head, Seal{rules, offset});
}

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
            running_.push_back(RtlComputeCrc32(running_.back(), data_ + at, kStep));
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
        return RtlComputeCrc32(running_[step], data_ + begin_ + step * kStep, static_cast<INT>((at - begin_) % kStep));
    }
    const uint8_t* data_;
    size_t begin_;
    std::vector<uint32_t> running_;
};

// Where the first whole record (its head and payload both matching their check values) starts
// within file[from, end of file), or 0 when none does.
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

// What the bytes from `pos` on, which do not start with a whole record, are against what a write
// cut short leaves: a prefix of one record, perhaps followed by zeros that reach the end of the file,
// where the file system allotted space that was never written. Their shape fits one of these:
// - fewer than 12 bytes, a head cut short;
// - a head that matches its check value and whose length runs past the end of the file;
// - zeros that reach the end of the file and cover the last byte of the record they fall in (with
//   a head cut short by them, that byte lies beyond them). A whole record's last byte is never
//   zero, nor one flipped bit away from it.
// The older formats keep their own rules. Format 3 took zeros for space never written when they
// covered the record's whole check value or started at a sector boundary before its end; format 2
// took any head with nothing but zeros after it for one cut short, and only zeros over the whole
// check value for space never written.
// Whether zeros from `zeros` to the end of the file, in a record that ends at `end` and fails its
// check, are space never written rather than bytes of a record written whole, by each format's rule.
bool NeverWritten(size_t zeros, size_t end, const Rules& rules) {
    switch (rules.format) {
    case kUnsaltedFormat: return zeros <= end - 4;
    case kSaltedFormat: return zeros <= end - 4 || (zeros + kSectorSize - 1) / kSectorSize * kSectorSize < end;
    default: return zeros < end;
    }
}

struct TailShape {
    bool fits;
    // Why the record is damaged: when the shape does not fit, or when it fits but a whole record follows.
    std::string cause;
};

TailShape ShapeOfTail(const Bytes& file, size_t pos, const Rules& rules) {
    const TailShape cutHead{true, "its head is cut short"};
    const size_t left = file.size() - pos;
    if (left < kRecordHead) return cutHead;
    const size_t zeros = ZerosBegin(file, pos);
    const bool unsalted = rules.format == kUnsaltedFormat;
    if (unsalted && zeros <= pos + kRecordHead) return cutHead;
    const uint8_t* head = file.data() + pos;
    if (!HeadMatches(head, pos, rules)) return {!unsalted && zeros < pos + kRecordHead, "its head does not match its check value"};
    const uint32_t length = ReadU32(head);
    if (length > kMaxRecordPayload)
        return {false, "its length, " + std::to_string(length) + " bytes, is more than a record may hold"};
    if (kRecordOverhead + length > left) return {true, "its length runs past the end of the file"};
    return {NeverWritten(zeros, pos + kRecordOverhead + length, rules), "its payload does not match its check value"};
}

// Why the bytes from `pos` on, which do not start with a whole record, are not a tail that a write
// cut short leaves, or nothing when they are: besides its shape, such a tail holds the last record
// that was written, so no whole record of the file starts anywhere after its start.
std::optional<std::string> TailDamage(const Bytes& file, size_t pos, const Rules& rules) {
    const TailShape shape = ShapeOfTail(file, pos, rules);
    if (!shape.fits) return shape.cause;
    if (const size_t whole = FirstWholeRecord(file, pos + 1, rules))
        return shape.cause + ", over the whole record at byte " + std::to_string(whole);
    return std::nullopt;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring DamagedRecord(const std::wstring& prefix, size_t pos, const std::wstring& why) {
    return prefix + L"a record at byte " + std::to_wstring(pos) + L" is damaged (" + why + L").";
}

}  // namespace

Salt NewSalt() {
    uint32_t random[2] = {};
    while (!random[0] || !random[1])
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(random), sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            throw StoreError(L"the system gave no random numbers for the file's salt.");
    return Salt{random[0], random[1]};
}

Bytes Header(const Salt& salt) {
    Bytes out(kMagic, kMagic + sizeof kMagic);
    out.resize(kHeaderSize);
    PutU32(out.data() + 8, kFormat);
    PutU32(out.data() + 12, salt.head);
    PutU32(out.data() + 16, salt.payload);
    PutU32(out.data() + 20, Crc(out.data(), 20));
    return out;
}

Bytes StoreInfoRecord(const StoreContent& content, const Seal& seal) {
    Writer w(kStoreInfo, seal);
    w.Text(content.displayName);
    w.Blob(content.password.salt);
    w.Blob(content.password.hash);
    w.U32(content.password.iterations);
    return w.Finish();
}

Bytes FolderRecord(const Folder& folder, const Seal& seal) {
    Writer w(kFolderAdd, seal);
    w.U32(folder.id);
    w.U32(folder.parent ? folder.parent->id : 0);
    w.Text(folder.name);
    w.Text(folder.containerClass);
    return w.Finish();
}

Bytes ItemRecord(const Folder& folder, uint32_t id, const ItemData& data, const Seal& seal) {
    Writer w(kItemPut, seal);
    w.U32(id);
    w.U32(folder.id);
    w.U32(static_cast<uint32_t>(data.Entries().size()));
    for (const auto& [name, value] : data.Entries()) {
        w.Text(name);
        WriteValue(w, value);
    }
    return w.Finish();
}

Bytes FormatSwitchRecord(const Seal& old, const Salt& salt) {
    for (uint32_t filler = 0;; ++filler) {
        Writer w(kFormatSwitch, old);
        w.U32(kFormat);
        w.U32(salt.head);
        w.U32(salt.payload);
        w.U32(filler);
        Bytes record = w.Finish();
        if ((record.back() & (kLastByteMarks >> 24)) == kLastByteMarks >> 24) return record;
    }
}

Bytes WholeFile(const StoreContent& content, const Salt& salt) {
    Bytes out = Header(salt);
    auto here = [&out, &salt] { return Seal{Rules{kFormat, salt}, out.size()}; };
    auto append = [&out](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    auto where = [&content](const Folder& f) { return L"\"" + FolderPathText(f, content.displayName) + L"\""; };
    try {
        append(StoreInfoRecord(content, here()));
    } catch (const StoreError& e) {
        throw StoreError(L"the store's own record cannot be stored: " + e.message());
    }
    // Parents before children, so that replaying finds every parent; the walk keeps its own stack.
    std::vector<const Folder*> pending{&content.Top()};
    while (!pending.empty()) {
        const Folder& f = *pending.back();
        pending.pop_back();
        if (f.parent) {
            try {
                append(FolderRecord(f, here()));
            } catch (const StoreError& e) {
                throw StoreError(L"a folder in " + where(*f.parent) + L" cannot be stored: " + e.message());
            }
        }
        for (size_t i = 0; i < f.items.size(); ++i) {
            try {
                append(ItemRecord(f, f.items[i], here()));
            } catch (const StoreError& e) {
                throw StoreError(L"item " + std::to_wstring(i + 1) + L" of " + where(f) + L" cannot be stored: " + e.message());
            }
        }
        for (auto sub = f.subfolders.rbegin(); sub != f.subfolders.rend(); ++sub) pending.push_back(sub->get());
        if (out.size() > kMaxFileSize)
            throw StoreError(L"the file would take more than the " + std::to_wstring(kMaxFileSize) +
                             L" bytes that a store file may hold.");
    }
    return out;
}

Loaded Decode(const Bytes& file, const std::wstring& path) {
    const std::wstring prefix = L"Cannot open the store file \"" + path + L"\": ";
    if (file.size() >= 4 && std::memcmp(file.data(), "!BDN", 4) == 0)
        throw StoreError(prefix + L"it is an Outlook personal-folders (PST) file, which this library does not read.");
    if (file.size() < kUnsaltedHeaderSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        throw StoreError(prefix + L"it is not a store file of this library.");
    const uint32_t version = ReadU32(file.data() + 8);
    Rules rules{version, Salt{}};
    size_t pos = kHeaderSize;
    if (version == kFormat || version == kSaltedFormat) {
        if (file.size() < kHeaderSize || ReadU32(file.data() + 20) != Crc(file.data(), 20))
            throw StoreError(prefix + L"its header is damaged.");
        rules.salt = Salt{ReadU32(file.data() + 12), ReadU32(file.data() + 16)};
        // No writer writes a salt with a zero half, under which records of format 2 would pass.
        if (!rules.salt.head || !rules.salt.payload) throw StoreError(prefix + L"its header is damaged.");
    } else {
        if (ReadU32(file.data() + 12) != Crc(file.data(), 12)) throw StoreError(prefix + L"its header is damaged.");
        if (version >= kFirstVersion && version < kUnsaltedFormat)
            throw StoreError(prefix + L"it is in the older format version " + std::to_wstring(version) +
                             L", which this library no longer reads.");
        if (version != kUnsaltedFormat)
            throw StoreError(prefix + L"it has the unknown format version " + std::to_wstring(version) + L".");
        pos = kUnsaltedHeaderSize;
    }

    Loaded loaded;
    bool first = true;
    while (pos < file.size()) {
        const size_t left = file.size() - pos;
        const uint8_t* head = file.data() + pos;
        const bool whole = left >= kRecordHead && HeadMatches(head, pos, rules) && ReadU32(head) <= kMaxRecordPayload &&
                           kRecordOverhead + ReadU32(head) <= left;
        const uint32_t length = whole ? ReadU32(head) : 0;
        if (!whole ||
            ReadU32(head + kRecordHead + length) != PayloadCheck(Crc(head + kRecordHead, length, rules.salt.payload), rules)) {
            // Only a write cut short is dropped; the next write then starts where it began.
            const std::optional<std::string> damage = TailDamage(file, pos, rules);
            if (!damage) { loaded.tornTail = true; break; }
            throw StoreError(DamagedRecord(prefix, pos, Wide(*damage)));
        }
        try {
            Reader r(head + kRecordHead, length);
            const uint32_t type = ReadU32(head + 4);
            if (type == kFormatSwitch) rules = SwitchedRules(rules, r, first);
            else Apply(loaded.content, type, r, first);
        } catch (const Malformed& e) {
            throw StoreError(DamagedRecord(prefix, pos, Wide(e.what())));
        } catch (const StoreError& e) {
            throw StoreError(DamagedRecord(prefix, pos, e.message()));
        }
        first = false;
        pos += kRecordOverhead + length;
    }
    if (first) throw StoreError(prefix + L"it is damaged: it holds no store record.");
    loaded.rules = rules;
    loaded.validLength = pos;
    return loaded;
}

}  // namespace mailstore::journal
