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
constexpr COLORREF kBottomLine = RGB(0xF2, 0xA5, 0x31);
constexpr COLORREF kTopRow = RGB(0x3B, 0x3F, 0x46);

bool IsNear(COLORREF a, COLORREF b) {
    auto within = [](int x, int y) { return x - y <= 12 && y - x <= 12; };
    return within(GetRValue(a), GetRValue(b)) && within(GetGValue(a), GetGValue(b)) && within(GetBValue(a), GetBValue(b));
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

// The control's client pixels as it has drawn them, as 0x00BBGGRR.
std::vector<COLORREF> Capture(HWND control, SIZE size) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, size.cx, -size.cy, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC drawn = ::GetDC(control);
    HBITMAP bitmap = ::CreateDIBSection(drawn, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(drawn);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, size.cx, size.cy, drawn, 0, 0, SRCCOPY);
    ::GdiFlush();
    std::vector<COLORREF> pixels;
    for (const DWORD* p = static_cast<const DWORD*>(bits); p != static_cast<const DWORD*>(bits) + size.cx * size.cy; ++p)
        pixels.push_back(RGB((*p >> 16) & 0xFF, (*p >> 8) & 0xFF, *p & 0xFF));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(bitmap);
    ::ReleaseDC(control, drawn);
    return pixels;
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
        const std::vector<COLORREF> pixels = Capture(banner, size);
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
