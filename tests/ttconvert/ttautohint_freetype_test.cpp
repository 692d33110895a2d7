// The TrueType autohinter on real fonts: the Latin glyphs of DejaVuSans and
// LiberationSans, given hints by the outline autohinter, autohinted, ordered
// and compiled into a fixture font. FreeType loads every glyph without a
// bytecode failure at 9 to 72 ppem, and the hinted tops of x, o, n and H and
// the baseline of H land on whole pixels wherever a ttfautohint-hinted copy
// of the same font puts them on whole pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/autohint.h"
#include "geometry/fontzones.h"
#include "model/hintset.h"
#include "ttconvert/fixture_font.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LatinNames()
{
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (const char* n : {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "period",
                          "comma", "hyphen"})
        names.emplace_back(n);
    return names;
}

int32_t Extreme(const CGlyph& g, bool top)
{
    ShortBox box;
    g.GetPointBounds(box, 0);
    return top ? box.yMax : box.yMin;
}

// The outline autohinter's stems of a glyph: the first hint of an axis.
int32_t FirstHintWidth(const CGlyph& g, int32_t axis, int32_t fallback)
{
    if (!g.Hints() || g.Hints()->Hints(axis).Count() == 0) return fallback;
    return std::abs(static_cast<int32_t>(g.Hints()->Hints(axis).Get(0).width));
}

// "NAME PPEM YMIN YMAX" lines of ttfixture.py tops, by (name, ppem).
std::map<std::pair<std::string, int32_t>, std::pair<int32_t, int32_t>> Tops(const fs::path& font)
{
    std::istringstream in(testing::RunCommand(testing::FixtureScript() + " tops " + font.string() + " x o n H"));
    std::map<std::pair<std::string, int32_t>, std::pair<int32_t, int32_t>> tops;
    std::string name;
    int32_t ppem, yMin, yMax;
    while (in >> name >> ppem >> yMin >> yMax) tops[{name, ppem}] = {yMin, yMax};
    return tops;
}

