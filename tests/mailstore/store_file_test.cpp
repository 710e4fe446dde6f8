// The store file on its own: a torn last write, damage, and what the file holds of a password.
#include <gtest/gtest.h>

#include <algorithm>

#include "mailstore/journal_format.h"
#include "mailstore/store_file.h"
#include "mailstore/store_error.h"
#include "mailstore_test_support.h"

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

// A file system fills space that it allotted but never wrote with zeros in whole sectors of 512
// bytes. Zeros that end the file inside the last record's check value are such space when they
// start at a sector boundary; a few zeros after it are the check value's own bytes, damaged.
TEST(MailstoreStoreFile, ZerosInsideTheLastCheckValueAreSpaceNeverWrittenOnlyFromASectorBoundary) {
    TempFolder temp;
    const std::wstring path = temp.File(L"sector.pst");
    size_t end = 0;
    {
        auto store = StoreFile::Create(path, L"Sector", std::nullopt);
        mailstore::Folder& inbox = *store->Top().FindChild(L"Inbox");
        store->SaveItem(inbox, 0, Note(L"first"));
        store->SaveItem(inbox, 0, Note(L"second"));
        // A subject that makes the last record end 2 or 3 bytes past a sector boundary.
        const size_t before = ReadBytes(path).size();
        std::wstring subject = L"x";
        auto endWith = [&](const std::wstring& s) { return before + mailstore::journal::ItemRecord(inbox, 3, Note(s), {}).size(); };
        while (endWith(subject) % 512 != 2 && endWith(subject) % 512 != 3) subject += L'x';
        store->SaveItem(inbox, 0, Note(subject));
        end = endWith(subject);
    }
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), end);
    const size_t boundary = end / 512 * 512;
    const std::wstring tail = temp.File(L"tail.pst");
    struct Case {
        size_t zerosFrom;
        size_t appended;
        bool cut;
    };
    for (const Case& c : {Case{boundary, 0, true}, Case{boundary, 4096, true}, Case{boundary + 1, 0, false},
                          Case{boundary + 1, 4096, false}}) {
        SCOPED_TRACE(testing::Message() << "zeros from " << c.zerosFrom << ", " << c.appended << " more");
        std::vector<uint8_t> b = bytes;
        std::fill(b.begin() + static_cast<long>(c.zerosFrom), b.end(), 0);
        b.resize(b.size() + c.appended, 0);
        if (!c.cut) b[c.zerosFrom - 1] |= 0x01;  // the zeros start where they do, not before
        if (c.cut) EXPECT_EQ(InboxOf(tail, b), (std::vector<std::wstring>{L"first", L"second"}));
        else ExpectDamaged(tail, b);
    }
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
