// A listed source that is no longer a file when its turn comes, in Merge and Join runs through the
// real message-store layer (which would make a new, empty store at a path where no file is): the
// source is skipped by name, nothing appears at its path, and the other sources are merged. That
// holds also when the file goes in the window between the check of its path and the library's open;
// a store of the user's that was moved onto the path in that window is merged and left as it was,
// however its last write is dated, unless it was written in the window and holds nothing that a new
// store does not hold.
#include <gmock/gmock.h>

#include "engine/source_window.h"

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

const std::string kNoFile = "<no file>";

std::string BytesOrNoFile(const std::wstring& path) { return FileExists(path) ? ReadFileBytes(path) : kNoFile; }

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
    EXPECT_EQ(host.events[host.events.size() - 2], kCompletedWithOneSkippedEvent);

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

// The file at the path after the open, by when it was last written, what its store holds and
// whether it is the checked file. Another file is a store of the user's kept elsewhere and moved onto
// the path once the listed file was moved aside; its last write may be dated long before (as a store
// moved about was written), just now, or hours ahead of the clock (a copy from a machine whose clock
// is ahead, or FAT's local times after a change of time zone). Only another file written in the
// open's window may be the open's, and only such a one whose store holds nothing of anybody's goes;
// every other is merged as the source and left as it was.
enum class EWritten { AnHourAgo, Now, ThreeHoursAhead };
enum class EContent { Nothing, AnItem, AFolderOfItsOwn };
enum class EIdentity { TheCheckedFile, AnotherFile };

const long long kWrittenSecondsFromNow[] = {-3600, 0, 3 * 3600};
const char* const kWrittenNames[] = {"WrittenAnHourAgo", "WrittenNow", "WrittenThreeHoursAhead"};
const char* const kContentNames[] = {"HoldingNothing", "HoldingAnItem", "HoldingAFolderOfItsOwn"};
const char* const kIdentityNames[] = {"TheCheckedFile", "AnotherFile"};

std::string Description(EContent content) {
    switch (content) {
    case EContent::Nothing:
        break;
    case EContent::AnItem:
        return OneItemSource("Found");
    case EContent::AFolderOfItsOwn:
        return R"({ "displayName": "S", "folders": [ { "name": "Inbox", "class": "IPF.Note",
            "folders": [ { "name": "Projects", "class": "IPF.Note" } ] } ] })";
    }
    return R"({ "displayName": "S" })";
}

using FoundCase = std::tuple<int, EWritten, EContent, EIdentity>;

std::string FoundCaseName(const FoundCase& c) {
    const auto [mode, written, content, identity] = c;
    return std::string(ModeName(mode)) + "_" + kIdentityNames[int(identity)] + "_" + kWrittenNames[int(written)] +
           "_" + kContentNames[int(content)];
}

class FoundAfterOpen : public EndToEndRun, public testing::WithParamInterface<FoundCase> {
protected:
    FoundAfterOpen() : EndToEndRun(std::get<0>(GetParam())) { host.settings.m_strOutputName = L"new.pst"; }
};

TEST_P(FoundAfterOpen, IsRemovedOnlyWhenAnotherFileWrittenInTheWindowHoldsNothing) {
    const auto [mode, written, content, identity] = GetParam();
    const std::wstring one = MakeSource(L"one.pst", OneItemSource("One"));
    const bool another = identity == EIdentity::AnotherFile;
    const std::wstring path = MakeSource(L"two.pst", another ? OneItemSource("Listed") : Description(content));
    // The file that stands at the path when the library opens it.
    const std::wstring found = another ? folder.File(L"elsewhere.pst") : path;
    if (another) {
        WriteTextFile(found + L".json", Description(content));
        CToolResult make = RunMailstoreTool({L"make", found, found + L".json"});
        ASSERT_EQ(make.exitCode, 0u) << make.err;
    }
    const std::string foundBytes = ReadFileBytes(found);
    const std::wstring listedAside = folder.File(L"listed-aside.pst");
    const long long seconds = kWrittenSecondsFromNow[int(written)];
    BetweenCheckAndOpen(host, path, [another, found, path, listedAside, seconds] {
        if (!another) {
            SetWrittenSecondsFromNow(path, seconds);
            return;
        }
        ASSERT_TRUE(MoveFileW(path.c_str(), listedAside.c_str()));
        SetWrittenSecondsFromNow(found, seconds);
        ASSERT_TRUE(MoveFileW(found.c_str(), path.c_str()));
    });

    ASSERT_EQ(Run(), 1u);

    const json::Value made = DumpStore(NewPath());
    const bool join = mode == MODE_JOIN;
    if (another && written == EWritten::Now && content == EContent::Nothing) {
        EXPECT_FALSE(FileExists(path)) << "what may be the open's store and holds nothing goes";
        EXPECT_TRUE(LogHas(path + L" skipped: the file no longer exists."));
        EXPECT_EQ(host.events[host.events.size() - 2], kCompletedWithOneSkippedEvent);
        EXPECT_EQ(DumpFolderNames(DumpFolder(made, join ? L"1_TWO.PST" : L"Inbox")), Texts{});
        if (!join) {
            EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")), Texts{L"One"});
        }
    } else {
        EXPECT_TRUE(BytesOrNoFile(path) == foundBytes) << "the file at the path is left as it was";
        EXPECT_TRUE(LogHas(path + L" processing completed..."));
        EXPECT_EQ(host.events[host.events.size() - 2], kCompletedEvent);
        const Texts subjects = content == EContent::AnItem ? Texts{L"Found"} : Texts{};
        EXPECT_EQ(DumpFolderNames(DumpFolder(made, join ? L"1_TWO.PST/Inbox" : L"Inbox")),
                  content == EContent::AFolderOfItsOwn ? Texts{L"Projects"} : Texts{});
        if (join) {
            EXPECT_EQ(DumpSubjects(DumpFolder(made, L"1_TWO.PST/Inbox")), subjects);
        } else {
            Texts merged{L"One"};
            merged.insert(merged.end(), subjects.begin(), subjects.end());
            EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")), merged);
        }
    }
    if (another) {
        EXPECT_NE(BytesOrNoFile(listedAside), kNoFile) << "the listed file moved aside is left";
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
    EXPECT_EQ(host.events[host.events.size() - 2], kCompletedWithOneSkippedEvent);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeletedWithItsNameKept, testing::Values(MODE_MERGE, MODE_JOIN), OneModeTestName);

INSTANTIATE_TEST_SUITE_P(
    Cases, FoundAfterOpen,
    testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN),
                     testing::Values(EWritten::AnHourAgo, EWritten::Now, EWritten::ThreeHoursAhead),
                     testing::Values(EContent::Nothing, EContent::AnItem, EContent::AFolderOfItsOwn),
                     testing::Values(EIdentity::TheCheckedFile, EIdentity::AnotherFile)),
    [](const testing::TestParamInfo<FoundCase>& info) { return FoundCaseName(info.param); });

INSTANTIATE_TEST_SUITE_P(Modes, MadeStoreThatCannotBeRemoved, testing::Values(MODE_MERGE, MODE_JOIN),
                         OneModeTestName);

INSTANTIATE_TEST_SUITE_P(
    Cases, VanishedSource, testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN), testing::ValuesIn(kGoneCases)),
    [](const testing::TestParamInfo<std::tuple<int, GoneCase>>& info) {
        return std::string(ModeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
