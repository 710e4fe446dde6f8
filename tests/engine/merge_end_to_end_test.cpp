// Whole Merge runs through the real message-store layer: sources made with `mailstore make`, the
// engine run with its real session creation, the new file checked with `mailstore dump`.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mailstore_tool.h"
#include "engine/merge_worker.h"
#include "engine/recording_host.h"
#include "engine/temp_folder.h"
#include "mailstore/json.h"

namespace json = mailstore::json;

namespace {

json::Value Dump(const std::wstring& path, const std::wstring& password = L"") {
    std::vector<std::wstring> args = {L"dump", path};
    if (!password.empty()) args.insert(args.end(), {L"--password", password});
    CToolResult dump = RunMailstoreTool(args);
    EXPECT_EQ(dump.exitCode, 0u) << dump.err;
    return dump.exitCode == 0 ? json::Parse(dump.out) : json::Value();
}

// The folder at a path of names below the store's top, like L"Inbox/Work"; null when there is none.
const json::Value* Folder(const json::Value& store, const std::wstring& names) {
    const json::Value* folder = &store;
    size_t start = 0;
    while (folder && start <= names.size()) {
        size_t end = names.find(L'/', start);
        std::wstring name = names.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        const json::Value* subfolders = folder->Find(L"folders");
        folder = nullptr;
        if (subfolders)
            for (const json::Value& sub : subfolders->array)
                if (const json::Value* n = sub.Find(L"name"); n && n->text == name) folder = &sub;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return folder;
}

std::vector<std::wstring> Subjects(const json::Value* folder) {
    std::vector<std::wstring> subjects;
    if (!folder) return {L"<no such folder>"};
    if (const json::Value* items = folder->Find(L"items"))
        for (const json::Value& item : items->array)
            if (const json::Value* subject = item.Find(L"subject")) subjects.push_back(subject->text);
    return subjects;
}

class MergeEndToEnd : public testing::Test {
protected:
    MergeEndToEnd() {
        CToolResult set = RunMailstoreTool({L"outlook", L"set", L"--version", L"16.0", L"--profile", L"Outlook"});
        EXPECT_EQ(set.exitCode, 0u) << set.err;
        host.makeSession = [this](CDispatchDriver& session) { return host.CMergeHost::CreateRedemptionSession(session); };
        host.settings.m_nMergeMode = MODE_MERGE;
        host.settings.m_strOutputFolder = folder.Path();
        host.settings.m_strOutputName = L"Morvex_Merge_Based.pst";
        host.settings.m_bExcludeDeletedItems = 1;
        host.settings.m_bAddToProfile = 1;
    }

    // Makes a source file from a JSON description and lists it.
    std::wstring MakeSource(const std::wstring& name, const std::string& description) {
        const std::wstring path = folder.File(name);
        WriteTextFile(folder.File(name + L".json"), description);
        CToolResult make = RunMailstoreTool({L"make", path, folder.File(name + L".json")});
        EXPECT_EQ(make.exitCode, 0u) << make.err;
        host.sources.rows.push_back({path, std::to_wstring(ReadFileBytes(path).size())});
        return path;
    }
    std::wstring NewPath() const { return folder.File(L"Morvex_Merge_Based.pst"); }
    UINT Run() { return MergeWorkerThread(static_cast<CMergeHost*>(&host)); }
    bool LogHas(const std::wstring& row) const {
        return std::find(host.log.begin(), host.log.end(), row) != host.log.end();
    }
    json::Value ProfileStore(const std::wstring& path) {
        CToolResult stores = RunMailstoreTool({L"profile-stores", L"Outlook"});
        EXPECT_EQ(stores.exitCode, 0u) << stores.err;
        for (const json::Value& store : json::Parse(stores.out).array)
            if (const json::Value* p = store.Find(L"path"); p && p->text == path) return store;
        return json::Value();
    }

    COwnOutlookStandIn outlook;
    CTempFolder folder;
    CRecordingHost host;
};

const char kSourceOne[] = R"({ "displayName": "Source One", "folders": [
  { "name": "Inbox", "class": "IPF.Note", "items": [
      { "class": "IPM.Note", "subject": "Hello", "body": "first", "keyTextA": "a1", "flagA": true },
      { "class": "IPM.Note", "subject": "Twice", "keyTextA": "same", "keyInteger": 4, "keyDate": "2026-12-14T13:07:43" },
      { "class": "IPM.Note", "subject": "A", "keyTextA": "" } ],
    "folders": [ { "name": "Work", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "W1" } ] } ] },
  { "name": "Deleted Items", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Trash" } ] },
  { "name": "Projects", "class": "IPF.Task", "items": [ { "class": "IPM.Task", "subject": "T1", "keyTextB": "t" } ] } ] })";

const char kSourceTwo[] = R"({ "displayName": "Source Two", "folders": [
  { "name": "Inbox", "class": "IPF.Note", "items": [
      { "class": "IPM.Note", "subject": "Twice", "keyTextA": "same", "keyInteger": 4, "keyDate": "2026-12-14T08:00:00" },
      { "class": "IPM.Note", "subject": "Gr\u00fc\u00dfe \u4e2d\u6587", "keyTextA": "b2" },
      { "class": "IPM.Note", "subject": "\u0141", "keyTextA": "" } ] },
  { "name": "Deleted Items", "class": "IPF.Note", "folders": [
      { "name": "Old", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "O1" } ] } ] } ] })";

