// Join and Merge Contacts runs end to end: real store files made with mailstore.exe, the engine
// through the registered library, and the new file checked through its dump.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mailstore_tool.h"
#include "engine/merge_worker.h"
#include "engine/recording_host.h"
#include "engine/temp_folder.h"
#include "mailstore/json.h"

namespace {

namespace json = mailstore::json;

class ModeEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        const CToolResult outlook = RunMailstoreTool({L"outlook", L"set", L"--version", L"16.0", L"--profile", L"Outlook"});
        ASSERT_EQ(outlook.exitCode, 0u) << outlook.err;
        host.makeSession = [this](CDispatchDriver& session) { return host.CMergeHost::CreateRedemptionSession(session); };
        host.settings.m_strOutputFolder = folder.Path();
        host.settings.m_bExcludeDeletedItems = 1;
        host.settings.m_bAddToProfile = 1;
    }

    // A store file made from its description, listed as a source.
    void Source(const std::wstring& name, const std::string& description) {
        const std::wstring path = folder.File(name);
        CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
        WriteTextFile(folder.File(L"description.json"), description);
        const CToolResult made = RunMailstoreTool({L"make", path, folder.File(L"description.json")});
        ASSERT_EQ(made.exitCode, 0u) << made.err;
        host.sources.rows.push_back({path, std::to_wstring(ReadFileBytes(path).size())});
    }

    UINT Run() {
        for (const auto& [path, size] : host.sources.rows) sourceBytes.push_back(ReadFileBytes(path));
        const UINT result = MergeWorkerThread(static_cast<CMergeHost*>(&host));
        for (size_t i = 0; i < host.sources.rows.size(); ++i)
            EXPECT_EQ(ReadFileBytes(host.sources.rows[i].first), sourceBytes[i]) << "a source is never changed";
        return result;
    }

    json::Value Dump(const std::wstring& password = L"") {
        std::vector<std::wstring> args{L"dump", NewPath()};
        if (!password.empty()) args.insert(args.end(), {L"--password", password});
        const CToolResult dumped = RunMailstoreTool(args);
        EXPECT_EQ(dumped.exitCode, 0u) << dumped.err;
        return json::Parse(dumped.out);
    }

    std::wstring NewPath() const { return folder.File(host.settings.m_strOutputName); }
    bool LogHas(const std::wstring& row) const {
        return std::find(host.log.begin(), host.log.end(), row) != host.log.end();
    }

    COwnOutlookStandIn outlook;
    CTempFolder folder;
    CRecordingHost host;
    std::vector<std::string> sourceBytes;
};

const json::Value* Member(const json::Value* object, const wchar_t* name) { return object ? object->Find(name) : nullptr; }

// The folder at the path of names below the store's top folder; null when there is none.
const json::Value* FolderAt(const json::Value& store, std::initializer_list<const wchar_t*> names) {
    const json::Value* folder = &store;
    for (const wchar_t* name : names) {
        const json::Value* subfolders = Member(folder, L"folders");
        if (!subfolders) return nullptr;
        auto found = std::find_if(subfolders->array.begin(), subfolders->array.end(), [name](const json::Value& f) {
            const json::Value* n = f.Find(L"name");
            return n && n->text == name;
        });
        if (found == subfolders->array.end()) return nullptr;
        folder = &*found;
    }
    return folder;
}

std::vector<std::wstring> FolderNames(const json::Value* folder) {
    std::vector<std::wstring> names;
    if (const json::Value* subfolders = Member(folder, L"folders"))
        for (const json::Value& f : subfolders->array) names.push_back(f.Find(L"name")->text);
    return names;
}

// "class:subject" of every item of the folder, in order.
std::vector<std::wstring> Items(const json::Value* folder) {
    std::vector<std::wstring> items;
    if (const json::Value* list = Member(folder, L"items"))
        for (const json::Value& item : list->array) {
            const json::Value* subject = item.Find(L"subject");
            items.push_back(item.Find(L"class")->text + L":" + (subject ? subject->text : L""));
        }
    return items;
}

std::vector<std::wstring> Tail(const std::vector<std::wstring>& names, size_t count) {
    return std::vector<std::wstring>(names.end() - std::min(count, names.size()), names.end());
}

