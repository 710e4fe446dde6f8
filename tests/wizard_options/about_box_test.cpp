// The About box run modally as the help menu runs it, driven from a second thread: its texts, fonts
// and links, the keys it ignores, dragging from anywhere, and the two ways it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <future>

#include "about_dlg.h"
#include "about_ids.h"
#include "options_test_ids.h"
#include "options_test_pages.h"
#include "resource.h"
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
        EXPECT_NE(notice.find(L"\u00A9 "), std::wstring::npos) << "the placeholder is replaced";
        // The notice fits the one line of its static in its font, so its end is not cut off.
        EXPECT_NE(notice.find(L"All rights reserved."), std::wstring::npos);
        HWND noticeLine = ::GetDlgItem(box, IDC_ABOUT_STATIC_COPYRIGHT);
        RECT room{};
        ::GetClientRect(noticeLine, &room);
        HDC dc = ::GetDC(noticeLine);
        HGDIOBJ previous = ::SelectObject(dc, about.TextFont());
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, notice.c_str(), static_cast<int>(notice.size()), &extent);
        ::SelectObject(dc, previous);
        ::ReleaseDC(noticeLine, dc);
        EXPECT_LE(extent.cx, room.right) << extent.cx << " pixels wide in " << room.right;
        EXPECT_LE(extent.cy, room.bottom);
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

// Without a parent the box is owned by the main window's last active pop-up: the page the user opened
// it from, which is disabled while the box is up, so that no second box can be opened over it.
TEST(AboutBoxTest, ItIsOwnedByThePageItWasOpenedFromWhichItDisablesAndTheSystemCloseCommandEndsIt) {
    SetUpWizardLook();
    CStandInFirstPage mainWindow;
    ASSERT_TRUE(mainWindow.Create(IDD_OPTIONS_TEST_FIRST_PAGE));
    theApp.m_pMainWnd = &mainWindow;
    mainWindow.ShowWindow(SW_SHOW);
    CTestOptionsPage options(&mainWindow);
    ASSERT_TRUE(options.Create(IDD_PST_FILE_INFO, &mainWindow));

    struct Opener {
        const char* what;
        HWND page;
        bool throughHelpMenu;
    };
    for (const Opener& c : {Opener{"the main window", mainWindow.m_hWnd, false},
                            Opener{"the options page's help menu", options.m_hWnd, true}}) {
        SCOPED_TRACE(c.what);
        if (c.page == options.m_hWnd) {
            options.ShowWindow(SW_SHOW);
            mainWindow.ShowWindow(SW_HIDE);
        }
        HWND owner = nullptr;
        BOOL ownerEnabled = TRUE;
        auto driver = std::async(std::launch::async, [&] {
            HWND box = WaitForTopWindow(kProcess, L"storejoiner", IDC_ABOUT_STATIC_PRODUCT_NAME, kTimeoutMs);
            if (!box) return box;
            owner = ::GetWindow(box, GW_OWNER);
            ownerEnabled = ::IsWindowEnabled(owner);
            EXPECT_NE(::GetWindowLongW(box, GWL_STYLE) & WS_CAPTION, 0);
            ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            return box;
        });
        if (c.throughHelpMenu) {
            auto typed = TypeIntoKitPopup({VK_UP, VK_RETURN});
            PressButton(c.page, IDC_BTN_HELP);
            EXPECT_TRUE(PumpUntilReady(driver, kTimeoutMs));
            EXPECT_TRUE(typed.get());
        } else {
            theApp.ShowAboutBox();
        }
        HWND box = driver.get();
        EXPECT_TRUE(box) << "the box came up";
        EXPECT_TRUE(PumpUntil([box] { return !::IsWindow(box); }, kTimeoutMs)) << "closed";
        EXPECT_EQ(owner, c.page);
        EXPECT_FALSE(ownerEnabled) << "the page is disabled while the box is up";
        EXPECT_TRUE(::IsWindowEnabled(c.page)) << "and usable again after";
    }
    theApp.m_pMainWnd = nullptr;
}

}  // namespace
