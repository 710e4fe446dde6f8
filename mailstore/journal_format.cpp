#include "mailstore/journal_format.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "mailstore/store_error.h"

// ntdll's CRC-32 (the ISO-HDLC polynomial, as zlib computes it).
extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace mailstore::journal {

namespace {

constexpr char kMagic[8] = {'S', 'J', 'M', 'S', 'T', 'O', 'R', 'E'};
constexpr uint32_t kVersion = 2;
constexpr uint32_t kFirstVersion = 1;  // records without a check value of their own head
constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordHead = 12;  // length, type and their check value
// The least an item's property takes: an empty name (4 bytes), its type tag and a one-byte value.
constexpr size_t kLeastPropertyBytes = 6;

enum RecordType : uint32_t { kStoreInfo = 1, kFolderAdd = 2, kItemPut = 3 };
enum ValueTag : uint8_t { kText = 1, kInteger = 2, kReal = 3, kBool = 4, kDate = 5 };

static_assert(sizeof(wchar_t) == 2, "texts are held as UTF-16 units");

uint32_t Crc(const uint8_t* data, size_t size) { return RtlComputeCrc32(0, data, static_cast<INT>(size)); }

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes one record: its head is kept free until Finish, and the payload is refused as soon as it
// would pass the reader's limit, before it takes that much memory.
class Writer {
public:
    explicit Writer(RecordType type) : type_(type), out(kRecordHead, 0) {}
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
        PutU32(out.data() + 8, Crc(out.data(), 8));
        const uint32_t crc = Crc(out.data() + kRecordHead, length);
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

void Apply(StoreContent& content, uint32_t type, Reader& r, bool first) {
    if (first != (type == kStoreInfo)) throw Malformed("the store record is missing or repeated");
    switch (type) {
    case kStoreInfo:
        content.displayName = r.Text();
        content.password.salt = r.Blob();
        content.password.hash = r.Blob();
        content.password.iterations = r.U32();
        if (content.password.IsSet() && !PlausibleRounds(content.password.iterations))
            throw Malformed("the password hash asks for " + std::to_string(content.password.iterations) + " rounds");
        break;
    case kFolderAdd: {
        uint32_t id = r.U32();
        Folder* parent = content.FolderById(r.U32());
        if (!parent || id < 2 || content.FolderById(id)) throw Malformed("a folder record names an unknown parent or a used id");
        std::wstring name = r.Text();
        std::wstring cls = r.Text();
        content.AddFolder(*parent, std::move(name), std::move(cls), id);
        break;
    }
    case kItemPut: {
        uint32_t id = r.U32();
        Folder* folder = content.FolderById(r.U32());
        if (!folder || id == 0) throw Malformed("an item record names an unknown folder");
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

bool ZerosFrom(const Bytes& file, size_t from) {
    for (size_t i = from; i < file.size(); ++i)
        if (file[i] != 0) return false;
    return true;
}

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Whether the bytes from `pos` on are what a write cut short leaves: part of one record, perhaps
// followed by zeros where the file system had allotted space that was never written. A record
// whose head is whole and checks out may run past the end of the file or fail its own check only
// when nothing but zeros follows it; a head that is cut short or fails its check may be followed
// by nothing but zeros. Anything else is damage.
bool TornFrom(const Bytes& file, size_t pos) {
    const size_t left = file.size() - pos;
    if (left < kRecordHead || ZerosFrom(file, pos + kRecordHead)) return true;
    const uint8_t* head = file.data() + pos;
    if (ReadU32(head + 8) != Crc(head, 8)) return false;
    const uint32_t length = ReadU32(head);
    if (length > kMaxRecordPayload) return false;
    const size_t whole = kRecordOverhead + length;
    return whole > left || ZerosFrom(file, pos + whole);
}

}  // namespace

Bytes Header() {
    Bytes out(kMagic, kMagic + sizeof kMagic);
    out.resize(kHeaderSize);
    PutU32(out.data() + 8, kVersion);
    PutU32(out.data() + 12, Crc(out.data(), 12));
    return out;
}

Bytes StoreInfoRecord(const StoreContent& content) {
    Writer w(kStoreInfo);
    w.Text(content.displayName);
    w.Blob(content.password.salt);
    w.Blob(content.password.hash);
    w.U32(content.password.iterations);
    return w.Finish();
}

Bytes FolderRecord(const Folder& folder) {
    Writer w(kFolderAdd);
    w.U32(folder.id);
    w.U32(folder.parent ? folder.parent->id : 0);
    w.Text(folder.name);
    w.Text(folder.containerClass);
    return w.Finish();
}

Bytes ItemRecord(const Folder& folder, uint32_t id, const ItemData& data) {
    Writer w(kItemPut);
    w.U32(id);
    w.U32(folder.id);
    w.U32(static_cast<uint32_t>(data.Entries().size()));
    for (const auto& [name, value] : data.Entries()) {
        w.Text(name);
        WriteValue(w, value);
    }
    return w.Finish();
}

Bytes WholeFile(const StoreContent& content) {
    Bytes out = Header();
    auto append = [&out](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    auto where = [&content](const Folder& f) { return L"\"" + FolderPathText(f, content.displayName) + L"\""; };
    try {
        append(StoreInfoRecord(content));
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
                append(FolderRecord(f));
            } catch (const StoreError& e) {
                throw StoreError(L"a folder in " + where(*f.parent) + L" cannot be stored: " + e.message());
            }
        }
        for (size_t i = 0; i < f.items.size(); ++i) {
            try {
                append(ItemRecord(f, f.items[i]));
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
    if (file.size() < kHeaderSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        throw StoreError(prefix + L"it is not a store file of this library.");
    if (ReadU32(file.data() + 12) != Crc(file.data(), 12))
        throw StoreError(prefix + L"its header is damaged.");
    uint32_t version = ReadU32(file.data() + 8);
    if (version >= kFirstVersion && version < kVersion)
        throw StoreError(prefix + L"it is in the older format version " + std::to_wstring(version) +
                         L", which this library no longer reads.");
    if (version != kVersion)
        throw StoreError(prefix + L"it has the unknown format version " + std::to_wstring(version) + L".");

    Loaded loaded;
    size_t pos = kHeaderSize;
    bool first = true;
    while (pos < file.size()) {
        const std::wstring at = prefix + L"a record at byte " + std::to_wstring(pos) + L" is damaged";
        const size_t left = file.size() - pos;
        const uint8_t* head = file.data() + pos;
        const bool whole = left >= kRecordHead && ReadU32(head + 8) == Crc(head, 8) &&
                           ReadU32(head) <= kMaxRecordPayload && kRecordOverhead + ReadU32(head) <= left;
        const uint32_t length = whole ? ReadU32(head) : 0;
        if (!whole || ReadU32(head + kRecordHead + length) != Crc(head + kRecordHead, length)) {
            // Only a write cut short is dropped; the next write then starts where it began.
            if (TornFrom(file, pos)) { loaded.tornTail = true; break; }
            throw StoreError(at + L".");
        }
        try {
            Reader r(head + kRecordHead, length);
            Apply(loaded.content, ReadU32(head + 4), r, first);
        } catch (const Malformed& e) {
            std::string what = e.what();
            throw StoreError(at + L" (" + std::wstring(what.begin(), what.end()) + L").");
        } catch (const StoreError& e) {
            throw StoreError(at + L" (" + e.message() + L").");
        }
        first = false;
        pos += kRecordOverhead + length;
    }
    if (first) throw StoreError(prefix + L"it is damaged: it holds no store record.");
    loaded.validLength = pos;
    return loaded;
}

}  // namespace mailstore::journal
