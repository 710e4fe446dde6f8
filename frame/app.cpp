/*
 * Keeps the one application object in a file-level pointer that its constructor sets, so the Afx
 * functions can reach it without being handed it. AfxWinMain records the instance and the thread.
 * It then runs InitInstance, which leads either straight to ExitInstance or to Run's message loop.
 * When the loop stops, the wParam of the last message becomes the exit code that ExitInstance
 * returns. OnHelp derives a help file name from the executable's own path.
 */
#include "frame/app.h"

#include <shellapi.h>

#include <vector>

#include "frame/message_loop.h"
#include "frame/window.h"

namespace {
CWinApp* g_app = nullptr;
}  // namespace

CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
    // Clears the pointer only while it still names this object, so destroying an older instance
    // leaves a newer one reachable.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
    MSG msg{};
    while (PumpMessage(msg)) {
    }
    // The loop has ended on WM_QUIT, so msg.wParam holds the code given to PostQuitMessage.
    m_nExitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

int CWinApp::ExitInstance() { return m_nExitCode; }

void CWinApp::SetRegistryKey(const wchar_t* key) { m_strRegistryKey = key ? key : L""; }

void CWinApp::OnHelp() {
    // 32768 wide characters covers the longest extended-length path. A returned length equal to
    // the buffer size means the path was cut, so no help is tried.
    std::vector<wchar_t> path(32768);
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return;
    std::wstring helpFile(path.data(), length);
    // The last dot or backslash is searched for, and only a dot counts as an extension. For
    // example, C:\a\app.exe becomes C:\a\app.chm, while a dot in a folder name such as C:\x.y\app
    // is left alone.
    size_t dot = helpFile.find_last_of(L".\\");
    if (dot != std::wstring::npos && helpFile[dot] == L'.') helpFile.erase(dot);
    helpFile += L".chm";
    if (::GetFileAttributesW(helpFile.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    ::ShellExecuteW(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, L"open", helpFile.c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
}

const MessageMap* CWinApp::GetMessageMap() const {
    static const MessageMap map(CCmdTarget::GetMessageMap(), {});
    return &map;
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
    // Before AfxWinMain stores the instance handle, this falls back to the executable's module.
    return g_app && g_app->m_hInstance ? g_app->m_hInstance : ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

void AfxEnableControlContainer() {}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    CWinApp* app = AfxGetApp();
    // With no application object constructed there is nothing to run, so -1 is returned.
    if (!app) return -1;
    app->m_hInstance = instance;
    app->m_nThreadID = ::GetCurrentThreadId();
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
