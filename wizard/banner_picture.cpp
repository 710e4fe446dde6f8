/*
 * Finds a dialog's bitmap static and, when the dialog's base units differ from 6 by 13 pixels,
 * replaces its picture with a halftone-stretched copy scaled by the same ratio each way.
 * CBannerPicture owns the copy it sets. It deletes the picture being replaced unless that is its
 * own earlier copy, frees that earlier copy on a later fit, and frees the last copy on
 * destruction.
 */
#include "banner_picture.h"

#include <string>

namespace {

// Base units in pixels for which the artwork is drawn. A dialog with exactly these units keeps its
// picture untouched.
constexpr int kArtworkBaseX = 6;
constexpr int kArtworkBaseY = 13;

// A copy of the bitmap at the given size, smoothed rather than with pixels dropped or doubled.
HBITMAP Scaled(HBITMAP source, const BITMAP& size, int width, int height) {
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    HBITMAP scaled = ::CreateCompatibleBitmap(screen, width, height);
    if (from && to && scaled) {
        HGDIOBJ oldFrom = ::SelectObject(from, source);
        // HALFTONE averages source pixels. It requires the brush origin to be reset after the mode
        // is set, which is why the origin call follows.
        HGDIOBJ oldTo = ::SelectObject(to, scaled);
        ::SetStretchBltMode(to, HALFTONE);
        ::SetBrushOrgEx(to, 0, 0, nullptr);
        ::StretchBlt(to, 0, 0, width, height, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
    }
    if (from) ::DeleteDC(from);
    if (to) ::DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
    return scaled;
}

}  // namespace

HWND FindBannerControl(HWND dialog) {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        // Only the class name and the SS_BITMAP type are checked, so the first such child in the
        // sibling order is taken.
        if (std::wstring(name) == L"Static" && (::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            return child;
    }
    return nullptr;
}

CBannerPicture::~CBannerPicture() {
    if (m_hScaled) ::DeleteObject(m_hScaled);
}

void CBannerPicture::FitToDialogUnits(HWND dialog) {
    HWND banner = FindBannerControl(dialog);
    if (!banner) return;
    RECT base{0, 0, 4, 8};  // four horizontal and eight vertical dialog units are one base unit each way
    // Returns without change when the mapping fails or when the units already match the artwork.
    if (!::MapDialogRect(dialog, &base) || (base.right == kArtworkBaseX && base.bottom == kArtworkBaseY)) return;
    auto source = reinterpret_cast<HBITMAP>(::SendMessageW(banner, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP size{};
    if (!source || !::GetObjectW(source, sizeof size, &size)) return;
    // Example: at base units 9 by 16, a 600 by 80 picture becomes 900 by 98 (600×9/6, and 80×16/13
    // = 98.46, rounded by MulDiv).
    HBITMAP scaled = Scaled(source, size, ::MulDiv(size.bmWidth, base.right, kArtworkBaseX),
                            ::MulDiv(size.bmHeight, base.bottom, kArtworkBaseY));
    if (!scaled) return;
    // Setting a new picture resizes the static, so its old position in dialog coordinates is saved
    // here and put back afterwards.
    RECT place;
    ::GetWindowRect(banner, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    HBITMAP previous = reinterpret_cast<HBITMAP>(::SendMessageW(banner, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled)));
    ::SetWindowPos(banner, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The picture the static loaded from the template is no one else's.
    if (previous && previous != m_hScaled) ::DeleteObject(previous);
    // A second fit replaces the copy made by the first; the destructor frees the last one.
    if (m_hScaled) ::DeleteObject(m_hScaled);
    m_hScaled = scaled;
}
