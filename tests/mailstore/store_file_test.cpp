// The store file on its own: a torn last write, damage, and what the file holds of a password.
#include <gtest/gtest.h>

#include <algorithm>

#include "mailstore/journal_format.h"
#include "mailstore/store_file.h"
#include "mailstore/store_error.h"
#include "mailstore_test_support.h"

extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

using namespace mstest;
using mailstore::ItemData;
using mailstore::StoreError;
using mailstore::StoreFile;

namespace {

ItemData Note(const std::wstring& subject) {
    ItemData d;
    d.Set(mailstore::prop::kClass, std::wstring(L"IPM.Note"));
    d.Set(mailstore::prop::kSubject, subject);
    return d;
}

std::vector<std::wstring> Subjects(const StoreFile& store, const std::wstring& folder) {
    std::vector<std::wstring> out;
    for (const auto& item : store.Content().Top().FindChild(folder)->items) out.push_back(item.data.Text(mailstore::prop::kSubject));
    return out;
}

// Sizes of the files after each save, to know where the last record starts.
struct Written {
    std::wstring path;
    std::vector<size_t> sizes;
};

Written StoreWithThreeSaves(const TempFolder& temp) {
    Written w{temp.File(L"three.pst"), {}};
    auto store = StoreFile::Create(w.path, L"Three", std::nullopt);
    mailstore::Folder& inbox = *store->Top().FindChild(L"Inbox");
    for (const wchar_t* s : {L"first", L"second", L"third"}) {
        store->SaveItem(inbox, 0, Note(s));
        w.sizes.push_back(ReadBytes(w.path).size());
    }
    store->Close();
    return w;
}

TEST(MailstoreStoreFile, TornLastWriteLeavesTheEarlierContentReadableAndWritable) {
    TempFolder temp;
    Written w = StoreWithThreeSaves(temp);
    const std::vector<uint8_t> whole = ReadBytes(w.path);
    const size_t lastStart = w.sizes[1];
    const size_t lastSize = w.sizes[2] - lastStart;
    // Cuts anywhere inside the last record: its header, its payload, its checksum.
    for (size_t keep : {size_t(1), size_t(4), size_t(11), lastSize / 2, lastSize - 1}) {
        SCOPED_TRACE(keep);
        const std::wstring torn = temp.File(L"torn.pst");
        DeleteFileW(torn.c_str());
        WriteBytes(torn, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(lastStart + keep)));
        {
            auto store = StoreFile::Open(torn, std::nullopt);
            EXPECT_EQ(Subjects(*store, L"Inbox"), (std::vector<std::wstring>{L"first", L"second"}));
            // The next write replaces the torn record; all of it reads back.
            store->SaveItem(*store->Top().FindChild(L"Inbox"), 0, Note(L"after"));
        }
        auto reopened = StoreFile::Open(torn, std::nullopt);
        EXPECT_EQ(Subjects(*reopened, L"Inbox"), (std::vector<std::wstring>{L"first", L"second", L"after"}));
    }
}

// Opening fails as damaged and leaves the file as it was.
void ExpectDamaged(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    DeleteFileW(path.c_str());
    WriteBytes(path, bytes);
    try {
        StoreFile::Open(path, std::nullopt);
        ADD_FAILURE() << "a damaged record must not open";
    } catch (const StoreError& e) {
        EXPECT_NE(e.message().find(L"damaged"), std::wstring::npos);
    }
    EXPECT_EQ(ReadBytes(path), bytes);
}

std::vector<std::wstring> InboxOf(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    DeleteFileW(path.c_str());
    WriteBytes(path, bytes);
    return Subjects(*StoreFile::Open(path, std::nullopt), L"Inbox");
}

