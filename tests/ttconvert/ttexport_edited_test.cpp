// Hinted fonts opened, edited and exported keeping their TrueType data,
// checked through fontTools and FreeType: every outer contour runs
// clockwise, re-spaced glyphs keep their own hinting and so their x-height
// beside the untouched glyphs, an edited outline has the whole font hinted
// anew, untouched glyphs keep their advances to the unit, and hhea holds
// what the written hmtx and glyf give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/outputprep.h"
#include "geometry/transform.h"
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

// Each test checks that its font is installed and skips itself otherwise, so a machine without
// these packages reports skips and not failures.
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr const char* kArimo = "/usr/share/fonts/truetype/croscore/Arimo-Regular.ttf";
constexpr const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

// Tries the import in the same interpreter path the system package installs to; an exit status of
// 0 means the module loads.
bool HaveFreeType() { return std::system("/usr/bin/python3 -c 'import freetype' >/dev/null 2>&1") == 0; }

// The font as the document opens a .ttf file and prepares it for a save.
std::unique_ptr<CFontObject> Import(const char* path)
{
    // Stays null when the import fails, which the callers assert on before they use the font.
    std::unique_ptr<CFontObject> font;
    CTrueTypeImporter importer(path);
    if (importer.Import(font, nullptr, TTIMPORT_DOCUMENT) != TTIMPORT_OK) return nullptr;
    font->RebuildSlots();
    PrepareForOutput(*font, OUTPUT_TRUETYPE_ORDER);
    return font;
}

// Searches in glyph order and returns the first glyph holding the code, or null. The font keeps
// ownership.
CGlyph* GlyphOfCode(CFontObject& font, uint16_t code)
{
    for (int32_t i = 0; i < font.GlyphCount(); ++i)
        if (CGlyph* g = font.GlyphAt(i); g && g->FindCode(code) >= 0) return g;
    return nullptr;
}

// The check script tags its output lines, and this picks those of one tag with the tag removed:
// "glyphs 120" read with the prefix "glyphs " gives "120". The prefix must stand at the start of
// the line.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// No glyph with a counter-clockwise outer contour (fontTools' pen) but
// those of the source, whose kept points stay as they were; at least
// atLeast glyphs with contours.
void ExpectClockwise(const fs::path& font, int32_t atLeast = 100, const std::string& source = {})
{
    // Error output is merged in, so a script that breaks shows its message in the failed
    // assertion.
    const auto run = [](const std::string& path) {
        return testing::RunCommand(testing::ExportCheckScript() + " direction " + path + " 2>&1");
    };
    const std::string out = run(font.string());
    std::vector<std::string> wrong = Lines(out, "D ");
    // Glyphs are matched by name, so a glyph already reported in the source is excused entirely,
    // whichever of its contours is wrong in the new file.
    if (!source.empty()) {
        const std::vector<std::string> kept = Lines(run(source), "D ");
        std::erase_if(wrong, [&](const std::string& name) { return std::find(kept.begin(), kept.end(), name) != kept.end(); });
    }
    EXPECT_EQ(wrong.size(), 0u) << out.substr(0, 2000);
    // A script that died would print no "D " lines and look like a success. Its closing count
    // proves that it ran, and the index below needs it.
    ASSERT_EQ(Lines(out, "glyphs ").size(), 1u) << out.substr(0, 2000);
    EXPECT_GE(std::stoi(Lines(out, "glyphs ")[0]), atLeast);
}

// Per interpreter and size (9-24 ppem), the tops of the hinted outlines of
// the characters; each of them must equal the first's.
void ExpectSameHeights(const fs::path& font, const std::string& chars)
{
    // Version 35 applies the instructions in full, version 40 ignores most movement along x. The
    // setting goes through the environment of a new process, since FreeType reads it when the
    // library starts.
    for (int version : {35, 40}) {
        SCOPED_TRACE("interpreter " + std::to_string(version));
        const std::string out = testing::RunCommand("FREETYPE_PROPERTIES=truetype:interpreter-version=" +
                                                    std::to_string(version) + " " + testing::ExportCheckScript() +
                                                    " heights " + font.string() + " " + chars + " 2>&1");
        const std::vector<std::string> rows = Lines(out, "X ");
        // One row per size, 9 to 24 inclusive, makes 16.
        ASSERT_EQ(rows.size(), 16u) << out.substr(0, 2000);
        for (const std::string& row : rows) {
            std::istringstream in(row);
            int ppem = 0;
            in >> ppem;
            // A row holds the size and then one item per character. The first two characters of an
            // item are dropped and the rest is compared as text with the first item's, so the
            // reference is the first character passed, x in the calls here.
            std::string first, item;
            in >> first;
            const std::string height = first.substr(2);
            while (in >> item) EXPECT_EQ(item.substr(2), height) << "at " << ppem << " ppem: " << row;
        }
    }
}

