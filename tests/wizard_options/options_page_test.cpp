// The options page driven as a user drives it: its starting state, the mode radios, the password
// options, the folder browser, Next's checks and the settings it hands over, Back, and one whole run
// through the real progress page.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <tuple>

#include "engine/mailstore_tool.h"
#include "engine/temp_folder.h"
#include "options_page_ids.h"
#include "options_test_ids.h"
#include "options_test_pages.h"
#include "resource.h"
#include "storejoiner_app.h"
#include "ui_driver.h"

namespace {

// Every wait in these tests, whether for a message box, a pump condition or the folder browser's
// driver thread, ends after this many milliseconds (60 s), so a wait that never comes true fails
// the test instead of hanging it.
constexpr DWORD kTimeoutMs = 60000;
const DWORD kProcess = ::GetCurrentProcessId();
// The quick progress page records this message first when its run starts; NextToQuickRun takes its
// arrival as proof that Next really began a run.
const std::wstring kNoSession = L"Please register redemtion.dll to continue the saving process.";

// BM_GETCHECK gives BST_CHECKED (1) or BST_UNCHECKED (0) for buttons; snapshot also asks edits,
// whose answer is only compared before and after.
int Check(HWND page, int id) { return static_cast<int>(::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0)); }
// Zero means the edit shows its text in clear; any other value is the mask character drawn for
// each typed character.
wchar_t PasswordChar(HWND page) {
    return static_cast<wchar_t>(::SendDlgItemMessageW(page, IDC_OPT_EDIT_PASSWORD, EM_GETPASSWORDCHAR, 0, 0));
}

// Each test gets a fresh first page, source list and temp folder; SetUp points theApp's main
// window and source list at them and TearDown clears both pointers again, so no later test reaches
// objects that have been destroyed.
class OptionsPageTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpWizardLook();
        // The first page is created modeless and becomes theApp's main window, the window the
        // options page is made over and returned to.
        ASSERT_TRUE(m_firstPage.Create(IDD_OPTIONS_TEST_FIRST_PAGE));
        theApp.m_pMainWnd = &m_firstPage;
        theApp.m_pPstList = &m_sources;
    }
    void TearDown() override {
        // The options page is destroyed first, while theApp still points at the first page and the
        // source list it was made with.
        m_page.reset();
        theApp.m_pMainWnd = nullptr;
        theApp.m_pPstList = nullptr;
    }

    // As the first page's Next makes it: owned by the first page, shown, the first page hidden.
    HWND OpenPage() {
        // Set to 1 beforehand so the check below proves the constructor cleared it; a flag already
        // at 0 would pass without showing anything.
        theApp.m_bRunning = 1;
        m_page = std::make_unique<CTestOptionsPage>(&m_firstPage);
        EXPECT_EQ(theApp.m_bRunning, 0) << "the page's constructor clears the running flag";
        // Returns nullptr when creation fails, and every test ASSERTs on the result before going
        // on.
        if (!m_page->Create(IDD_PST_FILE_INFO, &m_firstPage)) return nullptr;
        // The page must come up hidden; the show and hide that follow do what the first page's
        // Next does.
        EXPECT_FALSE(m_page->IsWindowVisible()) << "not visible at creation";
        m_page->ShowWindow(SW_SHOW);
        m_firstPage.ShowWindow(SW_HIDE);
        return m_page->m_hWnd;
    }

    // A click as the user makes it, handled before this returns.
    void Click(int id) { ::SendMessageW(::GetDlgItem(m_page->m_hWnd, id), BM_CLICK, 0, 0); }
    void Type(int id, const std::wstring& text) { ::SetDlgItemTextW(m_page->m_hWnd, id, text.c_str()); }

    // The watcher is started before the press so the box cannot come and go unseen; PumpUntilReady
    // keeps this thread's messages flowing while the box is up, and the result holds the text,
    // caption and owner the watcher saw.
    BoxSeen PressAndAnswer(int id, int answer) {
        auto box = AnswerNextBox(kProcess, answer, kTimeoutMs);
        PressButton(m_page->m_hWnd, id);
        PumpUntilReady(box, kTimeoutMs);
        return box.get();
    }

    // Next that opens a progress page whose run ends at once; waits until the first page is back.
    HWND NextToQuickRun() {
        // The count is taken first so the wait below is for a message from this run, not from an
        // earlier case's run.
        const size_t before = CQuickProgressPage::Messages().size();
        Click(IDC_BTN_NEXT);
        // A null progress page means Next refused; the expectation then fails and the owner check
        // is skipped rather than run on a null window.
        HWND progress = m_page->m_pProgressPage ? m_page->m_pProgressPage->m_hWnd : nullptr;
        EXPECT_TRUE(progress);
        EXPECT_FALSE(m_page->IsWindowVisible()) << "Next hides the options page";
        if (progress) {
            EXPECT_EQ(::GetWindow(progress, GW_OWNER), m_page->m_hWnd);
        }
        EXPECT_TRUE(PumpUntil([&] { return CQuickProgressPage::Messages().size() > before; }, kTimeoutMs));
        EXPECT_EQ(CQuickProgressPage::Messages().back(), kNoSession) << "the run started";
        // The quick run ends on its own and shows the first page; waiting for that keeps the next
        // step from racing the run's end.
        EXPECT_TRUE(PumpUntil([&] { return m_firstPage.IsWindowVisible() != 0; }, kTimeoutMs));
        return progress;
    }

    // Back on the progress page, as the user comes back to change the options.
    void BackFromProgressPage(HWND progress) {
        // The first page is hidden again to restore the state of a run in progress; the wait then
        // needs the progress window gone and the options page shown again.
        m_firstPage.ShowWindow(SW_HIDE);
        PressButton(progress, IDC_BTN_BACK);
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(progress) && m_page->IsWindowVisible(); }, kTimeoutMs));
    }

    // Values no Next would write (mode 9, flags 7, bracketed strings), so any setting still equal
    // to one afterwards was not written; the refusal test depends on this.
    void SetSentinels() {
        theApp.m_strOutputFolder = L"<folder>";
        theApp.m_strNewPstPassword = L"<password>";
        theApp.m_strOutputName = L"<name>";
        theApp.m_nMergeMode = 9;
        theApp.m_bExcludeDeletedItems = theApp.m_bAddToProfile = theApp.m_bRemoveDuplicates = 7;
    }

    CTempFolder m_folder;
    CSourceRows m_sources;
    CStandInFirstPage m_firstPage;
    // Declared last, so it is destroyed before the first page and the source list it refers to.
    std::unique_ptr<CTestOptionsPage> m_page;
};

