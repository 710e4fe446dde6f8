// The item key and Merge's folder copy with its duplicate check.
#include "engine/engine_fixture.h"
#include "engine/item_key.h"
#include "engine/md5.h"
#include "engine/merge_copy.h"

namespace {

// Each case sets the same key members and varies only the date and whether the key object exists.
// The expected text is subject, keyA, keyB and the integer run together, then the date as text,
// then the key object's number, or 0 when there is none. 3e6 lies outside the date formatter's
// range and comes out as Invalid DateTime. The subject is also handed back through the out
// parameter.
TEST(ItemKeyText, JoinsTheSixMembersInOrder) {
    struct Case {
        bool hasKeyObject;
        double date;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {true, 46370.5, L"SubjAB-5,Monday, December 14, 2026,9"},
        {false, 0.0, L"SubjAB-5,Saturday, December 30, 1899,0"},
        {true, 3e6, L"SubjAB-5,Invalid DateTime,9"},
    };
    for (const Case& c : cases) {
        FakeItem* item = new FakeItem();
        item->subject = L"Subj";
        item->keyA = L"A";
        item->keyB = L"B";
        item->keyInteger = -5;
        item->keyDate = c.date;
        item->hasKeyObject = c.hasKeyObject;
        item->keyObjectNumber = 9;
        CDispatchDriver held(item, true);
        std::wstring subject;
        EXPECT_EQ(ItemKeyText(held, subject), c.expected);
        EXPECT_EQ(subject, L"Subj");
    }
}

// For each of four members, one failure is injected. ItemKeyText must call that member exactly
// once and let the CDispatchException through, so no retry hides a failed key read.
TEST(ItemKeyText, AFailedUnretriedReadReachesTheCaller) {
    for (DISPID member : {0x32, 0x34, 0x3E, 0x12}) {
        FakeItem* item = new FakeItem();
        item->FailNext(member, 1);
        CDispatchDriver held(item, true);
        std::wstring subject;
        EXPECT_THROW(ItemKeyText(held, subject), CDispatchException) << "member " << member;
        EXPECT_EQ(item->CallCount(member), 1);
    }
}

class MergeCopy : public EngineFixture {
protected:
    // A source file and a new file in the in-memory library, each with an Inbox, and both sessions
    // opened on them. Copy copies one source folder path, the source Inbox by default, with \\Src
    // as the source root.
    MergeCopy()
        : source(library.AddFile(L"C:\\src.pst", L"Src")),
          dest(library.AddFile(L"C:\\new.pst", L"New")),
          sourceInbox(source.top->Add(L"Inbox")),
          destInbox(dest.top->Add(L"Inbox")) {
        OpenSessions(L"C:\\src.pst", L"C:\\new.pst");
    }
    void Copy(const std::wstring& path = L"\\\\Src\\Inbox") {
        CopyFolderItemsMerge(host, *host.m_pSourceSession, *host.m_pDestSession, path, L"\\\\Src");
    }
    std::vector<std::wstring> ItemStatuses() const { return host.EventsStartingWith(L"item:"); }