// Kept as the text the script prints, so equality means equal numbers without any rounding on the
// way.
struct WrittenMetrics {
    std::vector<std::string> advances;  // "advance,lsb" in glyph order
    std::string stored, recalculated;   // hhea extremes
};

// Expects exactly one line each of advances, stored extremes and recalculated extremes.
WrittenMetrics MetricsOf(const std::string& font)
{
    const std::string out = testing::RunCommand(testing::ExportCheckScript() + " metrics " + font + " 2>&1");
    WrittenMetrics m;
    const auto w = Lines(out, "W "), e = Lines(out, "E "), r = Lines(out, "R ");
    EXPECT_TRUE(w.size() == 1 && e.size() == 1 && r.size() == 1) << out.substr(0, 2000);
    // The fatal assertions need a function returning void, so the condition is tested again here
    // to leave before indexing an empty list.
    if (w.size() != 1 || e.size() != 1 || r.size() != 1) return m;
    std::istringstream in(w[0]);
    for (std::string item; in >> item;) m.advances.push_back(item);
    m.stored = e[0];
    m.recalculated = r[0];
    return m;
}

// "1139,20" gives "1139"; text without a comma comes back whole.
std::string AdvanceOf(const std::string& metrics) { return metrics.substr(0, metrics.find(',')); }

TEST(TTExportEdited, RespacedGlyphsKeepTheirHinting)
{
    if (!fs::exists(kLiberationSerif) || !testing::HaveFontTools() || !HaveFreeType())
        GTEST_SKIP() << "needs fonts-liberation2, python3-fonttools and python3-freetype";
    std::unique_ptr<CFontObject> font = Import(kLiberationSerif);
    ASSERT_NE(font, nullptr);
    // n, a, e, o and s re-spaced as the metrics window does it: the outline
    // moves 30 units right, the advance grows as much.
    const double units = KeptUnitsPerFontUnit(*font);
    // Each glyph gets the same shift and the same growth, so the white space on its right side
    // stays as it was.
    for (const char c : std::string("naeos")) {
        CGlyph* g = GlyphOfCode(*font, static_cast<uint16_t>(c));
        ASSERT_NE(g, nullptr) << c;
        // The kept TrueType points are in the file's units, not font units, and the factor lets
        // them move along with the outline: 30 font units are 61 file units.
        ASSERT_EQ(ShiftMastersAlongX(*g, 0, 30, units), 0);
        g->SetAdvance(0, ShortPoint(static_cast<int16_t>(g->Advance(0).x + 30), g->Advance(0).y));
        // Moving must not drop the kept data. Losing it in one glyph would take the export down
        // the path of the next test, where the whole font is hinted anew.
        ASSERT_NE(g->TTData(), nullptr) << c;
    }
    testing::ScratchDir dir("ttexport_respaced");
    const fs::path out = dir.path / "respaced.ttf";
    CTrueTypeExporter e(out.string());
    ASSERT_EQ(e.Export(*font, nullptr, TrueTypeExportFlags(g_Options)), TTE_OK) << e.Status().Message();
    // Shows that the original programs were written; the height comparison below could also pass
    // with new ones.
    EXPECT_FALSE(e.HintedAnew());
    ExpectClockwise(out);
    ExpectSameHeights(out, "xnaeosmu");

    // n's side bearing grew by 61 units (30 x 2.048) and its advance with it.
    const WrittenMetrics source = MetricsOf(kLiberationSerif), written = MetricsOf(out.string());
    ASSERT_EQ(source.advances.size(), written.advances.size());
    int32_t n = -1;
    ASSERT_TRUE(font->FindGlyphIndex("n", n));
    // Glyphs may be written in another order than they were read. The index n addresses the
    // source's metrics, while its position in the exporter's order addresses the written ones.
    const int32_t at = static_cast<int32_t>(std::find(e.GlyphOrder().begin(), e.GlyphOrder().end(), n) -
                                            e.GlyphOrder().begin());
    int sa = 0, sl = 0, wa = 0, wl = 0;
    ASSERT_EQ(std::sscanf(source.advances[static_cast<size_t>(n)].c_str(), "%d,%d", &sa, &sl), 2);
    ASSERT_EQ(std::sscanf(written.advances[static_cast<size_t>(at)].c_str(), "%d,%d", &wa, &wl), 2);
    EXPECT_EQ(wl, sl + 61);
    // The advance is held in whole font units, so a unit may be lost or gained on the way. A
    // source advance of 2100 would be read as 1025, become 1055 and be written as 2161, but other
    // values can land one off.
    EXPECT_NEAR(wa, sa + 61, 1);
    EXPECT_EQ(written.stored, written.recalculated);
}

