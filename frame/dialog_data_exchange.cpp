/*
 * Looks up dialog controls by id for an exchange and binds a member window to its control once,
 * raising DataExchangeError when either step fails.
 */
#include "frame/dialog_data_exchange.h"

#include <string>

#include "frame/window.h"

HWND CDataExchange::PrepareCtrl(int id) const {
    HWND control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!control) throw DataExchangeError("the dialog has no control " + std::to_string(id));
    return control;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd) return;
    if (!control.SubclassWindow(dx->PrepareCtrl(id)))
        throw DataExchangeError("control " + std::to_string(id) + " is bound already");
}