TEST_F(OptionsPageTest, OpensWithTheDefaultsTheLookAndTheTipsAndInfoClicksOrCloseAnsweredNoChangeNothing) {
    HWND page = OpenPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(m_page->GetWindowText(), L"storejoiner");
    // WS_CAPTION is two style bits; comparing against the whole mask only rules out a full caption
    // bar.
    EXPECT_NE(m_page->GetStyle() & WS_CAPTION, static_cast<DWORD>(WS_CAPTION)) << "no caption bar";
    EXPECT_TRUE(::GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    RECT frame;
    ::GetWindowRect(page, &frame);
    // A point 20 pixels inside the frame still hit-tests as caption, so the captionless page drags
    // from its body.
    EXPECT_EQ(::SendMessageW(page, WM_NCHITTEST, 0, MAKELPARAM(frame.left + 20, frame.top + 20)), HTCAPTION);

    // Join, its name, Exclude Deleted Items and the profile on; no password; Remove Duplicates off.
    EXPECT_EQ(Check(page, IDC_OPT_RADIO_JOIN), BST_CHECKED);
    EXPECT_EQ(Check(page, IDC_OPT_RADIO_MERGE), BST_UNCHECKED);
    EXPECT_EQ(Check(page, IDC_OPT_RADIO_CONTACTS), BST_UNCHECKED);
    EXPECT_EQ(ControlText(page, IDC_OPT_EDIT_OUTPUT_NAME), L"Morvex_Join_Based.pst");
    EXPECT_EQ(Check(page, IDC_OPT_CHK_REMOVE_DUPLICATES), BST_UNCHECKED);
    EXPECT_FALSE(IsControlEnabled(page, IDC_OPT_CHK_REMOVE_DUPLICATES));
    EXPECT_EQ(Check(page, IDC_OPT_CHK_EXCLUDE_DELETED), BST_CHECKED);
    EXPECT_EQ(Check(page, IDC_OPT_CHK_ADD_TO_PROFILE), BST_CHECKED);
    EXPECT_EQ(Check(page, IDC_OPT_CHK_APPLY_PASSWORD), BST_UNCHECKED);
    EXPECT_EQ(Check(page, IDC_OPT_CHK_SHOW_PASSWORD), BST_UNCHECKED);
    EXPECT_FALSE(IsControlEnabled(page, IDC_OPT_EDIT_PASSWORD));
    EXPECT_FALSE(IsControlEnabled(page, IDC_OPT_CHK_SHOW_PASSWORD));
    EXPECT_EQ(PasswordChar(page), L'*');
    EXPECT_EQ(ControlText(page, IDC_OPT_EDIT_OUTPUT_FOLDER), L"");

    // Each entry holds the button's id, its expected tooltip, and whether it is an info button
    // that gets clicked below.
    const std::tuple<int, const wchar_t*, bool> tips[] = {
        {IDC_BTN_HELP, L"Help for Morvex Quillon", false},
        {IDCANCEL, L"Close the application", false},
        {IDC_BTN_NEXT, L"Click next to continue the application", false},
        {IDC_BTN_BACK, L"Click back to get on the previous page", false},
        {IDC_OPT_BTN_INFO_JOIN, L"Select this option to join PST files by creating new folder for each selected PST "
                                L"files in new PST file.", true},
        {IDC_OPT_BTN_INFO_MERGE, L"Select this option to merge all folders of selected PST files in new PST file, "
                                 L"User can remove duplicates from the resultant pst file.", true},
        {IDC_OPT_BTN_INFO_CONTACTS, L"Select this option to merge only contacts of selected PST files in new PST file.",
         true},
        {IDC_OPT_BTN_INFO_EXCLUDE, L"Select this option to exclude Deleted Items in new PST file.", true},
        {IDC_OPT_BTN_INFO_PROFILE, L"Select this option to attach new PST file(s) in outlook profile.", true},
        {IDC_OPT_BTN_INFO_DUPLICATES, L"Select Remove duplicates option to remove duplicate emails from resultant pst "
                                      L"file, this option is only enable for \"Merge PST Files\" option.", true},
        {IDC_OPT_BTN_INFO_PASSWORD, L"Select this option to apply password for all new pst files, same password will "
                                    L"apply to all pst files.", true},
    };
    // Text, check state and enabled state of every option control, compared as a whole by vector
    // equality.
    auto snapshot = [&] {
        std::vector<std::tuple<int, std::wstring, int, bool>> state;
        for (int id : {IDC_OPT_RADIO_JOIN, IDC_OPT_RADIO_MERGE, IDC_OPT_RADIO_CONTACTS, IDC_OPT_CHK_EXCLUDE_DELETED,
                       IDC_OPT_CHK_REMOVE_DUPLICATES, IDC_OPT_CHK_APPLY_PASSWORD, IDC_OPT_CHK_SHOW_PASSWORD,
                       IDC_OPT_CHK_ADD_TO_PROFILE, IDC_OPT_EDIT_OUTPUT_FOLDER, IDC_OPT_EDIT_OUTPUT_NAME,
                       IDC_OPT_EDIT_PASSWORD})
            state.emplace_back(id, ControlText(page, id), Check(page, id), IsControlEnabled(page, id));
        return state;
    };
    const auto before = snapshot();
    // Every kit button must have both its tooltip and an image; info buttons are also clicked and
    // must keep their tip afterwards.
    for (const auto& [id, tip, info] : tips) {
        const CBCGPButton* button = m_page->KitButton(id);
        ASSERT_TRUE(button) << id;
        EXPECT_EQ(button->GetTooltip(), tip) << id;
        EXPECT_TRUE(button->HasImage()) << id;
        if (info) {
            Click(id);
            EXPECT_EQ(button->GetTooltip(), tip) << "a click keeps the tip of " << id;
        }
    }
    EXPECT_EQ(snapshot(), before) << "info buttons change nothing else";
    EXPECT_FALSE(m_page->m_pProgressPage);

    // Cancel answered No must leave the page shown, owned as before, with every control unchanged.
    BoxSeen box = PressAndAnswer(IDCANCEL, IDNO);
    EXPECT_EQ(box.text, L"Do you really want to close the application?");
    EXPECT_EQ(box.caption, L"storejoiner");
    EXPECT_EQ(box.owner, page);
    EXPECT_TRUE(m_page->IsWindowVisible());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OptionsPageTest, ModeRadiosCheckOneEachPutTheirNameAndOfferRemoveDuplicatesInMergeOnly) {
    HWND page = OpenPage();
    ASSERT_TRUE(page);
    struct Step {
        int click;
        const wchar_t* typedName;  // typed into the name edit before the click, or null
        int checked;               // the radio checked afterwards
        int removeDuplicates;
        bool removeDuplicatesEnabled;
        const wchar_t* name;
    };
    // Traced: step 0 types a name and clicks Join, already checked, yet the name goes back to
    // Join's default; step 2 unchecks Remove Duplicates; step 3 clicking Merge again checks it
    // once more; steps 4 to 6 disable it but leave it checked.
    const Step steps[] = {
        {IDC_OPT_RADIO_JOIN, L"mine.pst", IDC_OPT_RADIO_JOIN, BST_UNCHECKED, false, L"Morvex_Join_Based.pst"},
        {IDC_OPT_RADIO_MERGE, nullptr, IDC_OPT_RADIO_MERGE, BST_CHECKED, true, L"Morvex_Merge_Based.pst"},
        {IDC_OPT_CHK_REMOVE_DUPLICATES, nullptr, IDC_OPT_RADIO_MERGE, BST_UNCHECKED, true, L"Morvex_Merge_Based.pst"},
        {IDC_OPT_RADIO_MERGE, L"typed.pst", IDC_OPT_RADIO_MERGE, BST_CHECKED, true, L"Morvex_Merge_Based.pst"},
        {IDC_OPT_RADIO_CONTACTS, nullptr, IDC_OPT_RADIO_CONTACTS, BST_CHECKED, false, L"Morvex_Contact_Based.pst"},
        {IDC_OPT_RADIO_CONTACTS, L"x", IDC_OPT_RADIO_CONTACTS, BST_CHECKED, false, L"Morvex_Contact_Based.pst"},
        {IDC_OPT_RADIO_JOIN, nullptr, IDC_OPT_RADIO_JOIN, BST_CHECKED, false, L"Morvex_Join_Based.pst"},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        // The name is typed before the click, so the expected name shows that the mode's default
        // wins over anything typed.
        if (step.typedName) Type(IDC_OPT_EDIT_OUTPUT_NAME, step.typedName);
        Click(step.click);
        for (int radio : {IDC_OPT_RADIO_JOIN, IDC_OPT_RADIO_MERGE, IDC_OPT_RADIO_CONTACTS})
            EXPECT_EQ(Check(page, radio), radio == step.checked ? BST_CHECKED : BST_UNCHECKED) << radio;
        EXPECT_EQ(Check(page, IDC_OPT_CHK_REMOVE_DUPLICATES), step.removeDuplicates);
        EXPECT_EQ(IsControlEnabled(page, IDC_OPT_CHK_REMOVE_DUPLICATES), step.removeDuplicatesEnabled);
        EXPECT_EQ(ControlText(page, IDC_OPT_EDIT_OUTPUT_NAME), step.name);
    }
}

TEST_F(OptionsPageTest, ApplyPasswordEnablesTheEditAndShowPasswordWhichTogglesTheMask) {
    HWND page = OpenPage();
    ASSERT_TRUE(page);
    Click(IDC_OPT_CHK_APPLY_PASSWORD);
    EXPECT_TRUE(IsControlEnabled(page, IDC_OPT_EDIT_PASSWORD));
    EXPECT_TRUE(IsControlEnabled(page, IDC_OPT_CHK_SHOW_PASSWORD));
    Type(IDC_OPT_EDIT_PASSWORD, L"s3cret");
    Click(IDC_OPT_CHK_SHOW_PASSWORD);
    EXPECT_EQ(PasswordChar(page), 0) << "shown in clear";
    Click(IDC_OPT_CHK_SHOW_PASSWORD);
    EXPECT_EQ(PasswordChar(page), L'*');
    // A third click leaves Show Password checked with the mask off, so the Apply-off step below
    // can show that both are kept as they are.
    Click(IDC_OPT_CHK_SHOW_PASSWORD);

    // Apply off disables both and keeps the text and the check mark as they are.
    Click(IDC_OPT_CHK_APPLY_PASSWORD);
    EXPECT_FALSE(IsControlEnabled(page, IDC_OPT_EDIT_PASSWORD));
    EXPECT_FALSE(IsControlEnabled(page, IDC_OPT_CHK_SHOW_PASSWORD));
    EXPECT_EQ(Check(page, IDC_OPT_CHK_SHOW_PASSWORD), BST_CHECKED);
    EXPECT_EQ(ControlText(page, IDC_OPT_EDIT_PASSWORD), L"s3cret");
    EXPECT_EQ(PasswordChar(page), 0);
}

TEST_F(OptionsPageTest, FolderBrowserPutsOnlyAChosenDirectoryIntoTheFolderEdit) {
    HWND page = OpenPage();
    ASSERT_TRUE(page);
    // The space in the name checks that the chosen path reaches the edit whole.
    const std::wstring directory = m_folder.File(L"Out put");
    ASSERT_TRUE(::CreateDirectoryW(directory.c_str(), nullptr));
    const std::wstring file = m_folder.File(L"source.pst");
    WriteTextFile(file, "not a folder");

    // The path is turned into a shell item only when the stubbed browser answers; if parsing fails
    // the answer is null, the same as a cancel.
    auto itemOf = [](const std::wstring& path) -> std::function<PIDLIST_ABSOLUTE()> {
        return [path]() -> PIDLIST_ABSOLUTE {
            PIDLIST_ABSOLUTE item = nullptr;
            return SUCCEEDED(::SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr)) ? item : nullptr;
        };
    };
    struct Case {
        const char* what;
        std::function<PIDLIST_ABSOLUTE()> answer;
        std::wstring folderAfter;
    };
    // Only the first case puts a folder in; each later case must leave that first directory in the
    // edit.
    const Case cases[] = {
        {"a directory", itemOf(directory), directory},
        {"cancelled", [] { return PIDLIST_ABSOLUTE(nullptr); }, directory},
        {"a file", itemOf(file), directory},
        {"not in the file system", itemOf(L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"), directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_page->m_answerBrowser = c.answer;
        Click(IDC_OPT_BTN_BROWSE);
        EXPECT_EQ(ControlText(page, IDC_OPT_EDIT_OUTPUT_FOLDER), c.folderAfter);
    }
    // The four clicks opened the browser once each, and the browse info kept is the one passed on
    // the last call.
    EXPECT_EQ(m_page->m_nBrowsed, 4);
    EXPECT_EQ(m_page->m_browseInfo.hwndOwner, page);
    EXPECT_EQ(m_page->m_browseInfo.pidlRoot, nullptr);
    EXPECT_EQ(m_page->m_browseInfo.ulFlags, 0x51u);
    EXPECT_EQ(m_page->m_browseInfo.lpfn, nullptr);
    EXPECT_EQ(m_page->m_strBrowseTitle, L"Select location to select PST file(s).");
}

TEST_F(OptionsPageTest, NextRefusesAMissingFolderPasswordOrNameAndWritesOnlyWhatCameBefore) {
    HWND page = OpenPage();
    ASSERT_TRUE(page);
    struct Case {
        const char* what;
        std::wstring folder;
        bool applyPassword;
        const wchar_t* password;
        const wchar_t* name;
        const wchar_t* message;
        const wchar_t* passwordAfter;  // what Next left in the settings
    };
    const std::wstring folder = m_folder.Path();
    // The cases follow the order of Next's checks: folder, then password, then name. The last two
    // show the password written before the name check refuses ("pw"), and written empty when Apply
    // is off although "left" was typed.
    const Case cases[] = {
        {"empty folder", L"", false, L"", L"a.pst", L"Please select valid destination path to save new PST files.",
         L"<password>"},
        {"missing folder", folder + L"missing", true, L"pw", L"a.pst",
         L"Please select valid destination path to save new PST files.", L"<password>"},
        {"empty password", folder, true, L"", L"a.pst", L"Please enter password.", L"<password>"},
        {"empty name", folder, true, L"pw", L"", L"Please enter name for now pst file.", L"pw"},
        {"empty name, no password", folder, false, L"left", L"", L"Please enter name for now pst file.", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sentinels are reset each case so every case proves on its own which settings Next wrote.
        SetSentinels();
        Type(IDC_OPT_EDIT_OUTPUT_FOLDER, c.folder);
        // Click toggles, so Apply is clicked only when its state differs from the case's.
        if ((Check(page, IDC_OPT_CHK_APPLY_PASSWORD) == BST_CHECKED) != c.applyPassword)
            Click(IDC_OPT_CHK_APPLY_PASSWORD);
        Type(IDC_OPT_EDIT_PASSWORD, c.password);
        Type(IDC_OPT_EDIT_OUTPUT_NAME, c.name);

        BoxSeen box = PressAndAnswer(IDC_BTN_NEXT, IDOK);
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, L"storejoiner");
        EXPECT_EQ(box.owner, page);
        // The password is the only setting a refused Next may write; the checks below require
        // every other sentinel untouched.
        EXPECT_EQ(theApp.m_strNewPstPassword, c.passwordAfter);
        EXPECT_EQ(theApp.m_strOutputName, L"<name>");
        EXPECT_EQ(theApp.m_strOutputFolder, L"<folder>");
        EXPECT_EQ(theApp.m_nMergeMode, 9);
        EXPECT_EQ(theApp.m_bRemoveDuplicates, 7);
        EXPECT_TRUE(m_page->IsWindowVisible());
        EXPECT_FALSE(m_page->m_pProgressPage) << "no run";
    }
}

TEST_F(OptionsPageTest, NextWritesEverySettingThenEachNextReplacesTheProgressPageAndBackLeavesTheObjects) {
    HWND page = OpenPage();
    ASSERT_TRUE(page);
    const std::wstring file = m_folder.File(L"a file.pst");
    WriteTextFile(file, "x");
    // Path() ends in a backslash; dropping it checks that Next adds one back, which the first case
    // expects to find stored.
    const std::wstring folderNoSlash = m_folder.Path().substr(0, m_folder.Path().size() - 1);
    // A drive root already ends in a backslash and is stored unchanged.
    wchar_t root[] = L"C:\\";

    struct Case {
        const char* what;
        int mode;  // radio clicked first
        std::wstring folder;
        bool applyPassword;
        const wchar_t* password;
        const wchar_t* name;  // null: the mode's default name
        bool excludeDeleted, addToProfile;
        // expected settings
        std::wstring storedFolder;
        const wchar_t* storedPassword;
        const wchar_t* storedName;
        int storedMode, storedRemoveDuplicates;
    };
    // Case 2 stores Remove Duplicates as 1 because case 1's Merge checked it and Join only
    // disables it; in case 3 the path of an existing file passes Next's check and is stored with a
    // backslash appended.
    const Case cases[] = {
        {"Merge, folder gets its backslash, blank name as typed", IDC_OPT_RADIO_MERGE, folderNoSlash, true, L" Pa ss ",
         L"  ", false, false, m_folder.Path(), L" Pa ss ", L"  ", MODE_MERGE, 1},
        {"Join after Merge keeps Remove Duplicates; a drive root; a dropped password", IDC_OPT_RADIO_JOIN, root, false,
         L"left", nullptr, true, true, root, L"", L"Morvex_Join_Based.pst", MODE_JOIN, 1},
        {"Merge Contacts into an existing file's path", IDC_OPT_RADIO_CONTACTS, file, false, L"", L"c", true, false,
         file + L"\\", L"", L"c", MODE_MERGE_CONTACTS, 1},
    };
    // Both carry over between cases: the progress window to go Back from, and the page object the
    // next Next must delete.
    HWND progress = nullptr;
    CFerrowickMergeDesDlg* previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the second case on, the user first comes back through the progress page's Back.
        if (progress) BackFromProgressPage(progress);
        SetSentinels();
        Click(c.mode);
        Type(IDC_OPT_EDIT_OUTPUT_FOLDER, c.folder);
        if ((Check(page, IDC_OPT_CHK_APPLY_PASSWORD) == BST_CHECKED) != c.applyPassword)
            Click(IDC_OPT_CHK_APPLY_PASSWORD);
        Type(IDC_OPT_EDIT_PASSWORD, c.password);
        if (c.name) Type(IDC_OPT_EDIT_OUTPUT_NAME, c.name);
        if ((Check(page, IDC_OPT_CHK_EXCLUDE_DELETED) == BST_CHECKED) != c.excludeDeleted)
            Click(IDC_OPT_CHK_EXCLUDE_DELETED);
        if ((Check(page, IDC_OPT_CHK_ADD_TO_PROFILE) == BST_CHECKED) != c.addToProfile)
            Click(IDC_OPT_CHK_ADD_TO_PROFILE);

        // Counts deleted quick progress pages; every Next after the first deletes the page made by
        // the one before.
        const int deletedBefore = CQuickProgressPage::s_nDeleted;
        progress = NextToQuickRun();
        EXPECT_EQ(theApp.m_strOutputFolder, c.storedFolder);
        EXPECT_EQ(theApp.m_strNewPstPassword, c.storedPassword);
        EXPECT_EQ(theApp.m_strOutputName, c.storedName);
        EXPECT_EQ(theApp.m_nMergeMode, c.storedMode);
        EXPECT_EQ(theApp.m_bExcludeDeletedItems, c.excludeDeleted ? 1 : 0);
        EXPECT_EQ(theApp.m_bAddToProfile, c.addToProfile ? 1 : 0);
        EXPECT_EQ(theApp.m_bRemoveDuplicates, c.storedRemoveDuplicates);
        EXPECT_EQ(CQuickProgressPage::s_nDeleted - deletedBefore, previous ? 1 : 0) << "the old page is deleted";
        EXPECT_NE(m_page->m_pProgressPage, nullptr);
        previous = m_page->m_pProgressPage;
    }

    // Back from the options page shows the first page and destroys both windows; the objects stay
    // until the first page deletes this page.
    m_page->ShowWindow(SW_SHOW);
    m_firstPage.ShowWindow(SW_HIDE);
    PressButton(page, IDC_BTN_BACK);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(page); }, kTimeoutMs));
    EXPECT_TRUE(m_firstPage.IsWindowVisible());
    EXPECT_FALSE(::IsWindow(progress));
    // The window is gone but the pointer still holds the last progress page object.
    EXPECT_EQ(m_page->m_pProgressPage, previous);
    const int deletedBefore = CQuickProgressPage::s_nDeleted;
    // Destroying the options page deletes that last progress page object, which the counter below
    // must show.
    m_page.reset();
    EXPECT_EQ(CQuickProgressPage::s_nDeleted - deletedBefore, 1);
}

}  // namespace

