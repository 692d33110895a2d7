// The autohinter on real glyph outlines: every fixture glyph (DejaVu
// TrueType, URW Type 1), and the Latin capitals of URW base 35 fonts against
// the stem hints their own charstrings declare (tests/data/urw_hints.txt, made
// by tools/gen_urw_hints.py with fontTools).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/autohint.h"
#include "hint_helpers.h"
#include "outline_fixture.h"

namespace morvane {
namespace {

using namespace morvane::testing;

std::unique_ptr<CGlyph> GlyphOf(const FixtureGlyph& f)
{
    auto g = std::make_unique<CGlyph>();
    g->CopyNodes(*f.outline);
    return g;
}

// DejaVu is drawn on 2048 units per em, URW on 1000.
int32_t EmOf(const FixtureGlyph& f) { return f.font.rfind("DejaVu", 0) == 0 ? 2048 : 1000; }

TEST(AutohintRealOutlines, EveryGlyphGetsValidHints)
{
    const std::vector<FixtureGlyph> glyphs = LoadOutlineFixture(std::string(MORVANE_TEST_DATA) + "/outlines.txt");
    ASSERT_FALSE(glyphs.empty());
    for (const FixtureGlyph& f : glyphs) {
        SCOPED_TRACE(f.font + " " + f.name);
        std::unique_ptr<CGlyph> g = GlyphOf(f);
        ASSERT_EQ(Autohint(*g, 0, nullptr, 0, EmOf(f), AutohintSettings()), AutohintResult::Hinted);
        ASSERT_NE(g->Hints(), nullptr);
        const CHintSet& h = *g->Hints();
        // Every glyph has a flat top or bottom or a stem; the ghost hints see to it.
        EXPECT_GT(h.Hints(HINT_AXIS_H).Count(), 0);
        // No group holds two overlapping rows, and every entry names a row.
        EXPECT_EQ(g->HasOverlappingHints(), 0);
        EXPECT_EQ(h.CheckReplacement(h.CollectedCount(g.get(), HINT_AXIS_H), h.CollectedCount(g.get(), HINT_AXIS_V)), 1);

        // A second run adds nothing and keeps the groups.
        const std::vector<HintPair> hBefore = HintsOf(*g, HINT_AXIS_H), vBefore = HintsOf(*g, HINT_AXIS_V);
        const Table table = ReplacementTable(*g);
        Autohint(*g, 0, nullptr, 0, EmOf(f), AutohintSettings());
        EXPECT_EQ(HintsOf(*g, HINT_AXIS_H), hBefore);
        EXPECT_EQ(HintsOf(*g, HINT_AXIS_V), vBefore);
        EXPECT_EQ(ReplacementTable(*g), table);
    }
}

// Glyphs whose stems are plain: the stems a reader sees in them.
TEST(AutohintRealOutlines, PlainStemsAreFound)
{
    const std::vector<FixtureGlyph> glyphs = LoadOutlineFixture(std::string(MORVANE_TEST_DATA) + "/outlines.txt");
    struct Expect {
        const char* font;
        const char* name;
        std::vector<HintPair> vertical;
    };
    // DejaVu Sans: the stems of I, H, l and the left stem of E (x 201..403).
    const std::vector<Expect> cases = {
        {"DejaVuSans", "I", {{201, 202}}},
        {"DejaVuSans", "l", {{193, 184}}},
        {"DejaVuSans", "H", {{201, 202}, {1137, 202}}},
        {"DejaVuSans", "E", {{201, 202}}},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(std::string(e.font) + " " + e.name);
        const FixtureGlyph* f = nullptr;
        for (const FixtureGlyph& g : glyphs)
            if (g.font == e.font && g.name == e.name) f = &g;
        ASSERT_NE(f, nullptr);
        std::unique_ptr<CGlyph> g = GlyphOf(*f);
        Autohint(*g, 0, nullptr, 0, EmOf(*f), AutohintSettings());
        EXPECT_EQ(HintsOf(*g, HINT_AXIS_V), e.vertical);
    }
}

// --- URW capitals against their own hints -----------------------------------------------

struct DeclaredStems {
    std::vector<HintPair> h, v;
};

// The hstem and vstem lines of each glyph block, in block order.
std::vector<DeclaredStems> LoadDeclaredStems(const std::string& path)
{
    std::ifstream in(path);
    std::vector<DeclaredStems> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("glyph ", 0) == 0) out.emplace_back();
        const bool h = line.rfind("hstem", 0) == 0, v = line.rfind("vstem", 0) == 0;
        if ((!h && !v) || out.empty()) continue;
        std::istringstream is(line.substr(5));
        int a, b;
        while (is >> a >> b) (h ? out.back().h : out.back().v).push_back(HintPair(static_cast<int16_t>(a), static_cast<int16_t>(b)));
    }
    return out;
}

