// Join's folder name rule and its copy of one folder's items.
#include "engine/engine_fixture.h"
#include "engine/join_copy.h"
#include "engine/join_folder_name.h"

namespace {

// The name is the counter, an underscore, and the text after the last backslash with only a to z
// upper-cased, so ü and ß stay as they are. Spaces, hyphens and a two-digit counter pass through
// unchanged. A path without a backslash, or one ending in one, gives only the counter and
// underscore.
TEST(JoinTopFolderName, CounterUnderscoreAndFileNameWithOnlyAToZUpperCased) {
    struct Case {
        int counter;
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, L"C:\\a\\One.pst", L"0_ONE.PST"},
        {1, L"D:\\b\\one.pst", L"1_ONE.PST"},
        {2, L"E:\\Two.PST", L"2_TWO.PST"},
        {0, L"C:\\x\\Gr\u00FC\u00DFe.pst", L"0_GR\u00FC\u00DFE.PST"},
        {12, L"\\\\server\\share\\my archive-2.pst", L"12_MY ARCHIVE-2.PST"},
        {3, L"no-backslash.pst", L"3_"},
        {4, L"C:\\folder\\", L"4_"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinTopFolderName(c.counter, c.path), c.expected) << c.path;
}

// The source Inbox maps to the Inbox under the destination's join top folder 0_SRC.PST. Members
// are initialised in declaration order, so each folder reference is made after the store or folder
// it is added to.
class JoinCopy : public EngineFixture {
protected:
    JoinCopy()
        : source(library.AddFile(L"C:\\src.pst", L"Src")),
          dest(library.AddFile(L"C:\\new.pst", L"New")),
          sourceInbox(source.top->Add(L"Inbox")),
          joinTop(dest.top->Add(L"0_SRC.PST")),
          destInbox(joinTop.Add(L"Inbox")) {
        // Both sessions must be open before Copy, which reads them from the host.
        OpenSessions(L"C:\\src.pst", L"C:\\new.pst");
    }
    // The source root \\Src is cut from the path and replaced by the join top folder. The default
    // copies the Inbox.
    void Copy(const std::wstring& path = L"\\\\Src\\Inbox") {
        CopyFolderItemsJoin(host, *host.m_pSourceSession, *host.m_pDestSession, path, L"\\\\Src", L"0_SRC.PST");
    }

    FakeStore& source;
    FakeStore& dest;
    FakeFolder& sourceInbox;
    FakeFolder& joinTop;
    FakeFolder& destInbox;
};

// All 120 items share the key "same key". Item 7 has an empty subject, and item 3 is a contact
// with flagB set.
TEST_F(JoinCopy, AFolderOf120ItemsAnnouncesAndStepsForEachAndCopiesAllWithoutDuplicateCheck) {
    for (int i = 1; i <= 120; ++i) {
        FakeItem& item = sourceInbox.AddItem(i == 7 ? L"" : L"s" + std::to_wstring(i), L"same key");
        item.itemClass = i == 3 ? L"IPM.Contact" : L"IPM.Note";
        item.flagB = i == 3;
    }
    // Remove Duplicates is switched on, yet every item must be copied and no key recorded.
    host.settings.m_bRemoveDuplicates = 1;
    Copy();

    const std::vector<std::wstring> statuses = host.EventsStartingWith(L"item:");
    ASSERT_EQ(statuses.size(), 120u);
    EXPECT_EQ(statuses.front(), L"item:Saving email: 1 from 120: s1");
    EXPECT_EQ(statuses[6], L"item:Saving email: 7 from 120: ") << "an empty subject leaves the separator";
    EXPECT_EQ(statuses.back(), L"item:Saving email: 120 from 120: s120");
    EXPECT_EQ(host.log.size(), 120u);
    EXPECT_EQ(host.Count(L"stepit"), 120);
    // Each item gives, in this order: a status, a log row, a scroll and a step.
    EXPECT_EQ(std::vector<std::wstring>(host.events.begin(), host.events.begin() + 4),
              (std::vector<std::wstring>{L"item:Saving email: 1 from 120: s1", L"log:Saving email: 1 from 120: s1",
                                         L"scroll", L"stepit"}));

    ASSERT_EQ(destInbox.items.size(), 120u) << "equal keys are all copied";
    // Items keep their order, class and flag, so the third copy is the contact.
    EXPECT_EQ(destInbox.items[2]->itemClass, L"IPM.Contact");
    EXPECT_EQ(destInbox.items[2]->flagB, 1);
    EXPECT_TRUE(host.m_mapItemKeys.empty());
}

TEST_F(JoinCopy, TheSourceTopFolderMapsToTheJoinTopFolder) {
    source.top->AddItem(L"at the top");
    Copy(L"\\\\Src");
    EXPECT_EQ(joinTop.Subjects(), (std::vector<std::wstring>{L"at the top"}));
}

// Neither an empty folder nor a missing one gives any event at all.
TEST_F(JoinCopy, AnEmptyOrMissingSourceFolderLeavesNoTrace) {
    for (const wchar_t* path : {L"\\\\Src\\Inbox", L"\\\\Src\\Nowhere"}) {
        Copy(path);
        EXPECT_TRUE(host.events.empty()) << path;
    }
}

TEST_F(JoinCopy, WithoutADestinationFolderItemsAreAnnouncedAndCountedButNothingIsStored) {
    // Elsewhere has no counterpart under the join top folder.
    source.top->Add(L"Elsewhere").AddItem(L"lost");
    Copy(L"\\\\Src\\Elsewhere");
    EXPECT_EQ(host.events, (std::vector<std::wstring>{L"item:Saving email: 1 from 1: lost",
                                                      L"log:Saving email: 1 from 1: lost", L"scroll", L"stepit"}));
    EXPECT_EQ(library.saves, 0);
}

TEST_F(JoinCopy, StopMidFolderEndsAfterTheCurrentItemWhichIsCounted) {
    for (int i = 1; i <= 5; ++i) sourceInbox.AddItem(L"s" + std::to_wstring(i));
    // Stop is raised from inside the save of s2. The loop sees it only before the next item, so s2
    // is still logged and stepped, and s3 to s5 never are.
    library.onSave = [this](FakeItem& saved) {
        if (saved.subject == L"s2") host.settings.m_bRunning = 0;
    };
    Copy();
    EXPECT_EQ(destInbox.Subjects(), (std::vector<std::wstring>{L"s1", L"s2"}));
    EXPECT_EQ(host.Count(L"stepit"), 2);
    EXPECT_EQ(host.log.back(), L"Saving email: 2 from 5: s2");
}

}  // namespace