namespace {

// A source with an Inbox of two mails.
std::string SourceDescription(const std::string& name, const std::string& subject) {
    // Lunch carries the same key fields in every source made from this, so a merge that removes
    // duplicates copies it once while each subject mail stays single.
    return R"({ "displayName": ")" + name + R"(", "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [
        { "class": "IPM.Note", "subject": ")" + subject + R"(", "keyTextA": ")" + subject + R"(@a",
          "keyTextB": ")" + subject + R"(", "keyInteger": 1, "keyDate": "2026-11-02T09:15:00", "keyObjectNumber": 1 },
        { "class": "IPM.Note", "subject": "Lunch", "keyTextA": "lunch@a", "keyTextB": "Lunch", "keyInteger": 2,
          "keyDate": "2026-11-03T12:00:00", "keyObjectNumber": 1 } ] } ] })";
}

TEST_F(OptionsPageTest, NextStartsARealRunThatBuildsTheChosenFileWithItsPasswordAndAddsItToTheProfile) {
    COwnOutlookStandIn outlook;
    ASSERT_EQ(RunMailstoreTool({L"outlook", L"set", L"--version", L"16.0.0.0", L"--profile", L"Outlook"}).exitCode, 0u);
    for (const auto& [file, name, subject] :
         {std::tuple{L"north.pst", "North", "Budget"}, std::tuple{L"south.pst", "South", "Plans"}}) {
        const std::wstring description = m_folder.File(std::wstring(file) + L".json");
        WriteTextFile(description, SourceDescription(name, subject));
        ASSERT_EQ(RunMailstoreTool({L"make", m_folder.File(file), description}).exitCode, 0u);
        m_sources.m_rows.emplace_back(m_folder.File(file), L"1024");
    }
    CTempFolder output;

    HWND page = OpenPage();
    ASSERT_TRUE(page);
    // The real progress page is used instead of the quick one, so this run builds the file.
    m_page->m_bQuickProgressPages = false;
    Click(IDC_OPT_RADIO_MERGE);
    Type(IDC_OPT_EDIT_OUTPUT_FOLDER, output.Path());
    Click(IDC_OPT_CHK_APPLY_PASSWORD);
    Type(IDC_OPT_EDIT_PASSWORD, L"Quill-9");

    // The watcher is started before Next so the completion box is answered whenever it appears.
    auto done = AnswerNextBox(kProcess, IDOK, kTimeoutMs);
    Click(IDC_BTN_NEXT);
    ASSERT_TRUE(PumpUntilReady(done, kTimeoutMs));
    BoxSeen box = done.get();
    EXPECT_EQ(box.text, L"Merging process for selected PST files has been completed successfully.");
    ASSERT_TRUE(m_page->m_pProgressPage);
    // The completion box belongs to the progress page, not to the options page that started the
    // run.
    EXPECT_EQ(box.owner, m_page->m_pProgressPage->m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return m_firstPage.IsWindowVisible() != 0; }, kTimeoutMs));
    EXPECT_FALSE(m_page->IsWindowVisible()) << "the options page stays hidden after the run";

    const std::wstring made = output.File(L"Morvex_Merge_Based.pst");
    // A dump without the password must fail; the one with it must succeed and list both sources'
    // mails.
    EXPECT_NE(RunMailstoreTool({L"dump", made}).exitCode, 0u) << "it does not open without its password";
    CToolResult dump = RunMailstoreTool({L"dump", made, L"--password", L"Quill-9"});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    EXPECT_NE(dump.out.find("Budget"), std::string::npos);
    EXPECT_NE(dump.out.find("Plans"), std::string::npos);
    // Counts occurrences of the quoted subject anywhere in the dump output.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = dump.out.find(text); at != std::string::npos; at = dump.out.find(text, at + 1)) ++n;
        return n;
    };
    // Merge checks Remove Duplicates by default, so Lunch, held by both sources, must appear as
    // often as Budget, held by one.
    EXPECT_EQ(count("\"Lunch\""), count("\"Budget\"")) << "the mail both sources hold is copied once";
    CToolResult profile = RunMailstoreTool({L"profile-stores"});
    EXPECT_NE(profile.out.find("Morvex_Merge_Based.pst"), std::string::npos) << profile.out;
}

}  // namespace

