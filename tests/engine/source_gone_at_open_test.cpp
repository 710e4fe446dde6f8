// A source whose file was gone when the library's open returned, whether or not the open made a new
// store in its place, in Merge and Join runs against the in-memory library: it is skipped exactly as
// a source missing at its check, and what the open made is deleted once its session has logged off.
#include "engine/mode_run_fixture.h"

namespace {

using Texts = std::vector<std::wstring>;

const std::wstring kMissing = L"C:\\missing.pst";
const std::wstring kGone = L"C:\\gone.pst";
const std::wstring kOne = L"C:\\one.pst";

class SourceGoneAtOpen : public ModeRunFixture,
                         public testing::WithParamInterface<std::tuple<int, ESourceAfterOpen>> {
protected:
    SourceGoneAtOpen() : ModeRunFixture(std::get<0>(GetParam()), L"new.pst") {}
    bool IsJoin() const { return std::get<0>(GetParam()) == MODE_JOIN; }
    std::wstring FileStatus(const std::wstring& path) const {
        return L"file:" + path + (IsJoin() ? L" is processing..." : L" is processing.");
    }
};

// The texts with every "missing" in them read as "gone".
Texts AsGone(Texts texts) {
    for (std::wstring& text : texts)
        for (size_t at; (at = text.find(L"missing")) != std::wstring::npos;) text.replace(at, 7, L"gone");
    return texts;
}

TEST_P(SourceGoneAtOpen, IsSkippedAsOneMissingAtItsCheckAndWhatTheOpenMadeGoesAfterTheLogoff) {
    const ESourceAfterOpen after = std::get<1>(GetParam());
    host.sources.rows.push_back({kMissing, L"1024"});
    Source(kGone, L"Gone").top->Add(L"Inbox").AddItem(L"g", L"1");
    Source(kOne, L"One").top->Add(L"Inbox").AddItem(L"o", L"2");
    host.findSourceAfterOpen = [after](const std::wstring& path) {
        return path == kGone ? after : ESourceAfterOpen::Kept;
    };
    Texts deleted;
    bool loggedOffBefore = false;
    host.deleteSourceMadeByOpen = [&](const std::wstring& path) {
        deleted.push_back(path);
        const std::vector<FakeCall>& calls = library.sessions.front()->Calls();
        loggedOffBefore = !calls.empty() && calls.back().id == 0x12;
    };

    EXPECT_EQ(Run(), 1u);

    const Texts missingEvents = EventsBetween(FileStatus(kMissing), FileStatus(kGone));
    ASSERT_FALSE(missingEvents.empty());
    EXPECT_EQ(EventsBetween(FileStatus(kGone), FileStatus(kOne)), AsGone(missingEvents));
    EXPECT_TRUE(LogHas(kGone + L" skipped: the file no longer exists."));
    EXPECT_EQ(host.events[host.events.size() - 2],
              L"message:Merging process for selected PST files has been completed successfully.\n\n2 of the selected "
              L"PST files could not be read and were skipped; the report names them.");
    EXPECT_EQ(deleted, after == ESourceAfterOpen::Made ? Texts{kGone} : Texts{});
    if (after == ESourceAfterOpen::Made) {
        EXPECT_TRUE(loggedOffBefore) << "the library has let go of the file";
    }

    if (IsJoin()) {
        EXPECT_EQ(NewTopFolderNames(), (Texts{L"0_MISSING.PST", L"1_GONE.PST", L"2_ONE.PST"}));
        EXPECT_TRUE(NewStore()->top->Child(L"1_GONE.PST")->children.empty());
        EXPECT_EQ(NewStore()->top->Child(L"2_ONE.PST")->Child(L"Inbox")->Subjects(), Texts{L"o"});
    } else {
        EXPECT_EQ(NewStore()->top->Child(L"Inbox")->Subjects(), Texts{L"o"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceGoneAtOpen,
    testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN),
                     testing::Values(ESourceAfterOpen::Gone, ESourceAfterOpen::Made)),
    [](const testing::TestParamInfo<std::tuple<int, ESourceAfterOpen>>& info) {
        return std::string(std::get<0>(info.param) == MODE_JOIN ? "Join_" : "Merge_") +
               (std::get<1>(info.param) == ESourceAfterOpen::Made ? "MadeByTheOpen" : "NoFile");
    });

}  // namespace
