// A listed source that is no longer a file when its turn comes, in Merge and Join runs through the
// real message-store layer (which would make a new, empty store at a path where no file is): the
// source is skipped by name, nothing appears at its path, and the other sources are merged.
#include "engine/end_to_end_fixture.h"

namespace {

namespace json = mailstore::json;
using Texts = std::vector<std::wstring>;

enum class EGone { DeletedBeforeTheRun, DeletedDuringTheRun, ReplacedByAFolder };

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

class VanishedSource : public EndToEndRun, public testing::WithParamInterface<std::tuple<int, GoneCase>> {
protected:
    VanishedSource() : EndToEndRun(std::get<0>(GetParam())) { host.settings.m_strOutputName = L"new.pst"; }
    bool IsJoin() const { return std::get<0>(GetParam()) == MODE_JOIN; }
};

TEST_P(VanishedSource, IsSkippedByNameWithNothingMadeAtItsPathAndTheOthersAreMerged) {
    const GoneCase& c = std::get<1>(GetParam());
    const std::wstring one = MakeSource(L"one.pst", OneItemSource("One"));
    const std::wstring gone = MakeSource(L"gone.pst", OneItemSource("Gone"));
    MakeSource(L"three.pst", OneItemSource("Three"));
    // The file was there when it was listed (its size is in the list) and is gone when its turn comes.
    auto removeIt = [&] {
        ASSERT_TRUE(DeleteFileW(gone.c_str()));
        if (c.how == EGone::ReplacedByAFolder) ASSERT_TRUE(CreateDirectoryW(gone.c_str(), nullptr));
    };
    if (c.how == EGone::DeletedDuringTheRun)
        host.onLogRow = [&](const std::wstring& row) {
            if (row == one + L" processing completed...") removeIt();
        };
    else
        removeIt();

    ASSERT_EQ(Run(), 1u);

    if (c.how == EGone::ReplacedByAFolder)
        EXPECT_TRUE(IsEmptyFolder(gone)) << "nothing is made in the folder";
    else
        EXPECT_EQ(GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES) << "no new store at the path";
    EXPECT_TRUE(LogHas(gone + c.reason));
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

INSTANTIATE_TEST_SUITE_P(
    Cases, VanishedSource, testing::Combine(testing::Values(MODE_MERGE, MODE_JOIN), testing::ValuesIn(kGoneCases)),
    [](const testing::TestParamInfo<std::tuple<int, GoneCase>>& info) {
        return std::string(std::get<0>(info.param) == MODE_JOIN ? "Join_" : "Merge_") + std::get<1>(info.param).name;
    });

}  // namespace
