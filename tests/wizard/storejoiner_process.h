// Runs the real storejoiner.exe (beside the test program) and waits for it.
#pragma once

#include <windows.h>

class CStorejoinerProcess {
public:
    CStorejoinerProcess() = default;
    CStorejoinerProcess(const CStorejoinerProcess&) = delete;
    CStorejoinerProcess& operator=(const CStorejoinerProcess&) = delete;
    // Ends a copy that still runs.
    ~CStorejoinerProcess();

    bool Start();
    DWORD Id() const { return m_process.dwProcessId; }
    bool IsRunning() const;
    // False when it still runs after the wait.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode);

private:
    PROCESS_INFORMATION m_process{};
};
