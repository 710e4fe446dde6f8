#include "options_test_pages.h"

#include <commctrl.h>

#include "kit/visual_manager_2007.h"
#include "options_page_ids.h"
#include "options_test_ids.h"
#include "resource.h"

void SetUpWizardLook() {
    // The size member comes first. ICC_WIN95_CLASSES registers the Windows 95 common control
    // classes, the list view among them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_ObsidianBlack);
    CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();
}

CStandInFirstPage::CStandInFirstPage() : CDialog(IDD_OPTIONS_TEST_FIRST_PAGE, nullptr) {}

std::atomic<int> CQuickProgressPage::s_nDeleted{0};
std::mutex CQuickProgressPage::s_lock;
std::vector<std::wstring> CQuickProgressPage::s_messages;

void CQuickProgressPage::ShowMessage(const std::wstring& text) {
    // The lock lets the test thread read the log through Messages() while a page is still
    // appending to it.
    std::lock_guard<std::mutex> hold(s_lock);
    s_messages.push_back(text);
}

std::vector<std::wstring> CQuickProgressPage::Messages() {
    std::lock_guard<std::mutex> hold(s_lock);
    // Returns a copy taken under the lock, so the caller can inspect it while pages keep
    // appending.
    return s_messages;
}

// Returns the kit button whose window has the given control ID. Buttons with no window yet are
// skipped, and null comes back when none matches.
const CBCGPButton* CTestOptionsPage::KitButton(int controlId) const {
    for (const CBCGPButton* button : std::initializer_list<const CBCGPButton*>
         {&m_btnHelp, &m_btnClose, &m_btnNext, &m_btnBack, &m_btnInfoJoin, &m_btnInfoMerge, &m_btnInfoContacts,
          &m_btnInfoExclude, &m_btnInfoProfile, &m_btnInfoPassword, &m_btnInfoDuplicates})
        if (button->m_hWnd && ::GetDlgCtrlID(button->m_hWnd) == controlId) return button;
    return nullptr;
}

// Records each call and the BROWSEINFOW as given. The test's answer, when set, replaces the
// browser. Otherwise the base browser runs and its result is noted as the chosen path,
// "<cancelled>" for null, or "<no path>" when the item has no file-system path.
PIDLIST_ABSOLUTE CTestOptionsPage::BrowseForFolder(BROWSEINFOW& info) {
    ++m_nBrowsed;
    m_browseInfo = info;
    m_strBrowseTitle = info.lpszTitle ? info.lpszTitle : L"";
    if (m_answerBrowser) return m_answerBrowser();
    PIDLIST_ABSOLUTE chosen = CFerrowickPSTFileInfoDlg::BrowseForFolder(info);
    wchar_t path[MAX_PATH] = {};
    m_strBrowserAnswer = !chosen ? L"<cancelled>" : ::SHGetPathFromIDListW(chosen, path) ? path : L"<no path>";
    return chosen;
}

CFerrowickMergeDesDlg* CTestOptionsPage::NewProgressPage() {
    // Quick pages end their run at once, so Next does not start a real session during a test.
    if (m_bQuickProgressPages) return new CQuickProgressPage(this);
    return CFerrowickPSTFileInfoDlg::NewProgressPage();
}