namespace {

// The shell's folder browser that the page opened: a visible dialog owned by the page.
HWND FindBrowser(HWND page) {
    // Passed to the callback through LPARAM, carrying the owner to match and the window found.
    struct Search {
        HWND page;
        HWND found;
    } search{page, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            // Sixteen characters hold the dialog class name "#32770"; longer class names are cut
            // off and so never match.
            wchar_t name[16] = {};
            ::GetClassNameW(hwnd, name, 16);
            // Windows not owned by the page, hidden, or of another class are skipped; returning
            // FALSE stops the enumeration at the first match.
            if (::GetWindow(hwnd, GW_OWNER) != s->page || !::IsWindowVisible(hwnd) || std::wstring(name) != L"#32770")
                return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChildOfClass(HWND parent, const wchar_t* className) {
    return ::FindWindowExW(parent, nullptr, className, nullptr);
}

// Wine's folder browser finds the folder to select by matching each folder on its path with the entry
// it listed in its tree, time stamps included, and lists a folder once. A folder on the way that
// changes after it was listed makes every later selection miss: the shared temp folder changes
// whenever another test makes or removes its own there. So the chosen folder lies in a folder of this
// test's own straight under the drive's root, which nothing else changes.
std::wstring DriveRootOfTemp() {
    // The first three characters of the temp path give its drive root, such as "C:\".
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, 3);
}

TEST_F(OptionsPageTest, TheRealFolderBrowserGivesTheChosenFolder) {
    HWND page = OpenPage();
    ASSERT_TRUE(page);
    // The test's own folder goes straight under that root; the folder is made and removed by
    // CTempFolder.
    const CTempFolder own(DriveRootOfTemp());
    const std::wstring directory = own.File(L"Chosen");
    ASSERT_TRUE(::CreateDirectoryW(directory.c_str(), nullptr));

    // The page's browse call runs the browser's modal loop on this thread, so a second thread has
    // to find and work the browser.
    auto driver = std::async(std::launch::async, [&] {
        HWND browser = nullptr;
        // Polled every 50 ms until the browser shows or the timeout passes.
        for (ULONGLONG end = ::GetTickCount64() + kTimeoutMs; !browser && ::GetTickCount64() < end; ::Sleep(50))
            browser = FindBrowser(page);
        if (!browser) return std::wstring(L"<no browser>");
        // Closed unanswered when something is amiss, so that the page's call returns and the test
        // fails with what went wrong instead of waiting in the browser for good.
        auto cancel = [browser](const wchar_t* what) {
            ::PostMessageW(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(browser, IDCANCEL)));
            return std::wstring(what);
        };
        wchar_t caption[128] = {};
        ::GetWindowTextW(browser, caption, 128);
        // The caption is taken before anything else; the edit box is checked to be there before
        // any choosing is tried.
        if (!FindChildOfClass(browser, L"Edit")) return cancel(L"<no edit box>");
        // The browser's own message for choosing a folder, as a user's click in its tree does; again
        // until its tree shows the choice (a first try can miss: the browser's first reads of the
        // folders on the way can change their time stamps).
        HWND tree = FindChildOfClass(browser, WC_TREEVIEWW);
        // Returns the text of the tree's selected item, or an empty string when nothing is
        // selected.
        auto selected = [tree] {
            wchar_t text[MAX_PATH] = {};
            TVITEMW item{TVIF_TEXT};
            item.hItem = TreeView_GetSelection(tree);
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            return item.hItem && TreeView_GetItem(tree, &item) ? std::wstring(text) : std::wstring();
        };
        // BFFM_SETSELECTIONW with TRUE takes lParam as a path string; it is sent again every 100
        // ms until the tree shows "Chosen".
        for (ULONGLONG end = ::GetTickCount64() + kTimeoutMs; selected() != L"Chosen"; ::Sleep(100)) {
            if (::GetTickCount64() > end) return cancel(L"<not selected>");
            ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(directory.c_str()));
        }
        ::PostMessageW(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(browser, IDOK)));
        // Returns the caption on success; every failure returns text starting with "<", which the
        // check after the call looks for.
        return std::wstring(caption);
    });
    // Pressing the page's browse button blocks in the browser's loop, while PumpUntilReady waits
    // for the driver's answer.
    PressButton(page, IDC_OPT_BTN_BROWSE);
    ASSERT_TRUE(PumpUntilReady(driver, kTimeoutMs));
    const std::wstring seen = driver.get();
    EXPECT_EQ(seen.rfind(L"<", 0), std::wstring::npos) << std::string(seen.begin(), seen.end());
    // On failure, the browser's answer as the page recorded it is printed with the message.
    EXPECT_TRUE(PumpUntil([&] { return ControlText(page, IDC_OPT_EDIT_OUTPUT_FOLDER) == directory; }, kTimeoutMs))
        << std::string(m_page->m_strBrowserAnswer.begin(), m_page->m_strBrowserAnswer.end());
    // A single browse call was made, with the retries happening inside the browser itself.
    EXPECT_EQ(m_page->m_nBrowsed, 1);
}

}  // namespace
