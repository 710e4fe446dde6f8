// The banner at the top of a wizard dialog. Its artwork is drawn for dialog units of 1.5 by 1.625
// pixels (base units 6 by 13: the dialogs' 8-point font at 96 dpi), where the bitmap static shows it
// as it should stand: the About box's filling its control, the pages' running to the page's right
// edge, which cuts it. Where a dialog's units are of another size (Wine's are wider), the picture is
// scaled by the same ratio, so that it covers what it covers there.
#pragma once

#include <windows.h>

// The dialog's banner: its one static of the bitmap kind, or null.
HWND FindBannerControl(HWND dialog);

class CBannerPicture {
public:
    CBannerPicture() = default;
    CBannerPicture(const CBannerPicture&) = delete;
    CBannerPicture& operator=(const CBannerPicture&) = delete;
    ~CBannerPicture();

    // Scales the picture of the dialog's bitmap static to the dialog's units; the static, which
    // takes the size of its picture, keeps its place.
    void FitToDialogUnits(HWND dialog);

private:
    HBITMAP m_hScaled = nullptr;  // shown by the static; the static never deletes its pictures
};