TEST(MailstoreStoreFile, ALastRecordEndingInZerosIsDroppedButAFlippedBitIsReportedWherever) {
    TempFolder temp;
    Written w = StoreWithThreeSaves(temp);
    const std::vector<uint8_t> bytes = ReadBytes(w.path);
    const std::vector<std::wstring> firstTwo{L"first", L"second"};
    const std::wstring tail = temp.File(L"tail.pst");
    // A last record whose end never reached the disk: its last payload bytes and check value read
    // as zeros, perhaps with more zeros after them where the file system had allotted space.
    std::vector<uint8_t> unwritten = bytes;
    std::fill(unwritten.end() - 10, unwritten.end(), 0);
    EXPECT_EQ(InboxOf(tail, unwritten), firstTwo);
    unwritten.resize(unwritten.size() + 4096, 0);
    EXPECT_EQ(InboxOf(tail, unwritten), firstTwo);
    // Only its check value unwritten.
    std::vector<uint8_t> noCheck = bytes;
    std::fill(noCheck.end() - 4, noCheck.end(), 0);
    EXPECT_EQ(InboxOf(tail, noCheck), firstTwo);
    // A flipped bit in the last record's payload or in its check value is damage, not a write cut
    // short, and so it is when zeros follow that do not reach back into the record.
    for (size_t at : {w.sizes[1] + 14, bytes.size() - 5, bytes.size() - 1}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> flipped = bytes;
        flipped[at] ^= 0x10;
        ExpectDamaged(tail, flipped);
        flipped.resize(flipped.size() + 4096, 0);
        ExpectDamaged(tail, flipped);
    }
    // Damage in a record with others after it is corruption, not a torn write.
    std::vector<uint8_t> badMiddle = bytes;
    badMiddle[w.sizes[0] + 14] ^= 0x5A;
    ExpectDamaged(temp.File(L"middle.pst"), badMiddle);
}

// A store of three notes whose last record ends `sectorEnd` bytes past a sector boundary of 512
// bytes. With `plainZero`, the CRC-32 of its payload also ends in a zero byte, as the check value
// of format 3 then did: a subject of the length that places its end is varied until it does.
std::vector<uint8_t> ThreeNotesEndingAt(const TempFolder& temp, size_t sectorEnd, bool plainZero) {
    const std::wstring path = temp.File(L"ending.pst");
    DeleteFileW(path.c_str());
    auto store = StoreFile::Create(path, L"Ending", std::nullopt);
    mailstore::Folder& inbox = *store->Top().FindChild(L"Inbox");
    store->SaveItem(inbox, 0, Note(L"first"));
    store->SaveItem(inbox, 0, Note(L"second"));
    const std::vector<uint8_t> before = ReadBytes(path);
    // A note with a whole number in it, when an odd end is wanted: records without one are even.
    auto third = [&](const std::wstring& subject) {
        ItemData d = Note(subject);
        if (sectorEnd % 2) d.Set(mailstore::prop::kKeyInteger, 7LL);
        return d;
    };
    auto record = [&](const std::wstring& subject) {
        return mailstore::journal::ItemRecord(inbox, 3, third(subject), {RulesOf(before), before.size()});
    };
    std::wstring subject = L"x";
    while ((before.size() + record(subject).size()) % 512 != sectorEnd) subject += L'x';
    auto plainCheckEnd = [&](const std::vector<uint8_t>& r) {
        return RtlComputeCrc32(RulesOf(before).salt.payload, r.data() + 12, static_cast<INT>(r.size() - 16)) >> 24;
    };
    for (wchar_t c = L'a'; plainZero && plainCheckEnd(record(subject)) != 0; ++c) subject.back() = c;
    store->SaveItem(inbox, 0, third(subject));
    store->Close();
    std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size() % 512, sectorEnd);
    EXPECT_NE(bytes.back() & 0xC0, 0) << "a record ends in a byte with its top two bits set";
    return bytes;
}

