// Whole Merge Contacts runs against the in-memory library: the rows, progress and attach of its
// road, no folder made, and the aborted end of both new modes when the new file cannot be made.
#include "engine/mode_run_fixture.h"

namespace {

class ContactsRun : public ModeRunFixture {
protected:
    // Merge Contacts mode with the given new file name; new files start with Deleted Items and
    // Contacts as their top folders.
    ContactsRun() : ModeRunFixture(MODE_MERGE_CONTACTS, L"Morvex_Contact_Based.pst") {
        library.standardFolders = {L"Deleted Items", L"Contacts"};
    }
    FakeItem& Contact(FakeFolder& folder, const std::wstring& subject) {
        FakeItem& item = folder.AddItem(subject);
        item.itemClass = L"IPM.Contact";
        return item;
    }
};

TEST_F(ContactsRun, ASmallRunWritesExactlyTheseRowsMirrorsNothingAndSetsTheBarBeforeTheDoneRowAndAtTheSourceEnd) {
    host.settings.m_bAddToProfile = 1;
    host.settings.m_bExcludeDeletedItems = 1;
    // Stays -1 until the first cleared item line ("item:" with no text) after the new store
    // exists, then records how many 0x60040001 calls the store had received by that point.
    int noArgCallsAtStatusClear = -1;
    host.onEvent = [&](const std::wstring& event) {
        if (event == L"item:" && noArgCallsAtStatusClear < 0 && NewStore())
            noArgCallsAtStatusClear = NewStore()->CallCount(0x60040001);
    };
    FakeStore& one = Source(L"C:\\a\\One.pst", L"One");
    Contact(*one.top, L"Top");
    FakeFolder& contacts = one.top->Add(L"Contacts");
    Contact(contacts, L"Ann");
    contacts.AddItem(L"mail");
    Contact(one.top->Add(L"Deleted Items"), L"Old");
    Contact(one.top->Add(L"Work"), L"W");
    // 1 here, against 0 in the aborted runs below.
    EXPECT_EQ(Run(), 1u);

    const std::wstring newPath = NewPath();
    // Rows are numbered within each folder: Top is 1 from 1, Ann 1 from 2 (the mail after it is
    // not announced), Old 1 from 1; Work's one contact is skipped because the new file has no Work
    // folder, while the total of 5 counts every item.
    EXPECT_EQ(host.log, (std::vector<std::wstring>{
                            L"Merge contact based merging process starts:   " + kRunStamp,
                            L"",
                            L"Session logon for: " + newPath,
                            L"Session logon for: " + newPath + L" done.",
                            L"C:\\a\\One.pst is processing...",
                            L"File Size(Bytes):  1024",
                            L"Session logon for :C:\\a\\One.pst",
                            L"Session logon for :C:\\a\\One.pstdone",
                            L"Finding total number of email items in source pst file.",
                            L"Total number of emails found in source pst file: 5",
                            L"Finding total number of email items in source pst file done.",
                            L"Copying emails item from source file to destination pst file.",
                            L"Saving email: 1 from 1: Top",
                            L"Saving email: 1 from 2: Ann",
                            L"Saving email: 1 from 1: Old",
                            L"\\\\One\\Work skipped: the new pst file has no folder \\\\Morvex_Contact_Based.pst\\Work, "
                            L"1 contact item not copied.",
                            L"Copying emails item from source file to destination pst file done.",
                            L"C:\\a\\One.pst processing completed...",
                            L"",
                            L"Creating profile session....",
                            L"Creating profile session done....",
                            L"Attaching resultant pst file: " + newPath + L" in MS Outlook Profile",
                            L"Attaching resultant pst file in MS outlook profile done.",
                            L"",
                            kRunCompletedRow,
                            L"",
                        }));
    // m_bAddToProfile gives one profile logon and one attachment.
    EXPECT_EQ(library.profileLogons, (std::vector<std::wstring>{L"Outlook/missing"}));
    EXPECT_EQ(library.attachments.size(), 1u);

    EXPECT_EQ(host.EventsStartingWith(L"file:").front(), L"file:C:\\a\\One.pst is processing.");
    // The bar is set to the total of 5 right before the copy's done row.
    EXPECT_EQ(EventsBetween(L"pos:5", L"pause:2000"),
              (std::vector<std::wstring>{L"pos:5", L"log:Copying emails item from source file to destination pst "
                                                   L"file done."}));
    // Three moves in all: 0 at the start, then 5 twice.
    EXPECT_EQ(host.EventsStartingWith(L"pos:"), (std::vector<std::wstring>{L"pos:0", L"pos:5", L"pos:5"}));
    EXPECT_EQ(EventsBetween(L"log:C:\\a\\One.pst processing completed...", L"log:Creating profile session...."),
              (std::vector<std::wstring>{L"log:C:\\a\\One.pst processing completed...", L"log:", L"scroll", L"pos:5"}))
        << "the bar is set to the total again after the source's done row";
    // Every one of the five source items steps, including the mail and the skipped Work contact.
    EXPECT_EQ(host.Count(L"stepit"), 5);

    FakeStore* made = NewStore();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->CallCount(0x60040001), 1) << "the store's one no-argument call";
    EXPECT_EQ(noArgCallsAtStatusClear, 0) << "the item status line is cleared before that call";
    // Nothing beyond the standard folders is made, which is why Work has no counterpart.
    EXPECT_EQ(NewTopFolderNames(), (std::vector<std::wstring>{L"Deleted Items", L"Contacts"}));
    EXPECT_EQ(made->top->Subjects(), (std::vector<std::wstring>{L"Top"}));
    EXPECT_EQ(made->top->Child(L"Contacts")->Subjects(), (std::vector<std::wstring>{L"Ann"}));
    // Old is copied into Deleted Items even though m_bExcludeDeletedItems was set above.
    EXPECT_EQ(made->top->Child(L"Deleted Items")->Subjects(), (std::vector<std::wstring>{L"Old"}))
        << "Exclude Deleted Items does not apply";
}

