// The reading side of the journal: the header, then every record in order, each checked against its
// format's rules and applied to the content; a tail that a write cut short left is dropped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "mailstore/journal_format.h"
#include "mailstore/journal_rules.h"
#include "mailstore/journal_tail.h"
#include "mailstore/store_error.h"

namespace mailstore::journal {

namespace {

// The first format version, whose records had no check value of their own head.
constexpr uint32_t kFirstVersion = 1;
// The least an item's property takes: an empty name (4 bytes), its type tag and a one-byte value.
constexpr size_t kLeastPropertyBytes = 6;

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

// The rules of the records after a format switch record, which ends in `lastByte`.
Rules SwitchedRules(const Rules& rules, Reader& r, uint8_t lastByte, bool first) {
    if (first) throw Malformed("the store record is missing or repeated");
    if (rules.format == kFormat) throw Malformed("a format switch record stands where the current format holds already");
    const uint32_t format = r.U32();
    if (format != kFormat) throw Malformed("a format switch record names the format " + std::to_string(format));
    const uint32_t head = r.U32(), payload = r.U32();
    if (!head || !payload) throw Malformed("a format switch record holds a salt with a zero half, which no writer writes");
    r.U32();  // the filler that sets the bits of its last byte
    if (!r.AtEnd()) throw Malformed("a record holds more bytes than its fields");
    // A switch that lacks them could be taken for one cut short by a single flipped bit.
    if (!Marked(lastByte)) throw Malformed("a format switch record ends in a byte without the marks that every writer sets");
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

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring DamagedRecord(const std::wstring& prefix, size_t pos, const std::wstring& why) {
    return prefix + L"a record at byte " + std::to_wstring(pos) + L" is damaged (" + why + L").";
}

}  // namespace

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
            if (type == kFormatSwitch) rules = SwitchedRules(rules, r, head[kRecordOverhead + length - 1], first);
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
