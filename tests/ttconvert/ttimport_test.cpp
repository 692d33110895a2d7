// TrueType import: real fonts against what fontTools predicts from the same
// files, fixtures built with fontTools for the edge cases, damaged files and
// cancels that leave the caller's font alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <unistd.h>
#include <sstream>

#include "base/safesave.h"
#include "geometry/bounds.h"
#include "model/codepages.h"
#include "model/font.h"
#include "native/docwriter.h"
#include "truetype/tt_handmade.h"
#include "truetype/tt_helpers.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "ttconvert/import_dump.h"
#include "ttconvert/ttexport.h"
#include "ttconvert/ttimport.h"

namespace morvane {
namespace {

using tttest::HaveFile;
using tttest::HaveFontTools;
using tttest::RunCommand;

std::string Fixture(const std::string& kind)
{
    // Built once per test process (tests may run as parallel processes) and
    // removed when it ends.
    struct Built {
        std::set<std::string> files;
        ~Built()
        {
            for (const std::string& f : files) std::remove(f.c_str());
        }
    };
    static Built built;
    const std::string out = ::testing::TempDir() + "ttimport_" + std::to_string(getpid()) + "_" + kind + ".ttf";
    if (built.files.insert(out).second) {
        const std::string script = std::string(MORVANE_TEST_DATA) + "/../ttconvert/ttimport_fixture.py";
        int status = 0;
        RunCommand("/usr/bin/python3 " + script + " " + kind + " " + out + " 2>&1", &status);
        if (status != 0) return {};
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::unique_ptr<CFontObject> ImportFile(const std::string& path, uint32_t flags, int32_t* result = nullptr)
{
    CTrueTypeImporter importer(path);
    std::unique_ptr<CFontObject> font;
    const int32_t r = importer.Import(font, nullptr, flags);
    if (result) *result = r;
    EXPECT_TRUE(r == TTIMPORT_OK || result) << path << ": " << importer.Status().Message();
    return font;
}

// The first word of a line, and the line without it.
std::pair<std::string, std::string> Split(const std::string& line)
{
    const size_t sp = line.find(' ');
    return {line.substr(0, sp), sp == std::string::npos ? "" : line.substr(sp + 1)};
}

// ---------------------------------------------------------------------------
// Real fonts against fontTools.

// The outline lines agree: the area within what rounding each point to whole
// units (and the cubic conversion) can move, the box within 3 units (a
// component's points and its offset are each rounded, and the curves
// converted to cubics).
void CompareOutline(const std::string& font, const std::string& ours, const std::string& theirs)
{
    std::istringstream a(ours), b(theirs);
    std::string tag;
    int ia = 0, ib = 0;
    a >> tag >> ia;
    b >> tag >> ib;
    std::string restA, restB;
    std::getline(a, restA);
    std::getline(b, restB);
    if (restA == " -" || restB == " -") {
        EXPECT_EQ(restA, restB) << font << " glyph " << ia;
        return;
    }
    double va[5], vb[5];
    std::istringstream ra(restA), rb(restB);
    for (int k = 0; k < 5; ++k) ra >> va[k], rb >> vb[k];
    const double perimeter = 2 * ((vb[3] - vb[1]) + (vb[4] - vb[2])) + 1;
    EXPECT_NEAR(va[0], vb[0], 0.01 * std::fabs(vb[0]) + 2 * perimeter) << font << " glyph " << ia << " area";
    for (int k = 1; k < 5; ++k) EXPECT_NEAR(va[k], vb[k], 3.0) << font << " glyph " << ia << " box " << k;
}

void CompareWithFontTools(const std::string& path, int step, uint32_t flags)
{
    CTrueTypeImporter importer(path);
    std::unique_ptr<CFontObject> font;
    ASSERT_EQ(importer.Import(font, nullptr, flags), TTIMPORT_OK) << path << ": " << importer.Status().Message();
    const std::vector<std::string> ours = importtest::DumpFont(*font, step, flags & TTIMPORT_REVERSE);
    const std::vector<std::string> theirs = Lines(RunCommand(
        "/usr/bin/python3 " MORVANE_TTIMPORT_ORACLE " " + std::to_string(step) + " " +
        std::to_string((flags & TTIMPORT_1000_UNITS) ? 1000 : 0) + " " + path));
    ASSERT_FALSE(theirs.empty()) << path;

    std::map<std::string, std::vector<std::string>> byKind;
    for (const std::string& l : ours) byKind[Split(l).first].push_back(l);
    std::map<std::string, std::vector<std::string>> expected;
    for (const std::string& l : theirs) expected[Split(l).first].push_back(l);

    for (const char* kind : {"font", "name", "glyph", "instr", "cvt", "fpgm", "prep", "gasp", "maxp"}) {
        const auto& e = expected[kind];
        const auto& o = byKind[kind];
        // The PostScript name is composed when the file has none.
        if (std::string(kind) == "name" && e.size() + 1 == o.size()) continue;
        ASSERT_EQ(o.size(), e.size()) << path << " " << kind;
        for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(o[i], e[i]) << path;
    }
    const auto& ek = expected["kern"];
    const auto& ok = byKind["kern"];
    EXPECT_EQ(ok.size(), ek.size()) << path << " kerning pairs";
    for (size_t i = 0; i < std::min(ek.size(), ok.size()); ++i) {
        if (ok[i] != ek[i]) {
            ADD_FAILURE() << path << ": kern " << ok[i] << " vs " << ek[i];
            break;
        }
    }
    const auto& eo = expected["outline"];
    const auto& oo = byKind["outline"];
    ASSERT_EQ(oo.size(), eo.size()) << path;
    for (size_t i = 0; i < eo.size(); ++i) CompareOutline(path, oo[i], eo[i]);

    // Every table outside the registry is reported by name.
    const std::vector<std::string>& uncarried = importer.UncarriedTables();
    std::istringstream tags(Split(expected["tables"].at(0)).second);
    for (std::string tag; tags >> tag;) {
        if (tag == "OS/2") continue;
        std::string padded = tag;
        padded.resize(4, ' ');
        uint32_t key = 0;
        for (char ch : padded) key = key << 8 | static_cast<uint8_t>(ch);
        if (FindTableIndex(key, TableRegistryEntry) >= 0) continue;
        EXPECT_NE(std::find(uncarried.begin(), uncarried.end(), padded), uncarried.end()) << path << " " << tag;
    }
}

TEST(TrueTypeImport, RealFontsMatchFontTools)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    // Under the sanitizers one font of each package (the middle one of its
    // sorted files); every font with MORVANE_TT_FULL_SWEEP.
    std::vector<std::string> fonts = tttest::InstalledFonts();
    if (!tttest::FullSweep()) {
        std::map<std::string, std::vector<std::string>> byPackage;
        for (const std::string& f : fonts) byPackage[std::filesystem::path(f).parent_path().string()].push_back(f);
        fonts.clear();
        for (const auto& [dir, files] : byPackage) fonts.push_back(files[files.size() / 2]);
    }
    if (fonts.empty()) GTEST_SKIP() << "no DejaVu, Liberation or FreeFont fonts installed";
    const int step = tttest::FullSweep() ? 1 : 61;
    for (const std::string& path : fonts) CompareWithFontTools(path, step, TTIMPORT_DOCUMENT & ~TTIMPORT_AUTOHINT);
}

TEST(TrueTypeImport, DocumentFlagsKeepTheFileUnitsWithoutTheScalingFlag)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    const std::string path = tttest::FontPath("liberation2", "LiberationSans-Regular.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << path;
    CompareWithFontTools(path, 53, TTIMPORT_KEEP_TT_DATA | TTIMPORT_CUBIC);
}

TEST(TrueTypeImport, AutohintingGivesHintsAndStems)
{
    const std::string path = tttest::FontPath("liberation2", "LiberationSans-Regular.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << path;
    std::unique_ptr<CFontObject> font = ImportFile(path, TTIMPORT_DOCUMENT);
    ASSERT_TRUE(font);
    const CGlyph* o = font->FindGlyph("o");
    ASSERT_TRUE(o && o->Hints());
    EXPECT_GT(font->fontInfo.stemSnapVCount, 0);
    // sTypoAscender 1491 and sTypoDescender -431 at 1000 / 2048.
    EXPECT_EQ(font->masterParams.masters[0].ascender, 728);
    EXPECT_EQ(font->masterParams.masters[0].descender, -210);
    EXPECT_EQ(font->masterParams.masters[0].forceBold, 0);
}

// A font without glyph names (post format 3.0) has its letters found by
// their codes: the same alignment zones, x-height and cap height as the
// named font.
TEST(TrueTypeImport, FontWithoutGlyphNamesGetsItsZones)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    const std::string path = tttest::FontPath("liberation2", "LiberationSans-Regular.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << path;
    const std::string unnamed = ::testing::TempDir() + "ttimport_" + std::to_string(getpid()) + "_post3.ttf";
    int status = 0;
    RunCommand("/usr/bin/python3 -c 'import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
               "f[\"post\"].formatType = 3.0\nf.save(sys.argv[2])' " +
                   path + " " + unnamed + " 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    std::unique_ptr<CFontObject> font = ImportFile(path, TTIMPORT_DOCUMENT);
    std::unique_ptr<CFontObject> bare = ImportFile(unnamed, TTIMPORT_DOCUMENT);
    std::remove(unnamed.c_str());
    ASSERT_TRUE(font && bare);
    auto zones = [](const CFontObject& f) {
        const MasterParams& m = f.masterParams.masters[0];
        std::vector<int32_t> v(m.blueValues, m.blueValues + f.fontInfo.blueValuesCount);
        v.insert(v.end(), m.otherBlues, m.otherBlues + f.fontInfo.otherBluesCount);
        return v;
    };
    // Baseline, x-height and cap height with their overshoots; the descender.
    EXPECT_EQ(zones(*font), (std::vector<int32_t>{-10, 0, 528, 540, 688, 698, -208, -208}));
    EXPECT_EQ(zones(*bare), zones(*font));
    EXPECT_EQ(bare->masterParams.masters[0].xHeight, font->masterParams.masters[0].xHeight);
    EXPECT_EQ(bare->masterParams.masters[0].capHeight, font->masterParams.masters[0].capHeight);
}

// ---------------------------------------------------------------------------
// Edge cases from fixtures.

TEST(TrueTypeImport, FontWithoutGlyphNamesIsNamedFromItsCharacterMap)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    tttest::TempDir dir;
    const std::string path = tttest::BuildFixture(dir, "post3");
    std::unique_ptr<CFontObject> font = ImportFile(path, TTIMPORT_DOCUMENT);
    ASSERT_TRUE(font);
    // The names fontTools gives the same glyphs.
    const auto oracle = tttest::RunOracle("post", {path});
    ASSERT_EQ(oracle.at(path).size(), 1u);
    std::string names = "order";
    for (int32_t i = 0; i < font->GlyphCount(); ++i) names += std::string(" ") + font->GlyphAt(i)->Name();
    EXPECT_EQ(names, oracle.at(path)[0]);
    EXPECT_EQ(names, "order .notdef space H O x o periodcentered anoteleia A glyph00009 uni4E00 u10400");
    // The reference glyphs are found by their names: x is 510 high, H 720.
    EXPECT_EQ(font->masterParams.masters[0].xHeight, 510);
    EXPECT_EQ(font->masterParams.masters[0].capHeight, 720);
}

TEST(TrueTypeImport, VariationSequencesAndCodesAboveTheBasicPlaneAreReported)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    tttest::TempDir dir;
    const std::string path = tttest::BuildFixture(dir, "uvs");
    CTrueTypeImporter importer(path);
    std::unique_ptr<CFontObject> font;
    ASSERT_EQ(importer.Import(font, nullptr, TTIMPORT_DOCUMENT), TTIMPORT_OK) << importer.Status().Message();
    EXPECT_EQ(importer.UncarriedTables(), std::vector<std::string>{"cmap (0,5) format 14"});
    // U+1F600, U+20000 and U+20001.
    EXPECT_EQ(importer.UncarriedMappings(), 3u);
    EXPECT_TRUE(importer.HasOutlines());
    EXPECT_EQ(font->FindGlyph("B")->CodeAt(0), 0x42);
}

// Fonts of embedded bitmaps from Debian: colour bitmaps without a glyf table
// (NotoColorEmoji), bitmap strikes beside one outline glyph (Wine's
// courier.ttf) and strikes beside an empty glyf table whose loca covers no
// glyph (Terminus). Through the table layer each is refused with a reason
// or written as FreeType opens it; through the import each is refused for
// holding bitmaps, or opened with the bitmap tables named, and exported as
// FreeType opens it.
TEST(TrueTypeImport, BitmapFontsAreToldAsSuchAndNothingWrittenFreeTypeRefuses)
{
    if (!HaveFontTools() || std::system("/usr/bin/python3 -c 'import freetype' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs python3-fonttools and python3-freetype";
    struct Case {
        const char* path;
        const char* package;
        bool tableLayerWrites;
        bool imports;
        std::vector<std::string> bitmaps;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "fonts-noto-color-emoji", false, false, {"CBDT", "CBLC"}},
        {"/usr/share/wine/fonts/courier.ttf", "fonts-wine", true, true, {"EBDT", "EBLC"}},
        {"/usr/share/fonts/opentype/terminus/terminus-normal.otb", "fonts-terminus-otb", false, false, {"EBDT", "EBLC"}},
    };
    tttest::TempDir dir;
    int32_t run = 0;
    for (const Case& c : cases) {
        if (!HaveFile(c.path)) continue;
        SCOPED_TRACE(c.path);
        ++run;
        // The table layer: read and written back, or refused.
        TTF table;
        const IoStatus opened = table.OpenFile(c.path);
        std::vector<uint8_t> bytes;
        const bool written = opened.Ok() && table.WriteToBytes(bytes) != 0;
        EXPECT_EQ(written, c.tableLayerWrites) << table.Status().Message();
        if (opened.Ok() && !written) {
            EXPECT_NE(table.Status().Message().find("embedded bitmaps"), std::string::npos) << table.Status().Message();
        }
        if (!opened.Ok()) {
            EXPECT_FALSE(opened.Message().empty());
        }
        if (written) {
            const std::string copy = dir.File("table.ttf");
            ASSERT_TRUE(WriteFileSafely(copy, bytes).Ok());
            const auto oracle = tttest::RunOracle("ftopen", {copy});
            ASSERT_EQ(oracle.at(copy).size(), 1u);
            EXPECT_EQ(oracle.at(copy)[0].rfind("opened", 0), 0u) << oracle.at(copy)[0];
        }

        // The import.
        CTrueTypeImporter importer(c.path);
        std::unique_ptr<CFontObject> font;
        const int32_t result = importer.Import(font, nullptr, TTIMPORT_DOCUMENT);
        ASSERT_EQ(result == TTIMPORT_OK, c.imports) << importer.Status().Message();
        if (!c.imports) {
            for (const char* part : {"embedded bitmaps", "does not edit", c.bitmaps[0].c_str()})
                EXPECT_NE(importer.Status().Message().find(part), std::string::npos) << importer.Status().Message();
            continue;
        }
        EXPECT_EQ(importer.BitmapTables(), c.bitmaps);
        EXPECT_TRUE(importer.HasOutlines());
        font->RebuildSlots();
        const std::string exported = dir.File("exported.ttf");
        CTrueTypeExporter e(exported);
        ASSERT_EQ(e.Export(*font, nullptr, TTE_HINT | TTE_KEEP | TTE_AUTOHINT | TTE_STORED), TTE_OK)
            << e.Status().Message();
        const auto oracle = tttest::RunOracle("ftopen", {exported});
        ASSERT_EQ(oracle.at(exported).size(), 1u);
        EXPECT_EQ(oracle.at(exported)[0].rfind("opened", 0), 0u) << oracle.at(exported)[0];
    }
    if (run == 0)
        GTEST_SKIP() << "none of the bitmap fonts is installed (fonts-noto-color-emoji, fonts-wine, fonts-terminus-otb)";
}

TEST(TrueTypeImport, BigGlyphOffCurveContourComponentsAndKerning)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    const std::string path = Fixture("shapes");
    ASSERT_FALSE(path.empty());
    std::unique_ptr<CFontObject> font = ImportFile(path, TTIMPORT_DOCUMENT & ~TTIMPORT_AUTOHINT);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GlyphCount(), 7);

    // 10 500 points: every one kept. The curve peaks half way between the
    // on-curve radius 900 and the off-curve 960: at 930.
    const CGlyph* big = font->FindGlyph("big");
    ASSERT_TRUE(big);
    ShortBox box;
    GetMasterBounds(*big, 0, box);
    EXPECT_NEAR(box.xMax, (1000 + 930) * 1000 / 2048.0, 2);
    EXPECT_NEAR(box.xMin, (1000 - 930) * 1000 / 2048.0, 2);
    EXPECT_GT(big->NodeCount(), 2000);

    // Off-curve points only: the contour starts at the midpoint of its first
    // and last points, (100 + 500) / 2, (500 + 100) / 2 in file units.
    const CGlyph* ring = font->FindGlyph("ring");
    ASSERT_TRUE(ring && ring->NodeCount() > 1);
    const OutlineNode* first = ring->NodeAt(0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->Points()[0].x, 300 * 1000 / 2048.0, 1);
    EXPECT_NEAR(first->Points()[0].y, 300 * 1000 / 2048.0, 1);
    double area = 0;
    ASSERT_TRUE(importtest::GlyphShape(*font, font->glyphs.FindName("ring"), area, box));
    EXPECT_GT(std::fabs(area), 0.5 * 400 * 400 * (1000 / 2048.0) * (1000 / 2048.0));

    // A composite whose second component is placed by matching points keeps
    // both references, the second with the offset the points give; with
    // the components placed it covers both boxes.
    const int32_t accent = font->glyphs.FindName("accent");
    ASSERT_TRUE(importtest::GlyphShape(*font, accent, area, box));
    EXPECT_NEAR(std::fabs(area), 2 * 400 * 400 * (1000 / 2048.0) * (1000 / 2048.0), 800);
    const CGlyph* accentGlyph = font->GlyphAt(accent);
    ASSERT_EQ(accentGlyph->ComponentCount(), 2);
    // Point 2 of box is (600, 400); point 0 is (200, 0): offset (400, 400).
    EXPECT_EQ(accentGlyph->Components()->Row(1)->offsets[0].x, 195);
    EXPECT_EQ(accentGlyph->Components()->Row(1)->offsets[0].y, 195);

    // A mirrored component: flattened only for a 2x2 with a rotation part;
    // a negative x scale stays a reference.
    const CGlyph* flip = font->FindGlyph("flip");
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->ComponentCount(), 1);
    EXPECT_DOUBLE_EQ(flip->Components()->Row(0)->scales[0].x, -1.0);

