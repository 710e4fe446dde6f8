// Data exchange: binding a dialog's controls to the member objects that stand for them.
#pragma once

#include <windows.h>

#include <stdexcept>

class CWnd;

// Raised when an exchange cannot be made, for instance when the template has no such control.
class DataExchangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control's window; raises DataExchangeError when the dialog has none with that id.
    HWND PrepareCtrl(int id) const;

    BOOL m_bSaveAndValidate;  // true: controls to members; false: members to controls
    CWnd* m_pDlgWnd;
};

// Binds `control` to the dialog's control `id` on the first exchange; later exchanges leave it bound.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
