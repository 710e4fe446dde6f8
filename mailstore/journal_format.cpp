#include "mailstore/journal_format.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "mailstore/store_error.h"

// ntdll's CRC-32 (the ISO-HDLC polynomial, as zlib computes it).
extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace mailstore::journal {

namespace {

constexpr char kMagic[8] = {'S', 'J', 'M', 'S', 'T', 'O', 'R', 'E'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordOverhead = 12;
constexpr uint32_t kMaxPayload = 256u * 1024 * 1024;

enum RecordType : uint32_t { kStoreInfo = 1, kFolderAdd = 2, kItemPut = 3 };
enum ValueTag : uint8_t { kText = 1, kInteger = 2, kReal = 3, kBool = 4, kDate = 5 };

uint32_t Crc(const uint8_t* data, size_t size) { return RtlComputeCrc32(0, data, static_cast<INT>(size)); }

class Writer {
public:
    void U8(uint8_t v) { out.push_back(v); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        U64(v);
    }
    void Text(const std::wstring& s) {
        U32(static_cast<uint32_t>(s.size()));
        for (wchar_t c : s) {
            out.push_back(static_cast<uint8_t>(c & 0xFF));
            out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
        }
    }
    void Blob(const std::vector<uint8_t>& b) {
        U32(static_cast<uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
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
        for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<wchar_t>(p_[2 * i] | (p_[2 * i + 1] << 8));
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
    bool AtEnd() const { return p_ == end_; }

private:
    void Need(size_t n) const {
        if (size_t(end_ - p_) < n) throw Malformed("a record ends too early");
    }
    const uint8_t* p_;
    const uint8_t* end_;
};

Bytes Record(RecordType type, const Bytes& payload) {
    Writer w;
    w.U32(static_cast<uint32_t>(payload.size()));
    w.U32(type);
    w.out.insert(w.out.end(), payload.begin(), payload.end());
    w.U32(Crc(w.out.data(), w.out.size()));
    return std::move(w.out);
}

void WriteValue(Writer& w, const PropertyValue& value) {
    if (const auto* s = std::get_if<std::wstring>(&value)) { w.U8(kText); w.Text(*s); }
    else if (const auto* i = std::get_if<long long>(&value)) { w.U8(kInteger); w.U64(static_cast<uint64_t>(*i)); }
    else if (const auto* d = std::get_if<double>(&value)) { w.U8(kReal); w.F64(*d); }
    else if (const auto* b = std::get_if<bool>(&value)) { w.U8(kBool); w.U8(*b ? 1 : 0); }
    else if (const auto* t = std::get_if<OleDate>(&value)) { w.U8(kDate); w.F64(t->value); }
}

PropertyValue ReadValue(Reader& r) {
    switch (r.U8()) {
    case kText: return r.Text();
    case kInteger: return static_cast<long long>(r.U64());
    case kReal: return r.F64();
    case kBool: return r.U8() != 0;
    case kDate: return OleDate{r.F64()};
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
        ItemData data;
        uint32_t count = r.U32();
        for (uint32_t i = 0; i < count; ++i) {
            std::wstring name = r.Text();
            data.Set(name, ReadValue(r));
        }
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

}  // namespace

Bytes Header() {
    Writer w;
    w.out.insert(w.out.end(), kMagic, kMagic + sizeof kMagic);
    w.U32(kVersion);
    w.U32(Crc(w.out.data(), w.out.size()));
    return std::move(w.out);
}

Bytes StoreInfoRecord(const StoreContent& content) {
    Writer w;
    w.Text(content.displayName);
    w.Blob(content.password.salt);
    w.Blob(content.password.hash);
    w.U32(content.password.iterations);
    return Record(kStoreInfo, w.out);
}

Bytes FolderRecord(const Folder& folder) {
    Writer w;
    w.U32(folder.id);
    w.U32(folder.parent ? folder.parent->id : 0);
    w.Text(folder.name);
    w.Text(folder.containerClass);
    return Record(kFolderAdd, w.out);
}

Bytes ItemRecord(const Folder& folder, const StoredItem& item) {
    Writer w;
    w.U32(item.id);
    w.U32(folder.id);
    w.U32(static_cast<uint32_t>(item.data.Entries().size()));
    for (const auto& [name, value] : item.data.Entries()) {
        w.Text(name);
        WriteValue(w, value);
    }
    return Record(kItemPut, w.out);
}

Bytes WholeFile(const StoreContent& content) {
    Bytes out = Header();
    auto append = [&out](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    append(StoreInfoRecord(content));
    // Parents before children, so that replaying finds every parent.
    auto walk = [&](auto& self, const Folder& f) -> void {
        for (const auto& item : f.items) append(ItemRecord(f, item));
        for (const auto& sub : f.subfolders) {
            append(FolderRecord(*sub));
            self(self, *sub);
        }
    };
    walk(walk, content.Top());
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
    if (version != kVersion)
        throw StoreError(prefix + L"it has the unknown format version " + std::to_wstring(version) + L".");

    Loaded loaded;
    size_t pos = kHeaderSize;
    bool first = true;
    while (pos < file.size()) {
        size_t left = file.size() - pos;
        if (left < kRecordOverhead) { loaded.tornTail = true; break; }
        uint32_t length = ReadU32(file.data() + pos);
        uint32_t type = ReadU32(file.data() + pos + 4);
        if (length > kMaxPayload) throw StoreError(prefix + L"a record at byte " + std::to_wstring(pos) + L" is damaged.");
        size_t whole = kRecordOverhead + length;
        if (whole > left) { loaded.tornTail = true; break; }
        uint32_t crc = ReadU32(file.data() + pos + 8 + length);
        if (crc != Crc(file.data() + pos, 8 + length)) {
            // The last write was cut short; a file system may also have left zeros after it.
            if (ZerosFrom(file, pos + whole)) { loaded.tornTail = true; break; }
            throw StoreError(prefix + L"a record at byte " + std::to_wstring(pos) + L" is damaged.");
        }
        try {
            Reader r(file.data() + pos + 8, length);
            Apply(loaded.content, type, r, first);
        } catch (const Malformed& e) {
            std::string what = e.what();
            throw StoreError(prefix + L"a record at byte " + std::to_wstring(pos) + L" is invalid (" +
                             std::wstring(what.begin(), what.end()) + L").");
        } catch (const StoreError& e) {
            throw StoreError(prefix + L"a record at byte " + std::to_wstring(pos) + L" is invalid (" + e.message() + L").");
        }
        first = false;
        pos += whole;
    }
    if (first) throw StoreError(prefix + L"it holds no store record.");
    loaded.validLength = pos;
    return loaded;
}

}  // namespace mailstore::journal
