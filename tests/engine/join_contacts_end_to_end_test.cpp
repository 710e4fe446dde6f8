// Join and Merge Contacts runs end to end: real store files made with mailstore.exe, the engine
// through the registered library, and the new file checked through its dump.
#include "engine/end_to_end_fixture.h"

namespace {

namespace json = mailstore::json;
using Texts = std::vector<std::wstring>;

// Runs every test in Join mode. It fixes the output name, which the profile entry's display name
// is later checked against.
class JoinEndToEnd : public EndToEndRun {
protected:
    JoinEndToEnd() : EndToEndRun(MODE_JOIN) { host.settings.m_strOutputName = L"Morvex_Join_Based.pst"; }
};

// Runs every test in Merge Contacts mode. The output name set here appears in the log row for a
// skipped source folder.
class ContactsEndToEnd : public EndToEndRun {
protected:
    ContactsEndToEnd() : EndToEndRun(MODE_MERGE_CONTACTS) { host.settings.m_strOutputName = L"Morvex_Contact_Based.pst"; }
};

// Inbox and Deleted Items each have a subfolder, so whole trees are tested. Hello carries keyTextA
// and flagA, so item properties are tested too. The text is used for two of the three sources.
const char kJoinSourceOne[] = R"({ "displayName": "Source One", "folders": [
  { "name": "Inbox", "items": [ { "class": "IPM.Note", "subject": "Hello", "keyTextA": "k", "flagA": true } ],
    "folders": [ { "name": "Work", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Deep" } ] } ] },
  { "name": "Deleted Items", "items": [ { "class": "IPM.Note", "subject": "Gone" } ],
    "folders": [ { "name": "Kept", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Saved" } ] } ] },
  { "name": "Contacts", "items": [ { "class": "IPM.Contact", "subject": "Ann" } ] } ] })";

TEST_F(JoinEndToEnd, ThreeSourcesGetAFolderEachWithTheirWholeTreeInAProtectedFileInTheProfile) {
    // The password must make the profile entry report hasPassword. Remove Duplicates is switched
    // on although the two copies of this source hold equal items, and both copies must still
    // arrive whole.
    host.settings.m_strNewPstPassword = L"pw";
    host.settings.m_bRemoveDuplicates = 1;
    // Two sources share the file name One.pst, differing only in folder and case, so only the
    // counter prefix keeps their join folders apart. Two.PST shows that the name is upper-cased.
    const Texts sources = {MakeSource(L"a\\One.pst", kJoinSourceOne), MakeSource(L"b\\one.pst", kJoinSourceOne),
                           MakeSource(L"Two.PST", R"({ "displayName": "Source Two", "folders": [
        { "name": "Calendar", "items": [ { "class": "IPM.Appointment", "subject": "Meeting" } ] },
        { "name": "Projects", "class": "IPF.Task", "items": [ { "class": "IPM.Task", "subject": "Plan" } ] } ] })")};
    // The bytes of each source are taken before the run, to prove afterwards that none of them
    // changed.
    std::vector<std::string> before;
    for (const std::wstring& source : sources) before.push_back(ReadFileBytes(source));

    ASSERT_EQ(Run(), 1u);

    const json::Value made = DumpStore(NewPath(), L"pw");
    const Texts names = DumpFolderNames(&made);
    // Only the last three top folder names are compared, since the new store may hold other
    // folders before them. The join folders follow in source order.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(Texts(names.end() - 3, names.end()), (Texts{L"0_ONE.PST", L"1_ONE.PST", L"2_TWO.PST"}));
    // Both copies of source one must hold the full tree, each under its own numbered folder.
    for (const std::wstring joined : {L"0_ONE.PST/", L"1_ONE.PST/"}) {
        SCOPED_TRACE(testing::PrintToString(joined));
        EXPECT_EQ(DumpSubjects(DumpFolder(made, joined + L"Inbox")), (Texts{L"Hello"}))
            << "Remove Duplicates has no effect in Join";
        EXPECT_EQ(DumpSubjects(DumpFolder(made, joined + L"Inbox/Work")), (Texts{L"Deep"}));
        // Deleted Items itself arrives without items, while its subfolder Kept still brings Saved.
        EXPECT_EQ(DumpSubjects(DumpFolder(made, joined + L"Deleted Items")), (Texts{}));
        EXPECT_EQ(DumpSubjects(DumpFolder(made, joined + L"Deleted Items/Kept")), (Texts{L"Saved"}));
        EXPECT_EQ(DumpItemTexts(DumpFolder(made, joined + L"Contacts"), L"class"), (Texts{L"IPM.Contact"}));
        // Hello is the first item of the joined Inbox; flagA and keyTextA must survive the copy
        // with their values.
        const json::Value& hello = DumpFolder(made, joined + L"Inbox")->Find(L"items")->array[0];
        ASSERT_NE(hello.Find(L"flagA"), nullptr);
        EXPECT_TRUE(hello.Find(L"flagA")->boolean);
        EXPECT_EQ(hello.Find(L"keyTextA")->text, L"k");
    }
    // Source two's folders keep their items, and Projects keeps its IPF.Task folder class.
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"2_TWO.PST/Calendar")), (Texts{L"Meeting"}));
    EXPECT_EQ(DumpFolder(made, L"2_TWO.PST/Projects")->Find(L"class")->text, L"IPF.Task");
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"2_TWO.PST/Projects")), (Texts{L"Plan"}));
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")), (Texts{})) << "nothing lands outside the join folders";

    // An object result means the new file was attached as a store of the profile.
    const json::Value entry = ProfileStore(NewPath());
    ASSERT_EQ(entry.kind, json::Value::Kind::Object) << "the new file is a store of the profile";
    EXPECT_EQ(entry.Find(L"displayName")->text, L"Morvex_Join_Based.pst");
    EXPECT_TRUE(entry.Find(L"hasPassword")->boolean);
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(ReadFileBytes(sources[i]), before[i]) << "a source is never changed by a run";
}

