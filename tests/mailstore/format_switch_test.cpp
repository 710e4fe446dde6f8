// The record that the first write to a file of format 2 or 3 appends to switch the rest of it to the
// current format. Switch records that no writer writes fail the open and name the record; a first
// write that a crash left with zeros from a sector boundary inside it, allotted but never written,
// opens with what the file held before, whatever the boundary's place, and takes the next write.
// All through the library's dispatch interface, as a user's program opens and writes a store.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "mailstore/journal_format.h"
#include "mailstore/store_content.h"
#include "mailstore/text_convert.h"
#include "mailstore_test_support.h"

using namespace mstest;
namespace journal = mailstore::journal;

namespace {

constexpr uint32_t kSwitchType = 4;
constexpr size_t kSwitchSize = journal::kFormatSwitchRecordSize;
constexpr journal::Salt kNewSalt{0x0BADF00D, 0x0DEFACED};
// The top two bits of a record's last byte, which a writer sets in every switch record.
constexpr uint8_t kMarks = 0xC0;

journal::Rules OldRules(uint32_t format) { return {format, format == 2 ? journal::Salt{} : kOtherSalt}; }

void Append(std::vector<uint8_t>& file, const std::vector<uint8_t>& record) { file.insert(file.end(), record.begin(), record.end()); }

// A switch record at the end of the file, sealed by the rules there as a writer seals one, but
// holding what the caller gives; the first filler from 0 on whose record's last byte is marked (or,
// with `marked` false, is not).
std::vector<uint8_t> SwitchRecord(const std::vector<uint8_t>& file, const journal::Rules& rules, uint32_t format, journal::Salt salt,
                                  bool marked = true) {
    for (uint32_t filler = 0;; ++filler) {
        std::vector<uint8_t> payload(16, 0);
        PutU32At(payload, 0, format);
        PutU32At(payload, 4, salt.head);
        PutU32At(payload, 8, salt.payload);
        PutU32At(payload, 12, filler);
        std::vector<uint8_t> r = SealedRecord(kSwitchType, payload, rules, file.size());
        if (((r.back() & kMarks) == kMarks) == marked) return r;
    }
}

// A store of the format, with the rest of the file as the function appends it; and the byte where
// the record that the open must name starts.
struct Crafted {
    std::vector<uint8_t> bytes;
    size_t damaged = 0;
};

Crafted AfterTheStore(uint32_t format, const std::function<void(std::vector<uint8_t>&, size_t& damaged)>& rest) {
    Crafted c{StoreBytes(format, 1)};
    rest(c.bytes, c.damaged);
    return c;
}

// The store followed by a switch as a writer writes it, then whatever else the function appends.
Crafted AfterASwitch(uint32_t format, const std::function<void(std::vector<uint8_t>&, size_t& damaged)>& rest) {
    return AfterTheStore(format, [&](std::vector<uint8_t>& b, size_t& damaged) {
        Append(b, SwitchRecord(b, OldRules(format), journal::kFormat, kNewSalt));
        rest(b, damaged);
    });
}

// A switch holding the given format and salt, sealed and marked or not, after the store.
Crafted WithSwitch(uint32_t format, uint32_t named, journal::Salt salt, bool marked = true) {
    return AfterTheStore(format, [&](std::vector<uint8_t>& b, size_t& damaged) {
        damaged = b.size();
        Append(b, SwitchRecord(b, OldRules(format), named, salt, marked));
    });
}

struct SwitchCase {
    const char* name;
    Crafted (*bytes)();
    const char* message;
};

const SwitchCase kSwitchCases[] = {
    {"AsTheFirstRecord",
     [] {
         Crafted c{HeaderOf(OldRules(3))};
         c.damaged = c.bytes.size();
         Append(c.bytes, SwitchRecord(c.bytes, OldRules(3), journal::kFormat, kNewSalt));
         return c;
     },
     "the store record is missing or repeated"},
    {"RepeatedUnderTheOldRules",
     [] {
         return AfterASwitch(3, [](std::vector<uint8_t>& b, size_t& damaged) {
             damaged = b.size();
             Append(b, SwitchRecord(b, OldRules(3), journal::kFormat, journal::Salt{0x600DCAFE, 0x5EED5EED}));
         });
     },
     "its head does not match its check value"},
    {"RepeatedUnderTheNewRulesInAFileOfFormat2",
     [] {
         return AfterASwitch(2, [](std::vector<uint8_t>& b, size_t& damaged) {
             damaged = b.size();
             Append(b, SwitchRecord(b, {journal::kFormat, kNewSalt}, journal::kFormat, journal::Salt{0x600DCAFE, 0x5EED5EED}));
         });
     },
     "a format switch record stands where the current format holds already"},
    {"InAFileOfTheCurrentFormat",
     [] {
         return AfterTheStore(journal::kFormat, [](std::vector<uint8_t>& b, size_t& damaged) {
             damaged = b.size();
             Append(b, SwitchRecord(b, OldRules(journal::kFormat), journal::kFormat, kNewSalt));
         });
     },
     "a format switch record stands where the current format holds already"},
    {"NamingAFormatAfterTheCurrentOne", [] { return WithSwitch(3, journal::kFormat + 1, kNewSalt); },
     "a format switch record names the format 5"},
    {"NamingTheFormatOfItsFile", [] { return WithSwitch(2, 2, kNewSalt); }, "a format switch record names the format 2"},
    {"WithASaltWhoseFirstHalfIsZero", [] { return WithSwitch(3, journal::kFormat, {0, kNewSalt.payload}); },
     "a format switch record holds a salt with a zero half"},
    {"WithASaltWhoseSecondHalfIsZero", [] { return WithSwitch(2, journal::kFormat, {kNewSalt.head, 0}); },
     "a format switch record holds a salt with a zero half"},
    {"EndingInAnUnmarkedByteInAFileOfFormat3", [] { return WithSwitch(3, journal::kFormat, kNewSalt, false); },
     "a format switch record ends in a byte without the marks that every writer sets"},
    {"EndingInAnUnmarkedByteInAFileOfFormat2", [] { return WithSwitch(2, journal::kFormat, kNewSalt, false); },
     "a format switch record ends in a byte without the marks that every writer sets"},
    {"FollowedByARecordUnderTheOldRules",
     [] {
         return AfterASwitch(3, [](std::vector<uint8_t>& b, size_t& damaged) {
             mailstore::Folder top, after;
             top.id = 1;
             after.id = 12;
             after.name = L"After the switch";
             after.parent = &top;
             damaged = b.size();
             Append(b, journal::FolderRecord(after, {OldRules(3), b.size()}));
         });
     },
     "its head does not match its check value"},
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class MailstoreFormatSwitch : public testing::TestWithParam<SwitchCase> {
protected:
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
};

TEST_P(MailstoreFormatSwitch, ThatNoWriterWritesFailsTheOpenNamingTheRecordAndLeavesTheFileAlone) {
    const Crafted crafted = GetParam().bytes();
    ASSERT_GT(crafted.damaged, 0u);
    const std::wstring path = temp.File(L"crafted.pst");
    WriteBytes(path, crafted.bytes);
    const FileState before = StateOf(path);
    Ref session = NewSession();
    const OpenedInbox opened = OpenInbox(session.get(), path);
    const std::string expected = "a record at byte " + std::to_string(crafted.damaged) + " is damaged (" + GetParam().message;
    EXPECT_NE(mailstore::ToUtf8(opened.error).find(expected), std::string::npos) << mailstore::ToUtf8(opened.error);
    EXPECT_TRUE(StateOf(path) == before) << "the open changed the file";
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreFormatSwitch, testing::ValuesIn(kSwitchCases),
                         [](const testing::TestParamInfo<SwitchCase>& i) { return std::string(i.param.name); });

class MailstoreTornFirstWrite : public testing::TestWithParam<uint32_t> {
protected:
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
};

// Saves a new item of the class through a session of its own; the result of the save.
CallResult SaveItem(const std::wstring& path, const std::wstring& itemClass) {
    Ref session = NewSession();
    Ref inbox = InboxOfStore(session.get(), OpenStore(session.get(), path).get());
    CallResult saved = SaveNewItem(inbox.get(), itemClass);
    Method(session.get(), id::kLogoff);
    return saved;
}

// The first write, the switch and the item after it, of a file whose old records end so that a
// sector boundary falls at each even byte of the write (all a file of whole UTF-16 texts can give);
// the bytes from the boundary to the end of the write are left as zeros, as space that the file
// system allotted but a crash kept from being written.
TEST_P(MailstoreTornFirstWrite, WithZerosFromASectorBoundaryAnywhereInsideItOpensWithWhatTheFileHeldAndTakesTheNextWrite) {
    constexpr size_t kSector = 512;
    const uint32_t format = GetParam();
    const size_t base = StoreBytes(format, 1).size();
    const std::wstring path = temp.File(L"old.pst");
    size_t written = 0;  // the length of the first write, once known
    for (size_t at = 0; written == 0 || at < written; at += 2) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", zeros from byte " << at << " of the first write");
        const std::vector<uint8_t> old = StoreBytes(format, 1 + (kSector - (base + at) % kSector) % kSector / 2);
        ASSERT_EQ((old.size() + at) % kSector, 0u);
        DeleteFileW(path.c_str());
        WriteBytes(path, old);
        const CallResult first = SaveItem(path, L"IPM.Note.FirstWrite");
        ASSERT_EQ(first.hr, S_OK) << mailstore::ToUtf8(first.exception);
        std::vector<uint8_t> torn = ReadBytes(path);
        ASSERT_GT(torn.size(), old.size() + kSwitchSize);
        if (written == 0) written = torn.size() - old.size();
        ASSERT_EQ(torn.size(), old.size() + written);
        ASSERT_TRUE(std::equal(old.begin(), old.end(), torn.begin()));
        ASSERT_EQ(U32At(torn, old.size() + 4), kSwitchType);
        std::fill(torn.begin() + static_cast<long>(old.size() + at), torn.end(), uint8_t(0));
        WriteBytes(path, torn);

        const FileState before = StateOf(path);
        Ref session = NewSession();
        const OpenedInbox opened = OpenInbox(session.get(), path);
        EXPECT_EQ(opened.error, L"");
        EXPECT_TRUE(opened.subjects.empty());
        EXPECT_TRUE(StateOf(path) == before) << "the open changed the file";
        const CallResult next = SaveItem(path, L"IPM.Note.NextWrite");
        EXPECT_EQ(next.hr, S_OK) << mailstore::ToUtf8(next.exception);
        EXPECT_TRUE(std::equal(old.begin(), old.end(), ReadBytes(path).begin())) << "the old records stay as they are";
        EXPECT_EQ(OpenInbox(session.get(), path).classes, std::vector<std::wstring>{L"IPM.Note.NextWrite"});
    }
    EXPECT_GT(written, kSwitchSize);
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreTornFirstWrite, testing::Values(2u, 3u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return "Format" + std::to_string(i.param); });

}  // namespace
