// The kit: its pop-up menu as the menu button drops it, its message box with a check box, PNG
// decoding with transparency, and the installing of the visual manager.
#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "frame/app.h"
#include "frame/dialog.h"
#include "kit/menu_button.h"
#include "kit/message_box.h"
#include "kit/png_image.h"
#include "kit/popup_menu.h"
#include "kit/visual_manager_2007.h"
#include "kit_test_ids.h"
#include "ui_driver.h"

namespace {

// The message box test points m_pMainWnd at a window and clears it at the end.
CWinApp g_app;  // the framework's default owner comes from its main window

// Command ids of the test menu's items; kDisabled is the grayed one.
constexpr UINT kFirst = 10, kDisabled = 11, kThird = 12;

// Its menu button handler records m_nMenuResult at the moment of the click, so each drop leaves
// one entry.
class CMenuPage : public CDialog {
public:
    CMenuPage() : CDialog(IDD_KIT_TEST, nullptr) {}
    CBCGPMenuButton m_btnMenu;
    std::vector<int> m_clicks;  // the menu result as the click handler saw it

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_KIT_MENU_BUTTON, m_btnMenu); }
    const MessageMap* GetMessageMap() const override {
        // Built once and chained to CDialog's map, so only the button's command is added here.
        static const MessageMap map(CDialog::GetMessageMap(), {OnCommand(IDC_KIT_MENU_BUTTON, &CMenuPage::OnMenu)});
        return &map;
    }
    void OnMenu() { m_clicks.push_back(m_btnMenu.m_nMenuResult); }
};

struct MenuCase {
    const char* name;
    std::vector<WPARAM> keys;
    int chosen;
};

TEST(KitMenuButton, DropsTheKitPopupAndTheClickHandlerReadsTheChoice) {
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kFirst, L"First");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | MF_GRAYED, kDisabled, L"Disabled");
    ::AppendMenuW(menu, MF_STRING, kThird, L"Third");
    CMenuPage page;
    ASSERT_TRUE(page.Create(IDD_KIT_TEST));
    page.m_btnMenu.m_hMenu = menu;
    // The cases drive the pop-up through TypeIntoKitPopup and FindKitPopup, so the button is set
    // not to use the OS menu.
    page.m_btnMenu.m_bOSMenu = FALSE;

    // The menu reads First, separator, Disabled (grayed), Third. Down lands on First; a second
    // Down passes the separator and the grayed item to Third; Up with nothing highlighted lands on
    // the last item; Enter with no highlight does nothing, and Esc closes the menu with result 0.
    const MenuCase cases[] = {
        {"Down picks the first item", {VK_DOWN, VK_RETURN}, kFirst},
        {"separator and disabled item are skipped", {VK_DOWN, VK_DOWN, VK_RETURN}, kThird},
        {"Up from nothing picks the last item", {VK_UP, VK_RETURN}, kThird},
        {"Enter without a highlight keeps the menu; Esc dismisses", {VK_RETURN, VK_ESCAPE}, 0},
    };
    for (const MenuCase& c : cases) {
        page.m_clicks.clear();
        // The typing is set going before the press; its future reports later whether the keys
        // reached a pop-up.
        auto typed = TypeIntoKitPopup(c.keys);
        PressButton(page.m_hWnd, IDC_KIT_MENU_BUTTON);
        // Waits up to 60 s for the click handler to record the one result of this drop.
        PumpUntil([&] { return !page.m_clicks.empty(); }, 60000);
        EXPECT_TRUE(typed.get()) << c.name;
        EXPECT_EQ(page.m_clicks, std::vector<int>{c.chosen}) << c.name;
        EXPECT_FALSE(FindKitPopup(::GetCurrentProcessId())) << c.name << ": the pop-up is gone";
    }
    ::DestroyMenu(menu);
}

