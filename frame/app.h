// The application object: one per program, constructed statically; AfxWinMain runs its start-up,
// its message loop and its end.
#pragma once

#include <windows.h>

#include <string>

#include "frame/cmd_target.h"

class CWnd;

// The framework's help command.
constexpr UINT ID_HELP = 0xE146;

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    // Start-up; false ends the program at once, without running the message loop.
    virtual BOOL InitInstance();
    // The message loop, until WM_QUIT; then ExitInstance.
    virtual int Run();
    // End; its result is the program's exit code.
    virtual int ExitInstance();

    // Names the registry root of the program's settings (HKCU\Software\<key>\<program>).
    void SetRegistryKey(const wchar_t* key);
    const std::wstring& GetRegistryKey() const { return m_strRegistryKey; }

    // Opens the program's help file (its own path with ".chm" in place of ".exe") when it has one.
    void OnHelp();

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_nThreadID = 0;  // the thread that runs the application's start-up and loop

protected:
    const MessageMap* GetMessageMap() const override;

private:
    std::wstring m_strRegistryKey;
    int m_nExitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The module that holds the dialog templates and other resources.
HINSTANCE AfxGetResourceHandle();
// Lets dialogs host ActiveX controls; ours host none, so there is nothing to set up.
void AfxEnableControlContainer();

// The program's entry: called by its wWinMain.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