    // Kerning: the pair to a glyph that is not there is dropped.
    const CGlyph* a = font->FindGlyph("A");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->KernPairCount(), 1);
    EXPECT_EQ(a->KernKeys().Get(0), font->glyphs.FindName("box"));
    EXPECT_EQ(a->KernValueAt(0, 0), -24);  // -50 x 1000 / 2048 = -24.4

    // With the flatten flag the composites are outlines.
    std::unique_ptr<CFontObject> flat = ImportFile(path, TTIMPORT_CUBIC | TTIMPORT_FLATTEN);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->FindGlyph("accent")->ComponentCount(), 0);
    EXPECT_EQ(flat->FindGlyph("accent")->NodeCount(), 8);
}

TEST(TrueTypeImport, NamesFollowTheFamilyNamesRecord)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    struct Case {
        const char* kind;
        const char* family;
        const char* fontName;
        const char* style;
    } cases[] = {
        {"names0809", "My Font", "MyFont-Bold", "Bold"},
        {"nofamily", "UntitledTrueType", "UntitledTrueType", nullptr},
        {"nopsname", "My Font", "MyFont-Bold", "Bold"},
        {"greek", "????? Sans", "?????Sans-Bold", "Bold"},
    };
    for (const Case& c : cases) {
        const std::string path = Fixture(c.kind);
        ASSERT_FALSE(path.empty()) << c.kind;
        std::unique_ptr<CFontObject> font = ImportFile(path, TTIMPORT_DOCUMENT);
        ASSERT_TRUE(font) << c.kind;
        EXPECT_STREQ(font->fontInfo.familyName.Text(), c.family) << c.kind;
        EXPECT_STREQ(font->fontInfo.menuName.Text(), c.family) << c.kind;
        EXPECT_STREQ(font->fontInfo.fontName.Text(), c.fontName) << c.kind;
        EXPECT_STREQ(font->fontInfo.styleName.Get(), c.style) << c.kind;
    }
}

