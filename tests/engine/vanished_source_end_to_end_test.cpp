// A listed source that is no longer a file when its turn comes, in Merge and Join runs through the
// real message-store layer (which would make a new, empty store at a path where no file is): the
// source is skipped by name, nothing appears at its path, and the other sources are merged. That
// holds also when the file goes in the window between the check of its path and the library's open;
// a store of the user's that was moved onto the path in that window is merged and left as it was,
// however its last write is dated.
#include "engine/end_to_end_fixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

namespace json = mailstore::json;
using Texts = std::vector<std::wstring>;

enum class EGone {
    DeletedBeforeTheRun,
    DeletedDuringTheRun,
    ReplacedByAFolder,
    DeletedBetweenCheckAndOpen,
    RenamedAwayBetweenCheckAndOpen,
};

struct GoneCase {
    const char* name;
    EGone how;
    const wchar_t* reason;
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

const GoneCase kGoneCases[] = {
    {"DeletedBeforeTheRun", EGone::DeletedBeforeTheRun, L" skipped: the file no longer exists."},
    {"DeletedDuringTheRun", EGone::DeletedDuringTheRun, L" skipped: the file no longer exists."},
    {"ReplacedByAFolder", EGone::ReplacedByAFolder, L" skipped: the path names a folder, not a file."},
    {"DeletedBetweenCheckAndOpen", EGone::DeletedBetweenCheckAndOpen, L" skipped: the file no longer exists."},
    {"RenamedAwayBetweenCheckAndOpen", EGone::RenamedAwayBetweenCheckAndOpen, L" skipped: the file no longer exists."},
};

std::string OneItemSource(const char* subject) {
    return std::string(R"({ "displayName": "S", "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [
        { "class": "IPM.Note", "subject": ")") + subject + R"(", "keyTextA": ")" + subject + R"(" } ] } ] })";
}

// True when the path names an empty folder.
bool IsEmptyFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    bool empty = true;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") empty = false;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return empty;
}

// Names in the folder of the path that the store layer gives its temporary files beside it.
Texts TempFilesBeside(const std::wstring& path) {
    Texts names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L".new-*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do names.push_back(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return names;
}

const char* ModeName(int mode) { return mode == MODE_JOIN ? "Join" : "Merge"; }

std::string OneModeTestName(const testing::TestParamInfo<int>& info) { return ModeName(info.param); }

const std::string kNoFile = "<no file>";

std::string BytesOrNoFile(const std::wstring& path) { return FileExists(path) ? ReadFileBytes(path) : kNoFile; }

// Deletes the file as Windows deletes now: its name goes at once, the file once its last handle is
// closed. (A plain DeleteFileW under Wine keeps the name until then, as Windows did before.)
void DeleteAtOnce(const std::wstring& path, const std::wstring& aside) {
    ASSERT_TRUE(MoveFileW(path.c_str(), aside.c_str()));
    ASSERT_TRUE(DeleteFileW(aside.c_str()));
}

// Runs the action right after the path's check has answered as the file system does, before the library's open.
void BetweenCheckAndOpen(CRecordingHost& host, const std::wstring& path, std::function<void()> action) {
    host.findSourcePath = [&host, path, action](const std::wstring& checked) {
        const ESourcePath found = host.CMergeHost::FindSourcePath(checked);
        if (checked == path) action();
        return found;
    };
}

class VanishedSource : public EndToEndRun, public testing::WithParamInterface<std::tuple<int, GoneCase>> {
protected:
    VanishedSource() : EndToEndRun(std::get<0>(GetParam())) { host.settings.m_strOutputName = L"new.pst"; }
    bool IsJoin() const { return std::get<0>(GetParam()) == MODE_JOIN; }
};