TEST(TTExportEdited, ChangedOutlineHasTheFontHintedAnew)
{
    if (!fs::exists(kLiberationSerif) || !testing::HaveFontTools() || !HaveFreeType())
        GTEST_SKIP() << "needs fonts-liberation2, python3-fonttools and python3-freetype";
    std::unique_ptr<CFontObject> font = Import(kLiberationSerif);
    ASSERT_NE(font, nullptr);
    // One node of n moved, as the edit tools do it: the kept points go.
    CGlyph* g = GlyphOfCode(*font, 'n');
    ASSERT_NE(g, nullptr);
    OutlineNode* node = g->NodeAt(0);
    node->Point(0, 0, 1).x = static_cast<int16_t>(node->Point(0, 0, 1).x + 3);
    // The shift above changes just the outline; the kept points would still describe the old shape
    // if they stayed.
    g->DeleteTrueTypeData();
    // Restricts the export to the first four glyphs and the ten characters below, 14 entries at
    // most.
    std::vector<int32_t> list = {0, 1, 2, 3};
    for (const char c : std::string("xnaeosmuHO"))
        for (int32_t i = 0; i < font->GlyphCount(); ++i)
            if (font->GlyphAt(i) && font->GlyphAt(i)->FindCode(static_cast<uint16_t>(c)) >= 0) {
                list.push_back(i);
                // One glyph per character, even if several carry its code.
                break;
            }
    testing::ScratchDir dir("ttexport_changed");
    const fs::path out = dir.path / "changed.ttf";
    CTrueTypeExporter e(out.string());
    ASSERT_EQ(e.Export(*font, nullptr, TrueTypeExportFlags(g_Options), nullptr, &list), TTE_OK)
        << e.Status().Message();
    EXPECT_TRUE(e.HintedAnew());
    // The limit is lowered from 100 because the list is this short and may include glyphs without
    // contours.
    ExpectClockwise(out, 10);
    ExpectSameHeights(out, "xnaeosmu");
}

// Nothing is edited here, so any difference in an advance comes from the import and export
// themselves. Side bearings are not compared.
TEST(TTExportEdited, UntouchedAdvancesAndHheaAsWritten)
{
    if (!fs::exists(kArimo) || !testing::HaveFontTools())
        GTEST_SKIP() << "needs fonts-croscore (Arimo) and python3-fonttools";
    std::unique_ptr<CFontObject> font = Import(kArimo);
    ASSERT_NE(font, nullptr);
    testing::ScratchDir dir("ttexport_arimo");
    const fs::path out = dir.path / "arimo.ttf";
    CTrueTypeExporter e(out.string());
    ASSERT_EQ(e.Export(*font, nullptr, TrueTypeExportFlags(g_Options)), TTE_OK) << e.Status().Message();
    EXPECT_FALSE(e.HintedAnew());
    const WrittenMetrics source = MetricsOf(kArimo), written = MetricsOf(out.string());
    ASSERT_EQ(written.advances.size(), e.GlyphOrder().size());
    int32_t compared = 0;
    for (size_t i = 0; i < e.GlyphOrder().size(); ++i) {
        const int32_t g = e.GlyphOrder()[i];
        // An entry of -1 is a glyph made up by the exporter, and an index past the source's count
        // has no advance to compare with.
        if (g < 0 || g >= static_cast<int32_t>(source.advances.size())) continue;  // glyphs the save adds
        EXPECT_EQ(AdvanceOf(written.advances[i]), AdvanceOf(source.advances[static_cast<size_t>(g)]))
            << "glyph " << g << " (" << (font->GlyphAt(g)->Name() ? font->GlyphAt(g)->Name() : "") << ")";
        ++compared;
    }
    // Guards against a loop that skips nearly everything and so passes without comparing.
    EXPECT_GT(compared, 2000);
    EXPECT_EQ(written.stored, written.recalculated);
    // The source is passed because its kept points are copied as they are, including any contour
    // it already had the wrong way round.
    ExpectClockwise(out, 100, kArimo);
}

// A Type 1 font brings no TrueType data, so every outline is converted. PostScript outer contours
// run counter-clockwise by convention, which makes the turning during export essential here.
TEST(TTExportEdited, FontMadeHereHasClockwiseContoursAndItsHhea)
{
    if (!fs::exists(kLmr10) || !testing::HaveFontTools()) GTEST_SKIP() << "needs lmodern and python3-fonttools";
    auto font = std::make_unique<CFontObject>();
    CType1Reader reader;
    ASSERT_TRUE(reader.Open(kLmr10) && reader.ReadFont(*font, nullptr) == 1);
    font->RebuildSlots();
    PrepareForOutput(*font, OUTPUT_TRUETYPE_ORDER);
    testing::ScratchDir dir("ttexport_made");
    const fs::path out = dir.path / "lmr10.ttf";
    CTrueTypeExporter e(out.string());
    // The flags are spelled out instead of taken from the options, and leave out TTE_KEEP, as
    // there is nothing to keep.
    ASSERT_EQ(e.Export(*font, nullptr, TTE_HINT | TTE_AUTOHINT), TTE_OK) << e.Status().Message();
    ExpectClockwise(out);
    const WrittenMetrics written = MetricsOf(out.string());
    EXPECT_EQ(written.stored, written.recalculated);
}

}  // namespace
}  // namespace morvane