TEST_F(MergeEndToEnd, TwoSourcesMergeIntoOneNewFileAttachedToTheProfile) {
    const std::wstring one = MakeSource(L"one.pst", kSourceOne);
    const std::wstring two = MakeSource(L"two.pst", kSourceTwo);
    const std::string oneBefore = ReadFileBytes(one), twoBefore = ReadFileBytes(two);

    ASSERT_EQ(Run(), 1u);

    json::Value made = Dump(NewPath());
    EXPECT_EQ(made.Find(L"displayName")->text, L"Morvex_Merge_Based.pst");
    EXPECT_EQ(Subjects(Folder(made, L"Inbox")),
              (std::vector<std::wstring>{L"Hello", L"Twice", L"A", L"Gr\u00FC\u00DFe \u4E2D\u6587", L"\u0141"}))
        << "the same key on the same day is one item; U+0141 is not taken for the A already there";
    EXPECT_EQ(Subjects(Folder(made, L"Inbox/Work")), (std::vector<std::wstring>{L"W1"}));
    EXPECT_EQ(Subjects(Folder(made, L"Deleted Items")), (std::vector<std::wstring>{}));
    EXPECT_EQ(Subjects(Folder(made, L"Deleted Items/Old")), (std::vector<std::wstring>{L"O1"}));
    ASSERT_NE(Folder(made, L"Projects"), nullptr);
    EXPECT_EQ(Folder(made, L"Projects")->Find(L"class")->text, L"IPF.Task");
    EXPECT_EQ(Subjects(Folder(made, L"Projects")), (std::vector<std::wstring>{L"T1"}));
    const json::Value& hello = Folder(made, L"Inbox")->Find(L"items")->array[0];
    ASSERT_NE(hello.Find(L"flagA"), nullptr);
    EXPECT_TRUE(hello.Find(L"flagA")->boolean);
    EXPECT_EQ(hello.Find(L"body")->text, L"first");

    json::Value entry = ProfileStore(NewPath());
    ASSERT_EQ(entry.kind, json::Value::Kind::Object) << "the new file is a store of the profile";
    EXPECT_EQ(entry.Find(L"displayName")->text, L"Morvex_Merge_Based.pst");
    EXPECT_FALSE(entry.Find(L"hasPassword")->boolean);

    EXPECT_EQ(ReadFileBytes(one), oneBefore) << "a source is never changed by a run";
    EXPECT_EQ(ReadFileBytes(two), twoBefore);
    EXPECT_TRUE(LogHas(L"Total number of emails found in source pst file: 6"));
    EXPECT_TRUE(LogHas(L"Attaching resultant pst file in MS outlook profile done."));
    const std::string report = ReadFileBytes(folder.File(L"Ferow_Quillon(Dec-14-2026_01-07-43-PM).txt"));
    EXPECT_EQ(report.size() % 2, 0u);
    EXPECT_EQ(report.substr(0, 4), std::string("F\0i\0", 4));
}

TEST_F(MergeEndToEnd, APasswordProtectsTheNewFileAndAProtectedSourceIsSkippedByName) {
    const std::wstring locked = MakeSource(L"locked.pst", R"({ "displayName": "Locked", "password": "src-pw",
        "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Hidden" } ] } ] })");
    MakeSource(L"open.pst", R"({ "displayName": "Open",
        "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Seen" } ] } ] })");
    host.settings.m_strNewPstPassword = L"new-pw";

    ASSERT_EQ(Run(), 1u);

    EXPECT_TRUE(LogHas(locked + L" skipped: the file could not be opened (missing, damaged or password protected)."));
    EXPECT_NE(RunMailstoreTool({L"dump", NewPath()}).exitCode, 0u) << "the new file does not open without its password";
    json::Value made = Dump(NewPath(), L"new-pw");
    EXPECT_EQ(Subjects(Folder(made, L"Inbox")), (std::vector<std::wstring>{L"Seen"}));
    json::Value entry = ProfileStore(NewPath());
    ASSERT_EQ(entry.kind, json::Value::Kind::Object);
    EXPECT_TRUE(entry.Find(L"hasPassword")->boolean);
    const std::wstring& message = host.events[host.events.size() - 2];
    EXPECT_NE(message.find(L"1 of the selected PST files could not be read"), std::wstring::npos) << message;
}

TEST_F(MergeEndToEnd, NoOutlookEndsTheRunBeforeAnythingIsMade) {
    RunMailstoreTool({L"outlook", L"clear"});
    MakeSource(L"one.pst", kSourceOne);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(host.events.front(),
              L"message:Please install MS Outlook(2000,2003,2007 or higher version) and configured it properly on your "
              L"system to run application.");
    EXPECT_FALSE(FileExists(NewPath()));
}

}  // namespace