TEST_P(VanishedSource, IsSkippedByNameWithNothingMadeAtItsPathAndTheOthersAreMerged) {
    const GoneCase& c = std::get<1>(GetParam());
    const std::wstring one = MakeSource(L"one.pst", OneItemSource("One"));
    const std::wstring gone = MakeSource(L"gone.pst", OneItemSource("Gone"));
    const std::wstring three = MakeSource(L"three.pst", OneItemSource("Three"));
    const std::wstring movedAway = folder.File(L"moved-away.pst");
    const std::wstring deletedAside = folder.File(L"deleted-aside.pst");
    const std::string goneBytes = ReadFileBytes(gone);
    // The file was there when it was listed (its size is in the list) and is gone when its turn comes.
    switch (c.how) {
    case EGone::DeletedBeforeTheRun:
        ASSERT_TRUE(DeleteFileW(gone.c_str()));
        break;
    case EGone::ReplacedByAFolder:
        ASSERT_TRUE(DeleteFileW(gone.c_str()));
        ASSERT_TRUE(CreateDirectoryW(gone.c_str(), nullptr));
        break;
    case EGone::DeletedDuringTheRun:
        host.onLogRow = [&](const std::wstring& row) {
            if (row == one + L" processing completed...") {
                ASSERT_TRUE(DeleteFileW(gone.c_str()));
            }
        };
        break;
    case EGone::DeletedBetweenCheckAndOpen:
        BetweenCheckAndOpen(host, gone, [gone, deletedAside] { DeleteAtOnce(gone, deletedAside); });
        break;
    case EGone::RenamedAwayBetweenCheckAndOpen:
        BetweenCheckAndOpen(host, gone, [gone, movedAway] { ASSERT_TRUE(MoveFileW(gone.c_str(), movedAway.c_str())); });
        break;
    }
    const std::string oneBytes = ReadFileBytes(one), threeBytes = ReadFileBytes(three);

    ASSERT_EQ(Run(), 1u);

    if (c.how == EGone::ReplacedByAFolder)
        EXPECT_TRUE(IsEmptyFolder(gone)) << "nothing is made in the folder";
    else
        EXPECT_EQ(GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES) << "no new store at the path";
    EXPECT_EQ(TempFilesBeside(gone), Texts{}) << "nor a temporary file of one";
    EXPECT_TRUE(ReadFileBytes(one) == oneBytes && ReadFileBytes(three) == threeBytes) << "the others are unchanged";
    EXPECT_TRUE(BytesOrNoFile(movedAway) == (c.how == EGone::RenamedAwayBetweenCheckAndOpen ? goneBytes : kNoFile))
        << "a file moved away is unchanged";
    EXPECT_FALSE(FileExists(deletedAside)) << "a deleted file is gone";
    EXPECT_TRUE(LogHas(gone + c.reason));
    EXPECT_FALSE(LogHas(gone + L" processing completed..."));
    EXPECT_EQ(host.events[host.events.size() - 2],
              L"message:Merging process for selected PST files has been completed successfully.\n\n1 of the selected "
              L"PST files could not be read and were skipped; the report names them.");

    const json::Value made = DumpStore(NewPath());
    if (IsJoin()) {
        const Texts names = DumpFolderNames(&made);
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(Texts(names.end() - 3, names.end()), (Texts{L"0_ONE.PST", L"1_GONE.PST", L"2_THREE.PST"}));
        EXPECT_EQ(DumpFolderNames(DumpFolder(made, L"1_GONE.PST")), (Texts{})) << "its join folder stays empty";
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"0_ONE.PST/Inbox")), (Texts{L"One"}));
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"2_THREE.PST/Inbox")), (Texts{L"Three"}));
    } else {
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")), (Texts{L"One", L"Three"}));
    }
}

// Runs of one mode, Merge or Join.
class OneModeRun : public EndToEndRun, public testing::WithParamInterface<int> {
protected:
    OneModeRun() : EndToEndRun(GetParam()) { host.settings.m_strOutputName = L"new.pst"; }
};

// When the last write of a store moved onto a source path is dated: long before, as a store that is
// moved about was written; or just now, or hours ahead of the clock (a copy from a machine whose
// clock is ahead, or FAT's local times after a change of time zone), like a store the open made.
struct MovedInCase {
    const char* name;
    long long writtenSecondsFromNow;
};

void PrintTo(const MovedInCase& c, std::ostream* os) { *os << c.name; }

const MovedInCase kMovedInCases[] = {
    {"WrittenAnHourAgo", -3600},
    {"WrittenNow", 0},
    {"WrittenThreeHoursAhead", 3 * 3600},
};

// A store kept elsewhere and moved onto the path in the window, once the listed file was moved aside:
// the open finds an existing store there, so it is merged, and its file is left as it was.
class StoreMovedOntoSourcePath : public EndToEndRun,
                                 public testing::WithParamInterface<std::tuple<int, MovedInCase>> {
protected:
    StoreMovedOntoSourcePath() : EndToEndRun(std::get<0>(GetParam())) { host.settings.m_strOutputName = L"new.pst"; }
};

