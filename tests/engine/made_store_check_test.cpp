// The proof that a store holds nothing of anybody's, on which alone the file of a source path is
// removed: only a store holding what a new one holds passes, and a read that fails proves nothing.
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "engine/made_store_check.h"

namespace {

// There are ten names, matched case-sensitively, as AStandardNameInAnotherCase shows.
const wchar_t* const kStandardFolders[] = {L"Deleted Items", L"Inbox",    L"Outbox",  L"Sent Items", L"Drafts",
                                           L"Calendar",      L"Contacts", L"Journal", L"Notes",      L"Tasks"};

void AddStandardFolders(FakeStore& store) {
    for (const wchar_t* name : kStandardFolders) store.top->Add(name);
}

// Each case pairs a way of filling a fresh store with whether the check must pass it.
struct ContentCase {
    const char* name;
    void (*fill)(FakeStore&);
    bool asNew;
};

// PrintTo makes failure messages show the case name instead of raw bytes.
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

// Only an empty top folder whose subfolders are distinct, empty standard folders with no
// subfolders of their own passes. Any extra item or folder, a duplicate, or a wrong case fails.
const ContentCase kContentCases[] = {
    {"NoFolders", [](FakeStore&) {}, true},
    {"TheStandardFolders", AddStandardFolders, true},
    {"SomeStandardFolders",
     [](FakeStore& s) {
         s.top->Add(L"Tasks");
         s.top->Add(L"Inbox");
     },
     true},
    {"AnItemInTheTopFolder",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->AddItem(L"kept");
     },
     false},
    {"AnItemInAStandardFolder",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->Child(L"Tasks")->AddItem(L"kept");
     },
     false},
    {"AnotherFolder",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->Add(L"Work");
     },
     false},
    {"AStandardNameInAnotherCase", [](FakeStore& s) { s.top->Add(L"inbox"); }, false},
    {"AStandardFolderTwice",
     [](FakeStore& s) {
         s.top->Add(L"Inbox");
         s.top->Add(L"Inbox");
     },
     false},
    {"AFolderBelowAStandardFolder",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->Child(L"Inbox")->Add(L"Old");
     },
     false},
    // Reads that fail: the wrappers would give an empty result for each, which looks like nothing held.
    {"TheTopFolderCannotBeRead",
     [](FakeStore& s) { s.FailAlways(0x68); },
     false},
    {"TheTopFoldersItemsCannotBeRead",
     [](FakeStore& s) { s.top->FailAlways(0x11); },
     false},
    {"AReadThatFailsOnceIsNotMadeAgain",
     [](FakeStore& s) {
         AddStandardFolders(s);
         // The read fails just once, so a retry would succeed. The check must still fail.
         s.top->FailNext(0x11, 1);
     },
     false},
    {"ASubfolderCannotBeFetched",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->subfoldersFail = true;
     },
     false},
    {"AFoldersNameCannotBeRead",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->Child(L"Inbox")->FailAlways(0);
     },
     false},
    {"AFoldersItemsCannotBeRead",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->Child(L"Drafts")->FailAlways(0x11);
     },
     false},
    {"AFoldersSubfoldersCannotBeRead",
     [](FakeStore& s) {
         AddStandardFolders(s);
         s.top->Child(L"Notes")->FailAlways(0x12);
     },
     false},
};

// The fixture supplies the fake library through EngineFixture and one ContentCase per instance.
class MadeStoreCheck : public EngineFixture, public testing::WithParamInterface<ContentCase> {};

// Each case fills a fresh store at the same path, and the check reads it through Hold.
TEST_P(MadeStoreCheck, PassesOnlyAStoreHoldingWhatANewOneHolds) {
    const ContentCase& c = GetParam();
    FakeStore& store = library.AddFile(L"C:\\made.pst", L"Made");
    c.fill(store);
    EXPECT_EQ(HoldsOnlyWhatANewStoreHolds(Hold(&store)), c.asNew);
}

// The case name becomes the test name suffix, so each name must use only letters, digits or
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, MadeStoreCheck, testing::ValuesIn(kContentCases),
                         [](const testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

// An empty driver stands for no store at all, and the check must fail on it.
TEST(MadeStoreCheckOfNoStore, ProvesNothing) { EXPECT_FALSE(HoldsOnlyWhatANewStoreHolds(CDispatchDriver())); }

}  // namespace