TEST(KitMessageBox, ShowsTextAndCheckBoxAndGivesBackTheButtonAndTheCheckState) {
    CMenuPage mainWindow;
    ASSERT_TRUE(mainWindow.Create(IDD_KIT_TEST));
    g_app.m_pMainWnd = &mainWindow;
    for (bool tick : {true, false}) {
        struct Seen {
            BoxSeen box;
            std::wstring checkLabel;
            bool startedClear = false;
        };
        // Runs on its own thread because BCGPMessageBox blocks this one until the box is answered;
        // it polls for the box up to 600 × 50 ms, or 30 s.
        auto seen = std::async(std::launch::async, [tick] {
            Seen result;
            HWND box = nullptr;
            for (int i = 0; i < 600 && !box; ++i, ::Sleep(50)) box = FindMessageBox(::GetCurrentProcessId());
            HWND check = box ? ::GetDlgItem(box, kKitMessageBoxCheckId) : nullptr;
            // Without the box's check box the result stays default, and the label and startedClear
            // checks below fail.
            if (!check) return result;
            wchar_t label[64] = {};
            ::GetWindowTextW(check, label, 64);
            result.checkLabel = label;
            result.startedClear = ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_UNCHECKED;
            // On the ticking pass the check box is clicked before OK is pressed, so checked must
            // come back TRUE.
            if (tick) ::SendMessageW(check, BM_CLICK, 0, 0);
            // Answers the box with OK and reports its text, caption and owner.
            result.box = AnswerBoxNow(::GetCurrentProcessId(), IDOK);
            return result;
        });
        BOOL checked = FALSE;
        int answer = BCGPMessageBox(nullptr, L"C:\\mail\\a.pst already exist in the list.", L"storejoiner",
                                    MB_OK | MB_ICONINFORMATION, L"Do not show again", &checked);
        Seen box = seen.get();
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(checked, tick ? TRUE : FALSE);
        EXPECT_EQ(box.checkLabel, L"Do not show again");
        EXPECT_TRUE(box.startedClear);
        EXPECT_EQ(box.box.text, L"C:\\mail\\a.pst already exist in the list.");
        EXPECT_EQ(box.box.caption, L"storejoiner");
        EXPECT_EQ(box.box.owner, mainWindow.m_hWnd) << "without an owner the main window owns the box";
    }
    g_app.m_pMainWnd = nullptr;
}

TEST(KitImage, DecodesPngWithPremultipliedTransparency) {
    CKitImage image;
    ASSERT_TRUE(image.LoadPng(::GetModuleHandleW(nullptr), IDP_KIT_PIXELS));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(image.PixelAt(0, 0), 0xFFFF0000u);  // opaque red, as BGRA
    // A fully transparent pixel premultiplies to all zero bytes.
    EXPECT_EQ(image.PixelAt(1, 0), 0u);
    // White at alpha 0x80: each colour channel is 255 × 128 / 255 = 128, so all four bytes read
    // 0x80.
    EXPECT_EQ(image.PixelAt(2, 0), 0x80808080u);  // half-transparent white, premultiplied
    // Id 4242 has no PNG resource, so the load fails and leaves the image empty.
    EXPECT_FALSE(image.LoadPng(::GetModuleHandleW(nullptr), 4242));
    EXPECT_TRUE(image.IsEmpty());
}

TEST(KitVisualManager, InstallingTheDefaultManagerReplacesTheInstanceWithOneOfTheChosenStyle) {
    CBCGPVisualManager* plain = CBCGPVisualManager::GetInstance();
    ASSERT_TRUE(plain);
    ASSERT_TRUE(CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_ObsidianBlack));
    CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();
    auto* black = dynamic_cast<CBCGPVisualManager2007*>(CBCGPVisualManager::GetInstance());
    ASSERT_TRUE(black);
    // Asking again returns the same pointer.
    EXPECT_EQ(black, CBCGPVisualManager::GetInstance()) << "one instance until the next install";
    CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_LunaBlue);
    CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();
    auto* blue = dynamic_cast<CBCGPVisualManager2007*>(CBCGPVisualManager::GetInstance());
    ASSERT_TRUE(blue);
    EXPECT_NE(blue->GetPalette().dialogBack, RGB(236, 237, 240));
    // 9 is not one of the known styles, so SetStyle refuses it.
    EXPECT_FALSE(CBCGPVisualManager2007::SetStyle(static_cast<CBCGPVisualManager2007::Style>(9)));
    BCGCBProCleanUp();
}

}  // namespace
