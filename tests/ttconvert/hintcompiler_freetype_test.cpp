// Compiled glyph programs in a real font, run by FreeType: DejaVuSans cut
// down to a few glyphs (one of 320 points) with our cvt, fpgm, prep and glyph
// programs compiled from command lists of every kind; ftlint with pedantic
// loading reports no failure at 9 to 72 ppem, and merging the pushes changes
// no rendered glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "ttconvert/command_maker.h"
#include "ttconvert/hint_helpers.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"
#include "ttconvert/tools_helpers.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kGlyphs[] = {"H", "o", "n", "x", "a", "e", "s", "period", "uni2620"};
constexpr int32_t kSizes[] = {9, 12, 16, 24, 48, 72};

struct DumpedGlyph {
    std::string name;
    std::unique_ptr<CGlyph> glyph;
};

std::vector<DumpedGlyph> DumpGlyphs(int32_t& upm)
{
    std::string command = testing::FixtureScript() + " dump " + kFont;
    for (const char* name : kGlyphs) command += std::string(" ") + name;
    std::istringstream in(testing::RunCommand(command));
    std::vector<DumpedGlyph> glyphs;
    std::string word, name;
    if (!(in >> word >> upm)) return glyphs;
    int32_t advance, count;
    while (in >> word >> name >> advance >> count) {
        std::vector<testing::TestContour> contours;
        for (int32_t i = 0; i < count; ++i) {
            int32_t x, y, on, start;
            in >> x >> y >> on >> start;
            if (start || contours.empty()) contours.emplace_back();
            contours.back().push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), on != 0});
        }
        glyphs.push_back({name, testing::MakeQuadGlyph(contours, static_cast<int16_t>(advance))});
    }
    return glyphs;
}

// ftlint's report of every glyph at the sizes, file names left out.
std::string Lint(const fs::path& font, int32_t ppem)
{
    std::string out = testing::RunCommand("ftlint -f 80 " + std::to_string(ppem) + " " + font.string() + " 2>&1");
    const size_t name = out.find(font.string());
    if (name != std::string::npos) out.erase(name, font.string().size());
    return out;
}

TEST(HintCompilerFreeType, FixtureFontPassesPedanticLoading)
{
    if (!fs::exists(kFont) || !testing::HaveFontTools() || std::system("command -v ftlint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs fonts-dejavu-core, python3-fonttools and freetype2-demos";
    int32_t upm = 0;
    std::vector<DumpedGlyph> glyphs = DumpGlyphs(upm);
    ASSERT_EQ(glyphs.size(), std::size(kGlyphs));

    auto font = testing::MakeHintFont(testing::FontValues{}
                                          .Upm(static_cast<uint16_t>(upm))
                                          .Blues({-29, 0, 1120, 1147, 1493, 1520})
                                          .OtherBlues({-426, -400})
                                          .StemH({184, 160})
                                          .StemV({186}));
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
    compiler.BuildControlValues();

    std::ostringstream shared, merged, plain;
    shared << "fpgm " << testing::Hex(compiler.FontProgram()->CopyOut()) << "\n";
    shared << "prep " << testing::Hex(compiler.PreProgram()->CopyOut()) << "\n";
    shared << "cvt";
    for (int16_t v : compiler.ControlValues().Values()) shared << " " << v;
    shared << "\n";
    std::set<int32_t> kinds;
    for (const DumpedGlyph& g : glyphs) {
        engine.SetGlyph(g.glyph.get());
        engine.SetPpem(48);
        testing::MakeEveryKind(engine);
        for (int32_t i = 0; i < engine.CommandCount(); ++i) kinds.insert(engine.CommandAt(i)->kind);
        ASSERT_EQ(engine.ExecuteCommands(), 0);
        engine.RebuildCommandList();
        ASSERT_EQ(compiler.Compile(), 0);
        ASSERT_NE(compiler.GlyphProgram(), nullptr);
        plain << "glyph " << g.name << " " << testing::Hex(compiler.GlyphProgram()->CopyOut()) << "\n";
        merged << "glyph " << g.name << " " << testing::Hex(compiler.GlyphProgram()->CopyOutOptimized()) << "\n";
        engine.ClearCommands();
    }
    EXPECT_EQ(kinds.size(), 23u) << "every kind of command is compiled";
    const std::string maxp = "maxp " + std::to_string(compiler.functionCount) + " " +
                             std::to_string(compiler.stackLimit) + " " + std::to_string(compiler.zoneLimit) + " " +
                             std::to_string(compiler.storageLimit) + " " +
                             std::to_string(compiler.largestGlyphProgram) + "\n";

    const fs::path dir = fs::temp_directory_path() / ("morvane_hintfixture_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto build = [&](const std::string& programs, const char* name) {
        const fs::path spec = dir / (std::string(name) + ".txt"), out = dir / (std::string(name) + ".ttf");
        std::ofstream(spec) << shared.str() << maxp << programs;
        testing::RunCommand(testing::FixtureScript() + " build " + kFont + " " + spec.string() + " " + out.string());
        return out;
    };
    const fs::path mergedFont = build(merged.str(), "merged");
    const fs::path plainFont = build(plain.str(), "plain");
    ASSERT_TRUE(fs::exists(mergedFont) && fs::exists(plainFont));
    for (int32_t ppem : kSizes) {
        SCOPED_TRACE(ppem);
        const std::string a = Lint(mergedFont, ppem), b = Lint(plainFont, ppem);
        EXPECT_EQ(a.find("fail"), std::string::npos) << a;
        EXPECT_NE(a.find("OK."), std::string::npos) << a;
        EXPECT_EQ(a, b) << "merged pushes change what FreeType renders";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace morvane
