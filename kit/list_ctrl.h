// The kit's list control: a list view whose columns may sort on several keys at once; the programs
// that use it switch that off.
#pragma once

#include "frame/list_ctrl.h"

class CBCGPListCtrl : public CListCtrl {
public:
    void EnableMultipleSort(BOOL enable = TRUE) { m_bMultipleSort = enable; }
    BOOL IsMultipleSort() const { return m_bMultipleSort; }

private:
    BOOL m_bMultipleSort = TRUE;
};