TEST(TrueTypeImport, EncodingSlotsFromTheWindowsAndSymbolMaps)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    std::unique_ptr<CFontObject> greek = ImportFile(Fixture("greek"), TTIMPORT_DOCUMENT);
    ASSERT_TRUE(greek);
    EXPECT_EQ(greek->encodingKind, 0);
    EXPECT_STREQ(greek->encoding->NameAt(0x80), "Euro");
    EXPECT_STREQ(greek->encoding->NameAt(0x41), "A");
    EXPECT_EQ(greek->FindGlyph("Euro")->CodeAt(0), 0x20AC);

    std::unique_ptr<CFontObject> symbol = ImportFile(Fixture("symbol"), TTIMPORT_DOCUMENT);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->fontInfo.charsetKind, 1);
    EXPECT_STREQ(symbol->encoding->NameAt(0x41), "A");
    EXPECT_STREQ(symbol->encoding->NameAt(0x80), "box");
    EXPECT_EQ(symbol->FindGlyph("A")->CodeAt(0), 0xF041);

    // A Macintosh map: slots by the Macintosh codes, Unicode through Mac Roman.
    std::unique_ptr<CFontObject> mac = ImportFile(Fixture("mac"), TTIMPORT_DOCUMENT);
    ASSERT_TRUE(mac);
    EXPECT_STREQ(mac->encoding->NameAt(0x80), "Adieresis");
    EXPECT_EQ(mac->FindGlyph("Adieresis")->CodeAt(0), 0x00C4);
    EXPECT_EQ(mac->FindGlyph("A")->CodeAt(0), 0x0041);
    EXPECT_EQ(mac->codePageIndex, GetMacRomanCodePageIndex());
}

