// The banner pictures at the top of the pages and of the About box, read back from the screen. The
// artwork is drawn for dialog units of 6 by 13 base units; where a dialog's units are of another
// size (Wine's are wider), the picture is scaled by their ratio, so that, as there, the About box's
// fills its box and the pages' runs to the page's right edge.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "about_dlg.h"
#include "banner_picture.h"
#include "options_test_pages.h"
#include "resource.h"
#include "ui_driver.h"
#include "wizard_page.h"

namespace {

// Every banner's artwork ends in this line along its bottom edge; its top row is this grey.
constexpr DWORD kBottomLine = 0xF2A531;
constexpr DWORD kTopRow = 0x3B3F46;

// Colours as 0x00RRGGBB, each channel within a small step of the other's.
bool IsNear(DWORD a, DWORD b) {
    for (int shift : {0, 8, 16}) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        if (x - y > 12 || y - x > 12) return false;
    }
    return true;
}

// A page with nothing but what every wizard page does, on any page template.
class CBannerPage : public CWizardPage {
public:
    explicit CBannerPage(UINT templateId) : CWizardPage(templateId, nullptr) {}
};

TEST(BannerTest, EachBannerIsScaledByTheDialogUnitsAndReachesItsDialogsRightEdge) {
    SetUpWizardLook();
    struct Case {
        const char* what;
        UINT templateId;
        SIZE artwork;  // the bitmap's own size
    };
    for (const Case& c : {Case{"About box", IDD_ABOUTBOX, {395, 85}},
                          Case{"first page", IDD_FERROWICKQUILLONPROJ_DIALOG, {770, 85}},
                          Case{"options page", IDD_PST_FILE_INFO, {770, 85}},
                          Case{"progress page", IDD_MERGE_DES, {770, 85}}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CDialog> dialog;
        if (c.templateId == IDD_ABOUTBOX)
            dialog = std::make_unique<CFerrowAboutDlg>();
        else
            dialog = std::make_unique<CBannerPage>(c.templateId);
        ASSERT_TRUE(dialog->Create(c.templateId));
        dialog->ShowWindow(SW_SHOW);
        HWND box = dialog->m_hWnd;
        HWND banner = FindBannerControl(box);
        ASSERT_TRUE(banner);

        RECT base{0, 0, 4, 8};
        ::MapDialogRect(box, &base);
        RECT placed;
        ::GetWindowRect(banner, &placed);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, 0);
        EXPECT_EQ(placed.top, 0);
        EXPECT_EQ(placed.right, ::MulDiv(c.artwork.cx, base.right, 6)) << "base units " << base.right;
        EXPECT_EQ(placed.bottom, ::MulDiv(c.artwork.cy, base.bottom, 13)) << "base units " << base.bottom;
        RECT client;
        ::GetClientRect(box, &client);
        ASSERT_GE(placed.right, client.right) << "the picture reaches the dialog's right edge";

        ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntil([] { return false; }, 300);
        // The dialog as drawn, its frame included: the client area starts at its offset.
        RECT frame;
        ::GetWindowRect(box, &frame);
        POINT origin{0, 0};
        ::ClientToScreen(box, &origin);
        const int width = frame.right - frame.left, dx = origin.x - frame.left, dy = origin.y - frame.top;
        const std::vector<DWORD> pixels = CaptureWindow(box);
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y + dy) * width + x + dx]; };
        const int bottom = std::min(placed.bottom, client.bottom) - 1;
        // The artwork's top row and its bottom line stand at the left edge and in the last column.
        for (int x : {0, static_cast<int>(client.right) - 1}) {
            EXPECT_TRUE(IsNear(at(x, 0), kTopRow)) << "x " << x << ": " << std::hex << at(x, 0);
            EXPECT_TRUE(IsNear(at(x, bottom), kBottomLine)) << "x " << x << ": " << std::hex << at(x, bottom);
        }
        int lineInLastColumn = 0;
        for (int y = 0; y <= bottom; ++y) lineInLastColumn += IsNear(at(client.right - 1, y), kBottomLine);
        EXPECT_LT(lineInLastColumn, (bottom + 1) / 4) << "the line stays a line";
        dialog->DestroyWindow();
    }
}

}  // namespace
