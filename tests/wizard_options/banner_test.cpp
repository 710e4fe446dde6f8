// The banner pictures at the top of the pages and of the About box, read back from the screen: each
// fills its control, which keeps the size and place its template gives it, whatever the dialog units.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "frame/dialog.h"
#include "options_test_pages.h"
#include "resource.h"
#include "ui_driver.h"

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

// The dialog's picture control (the one static of the bitmap kind).
HWND FindBanner(HWND dialog) {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (std::wstring(name) == L"Static" && (::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            return child;
    }
    return nullptr;
}

TEST(BannerTest, EachBannerFillsItsControlWhichKeepsItsTemplatesSizeAndPlace) {
    SetUpWizardLook();
    struct Case {
        const char* what;
        UINT templateId;
        RECT units;  // the control's place in the template, in dialog units
    };
    for (const Case& c : {Case{"About box", IDD_ABOUTBOX, {0, 0, 263, 52}},
                          Case{"first page", IDD_FERROWICKQUILLONPROJ_DIALOG, {0, 0, 430, 45}},
                          Case{"options page", IDD_PST_FILE_INFO, {0, 0, 430, 45}},
                          Case{"progress page", IDD_MERGE_DES, {0, 0, 430, 45}}}) {
        SCOPED_TRACE(c.what);
        // The template alone (no page behind it): the picture is the system's static at work.
        CDialog dialog(c.templateId);
        ASSERT_TRUE(dialog.Create(c.templateId));
        dialog.ShowWindow(SW_SHOW);
        HWND banner = FindBanner(dialog.m_hWnd);
        ASSERT_TRUE(banner);

        RECT expected = c.units;
        ::MapDialogRect(dialog.m_hWnd, &expected);
        RECT placed;
        ::GetWindowRect(banner, &placed);
        ::MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, expected.left);
        EXPECT_EQ(placed.top, expected.top);
        EXPECT_EQ(placed.right, expected.right);
        EXPECT_EQ(placed.bottom, expected.bottom);

        ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntil([] { return false; }, 300);
        RECT client;
        ::GetClientRect(banner, &client);
        const SIZE size{client.right, client.bottom};
        ASSERT_GT(size.cx, 0);
        ASSERT_GT(size.cy, 0);
        const std::vector<DWORD> pixels = CaptureWindow(banner);  // the static has no frame
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size.cx) * size.cy);
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * size.cx + x]; };
        // The artwork's corners stand at the control's corners: its right edge and its bottom line
        // reach the control's own.
        for (int x : {0, static_cast<int>(size.cx) - 1}) {
            EXPECT_TRUE(IsNear(at(x, 0), kTopRow)) << "x " << x << ": " << std::hex << at(x, 0);
            EXPECT_TRUE(IsNear(at(x, size.cy - 1), kBottomLine)) << "x " << x << ": " << std::hex << at(x, size.cy - 1);
        }
        int lineInLastColumn = 0;
        for (int y = 0; y < size.cy; ++y) lineInLastColumn += IsNear(at(size.cx - 1, y), kBottomLine);
        EXPECT_GT(lineInLastColumn, 0);
        EXPECT_LT(lineInLastColumn, size.cy / 4) << "the line stays a line";
        dialog.DestroyWindow();
    }
}

}  // namespace
