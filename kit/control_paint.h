// Painting helpers that the kit's controls share.
#pragma once

#include <windows.h>

// The brush that the control's parent paints its background with (its WM_CTLCOLORDLG answer).
HBRUSH ParentBackBrush(HWND control, HDC dc);

// Double buffering: drawing goes to a memory bitmap of the rectangle's size, copied to `target`
// when the object goes.
class CBufferedPaint {
public:
    CBufferedPaint(HDC target, const RECT& rect);
    ~CBufferedPaint();
    CBufferedPaint(const CBufferedPaint&) = delete;
    CBufferedPaint& operator=(const CBufferedPaint&) = delete;
    HDC dc() const { return m_memory ? m_memory : m_target; }

private:
    HDC m_target;
    RECT m_rect;
    HDC m_memory = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
};
