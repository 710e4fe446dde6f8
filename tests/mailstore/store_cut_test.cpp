// Writes cut short for real: the item copier, which drives the library as a user's program does, is
// started under a file size limit (`ulimit -f`, set by a Unix shell that Wine starts), and the
// system kills it inside the write that passes the limit. The items' texts hold records of format 2
// and of another salt, as a stranger's mail can, or the store file's own bytes, as a backup of the
// store attached to one of its mails does; the first write to a file of an older format is cut at
// each of its steps. Wine ends the handle of a Unix process at once and gives it none of ours, so
// the shell works in the test's folder (Wine starts it in the Unix form of the folder given) and
// tells its end there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "mailstore/store_content.h"
#include "mailstore/store_error.h"
#include "mailstore/store_file.h"
#include "mailstore/text_convert.h"
#include "mailstore_test_support.h"

using namespace mstest;
using mailstore::StoreFile;

namespace {

constexpr wchar_t kShell[] = L"Z:\\bin\\bash";
constexpr wchar_t kWine[] = L"/usr/lib/wine/wine64";
// An empty whole record of format 2 as eight UTF-16 units, the way a mail's text can begin.
const std::wstring kFormat2Record = {0x0000, 0x0000, 0x0041, 0x0041, 0x9e75, 0xafe8, 0x0000, 0x0000};

std::wstring Joined(const std::vector<std::wstring>& args, wchar_t quote) {
    std::wstring line;
    for (const auto& a : args) line += (line.empty() ? L"" : L" ") + (quote + a + quote);
    return line;
}

// Copies the source's Inbox items first to last into the destination's Inbox; with a limit (in
// units of 1,024 bytes), through the shell, in the folder. Returns what the copier wrote.
std::string Copy(const std::wstring& source, const std::wstring& destination, const std::wstring& name, int first, int last,
                 unsigned limit = 0, const std::wstring& folder = L"") {
    const std::vector<std::wstring> args = {ProgramBeside(L"mailstore_item_copier.exe"), source, destination, name,
                                            std::to_wstring(first), std::to_wstring(last)};
    if (!limit) {
        const ToolRun run = RunProgram(args[0], Joined(args, L'"'));
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        return run.err;
    }
    const std::wstring output = folder + L"\\copier-output.txt", ended = folder + L"\\copier-ended.txt";
    DeleteFileW(output.c_str());
    DeleteFileW(ended.c_str());
    std::wstring command = L"bash -c \"exec > copier-output.txt 2>&1; (ulimit -f " + std::to_wstring(limit) + L"; " + kWine + L" " +
                           Joined(args, L'\'') + L"); echo $? > copier-ended.txt\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Made once more when Wine, under load, creates no process at all.
    auto start = [&] {
        return CreateProcessW(kShell, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &process);
    };
    const BOOL started = start() || start();
    EXPECT_TRUE(started) << "cannot start the shell";
    if (!started) return {};
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    for (int tenth = 0; tenth < 600 && ReadBytes(ended).empty(); ++tenth) Sleep(100);
    EXPECT_FALSE(ReadBytes(ended).empty()) << "the shell did not end within a minute";
    const std::vector<uint8_t> text = ReadBytes(output);
    return std::string(text.begin(), text.end());
}

// The subjects in the store's Inbox, as a session of the library opens it.
std::vector<std::wstring> InboxSubjects(const std::wstring& path) {
    Ref session = NewSession();
    const OpenedInbox opened = OpenInbox(session.get(), path);
    if (!opened.error.empty()) ADD_FAILURE() << "the open failed: " << mailstore::ToUtf8(opened.error);
    return opened.subjects;
}

std::wstring Subject(int i) { return L"Item " + std::to_wstring(i); }

// A store written whole with the notes in its Inbox, of the subjects and bodies given.
void WriteNotes(const std::wstring& path, const std::vector<std::pair<std::wstring, std::wstring>>& notes) {
    mailstore::StoreContent content;
    content.displayName = L"Source";
    content.AddStandardFolders();
    for (const auto& [subject, body] : notes) {
        mailstore::ItemData d;
        d.Set(mailstore::prop::kClass, std::wstring(L"IPM.Note"));
        d.Set(mailstore::prop::kSubject, subject);
        d.Set(mailstore::prop::kBody, body);
        content.PutItem(*content.Top().FindChild(L"Inbox"), std::move(d));
    }
    StoreFile::Write(path, content);
}

class MailstoreStoreCut : public testing::Test {
protected:
    void SetUp() override {
        if (GetFileAttributesW(kShell) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no Unix shell here to set a file size limit with";
    }
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
};

TEST_F(MailstoreStoreCut, AStoreCutShortInsideAnItemWhoseTextHoldsRecordsOpensWithTheItemsSavedBefore) {
    const std::wstring lookAlikes = RecordLookAlikes(kOtherSalt);
    ASSERT_EQ(lookAlikes.substr(0, kFormat2Record.size()), kFormat2Record);
    // Five items of about 10 KB each, their bodies beginning with records and holding more.
    const std::wstring source = temp.File(L"source.pst");
    {
        std::wstring body;
        for (int k = 0; k < 100; ++k) body += lookAlikes + L"Dear colleague, ";
        std::vector<std::pair<std::wstring, std::wstring>> notes;
        for (int i = 1; i <= 5; ++i) notes.emplace_back(Subject(i), body);
        WriteNotes(source, notes);
    }
    // Where the third item's record starts and how long it is, in a store named with one letter; each
    // letter more moves it by 2 bytes.
    const std::wstring probe = temp.File(L"probe.pst");
    Copy(source, probe, L"N", 1, 3);
    const std::vector<uint8_t> probed = ReadBytes(probe);
    const std::vector<size_t> starts = RecordStarts(probed);
    const size_t third = starts[starts.size() - 2], length = probed.size() - third;

    // Cuts inside the third record's head, in its payload after records of its text, and inside its
    // check value: a name that puts the wanted byte of the record at a multiple of 1,024.
    const std::vector<size_t> inside = {5, length / 2, length - 2};
    for (size_t n = 0; n < inside.size(); ++n) {
        size_t at = inside[n];
        const unsigned limit = static_cast<unsigned>((third + at) / 1024 + 1);
        size_t gap = limit * 1024 - third - at;
        if (gap % 2) ++at, --gap;
        ASSERT_LT(at, length);
        const std::wstring name(1 + gap / 2, L'N');
        const size_t start = third + gap;
        SCOPED_TRACE(testing::Message() << "cut " << at << " bytes into the third record, at byte " << limit * 1024);

        const std::wstring path = temp.File(L"cut" + std::to_wstring(n) + L".pst");
        Copy(source, path, name, 1, 2);
        ASSERT_EQ(ReadBytes(path).size(), start);
        const std::string cut = Copy(source, path, name, 3, 5, limit, temp.path());
        ASSERT_EQ(ReadBytes(path).size(), limit * 1024) << "the limit cut the write short: " << cut;

        const FileState before = StateOf(path);
        EXPECT_EQ(InboxSubjects(path), (std::vector<std::wstring>{Subject(1), Subject(2)}));
        EXPECT_TRUE(StateOf(path) == before) << "the open changed the file";
        if (n + 1 == inside.size()) {
            // The next write starts where the cut record did; everything reads back.
            Copy(source, path, name, 3, 5);
            EXPECT_EQ(InboxSubjects(path), (std::vector<std::wstring>{Subject(1), Subject(2), Subject(3), Subject(4), Subject(5)}));
        }
    }
}

// A store of two items, then a third whose text holds the store file's own bytes a few times over:
// copies of every record of the file, under its salt. Cut at every KiB inside that item, the store
// opens with the two items before it, the open changes nothing, and the next save works. Every cut
// is read by the library's reader in memory. The copier is killed for real at the first, a middle and
// the last of them, where the file holds what the write wrote before the cut, and the session opens
// it; at the others the cut file is written, and the library's store file opens it and saves into it.
TEST_F(MailstoreStoreCut, AStoreCutShortInsideAnItemThatHoldsTheFilesOwnBytesOpensWithTheItemsSavedBefore) {
    const std::wstring notes = temp.File(L"notes.pst");
    WriteNotes(notes, {{Subject(1), L"Short"}, {Subject(2), L"Notes"}});
    const std::wstring two = temp.File(L"two.pst");
    Copy(notes, two, L"Backed up", 1, 2);
    const std::vector<uint8_t> own = ReadBytes(two);
    ASSERT_EQ(own.size() % 2, 0u);
    std::wstring copies;
    while (copies.size() * 2 < 16 * 1024) {
        copies.resize(copies.size() + own.size() / 2);
        std::memcpy(copies.data() + copies.size() - own.size() / 2, own.data(), own.size());
    }
    const std::wstring backup = temp.File(L"backup.pst");
    WriteNotes(backup, {{Subject(3), copies}});

    // The file with the third item's record whole, from a copy that is not cut.
    const std::wstring whole = temp.File(L"whole.pst");
    WriteBytes(whole, own);
    Copy(backup, whole, L"Backed up", 1, 1);
    const std::vector<uint8_t> wholeBytes = ReadBytes(whole);
    const size_t end = wholeBytes.size();
    ASSERT_GT(end, own.size() + copies.size() * 2);
    const std::vector<std::wstring> firstTwo{Subject(1), Subject(2)}, all{Subject(1), Subject(2), Subject(3)};
    EXPECT_EQ(InboxSubjects(whole), all);
    const mailstore::ItemData third = StoreFile::Open(whole, std::nullopt)->Content().Top().FindChild(L"Inbox")->items.at(2).data;

    std::vector<unsigned> limits;
    for (unsigned limit = static_cast<unsigned>(own.size() / 1024 + 1); limit * 1024 < end; ++limit) limits.push_back(limit);
    ASSERT_GE(limits.size(), 16u);
    const std::vector<unsigned> killed = {limits.front(), limits[limits.size() / 2], limits.back()};
    const std::wstring path = temp.File(L"cut.pst");
    for (unsigned limit : limits) {
        SCOPED_TRACE(testing::Message() << "cut at byte " << limit * 1024);
        const std::vector<uint8_t> cutBytes(wholeBytes.begin(), wholeBytes.begin() + limit * 1024);
        EXPECT_EQ(DecodeInbox(cutBytes).subjects, firstTwo);
        DeleteFileW(path.c_str());
        if (std::find(killed.begin(), killed.end(), limit) != killed.end()) {
            WriteBytes(path, own);
            const std::string cut = Copy(backup, path, L"Backed up", 1, 1, limit, temp.path());
            ASSERT_EQ(ReadBytes(path).size(), cutBytes.size()) << "the limit cut the write short: " << cut;
            EXPECT_TRUE(ReadBytes(path) == cutBytes) << "the file holds what was written before the cut";
            const FileState before = StateOf(path);
            EXPECT_EQ(InboxSubjects(path), firstTwo);
            EXPECT_TRUE(StateOf(path) == before) << "the open changed the file";
            Copy(backup, path, L"Backed up", 1, 1);
            EXPECT_EQ(InboxSubjects(path), all);
            continue;
        }
        WriteBytes(path, cutBytes);
        const FileState before = StateOf(path);
        try {
            auto store = StoreFile::Open(path, std::nullopt);
            EXPECT_TRUE(StateOf(path) == before) << "the open changed the file";
            mailstore::Folder& inbox = *store->Top().FindChild(L"Inbox");
            ASSERT_EQ(inbox.items.size(), 2u);
            store->SaveItem(inbox, 0, third);
        } catch (const mailstore::StoreError& e) {
            ADD_FAILURE() << mailstore::ToUtf8(e.message());
        }
        EXPECT_EQ(DecodeInbox(ReadBytes(path)).subjects, all);
    }
}

class MailstoreStoreCutFirstWrite : public MailstoreStoreCut, public testing::WithParamInterface<uint32_t> {};

// The first write to a file of format 2 or 3 appends the switch to the current format, then its
// record. Killed in the switch or in the record after it, the file opens with the content it held,
// in the old format or in the new one, the open changes nothing, and the next write (made here in
// the test's own process) cuts the torn tail off and holds all: one switch and its record.
TEST_P(MailstoreStoreCutFirstWrite, KilledAtAnyStepLeavesItWholeInOneFormat) {
    constexpr size_t kSwitch = 32;
    const uint32_t format = GetParam();
    const std::wstring notes = temp.File(L"notes.pst");
    WriteNotes(notes, {{Subject(1), L"The first write after the upgrade"}});
    // The length of the item's record, from a store of the current format.
    const std::wstring probe = temp.File(L"probe.pst");
    Copy(notes, probe, L"N", 1, 1);
    const std::vector<size_t> probed = RecordStarts(ReadBytes(probe));
    const size_t record = probed.back() - probed[probed.size() - 2];

    const size_t base = StoreBytes(format, 1).size();
    // Into the switch and into the record after it; the name moves the file by whole 2 bytes.
    std::vector<size_t> cuts = {0, 2, 12, 20, kSwitch - 2};
    for (size_t at : {size_t(0), size_t(6), size_t(12), record / 4 * 2, (record - 2) / 2 * 2}) cuts.push_back(kSwitch + at);
    for (size_t at : cuts) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", cut " << at << " bytes after the old records");
        // A name that puts the cut at a multiple of 1,024.
        const size_t names = (1024 - (base + at) % 1024) % 1024 / 2;
        const std::vector<uint8_t> old = StoreBytes(format, 1 + names);
        ASSERT_EQ((old.size() + at) % 1024, 0u);
        const unsigned limit = static_cast<unsigned>((old.size() + at) / 1024);
        const std::wstring path = temp.File(L"old.pst");
        DeleteFileW(path.c_str());
        WriteBytes(path, old);

