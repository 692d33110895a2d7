// Test-only program: imports a TrueType font into the font model and prints
// what the model holds (names, glyph names, codes, advances, outline areas
// and boxes, instructions, kerning, kept TrueType data), one fact a line in
// the form of ttimport_oracle.py, for comparison with outside tools.
//   morvane_ttimportdump FONT [STEP [FLAGS]]
// STEP: every STEP-th glyph is printed (1); FLAGS: the import flags (47).
// Also prints "uncarried TAG" for each table the model cannot carry.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ttconvert/import_dump.h"
#include "ttconvert/ttimport.h"

using namespace morvane;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FONT [STEP [FLAGS]]\n", argv[0]);
        return 2;
    }
    const int step = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const auto flags = static_cast<uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 0) : unsigned{TTIMPORT_DOCUMENT});
    CTrueTypeImporter importer{std::string(argv[1])};
    std::unique_ptr<CFontObject> font;
    const int32_t result = importer.Import(font, nullptr, flags);
    if (result != TTIMPORT_OK) {
        std::fprintf(stderr, "cannot import %s: %s\n", argv[1], importer.Status().Message().c_str());
        return 1;
    }
    for (const std::string& line : importtest::DumpFont(*font, step, (flags & TTIMPORT_REVERSE) != 0))
        std::printf("%s\n", line.c_str());
    for (const std::string& tag : importer.UncarriedTables()) std::printf("uncarried %s\n", tag.c_str());
    importer.Close();
    return 0;
}
