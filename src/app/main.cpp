// Morvane: the program's entry point.

#include <cstdio>
#include <cstring>

#ifndef MORVANE_VERSION
#error "MORVANE_VERSION comes from the project's version in CMakeLists.txt"
#endif

int main(int argc, char** argv)
{
    // Answered before anything needs a display.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("Morvane " MORVANE_VERSION);
        return 0;
    }
    std::puts("Morvane " MORVANE_VERSION ": the font model is being built; the editor windows are not available yet.");
    return 0;
}
