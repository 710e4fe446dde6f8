// The kit's own pop-up menu: a window of its own drawn by the visual manager (not the system's
// menu), tracked in a modal loop until the user picks an item or dismisses it.
#pragma once

#include <windows.h>

// The class name of the pop-up's window, for finding it.
inline constexpr wchar_t kKitPopupMenuClass[] = L"BCGPPopupMenu";

// Shows the items of `menu` (commands and separators; sub-menus are not offered) with its top-left
// corner at the screen point (x, y), owned by `owner`'s top-level window. Returns the command id of
// the chosen item, or 0 when the menu was dismissed (Esc, a click elsewhere, the owner losing focus).
// Keys: Up and Down move the highlight, Enter chooses it, Esc dismisses.
UINT TrackKitPopupMenu(HMENU menu, int x, int y, HWND owner);
