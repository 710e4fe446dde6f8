// A list of same-sized images, such as a list view's small images; destroyed with the object.
#pragma once

#include <windows.h>
#include <commctrl.h>

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() { DeleteImageList(); }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
        DeleteImageList();
        m_hImageList = ::ImageList_Create(cx, cy, flags, initial, grow);
        return m_hImageList != nullptr;
    }
    // Index of the first image added, or -1.
    int Add(HBITMAP bitmap, HBITMAP mask = nullptr) { return ::ImageList_Add(m_hImageList, bitmap, mask); }
    BOOL DeleteImageList() {
        BOOL done = m_hImageList ? ::ImageList_Destroy(m_hImageList) : FALSE;
        m_hImageList = nullptr;
        return done;
    }

    HIMAGELIST m_hImageList = nullptr;
};
