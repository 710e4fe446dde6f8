// Whole Join runs against the in-memory library: the rows, progress and attach of the Join road,
// the join top folders, Exclude Deleted Items, skipped sources and Stop.
#include "engine/mode_run_fixture.h"

namespace {

// Exclude Deleted Items is on for every test unless one switches it off. JoinFolder looks up a top
// folder of the new store by its name.
class JoinRun : public ModeRunFixture {
protected:
    JoinRun() : ModeRunFixture(MODE_JOIN, L"Morvex_Join_Based.pst") { host.settings.m_bExcludeDeletedItems = 1; }
    FakeFolder* JoinFolder(const std::wstring& name) const { return NewStore()->top->Child(name); }
};

TEST_F(JoinRun, ASmallJoinWritesExactlyTheseRowsAndSetsTheBarAfterTheCopy) {
    // Add to profile is needed for the attach rows and the attachment to appear.
    host.settings.m_bAddToProfile = 1;
    // One.pst holds two Inbox items, one with an empty subject, and one item in Deleted Items.
    FakeStore& one = Source(L"C:\\a\\One.pst", L"One");
    FakeFolder& inbox = one.top->Add(L"Inbox");
    inbox.AddItem(L"Hi");
    inbox.AddItem(L"");
    one.top->Add(L"Deleted Items").AddItem(L"Gone");
    // The value stays -1 if the done row is never logged, so the later check also proves that the
    // row appeared.
    int storeListsAtLogonDone = -1;
    host.onLogRow = [&](const std::wstring& row) {
        if (row == L"Logon to profile session done....") storeListsAtLogonDone = library.sessions.back()->CallCount(6);
    };
    EXPECT_EQ(Run(), 1u);

    const std::wstring newPath = NewPath();
    // The total of 3 counts Gone, but only 2 items are saved ("from 2"), because Deleted Items is
    // excluded.
    EXPECT_EQ(host.log, (std::vector<std::wstring>{
                            L"Join based merging process starts:   " + kRunStamp,
                            L"",
                            L"Session logon for: " + newPath,
                            L"Session logon for: " + newPath + L" done.",
                            L"",
                            L"C:\\a\\One.pst is processing...",
                            L"File Size(Bytes):  1024",
                            L"Session logon for :C:\\a\\One.pst",
                            L"Session logon for :C:\\a\\One.pstdone",
                            L"Copying folder structure to destination pst file.",
                            L"Copying folder structure to destination pst file done.",
                            L"Finding total number of email items in source pst file.",
                            L"Total number of emails found in source pst file: 3",
                            L"Finding total number of email items in source pst file done.",
                            L"Copying emails item from source file to destination pst file.",
                            L"Saving email: 1 from 2: Hi",
                            L"Saving email: 2 from 2: ",
                            L"Copying emails item from source file to destination pst file done.",
                            L"C:\\a\\One.pst processing completed...",
                            L"",
                            L"Attaching resultant pst file: " + newPath + L" in MS Outlook Profile",
                            L"Logon to profile session....",
                            L"Logon to profile session done....",
                            L"Attaching resultant pst file in MS outlook profile done.",
                            L"",
                            kRunCompletedRow,
                            L"",
                        }));
    EXPECT_EQ(storeListsAtLogonDone, 1) << "the profile's stores are taken before the logon's done row";
    ASSERT_EQ(library.attachments.size(), 1u);
    EXPECT_EQ(library.attachments[0].displayName, L"Morvex_Join_Based.pst");

    EXPECT_EQ(host.EventsStartingWith(L"file:").front(), L"file:C:\\a\\One.pst is processing...");
    // The bar is set to the counted total of 3 right after the copy, then two pauses follow before
    // the completed row.
    EXPECT_EQ(EventsBetween(L"log:Copying emails item from source file to destination pst file done.",
                            L"log:C:\\a\\One.pst processing completed..."),
              (std::vector<std::wstring>{L"log:Copying emails item from source file to destination pst file done.",
                                         L"pos:3", L"pause:2000", L"pause:2000"}));
    // The bar moves only twice, from 0 to the total, while the step count follows the 2 saved
    // items.
    EXPECT_EQ(host.EventsStartingWith(L"pos:"), (std::vector<std::wstring>{L"pos:0", L"pos:3"}));
    EXPECT_EQ(host.Count(L"stepit"), 2);

    // One source gives one join folder, and the new store's top folder receives no items.
    EXPECT_EQ(NewTopFolderNames(), (std::vector<std::wstring>{L"0_ONE.PST"}));
    EXPECT_EQ(JoinFolder(L"0_ONE.PST")->Child(L"Inbox")->Subjects(), (std::vector<std::wstring>{L"Hi", L""}));
    EXPECT_TRUE(NewStore()->top->items.empty());
}

TEST_F(JoinRun, EverySourceGetsItsNumberedFolderAndIsJoinedInFullWhateverRemoveDuplicatesSays) {
    // A key already in the duplicate map must survive the run unchanged.
    host.settings.m_bRemoveDuplicates = 1;
    host.m_mapItemKeys[L"KEPT"] = 1;
    // Every source has display name One, so names such as 2_TWO.PST prove that the folder name
    // comes from the file path.
    for (const wchar_t* path : {L"C:\\a\\One.pst", L"D:\\b\\one.pst", L"E:\\Two.PST"}) {
        FakeStore& store = Source(path, L"One");
        store.top->AddItem(L"top");
        store.top->Add(L"Inbox").Add(L"Work").AddItem(L"same", L"k");
    }
    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(NewTopFolderNames(), (std::vector<std::wstring>{L"0_ONE.PST", L"1_ONE.PST", L"2_TWO.PST"}));
    for (const wchar_t* name : {L"0_ONE.PST", L"1_ONE.PST", L"2_TWO.PST"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_EQ(JoinFolder(name)->Subjects(), (std::vector<std::wstring>{L"top"}));
        EXPECT_EQ(JoinFolder(name)->Child(L"Inbox")->Child(L"Work")->Subjects(), (std::vector<std::wstring>{L"same"}));
        // The join top folders are not created with a folder class; the fake records its missing
        // value.
        EXPECT_EQ(JoinFolder(name)->createdWithClass, L"missing");
    }
    EXPECT_EQ(host.m_mapItemKeys, (std::map<std::wstring, long>{{L"KEPT", 1}})) << "the duplicate map is not touched";
}

TEST_F(JoinRun, ExcludeDeletedItemsLeavesTheMirroredFolderEmptyButCopiesItsSubfolders) {
    // Each pass uses a new output name, so it writes a fresh file, and clears the source rows so
    // it joins only its own source. With exclude 1 the mirrored folder gets 0 items, with 0 it
    // gets 1. Kept is copied either way.
    for (int exclude : {1, 0}) {
        SCOPED_TRACE(exclude);
        host.settings.m_bExcludeDeletedItems = exclude;
        host.settings.m_strOutputName = L"join" + std::to_wstring(exclude) + L".pst";
        host.sources.rows.clear();
        FakeFolder& deleted = Source(L"C:\\one.pst", L"One").top->Add(L"Deleted Items");
        deleted.AddItem(L"d");
        deleted.Add(L"Kept").AddItem(L"k");
        Run();
        FakeFolder* joined = JoinFolder(L"0_ONE.PST")->Child(L"Deleted Items");
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->items.size(), exclude ? 0u : 1u);
        EXPECT_EQ(joined->Child(L"Kept")->Subjects(), (std::vector<std::wstring>{L"k"}));
    }
}

TEST_F(JoinRun, ASourceThatIsNoLongerThereKeepsItsEmptyFolderAndItsNumberAndIsNamedInTheLog) {
    Source(L"C:\\one.pst", L"One").top->Add(L"Inbox").AddItem(L"a");
    // This row is added without a library file, so nothing exists at that path.
    host.sources.rows.push_back({L"C:\\missing.pst", L""});
    Source(L"C:\\three.pst", L"Three").top->Add(L"Inbox").AddItem(L"c");
    EXPECT_EQ(Run(), 1u);
    // The missing source still takes number 1 and an empty folder, and the next source is numbered
    // 2.
    EXPECT_EQ(NewTopFolderNames(), (std::vector<std::wstring>{L"0_ONE.PST", L"1_MISSING.PST", L"2_THREE.PST"}));
    EXPECT_TRUE(JoinFolder(L"1_MISSING.PST")->children.empty());
    EXPECT_EQ(JoinFolder(L"2_THREE.PST")->Child(L"Inbox")->Subjects(), (std::vector<std::wstring>{L"c"}));
    // The logon and structure rows come first; the vanished file is only found at the item count,
    // where the skip row replaces the total.
    EXPECT_EQ(LogFrom(L"Session logon for :C:\\missing.pst", 6),
              (std::vector<std::wstring>{L"Session logon for :C:\\missing.pst",
                                         L"Session logon for :C:\\missing.pstdone",
                                         L"Copying folder structure to destination pst file.",
                                         L"Copying folder structure to destination pst file done.",
                                         L"Finding total number of email items in source pst file.",
                                         L"C:\\missing.pst skipped: the file no longer exists."}));
    EXPECT_EQ(SourceOpenPaths(), (std::vector<std::wstring>{L"C:\\one.pst", L"C:\\three.pst"}))
        << "the missing path is not passed to the library";
    // The final message reports the count of skipped sources.
    EXPECT_EQ(host.events[host.events.size() - 2],
              L"message:Merging process for selected PST files has been completed successfully.\n\n1 of the selected "
              L"PST files could not be read and were skipped; the report names them.");
}

TEST_F(JoinRun, StopMidFolderFinishesTheSourceAttachesLogsOffAndEndsAborted) {
    host.settings.m_bAddToProfile = 1;
    FakeFolder& inbox = Source(L"C:\\one.pst", L"One").top->Add(L"Inbox");
    for (int i = 1; i <= 4; ++i) inbox.AddItem(L"s" + std::to_wstring(i));
    Source(L"C:\\two.pst", L"Two").top->Add(L"Inbox").AddItem(L"t");
    // Stop is raised while s2 is being saved, so the rest of the Inbox and the second source are
    // never reached.
    library.onSave = [this](FakeItem& saved) {
        if (saved.subject == L"s2") host.settings.m_bRunning = 0;
    };
    // An aborted run returns 0, where a completed one returns 1.
    EXPECT_EQ(Run(), 0u);

    EXPECT_EQ(JoinFolder(L"0_ONE.PST")->Child(L"Inbox")->Subjects(), (std::vector<std::wstring>{L"s1", L"s2"}));
    EXPECT_EQ(NewTopFolderNames(), (std::vector<std::wstring>{L"0_ONE.PST"})) << "the second source is not opened";
    EXPECT_EQ(host.Count(L"stepit"), 2);
    EXPECT_EQ(LogFrom(L"Saving email: 2 from 4: s2", 4),
              (std::vector<std::wstring>{L"Saving email: 2 from 4: s2",
                                         L"Copying emails item from source file to destination pst file done.",
                                         L"C:\\one.pst processing completed...", L""}));
    EXPECT_EQ(host.Count(L"pos:4"), 1) << "the bar still reaches the source's total";
    EXPECT_EQ(library.attachments.size(), 1u);
    EXPECT_EQ(host.Count(L"pause:2000"), 6) << "source, profile and destination logoffs";
    EXPECT_EQ(host.log[host.log.size() - 2], kRunAbortedRow);
    EXPECT_EQ(host.events[host.events.size() - 2], L"message:Saving process aborted.");
}

}  // namespace
