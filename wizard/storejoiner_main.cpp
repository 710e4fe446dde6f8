// The program's entry and its two static initialisers, in this order: the single-instance mutex,
// then the application object. Both live in this one file so that the order holds.
#include <windows.h>

#include "storejoiner_app.h"

namespace {

// Creates the mutex before anything else runs; closes it only on the rare ways out that run the
// exit-time routines (in normal use the process is terminated and the system releases it).
struct InstanceMutex {
    InstanceMutex() {
        g_hInstanceMutex = ::CreateMutexW(nullptr, FALSE, L"Global\\{QUILLON_MORVEX_2017}");
        g_dwInstanceMutexError = ::GetLastError();
    }
    ~InstanceMutex() {
        if (g_hInstanceMutex) ::CloseHandle(g_hInstanceMutex);
        g_hInstanceMutex = nullptr;
    }
};

const InstanceMutex g_instanceMutex;

}  // namespace

CFerrowickQuillonProjApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
