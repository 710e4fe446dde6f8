// The folder walks: order and totals, the folder-class table, reuse by name, Stop, empty inputs.
#include "engine/engine_fixture.h"
#include "engine/folder_walks.h"

namespace {

class FolderWalks : public EngineFixture {
protected:
    // Both files exist before each test body runs; the library keeps the stores alive for the
    // fixture's lifetime.
    FolderWalks() : source(library.AddFile(L"C:\\src.pst", L"Src")), dest(library.AddFile(L"C:\\new.pst", L"New")) {}
    FakeStore& source;
    FakeStore& dest;
};

// The tree is top(t1), A(a1, a2), A1 under A (a11) and B: pre-order puts A1 before B, and the four
// folders hold four items in all.
TEST_F(FolderWalks, CollectRecordsPreOrderPathsAndAddsEachFoldersOwnItems) {
    FakeFolder& top = *source.top;
    top.AddItem(L"t1");
    FakeFolder& a = top.Add(L"A");
    a.AddItem(L"a1");
    a.AddItem(L"a2");
    a.Add(L"A1").AddItem(L"a11");
    top.Add(L"B");
    EXPECT_EQ(CollectFolderPaths(host, Hold(&top), 1), 4);
    EXPECT_EQ(host.m_arrFolderPaths,
              (std::vector<std::wstring>{L"\\\\Src", L"\\\\Src\\A", L"\\\\Src\\A\\A1", L"\\\\Src\\B"}));
    EXPECT_EQ(host.m_nTotalItems, 4);
}

TEST_F(FolderWalks, CollectWithoutRootFlagRecordsOnlyTheFoldersBelow) {
    // With flag 0 the top's own path and its item t1 are left out, so only A and a1 count.
    source.top->AddItem(L"t1");
    source.top->Add(L"A").AddItem(L"a1");
    CollectFolderPaths(host, Hold(source.top), 0);
    EXPECT_EQ(host.m_arrFolderPaths, (std::vector<std::wstring>{L"\\\\Src\\A"}));
    EXPECT_EQ(host.m_nTotalItems, 1);
}

TEST_F(FolderWalks, CollectIgnoresStopAndRaisesOnAnEmptyFolder) {
    source.top->Add(L"A");
    // Even with the running flag cleared, both folders are recorded; an empty driver then raises.
    host.settings.m_bRunning = 0;
    CollectFolderPaths(host, Hold(source.top), 1);
    EXPECT_EQ(host.m_arrFolderPaths.size(), 2u);
    EXPECT_THROW(CollectFolderPaths(host, CDispatchDriver(), 1), CDispatchException);
}

TEST_F(FolderWalks, ASubfolderThatCannotBeFetchedIsRecordedEmptyThenTheWalkRaises) {
    source.top->Add(L"A");
    // The numeric subfolder lookup fails, and the expected paths show an empty entry recorded for
    // A before the raise.
    source.top->subfoldersFail = true;
    EXPECT_THROW(CollectFolderPaths(host, Hold(source.top), 1), CDispatchException);
    EXPECT_EQ(host.m_arrFolderPaths, (std::vector<std::wstring>{L"\\\\Src", L""}));
}

TEST_F(FolderWalks, MirrorCreatesMissingFoldersWithTheirClassFromTheTable) {
    // Each item class maps to the class argument the created folder should get; a class outside
    // the table, including a lower-case spelling or an empty class, leaves the argument missing.
    const std::pair<const wchar_t*, const wchar_t*> table[] = {
        {L"IPM.Task", L"IPF.Task"},
        {L"IPM.Note", L"IPF.Note"},
        {L"IPM.Appointment", L"IPF.Appointment"},
        {L"IPM.Contact", L"IPF.Contact"},
        {L"IPM.StickyNote", L"IPF.StickyNote"},
        {L"IPM.Journal", L"IPM.Journal"},
        {L"IPM.Note.Custom", L"missing"},
        {L"ipm.note", L"missing"},
        {L"", L"missing"},
    };
    // Each source folder is named after its class so its mirror can be matched by position.
    for (const auto& [itemClass, expected] : table) source.top->Add(std::wstring(L"F ") + itemClass, itemClass);
    MirrorFolderTree(host, Hold(source.top), Hold(dest.top));
    ASSERT_EQ(dest.top->children.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(dest.top->children[i]->name, std::wstring(L"F ") + table[i].first);
        EXPECT_EQ(dest.top->children[i]->createdWithClass, table[i].second) << "class " << testing::PrintToString(table[i].first);
    }
}

TEST_F(FolderWalks, MirrorReusesAFolderOfTheSameNameAndGoesDownIntoIt) {
    FakeFolder& inbox = source.top->Add(L"Inbox");
    inbox.Add(L"Work", L"IPM.Note");
    FakeFolder& existing = dest.top->Add(L"Inbox", L"IPM.Appointment");  // reused whatever its class
    MirrorFolderTree(host, Hold(source.top), Hold(dest.top));
    ASSERT_EQ(dest.top->children.size(), 1u);
    // An empty createdWithClass shows the walk did not make this folder, and the second run adds
    // no second Work.
    EXPECT_EQ(existing.createdWithClass, L"");
    ASSERT_EQ(existing.children.size(), 1u);
    EXPECT_EQ(existing.children[0]->name, L"Work");
    MirrorFolderTree(host, Hold(source.top), Hold(dest.top));  // a second source with the same tree
    EXPECT_EQ(existing.children.size(), 1u);
}

TEST_F(FolderWalks, MirrorStopsAtEveryLevelOnceTheFlagIsCleared) {
    FakeFolder& a = source.top->Add(L"A");
    a.Add(L"A1");
    a.Add(L"A2");
    source.top->Add(L"B");
    // The flag is cleared as soon as A is made, so the walk must stop before making anything more.
    library.onFolderCreated = [this](FakeFolder&) { host.settings.m_bRunning = 0; };
    MirrorFolderTree(host, Hold(source.top), Hold(dest.top));
    ASSERT_EQ(dest.top->children.size(), 1u) << "B is neither looked up nor made";
    EXPECT_EQ(dest.top->children[0]->name, L"A");
    EXPECT_TRUE(dest.top->children[0]->children.empty()) << "nothing more below A either";
    // Member 0 is the folder's name, so zero reads means A1 was never visited.
    EXPECT_EQ(a.children[0]->CallCount(0), 0) << "A1 is not even looked at";
}

TEST_F(FolderWalks, MirrorIntoAnEmptyDestinationCreatesNothingButWalksTheSource) {
    FakeFolder& a = source.top->Add(L"A");
    a.Add(L"A1");
    MirrorFolderTree(host, Hold(source.top), CDispatchDriver());
    // Member 0x12 is the subfolder collection, fetched once per source folder even with no
    // destination.
    EXPECT_EQ(source.top->CallCount(0x12), 1);
    EXPECT_EQ(a.CallCount(0x12), 1) << "the subtree is still walked";
    EXPECT_TRUE(dest.top->children.empty());
}

}  // namespace
