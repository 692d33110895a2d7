// Compiled glyph programs in a real font, run by FreeType: DejaVuSans cut
// down to a few glyphs (one of 320 points) with our cvt, fpgm, prep and glyph
// programs compiled from command lists of every kind; ftlint with pedantic
// loading reports no failure at 9 to 72 ppem, and merging the pushes changes
// no rendered glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ttconvert/command_maker.h"
#include "ttconvert/fixture_font.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"

namespace morvane {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(HintCompilerFreeType, FixtureFontPassesPedanticLoading)
{
    // Both the font and the tools have to be there, because the test cuts the font down with
    // fontTools and runs ftlint on the result.
    if (!std::filesystem::exists(kFont) || !testing::HaveFontToolsAndFtlint())
        GTEST_SKIP() << "needs fonts-dejavu-core, python3-fonttools and freetype2-demos";
    int32_t upm = 0;
    std::vector<testing::DumpedGlyph> glyphs =
        testing::DumpGlyphs(kFont, {"H", "o", "n", "x", "a", "e", "s", "period", "uni2620"}, upm);
    ASSERT_EQ(glyphs.size(), 9u);

    auto font = testing::MakeHintFont(testing::FontValues{}
                                          .Upm(static_cast<uint16_t>(upm))
                                          .Blues({-29, 0, 1120, 1147, 1493, 1520})
                                          .OtherBlues({-426, -400})
                                          .StemH({184, 160})
                                          .StemV({186}));
    // The threshold rows stand in the order of the stems in the font, H stems 184 and 160 and then
    // V stem 186, because row and stem are matched by index.
    StemPpemThresholds rows[2];
    rows[0].Compute(184, upm);
    rows[1].Compute(160, upm);
    font->ttParams.hStems.SetRows(rows, 2);
    rows[0].Compute(186, upm);
    font->ttParams.vStems.SetRows(rows, 1);

    CHintEngine engine;
    engine.SetFont(font.get());
    CHintCompiler compiler;
    ASSERT_TRUE(compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0).Ok());
    compiler.SetEngine(&engine);
    // The control values have to exist before the first glyph is compiled, since glyph programs
    // refer to stems and zones by their index in them.
    compiler.BuildControlValues();

    std::vector<std::pair<std::string, std::vector<uint8_t>>> merged, plain;
    std::set<int32_t> kinds;
    for (const testing::DumpedGlyph& g : glyphs) {
        // Every glyph reuses the one engine, so the glyph comes first, then the size that scales
        // its points, then the commands.
        engine.SetGlyph(g.glyph.get());
        engine.SetPpem(48);
        testing::MakeEveryKind(engine);
        for (int32_t i = 0; i < engine.CommandCount(); ++i) kinds.insert(engine.CommandAt(i)->kind);
        // The commands are ordered first, then near-equal deltas are merged, and the resulting
        // list is what gets compiled.
        ASSERT_EQ(engine.ExecuteCommands(), 0);
        engine.RebuildCommandList();
        ASSERT_EQ(compiler.Compile(), 0);
        ASSERT_NE(compiler.GlyphProgram(), nullptr);
        // Both forms are taken from the same compiled program, so the two fonts can differ only in
        // how their values are pushed.
        plain.emplace_back(g.name, compiler.GlyphProgram()->CopyOut());
        merged.emplace_back(g.name, compiler.GlyphProgram()->CopyOutOptimized());
        engine.ClearCommands();
    }
    // The set gathers kinds over all nine glyphs, so one glyph alone need not show all 23.
    EXPECT_EQ(kinds.size(), 23u) << "every kind of command is compiled";

    testing::ScratchDir dir("hintfixture");
    const auto mergedFont = testing::BuildFixtureFont(kFont, compiler, merged, dir.path / "merged.ttf");
    const auto plainFont = testing::BuildFixtureFont(kFont, compiler, plain, dir.path / "plain.ttf");
    ASSERT_TRUE(std::filesystem::exists(mergedFont) && std::filesystem::exists(plainFont));
    const std::vector<int32_t> sizes = {9, 12, 16, 24, 48, 72};
    const std::string a = testing::Lint(mergedFont, sizes), b = testing::Lint(plainFont, sizes);
    EXPECT_EQ(a.find("fail"), std::string::npos) << a;
    // One OK is expected for each of the six sizes.
    EXPECT_EQ(testing::CountOf(a, "OK."), 6) << a;
    // The complete reports are compared, not just their verdicts.
    EXPECT_EQ(a, b) << "merged pushes change what FreeType renders";
}

}  // namespace
}  // namespace morvane
