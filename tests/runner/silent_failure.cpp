// Fails at every start without writing any output. Each start adds a line to the file named by its
// argument, so that a test can count the starts.
#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        if (std::FILE* starts = _wfopen(argv[1], L"a")) {
            std::fputs("started\n", starts);
            std::fclose(starts);
        }
    }
    return 3;
}