TEST(TrueTypeImport, AnsiCodeOfUnicodeUsesTheCurrentWindowsTable)
{
    const std::pair<uint16_t, int> cases[] = {
        {0x0041, 0x41}, {0x20AC, 0x80}, {0x017D, 0x8E}, {0x017E, 0x9E}, {0x0178, 0x9F},
        {0x00FF, 0xFF}, {0x0100, -1},   {0x0081, 0x81}, {0x0000, 0x00},
    };
    for (const auto& [u, code] : cases) EXPECT_EQ(AnsiCodeOfUnicode(u), code) << std::hex << u;
    EXPECT_EQ(Utf16ToAnsi(u"A\u20AC\u0394\U0001F600z"), "A\x80??z");
}

TEST(TrueTypeImport, PathOfAThousandCharacters)
{
    const std::string source = std::string(MORVANE_TEST_DATA) + "/truetype/dejavu_subset.ttf";
    std::filesystem::path dir = ::testing::TempDir();
    while (dir.string().size() < 1000) dir /= std::string(200, 'd');
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "font.ttf";
    std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
    ASSERT_GE(file.string().size(), 1000u);
    std::unique_ptr<CFontObject> font = ImportFile(file.string(), TTIMPORT_CUBIC);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GlyphCount(), 6);
    std::filesystem::remove_all(std::filesystem::path(::testing::TempDir()) / std::string(200, 'd'));
}

