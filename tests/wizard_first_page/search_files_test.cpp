// The search worker with the folder browser answered by the test, and the folder search itself.
#include <algorithm>
#include <map>

#include "first_page_fixture.h"
#include "storejoiner_app.h"

namespace {

// Takes a copy, sorts it and returns it; used where the order in which the directory gives up its
// entries isn't fixed.
std::vector<std::wstring> Sorted(std::vector<std::wstring> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace

class SearchTest : public FirstPageTest {
protected:
    // a.PST, b.pst, c.pst.bak, d and the folder e.pst holding f.Pst (hidden); the PST files are
    // a.PST, b.pst and f.Pst.
    void MakeTree() {
        // Names that differ only in case are expected to match, while c.pst.bak and d are not PST
        // files. e.pst is a folder whose own name must not be listed, and the hidden f.Pst inside
        // it must still be found.
        MakeFile(L"a.PST", 3);
        MakeFile(L"b.pst", 4);
        MakeFile(L"c.pst.bak");
        MakeFile(L"d");
        ASSERT_TRUE(::CreateDirectoryW(m_folder.File(L"e.pst").c_str(), nullptr));
        const std::wstring hidden = MakeFile(L"e.pst\\f.Pst", 5);
        ::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    // Drops the last character of the temp folder's path, its trailing backslash, so "C:\T\"
    // becomes "C:\T".
    std::wstring Folder() const { return m_folder.Path().substr(0, m_folder.Path().size() - 1); }
};

TEST_F(SearchTest, SearchListsEveryPstFileBelowTheChosenFolderWithItsSize) {
    MakeTree();
    m_choosers.m_strFolderChoice = Folder();
    auto boxes = RunWorker(IDC_BTN_SEARCH_FILES, {{IDOK}}, TotalText(3));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNotProtectedNotice);

    const std::wstring base = Folder() + L"\\";
    EXPECT_EQ(Sorted(Column(0)), Sorted({base + L"a.PST", base + L"b.pst", base + L"e.pst\\f.Pst"}));
    // The rows must also match m_arrFoundFiles one for one, in the order the search found them.
    EXPECT_EQ(Column(0), m_page->m_arrFoundFiles) << "rows in the order found";
    const std::map<std::wstring, std::wstring> sizes{
        {base + L"a.PST", L"3"}, {base + L"b.pst", L"4"}, {base + L"e.pst\\f.Pst", L"5"}};
    for (size_t row = 0; row < Column(0).size(); ++row) EXPECT_EQ(Column(1)[row], sizes.at(Column(0)[row]));
    ExpectIdle();

    EXPECT_EQ(m_choosers.m_browseSeen.owner, Page());
    EXPECT_EQ(m_choosers.m_browseSeen.title, L"Select folder to search PST file(s)");
    EXPECT_EQ(m_choosers.m_browseSeen.flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_EDITBOX));
    EXPECT_FALSE(m_choosers.m_browseSeen.hasRoot);
    EXPECT_FALSE(m_choosers.m_browseSeen.hasCallback);

    // A second search of the same folder finds them again, and each is already listed.
    boxes = RunWorker(IDC_BTN_SEARCH_FILES, {{IDOK}, {IDOK}, {IDOK, true}}, TotalText(3));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, Column(0)[0] + L" already exist in the list.");
    EXPECT_EQ(m_page->m_arrFoundFiles.size(), 3u) << "emptied before each search";
}

TEST_F(SearchTest, CancelAFileOrAFolderWithoutPstFilesAddNothingAndLeaveThePageIdle) {
    AddRows({L"C:\\kept.pst"});
    const std::wstring file = MakeFile(L"plain.txt");
    ASSERT_TRUE(::CreateDirectoryW(m_folder.File(L"empty").c_str(), nullptr));
    struct Case {
        std::wstring choice;
        std::wstring status;  // the end steps write it only after a search
    };
    // An empty choice is the cancelled browser, the second case is a plain file and the third is
    // an empty folder. Only the last gets as far as the search's end steps, which write the total
    // for the single kept row.
    for (const Case& c : {Case{L"", L"before"}, Case{file, L"before"}, Case{m_folder.File(L"empty"), TotalText(1)}}) {
        ::SetDlgItemTextW(Page(), IDC_STATIC_STATUS, L"before");
        m_choosers.m_strFolderChoice = c.choice;
        // Taken before the press so the wait below knows this case's browser call has happened.
        const int calls = m_choosers.m_nBrowseCalls;
        if (c.status == L"before") {
            PressAndAnswer(IDC_BTN_SEARCH_FILES, {{IDOK}});
            PumpUntil([&] { return m_choosers.m_nBrowseCalls > calls && theApp.m_bRunning == 0; }, 60000);
            // Another 200 ms of pumping gives any late text a chance to land before the status
            // line is checked.
            PumpUntil([] { return false; }, 200);
            EXPECT_EQ(ControlText(Page(), IDC_STATIC_STATUS), L"before");
        } else {
            RunWorker(IDC_BTN_SEARCH_FILES, {{IDOK}}, c.status);
        }
        EXPECT_EQ(Column(0), std::vector<std::wstring>{L"C:\\kept.pst"});
        ExpectIdle();
    }
}

TEST_F(SearchTest, FindPstFilesGoesIntoSubfoldersStopsWithTheFlagAndJoinsARootWithOneBackslash) {
    MakeTree();
    theApp.m_bRunning = 0;
    // With the flag at 0, the search stops before it takes its first entry.
    m_page->FindPstFiles(Folder());
    EXPECT_TRUE(m_page->m_arrFoundFiles.empty()) << "a cleared flag stops the search before its first entry";

    theApp.m_bRunning = 1;
    m_page->FindPstFiles(Folder());
    const std::wstring base = Folder() + L"\\";
    const auto found = m_page->m_arrFoundFiles;
    EXPECT_EQ(Sorted(found), Sorted({base + L"a.PST", base + L"b.pst", base + L"e.pst\\f.Pst"}));

    // A folder that ends in a backslash, as a drive's root does, gives the same paths.
    m_page->m_arrFoundFiles.clear();
    // base ends in a backslash, and the search must still give the same paths in the same order.
    m_page->FindPstFiles(base);
    EXPECT_EQ(m_page->m_arrFoundFiles, found);
    theApp.m_bRunning = 0;
}
