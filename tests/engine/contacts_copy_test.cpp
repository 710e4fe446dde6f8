// Merge Contacts' copy of one folder: which items it copies, how it saves them, and a folder that
// has no counterpart in the new file.
#include "engine/contacts_copy.h"
#include "engine/engine_fixture.h"

namespace {

// Each test starts with a source file "Src" and a new file "New", each holding a top-level
// Contacts folder, and opens sessions on the two paths in that order.
class ContactsCopy : public EngineFixture {
protected:
    ContactsCopy()
        : source(library.AddFile(L"C:\\src.pst", L"Src")),
          dest(library.AddFile(L"C:\\new.pst", L"New")),
          sourceContacts(source.top->Add(L"Contacts")),
          destContacts(dest.top->Add(L"Contacts")) {
        OpenSessions(L"C:\\src.pst", L"C:\\new.pst");
    }
    void Copy(const std::wstring& path = L"\\\\Src\\Contacts") {
        // The last argument is the source root; the skipped-folder test expects the missing
        // counterpart of "\\\\Src\\Work" to be named "\\\\New\\Work".
        CopyContactItems(host, *host.m_pSourceSession, *host.m_pDestSession, path, L"\\\\Src");
    }
    // Sets the message class on the new item and returns it so a test can set flags.
    FakeItem& Item(FakeFolder& folder, const std::wstring& subject, const std::wstring& itemClass) {
        FakeItem& item = folder.AddItem(subject);
        item.itemClass = itemClass;
        return item;
    }