    FakeStore& source;
    FakeStore& dest;
    FakeFolder& sourceInbox;
    FakeFolder& destInbox;
};

// The host must see the events in this order: item status, log row, scroll, progress step. The
// status text has two spaces before the subject bracket and a trailing space. flagB was never set,
// so it copies as 0.
TEST_F(MergeCopy, CopiesNewItemsWithTheirClassAndFlagsAndAnnouncesEach) {
    FakeItem& item = sourceInbox.AddItem(L"Hello", L"k1");
    item.itemClass = L"IPM.Note.Custom";
    item.flagA = 1;
    Copy();
    ASSERT_EQ(destInbox.items.size(), 1u);
    const FakeItem& copy = *destInbox.items[0];
    EXPECT_EQ(copy.subject, L"Hello");
    EXPECT_EQ(copy.itemClass, L"IPM.Note.Custom");
    EXPECT_EQ(copy.flagA, 1);
    EXPECT_EQ(copy.flagB, 0);
    const std::wstring status = L"Saving email: \\\\Src\\Inbox  [Sub:Hello] ";
    EXPECT_EQ(host.events, (std::vector<std::wstring>{L"item:" + status, L"log:" + status, L"scroll", L"stepit"}));
}

// With the option off and on, the source item equal to one already in the destination is skipped.
// Other shares the key text k but not the subject, which is part of the key, so it is copied. Both
// source items take a progress step, but only the copied one gets a status.
TEST_F(MergeCopy, AnItemAlreadyInTheDestinationIsLeftOutWithAStepButNoStatus) {
    for (int removeDuplicates : {0, 1}) {
        SCOPED_TRACE(removeDuplicates);
        host.settings.m_bRemoveDuplicates = removeDuplicates;
        host.events.clear();
        destInbox.items.clear();
        destInbox.AddItem(L"Same", L"k");
        sourceInbox.items.clear();
        sourceInbox.AddItem(L"Same", L"k");
        sourceInbox.AddItem(L"Other", L"k");
        Copy();
        EXPECT_EQ(destInbox.Subjects(), (std::vector<std::wstring>{L"Same", L"Other"}));
        EXPECT_EQ(ItemStatuses(), (std::vector<std::wstring>{L"item:Saving email: \\\\Src\\Inbox  [Sub:Other] "}));
        EXPECT_EQ(host.Count(L"stepit"), 2);
    }
}

// Two identical source items. With the option off, both are copied and the key map stays empty.
// With it on, the second is dropped, and only then are keys of copied items recorded.
TEST_F(MergeCopy, EqualSourceItemsAreBothCopiedUnlessRemoveDuplicatesIsOn) {
    const std::pair<int, size_t> cases[] = {{0, 2}, {1, 1}};
    for (const auto& [removeDuplicates, copies] : cases) {
        SCOPED_TRACE(removeDuplicates);
        host.settings.m_bRemoveDuplicates = removeDuplicates;
        // Keys stay in the map across Copy calls, so each case starts from an empty map.
        host.m_mapItemKeys.clear();
        host.events.clear();
        destInbox.items.clear();
        sourceInbox.items.clear();
        sourceInbox.AddItem(L"Twin", L"k");
        sourceInbox.AddItem(L"Twin", L"k");
        Copy();
        EXPECT_EQ(destInbox.items.size(), copies);
        EXPECT_EQ(host.Count(L"stepit"), 2);
        EXPECT_EQ(host.m_mapItemKeys.size(), removeDuplicates == 1 ? 1u : 0u) << "copied keys are added only with the option on";
    }
}

// Two destination items with one key leave a single map entry whose value is 2, the later of the
// two, and m_itFoundKey is left on that entry by the source item's lookup.
TEST_F(MergeCopy, DestinationKeysTakeTheLaterIndexAndStayForLaterFolders) {
    destInbox.AddItem(L"Dup", L"k");
    destInbox.AddItem(L"Dup", L"k");
    sourceInbox.AddItem(L"Dup", L"k");
    Copy();
    ASSERT_EQ(host.m_mapItemKeys.size(), 1u);
    EXPECT_EQ(host.m_mapItemKeys.begin()->second, 2);
    EXPECT_EQ(host.m_itFoundKey, host.m_mapItemKeys.begin());

    // A key met in one folder is known in every other folder of the run.
    FakeFolder& sourceOther = source.top->Add(L"Other");
    FakeFolder& destOther = dest.top->Add(L"Other");
    sourceOther.AddItem(L"Dup", L"k");
    Copy(L"\\\\Src\\Other");
    EXPECT_TRUE(destOther.items.empty());
}

// Member 0x60020016 is the one SessionFolderByPath calls in the wrapper table. Its count of 0 on
// the destination session shows that an empty source folder ends the copy before any destination
// lookup.
TEST_F(MergeCopy, AnEmptySourceFolderTouchesNeitherTheDestinationNorTheHost) {
    destInbox.AddItem(L"There", L"k");
    Copy();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(library.sessions[1]->CallCount(0x60020016), 0) << "the destination folder is not looked up";
    EXPECT_TRUE(host.m_mapItemKeys.empty());
}

// Reading member 0x32 of the first destination item clears m_bRunning. That item is still keyed,
// giving one map entry, and the folder's copy pass never starts, so there are no events.
TEST_F(MergeCopy, StopDuringTheKeyingPassCopiesNothingOfThatFolder) {
    FakeItem& first = destInbox.AddItem(L"D1", L"a");
    destInbox.AddItem(L"D2", L"b");
    sourceInbox.AddItem(L"S1", L"c");
    first.On(0x32, DISPATCH_PROPERTYGET, [this](const std::vector<FakeArg>&, VARIANT* out) {
        host.settings.m_bRunning = 0;
        SetResultText(out, L"a");
        return S_OK;
    });
    Copy();
    EXPECT_EQ(host.m_mapItemKeys.size(), 1u) << "the item begun is finished";
    EXPECT_EQ(destInbox.items.size(), 2u);
    EXPECT_TRUE(host.events.empty());
}

// Saving the first item clears m_bRunning. S1 is completed, with its one step, and S2 is neither
// copied nor stepped.
TEST_F(MergeCopy, StopDuringTheCopyPassFinishesTheItemInHand) {
    sourceInbox.AddItem(L"S1", L"a");
    sourceInbox.AddItem(L"S2", L"b");
    library.onSave = [this](FakeItem&) { host.settings.m_bRunning = 0; };
    Copy();
    EXPECT_EQ(destInbox.Subjects(), (std::vector<std::wstring>{L"S1"}));
    EXPECT_EQ(host.Count(L"stepit"), 1);
}

// Member 0x32 of Broken always fails. That item gets no status and no step, and the next item is
// still copied.
TEST_F(MergeCopy, AnItemThatCannotBeReadIsSkippedWithoutAStep) {
    FakeItem& broken = sourceInbox.AddItem(L"Broken", L"a");
    broken.FailAlways(0x32);
    sourceInbox.AddItem(L"Fine", L"b");
    Copy();
    EXPECT_EQ(destInbox.Subjects(), (std::vector<std::wstring>{L"Fine"}));
    EXPECT_EQ(host.Count(L"stepit"), 1);
}

// Orphan has no counterpart in the destination. The item is still announced and stepped, and with
// duplicate removal on its key is recorded, but nothing is saved.
TEST_F(MergeCopy, AMissingDestinationFolderStillAnnouncesAndStepsButStoresNothing) {
    FakeFolder& orphan = source.top->Add(L"Orphan");
    orphan.AddItem(L"Lost", L"a");
    host.settings.m_bRemoveDuplicates = 1;
    Copy(L"\\\\Src\\Orphan");
    EXPECT_EQ(ItemStatuses(), (std::vector<std::wstring>{L"item:Saving email: \\\\Src\\Orphan  [Sub:Lost] "}));
    EXPECT_EQ(host.Count(L"stepit"), 1);
    EXPECT_EQ(library.saves, 0);
    EXPECT_EQ(host.m_mapItemKeys.size(), 1u);
}

// The low byte of U+0141 equals that of A (0x41), and U+0100 and U+4E00 share the low byte 0x00.
// All four must be copied with duplicate removal on, so the key comparison must keep each
// character whole.
TEST_F(MergeCopy, KeysThatShareLowBytesAreDistinctItems) {
    sourceInbox.AddItem(L"A", L"");
    sourceInbox.AddItem(L"\u0141", L"");
    sourceInbox.AddItem(L"\u4E00", L"");
    sourceInbox.AddItem(L"\u0100", L"");
    host.settings.m_bRemoveDuplicates = 1;
    Copy();
    EXPECT_EQ(destInbox.items.size(), 4u) << "no distinct item is taken for a duplicate";
}

}  // namespace
