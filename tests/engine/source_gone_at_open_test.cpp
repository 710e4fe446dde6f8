// A source whose file was gone when the library's open returned, whether or not the open made a new
// store in its place, in Merge and Join runs against the in-memory library: it is skipped exactly as
// a source missing at its check, and what the open made is deleted at the run's first pause after
// its session has logged off. A new file at the path whose store holds something is the user's: it
// is read as the source, exactly as a kept one.
#include "engine/mode_run_fixture.h"

namespace {

using Texts = std::vector<std::wstring>;

const std::wstring kMissing = L"C:\\missing.pst";
const std::wstring kGone = L"C:\\gone.pst";
const std::wstring kOne = L"C:\\one.pst";

// The host's file status line for a source of a run of the mode.
std::wstring FileStatusEvent(int mode, const std::wstring& path) {
    return L"file:" + path + (mode == MODE_JOIN ? L" is processing..." : L" is processing.");
}

class SourceGoneAtOpen : public ModeRunFixture,
                         public testing::WithParamInterface<std::tuple<int, ESourceAfterOpen>> {
protected:
    SourceGoneAtOpen() : ModeRunFixture(std::get<0>(GetParam()), L"new.pst") {}
    bool IsJoin() const { return std::get<0>(GetParam()) == MODE_JOIN; }
    std::wstring FileStatus(const std::wstring& path) const { return FileStatusEvent(std::get<0>(GetParam()), path); }
};

// The texts with every "missing" in them read as "gone".
Texts AsGone(Texts texts) {
    for (std::wstring& text : texts)
        for (size_t at; (at = text.find(L"missing")) != std::wstring::npos;) text.replace(at, 7, L"gone");
    return texts;
}

// True when the session was logged off after its last open of the path.
bool LoggedOffSinceItsOpen(const CFakeDispatch& session, const std::wstring& path) {
    const std::vector<FakeCall>& calls = session.Calls();
    auto open = std::find_if(calls.rbegin(), calls.rend(), [&path](const FakeCall& call) {
        return call.id == 0x6002001F && !call.args.empty() && call.args[0].text == path;
    });
    return open != calls.rend() &&
           std::any_of(calls.rbegin(), open, [](const FakeCall& call) { return call.id == 0x12; });
}

TEST_P(SourceGoneAtOpen, IsSkippedAsOneMissingAtItsCheckAndWhatTheOpenMadeGoesAtThePauseAfterTheLogoff) {
    const ESourceAfterOpen after = std::get<1>(GetParam());
    host.sources.rows.push_back({kMissing, L"1024"});
    // A store that the open made holds what a new one holds; a file that went may have held anything.
    FakeFolder& goneInbox = Source(kGone, L"Gone").top->Add(L"Inbox");
    if (after == ESourceAfterOpen::Gone) goneInbox.AddItem(L"g", L"1");
    Source(kOne, L"One").top->Add(L"Inbox").AddItem(L"o", L"2");
    host.findSourceAfterOpen = [after](const std::wstring& path) {
        return path == kGone ? after : ESourceAfterOpen::Kept;
    };
    Texts deleted;
    bool loggedOffBefore = false;
    host.deleteSourceMadeByOpen = [&](const std::wstring& path) {
        deleted.push_back(path);
        host.events.push_back(L"delete:" + path);
        loggedOffBefore = LoggedOffSinceItsOpen(*library.sessions.front(), path);
        return EMadeRemoval::Done;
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
        const auto skipRow = std::find(host.events.begin(), host.events.end(),
                                       L"log:" + kGone + L" skipped: the file no longer exists.");
        const auto deletion = std::find(skipRow, host.events.end(), L"delete:" + kGone);
        ASSERT_NE(deletion, host.events.end());
        EXPECT_EQ(std::count(skipRow, deletion, L"pause:2000"), 2)
            << "the pause before the skipped source's logoff, then the next one";
        EXPECT_EQ(*(deletion - 1), L"pause:2000");
    }

    if (IsJoin()) {
        EXPECT_EQ(NewTopFolderNames(), (Texts{L"0_MISSING.PST", L"1_GONE.PST", L"2_ONE.PST"}));
        EXPECT_TRUE(NewStore()->top->Child(L"1_GONE.PST")->children.empty());
        EXPECT_EQ(NewStore()->top->Child(L"2_ONE.PST")->Child(L"Inbox")->Subjects(), Texts{L"o"});
    } else {
        EXPECT_EQ(NewStore()->top->Child(L"Inbox")->Subjects(), Texts{L"o"});
    }
}

// The calls made on a session, each as its member and its text arguments.
Texts CallTexts(const CFakeDispatch& session) {
    Texts texts;
    for (const FakeCall& call : session.Calls()) {
        std::wstring text = std::to_wstring(call.id) + L":" + std::to_wstring(call.kind);
        for (const FakeArg& arg : call.args) text += L"," + (arg.IsMissing() ? L"missing" : arg.text);
        texts.push_back(text);
    }
    return texts;
}

class NewFileHoldingSomething : public ModeRunFixture, public testing::WithParamInterface<int> {
protected:
    NewFileHoldingSomething() : ModeRunFixture(GetParam(), L"new.pst") {}
};

// What a run shows of one source: its host calls, and the calls made on the run's source session.
struct SourceTrace {
    Texts events;
    Texts sessionCalls;
};

TEST_P(NewFileHoldingSomething, IsReadAsTheSourceExactlyAsAKeptFileIsAndLeftAsItIs) {
    Source(kGone, L"Gone").top->Add(L"Inbox").AddItem(L"g", L"1");
    Source(kOne, L"One").top->Add(L"Inbox").AddItem(L"o", L"2");
    ESourceAfterOpen answer = ESourceAfterOpen::Kept;
    host.findSourceAfterOpen = [&answer](const std::wstring& path) {
        return path == kGone ? answer : ESourceAfterOpen::Kept;
    };
    Texts deleted;
    host.deleteSourceMadeByOpen = [&deleted](const std::wstring& path) {
        deleted.push_back(path);
        return EMadeRemoval::Done;
    };
    const std::wstring goneStatus = FileStatusEvent(GetParam(), kGone), oneStatus = FileStatusEvent(GetParam(), kOne);
    // Each run makes a new file of its own, as the first one's would hold the item already.
    auto traceOfARun = [&](const wchar_t* newName) {
        host.settings.m_strOutputName = newName;
        host.events.clear();
        host.log.clear();
        const size_t sourceSession = library.sessions.size();
        EXPECT_EQ(Run(), 1u);
        return SourceTrace{EventsBetween(goneStatus, oneStatus), CallTexts(*library.sessions.at(sourceSession))};
    };

    const SourceTrace kept = traceOfARun(L"kept.pst");
    answer = ESourceAfterOpen::Made;
    const SourceTrace made = traceOfARun(L"made.pst");

    ASSERT_FALSE(kept.events.empty());
    EXPECT_EQ(made.events, kept.events);
    EXPECT_EQ(made.sessionCalls, kept.sessionCalls);
    EXPECT_TRUE(LogHas(kGone + L" processing completed..."));
    EXPECT_EQ(deleted, Texts{});
    EXPECT_EQ(library.File(kGone)->top->Child(L"Inbox")->Subjects(), Texts{L"g"});
}

INSTANTIATE_TEST_SUITE_P(Modes, NewFileHoldingSomething, testing::Values(MODE_MERGE, MODE_JOIN),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == MODE_JOIN ? "Join" : "Merge");
                         });

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceGoneAtOpen,
    testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN),
                     testing::Values(ESourceAfterOpen::Gone, ESourceAfterOpen::Made)),
    [](const testing::TestParamInfo<std::tuple<int, ESourceAfterOpen>>& info) {
        return std::string(std::get<0>(info.param) == MODE_JOIN ? "Join_" : "Merge_") +
               (std::get<1>(info.param) == ESourceAfterOpen::Made ? "MadeByTheOpen" : "NoFile");
    });

}  // namespace
