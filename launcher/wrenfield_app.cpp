/*
 * Runs the launcher's dialog modally from InitInstance and ends the program when it closes. Common
 * controls are initialised before anything else, so the dialog's controls can be created.
 */
#include "launcher/wrenfield_app.h"

#include <commctrl.h>

#include "launcher/wrenfield_dlg.h"

CWrenfieldProjApp theApp;

CWrenfieldProjApp::CWrenfieldProjApp() : CWinAppEx(TRUE) {}

const MessageMap* CWrenfieldProjApp::GetMessageMap() const {
    static const MessageMap map(CWinAppEx::GetMessageMap(), {
                                                                OnCommand(ID_HELP, &CWinApp::OnHelp),
                                                            });
    return &map;
}

BOOL CWrenfieldProjApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    CWrenfieldProjDlg dlg;
    // The main window points to a dialog on the stack, which is only valid while InitInstance
    // runs.
    m_pMainWnd = &dlg;
    // The dialog's result is not used; the program ends whichever way the dialog is closed.
    dlg.DoModal();

    // The dialog was the whole program: end without running the message loop.
    return FALSE;
}
