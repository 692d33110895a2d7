// Morvane: the program's entry point.

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--version") == 0)) {
        std::puts("Morvane 0.1");
        return 0;
    }
    std::puts("Morvane 0.1: the font model is being built; the editor windows are not available yet.");
    return 0;
}
