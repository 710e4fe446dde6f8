// Which end a run stopped by the user takes, in Merge and in Join: the aborted end only when the
// Stop left work undone; a Stop that comes once every item has been handled ends as completed.
#include "engine/mode_run_fixture.h"

namespace {

using Texts = std::vector<std::wstring>;

// Where the Stop lands: at the n-th pause of the run, or right after the item with this subject was
// saved. Two sources, profile attach on, pauses in order: first source's logoff (1, 2), second
// source's logoff (3, 4), profile session (5, 6), destination logoff (7, 8). Folders without items
// stand after the last folder with items of each source, as Outbox and Junk do in real mailboxes:
// those the Stop keeps the folder loop from reaching take nothing away; an empty folder before one
// with items does not hide that one. The second source's Deleted Items, excluded, holds an item.
struct StopPoint {
    const char* name;
    int atPause;           // 0: not at a pause
    const wchar_t* atSave; // null: not at a save
    bool completed;
    Texts secondNotes;     // what the new file holds of the second source ("Notes" is its only folder)
};

void PrintTo(const StopPoint& c, std::ostream* os) { *os << c.name; }

const StopPoint kStopPoints[] = {
    {"MidFolder", 0, L"a1", false, {}},
    {"AtTheLastItemOfAFolderWithAnotherFolderToGo", 0, L"a2", false, {}},
    {"BetweenTheSources", 2, nullptr, false, {}},
    {"MidTheLastFolderOfTheLastSource", 0, L"b1", false, {L"b1"}},
    {"AtTheLastItemOfTheLastSource", 0, L"b2", true, {L"b1", L"b2"}},
    {"AtTheLastSourcesLogoff", 3, nullptr, true, {L"b1", L"b2"}},
    {"AtTheProfileSession", 5, nullptr, true, {L"b1", L"b2"}},
    {"AtTheDestinationLogoff", 8, nullptr, true, {L"b1", L"b2"}},
};

class StoppedRun : public ModeRunFixture, public testing::WithParamInterface<std::tuple<int, StopPoint>> {
protected:
    StoppedRun() : ModeRunFixture(std::get<0>(GetParam()), L"new.pst") {
        host.settings.m_bAddToProfile = 1;
        host.settings.m_bExcludeDeletedItems = 1;
    }
    const StopPoint& Point() const { return std::get<1>(GetParam()); }
    // The folder of the new file that a source's folder went to.
    FakeFolder* Made(int source, const std::wstring& name) const {
        FakeFolder* top = NewStore()->top;
        if (std::get<0>(GetParam()) == MODE_JOIN) top = top->Child(source == 0 ? L"0_ONE.PST" : L"1_TWO.PST");
        return top ? top->Child(name) : nullptr;
    }
};

TEST_P(StoppedRun, EndsAbortedOnlyWhenTheStopLeftWorkUndone) {
    FakeStore& one = Source(L"C:\\one.pst", L"One");
    FakeFolder& inbox = one.top->Add(L"Inbox");
    inbox.AddItem(L"a1", L"1");
    inbox.AddItem(L"a2", L"2");
    one.top->Add(L"Outbox");
    one.top->Add(L"Work").AddItem(L"w", L"3");
    FakeStore& two = Source(L"C:\\two.pst", L"Two");
    two.top->Add(L"Deleted Items").AddItem(L"d", L"6");  // excluded, so never to be handled
    FakeFolder& notes = two.top->Add(L"Notes");
    notes.AddItem(L"b1", L"4");
    notes.AddItem(L"b2", L"5");
    two.top->Add(L"Outbox");
    two.top->Add(L"Junk").Add(L"Old");
    const StopPoint& point = Point();
    int pauses = 0;
    host.onEvent = [&](const std::wstring& event) {
        if (event == L"pause:2000" && ++pauses == point.atPause) host.settings.m_bRunning = 0;
    };
    library.onSave = [&](FakeItem& saved) {
        if (point.atSave && saved.subject == point.atSave) host.settings.m_bRunning = 0;
    };

    EXPECT_EQ(Run(), point.completed ? 1u : 0u);

    EXPECT_EQ(host.log[host.log.size() - 2], point.completed ? kRunCompletedRow : kRunAbortedRow);
    EXPECT_EQ(host.events[host.events.size() - 2],
              point.completed ? L"message:Merging process for selected PST files has been completed successfully."
                              : L"message:Saving process aborted.");
    FakeFolder* secondNotes = Made(1, L"Notes");
    EXPECT_EQ(secondNotes ? secondNotes->Subjects() : Texts{}, point.secondNotes);
    if (point.completed) {
        EXPECT_EQ(Made(0, L"Inbox")->Subjects(), (Texts{L"a1", L"a2"}));
        EXPECT_EQ(Made(0, L"Work")->Subjects(), (Texts{L"w"}));
        EXPECT_NE(Made(1, L"Outbox"), nullptr) << "the folders without items are mirrored all the same";
        EXPECT_NE(Made(1, L"Junk") ? Made(1, L"Junk")->Child(L"Old") : nullptr, nullptr);
    }
    EXPECT_EQ(library.attachments.size(), 1u) << "the attach step runs after a Stop too";
    EXPECT_EQ(host.Count(L"pause:2000"), point.secondNotes.empty() ? 6 : 8) << "every logoff reached still runs";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedRun, testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN), testing::ValuesIn(kStopPoints)),
    [](const testing::TestParamInfo<std::tuple<int, StopPoint>>& info) {
        return std::string(std::get<0>(info.param) == MODE_JOIN ? "Join_" : "Merge_") + std::get<1>(info.param).name;
    });

}  // namespace
