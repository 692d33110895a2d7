// Exported fonts through tools we did not write: fontTools loads them with
// checksum checking and every table decoded, ttx dumps every table, ftvalid
// passes the kern table, ftlint loads and hints every glyph at 9 to 72 ppem
// without a failure, and fontTools reads back the model's outlines,
// advances, components and character map. FreeType's hinted advances equal
// the device widths the export computes.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/outputprep.h"
#include "model/font.h"
#include "model/options.h"
#include "ttconvert/fixture_font.h"
#include "ttconvert/tools_helpers.h"
#include "ttconvert/ttexport.h"
#include "ttconvert/ttexport_tools.h"
#include "ttconvert/ttimport.h"
#include "type1/type1reader.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

std::unique_ptr<CFontObject> OpenType1(const char* path)
{
    auto font = std::make_unique<CFontObject>();
    CType1Reader reader;
    if (!reader.Open(path) || reader.ReadFont(*font, nullptr) != 1) return nullptr;
    font->RebuildSlots();
    // The letters' Unicode codes, for the code-order road.
    for (int32_t i = 0; i < font->GlyphCount(); ++i) {
        CGlyph* g = font->GlyphAt(i);
        const char* name = g ? g->Name() : nullptr;
        if (name && name[0] && !name[1] && std::isalpha(static_cast<unsigned char>(name[0])))
            g->AddCode(static_cast<uint16_t>(name[0]));
    }
    return font;
}

// Kerning pairs between the named glyphs (ftvalid needs a kern table).
void AddKerning(CFontObject& font)
{
    const char* pairs[][2] = {{"A", "V"}, {"V", "A"}, {"T", "o"}, {"L", "T"}, {"P", "A"}, {"Y", "a"}};
    int32_t value = -30;
    for (const auto& p : pairs) {
        int32_t left = -1, right = -1;
        if (font.FindGlyphIndex(p[0], left) && font.FindGlyphIndex(p[1], right))
            font.GlyphAt(left)->SetKernValue(right, value -= 7, 0, 1);
    }
}

TEST(TTExportTools, Type1FontAutohinted)
{
    if (!fs::exists(kLmr10) || !testing::HaveFontToolsAndFtlint())
        GTEST_SKIP() << "needs lmodern, python3-fonttools and freetype2-demos";
    std::unique_ptr<CFontObject> font = OpenType1(kLmr10);
    ASSERT_NE(font, nullptr);
    AddKerning(*font);
    PrepareForOutput(*font, OUTPUT_TRUETYPE_ORDER);

    testing::ScratchDir dir("ttexport_t1");
    const fs::path out = dir.path / "lmr10.ttf";
    CTrueTypeExporter e(out.string());
    // A sample of the glyphs; the whole font with MORVANE_FULL_SWEEP=1.
    const bool full = std::getenv("MORVANE_FULL_SWEEP") != nullptr;
    const std::vector<int32_t> list = testing::SampleGlyphs(*font, full);
    ASSERT_EQ(e.Export(*font, nullptr, TrueTypeExportFlags(g_Options), nullptr, full ? nullptr : &list), TTE_OK)
        << e.Status().Message();
    testing::CheckWithTools(out, true);
    testing::CompareWithModel(*font, e, out, TrueTypeExportFlags(g_Options));
    testing::CompareDeviceWidths(e, out);
}

