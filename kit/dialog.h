// The kit's dialog: a framework dialog that can paint its client area and its controls' backgrounds
// in the visual manager's style.
#pragma once

#include "frame/dialog.h"

class CBCGPDialog : public CDialog {
public:
    CBCGPDialog() = default;
    explicit CBCGPDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

    // `nonClientArea`: also the frame; this kit draws client areas only and keeps the system frame.
    void EnableVisualManagerStyle(BOOL enable = TRUE, BOOL nonClientArea = FALSE);
    BOOL IsVisualManagerStyle() const { return m_bVisualManagerStyle; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL m_bVisualManagerStyle = FALSE;
};
