// The file system's side of a source's open: what the check holds must keep no one from opening,
// moving or deleting the file, and what the open left at the path is told apart, so that only a file
// the open made is ever deleted, and only while it is as the first look after the open saw it.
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

// Appends a few bytes to the file, as a writer of a store appends a record.
void AppendTo(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "more", 4, &written, nullptr));
    CloseHandle(file);
}

const WindowCase kWindowCases[] = {
    {"NothingHappens", [](const Files&) {}, ESourceAfterOpen::Kept},
    {"TheFileIsWrittenTo", [](const Files& f) { AppendTo(f.path); }, ESourceAfterOpen::Kept},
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
    EXPECT_EQ(watch.DeleteMade(path), EMadeRemoval::Failed);
    CloseHandle(sharesNoDeletion);
    EXPECT_EQ(ReadFileBytes(path), "made");
    EXPECT_EQ(watch.DeleteMade(path), EMadeRemoval::Done) << "the watch has let go of it";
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
    EXPECT_EQ(watch.DeleteMade(path), EMadeRemoval::Done);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(FileExists(second));
    EXPECT_EQ(watch.DeleteMade(second), EMadeRemoval::Done);
    EXPECT_FALSE(FileExists(second));
}

// What befalls a file that the open made, between the watch's first look after the open and its
// deletion (which comes only after whole sources have been copied), before and after its content
// proves new: it goes only while it is as that look saw it, and never while someone holds it for
// writing. A case may leave a handle held over the deletion.
struct AfterProofCase {
    const char* name;
    void (*beforeProof)(const std::wstring& path);
    void (*afterProof)(const std::wstring& path, HANDLE& held);
    EMadeRemoval removal;
};

void PrintTo(const AfterProofCase& c, std::ostream* os) { *os << c.name; }

// Opens the file for writing as a writer that shares it with everyone, deletion included.
HANDLE OpenToWriteSharingAll(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

const AfterProofCase kAfterProofCases[] = {
    {"NothingHappens", nullptr, [](const std::wstring&, HANDLE&) {}, EMadeRemoval::Done},
    {"WrittenToBeforeTheProof", AppendTo, [](const std::wstring&, HANDLE&) {}, EMadeRemoval::Changed},
    {"AppendedTo", nullptr, [](const std::wstring& path, HANDLE&) { AppendTo(path); }, EMadeRemoval::Changed},
    {"AppendedToWithinItsWriteTimesTick", nullptr,
     [](const std::wstring& path, HANDLE&) {
         WIN32_FILE_ATTRIBUTE_DATA before;
         ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &before));
         AppendTo(path);
         HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(file, INVALID_HANDLE_VALUE);
         EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &before.ftLastWriteTime));
         CloseHandle(file);
     },
     EMadeRemoval::Changed},
    {"DatedOtherwise", nullptr, [](const std::wstring& path, HANDLE&) { SetWrittenAnHourAgo(path); },
     EMadeRemoval::Changed},
    {"HeldForWriting", nullptr,
     [](const std::wstring& path, HANDLE& held) {
         held = OpenToWriteSharingAll(path);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
     },
     EMadeRemoval::Failed},
    {"HeldForWritingAndWrittenTo", nullptr,
     [](const std::wstring& path, HANDLE& held) {
         held = OpenToWriteSharingAll(path);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
         DWORD written = 0;
         EXPECT_NE(SetFilePointer(held, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
         EXPECT_TRUE(WriteFile(held, "more", 4, &written, nullptr));
     },
     EMadeRemoval::Changed},
};

class MadeFileAfterItsProof : public SourcePathWatch, public testing::WithParamInterface<AfterProofCase> {};

TEST_P(MadeFileAfterItsProof, GoesOnlyWhileItIsAsTheFirstLookAfterTheOpenSawItAndNoOneMayWriteIt) {
    const AfterProofCase& c = GetParam();
    ASSERT_EQ(watch.Check(path), ESourcePath::File);
    ASSERT_TRUE(MoveFileW(path.c_str(), f.aside.c_str()));
    WriteTextFile(path, "made");
    ASSERT_EQ(watch.AfterOpen(path), ESourceAfterOpen::Made);
    if (c.beforeProof) c.beforeProof(path);
    // In the proof's place, the most that a proof through the library does to the file: read it whole.
    EXPECT_FALSE(ReadFileBytes(path).empty());
    HANDLE held = INVALID_HANDLE_VALUE;
    c.afterProof(path, held);
    const std::string bytes = ReadFileBytes(path);

    EXPECT_EQ(watch.DeleteMade(path), c.removal);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    if (c.removal == EMadeRemoval::Done)
        EXPECT_FALSE(FileExists(path));
    else
        EXPECT_EQ(ReadFileBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, MadeFileAfterItsProof, testing::ValuesIn(kAfterProofCases),
                         [](const testing::TestParamInfo<AfterProofCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