    FakeStore& source;
    FakeStore& dest;
    FakeFolder& sourceContacts;
    FakeFolder& destContacts;
};

TEST_F(ContactsCopy, CopiesContactsAndDistributionListsOnlyAndStepsForEveryItem) {
    Item(sourceContacts, L"mail", L"IPM.Note");
    FakeItem& contact = Item(sourceContacts, L"Ann", L"IPM.Contact");
    contact.flagA = 1;
    Item(sourceContacts, L"", L"IPM.DistList").flagB = 1;
    Copy();
    // The IPM.Note at position 1 only steps; each copied item is announced as "Saving email:
    // <position> from <count>: <subject>" to the item line and the log, scrolled, then stepped, so
    // Ann is 2 from 3 and the unnamed list 3 from 3.
    EXPECT_EQ(host.events, (std::vector<std::wstring>{
                               L"stepit",
                               L"item:Saving email: 2 from 3: Ann", L"log:Saving email: 2 from 3: Ann", L"scroll",
                               L"stepit",
                               L"item:Saving email: 3 from 3: ", L"log:Saving email: 3 from 3: ", L"scroll",
                               L"stepit",
                           }));
    // Copies keep source order and carry both class and flags across.
    ASSERT_EQ(destContacts.Subjects(), (std::vector<std::wstring>{L"Ann", L""}));
    EXPECT_EQ(destContacts.items[0]->itemClass, L"IPM.Contact");
    EXPECT_EQ(destContacts.items[0]->flagA, 1);
    EXPECT_EQ(destContacts.items[1]->itemClass, L"IPM.DistList");
    EXPECT_EQ(destContacts.items[1]->flagB, 1);
}

TEST_F(ContactsCopy, TheClassIsComparedAsAWholeTextWithoutRegardToCaseAndKeptAsRead) {
    struct Case {
        const wchar_t* itemClass;
        bool copied;
    };
    const Case cases[] = {
        {L"IPM.Contact", true},         {L"ipm.contact", true},      {L"IPM.DISTLIST", true},
        {L"Ipm.DistList", true},        {L"IPM.Contact.Custom", false}, {L"IPM.DistListX", false},
        {L"IPM.Contac", false},         {L"", false},
    };
    for (const Case& c : cases) {
        // Each class is checked against the predicates, then added with the class as its subject
        // too, so the copied list can be read back by class.
        EXPECT_EQ(IsContactClass(c.itemClass) || IsDistListClass(c.itemClass), c.copied) << c.itemClass;
        Item(sourceContacts, c.itemClass, c.itemClass);
    }
    Copy();
    std::vector<std::wstring> copiedClasses;
    for (FakeItem* item : destContacts.items) copiedClasses.push_back(item->itemClass);
    EXPECT_EQ(copiedClasses,
              (std::vector<std::wstring>{L"IPM.Contact", L"ipm.contact", L"IPM.DISTLIST", L"Ipm.DistList"}));
    // All eight items step, copied or not.
    EXPECT_EQ(host.Count(L"stepit"), 8);
}

TEST_F(ContactsCopy, AFailedContactSaveIsNotRetriedNorCountedWhileADistributionListIsRetriedAndCounted) {
    Item(sourceContacts, L"contact fails once", L"IPM.Contact");
    Item(sourceContacts, L"list fails once", L"IPM.DistList");
    Item(sourceContacts, L"list fails twice", L"IPM.DistList");
    Item(sourceContacts, L"contact", L"IPM.Contact");
    std::vector<FakeItem*> made;
    std::vector<CDispatchDriver> kept;  // the unsaved ones would be gone after the copy
    // Runs as each destination item is created: scripted failures 1, 1, 2, 0 are set on call 6 of
    // the items in creation order, which the messages below name as the save.
    library.onItemCreated = [&](FakeItem& item) {
        const int failures[] = {1, 1, 2, 0};
        if (int n = failures[made.size()]) item.FailNext(6, n);
        made.push_back(&item);
        kept.push_back(Hold(&item));
    };
    Copy();
    EXPECT_EQ(destContacts.Subjects(), (std::vector<std::wstring>{L"list fails once", L"contact"}));
    ASSERT_EQ(made.size(), 4u);
    // The contact that fails once is saved once and dropped; the list that fails twice is tried
    // twice and still not kept, while the one that fails once is kept after its retry.
    EXPECT_EQ(made[0]->CallCount(6), 1) << "the contact's save is made once";
    EXPECT_EQ(made[2]->CallCount(6), 2);
    // Four items, and only the failed contact loses its step, giving 3.
    EXPECT_EQ(host.Count(L"stepit"), 3) << "only the failed contact gives no step";
    EXPECT_EQ(host.EventsStartingWith(L"log:").size(), 4u) << "every announcement stays";
}

TEST_F(ContactsCopy, AFolderWithoutCounterpartIsLoggedAsSkippedAndNothingIsAnnouncedAsSaved) {
    FakeFolder& work = source.top->Add(L"Work");
    Item(work, L"Ann", L"IPM.Contact");
    Item(work, L"mail", L"IPM.Note");
    Item(work, L"Team", L"IPM.DistList");
    Copy(L"\\\\Src\\Work");
    // All three items step first; the row's count covers the contact and the distribution list but
    // not the note.
    EXPECT_EQ(host.events, (std::vector<std::wstring>{L"stepit", L"stepit", L"stepit",
                                                      L"log:\\\\Src\\Work skipped: the new pst file has no folder "
                                                      L"\\\\New\\Work, 2 contact items not copied."}));
    EXPECT_EQ(dest.top->Child(L"Work"), nullptr) << "no folder is created";
    // Zero saves confirms nothing was copied anywhere.
    EXPECT_EQ(library.saves, 0);
}

TEST_F(ContactsCopy, AFolderWithoutCounterpartOrContactsWritesNothing) {
    Item(source.top->Add(L"Mail"), L"mail", L"IPM.Note");
    Copy(L"\\\\Src\\Mail");
    // With no contact items the skip row is not written at all.
    EXPECT_EQ(host.events, (std::vector<std::wstring>{L"stepit"}));
}

TEST_F(ContactsCopy, AnEmptyOrMissingSourceFolderTouchesNothing) {
    // Both calls share one fixture, so the events must stay empty after each: an empty Contacts
    // folder and a path that does not exist.
    for (const wchar_t* path : {L"\\\\Src\\Contacts", L"\\\\Src\\Nowhere"}) {
        Copy(path);
        EXPECT_TRUE(host.events.empty()) << path;
    }
}

TEST_F(ContactsCopy, StopEndsTheFolderAfterTheItemInHand) {
    for (int i = 1; i <= 4; ++i) Item(sourceContacts, L"c" + std::to_wstring(i), L"IPM.Contact");
    // Clearing m_bRunning during c2's save lets c2 finish and step, and no later item is copied.
    library.onSave = [this](FakeItem& saved) {
        if (saved.subject == L"c2") host.settings.m_bRunning = 0;
    };
    Copy();
    EXPECT_EQ(destContacts.Subjects(), (std::vector<std::wstring>{L"c1", L"c2"}));
    EXPECT_EQ(host.Count(L"stepit"), 2);
}

}  // namespace