TEST_P(StoreMovedOntoSourcePath, BetweenCheckAndOpenIsMergedAndLeftAsItWas) {
    const long long writtenSecondsFromNow = std::get<1>(GetParam()).writtenSecondsFromNow;
    const std::wstring one = MakeSource(L"one.pst", OneItemSource("One"));
    const std::wstring path = MakeSource(L"two.pst", OneItemSource("Listed"));
    const std::wstring other = folder.File(L"elsewhere.pst");
    WriteTextFile(other + L".json", OneItemSource("Moved"));
    CToolResult make = RunMailstoreTool({L"make", other, other + L".json"});
    ASSERT_EQ(make.exitCode, 0u) << make.err;
    const std::string otherBytes = ReadFileBytes(other);
    const std::wstring listedAside = folder.File(L"listed-aside.pst");
    BetweenCheckAndOpen(host, path, [other, path, listedAside, writtenSecondsFromNow] {
        ASSERT_TRUE(MoveFileW(path.c_str(), listedAside.c_str()));
        SetWrittenSecondsFromNow(other, writtenSecondsFromNow);
        ASSERT_TRUE(MoveFileW(other.c_str(), path.c_str()));
    });

    ASSERT_EQ(Run(), 1u);

    EXPECT_TRUE(BytesOrNoFile(path) == otherBytes) << "the moved store is left as it was";
    EXPECT_TRUE(LogHas(path + L" processing completed..."));
    EXPECT_EQ(host.events[host.events.size() - 2],
              L"message:Merging process for selected PST files has been completed successfully.");
    const json::Value made = DumpStore(NewPath());
    if (std::get<0>(GetParam()) == MODE_JOIN) {
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"0_ONE.PST/Inbox")), (Texts{L"One"}));
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"1_TWO.PST/Inbox")), (Texts{L"Moved"}));
    } else {
        EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")), (Texts{L"One", L"Moved"}));
    }
}

// A file deleted in the window where its name stays until the check's handle lets it go (Wine; and
// Windows before its deletion made names go at once): the library finds it still there, and what
// holds wherever names go is that nothing is made at the path, which is empty once the run is over.
class DeletedWithItsNameKept : public OneModeRun {};

TEST_P(DeletedWithItsNameKept, BetweenCheckAndOpenLeavesNothingAtThePath) {
    const std::wstring one = MakeSource(L"one.pst", OneItemSource("One"));
    const std::wstring gone = MakeSource(L"gone.pst", OneItemSource("Gone"));
    const std::string oneBytes = ReadFileBytes(one);
    BetweenCheckAndOpen(host, gone, [gone] { ASSERT_TRUE(DeleteFileW(gone.c_str())); });

    ASSERT_EQ(Run(), 1u);

    EXPECT_FALSE(FileExists(gone));
    EXPECT_EQ(TempFilesBeside(gone), Texts{});
    EXPECT_TRUE(ReadFileBytes(one) == oneBytes);
    const json::Value made = DumpStore(NewPath());
    EXPECT_THAT(DumpSubjects(DumpFolder(made, GetParam() == MODE_JOIN ? L"0_ONE.PST/Inbox" : L"Inbox")),
                testing::Contains(L"One"));
}

// A store that the open made where the file went, held by someone who shares no deletion when the
// run would remove it: the report says so by its path, and the rest of the run is as when it goes.
class MadeStoreThatCannotBeRemoved : public OneModeRun {};

TEST_P(MadeStoreThatCannotBeRemoved, IsNamedInTheReportAndTheRunEndsAsWhenItGoes) {
    const std::wstring one = MakeSource(L"one.pst", OneItemSource("One"));
    const std::wstring gone = MakeSource(L"gone.pst", OneItemSource("Gone"));
    const std::wstring deletedAside = folder.File(L"deleted-aside.pst");
    BetweenCheckAndOpen(host, gone, [gone, deletedAside] { DeleteAtOnce(gone, deletedAside); });
    HANDLE holder = INVALID_HANDLE_VALUE;
    host.onLogRow = [&](const std::wstring& row) {
        if (row == gone + L" skipped: the file no longer exists.")
            holder = CreateFileW(gone.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 0, nullptr);
    };

    ASSERT_EQ(Run(), 1u);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << "the open made a store at the path";
    CloseHandle(holder);

    EXPECT_TRUE(LogHas(gone + L" was made by the library's open and could not be removed."));
    const json::Value left = DumpStore(gone);
    EXPECT_EQ(DumpFolderNames(&left),
              (Texts{L"Deleted Items", L"Inbox", L"Outbox", L"Sent Items", L"Drafts", L"Calendar", L"Contacts",
                     L"Journal", L"Notes", L"Tasks"}))
        << "the new store is left as the open made it";
    EXPECT_EQ(host.events[host.events.size() - 2],
              L"message:Merging process for selected PST files has been completed successfully.\n\n1 of the selected "
              L"PST files could not be read and were skipped; the report names them.");
}

INSTANTIATE_TEST_SUITE_P(Modes, DeletedWithItsNameKept, testing::Values(MODE_MERGE, MODE_JOIN), OneModeTestName);

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreMovedOntoSourcePath,
    testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN), testing::ValuesIn(kMovedInCases)),
    [](const testing::TestParamInfo<std::tuple<int, MovedInCase>>& info) {
        return std::string(ModeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Modes, MadeStoreThatCannotBeRemoved, testing::Values(MODE_MERGE, MODE_JOIN),
                         OneModeTestName);

INSTANTIATE_TEST_SUITE_P(
    Cases, VanishedSource, testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN), testing::ValuesIn(kGoneCases)),
    [](const testing::TestParamInfo<std::tuple<int, GoneCase>>& info) {
        return std::string(ModeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
