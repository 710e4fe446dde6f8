// The kit's progress bar: the standard control's range, position and step, drawn by the visual
// manager. Every call is a window message, so another thread of the program may drive it. A change
// of position repaints only the strip that the bar's end crossed.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "frame/window.h"

class CBCGPProgressCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper) const { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos) const { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int SetStep(int step) const { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    int StepIt() const { return static_cast<int>(SendMessage(PBM_STEPIT)); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The filled part of the track for the current range and position.
    RECT BarRect(const RECT& client);
    // Invalidates the strip between the bar's painted end and `bar`'s (all of it when not painted yet).
    void InvalidateMovedBar(const RECT& client, const RECT& bar);
    void Paint();

    LONG m_paintedBarRight = -1;  // -1: not painted since the last change of size
};
