// A source whose file is moved away right after its path's check, so that the library's open makes a
// new, empty store at its path, in Merge and Join runs of three sources through the real
// message-store layer. The store proves new and the source is skipped as vanished, but the store's
// removal waits for the run's next pause, after the whole copy of the next source. Someone who saves
// an item into it meanwhile, through another session of the library, keeps it: it is left with the
// item, and the report says why. So does one who saves an item into it right after the open, before
// the proof, which reads the store as the open found it and so still proves it new. A store that
// nobody touched goes.
#include <algorithm>

#include "engine/com_apartment.h"
#include "engine/rdo_wrappers.h"
#include "engine/source_window.h"
#include "frame/dispatch_variant.h"

namespace {

namespace json = mailstore::json;
using Texts = std::vector<std::wstring>;

const wchar_t kCopyRow[] = L"Copying emails item from source file to destination pst file.";

// What someone else does with the store at the path before its removal: while the next source is
// copied, or before that, right after the open.
enum class EMeanwhile {
    Nothing,
    SavesAnItemBeforeTheProof,  // and logs off, right after the watch's first look after the open
    SavesAnItemAndLogsOff,
    SavesAnItemAndStaysLoggedOn,  // until that source's end, after the pause at which it would go
};

struct MeanwhileCase {
    const char* name;
    EMeanwhile what;
};

void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.name; }

const MeanwhileCase kMeanwhileCases[] = {
    {"Nothing", EMeanwhile::Nothing},
    {"AnItemIsSavedBetweenTheOpenAndTheProof", EMeanwhile::SavesAnItemBeforeTheProof},
    {"AnItemIsSavedAndItsSessionLogsOff", EMeanwhile::SavesAnItemAndLogsOff},
    {"AnItemIsSavedAndItsSessionStaysLoggedOn", EMeanwhile::SavesAnItemAndStaysLoggedOn},
};

// Another program's session of the library, which saves a mail into the Inbox of a store.
class COtherSession {
public:
    void SaveAMail(const std::wstring& path) {
        ASSERT_TRUE(m_session.CreateDispatch(L"Redemption.RDOSession"));
        const CDispatchVariant missing = CDispatchVariant::Missing();
        const CDispatchVariant inboxName = CDispatchVariant::Text(L"Inbox");
        const CDispatchVariant mailClass = CDispatchVariant::Text(L"IPM.Note");
        CDispatchDriver store(
            SessionOpenPstStore(m_session, path, missing.Ptr(), missing.Ptr(), missing.Ptr(), missing.Ptr()));
        CDispatchDriver inbox(SubfolderListEntry(FolderSubfolderList(StoreTopFolder(store)), inboxName.Ptr()));
        CDispatchDriver mail(ItemListCreate(FolderItemList(inbox), mailClass.Ptr()));
        ASSERT_FALSE(mail.IsEmpty());
        ItemCommit(mail);
    }
    void LogOff() {
        if (m_session.IsEmpty()) return;
        SessionEnd(m_session);
        m_session.ReleaseDispatch();
    }

private:
    CDispatchDriver m_session;
};

class MadeStoreWrittenBeforeItsRemoval : public EndToEndRun,
                                         public testing::WithParamInterface<std::tuple<int, MeanwhileCase>> {
protected:
    MadeStoreWrittenBeforeItsRemoval() : EndToEndRun(std::get<0>(GetParam())) {
        host.settings.m_strOutputName = L"new.pst";
    }
    // From the test's start to its end, so that the test's own session may outlast the run's apartment.
    ComApartment apartment;
    COtherSession other;  // let go of before the apartment
};

TEST_P(MadeStoreWrittenBeforeItsRemoval, IsKeptWithWhatWasSavedAndTheReportSaysWhy) {
    const EMeanwhile what = std::get<1>(GetParam()).what;
    const std::wstring one = MakeSource(L"one.pst", OneItemSource("One"));
    const std::wstring two = MakeSource(L"two.pst", OneItemSource("Two"));
    const std::wstring three = MakeSource(L"three.pst", OneItemSource("Three"));
    const std::wstring movedAway = folder.File(L"moved-away.pst");
    const std::string twoBytes = ReadFileBytes(two);
    BetweenCheckAndOpen(host, two, [two, movedAway] { ASSERT_TRUE(MoveFileW(two.c_str(), movedAway.c_str())); });
    if (what == EMeanwhile::SavesAnItemBeforeTheProof) {
        host.findSourceAfterOpen = [&](const std::wstring& path) {
            const ESourceAfterOpen found = host.CMergeHost::FindSourceAfterOpen(path);
            if (path == two) {
                other.SaveAMail(two);
                other.LogOff();
            }
            return found;
        };
    }
    bool copyingThree = false, storeWaitedForThreesCopy = false;
    host.onLogRow = [&](const std::wstring& row) {
        if (row == three + L" is processing...") copyingThree = true;
        if (copyingThree && row == kCopyRow) {
            storeWaitedForThreesCopy = FileExists(two);
            if (what == EMeanwhile::Nothing || what == EMeanwhile::SavesAnItemBeforeTheProof) return;
            other.SaveAMail(two);
            if (what == EMeanwhile::SavesAnItemAndLogsOff) other.LogOff();
        }
        if (row == three + L" processing completed...") other.LogOff();
    };

    ASSERT_EQ(Run(), 1u);

    EXPECT_TRUE(storeWaitedForThreesCopy) << "the open made a store at two's path, not yet removed";
    const std::wstring keptRow =
        two + L" was made by the library's open and was kept, since it changed after it was made.";
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), keptRow), what == EMeanwhile::Nothing ? 0 : 1);
    EXPECT_FALSE(LogHas(two + L" was made by the library's open and could not be removed."));
    if (what == EMeanwhile::Nothing) {
        EXPECT_FALSE(FileExists(two)) << "a made store that nobody touched goes";
    } else {
        const json::Value kept = DumpStore(two);
        EXPECT_EQ(DumpItemTexts(DumpFolder(kept, L"Inbox"), L"class"), Texts{L"IPM.Note"}) << "with the saved item";
    }
    // As for any vanished source.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), two + L" skipped: the file no longer exists."), 1);
    EXPECT_FALSE(LogHas(two + L" processing completed..."));
    EXPECT_EQ(host.events[host.events.size() - 2], kCompletedWithOneSkippedEvent);
    EXPECT_TRUE(ReadFileBytes(movedAway) == twoBytes) << "the file moved away is unchanged";
    const json::Value made = DumpStore(NewPath());
    if (std::get<0>(GetParam()) == MODE_JOIN) {
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"0_ONE.PST/Inbox")), (Texts{L"One"}));
        EXPECT_EQ(DumpFolderNames(DumpFolder(made, L"1_TWO.PST")), (Texts{}));
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"2_THREE.PST/Inbox")), (Texts{L"Three"}));
    } else {
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")), (Texts{L"One", L"Three"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MadeStoreWrittenBeforeItsRemoval,
    testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN), testing::ValuesIn(kMeanwhileCases)),
    [](const testing::TestParamInfo<std::tuple<int, MeanwhileCase>>& info) {
        return std::string(ModeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
