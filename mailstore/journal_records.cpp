// The writing side of the journal: the header, the records and the whole file, each record sealed
// for its place by the rules of its format.
#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "mailstore/journal_format.h"
#include "mailstore/journal_rules.h"
#include "mailstore/store_error.h"

namespace mailstore::journal {

namespace {

// Text copies two bytes per character straight from the string's memory, which matches the
// format's UTF-16 units only when wchar_t is two bytes wide.
static_assert(sizeof(wchar_t) == 2, "texts are held as UTF-16 units");

// Writes one record: its head is kept free until Finish, and the payload is refused as soon as it
// would pass the reader's limit, before it takes that much memory.
class Writer {
public:
    // The first kRecordHead bytes of out are zeros held for the head that Finish fills in, so
    // out.size() - kRecordHead is always the payload written so far.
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
        // The whole text is checked at once, in 64 bits, before anything is written; for example,
        // 8,388,608 units need 16,777,220 bytes, which passes kMaxRecordPayload and throws before
        // the string's memory is copied.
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
    // The head's length and type must be in place before HeadCheck, which covers those 8 bytes and
    // the seal's offset. The payload CRC is seeded with the salt's payload half, then passed
    // through the format's PayloadCheck. Finish moves out away, so it is called once per Writer.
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
        // This counts payload bytes only, not the head or the trailing check value; with
        // 16,777,214 payload bytes written, a further U32 would reach 16,777,218 and throws.
        if (out.size() - kRecordHead + n > kMaxRecordPayload)
            throw StoreError(L"it would take more than the " + std::to_wstring(kMaxRecordPayload) +
                             L" bytes that one record of a store file may hold.");
    }
    RecordType type_;
    Seal seal_;

public:
    Bytes out;
};

// Each value is written as its tag, then its bytes; an integer goes out as the two's-complement
// u64 that the reader casts back to long long.
void WriteValue(Writer& w, const PropertyValue& value) {
    if (const auto* s = std::get_if<std::wstring>(&value)) { w.U8(kText); w.Text(*s); }
    else if (const auto* i = std::get_if<long long>(&value)) { w.U8(kInteger); w.U64(static_cast<uint64_t>(*i)); }
    else if (const auto* d = std::get_if<double>(&value)) { w.U8(kReal); w.F64(*d); }
    else if (const auto* b = std::get_if<bool>(&value)) { w.U8(kBool); w.U8(*b ? 1 : 0); }
    else if (const auto* t = std::get_if<OleDate>(&value)) { w.U8(kDate); w.F64(t->value); }
}

}  // namespace

// A draw with either half zero is thrown away and drawn again whole, so the loop ends only with
// two nonzero halves or a throw.
Salt NewSalt() {
    uint32_t random[2] = {};
    while (!random[0] || !random[1])
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(random), sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            throw StoreError(L"the system gave no random numbers for the file's salt.");
    return Salt{random[0], random[1]};
}

// 8 bytes of magic, the version at 8, the salt at 12 and 16, and the CRC-32 of those 20 bytes at
// 20: 24 bytes in all.
Bytes Header(const Salt& salt) {
    Bytes out(kMagic, kMagic + sizeof kMagic);
    out.resize(kHeaderSize);
    PutU32(out.data() + 8, kFormat);
    PutU32(out.data() + 12, salt.head);
    PutU32(out.data() + 16, salt.payload);
    PutU32(out.data() + 20, Crc(out.data(), 20));
    return out;
}

// The fields go out in the order that Apply reads them back for kStoreInfo.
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
    // Only a folder without a parent writes 0 here; WholeFile never writes a record for such a
    // folder.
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

// Each filler changes the payload's CRC, and so the last byte, until its top two bits are both
// set. The older rules set no marks, so several tries can be needed. The payload is always 16
// bytes, giving kFormatSwitchRecordSize.
Bytes FormatSwitchRecord(const Seal& old, const Salt& salt) {
    for (uint32_t filler = 0;; ++filler) {
        Writer w(kFormatSwitch, old);
        w.U32(kFormat);
        w.U32(salt.head);
        w.U32(salt.payload);
        w.U32(filler);
        Bytes record = w.Finish();
        if (Marked(record.back())) return record;
    }
}

Bytes WholeFile(const StoreContent& content, const Salt& salt) {
    Bytes out = Header(salt);
    // The head's check value covers the record's offset, so each record is sealed for out.size()
    // just before it is appended; the first record stands at 24, right after the header.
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
        // The size is checked once per folder, after its records are appended.
        if (out.size() > kMaxFileSize)
            throw StoreError(L"the file would take more than the " + std::to_wstring(kMaxFileSize) +
                             L" bytes that a store file may hold.");
    }
    return out;
}

}  // namespace mailstore::journal