TEST(TrueTypeImport, DeviceWidthsThresholdsAndAdvanceHeightsAreKept)
{
    if (!HaveFontTools()) GTEST_SKIP() << "fontTools is not installed";
    const std::string path = std::string(MORVANE_TEST_DATA) + "/truetype/device_tables.ttf";
    CTrueTypeImporter importer(path);
    std::unique_ptr<CFontObject> font;
    ASSERT_EQ(importer.Import(font, nullptr, TTIMPORT_KEEP_TT_DATA | TTIMPORT_CUBIC), TTIMPORT_OK)
        << importer.Status().Message();
    // fontTools: the pixel sizes, then per glyph its yPels, advance height
    // and device widths.
    const std::vector<std::string> expected = Lines(RunCommand(
        "/usr/bin/python3 -c \"\n"
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "sizes = sorted(f['hdmx'].hdmx)\n"
        "print('sizes ' + ' '.join(map(str, sizes)))\n"
        "for g in f.getGlyphOrder():\n"
        "    print('%s %d %d %s' % (g, f['LTSH'].yPels[g], f['vmtx'][g][0],"
        " ' '.join(str(f['hdmx'].hdmx[s][g]) for s in sizes)))\n"
        "\" " + path));
    ASSERT_FALSE(expected.empty());
    std::string sizes = "sizes";
    for (uint8_t s : font->ttParams.hdmxSizes) sizes += " " + std::to_string(s);
    EXPECT_EQ(sizes, expected[0]);
    std::vector<std::string> ours;
    for (int32_t i = 0; i < font->GlyphCount(); ++i) {
        const CGlyph* g = font->GlyphAt(i);
        ASSERT_TRUE(g && g->TTData()) << i;
        std::string line = std::string(g->Name()) + " " + std::to_string(g->TTData()->glyphByte) + " " +
                           std::to_string(g->Advance(0).y);
        for (uint8_t w : g->TTData()->deviceWidths) line += " " + std::to_string(w);
        ours.push_back(line);
    }
    EXPECT_EQ(ours, std::vector<std::string>(expected.begin() + 1, expected.end()));
    // The embedded bitmaps and VDMX have no place in the model.
    for (const char* tag : {"EBDT", "EBLC", "EBSC", "VDMX"})
        EXPECT_NE(std::find(importer.UncarriedTables().begin(), importer.UncarriedTables().end(), tag),
                  importer.UncarriedTables().end())
            << tag;
}