TEST(TTExportTools, InMemoryFontInEveryMode)
{
    if (!testing::HaveFontToolsAndFtlint()) GTEST_SKIP() << "needs python3-fonttools and freetype2-demos";
    std::unique_ptr<CFontObject> font = OpenType1(kLmr10);
    if (!font) GTEST_SKIP() << "needs lmodern";
    std::vector<int32_t> list = testing::SampleGlyphs(*font, false);
    // Mirrored composites: fontTools reads their negative scales back.
    int32_t a = -1;
    ASSERT_TRUE(font->FindGlyphIndex("A", a));
    for (const auto& [name, sx, sy] : {std::tuple{"A.mirror", -1.0, 1.0}, std::tuple{"A.flip", 1.0, -0.5}}) {
        auto g = std::make_unique<CGlyph>(1);
        g->SetName(name);
        g->SetAdvance(0, font->GlyphAt(a)->Advance(0));
        CGlyphComponent c;
        c.glyphIndex = a;
        c.offsets[0] = ShortPoint(sx < 0 ? 750 : -3, sy < 0 ? 683 : 0);
        c.scales[0] = ScalePair{sx, sy};
        g->EnsureComponents().AppendValue(c);
        list.push_back(font->glyphs.Append(std::move(g)));
    }
    struct Mode {
        const char* name;
        uint32_t flags;
    };
    const Mode modes[] = {{"code order", TTE_CODE_ORDER | TTE_HINT | TTE_AUTOHINT},
                          {"plain", TTE_PLAIN | TTE_AUTOHINT}};
    testing::ScratchDir dir("ttexport_modes");
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        const fs::path out = dir.path / "mode.ttf";
        CTrueTypeExporter e(out.string());
        ASSERT_EQ(e.Export(*font, nullptr, m.flags, nullptr, &list), TTE_OK) << e.Status().Message();
        testing::CheckWithTools(out, false, false);
        if (!(m.flags & TTE_PLAIN)) testing::CompareWithModel(*font, e, out, m.flags);
    }
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The font as the document opens a .ttf file and prepares it for a
// TrueType save; imported once for all tests (the export does not change it).
const CFontObject* ImportFont(const char* path)
{
    static std::map<std::string, std::unique_ptr<CFontObject>> fonts;
    auto& font = fonts[path];
    if (!font) {
        CTrueTypeImporter importer(path);
        if (importer.Import(font, nullptr, TTIMPORT_DOCUMENT) != TTIMPORT_OK) return nullptr;
        font->RebuildSlots();
        PrepareForOutput(*font, OUTPUT_TRUETYPE_ORDER);
    }
    return font.get();
}

class ImportedFont : public ::testing::TestWithParam<const char*> {};

// Autohinted (the kept programs not used): a sample of the glyphs, the whole
// font with MORVANE_FULL_SWEEP=1.
TEST_P(ImportedFont, Autohinted)
{
    if (!fs::exists(GetParam()) || !testing::HaveFontToolsAndFtlint())
        GTEST_SKIP() << "needs " << GetParam() << ", python3-fonttools and freetype2-demos";
    const CFontObject* font = ImportFont(GetParam());
    ASSERT_NE(font, nullptr);
    const bool full = std::getenv("MORVANE_FULL_SWEEP") != nullptr;
    const std::vector<int32_t> list = testing::SampleGlyphs(*font, full);
    testing::ScratchDir dir("ttexport_imported");
    const fs::path out = dir.path / "font.ttf";
    CTrueTypeExporter e(out.string());
    const uint32_t flags = TTE_HINT | TTE_AUTOHINT | TTE_STORED;
    ASSERT_EQ(e.Export(*font, nullptr, flags, nullptr, full ? nullptr : &list), TTE_OK) << e.Status().Message();
    // Both fonts carry a kern table, so ftvalid has one to check.
    EXPECT_TRUE(font->HasKerning());
    testing::CheckWithTools(out, true);
    testing::CompareWithModel(*font, e, out, flags);
    testing::CompareDeviceWidths(e, out);
}

INSTANTIATE_TEST_SUITE_P(TTExportTools, ImportedFont, ::testing::Values(kDejaVuSans, kLiberationSans));

// Generated hinting as FreeType runs it: the tops and bottoms of H, x, o and
// n at 9-16 ppem lie on whole pixels, and x and n share their x-height. The
// FreeFont faces have Greek letters taller than the Latin ones and serifs
// whose flat tops carry no hint; Gentium Italic's x has slanted feet a
// little below the baseline, outside every zone.
class CrispFont : public ::testing::TestWithParam<const char*> {};

