#include "frame/list_ctrl.h"

#include <vector>

int CListCtrl::InsertColumn(int column, const wchar_t* heading, int format, int width) const {
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | (width >= 0 ? LVCF_WIDTH : 0);
    info.fmt = format;
    info.cx = width;
    info.pszText = const_cast<wchar_t*>(heading ? heading : L"");
    info.iSubItem = column;
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)));
}

int CListCtrl::InsertItem(int row, const wchar_t* text) const {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int row, int column, const wchar_t* text) const {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
}

std::wstring CListCtrl::GetItemText(int row, int column) const {
    // The control copies at most the buffer's size; grow it until the text fits.
    for (size_t size = 256;; size *= 4) {
        std::vector<wchar_t> buffer(size);
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(size);
        auto length = static_cast<size_t>(
            SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < size || size >= 1u << 20) return std::wstring(buffer.data(), length < size ? length : size - 1);
    }
}

namespace {
struct CScrollState {
    SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_ALL};
    SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_ALL};
};

CScrollState ReadScrollState(HWND list) {
    CScrollState state;
    ::GetScrollInfo(list, SB_HORZ, &state.horizontal);
    ::GetScrollInfo(list, SB_VERT, &state.vertical);
    return state;
}

bool SameScrollInfo(const SCROLLINFO& a, const SCROLLINFO& b) {
    return a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
}

// The window's pending update region, and its children's, which turning its drawing off drops.
struct CPendingUpdate {
    explicit CPendingUpdate(HWND window) : region(::CreateRectRgn(0, 0, 0, 0)) {
        if (region && ::GetUpdateRgn(window, region, FALSE) <= NULLREGION) {
            ::DeleteObject(region);
            region = nullptr;
        }
        for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetUpdateRect(child, nullptr, FALSE)) children.push_back(child);
    }
    ~CPendingUpdate() {
        if (region) ::DeleteObject(region);
    }
    CPendingUpdate(const CPendingUpdate&) = delete;
    CPendingUpdate& operator=(const CPendingUpdate&) = delete;

    void Restore(HWND window) const {
        if (region) ::InvalidateRgn(window, region, TRUE);
        for (HWND child : children) ::InvalidateRect(child, nullptr, TRUE);
    }

    HRGN region;
    std::vector<HWND> children;
};
}  // namespace

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LVM_INSERTITEMW || message == LVM_INSERTITEMA)
        return InsertWithoutFullRedraw(message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

// The list view redraws both of its scroll bars, twice, on every insert, whether they changed or
// not, and with a theme each of those redraws is dear (under Wine it is most of an insert's cost).
// So the row goes in while the window does not draw (its own procedure for WM_SETREDRAW, which the
// control does not see, so it keeps its own state); then the rows from the new one down are
// invalidated, and only the scroll bars that changed are redrawn. A change that shows or hides a
// scroll bar redraws the whole control.
LRESULT CListCtrl::InsertWithoutFullRedraw(UINT message, WPARAM wParam, LPARAM lParam) {
    const DWORD style = GetStyle();
    if (!(style & WS_VISIBLE) || (style & LVS_TYPEMASK) != LVS_REPORT)
        return CWnd::WindowProc(message, wParam, lParam);

    const CPendingUpdate pending(m_hWnd);
    const CScrollState before = ReadScrollState(m_hWnd);
    ::DefWindowProcW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    const LRESULT row = CWnd::WindowProc(message, wParam, lParam);
    ::DefWindowProcW(m_hWnd, WM_SETREDRAW, TRUE, 0);

    if ((GetStyle() ^ style) & (WS_HSCROLL | WS_VSCROLL)) {
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return row;
    }
    // Shown again, the window has its frame (the scroll bars with it) to redraw, though nothing there
    // changed: validating with RDW_NOFRAME drops that, and all else pending, which is then restored.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_ALLCHILDREN);
    pending.Restore(m_hWnd);
    RECT rows{LVIR_BOUNDS};
    if (row >= 0 && DefWindowProc(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rows))) {
        RECT client;
        GetClientRect(&client);
        rows.left = client.left;
        rows.right = client.right;
        rows.bottom = client.bottom;
        if (rows.top < client.bottom) ::InvalidateRect(m_hWnd, &rows, TRUE);
    }
    CScrollState after = ReadScrollState(m_hWnd);
    if (!SameScrollInfo(before.horizontal, after.horizontal))
        ::SetScrollInfo(m_hWnd, SB_HORZ, &after.horizontal, TRUE);
    if (!SameScrollInfo(before.vertical, after.vertical)) ::SetScrollInfo(m_hWnd, SB_VERT, &after.vertical, TRUE);
    return row;
}
