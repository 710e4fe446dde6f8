// Ends at once with code 255 and no output, as the wizard's Close (Yes) ends it. Each start adds a
// line to the file named by its argument, so that a test can count the starts.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        if (std::FILE* starts = _wfopen(argv[1], L"a")) {
            std::fputs("started\n", starts);
            std::fclose(starts);
        }
    }
    TerminateProcess(GetCurrentProcess(), UINT(-1));
    return 0;
}