// Every record ends in a byte with its top two bits set, so no flipped bit leaves it zero: a flipped
// bit anywhere in the last record is damage, zeros that cover its last byte are space never written.
// The files end one byte past a sector boundary (where format 3 ended in a zero that a flipped bit
// could not be told from), at a boundary, and elsewhere. Every variant is read by the library's
// reader in memory; those at the record's first, middle and last byte go through a file and the
// session too, which must leave the file as it was.
TEST(MailstoreStoreFile, EveryFlippedBitInTheLastRecordFailsTheOpenAndEveryCutOrUnwrittenEndOfItOpensWithTheRecordsBefore) {
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
    Ref session = NewSession();
    const std::wstring path = temp.File(L"variant.pst");
    auto opened = [&](const std::vector<uint8_t>& bytes) {
        WriteBytes(path, bytes);
        const OpenedInbox f = OpenInbox(session.get(), path);
        EXPECT_EQ(ReadBytes(path), bytes) << "the open changed the file";
        return f;
    };
    const std::vector<std::wstring> firstTwo{L"first", L"second"};
    struct Ending {
        size_t sectorEnd;
        bool plainZero;
    };
    int throughTheSession = 0;
    for (const Ending& e : {Ending{1, true}, Ending{0, false}, Ending{300, false}}) {
        SCOPED_TRACE(testing::Message() << "a file ending " << e.sectorEnd << " bytes past a sector boundary");
        const std::vector<uint8_t> whole = ThreeNotesEndingAt(temp, e.sectorEnd, e.plainZero);
        const std::vector<size_t> starts = RecordStarts(whole);
        ASSERT_EQ(starts.back(), whole.size());
        const size_t last = starts[starts.size() - 2];
        ASSERT_EQ(opened(whole).subjects.size(), 3u);
        // The variants made at byte `at` of the file, as the session or, for most, as the reader finds them.
        auto found = [&](const std::vector<uint8_t>& bytes, size_t at) {
            if (at != last && at != (last + whole.size()) / 2 && at + 1 != whole.size()) return DecodeInbox(bytes);
            ++throughTheSession;
            return opened(bytes);
        };
        int flips = 0;
        for (size_t at = last; at < whole.size(); ++at)
            for (int bit = 0; bit < 8; ++bit)
                for (size_t zeros : {size_t(0), size_t(4096)}) {
                    std::vector<uint8_t> b = whole;
                    b[at] ^= static_cast<uint8_t>(1u << bit);
                    b.resize(b.size() + zeros, 0);
                    const OpenedInbox f = found(b, at);
                    ++flips;
                    if (f.error.find(L"is damaged") == std::wstring::npos) {
                        ADD_FAILURE() << "bit " << bit << " of byte " << at << " flipped, " << zeros << " zeros after: " << f.subjects.size()
                                      << " items, " << std::string(f.error.begin(), f.error.end());
                        break;
                    }
                }
        EXPECT_EQ(flips, 16 * static_cast<int>(whole.size() - last));
        for (size_t at = last; at < whole.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "cut or zeros from byte " << at);
            ASSERT_EQ(found({whole.begin(), whole.begin() + static_cast<long>(at)}, at).subjects, firstTwo);
            std::vector<uint8_t> unwritten = whole;
            std::fill(unwritten.begin() + static_cast<long>(at), unwritten.end(), 0);
            ASSERT_EQ(found(unwritten, at).subjects, firstTwo);
            unwritten.resize(unwritten.size() + 4096, 0);
            ASSERT_EQ(found(unwritten, at).subjects, firstTwo);
        }
    }
    EXPECT_EQ(throughTheSession, 3 * 3 * (16 + 3)) << "three bytes of each file, with 16 flips and 3 cuts each";
}

TEST(MailstoreStoreFile, PasswordBytesNeverAppearInTheFile) {
    TempFolder temp;
    const std::wstring password = L"Correct-Horse-Battery-42";
    const std::wstring path = temp.File(L"secret.pst");
    {
        auto store = StoreFile::Create(path, L"Secret", password);
        store->SaveItem(*store->Top().FindChild(L"Inbox"), 0, Note(L"hello"));
    }
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_TRUE(HoldsText(bytes, L"Secret")) << "the search finds what the file does hold";
    EXPECT_FALSE(HoldsText(bytes, password));
    // Two stores with the same password hold different hashes: the salt is random.
    auto other = StoreFile::Create(temp.File(L"other.pst"), L"Other", password);
    auto first = StoreFile::Open(path, password);
    EXPECT_NE(first->Content().password.salt, other->Content().password.salt);
    EXPECT_NE(first->Content().password.hash, other->Content().password.hash);
}

TEST(MailstoreStoreFile, WriteNeverReplacesAnExistingFile) {
    TempFolder temp;
    const std::wstring path = temp.File(L"taken.pst");
    WriteText(path, "someone else's file");
    EXPECT_THROW(StoreFile::Create(path, L"New", std::nullopt), StoreError);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'s', 'o', 'm', 'e', 'o', 'n', 'e', ' ', 'e', 'l', 's', 'e', '\'', 's', ' ', 'f', 'i', 'l', 'e'}));
}

// The length of a subject that makes a note's record payload exactly the largest a record may hold.
size_t LargestSubject() {
    const size_t empty = mailstore::journal::ItemRecord(mailstore::Folder{}, 1, Note(L""), {}).size() - mailstore::journal::kRecordOverhead;
    const size_t chars = (mailstore::journal::kMaxRecordPayload - empty) / 2;
    EXPECT_EQ(empty + 2 * chars, mailstore::journal::kMaxRecordPayload);
    return chars;
}

