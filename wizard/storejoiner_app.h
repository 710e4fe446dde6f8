// The application object of storejoiner: it holds the merge settings that the options page hands to
// the engine, gives the user interface its look and runs the first page as the main window.
#pragma once

#include <windows.h>

#include <string>

#include "engine/merge_settings.h"
#include "frame/app.h"
#include "kit/workspace.h"

// The caption of the wizard's message boxes and the window text of its pages.
inline constexpr wchar_t kProductTitle[] = L"storejoiner";

class CFerrowickQuillonProjApp : public CWinApp, public CBCGPWorkspace, public CMergeSettings {
public:
    CFerrowickQuillonProjApp();
    ~CFerrowickQuillonProjApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Runs the About box modally; the pages' help menus call it.
    void ShowAboutBox();

    // The pages open these through the shell.
    std::wstring m_strHomePageUrl = L"https://www.morvex.example/quillon/";
    std::wstring m_strHelpPageUrl = L"https://www.morvex.example/quillon/help/";

protected:
    const MessageMap* GetMessageMap() const override;
};

extern CFerrowickQuillonProjApp theApp;

// The single-instance mutex, and the last-error value read right after it was created
// (ERROR_ALREADY_EXISTS when another copy holds it).
extern HANDLE g_hInstanceMutex;
extern DWORD g_dwInstanceMutexError;
