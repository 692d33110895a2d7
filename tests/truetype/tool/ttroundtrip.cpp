// Test-only program: opens a TrueType font through the table classes and
// writes it back, so that outside checkers can be run on the result.
//   morvane_ttroundtrip IN OUT [MODE]
// Prints "dropped TAG" for each table the written font leaves out.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "truetype/ttfont.h"

using namespace morvane;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s IN OUT [MODE]\n", argv[0]);
        return 2;
    }
    const int mode = argc > 3 ? std::atoi(argv[3]) : 0;
    TTF font(mode);
    IoStatus st = font.OpenFile(argv[1]);
    if (!st) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], st.Message().c_str());
        return 1;
    }
    for (const std::string& tag : font.DroppedTables()) std::printf("dropped %s\n", tag.c_str());
    st = font.SaveFile(argv[2]);
    if (!st) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], st.Message().c_str());
        return 1;
    }
    return 0;
}