// Size and last write of a file, for files too large to compare byte by byte.
std::pair<uint64_t, uint64_t> SizeAndWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a);
    return {uint64_t(a.nFileSizeHigh) << 32 | a.nFileSizeLow, uint64_t(a.ftLastWriteTime.dwHighDateTime) << 32 | a.ftLastWriteTime.dwLowDateTime};
}

// Whatever a writer stores, the reader opens: the largest record is written whole and read back,
// one character more is refused by the whole-file writer and by a save, and nothing is written.
TEST(MailstoreStoreFile, TheLargestRecordIsWrittenAndReadBackAndOneCharacterMoreIsRefused) {
    TempFolder temp;
    const std::wstring path = temp.File(L"large.pst");
    const size_t chars = LargestSubject();
    ItemData tooLarge = Note(std::wstring(chars + 1, L'x'));
    {
        mailstore::StoreContent content;
        content.displayName = L"Large";
        content.AddStandardFolders();
        content.PutItem(*content.Top().FindChild(L"Inbox"), Note(std::wstring(chars, L'x')));
        StoreFile::Write(path, content);
    }
    {
        auto store = StoreFile::Open(path, std::nullopt);
        mailstore::Folder& inbox = *store->Top().FindChild(L"Inbox");
        ASSERT_EQ(inbox.items.size(), 1u);
        EXPECT_EQ(inbox.items[0].data.Text(mailstore::prop::kSubject).size(), chars);
        const auto before = SizeAndWriteTime(path);
        try {
            store->SaveItem(inbox, 0, tooLarge);
            ADD_FAILURE() << "an item past the record limit was saved";
        } catch (const StoreError& e) {
            EXPECT_NE(e.message().find(L"The item cannot be saved in \"\\\\Large\\Inbox\": it would take more than the 16777216 bytes"),
                      std::wstring::npos);
        }
        EXPECT_EQ(inbox.items.size(), 1u);
        EXPECT_EQ(SizeAndWriteTime(path), before);
    }
    mailstore::StoreContent refusedContent;
    refusedContent.AddStandardFolders();
    refusedContent.PutItem(*refusedContent.Top().FindChild(L"Tasks"), std::move(tooLarge));
    try {
        StoreFile::Write(temp.File(L"refused.pst"), refusedContent);
        ADD_FAILURE() << "a store with an item past the record limit was written";
    } catch (const StoreError& e) {
        EXPECT_NE(e.message().find(L"item 1 of \"\\\\Tasks\" cannot be stored"), std::wstring::npos);
    }
    EXPECT_EQ(temp.Files(), std::vector<std::wstring>{L"large.pst"}) << "no file, not even a temporary one";
}

TEST(MailstoreStoreFile, AWriteRemovesTheTemporaryFilesThatKilledWritesOfTheSamePathLeft) {
    TempFolder temp;
    const std::vector<std::wstring> others = {L"made.pst.new-0123456789abcdeg", L"made.pst.new-0123", L"other.pst.new-0123456789abcdef"};
    for (const auto& name : others) WriteText(temp.File(name), "");
    WriteText(temp.File(L"made.pst.new-0123456789abcdef"), "");
    WriteText(temp.File(L"made.pst.new-fedcba9876543210"), "");
    mailstore::StoreContent content;
    content.AddStandardFolders();
    StoreFile::Write(temp.File(L"made.pst"), content);
    std::vector<std::wstring> left = others;
    left.push_back(L"made.pst");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(temp.Files(), left) << "only this path's own temporary files go";
}

// A save never writes a record that the reader would take for damage, and no content holds one.
TEST(MailstoreStoreFile, AnItemTheReaderWouldRefuseIsNeitherSavedNorHeld) {
    TempFolder temp;
    const std::wstring path = temp.File(L"refused.pst");
    ItemData noClass;
    noClass.Set(mailstore::prop::kSubject, std::wstring(L"no class"));
    auto store = StoreFile::Create(path, L"Refused", std::nullopt);
    mailstore::Folder& inbox = *store->Top().FindChild(L"Inbox");
    const auto before = SizeAndWriteTime(path);
    try {
        store->SaveItem(inbox, 0, noClass);
        ADD_FAILURE() << "an item without a class was saved";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), L"The item cannot be saved in \"\\\\Refused\\Inbox\": an item has no class.");
    }
    EXPECT_TRUE(inbox.items.empty());
    EXPECT_EQ(SizeAndWriteTime(path), before);
    mailstore::StoreContent content;
    EXPECT_THROW(content.PutItem(content.Top(), noClass), StoreError);
    EXPECT_TRUE(content.Top().items.empty());
}

}  // namespace