TEST_P(CrispFont, HintedEdgesOnWholePixels)
{
    if (!fs::exists(GetParam()) || !testing::HaveFontToolsAndFtlint() ||
        std::system("/usr/bin/python3 -c 'import freetype' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs " << GetParam() << ", python3-fonttools and python3-freetype";
    const CFontObject* font = ImportFont(GetParam());
    ASSERT_NE(font, nullptr);
    std::vector<int32_t> list = {0, 1, 2, 3};
    for (const uint16_t code : {'H', 'x', 'o', 'n'})
        for (int32_t i = 0; i < font->GlyphCount(); ++i)
            if (font->GlyphAt(i) && font->GlyphAt(i)->FindCode(code) >= 0) {
                list.push_back(i);
                break;
            }
    ASSERT_EQ(list.size(), 8u);
    testing::ScratchDir dir("ttexport_crisp");
    const fs::path out = dir.path / "font.ttf";
    CTrueTypeExporter e(out.string());
    ASSERT_EQ(e.Export(*font, nullptr, TTE_HINT | TTE_AUTOHINT | TTE_STORED, nullptr, &list), TTE_OK)
        << e.Status().Message();
    const std::string report = testing::RunCommand(testing::FixtureScript() + " crisp " + out.string() + " -v");
    const size_t at = report.find("edges ");
    ASSERT_NE(at, std::string::npos) << report;
    std::istringstream in(report.substr(at));
    std::string word;
    int32_t edges = 0, whole = 0, sizes = 0, differ = 0;
    in >> word >> edges >> word >> whole >> word >> sizes >> word >> differ;
    EXPECT_EQ(edges, 64) << report;
    EXPECT_EQ(sizes, 8) << report;
    EXPECT_EQ(whole, edges) << report;
    EXPECT_EQ(differ, 0) << report;
}

INSTANTIATE_TEST_SUITE_P(TTExportTools, CrispFont,
                         ::testing::Values(kDejaVuSans, kLiberationSans,
                                           "/usr/share/fonts/truetype/freefont/FreeSerifItalic.ttf",
                                           "/usr/share/fonts/truetype/freefont/FreeSansBoldOblique.ttf",
                                           "/usr/share/fonts/truetype/gentium/Gentium-I.ttf"));

// Keep mode (the options' default flags): the imported programs, control
// values and glyph instructions go back out with the kept units per em. The
// whole font lints no worse than the source at the lint sizes.
TEST(TTExportTools, KeepModeLintsNoWorseThanTheSource)
{
    if (!fs::exists(kDejaVuSans) || !testing::HaveFontToolsAndFtlint())
        GTEST_SKIP() << "needs fonts-dejavu-core, python3-fonttools and freetype2-demos";
    const CFontObject* font = ImportFont(kDejaVuSans);
    ASSERT_NE(font, nullptr);
    testing::ScratchDir dir("ttexport_keep");
    const fs::path out = dir.path / "keep.ttf";
    CTrueTypeExporter e(out.string());
    const uint32_t flags = TrueTypeExportFlags(g_Options);
    ASSERT_TRUE(flags & TTE_KEEP);
    ASSERT_EQ(e.Export(*font, nullptr, flags), TTE_OK) << e.Status().Message();
    EXPECT_DOUBLE_EQ(e.Scale(), 2.048);
    std::string source, ours;
    const int32_t sourceFailures = testing::LintFailures(kDejaVuSans, &source);
    const int32_t ourFailures = testing::LintFailures(out, &ours);
    EXPECT_LE(ourFailures, sourceFailures) << ours << "\nsource:\n" << source;
    ::testing::Test::RecordProperty("source_failures", sourceFailures);
    ::testing::Test::RecordProperty("export_failures", ourFailures);
}
// Keep mode on a hinted font with composites: the component records go back
// as they were read, with their metrics flags, so FreeType renders every
// composite of hinted glyphs exactly as the source's with either interpreter
// (a glyph without instructions gets generated ones in keep mode).
TEST(TTExportTools, KeepModeRendersCompositesAsTheSource)
{
    if (!fs::exists(kLiberationSans) || !testing::HaveFontTools() ||
        !testing::RunCommand("/usr/bin/python3 -c 'import freetype' 2>&1").empty())
        GTEST_SKIP() << "needs fonts-liberation2, python3-fonttools and python3-freetype";
    const CFontObject* font = ImportFont(kLiberationSans);
    ASSERT_NE(font, nullptr);
    testing::ScratchDir dir("ttexport_keep_composites");
    const fs::path out = dir.path / "keep.ttf";
    CTrueTypeExporter e(out.string());
    ASSERT_EQ(e.Export(*font, nullptr, TrueTypeExportFlags(g_Options)), TTE_OK) << e.Status().Message();
    for (const char* interpreter : {"35", "40"}) {
        SCOPED_TRACE(std::string("interpreter ") + interpreter);
        auto render = [&](const std::string& path) {
            return testing::RunCommand("FREETYPE_PROPERTIES=truetype:interpreter-version=" + std::string(interpreter) +
                                       " " + testing::ExportCheckScript() + " composites " + path + " " + kLiberationSans +
                                       " 9 12 16 24 2>&1");
        };
        const std::string source = render(kLiberationSans), ours = render(out.string());
        EXPECT_GT(std::count(source.begin(), source.end(), '\n'), 1000) << source.substr(0, 400);
        std::istringstream a(source), b(ours);
        std::string la, lb;
        int differ = 0;
        while (std::getline(a, la)) {
            if (!std::getline(b, lb)) lb.clear();
            if (la != lb && ++differ <= 5) ADD_FAILURE() << "source: " << la << "\nours:   " << lb;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_FALSE(std::getline(b, lb)) << lb;
    }
}
}  // namespace
}  // namespace morvane