        const std::string cut = Copy(notes, path, L"N", 1, 1, limit, temp.path());
        const std::vector<uint8_t> killed = ReadBytes(path);
        ASSERT_EQ(killed.size(), limit * 1024) << "the limit cut the write short: " << cut;
        EXPECT_TRUE(std::equal(old.begin(), old.end(), killed.begin())) << "the old records stay as they are";
        const FileState before = StateOf(path);
        EXPECT_TRUE(InboxSubjects(path).empty());
        EXPECT_TRUE(StateOf(path) == before) << "the open changed the file";
        {
            Ref session = NewSession();
            Ref inbox = InboxOfStore(session.get(), OpenStore(session.get(), path).get());
            EXPECT_EQ(SaveNewItem(inbox.get(), L"IPM.Note.NextWrite").hr, S_OK);
            Method(session.get(), id::kLogoff);
        }
        const std::vector<uint8_t> after = ReadBytes(path);
        ASSERT_GE(after.size(), old.size() + kSwitch + mailstore::journal::kRecordOverhead);
        EXPECT_TRUE(std::equal(old.begin(), old.end(), after.begin()));
        EXPECT_EQ(U32At(after, old.size() + 4), 4u) << "a switch follows the old records";
        EXPECT_EQ(after.size(), old.size() + kSwitch + mailstore::journal::kRecordOverhead + U32At(after, old.size() + kSwitch))
            << "one record follows the switch";
        Ref session = NewSession();
        EXPECT_EQ(OpenInbox(session.get(), path).classes, std::vector<std::wstring>{L"IPM.Note.NextWrite"});
    }
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreStoreCutFirstWrite, testing::Values(2u, 3u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return "Format" + std::to_string(i.param); });

}  // namespace
