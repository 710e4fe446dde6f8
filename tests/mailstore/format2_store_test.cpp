// Store files of format 2, as this library wrote them before its records carried a salt: they open
// as before, an open or a read-only session leaves them as they are, and the first write through
// the server writes them whole in the current format (beside them, then renamed over them) before
// it appends its record; later writes only append.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "mailstore_test_support.h"

using namespace mstest;

namespace {

#include "format2_store_bytes.inc"

const std::wstring kInbox = L"\\\\Old Store\\Inbox";

std::vector<uint8_t> Format2Bytes() { return {std::begin(kFormat2Store), std::end(kFormat2Store)}; }

// The file (or the bytes given) alone in a folder, with an Outlook stand-in of its own.
struct Format2File {
    explicit Format2File(const std::vector<uint8_t>& bytes = Format2Bytes()) { WriteBytes(path, bytes); }
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
    const std::wstring path = temp.File(L"old.pst");
};

TEST(MailstoreFormat2Store, OpensAsBeforeAndNeitherADumpNorAReadingSessionChangesIt) {
    const Format2File file;
    const std::wstring& path = file.path;
    const FileState before = StateOf(path);
    ToolRun dump = RunTool({L"dump", path});
    EXPECT_EQ(dump.exitCode, 0u) << dump.err;
    EXPECT_EQ(dump.out, kFormat2StoreDump);
    {
        Ref session = NewSession();
        OpenStore(session.get(), path);
        Ref items = GetObject(MethodObject(session.get(), id::kFolderByPath, {Var::Text(kInbox)}).get(), id::kItems);
        ASSERT_EQ(GetLong(items.get(), id::kCount), 1);
        EXPECT_EQ(GetText(GetObject(items.get(), id::kEntry, {Var::I4(1)}).get(), id::kSubject), L"Quarterly figures");
        Method(session.get(), id::kLogoff);
    }
    EXPECT_TRUE(StateOf(path) == before) << "reading a file of format 2 must not change it";
}

struct FirstWrite {
    const char* name;
    void (*write)(IDispatch* session);
    const char* added;  // what the dump after the write holds that the one before does not
};

IDispatch* Inbox(IDispatch* session, Ref& holder) {
    holder = MethodObject(session, id::kFolderByPath, {Var::Text(kInbox)});
    return holder.get();
}

// A new item of the class, saved.
void NewItem(IDispatch* session, const wchar_t* itemClass) {
    Ref inbox;
    Ref items = GetObject(Inbox(session, inbox), id::kItems);
    Ref item = MethodObject(items.get(), id::kCreate, {Var::Text(itemClass)});
    ASSERT_EQ(Method(item.get(), id::kSave).hr, S_OK);
}

const FirstWrite kFirstWrites[] = {
    {"SaveOfAKnownItemUnchanged",
     [](IDispatch* session) {
         Ref inbox;
         Ref items = GetObject(Inbox(session, inbox), id::kItems);
         ASSERT_EQ(Method(GetObject(items.get(), id::kEntry, {Var::I4(1)}).get(), id::kSave).hr, S_OK);
     },
     nullptr},
    {"SaveOfANewItem", [](IDispatch* session) { NewItem(session, L"IPM.Note.Upgraded"); }, "IPM.Note.Upgraded"},
    {"NewFolder",
     [](IDispatch* session) {
         Ref inbox;
         Ref subfolders = GetObject(Inbox(session, inbox), id::kSubfolders);
         MethodObject(subfolders.get(), id::kCreate, {Var::Text(L"Made after the upgrade"), Var::Missing()});
     },
     "Made after the upgrade"},
};

void PrintTo(const FirstWrite& w, std::ostream* os) { *os << w.name; }

class MailstoreFormat2FirstWrite : public testing::TestWithParam<std::tuple<FirstWrite, bool>> {};

// The file whole, or with its last record cut short by a write that a crash ended (dropped by the
// rewrite, as by any read).
TEST_P(MailstoreFormat2FirstWrite, RewritesTheFileWholeInTheCurrentFormatWithTheSameContentThenAppends) {
    const auto& [write, torn] = GetParam();
    std::vector<uint8_t> old = Format2Bytes();
    if (torn) old.resize(old.size() - 7);
    const Format2File file(old);
    const std::wstring& path = file.path;
    const ToolRun before = RunTool({L"dump", path});
    ASSERT_EQ(before.exitCode, 0u) << before.err;
    if (!torn) {
        EXPECT_EQ(before.out, kFormat2StoreDump);
    }

    Ref session = NewSession();
    OpenStore(session.get(), path);
    write.write(session.get());
    // The file is of format 3 now, and nothing is left beside it.
    const std::vector<uint8_t> upgraded = ReadBytes(path);
    ASSERT_GE(upgraded.size(), 24u);
    EXPECT_EQ(U32At(upgraded, 8), 3u) << "the format version";
    EXPECT_EQ(file.temp.Files(), std::vector<std::wstring>{L"old.pst"}) << "the temporary file was renamed";
    // All but the record the write appended is the old content written whole: it dumps as before.
    const std::vector<size_t> starts = RecordStarts(upgraded);
    ASSERT_EQ(starts.back(), upgraded.size());
    const std::wstring rewritten = file.temp.File(L"rewritten.pst");
    WriteBytes(rewritten, std::vector<uint8_t>(upgraded.begin(), upgraded.begin() + static_cast<long>(starts[starts.size() - 2])));
    EXPECT_EQ(RunTool({L"dump", rewritten}).out, before.out);
    // A later write appends one record and leaves the bytes before it alone.
    NewItem(session.get(), L"IPM.Note.Later");
    const std::vector<uint8_t> later = ReadBytes(path);
    EXPECT_TRUE(later.size() > upgraded.size() && std::equal(upgraded.begin(), upgraded.end(), later.begin()));
    EXPECT_EQ(Method(session.get(), id::kLogoff).hr, S_OK);

    const ToolRun after = RunTool({L"dump", path});
    ASSERT_EQ(after.exitCode, 0u) << after.err;
    if (write.added) {
        EXPECT_NE(after.out.find(write.added), std::string::npos) << after.out;
    }
    EXPECT_NE(after.out.find("IPM.Note.Later"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreFormat2FirstWrite, testing::Combine(testing::ValuesIn(kFirstWrites), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<FirstWrite, bool>>& i) {
                             return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "OnATornFile" : "");
                         });

// The rename cannot replace a file that another handle holds open: while a second session has the
// file, the first write fails and changes nothing; once it has logged off, the write goes through.
TEST(MailstoreFormat2Store, TheFirstWriteWaitsForEverySessionThatHoldsTheFile) {
    const Format2File file;
    const std::wstring& path = file.path;
    const FileState before = StateOf(path);
    Ref reading = NewSession(), writing = NewSession();
    OpenStore(reading.get(), path);
    OpenStore(writing.get(), path);
    Ref inbox;
    Ref items = GetObject(Inbox(writing.get(), inbox), id::kItems);
    Ref item = MethodObject(items.get(), id::kCreate, {Var::Text(L"IPM.Note")});
    const CallResult refused = Method(item.get(), id::kSave);
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(refused.exception.rfind(L"Cannot write to the store file \"" + path + L"\": it is in the older format version 2, and its "
                                      L"first change writes it whole in the current format, which cannot replace it while another "
                                      L"session or program has it open: ", 0),
              0u)
        << std::string(refused.exception.begin(), refused.exception.end());
    EXPECT_TRUE(StateOf(path) == before);
    EXPECT_EQ(file.temp.Files(), std::vector<std::wstring>{L"old.pst"});

    EXPECT_EQ(Method(reading.get(), id::kLogoff).hr, S_OK);
    EXPECT_EQ(Method(item.get(), id::kSave).hr, S_OK);
    EXPECT_EQ(U32At(ReadBytes(path), 8), 3u) << "the format version";
}

}  // namespace