TEST_F(ModeEndToEnd, AJoinOfThreeSourcesGivesEachItsOwnFolderWithItsWholeTree) {
    host.settings.m_nMergeMode = MODE_JOIN;
    host.settings.m_strOutputName = L"Morvex_Join_Based.pst";
    host.settings.m_strNewPstPassword = L"pw";
    host.settings.m_bRemoveDuplicates = 1;
    const std::string one = R"({ "displayName": "Source One", "folders": [
        { "name": "Inbox", "items": [ { "class": "IPM.Note", "subject": "Hello", "keyTextA": "k", "flagA": true } ],
          "folders": [ { "name": "Work", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Deep" } ] } ] },
        { "name": "Deleted Items", "items": [ { "class": "IPM.Note", "subject": "Gone" } ],
          "folders": [ { "name": "Kept", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Saved" } ] } ] },
        { "name": "Contacts", "items": [ { "class": "IPM.Contact", "subject": "Ann" } ] } ] })";
    Source(L"a\\One.pst", one);
    Source(L"b\\one.pst", one);
    Source(L"Two.PST", R"({ "displayName": "Source Two", "folders": [
        { "name": "Calendar", "items": [ { "class": "IPM.Appointment", "subject": "Meeting" } ] },
        { "name": "Projects", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Plan" } ] } ] })");
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(host.log[host.log.size() - 2].rfind(L"Merging for selected PST files has been completed successfully.", 0),
              0u);
    const json::Value store = Dump(L"pw");
    EXPECT_EQ(Tail(FolderNames(&store), 3), (std::vector<std::wstring>{L"0_ONE.PST", L"1_ONE.PST", L"2_TWO.PST"}));
    for (const wchar_t* joined : {L"0_ONE.PST", L"1_ONE.PST"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(joined)));
        EXPECT_EQ(Items(FolderAt(store, {joined, L"Inbox"})), (std::vector<std::wstring>{L"IPM.Note:Hello"}));
        EXPECT_EQ(Items(FolderAt(store, {joined, L"Inbox", L"Work"})), (std::vector<std::wstring>{L"IPM.Note:Deep"}));
        EXPECT_EQ(Items(FolderAt(store, {joined, L"Deleted Items"})), (std::vector<std::wstring>{}));
        EXPECT_EQ(Items(FolderAt(store, {joined, L"Deleted Items", L"Kept"})),
                  (std::vector<std::wstring>{L"IPM.Note:Saved"}));
        EXPECT_EQ(Items(FolderAt(store, {joined, L"Contacts"})), (std::vector<std::wstring>{L"IPM.Contact:Ann"}));
        const json::Value* hello = FolderAt(store, {joined, L"Inbox"})->Find(L"items")->array.data();
        ASSERT_NE(hello->Find(L"flagA"), nullptr);
        EXPECT_TRUE(hello->Find(L"flagA")->boolean);
        ASSERT_NE(hello->Find(L"keyTextA"), nullptr);
        EXPECT_EQ(hello->Find(L"keyTextA")->text, L"k");
    }
    EXPECT_EQ(Items(FolderAt(store, {L"2_TWO.PST", L"Calendar"})), (std::vector<std::wstring>{L"IPM.Appointment:Meeting"}));
    EXPECT_EQ(Items(FolderAt(store, {L"2_TWO.PST", L"Projects"})), (std::vector<std::wstring>{L"IPM.Note:Plan"}));
    EXPECT_EQ(Items(FolderAt(store, {L"Inbox"})), (std::vector<std::wstring>{})) << "nothing lands outside the join folders";

    const CToolResult profile = RunMailstoreTool({L"profile-stores"});
    ASSERT_EQ(profile.exitCode, 0u) << profile.err;
    const json::Value attached = json::Parse(profile.out);
    ASSERT_EQ(attached.array.size(), 1u);
    EXPECT_EQ(attached.array[0].Find(L"displayName")->text, L"Morvex_Join_Based.pst");
    EXPECT_TRUE(attached.array[0].Find(L"hasPassword")->boolean);
}

TEST_F(ModeEndToEnd, AMergeContactsOfTwoSourcesCopiesOnlyContactsIntoTheFoldersTheNewFileHas) {
    host.settings.m_nMergeMode = MODE_MERGE_CONTACTS;
    host.settings.m_strOutputName = L"Morvex_Contact_Based.pst";
    Source(L"one.pst", R"({ "displayName": "Source One", "folders": [
        { "name": "Contacts", "items": [ { "class": "IPM.Contact", "subject": "Ann", "flagB": true },
                                         { "class": "IPM.Note", "subject": "Mail" },
                                         { "class": "IPM.DistList", "subject": "Team" } ] },
        { "name": "Friends", "class": "IPF.Contact", "items": [ { "class": "IPM.Contact", "subject": "Bob" } ] } ] })");
    Source(L"two.pst", R"({ "displayName": "Source Two", "folders": [
        { "name": "Contacts", "items": [ { "class": "ipm.contact", "subject": "Cy" },
                                         { "class": "IPM.Contact.Custom", "subject": "Odd" } ] },
        { "name": "Deleted Items", "items": [ { "class": "IPM.Contact", "subject": "Old" } ] } ] })");
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(Run(), 1u);
    const json::Value store = Dump();
    EXPECT_EQ(Items(FolderAt(store, {L"Contacts"})),
              (std::vector<std::wstring>{L"IPM.Contact:Ann", L"IPM.DistList:Team", L"ipm.contact:Cy"}));
    EXPECT_TRUE(FolderAt(store, {L"Contacts"})->Find(L"items")->array[0].Find(L"flagB")->boolean);
    EXPECT_EQ(Items(FolderAt(store, {L"Deleted Items"})), (std::vector<std::wstring>{L"IPM.Contact:Old"}));
    EXPECT_EQ(FolderAt(store, {L"Friends"}), nullptr) << "no folder is created";
    EXPECT_TRUE(LogHas(L"\\\\Source One\\Friends skipped: the new pst file has no folder "
                       L"\\\\Morvex_Contact_Based.pst\\Friends, 1 contact item not copied."));
    EXPECT_FALSE(LogHas(L"Saving email: 1 from 1: Bob"));
}

}  // namespace
