// The file system's side of a source's open: what the check holds must keep no one from opening,
// moving or deleting the file, and what the open left at the path is told apart, so that only a file
// the open made is ever deleted.
#include <gtest/gtest.h>

#include "engine/mailstore_tool.h"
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

}  // namespace
