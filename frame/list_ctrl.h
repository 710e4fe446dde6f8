// A list-view control. Every call is a window message, so another thread of the program may use it
// while the control's own thread goes on pumping messages. A new row in a visible report view is
// redrawn with only what it changed: the rows from it down and the scroll bars whose state moved.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "frame/window.h"

class CListCtrl : public CWnd {
public:
    int InsertColumn(int column, const wchar_t* heading, int format = LVCFMT_LEFT, int width = -1) const;
    // The index of the new row (text in column 0 only), or -1.
    int InsertItem(int row, const wchar_t* text) const;
    BOOL SetItemText(int row, int column, const wchar_t* text) const;
    std::wstring GetItemText(int row, int column) const;
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    BOOL DeleteItem(int row) const { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(row))); }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The next row after `start` (-1: from the top) that has the LVNI_* state in `flags`, or -1.
    int GetNextItem(int start, UINT flags) const {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
    }
    BOOL EnsureVisible(int row, BOOL partialOK) const {
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), partialOK));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    DWORD SetExtendedStyle(DWORD styles) const {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles)));
    }
    HIMAGELIST SetImageList(HIMAGELIST images, int which) const {
        return reinterpret_cast<HIMAGELIST>(
            SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT InsertWithoutFullRedraw(UINT message, WPARAM wParam, LPARAM lParam);
};