void CheckFont(const char* path)
{
    int32_t upm = 0;
    // The Latin glyphs; MORVANE_FULL_SWEEP=1 takes every glyph (a release run).
    const bool full = std::getenv("MORVANE_FULL_SWEEP") != nullptr;
    std::vector<testing::DumpedGlyph> glyphs = testing::DumpGlyphs(path, full ? std::vector<std::string>{} : LatinNames(), upm);
    ASSERT_GT(glyphs.size(), 60u);
    std::map<std::string, const CGlyph*> byName;
    for (const auto& g : glyphs) byName[g.name] = g.glyph.get();

    // Zones measured from the outlines: baseline, x-height, cap height.
    auto font = std::make_unique<CFontObject>();
    font->fontInfo.unitsPerEm = static_cast<uint16_t>(upm);
    MasterParams& m = font->masterParams.masters[0];
    const int32_t blues[] = {std::min(Extreme(*byName["o"], false), -1), 0, Extreme(*byName["x"], true),
                             std::max(Extreme(*byName["o"], true), Extreme(*byName["x"], true) + 1),
                             Extreme(*byName["H"], true),
                             std::max(Extreme(*byName["O"], true), Extreme(*byName["H"], true) + 1)};
    std::copy(std::begin(blues), std::end(blues), m.blueValues);
    font->fontInfo.blueValuesCount = 6;
    AlignmentZone zones[kMaxAlignmentZones];
    int32_t zoneCount = 0;
    GetAlignmentZones(*font, zones, zoneCount, 0);

    // Hints from the outline autohinter; the standard stems from H.
    for (auto& g : glyphs) Autohint(*g.glyph, 0, zones, zoneCount, upm, AutohintSettings{});
    m.stemSnapV[0] = FirstHintWidth(*byName["H"], HINT_AXIS_V, upm / 10);
    m.stemSnapH[0] = FirstHintWidth(*byName["H"], HINT_AXIS_H, upm / 12);
    font->fontInfo.stemSnapHCount = font->fontInfo.stemSnapVCount = 1;
    StemPpemThresholds h, v;
    h.Compute(m.stemSnapH[0], upm);
    v.Compute(m.stemSnapV[0], upm);
    font->ttParams.hStems.SetRows(&h, 1);
    font->ttParams.vStems.SetRows(&v, 1);

    CHintEngine engine;
    engine.SetFont(font.get());
    CHintCompiler compiler;
    ASSERT_TRUE(compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0).Ok());
    compiler.SetEngine(&engine);
    compiler.BuildControlValues();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> programs;
    int32_t hinted = 0;
    for (const auto& g : glyphs) {
        if (g.composite) continue;
        engine.SetGlyph(g.glyph.get());
        engine.SetPpem(48);
        engine.AutohintGlyph(g.glyph.get());
        ASSERT_EQ(engine.ExecuteCommands(), 0);
        engine.RebuildCommandList();
        ASSERT_EQ(compiler.Compile(), 0);
        if (compiler.GlyphProgram()) {
            programs.emplace_back(g.name, compiler.GlyphProgram()->CopyOutOptimized());
            ++hinted;
        }
        engine.ClearCommands();
    }
    EXPECT_GT(hinted, 55);
    ::testing::Test::RecordProperty("hinted", hinted);

    testing::ScratchDir dir("autohint");
    const fs::path ours = testing::BuildFixtureFont(path, compiler, programs, dir.path / "ours.ttf");
    ASSERT_TRUE(fs::exists(ours));
    std::vector<int32_t> sizes;
    for (int32_t ppem = 9; ppem <= 72; ++ppem) sizes.push_back(ppem);
    const std::string report = testing::Lint(ours, sizes);
    EXPECT_EQ(report.find("fail"), std::string::npos) << report;
    EXPECT_EQ(testing::CountOf(report, "OK."), 64) << report;

    // The peer hints the same glyphs: ttfautohint on the fixture font itself
    // (it replaces our instructions with its own).
    const fs::path peer = dir.path / "ttfautohint.ttf";
    testing::RunCommand("ttfautohint " + ours.string() + " " + peer.string() + " 2>&1");
    ASSERT_TRUE(fs::exists(peer));
    const auto oursTops = Tops(ours), peerTops = Tops(peer);
    ASSERT_EQ(peerTops.size(), 4u * 16u);
    int32_t whole = 0;
    for (const auto& [key, peerBox] : peerTops) {
        const auto it = oursTops.find(key);
        ASSERT_NE(it, oursTops.end());
        SCOPED_TRACE(key.first + " at " + std::to_string(key.second) + " ppem");
        if (peerBox.second % 64 == 0) {
            EXPECT_EQ(it->second.second % 64, 0) << "top " << it->second.second;
            ++whole;
        }
        if (key.first == "H" && peerBox.first % 64 == 0) {
            EXPECT_EQ(it->second.first % 64, 0) << "baseline";
        }
    }
    EXPECT_GT(whole, 50);
}

bool HaveTools()
{
    return testing::HaveFontToolsAndFtlint() && std::system("command -v ttfautohint >/dev/null 2>&1") == 0 &&
           std::system("/usr/bin/python3 -c 'import freetype' >/dev/null 2>&1") == 0;
}

TEST(TTAutohintFreeType, DejaVuSans)
{
    constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(kFont) || !HaveTools())
        GTEST_SKIP() << "needs fonts-dejavu-core, python3-fonttools, python3-freetype, freetype2-demos, ttfautohint";
    CheckFont(kFont);
}

TEST(TTAutohintFreeType, LiberationSans)
{
    constexpr const char* kFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    if (!fs::exists(kFont) || !HaveTools())
        GTEST_SKIP() << "needs fonts-liberation2, python3-fonttools, python3-freetype, freetype2-demos, ttfautohint";
    CheckFont(kFont);
}

}  // namespace
}  // namespace morvane
