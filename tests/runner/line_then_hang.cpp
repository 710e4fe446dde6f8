// Writes one line and then never ends, as a test that hangs does.
#include <windows.h>

#include <cstdio>

int wmain() {
    std::puts("line written before the hang");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
