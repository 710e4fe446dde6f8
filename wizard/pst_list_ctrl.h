// The first page's source list as the engine reads it: a kit list whose rows are the source files
// (column 0 the full path, column 1 the size text). The engine reads it from its own thread, through
// the list's window messages.
#pragma once

#include <string>

#include "engine/merge_settings.h"
#include "kit/list_ctrl.h"

class CPstListCtrl : public CBCGPListCtrl, public IPstSourceList {
public:
    int GetItemCount() const override { return CBCGPListCtrl::GetItemCount(); }
    std::wstring GetItemText(int row, int column) const override { return CBCGPListCtrl::GetItemText(row, column); }
};
