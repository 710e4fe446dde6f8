// Closes the running storejoiner as a user does: Close on its first page, then Yes. Ends with 0 once
// the program has ended with code -1; otherwise says what it found and ends with 1.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>

#include "ui_driver.h"

namespace {

constexpr DWORD kWaitMs = 60000;  // Wine may start slowly while other tests run beside this one
constexpr int kHelpButton = 1008;

DWORD FindProcess(const wchar_t* name) {
    DWORD found = 0;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{sizeof entry};
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    ::CloseHandle(snapshot);
    return found;
}

int Fail(const char* what) {
    std::printf("close_wizard_with_yes: %s\n", what);
    return 1;
}

}  // namespace

int wmain() {
    DWORD id = 0;
    const ULONGLONG end = ::GetTickCount64() + kWaitMs;
    while (!(id = FindProcess(L"storejoiner.exe")) && ::GetTickCount64() < end) ::Sleep(100);
    if (!id) return Fail("no storejoiner.exe runs");
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) return Fail("storejoiner.exe cannot be opened");
    HWND page = WaitForTopWindow(id, L"storejoiner", kHelpButton, kWaitMs);
    if (!page) return Fail("its first page did not show");
    PressButton(page, IDCANCEL);
    if (AnswerBoxNow(id, IDYES, kWaitMs).text != L"Do you want to close the application?")
        return Fail("Close did not ask whether to close");
    DWORD code = 0;
    if (::WaitForSingleObject(process, kWaitMs) != WAIT_OBJECT_0 || !::GetExitCodeProcess(process, &code))
        return Fail("storejoiner.exe did not end after Yes");
    ::CloseHandle(process);
    if (code != 0xFFFFFFFFu) return Fail("storejoiner.exe ended with another code than -1");
    return 0;
}
