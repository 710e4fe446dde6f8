#include "frame/dialog.h"

#include "frame/app.h"
#include "frame/message_loop.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

HWND CDialog::CreateFromTemplate(HWND owner) {
    HWND hwnd = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd) return nullptr;
    if (m_hWnd != hwnd) {  // the template failed before its initialisation message
        ::DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    // Every later message reaches the object through its binding, ahead of this procedure.
    if (message != WM_INITDIALOG) return FALSE;
    auto* self = reinterpret_cast<CDialog*>(lParam);
    if (!self->SubclassWindow(hwnd)) return FALSE;
    return self->OnInitDialog();
}

HWND CDialog::ModalOwner() const {
    if (m_pParentWnd && m_pParentWnd->m_hWnd) return ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT);
    // Without a parent the main window's last active pop-up owns the dialog (the window the user
    // opened it from, so that it is the one disabled), unless the dialog is the main window itself.
    CWnd* main = AfxGetMainWnd();
    if (!main || main == this || !main->m_hWnd) return nullptr;
    HWND root = ::GetAncestor(main->m_hWnd, GA_ROOT);
    HWND popup = ::GetLastActivePopup(root);
    return popup && ::IsWindowVisible(popup) ? popup : root;
}

INT_PTR CDialog::DoModal() {
    HWND owner = ModalOwner();
    bool reenableOwner = owner && ::IsWindowEnabled(owner);
    if (reenableOwner) ::EnableWindow(owner, FALSE);
    // The top of the owner's chain too, so that nothing below the dialog can be used meanwhile.
    HWND top = owner ? ::GetAncestor(owner, GA_ROOTOWNER) : nullptr;
    bool reenableTop = top && top != owner && ::IsWindowEnabled(top);
    if (reenableTop) ::EnableWindow(top, FALSE);

    m_bModal = true;
    m_bContinueModal = true;
    m_nModalResult = -1;
    if (CreateFromTemplate(owner) && m_bContinueModal) {
        if (!IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
        MSG msg{};
        while (m_bContinueModal) {
            if (!PumpMessage(msg)) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the outer loop
                break;
            }
        }
    }

    // Hide first and enable the owner before the window goes, so that the owner becomes active again.
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (reenableTop) ::EnableWindow(top, TRUE);
    if (reenableOwner) ::EnableWindow(owner, TRUE);
    if (owner && ::IsWindowVisible(owner) && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    DestroyWindow();
    m_bModal = false;
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_bModal = false;
    return CreateFromTemplate(parent ? parent->m_hWnd : nullptr) != nullptr;
}

void CDialog::EndDialog(int result) {
    if (m_bModal) {
        m_nModalResult = result;
        m_bContinueModal = false;
        PostMessage(WM_NULL);  // wakes the modal loop when it waits for a message
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, result);
    }
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeError&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hWnd) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnCmdMsg(UINT id, UINT code) {
    if (CWnd::OnCmdMsg(id, code)) return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code);
}

LRESULT CDialog::OnHelpInfo(WPARAM wParam, LPARAM lParam) {
    // F1 in a top-level dialog asks the main window for help, which the application's table answers.
    CWnd* main = AfxGetMainWnd();
    if (!(GetStyle() & WS_CHILD) && main && main->m_hWnd) {
        main->SendMessage(WM_COMMAND, ID_HELP);
        return TRUE;
    }
    return Default();
}

const MessageMap* CDialog::GetMessageMap() const {
    static const MessageMap map(CWnd::GetMessageMap(), {
                                                           OnCommand(IDOK, &CDialog::OnOK),
                                                           OnCommand(IDCANCEL, &CDialog::OnCancel),
                                                           OnMessage(WM_HELP, &CDialog::OnHelpInfo),
                                                       });
    return &map;
}
