// The file system's side of a source's open: what the check holds must keep no one from opening,
// moving or deleting the file, and what the open left at the path is told apart, so that only a file
// the open made is ever deleted.
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "engine/mailstore_tool.h"
#include "engine/made_store_check.h"
#include "engine/source_path_watch.h"
#include "engine/temp_folder.h"

namespace {

// The listed file and two others beside it, all written an hour ago.
struct Files {
    std::wstring path, older, aside;
};

class SourcePathWatch : public testing::Test {
protected:
    SourcePathWatch() {
        WriteTextFile(f.path, "listed");
        WriteTextFile(f.older, "older");
        SetWrittenAnHourAgo(f.path);
        SetWrittenAnHourAgo(f.older);
    }
    CTempFolder folder;
    const Files f{folder.File(L"source.pst"), folder.File(L"older.pst"), folder.File(L"aside.pst")};
    const std::wstring& path = f.path;
    const std::wstring& older = f.older;
    CSourcePathWatch watch;
};

TEST_F(SourcePathWatch, TheCheckKeepsNoOneFromOpeningTheFileExclusivelyMovingOrDeletingIt) {
    ASSERT_EQ(watch.Check(path), ESourcePath::File);
    HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(exclusive);
    EXPECT_TRUE(MoveFileW(path.c_str(), f.aside.c_str())) << GetLastError();
    EXPECT_TRUE(DeleteFileW(f.aside.c_str())) << GetLastError();
    EXPECT_EQ(watch.AfterOpen(path), ESourceAfterOpen::Gone);
}

// Where a deleted file keeps its name until its last handle is closed, the check's handle keeps it
// at the path until the open has returned; it is never taken for a file the open made.
TEST_F(SourcePathWatch, AFileDeletedWhileWatchedIsNotTakenForAMadeOneAndGoesWhenLetGo) {
    ASSERT_EQ(watch.Check(path), ESourcePath::File);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_NE(watch.AfterOpen(path), ESourceAfterOpen::Made);
    EXPECT_FALSE(FileExists(path));
}

TEST_F(SourcePathWatch, AFileHeldExclusivelyIsCheckedAndFoundKept) {
    HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(watch.Check(path), ESourcePath::File);
    EXPECT_EQ(watch.AfterOpen(path), ESourceAfterOpen::Kept);
    CloseHandle(exclusive);
}

struct WindowCase {
    const char* name;
    void (*between)(const Files&);  // what happens between the check and AfterOpen
    ESourceAfterOpen after;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// A file deleted as Windows deletes now: its name goes at once, the file once its last handle is closed.
void DeleteAtOnce(const Files& f) {
    ASSERT_TRUE(MoveFileW(f.path.c_str(), f.aside.c_str()));
    ASSERT_TRUE(DeleteFileW(f.aside.c_str()));
}

const WindowCase kWindowCases[] = {
    {"NothingHappens", [](const Files&) {}, ESourceAfterOpen::Kept},
    {"TheFileIsWrittenTo",
     [](const Files& f) {
         HANDLE file = CreateFileW(f.path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(file, INVALID_HANDLE_VALUE);
         DWORD written = 0;
         EXPECT_TRUE(WriteFile(file, "more", 4, &written, nullptr));
         CloseHandle(file);
     },
     ESourceAfterOpen::Kept},
    {"Deleted", DeleteAtOnce, ESourceAfterOpen::Gone},
    {"RenamedAway", [](const Files& f) { ASSERT_TRUE(MoveFileW(f.path.c_str(), f.aside.c_str())); },
     ESourceAfterOpen::Gone},
    {"DeletedAndANewFileWritten",
     [](const Files& f) {
         DeleteAtOnce(f);
         WriteTextFile(f.path, "new");
     },
     ESourceAfterOpen::Made},
    {"RenamedAwayAndANewFileRenamedIn",
     [](const Files& f) {
         ASSERT_TRUE(MoveFileW(f.path.c_str(), f.aside.c_str()));
         WriteTextFile(f.path + L".new-0", "new");
         ASSERT_TRUE(MoveFileW((f.path + L".new-0").c_str(), f.path.c_str()));
     },
     ESourceAfterOpen::Made},
    {"RenamedAwayAndAnOlderFileRenamedIn",
     [](const Files& f) {
         ASSERT_TRUE(MoveFileW(f.path.c_str(), f.aside.c_str()));
         ASSERT_TRUE(MoveFileW(f.older.c_str(), f.path.c_str()));
     },
     ESourceAfterOpen::Kept},
};

class SourcePathWindow : public SourcePathWatch, public testing::WithParamInterface<WindowCase> {};

TEST_P(SourcePathWindow, WhatTheWindowLeftIsToldApartAndOnlyAMadeFileIsDeleted) {
    const WindowCase& c = GetParam();
    ASSERT_EQ(watch.Check(path), ESourcePath::File);
    c.between(f);
    const bool existed = FileExists(path);
    EXPECT_EQ(watch.AfterOpen(path), c.after);
    watch.DeleteMade(path);
    EXPECT_EQ(FileExists(path), existed && c.after != ESourceAfterOpen::Made);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourcePathWindow, testing::ValuesIn(kWindowCases),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(SourcePathWatch, AMadeFileReplacedBeforeItsDeletionIsLeftAlone) {
    ASSERT_EQ(watch.Check(path), ESourcePath::File);
    ASSERT_TRUE(MoveFileW(path.c_str(), f.aside.c_str()));
    WriteTextFile(path, "made");
    ASSERT_EQ(watch.AfterOpen(path), ESourceAfterOpen::Made);
    const std::wstring madeAside = folder.File(L"made-aside.pst");
    ASSERT_TRUE(MoveFileW(path.c_str(), madeAside.c_str()));
    ASSERT_TRUE(MoveFileW(older.c_str(), path.c_str()));
    watch.DeleteMade(path);
    EXPECT_EQ(ReadFileBytes(path), "older");
    EXPECT_EQ(ReadFileBytes(madeAside), "made");
}

TEST_F(SourcePathWatch, WithNoCheckOfItsOwnNothingIsToldAndNothingDeleted) {
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    WriteTextFile(path, "new");
    EXPECT_EQ(watch.AfterOpen(path), ESourceAfterOpen::Kept);
    watch.DeleteMade(path);
    EXPECT_TRUE(FileExists(path));
}

TEST_F(SourcePathWatch, AMadeFileThatCannotBeDeletedIsSaidSoAndLeftAsItIs) {
    ASSERT_EQ(watch.Check(path), ESourcePath::File);
    ASSERT_TRUE(MoveFileW(path.c_str(), f.aside.c_str()));
    WriteTextFile(path, "made");
    ASSERT_EQ(watch.AfterOpen(path), ESourceAfterOpen::Made);
    HANDLE sharesNoDeletion = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(sharesNoDeletion, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(watch.DeleteMade(path));
    CloseHandle(sharesNoDeletion);
    EXPECT_EQ(ReadFileBytes(path), "made");
    EXPECT_TRUE(watch.DeleteMade(path)) << "the watch has let go of it";
    EXPECT_EQ(ReadFileBytes(path), "made");
}

// A made file waits for its deletion until the run's next pause, which may come after the next
// source's open: the watch of one source's made file outlasts the next source's check.
TEST_F(SourcePathWatch, MadeFilesOfTwoSourcesAreWatchedEachUntilItsOwnDeletion) {
    const std::wstring second = folder.File(L"second.pst");
    WriteTextFile(second, "second");
    for (const std::wstring& listed : {path, second}) {
        ASSERT_EQ(watch.Check(listed), ESourcePath::File);
        ASSERT_TRUE(MoveFileW(listed.c_str(), (listed + L".aside").c_str()));
        WriteTextFile(listed, "made");
        ASSERT_EQ(watch.AfterOpen(listed), ESourceAfterOpen::Made);
    }
    EXPECT_TRUE(watch.DeleteMade(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(FileExists(second));
    EXPECT_TRUE(watch.DeleteMade(second));
    EXPECT_FALSE(FileExists(second));
}

// The file at the path after the open, by when it was last written, what its store holds and
// whether it is the checked file: only another file written in the open's window can be the open's,
// and only one whose store holds nothing of anybody's goes; every other is left as it is.
enum class EWritten { BeforeTheCheck, Now, ThreeHoursAhead };
enum class EContent { None, Items, ExtraFolders };
enum class EIdentity { TheCheckedFile, AnotherFile };

const char* const kWrittenNames[] = {"WrittenBeforeTheCheck", "WrittenNow", "WrittenThreeHoursAhead"};
const char* const kContentNames[] = {"HoldingNothing", "HoldingItems", "HoldingExtraFolders"};
const char* const kIdentityNames[] = {"TheCheckedFile", "AnotherFile"};

using FoundCase = std::tuple<EWritten, EContent, EIdentity>;

std::string FoundCaseName(const testing::TestParamInfo<FoundCase>& info) {
    const auto [written, content, identity] = info.param;
    return std::string(kIdentityNames[int(identity)]) + "_" + kWrittenNames[int(written)] + "_" +
           kContentNames[int(content)];
}

class FoundAfterOpen : public SourcePathWatch, public testing::WithParamInterface<FoundCase> {
protected:
    // The store that the library gave for the path, holding what the case says.
    FakeStore& GivenStore(EContent content) {
        FakeStore& store = library.AddFile(path, L"Given");
        for (const wchar_t* name : {L"Deleted Items", L"Inbox", L"Outbox", L"Sent Items", L"Drafts"})
            store.top->Add(name);
        if (content == EContent::Items) store.top->Child(L"Inbox")->AddItem(L"kept");
        if (content == EContent::ExtraFolders) store.top->Child(L"Inbox")->Add(L"Projects");
        return store;
    }
    FakeLibrary library;
};

TEST_P(FoundAfterOpen, IsTakenForTheOpensAndDeletedOnlyWhenNewlyWrittenAnotherFileAndHoldingNothing) {
    const auto [written, content, identity] = GetParam();
    ASSERT_EQ(watch.Check(path), ESourcePath::File);
    const std::wstring incoming = folder.File(L"incoming.pst");
    if (identity == EIdentity::AnotherFile) {
        ASSERT_TRUE(MoveFileW(path.c_str(), f.aside.c_str()));
        WriteTextFile(incoming, "another");
    } else {
        ASSERT_TRUE(MoveFileW(path.c_str(), incoming.c_str()));  // so both are dated alike below
    }
    if (written == EWritten::BeforeTheCheck) SetWrittenAnHourAgo(incoming);
    if (written == EWritten::Now) SetWrittenSecondsFromNow(incoming, 0);
    if (written == EWritten::ThreeHoursAhead) SetWrittenSecondsFromNow(incoming, 3 * 3600);
    ASSERT_TRUE(MoveFileW(incoming.c_str(), path.c_str()));
    const std::string bytes = ReadFileBytes(path);
    const bool mayBeMade = identity == EIdentity::AnotherFile && written == EWritten::Now;

    const ESourceAfterOpen after = watch.AfterOpen(path);
    EXPECT_EQ(after, mayBeMade ? ESourceAfterOpen::Made : ESourceAfterOpen::Kept);
    const bool asNew = HoldsOnlyWhatANewStoreHolds(Hold(&GivenStore(content)));
    EXPECT_EQ(asNew, content == EContent::None);
    if (after == ESourceAfterOpen::Made && asNew) {
        EXPECT_TRUE(watch.DeleteMade(path));
    } else {
        watch.KeepMade(path);
        EXPECT_TRUE(watch.DeleteMade(path)) << "nothing is watched any more";
    }

    if (mayBeMade && content == EContent::None)
        EXPECT_FALSE(FileExists(path));
    else
        EXPECT_EQ(ReadFileBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoundAfterOpen,
    testing::Combine(testing::Values(EWritten::BeforeTheCheck, EWritten::Now, EWritten::ThreeHoursAhead),
                     testing::Values(EContent::None, EContent::Items, EContent::ExtraFolders),
                     testing::Values(EIdentity::TheCheckedFile, EIdentity::AnotherFile)),
    FoundCaseName);

}  // namespace