// A declared stem is found when a hint has the same band, each edge within a
// unit. The fonts mark a lone edge (a ghost hint) with a 20-unit band, whose
// other edge is no edge of the outline: it is found when a hint has an edge
// at either of its edges.
bool Found(const HintPair& declared, const HintPair& hint)
{
    const int a0 = declared.position, a1 = declared.position + declared.width;
    const int b0 = hint.position, b1 = hint.position + hint.width;
    auto near = [](int x, int y) { return std::abs(x - y) <= 1; };
    if (std::abs(declared.width) == 20) return near(a0, b0) || near(a0, b1) || near(a1, b0) || near(a1, b1);
    return (near(a0, b0) && near(a1, b1)) || (near(a0, b1) && near(a1, b0));
}

bool AllFound(const std::vector<HintPair>& declared, const std::vector<HintPair>& found)
{
    for (const HintPair& d : declared) {
        bool any = false;
        for (const HintPair& f : found) any |= Found(d, f);
        if (!any) return false;
    }
    return true;
}

TEST(AutohintRealOutlines, UrwCapitalsMatchTheirOwnHints)
{
    const std::string path = std::string(MORVANE_TEST_DATA) + "/urw_hints.txt";
    const std::vector<FixtureGlyph> glyphs = LoadOutlineFixture(path);
    const std::vector<DeclaredStems> declared = LoadDeclaredStems(path);
    ASSERT_EQ(glyphs.size(), declared.size());
    ASSERT_GE(glyphs.size(), 100u);

    // A glyph matches when every stem its charstring declares, in both
    // directions, is among the autohinter's hints.
    std::map<std::string, std::pair<int, int>> perFont;  // matched, glyphs
    int matched = 0, hMatched = 0, vMatched = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        std::unique_ptr<CGlyph> g = GlyphOf(glyphs[i]);
        Autohint(*g, 0, nullptr, 0, 1000, AutohintSettings());
        const bool h = AllFound(declared[i].h, HintsOf(*g, HINT_AXIS_H));
        const bool v = AllFound(declared[i].v, HintsOf(*g, HINT_AXIS_V));
        hMatched += h;
        vMatched += v;
        matched += h && v;
        perFont[glyphs[i].font].first += h && v;
        perFont[glyphs[i].font].second += 1;
        if (std::getenv("MORVANE_SHOW_STEMS") && !(h && v)) {
            std::printf("%s %s:", glyphs[i].font.c_str(), glyphs[i].name.c_str());
            for (int axis : {HINT_AXIS_H, HINT_AXIS_V}) {
                std::printf(axis == HINT_AXIS_H ? " H declared" : " | V declared");
                for (const HintPair& p : axis == HINT_AXIS_H ? declared[i].h : declared[i].v)
                    std::printf(" (%d,%d)", p.position, p.width);
                std::printf(" found");
                for (const HintPair& p : HintsOf(*g, axis)) std::printf(" (%d,%d)", p.position, p.width);
            }
            std::printf("\n");
        }
    }
    const int total = static_cast<int>(glyphs.size());
    std::string summary = "matched " + std::to_string(matched) + " of " + std::to_string(total) + " (horizontal " +
                          std::to_string(hMatched) + ", vertical " + std::to_string(vMatched) + ");";
    for (const auto& [font, counts] : perFont)
        summary += " " + font + " " + std::to_string(counts.first) + "/" + std::to_string(counts.second);
    RecordProperty("urw_capitals", summary);
    if (std::getenv("MORVANE_SHOW_STEMS")) std::printf("%s\n", summary.c_str());
    // 119 of the 130 at the time of writing. The misses are mostly stems
    // between a straight edge and a curve (the foot of J, the bottom of A's
    // bar in P052) and a few vertical stems paired with another edge.
    EXPECT_GE(matched * 100, total * 85) << summary;
}

}  // namespace
}  // namespace morvane
