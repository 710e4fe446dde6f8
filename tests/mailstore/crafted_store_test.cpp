// Crafted store files with valid check values: deep folder trees, impossible password fields,
// folder names, ids and items no writer makes, record heads and last records that no write cut
// short leaves (in the current format and in formats 3 and 2), older and newer formats. Each fails cleanly or, at the limit, works; what stands next to a
// refused item or folder opens and makes the same store from its dump.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "mailstore/journal_format.h"
#include "mailstore/json.h"
#include "mailstore/store_error.h"
#include "mailstore/store_file.h"
#include "mailstore/text_convert.h"
#include "mailstore_test_support.h"

extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

using namespace mstest;
using mailstore::Folder;
using mailstore::kMaxFolderDepth;
using mailstore::StoreContent;
namespace journal = mailstore::journal;

namespace {

// A crafted file is in the current format or in format 3, under a salt of its own, or in format 2,
// without one.
enum class Format { Current, Salted3, Unsalted };
constexpr journal::Salt kCraftedSalt{0x5A17C0DE, 0x0BADF00D};

journal::Rules RulesFor(Format format) {
    switch (format) {
    case Format::Current: return {journal::kFormat, kCraftedSalt};
    case Format::Salted3: return {3, kCraftedSalt};
    case Format::Unsalted: break;
    }
    return {2, {}};
}

// A store file put together record by record, as someone crafting one would.
class Crafted {
public:
    explicit Crafted(const std::wstring& displayName, mailstore::PasswordHash password = {}, Format format = Format::Current)
        : rules(RulesFor(format)) {
        StoreContent info;
        info.displayName = displayName;
        info.password = std::move(password);
        bytes = HeaderOf(rules);
        Add(journal::StoreInfoRecord(info, Here()));
        top_.id = 1;
    }
    // A chain of folders, each inside the one before, starting below the top folder.
    Folder& Chain(size_t depth, const std::wstring& name = L"d") {
        Folder* parent = &top_;
        for (size_t i = 0; i < depth; ++i) parent = &NewFolder(*parent, name);
        return *parent;
    }
    Folder& NewFolder(Folder& parent, const std::wstring& name) {
        return FolderWithId(parent, name, static_cast<uint32_t>(folders_.size() + 2));
    }
    Folder& FolderWithId(Folder& parent, const std::wstring& name, uint32_t id) {
        auto f = std::make_unique<Folder>();
        f->id = id;
        f->name = name;
        f->parent = &parent;
        Add(journal::FolderRecord(*f, Here()));
        folders_.push_back(std::move(f));
        return *folders_.back();
    }
    void Item(Folder& folder, mailstore::ItemData data) { Add(journal::ItemRecord(folder, {++items_, std::move(data)}, Here())); }
    void ItemWithId(Folder& folder, uint32_t id, mailstore::ItemData data) { Add(journal::ItemRecord(folder, id, data, Here())); }
    // The seal of a record appended now.
    journal::Seal Here() const { return {rules, bytes.size()}; }
    Folder& Top() { return top_; }

    // Gives the head of record `r` (0 is the store record) a length whose record ends `past` bytes
    // after the end of the file (before it, when negative), with a check value that matches.
    void ForgeLength(size_t r, long long past) {
        const size_t at = starts_[r];
        PutU32At(bytes, at, static_cast<uint32_t>(static_cast<long long>(bytes.size() - at - journal::kRecordOverhead) + past));
        SealHead(bytes, at, rules);
    }

