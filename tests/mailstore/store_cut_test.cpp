// Writes cut short for real: the item copier is started under a file size limit (`ulimit -f`, set
// by a Unix shell that Wine starts), and the system kills it inside the write that passes the
// limit. The items' texts hold records of format 2 and of another salt, as a stranger's mail can.
// Wine ends the handle of a Unix process at once and gives it none of ours, so the shell works in
// the test's folder (Wine starts it in the Unix form of the folder given) and tells its end there.
#include <gtest/gtest.h>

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
constexpr mailstore::journal::Salt kOtherSalt{0x01234567, 0x89ABCDEF};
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
    const BOOL started = CreateProcessW(kShell, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder.c_str(),
                                        &startup, &process);
    EXPECT_TRUE(started) << "cannot start the shell";
    if (!started) return {};
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    for (int tenth = 0; tenth < 600 && ReadBytes(ended).empty(); ++tenth) Sleep(100);
    EXPECT_FALSE(ReadBytes(ended).empty()) << "the shell did not end within a minute";
    const std::vector<uint8_t> text = ReadBytes(output);
    return std::string(text.begin(), text.end());
}

std::vector<std::wstring> InboxSubjects(const std::wstring& path) {
    std::vector<std::wstring> out;
    try {
        auto store = StoreFile::Open(path, std::nullopt);
        for (const auto& item : store->Top().FindChild(L"Inbox")->items) out.push_back(item.data.Text(mailstore::prop::kSubject));
    } catch (const mailstore::StoreError& e) {
        ADD_FAILURE() << mailstore::ToUtf8(e.message());
    }
    return out;
}

std::wstring Subject(int i) { return L"Item " + std::to_wstring(i); }

TEST(MailstoreStoreCut, AStoreCutShortInsideAnItemWhoseTextHoldsRecordsOpensWithTheItemsSavedBefore) {
    if (GetFileAttributesW(kShell) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no Unix shell here to set a file size limit with";
    TempFolder temp;
    const std::wstring lookAlikes = RecordLookAlikes(kOtherSalt);
    ASSERT_EQ(lookAlikes.substr(0, kFormat2Record.size()), kFormat2Record);
    // Five items of about 10 KB each, their bodies beginning with records and holding more.
    const std::wstring source = temp.File(L"source.pst");
    {
        mailstore::StoreContent content;
        content.displayName = L"Source";
        content.AddStandardFolders();
        std::wstring body;
        for (int k = 0; k < 100; ++k) body += lookAlikes + L"Dear colleague, ";
        for (int i = 1; i <= 5; ++i) {
            mailstore::ItemData d;
            d.Set(mailstore::prop::kClass, std::wstring(L"IPM.Note"));
            d.Set(mailstore::prop::kSubject, Subject(i));
            d.Set(mailstore::prop::kBody, body);
            content.PutItem(*content.Top().FindChild(L"Inbox"), std::move(d));
        }
        StoreFile::Write(source, content);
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

}  // namespace