TEST_F(ContactsEndToEnd, TwoSourcesGiveOnlyTheirContactsIntoTheFoldersTheNewFileHas) {
    // Contacts mixes a contact, a note and a distribution list. Friends is a folder the new file
    // does not have.
    MakeSource(L"one.pst", R"({ "displayName": "Source One", "folders": [
        { "name": "Contacts", "items": [ { "class": "IPM.Contact", "subject": "Ann", "flagB": true },
                                         { "class": "IPM.Note", "subject": "Mail" },
                                         { "class": "IPM.DistList", "subject": "Team" } ] },
        { "name": "Friends", "class": "IPF.Contact", "items": [ { "class": "IPM.Contact", "subject": "Bob" } ] } ] })");
    // A lower-case contact class still counts, but IPM.Contact.Custom does not. The Deleted Items
    // item tests the exclusion rule.
    MakeSource(L"two.pst", R"({ "displayName": "Source Two", "folders": [
        { "name": "Contacts", "items": [ { "class": "ipm.contact", "subject": "Cy" },
                                         { "class": "IPM.Contact.Custom", "subject": "Odd" } ] },
        { "name": "Deleted Items", "items": [ { "class": "IPM.Contact", "subject": "Old" } ] } ] })");

    ASSERT_EQ(Run(), 1u);

    const json::Value made = DumpStore(NewPath());
    const json::Value* contacts = DumpFolder(made, L"Contacts");
    // Ann and Team come from source one, then Cy from source two, in that order. Mail and Odd are
    // dropped, so IPM.DistList is taken as a contact item.
    EXPECT_EQ(DumpSubjects(contacts), (Texts{L"Ann", L"Team", L"Cy"}));
    EXPECT_EQ(DumpItemTexts(contacts, L"class"), (Texts{L"IPM.Contact", L"IPM.DistList", L"ipm.contact"}));
    // Ann's flagB arrives set.
    EXPECT_TRUE(contacts->Find(L"items")->array[0].Find(L"flagB")->boolean);
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Deleted Items")), (Texts{L"Old"})) << "Exclude Deleted Items does not apply";
    EXPECT_EQ(DumpFolder(made, L"Friends"), nullptr) << "no folder is created";
    // The log row names the skipped source folder, the missing destination folder and the count of
    // contact items not copied. Bob's save row must never appear.
    EXPECT_TRUE(LogHas(L"\\\\Source One\\Friends skipped: the new pst file has no folder "
                       L"\\\\Morvex_Contact_Based.pst\\Friends, 1 contact item not copied."));
    EXPECT_FALSE(LogHas(L"Saving email: 1 from 1: Bob"));
    EXPECT_EQ(ProfileStore(NewPath()).kind, json::Value::Kind::Object);
}

}  // namespace