// Two contacts with the same subject from different files are both copied, and the map's one prior
// entry survives untouched.
TEST_F(ContactsRun, TheDuplicateMapIsNeitherEmptiedNorUsed) {
    host.m_mapItemKeys[L"KEPT"] = 1;
    Contact(*Source(L"C:\\one.pst", L"One").top, L"Ann");
    Contact(*Source(L"C:\\two.pst", L"Two").top, L"Ann");
    Run();
    EXPECT_EQ(NewStore()->top->Subjects(), (std::vector<std::wstring>{L"Ann", L"Ann"}));
    EXPECT_EQ(host.m_mapItemKeys, (std::map<std::wstring, long>{{L"KEPT", 1}}));
}

// Both new modes end aborted, with the report, when the new file cannot be made.
class NewFileNotMade : public ModeRunFixture, public testing::WithParamInterface<int> {
protected:
    // The mode comes from the test parameter; both instances use "new.pst".
    NewFileNotMade() : ModeRunFixture(GetParam(), L"new.pst") {}
};

TEST_P(NewFileNotMade, EndsTheRunAbortedWithoutTouchingASource) {
    Source(L"C:\\one.pst", L"One").top->Add(L"Inbox").AddItem(L"a");
    // Making the new file fails, so the run ends before any source is opened and the log has no
    // row for one.pst.
    library.creationFails = true;
    EXPECT_EQ(Run(), 0u);
    const std::wstring start =
        GetParam() == MODE_JOIN ? L"Join based merging process starts:   " : L"Merge contact based merging process starts:   ";
    EXPECT_EQ(host.log, (std::vector<std::wstring>{start + kRunStamp, L"", L"Session logon for: " + NewPath(),
                                                   L"The new pst file could not be created: " + NewPath(),
                                                   kRunAbortedRow, L""}));
    // The abort message is the second-last event, and the report file named with kRunStamp is
    // still written to the output folder.
    EXPECT_EQ(host.events[host.events.size() - 2], L"message:Saving process aborted.");
    EXPECT_TRUE(FileExists(output.File(L"Ferow_Quillon" + kRunStamp + L".txt")));
}

INSTANTIATE_TEST_SUITE_P(Modes, NewFileNotMade, testing::Values(MODE_JOIN, MODE_MERGE_CONTACTS),
                         [](const testing::TestParamInfo<int>& info) {
                             // Gives the two instances the readable names Join and MergeContacts.
                             return std::string(info.param == MODE_JOIN ? "Join" : "MergeContacts");
                         });

}  // namespace
