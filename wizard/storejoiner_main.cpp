// Start-up of storejoiner: one instance per machine, then the first page.
#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"

namespace {

INT_PTR CALLBACK FirstPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
        EndDialog(page, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\{QUILLON_MORVEX_2017}");
    DWORD mutexError = GetLastError();
    if (mutexError == ERROR_ALREADY_EXISTS) {
        MessageBoxW(nullptr, L"Another instance of application is already running", L"storejoiner", MB_ICONINFORMATION);
        CloseHandle(mutex);
        return 0;
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_FIRST_PAGE), nullptr, FirstPageProc, 0);
    if (mutex) CloseHandle(mutex);
    return 0;
}
