/*
 * Starts storejoiner.exe from the folder of the running test program and keeps its process and
 * thread handles in m_process, which Id, IsRunning and WaitForExit read. A null hProcess means
 * Start was never called or failed; IsRunning, WaitForExit and the destructor check for it first.
 * The destructor ends a copy that still runs with exit code 1, waits up to ten seconds, then
 * closes both handles.
 */
#include "storejoiner_process.h"

#include <string>

CStorejoinerProcess::~CStorejoinerProcess() {
    if (!m_process.hProcess) return;
    if (IsRunning()) ::TerminateProcess(m_process.hProcess, 1);
    ::WaitForSingleObject(m_process.hProcess, 10000);
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
}

bool CStorejoinerProcess::Start() {
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path, length);
    // Cuts after the last backslash, so C:\t\tests.exe becomes C:\t\storejoiner.exe.
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"storejoiner.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &m_process) != 0;
}

bool CStorejoinerProcess::IsRunning() const {
    return m_process.hProcess && ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

bool CStorejoinerProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    // False both when no process was started and when it outlives the wait; exitCode is written
    // only when the process has ended.
    if (!m_process.hProcess || ::WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    if (exitCode) ::GetExitCodeProcess(m_process.hProcess, exitCode);
    return true;
}
