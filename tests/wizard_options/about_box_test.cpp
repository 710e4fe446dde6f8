// The About box run modally as the help menu runs it, driven from a second thread: its texts, fonts
// and links, the keys it ignores, dragging from anywhere, and the two ways it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <future>

#include "about_dlg.h"
#include "about_ids.h"
#include "options_test_ids.h"
#include "options_test_pages.h"
#include "storejoiner_app.h"
#include "ui_driver.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;
const DWORD kProcess = ::GetCurrentProcessId();

class CTestAboutDlg : public CFerrowAboutDlg {
public:
    const CBCGPURLLinkButton& Link(int id) const {
        return id == IDC_ABOUT_LINK_WEBSITE ? m_linkWebsite
               : id == IDC_ABOUT_LINK_SUPPORT_MAIL ? m_linkSupportMail
                                                   : m_linkSalesMail;
    }
    HFONT TextFont() const { return m_fontText; }
};

// Runs `run` on this thread (a modal loop) while `drive` works the box from another thread.
template <class Run>
INT_PTR RunDriven(Run run, std::function<void(HWND)> drive) {
    auto driver = std::async(std::launch::async, [drive] {
        HWND box = WaitForTopWindow(kProcess, L"storejoiner", IDC_ABOUT_LINK_WEBSITE, kTimeoutMs);
        if (!box) return false;
        drive(box);
        return true;
    });
    INT_PTR result = run();
    EXPECT_TRUE(driver.get()) << "the box came up";
    return result;
}

TEST(AboutBoxTest, ShowsNameNoticeAndLinksInItsFontsIgnoresEnterAndEscDragsFromAnywhereAndEndsByOK) {
    SetUpWizardLook();
    CTestAboutDlg about;
    const INT_PTR result = RunDriven([&] { return about.DoModal(); }, [&](HWND box) {
        EXPECT_EQ(ControlText(box, IDC_ABOUT_STATIC_PRODUCT_NAME), L"Morvex Quillon");
        const std::wstring notice = ControlText(box, IDC_ABOUT_STATIC_COPYRIGHT);
        EXPECT_NE(notice.find(L"Copyright"), std::wstring::npos) << "the placeholder is replaced";
        for (int id : {IDC_ABOUT_STATIC_PRODUCT_NAME, IDC_ABOUT_STATIC_COPYRIGHT}) {
            HFONT font = reinterpret_cast<HFONT>(::SendDlgItemMessageW(box, id, WM_GETFONT, 0, 0));
            EXPECT_EQ(font, about.TextFont()) << id;
            LOGFONTW attributes{};
            ASSERT_TRUE(::GetObjectW(font, sizeof attributes, &attributes));
            EXPECT_EQ(attributes.lfHeight, 15);
            EXPECT_EQ(attributes.lfWeight, 600);
            EXPECT_STREQ(attributes.lfFaceName, L"Arial");
            EXPECT_FALSE(attributes.lfItalic || attributes.lfUnderline || attributes.lfStrikeOut);
        }

        // Each link opens its own text as its address; the mail links through "mailto:".
        struct LinkCase {
            int id;
            const wchar_t* prefix;
            const wchar_t* tooltip;
        };
        for (const LinkCase& c : {LinkCase{IDC_ABOUT_LINK_WEBSITE, L"", L"Company website"},
                                  LinkCase{IDC_ABOUT_LINK_SUPPORT_MAIL, L"mailto:", L"Support email address"},
                                  LinkCase{IDC_ABOUT_LINK_SALES_MAIL, L"mailto:", L"Sales email address"}}) {
            const CBCGPURLLinkButton& link = about.Link(c.id);
            EXPECT_EQ(link.GetURLPrefix(), c.prefix) << c.id;
            EXPECT_EQ(link.GetURL(), ControlText(box, c.id)) << c.id;
            EXPECT_FALSE(link.GetURL().empty()) << c.id;
            EXPECT_EQ(link.GetTooltip(), c.tooltip) << c.id;
            EXPECT_FALSE(link.m_bDrawFocus) << c.id;
        }
        EXPECT_NE(ControlText(box, IDC_ABOUT_LINK_SUPPORT_MAIL).find(L'@'), std::wstring::npos);

        // The caption, its close button included, and the background all drag the box.
        RECT frame;
        ::GetWindowRect(box, &frame);
        const POINT points[] = {{frame.left + 5, frame.bottom - 5},
                                {frame.right - 10, frame.top + 8},
                                {(frame.left + frame.right) / 2, frame.top + 30}};
        for (POINT p : points) EXPECT_EQ(::SendMessageW(box, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCAPTION);

        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) ::PostMessageW(::GetDlgItem(box, IDOK), WM_KEYDOWN, key, 0);
        ::Sleep(300);
        EXPECT_TRUE(::IsWindowVisible(box)) << "Enter and Esc do nothing";
        PressButton(box, IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

TEST(AboutBoxTest, TheApplicationRunsItOwnedByTheMainWindowAndTheSystemCloseCommandEndsIt) {
    SetUpWizardLook();
    CStandInFirstPage mainWindow;
    ASSERT_TRUE(mainWindow.Create(IDD_OPTIONS_TEST_FIRST_PAGE));
    theApp.m_pMainWnd = &mainWindow;
    HWND owner = nullptr;
    RunDriven(
        [] {
            theApp.ShowAboutBox();
            return INT_PTR(0);
        },
        [&](HWND box) {
            owner = ::GetWindow(box, GW_OWNER);
            EXPECT_NE(::GetWindowLongW(box, GWL_STYLE) & WS_CAPTION, 0);
            ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_TRUE(PumpUntil([box] { return !::IsWindow(box); }, kTimeoutMs)) << "closed";
        });
    theApp.m_pMainWnd = nullptr;
    EXPECT_EQ(owner, mainWindow.m_hWnd);
}

}  // namespace