    const journal::Rules rules;
    std::vector<uint8_t> bytes;

private:
    void Add(const std::vector<uint8_t>& b) {
        starts_.push_back(bytes.size());
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    std::vector<size_t> starts_;
    Folder top_;
    std::vector<std::unique_ptr<Folder>> folders_;
    uint32_t items_ = 0;
};

mailstore::PasswordHash HashWithRounds(uint32_t rounds) {
    mailstore::PasswordHash h;
    h.salt.assign(16, 0x5A);
    h.hash.assign(32, 0xA5);
    h.iterations = rounds;
    return h;
}

// Built through the dispatch interface: the standard Inbox and a chain of subfolders below it.
TEST(MailstoreCraftedStore, AFolderTreeAtTheDepthLimitIsFoundByPathDumpsAndMakesAgainButGrowsNoDeeper) {
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
    const std::wstring path = temp.File(L"deep.pst");
    std::wstring deepest = L"\\\\Deep\\Inbox";
    {
        Ref session = NewSession();
        OpenStore(session.get(), path, L"Deep");
        Ref folder = MethodObject(session.get(), id::kFolderByPath, {Var::Text(deepest)});
        for (size_t level = 2; level <= kMaxFolderDepth; ++level) {
            Ref subfolders = GetObject(folder.get(), id::kSubfolders);
            folder = MethodObject(subfolders.get(), id::kCreate, {Var::Text(L"d"), Var::Missing()});
            ASSERT_TRUE(folder) << level;
            deepest += L"\\d";
        }
        Ref subfolders = GetObject(folder.get(), id::kSubfolders);
        CallResult deeper = Method(subfolders.get(), id::kCreate, {Var::Text(L"d"), Var::Missing()});
        EXPECT_EQ(deeper.hr, DISP_E_EXCEPTION);
        EXPECT_NE(deeper.exception.find(L"levels below the top folder"), std::wstring::npos);
    }
    const std::vector<uint8_t> written = ReadBytes(path);
    {
        Ref session = NewSession();
        OpenStore(session.get(), path);
        Ref found = MethodObject(session.get(), id::kFolderByPath, {Var::Text(deepest)});
        ASSERT_TRUE(found);
        EXPECT_EQ(GetText(found.get(), id::kPath), deepest);
        EXPECT_EQ(GetLong(GetObject(found.get(), id::kSubfolders).get(), id::kCount), 0) << "the refused folder was not made";
    }
    EXPECT_EQ(ReadBytes(path), written);

    // The dump of the deepest store the layer reads is a description that makes it again.
    ToolRun dump = RunTool({L"dump", path});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    WriteText(temp.File(L"deep.json"), dump.out);
    ToolRun make = RunTool({L"make", temp.File(L"again.pst"), temp.File(L"deep.json")});
    ASSERT_EQ(make.exitCode, 0u) << make.err;
    EXPECT_EQ(RunTool({L"dump", temp.File(L"again.pst")}).out, dump.out);
}

TEST(MailstoreCraftedStore, MakeRefusesADescriptionDeeperThanTheLimit) {
    TempFolder temp;
    std::string nested = R"({"name":"d"})";
    for (size_t i = 1; i <= kMaxFolderDepth; ++i) nested = R"({"name":"d","folders":[)" + nested + "]}";
    WriteText(temp.File(L"in.json"), R"({"folders":[)" + nested + "]}");
    ToolRun make = RunTool({L"make", temp.File(L"x.pst"), temp.File(L"in.json")});
    EXPECT_EQ(make.exitCode, 1u);
    EXPECT_NE(make.err.find("levels below the top folder"), std::string::npos) << make.err;
    EXPECT_EQ(GetFileAttributesW(temp.File(L"x.pst").c_str()), INVALID_FILE_ATTRIBUTES);
}

struct CraftedCase {
    const char* name;
    std::vector<uint8_t> (*bytes)();
    const char* message;
};

std::vector<uint8_t> ChainOf(size_t depth) {
    Crafted c(L"Deep");
    c.Chain(depth);
    return c.bytes;
}

std::vector<uint8_t> FolderNamed(const std::wstring& name) {
    Crafted c(L"Named");
    c.NewFolder(c.Top(), name);
    return c.bytes;
}

std::vector<uint8_t> Rounds(uint32_t rounds) { return Crafted(L"Locked", HashWithRounds(rounds)).bytes; }

// Password fields that no writer writes: a hash without its salt, or a salt without its hash.
std::vector<uint8_t> PasswordWith(size_t saltBytes, size_t hashBytes, uint32_t rounds) {
    mailstore::PasswordHash h = HashWithRounds(rounds);
    h.salt.resize(saltBytes, 0x5A);
    h.hash.resize(hashBytes, 0xA5);
    return Crafted(L"Locked", h).bytes;
}

std::vector<uint8_t> ItemHolding(double real) {
    Crafted c(L"Numbers");
    mailstore::ItemData d;
    d.Set(L"p.real", real);
    c.Item(c.Top(), std::move(d));
    return c.bytes;
}

// A note as a writer stores one, with its class.
mailstore::ItemData Note(const std::wstring& subject) {
    mailstore::ItemData d;
    d.Set(mailstore::prop::kClass, std::wstring(L"IPM.Note"));
    d.Set(mailstore::prop::kSubject, subject);
    return d;
}

// A store of `folders` folders with 7 or 8 items each (40 give 287 items), one record each after
// the store record.
Crafted ManyRecords(int folders = 40, Format format = Format::Current) {
    Crafted c(L"Many", {}, format);
    for (int f = 0; f < folders; ++f) {
        Folder& folder = c.NewFolder(c.Top(), L"Folder " + std::to_wstring(f));
        for (int i = 0; i < (f < 7 ? 8 : 7); ++i) c.Item(folder, Note(L"Item " + std::to_wstring(i) + L" of folder " + std::to_wstring(f)));
    }
    return c;
}

// That store with the head of its 24th record given a length that runs to the end of the file and
// `past` bytes beyond, its check value made to match the new length.
std::vector<uint8_t> LongHead(uint32_t past) {
    Crafted c = ManyRecords();
    c.ForgeLength(23, past);
    return c.bytes;
}

// A store of one folder and 8 items (10 records) or the store of 287 items, with `zeros` zeros
// appended and the head of record `r` given a length that ends at the end of the file, its check
// value made to match: its record ends in zeros, as a record whose end was never written does, but
// whole records follow its start.
std::vector<uint8_t> HeadToTrailingZeros(int folders, size_t zeros, size_t r, Format format) {
    Crafted c = ManyRecords(folders, format);
    c.bytes.resize(c.bytes.size() + zeros, 0);
    c.ForgeLength(r, 0);
    return c.bytes;
}

// The store of 287 items, then bytes up to a sector boundary and 2 zeros after it, with the head
// of its 24th record given a length that ends at the end of the file: the zeros start at the
// boundary inside its check value, as space allotted but never written does.
std::vector<uint8_t> HeadToSectorZeros(Format format) {
    Crafted c = ManyRecords(40, format);
    c.bytes.resize((c.bytes.size() / 512 + 1) * 512, 0x11);
    c.bytes.resize(c.bytes.size() + 2, 0);
    c.ForgeLength(23, 0);
    return c.bytes;
}

// That store with a bit flipped in the byte `fromEnd` bytes before its end (in its last record),
// and zeros appended.
std::vector<uint8_t> LastRecordFlipped(size_t fromEnd, size_t zeros) {
    std::vector<uint8_t> b = ManyRecords().bytes;
    b[b.size() - fromEnd] ^= 0x04;
    b.resize(b.size() + zeros, 0);
    return b;
}

std::vector<uint8_t> ItemWithId(uint32_t id) {
    Crafted c(L"Ids");
    c.ItemWithId(c.NewFolder(c.Top(), L"Inbox"), id, Note(L"crafted"));
    return c.bytes;
}

std::vector<uint8_t> FolderWithId(uint32_t id) {
    Crafted c(L"Ids");
    c.FolderWithId(c.Top(), L"Inbox", id);
    return c.bytes;
}

// One item at the top that holds exactly these properties, in this order.
std::vector<uint8_t> ItemOf(std::vector<mailstore::ItemData::Entry> entries) {
    Crafted c(L"Items");
    mailstore::ItemData d;
    d.Assign(std::move(entries));
    c.Item(c.Top(), std::move(d));
    return c.bytes;
}

const std::wstring kClass(mailstore::prop::kClass);
const mailstore::ItemData::Entry kNoteClass{kClass, std::wstring(L"IPM.Note")};

// A store of format 2 whose header names another version.
std::vector<uint8_t> OfVersion(uint32_t version) {
    Crafted c(L"Versions", {}, Format::Unsalted);
    c.Chain(1);
    // The 16-byte header of format 2 with another version in it.
    const std::vector<uint8_t> header = HeaderOf({version, {}});
    std::copy(header.begin(), header.end(), c.bytes.begin());
    return c.bytes;
}

// A store whose header holds a salt with a zero half, its check value made to match.
std::vector<uint8_t> SaltWithAZeroHalf() {
    std::vector<uint8_t> b = ChainOf(1);
    PutU32At(b, 16, 0);
    PutU32At(b, 20, RtlComputeCrc32(0, b.data(), 20));
    return b;
}

const CraftedCase kCrafted[] = {
    {"OneLevelTooDeep", [] { return ChainOf(kMaxFolderDepth + 1); }, "levels below the top folder"},
    {"FiveThousandLevels", [] { return ChainOf(5000); }, "levels below the top folder"},
    {"BackslashInAFolderName", [] { return FolderNamed(L"a\\b"); }, "holds a backslash"},
    {"EmptyFolderName", [] { return FolderNamed(L""); }, "without a name"},
    {"EndlessPasswordRounds", [] { return Rounds(0xFFFFFFFF); }, "asks for 4294967295 rounds"},
    {"RoundsJustPastTheBound", [] { return Rounds(mailstore::kMaxPasswordRounds + 1); }, "rounds"},
    {"NoPasswordRounds", [] { return Rounds(0); }, "asks for 0 rounds"},
    // A store record names its own damage, where these once opened unprotected or as a store that
    // no password opens.
    {"PasswordHashWithoutASalt", [] { return PasswordWith(0, 32, mailstore::kPasswordRounds); },
     "a record at byte 24 is damaged (the store record holds a password hash or rounds but no salt"},
    {"PasswordRoundsWithoutASalt", [] { return PasswordWith(0, 0, mailstore::kPasswordRounds); },
     "a record at byte 24 is damaged (the store record holds a password hash or rounds but no salt"},
    {"PasswordSaltWithoutAHash", [] { return PasswordWith(16, 0, mailstore::kPasswordRounds); },
     "a record at byte 24 is damaged (the store record holds a password salt with a hash of 0 bytes"},
    {"PasswordHashCutShort", [] { return PasswordWith(16, 31, mailstore::kPasswordRounds); },
     "(the store record holds a password salt with a hash of 31 bytes"},
    {"InfiniteNumber", [] { return ItemHolding(std::numeric_limits<double>::infinity()); }, "not finite"},
    {"UndefinedNumber", [] { return ItemHolding(std::nan("")); }, "not finite"},
    {"HeadLengthToTheEndOverWholeRecords", [] { return LongHead(0); }, "is damaged (its payload does not match its check value)"},
    {"HeadLengthPastTheEndOverWholeRecords", [] { return LongHead(1); },
     "is damaged (its length runs past the end of the file, over the whole record at byte"},
    {"HeadLengthFarPastTheEndOverWholeRecords", [] { return LongHead(1000000); },
     "is damaged (its length runs past the end of the file, over the whole record at byte"},
    // A head whose record ends in zeros is a write cut short only when no whole record follows it.
    {"HeadToFourTrailingZerosOverWholeRecords", [] { return HeadToTrailingZeros(1, 4, 2, Format::Current); },
     "is damaged (its payload does not match its check value, over the whole record at byte"},
    {"HeadToManyTrailingZerosOverWholeRecords", [] { return HeadToTrailingZeros(40, 4096, 23, Format::Current); },
     "is damaged (its payload does not match its check value, over the whole record at byte"},
    {"HeadToSectorZerosOverWholeRecords", [] { return HeadToSectorZeros(Format::Current); },
     "is damaged (its payload does not match its check value, over the whole record at byte"},
    {"Format3HeadToFourTrailingZerosOverWholeRecords", [] { return HeadToTrailingZeros(1, 4, 2, Format::Salted3); },
     "is damaged (its payload does not match its check value, over the whole record at byte"},
    {"Format3HeadToSectorZerosOverWholeRecords", [] { return HeadToSectorZeros(Format::Salted3); },
     "is damaged (its payload does not match its check value, over the whole record at byte"},
    {"Format2HeadToFourTrailingZerosOverWholeRecords", [] { return HeadToTrailingZeros(1, 4, 2, Format::Unsalted); },
     "is damaged (its payload does not match its check value, over the whole record at byte"},
    {"Format2HeadToManyTrailingZerosOverWholeRecords", [] { return HeadToTrailingZeros(40, 4096, 23, Format::Unsalted); },
     "is damaged (its payload does not match its check value, over the whole record at byte"},
    {"LastRecordWithAFlippedPayloadBit", [] { return LastRecordFlipped(6, 0); }, "is damaged (its payload does not match its check value)"},
    {"LastRecordWithAFlippedCheckBit", [] { return LastRecordFlipped(1, 0); }, "is damaged (its payload does not match its check value)"},
    {"FlippedLastRecordFollowedByZeros", [] { return LastRecordFlipped(6, 4096); }, "is damaged (its payload does not match its check value)"},
    {"ItemIdAtTheTop", [] { return ItemWithId(0xFFFFFFFF); },
     "an item record holds the id 4294967295, past the last id a store gives (4294967294)"},
    {"FolderIdAtTheTop", [] { return FolderWithId(0xFFFFFFFF); },
     "a folder record holds the id 4294967295, past the last id a store gives (4294967294)"},
    {"ItemIdZero", [] { return ItemWithId(0); }, "an item record holds the id 0, which no writer gives"},
    {"FolderIdOfTheTopFolder", [] { return FolderWithId(1); }, "a folder record holds the id 1, which no writer gives"},
    // Each folder name once under one parent: a second would share the first one's path text.
    {"TwoSiblingFoldersOfOneName",
     [] {
         Crafted c(L"Twins");
         c.NewFolder(c.Top(), L"Inbox");
         c.NewFolder(c.Top(), L"Inbox");
         return c.bytes;
     },
     "(A folder named \"Inbox\" exists already in \"\\\\Twins\""},
    {"TwoSiblingsOfOneNameFurtherDown",
     [] {
         Crafted c(L"Twins");
         Folder& a = c.NewFolder(c.Top(), L"A");
         c.NewFolder(a, L"B");
         c.NewFolder(c.Top(), L"B");
         c.NewFolder(a, L"B");
         return c.bytes;
     },
     "(A folder named \"B\" exists already in \"\\\\Twins\\A\""},
    // Item members that no description and no save gives.
    {"ClassStoredAsAnInteger", [] { return ItemOf({{kClass, 7LL}}); }, "(the item member \"class\" holds a whole number, not a text)"},
    {"KeyIntegerOf2To40", [] { return ItemOf({kNoteClass, {L"keyInteger", 1LL << 40}}); },
     "(the item member \"keyInteger\" holds 1099511627776, which does not fit in 32 bits)"},
    {"KeyObjectNumberBelow32Bits", [] { return ItemOf({kNoteClass, {L"keyObjectNumber", -2147483649LL}}); },
     "holds -2147483649, which does not fit in 32 bits"},
    {"KeyIntegerStoredAsANumber", [] { return ItemOf({kNoteClass, {L"keyInteger", 7.0}}); },
     "(the item member \"keyInteger\" holds a number, not a whole number)"},
    {"KeyDateStoredAsANumber", [] { return ItemOf({kNoteClass, {L"keyDate", 46000.5}}); },
     "(the item member \"keyDate\" holds a number, not a date)"},
    {"KeyDateStoredAsText", [] { return ItemOf({kNoteClass, {L"keyDate", std::wstring(L"2026-12-14")}}); },
     "(the item member \"keyDate\" holds a text, not a date)"},
    {"FlagStoredAsText", [] { return ItemOf({kNoteClass, {L"flagB", std::wstring(L"true")}}); },
     "(the item member \"flagB\" holds a text, not true or false)"},
    {"PropertyWithAnEmptyName", [] { return ItemOf({kNoteClass, {L"", std::wstring(L"x")}}); },
     "(an item property has no name)"},
    {"ItemWithoutAClass", [] { return ItemOf({{L"subject", std::wstring(L"no class")}}); }, "(an item has no class)"},
    {"DateInAFurtherProperty", [] { return ItemOf({kNoteClass, {L"p.when", mailstore::OleDate{46000.5}}}); },
     "(the item property \"p.when\" holds a date, which only keyDate may hold)"},
    {"OlderFormatVersion", [] { return OfVersion(1); }, "it is in the older format version 1, which this library no longer reads."},
    {"NewerFormatVersion", [] { return OfVersion(5); }, "unknown format version 5"},
    {"SaltWithAZeroHalf", [] { return SaltWithAZeroHalf(); }, "its header is damaged."},
};

void PrintTo(const CraftedCase& c, std::ostream* os) { *os << c.name; }

class MailstoreCraftedFile : public testing::TestWithParam<CraftedCase> {};

// Through the tool, where a deep tree once overflowed the stack and endless rounds kept it busy.
TEST_P(MailstoreCraftedFile, FailsToOpenWithAClearMessageAndStaysUnchanged) {
    TempFolder temp;
    const std::wstring path = temp.File(L"crafted.pst");
    const std::vector<uint8_t> bytes = GetParam().bytes();
    WriteBytes(path, bytes);
    ToolRun dump = RunTool({L"dump", path, L"--password", L"guess"});
    EXPECT_EQ(dump.exitCode, 1u);
    EXPECT_EQ(dump.err.find("mailstore: Cannot open the store file"), 0u) << dump.err;
    EXPECT_NE(dump.err.find(GetParam().message), std::string::npos) << dump.err;
    EXPECT_EQ(ReadBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreCraftedFile, testing::ValuesIn(kCrafted),
                         [](const testing::TestParamInfo<CraftedCase>& i) { return std::string(i.param.name); });

// A head of the largest length whose record runs past the end of the file, and in its span a
// crafted head every 12 bytes, each matching its check value and each claiming a record that ends
// inside the file but whose payload fails its check: no whole record lies in the span, so it is a
// write cut short. Looking for one at each of its 16 million bytes must take linear time: checking
// each byte's claimed record anew would take hours, far past the test's time limit.
TEST(MailstoreCraftedStore, ATornRecordFullOfCraftedHeadsIsSearchedInLinearTimeAndDropped) {
    TempFolder temp;
    Crafted c(L"Dense");
    std::vector<uint8_t>& b = c.bytes;
    const size_t pos = b.size();
    const size_t end = pos + journal::kRecordOverhead + journal::kMaxRecordPayload - 1;
    b.resize(end, 0x11);
    for (size_t at = pos; at + 2 * journal::kRecordOverhead <= end; at += 12) {
        PutU32At(b, at, at == pos ? journal::kMaxRecordPayload : static_cast<uint32_t>(end - at - journal::kRecordOverhead - 1));
        PutU32At(b, at + 4, 3);
        SealHead(b, at, c.rules);
    }
    const std::wstring path = temp.File(L"dense.pst");
    WriteBytes(path, b);
    auto store = mailstore::StoreFile::Open(path, std::nullopt);
    EXPECT_TRUE(store->Top().subfolders.empty() && store->Top().items.empty()) << "only the store record is whole";
}

// A file whose folder and item ids are the last a store gives opens, and its item saves again; a
// new item or folder, which would need the id after, is refused before anything is written.
TEST(MailstoreCraftedStore, AStoreAtItsLastIdsRefusesNewItemsAndFoldersAndWritesNothing) {
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
    const std::wstring path = temp.File(L"top.pst");
    Crafted c(L"Top");
    c.ItemWithId(c.FolderWithId(c.Top(), L"Inbox", mailstore::kLastId), mailstore::kLastId, Note(L"last"));
    WriteBytes(path, c.bytes);
    {
        Ref session = NewSession();
        OpenStore(session.get(), path);
        Ref inbox = MethodObject(session.get(), id::kFolderByPath, {Var::Text(L"\\\\Top\\Inbox")});
        ASSERT_TRUE(inbox);
        Ref items = GetObject(inbox.get(), id::kItems);
        Ref item = MethodObject(items.get(), id::kCreate, {Var::Text(L"IPM.Note")});
        CallResult save = Method(item.get(), id::kSave);
        EXPECT_EQ(save.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(save.exception, L"The item cannot be saved in \"\\\\Top\\Inbox\": the store has given its last item id, 4294967294.");
        CallResult made = Method(GetObject(inbox.get(), id::kSubfolders).get(), id::kCreate, {Var::Text(L"New"), Var::Missing()});
        EXPECT_EQ(made.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(made.exception, L"The folder cannot be made in \"\\\\Top\\Inbox\": the store has given its last folder id, 4294967294.");
        EXPECT_EQ(GetLong(items.get(), id::kCount), 1);
        EXPECT_EQ(ReadBytes(path), c.bytes) << "nothing was written";
        // The item that has the last id saves again under it.
        Ref last = GetObject(items.get(), id::kEntry, {Var::I4(1)});
        ASSERT_EQ(Put(last.get(), id::kFlagB, Var::Bool(true)).hr, S_OK);
        EXPECT_EQ(Method(last.get(), id::kSave).hr, S_OK);
    }
    ToolRun dump = RunTool({L"dump", path});
    EXPECT_EQ(dump.exitCode, 0u) << dump.err;
    EXPECT_NE(dump.out.find("\"flagB\": true"), std::string::npos) << dump.out;
}

std::string Narrow(const std::wstring& s) { return mailstore::ToUtf8(s); }

void ExpectSameFolders(const Folder& a, const Folder& b) {
    SCOPED_TRACE(Narrow(a.name));
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.containerClass, b.containerClass);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) EXPECT_TRUE(a.items[i].data == b.items[i].data) << "item " << i + 1;
    ASSERT_EQ(a.subfolders.size(), b.subfolders.size());
    for (size_t i = 0; i < a.subfolders.size(); ++i) ExpectSameFolders(*a.subfolders[i], *b.subfolders[i]);
}

// What the refused files stand next to: each member at the edge of what it may hold, names that
// differ only in case, one name under two parents. They open, and their dump makes the same store.
TEST(MailstoreCraftedStore, FilesNextToTheRefusedOnesDumpToADescriptionThatMakesTheSameStore) {
    TempFolder temp;
    Crafted c(L"Near");
    for (const auto& standard : mailstore::StandardFolders()) c.NewFolder(c.Top(), standard.name);
    Folder& inbox = c.NewFolder(c.Top(), L"inbox");
    c.NewFolder(inbox, L"Inbox");
    c.NewFolder(c.Top(), L"A");
    c.NewFolder(inbox, L"A");
    const std::vector<std::vector<mailstore::ItemData::Entry>> items = {
        {{kClass, std::wstring()}},
        {kNoteClass, {L"keyInteger", 2147483647LL}, {L"keyObjectNumber", -2147483648LL}},
        {kNoteClass, {L"keyDate", mailstore::OleDate{46000.5}}, {L"flagA", true}, {L"flagB", false}},
        {kNoteClass, {L"keyDate", mailstore::OleDate{46000.5 + 1e-10}}},  // next to a whole second, not one
        {kNoteClass, {L"keyDate", mailstore::OleDate{-1.25}}},
        {kNoteClass, {L" ", std::wstring(L"one space")}, {L"p.big", INT64_MIN}, {L"p.real", -0.0}, {L"p.flag", true}},
    };
    for (const auto& entries : items) {
        mailstore::ItemData d;
        ASSERT_TRUE(d.Assign(entries));
        c.Item(inbox, std::move(d));
    }
    const std::wstring path = temp.File(L"near.pst"), description = temp.File(L"near.json"), again = temp.File(L"again.pst");
    WriteBytes(path, c.bytes);

    ToolRun dump = RunTool({L"dump", path});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    WriteText(description, dump.out);
    ToolRun make = RunTool({L"make", again, description});
    ASSERT_EQ(make.exitCode, 0u) << make.err;
    EXPECT_EQ(RunTool({L"dump", again}).out, dump.out);
    auto crafted = mailstore::StoreFile::Open(path, std::nullopt), made = mailstore::StoreFile::Open(again, std::nullopt);
    EXPECT_EQ(crafted->DisplayName(), made->DisplayName());
    ExpectSameFolders(crafted->Content().Top(), made->Content().Top());
}

}  // namespace
