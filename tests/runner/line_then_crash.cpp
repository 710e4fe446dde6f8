// Writes one line and then writes through a null pointer, as a test that crashes does.
#include <cstdio>

int wmain() {
    std::puts("line written before the crash");
    std::fflush(stdout);
    // Both volatile: the compiler neither drops the write nor knows that it faults.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
