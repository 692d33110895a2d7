#pragma once
// The real glyph outlines of tests/data/outlines.txt (made by
// tools/gen_outline_fixture.py from Debian's DejaVu TrueType fonts and the
// URW base 35 Type 1 fonts).

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sink_helpers.h"

namespace morvane::testing {

struct FixtureGlyph {
    std::string font;
    std::string name;
    double area = 0.0;      // fontTools' AreaPen
    int32_t cu2qu = 0;      // off-curve points of fontTools' cu2qu at 1 unit
    bool cubic = false;     // from a Type 1 font
    std::shared_ptr<COutline> outline;
};

inline std::vector<FixtureGlyph> LoadOutlineFixture(const std::string& path, int32_t masters = 1)
{
    std::ifstream in(path);
    std::vector<FixtureGlyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("glyph ", 0) == 0) {
            FixtureGlyph g;
            std::istringstream is(line);
            std::string word;
            is >> word >> g.font >> g.name >> word >> g.area >> word >> g.cu2qu;
            g.outline = std::make_shared<COutline>(masters);
            glyphs.push_back(std::move(g));
        } else if (line == "end") {
            continue;
        } else if (!line.empty() && line[0] == 'M' && !glyphs.empty()) {
            std::istringstream is(line);
            std::string op;
            COutline& outline = *glyphs.back().outline;
            while (is >> op) {
                int v[6] = {};
                const int n = op == "C" ? 6 : 2;
                for (int i = 0; i < n; ++i) is >> v[i];
                if (op == "M") Append(outline, Move(v[0], v[1]));
                if (op == "L") Append(outline, Line(v[0], v[1]));
                if (op == "Q") Append(outline, Off(v[0], v[1]));
                if (op == "C") {
                    Append(outline, Curve({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}));
                    glyphs.back().cubic = true;
                }
            }
        }
    }
    return glyphs;
}

// The fixture's glyphs, read once: from $MORVANE_TEST_DATA when set, else
// from the test data folder the build names (or, for the benchmarks, the one
// beside this header).
inline const std::vector<FixtureGlyph>& FixtureGlyphs()
{
    static const std::vector<FixtureGlyph> glyphs = [] {
        if (const char* dir = std::getenv("MORVANE_TEST_DATA")) return LoadOutlineFixture(std::string(dir) + "/outlines.txt");
#ifdef MORVANE_TEST_DATA
        return LoadOutlineFixture(std::string(MORVANE_TEST_DATA) + "/outlines.txt");
#else
        std::string path = __FILE__;
        path = path.substr(0, path.rfind("geometry/")) + "data/outlines.txt";
        return LoadOutlineFixture(path);
#endif
    }();
    return glyphs;
}

}  // namespace morvane::testing