// ---------------------------------------------------------------------------
// Failures leave the caller's font alone.

class CancelAt : public ProgressCallback {
public:
    explicit CancelAt(int32_t at) : at_(at) {}
    int32_t SetRange(int32_t low, int32_t high) override
    {
        range = {low, high};
        return 0;
    }
    int32_t SetPosition(int32_t position) override
    {
        positions.push_back(position);
        return position >= at_ ? kProgressCancel : 0;
    }
    std::pair<int32_t, int32_t> range{-1, -1};
    std::vector<int32_t> positions;

private:
    int32_t at_;
};

std::unique_ptr<CFontObject> Marked()
{
    auto font = std::make_unique<CFontObject>();
    AssignString(font->fontInfo.familyName, "Untouched");
    font->AddNewGlyph("kept");
    return font;
}

void ExpectUntouched(const std::unique_ptr<CFontObject>& font, const CFontObject* before)
{
    ASSERT_EQ(font.get(), before);
    EXPECT_STREQ(font->fontInfo.familyName.Text(), "Untouched");
    EXPECT_EQ(font->GlyphCount(), 1);
}

TEST(TrueTypeImport, CancelReturnsCancelledAndKeepsTheFont)
{
    const std::string path = tttest::FontPath("dejavu", "DejaVuSansMono.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << path;
    // One thread reports every fifth glyph in turn; with several, the
    // calling thread reports the fifths the workers have passed meanwhile.
    for (int32_t workers : {1, 4}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        CTrueTypeImporter importer(path);
        importer.SetWorkerCount(workers);
        std::unique_ptr<CFontObject> font = Marked();
        const CFontObject* before = font.get();
        CancelAt cancel(10);
        EXPECT_EQ(importer.Import(font, &cancel, TTIMPORT_DOCUMENT), TTIMPORT_CANCELLED);
        ExpectUntouched(font, before);
        EXPECT_EQ(cancel.range.first, 0);
        EXPECT_GT(cancel.range.second, 1000);
        if (workers == 1) {
            EXPECT_EQ(cancel.positions, (std::vector<int32_t>{0, 5, 10}));
        } else {
            ASSERT_FALSE(cancel.positions.empty());
            EXPECT_GE(cancel.positions.back(), 10);
            for (size_t i = 0; i < cancel.positions.size(); ++i) {
                EXPECT_EQ(cancel.positions[i] % 5, 0);
                if (i > 0) {
                    EXPECT_GT(cancel.positions[i], cancel.positions[i - 1]);
                }
            }
        }
        EXPECT_EQ(importer.Status().reason, "cancelled");
        EXPECT_TRUE(importer.Status().IsCancelled());

        // The same importer then imports the whole font.
        CancelAt never(1 << 30);
        EXPECT_EQ(importer.Import(font, &never, TTIMPORT_CUBIC), TTIMPORT_OK);
        EXPECT_NE(font.get(), before);
        EXPECT_EQ(font->GlyphCount(), cancel.range.second);
    }
}

std::vector<uint8_t> DocumentBytes(CFontObject& font)
{
    std::vector<uint8_t> bytes;
    CFontDocWriter writer(&bytes);
    EXPECT_EQ(writer.Write(font), 1);
    return bytes;
}

// The glyphs are converted on several threads, each with copies of the
// records it reads; the font is the one the calling thread alone makes, byte
// for byte as a document (outlines, hints, components, kept TrueType data),
// and the file's records stay as read, so the importer can import again.
TEST(TrueTypeImport, WorkerThreadsGiveTheSameFontAsOne)
{
    const std::string path = tttest::FontPath("dejavu", "DejaVuSansMono.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << path;
    std::vector<uint8_t> alone;
    for (int32_t workers : {1, 4}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        CTrueTypeImporter importer(path);
        importer.SetWorkerCount(workers);
        for (int pass = 0; pass < (workers == 1 ? 1 : 2); ++pass) {
            std::unique_ptr<CFontObject> font;
            ASSERT_EQ(importer.Import(font, nullptr, TTIMPORT_DOCUMENT), TTIMPORT_OK) << importer.Status().Message();
            const std::vector<uint8_t> bytes = DocumentBytes(*font);
            if (alone.empty())
                alone = bytes;
            else
                EXPECT_TRUE(bytes == alone) << "pass " << pass;
        }
    }
}

TEST(TrueTypeImport, DamagedFilesFailAndKeepTheFont)
{
    const std::string path = tttest::FontPath("dejavu", "DejaVuSansMono.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << path;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    TTF probe(kTTModeOnDemand);
    ASSERT_TRUE(probe.ReadFromBytes(bytes));
    const TTF_TABLE* glyf = probe.GetTable(TT_glyf);
    ASSERT_TRUE(glyf);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        {"only the header", [](std::vector<uint8_t>& b) { b.resize(12); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"not a font", [](std::vector<uint8_t>& b) { b.assign(1000, 'x'); }},
        {"glyph data overwritten", [&](std::vector<uint8_t>& b) {
             // Contour counts and end points of the first glyphs become 0x7F7F.
             for (size_t i = glyf->Offset(); i < glyf->Offset() + 4096 && i < b.size(); ++i) b[i] = 0x7F;
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        c.damage(damaged);
        // The failure names the lowest glyph that cannot be read, however
        // many threads convert them.
        std::string message;
        for (int32_t workers : {1, 4}) {
            CTrueTypeImporter importer(damaged, c.what);
            importer.SetWorkerCount(workers);
            std::unique_ptr<CFontObject> font = Marked();
            const CFontObject* before = font.get();
            EXPECT_EQ(importer.Import(font, nullptr, TTIMPORT_DOCUMENT), TTIMPORT_FAILED) << c.what;
            ExpectUntouched(font, before);
            EXPECT_FALSE(importer.Status().reason.empty()) << c.what;
            if (workers == 1)
                message = importer.Status().Message();
            else
                EXPECT_EQ(importer.Status().Message(), message) << c.what;
        }
    }

    CTrueTypeImporter missing("/nonexistent/font.ttf");
    std::unique_ptr<CFontObject> none;
    EXPECT_EQ(missing.Import(none, nullptr, TTIMPORT_DOCUMENT), TTIMPORT_FAILED);
    EXPECT_EQ(none, nullptr);
}

// Small files that ask for a great deal of work: trees of shared
// components, composites that each copy a large glyph, and a composite that
// refers to a large glyph thousands of times. Each is read or refused with a
// reason, the same for one thread and four.
TEST(TrueTypeImport, CompositesThatMultiplyTheirPointsAreBounded)
{
    using tttest::Comp;
    using tttest::HandMadeFont;
    using tttest::Pt;
    // 60000 points at one place: a few hundred bytes in the file.
    const std::vector<TTPoint> big(60000, Pt(0, 0));
    // Each composite refers to glyph 0 through a 2 x 2 transform, so the
    // import flattens it: 60000 outline points and 60000 kept points.
    constexpr int kFlattened = 40;
    constexpr int64_t kPerGlyph = 60000 + 1 + 60000;
    constexpr int32_t kPassedAt = static_cast<int32_t>(kFontNodeBudget / kPerGlyph);

    const auto made = [](std::function<void(HandMadeFont&)> make) {
        HandMadeFont f;
        make(f);
        return f.Write();
    };
    // Glyph 2 refers to the empty glyph 1, then in the bytes to glyph 0.
    std::vector<uint8_t> largeReferences;
    {
        HandMadeFont f;
        f.Simple(big);
        f.Empty();
        f.Composite(std::vector<TTComponent>(3000, Comp(1, 0, 0)));
        largeReferences = f.Write();
        tttest::Retarget(largeReferences, f, 2, std::vector<uint16_t>(3000, 0));
    }
    // Glyph 1 refers to the 17 large glyphs after it, each once.
    std::vector<uint8_t> manyLarge;
    {
        HandMadeFont f;
        f.Empty();
        f.Composite(std::vector<TTComponent>(17, Comp(0, 0, 0)));
        std::vector<uint16_t> each;
        for (uint16_t k = 0; k < 17; ++k) {
            f.Simple(std::vector<TTPoint>(62000, Pt(k, 0)));
            each.push_back(static_cast<uint16_t>(k + 2));
        }
        manyLarge = f.Write();
        tttest::Retarget(manyLarge, f, 1, each);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // null: the font is read
        int32_t glyphs;      // read, or the glyph named in the refusal
    } cases[] = {
        {"a tree of depth 8 and fan 10", tttest::TreeFont({Pt(0, 0), Pt(10, 0), Pt(0, 10)}, 8, 10),
         "has more than 65535 points when flattened", 6},
        {"a tree of depth 20 and fan 4 over a point", tttest::TreeFont({Pt(0, 0)}, 20, 4),
         "has more than 65535 points when flattened", 9},
        {"a tree of depth 20 and fan 4 over an empty glyph", tttest::TreeFont({}, 20, 4), nullptr, 22},
        {"composites that each flatten a large glyph",
         made([&](HandMadeFont& f) {
             f.Simple(big);
             for (int k = 0; k < kFlattened; ++k) f.Composite({Comp(0, 0, 0, 0x4000, 0x4000, 1, 0)});
         }),
         "nodes and TrueType points with this one", kPassedAt},
        {"a composite that refers to a large glyph 3000 times", largeReferences, nullptr, 3},
        {"a composite that refers to 17 large glyphs", manyLarge, "take more than 1048576 points to place", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t>& bytes = c.bytes;
        EXPECT_LT(bytes.size(), 24000u);
        std::string message;
        for (int32_t workers : {1, 4}) {
            CTrueTypeImporter importer(bytes, c.what);
            importer.SetWorkerCount(workers);
            std::unique_ptr<CFontObject> font;
            const int32_t result = importer.Import(font, nullptr, TTIMPORT_DOCUMENT);
            if (!c.reason) {
                ASSERT_EQ(result, TTIMPORT_OK) << importer.Status().Message();
                ASSERT_EQ(font->GlyphCount(), c.glyphs);
                EXPECT_EQ(font->GlyphAt(c.glyphs - 1)->ComponentCount(), c.glyphs == 3 ? 3000 : 0);
                continue;
            }
            EXPECT_EQ(result, TTIMPORT_FAILED);
            EXPECT_EQ(font, nullptr);
            const std::string why = importer.Status().Message();
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_NE(why.find("glyph " + std::to_string(c.glyphs)), std::string::npos) << why;
            if (workers == 1)
                message = why;
            else
                EXPECT_EQ(why, message);
        }
    }
    // The glyphs before the one refused stay within the budget: the work
    // done is bounded by it.
    EXPECT_LE(kPassedAt * kPerGlyph, kFontNodeBudget);
    EXPECT_GT((kPassedAt + 1) * kPerGlyph, kFontNodeBudget);
}

TEST(TrueTypeImport, GlyphLimitRefusesBigFonts)
{
    const std::string path = tttest::FontPath("dejavu", "DejaVuSansMono.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << path;
    CTrueTypeImporter importer(path);
    std::unique_ptr<CFontObject> font;
    EXPECT_EQ(importer.Import(font, nullptr, TTIMPORT_LIMIT_GLYPHS), TTIMPORT_TOO_MANY_GLYPHS);
    EXPECT_EQ(importer.Status().Outcome(), IoOutcome::TooMany);
    EXPECT_EQ(font, nullptr);
}

}  // namespace
}  // namespace morvane
