/*
 * InitInstance sets up the application: the common controls, the dark 2007 visual style and the
 * registry key. It then refuses to start when the single-instance mutex already existed; otherwise
 * it runs the first page modally as the main window.
 */
#include "storejoiner_app.h"

#include <commctrl.h>

#include <cstdlib>

#include "about_dlg.h"
#include "first_page.h"
#include "kit/visual_manager_2007.h"

HANDLE g_hInstanceMutex = nullptr;
DWORD g_dwInstanceMutexError = 0;

CFerrowickQuillonProjApp::CFerrowickQuillonProjApp() : CBCGPWorkspace(FALSE) {}

CFerrowickQuillonProjApp::~CFerrowickQuillonProjApp() = default;

const MessageMap* CFerrowickQuillonProjApp::GetMessageMap() const {
    static const MessageMap map(CWinApp::GetMessageMap(), {
                                                              OnCommand(ID_HELP, &CWinApp::OnHelp),
                                                          });
    return &map;
}

BOOL CFerrowickQuillonProjApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_ObsidianBlack);
    CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();
    CBCGPVisualManager::GetInstance();

    AfxEnableControlContainer();
    SetRegistryKey(kProductTitle);

    // A static initialiser read this value before the application object was built, so it is
    // already set when InitInstance runs.
    if (g_dwInstanceMutexError == ERROR_ALREADY_EXISTS) {
        ::MessageBoxW(nullptr, L"Another instance of application is already running", kProductTitle,
                      MB_ICONINFORMATION | MB_OK);
        return FALSE;
    }

    // The first page's modal loop is the program's main loop; a page's Close ends the process.
    INT_PTR result;
    {
        CFerrowickQuillonProjDlg dlg;
        m_pMainWnd = &dlg;
        result = dlg.DoModal();
        if (result != IDOK && result != IDCANCEL) std::exit(0);  // the page could not be made
        // m_pMainWnd is cleared while the page still exists, so it never points at a destroyed
        // window.
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

int CFerrowickQuillonProjApp::ExitInstance() {
    BCGCBProCleanUp();
    return CWinApp::ExitInstance();
}

void CFerrowickQuillonProjApp::ShowAboutBox() {
    CFerrowAboutDlg about;
    about.DoModal();
}
