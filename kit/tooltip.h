// One tooltip window per top-level window, shared by the kit controls on it.
#pragma once

#include <windows.h>

#include <string>

// Sets (or replaces) the tip of `control` and activates the tooltip; an empty text removes it.
void SetControlTooltip(HWND control, const std::wstring& text);
// Forgets the tip of a control that goes.
void RemoveControlTooltip(HWND control);
// The tooltip window of the control's top-level window, or null when it has none yet.
HWND FindTooltipWindow(HWND control);
