// Real Type 1 fonts opened with the AFM or PFM beside them, as the document
// opens them: kerning as fontTools' afmLib reads the AFM, widths as the font
// has them, /ForceBold true kept through open, metrics import and save, and a
// PFM written with its widths at the codes of the character set it declares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "metrics/metrics_test_helpers.h"
#include "metrics/metricsfiles.h"
#include "metrics/pfm.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "type1/type1_helpers.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"

namespace morvane {
namespace {

using t1test::fs::path;

// Opens Type 1 fonts, imports the metrics files lying beside them, and checks the result against
// outside readers: afmLib for kerning, t1disasm for the font text and FreeType for boxes. Open
// gives the font model, ImportMetricsFiles changes it in place from the font's path, and FontPairs
// then flattens its kerning into a map by glyph names that can be compared with the AFM's. The
// export tests write files into a temporary folder and read them back. Tests skip when the fonts
// or tools they need are not installed.
std::unique_ptr<CFontObject> Open(const std::string& file)
{
    CType1Reader reader;
    auto font = std::make_unique<CFontObject>();
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed open is
    // recorded here and the font still comes back, never null but perhaps empty.
    EXPECT_TRUE(reader.Open(file)) << reader.Failure().Message();
    EXPECT_EQ(reader.ReadFont(*font, nullptr), 1) << file << ": " << reader.Failure().Message();
    return font;
}

std::map<std::pair<std::string, std::string>, int> FontPairs(const CFontObject& font)
{
    std::map<std::pair<std::string, std::string>, int> out;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g || !g->Name()) continue;
        for (int32_t k = 0; k < g->KernPairCount(); ++k) {
            // Kerning keys are glyph indices, which mean nothing outside this font, so both sides
            // are turned into names. A key without a named glyph gives no pair.
            const CGlyph* right = font.GlyphAt(g->KernKeys().Get(k));
            const int16_t v = g->KernValueAt(k, 0);
            // Zero values are left out, as they are from the expected map of the AFM test, so a
            // pair stored as 0 counts the same as no pair.
            if (right && right->Name() && v != 0) out[{g->Name(), right->Name()}] = v;
        }
    }
    return out;
}

TEST(MetricsBesideRealFonts, KerningFromTheAfmWidthsFromTheFont)
{
    const std::vector<std::string> fonts = {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
                                            "/usr/share/fonts/type1/urw-base35/NimbusRoman-Bold.t1",
                                            "/usr/share/fonts/X11/Type1/c0419bt_.pfb"};
    std::vector<std::string> present, afms;
    for (const std::string& f : fonts)
        if (t1test::fs::exists(f) && t1test::fs::exists(path(f).replace_extension(".afm"))) {
            // The two lists grow together, so present[i] and afms[i] belong to the same font.
            present.push_back(f);
            afms.push_back(path(f).replace_extension(".afm").string());
        }
    if (present.empty()) GTEST_SKIP() << "fonts-urw-base35 and xfonts-scalable are not installed";
    if (!testing::HaveAfmLib()) GTEST_SKIP() << "fontTools (afmLib) is not installed";
    const auto oracle = testing::RunAfmOracle(afms);
    size_t pairs = 0;
    for (size_t i = 0; i < present.size(); ++i) {
        auto font = Open(present[i]);
        std::vector<int16_t> widths;
        // The widths are taken before the import, since the check below is that the import leaves
        // them alone.
        for (int32_t g = 0; g < font->GlyphCount(); ++g) widths.push_back(font->GlyphAt(g)->Advance(0).x);
        ASSERT_TRUE(testing::Succeeded(ImportMetricsFiles(*font, present[i].c_str(), 0))) << present[i];
        for (int32_t g = 0; g < font->GlyphCount(); ++g)
            EXPECT_EQ(font->GlyphAt(g)->Advance(0).x, widths[static_cast<size_t>(g)]) << font->GlyphAt(g)->Name();
        const testing::OracleAfm& o = oracle.at(afms[i]);
        ASSERT_TRUE(o.error.empty()) << o.error;
        std::map<std::pair<std::string, std::string>, int> expected;
        // The AFM may kern names the font does not have, and may list zero values. Neither can
        // appear in FontPairs, so both are dropped here before the maps are compared.
        for (const auto& [names, value] : o.kerning)
            if (value != 0 && font->FindGlyph(names.first.c_str()) && font->FindGlyph(names.second.c_str()))
                expected[names] = value;
        EXPECT_EQ(FontPairs(*font), expected) << present[i];
        pairs += expected.size();
    }
    // Two empty maps would compare equal, so the total must show that kerning was really read. The
    // URW fonts stand first in the list, so if present[0] is not one of them, none was found and
    // the bound does not apply.
    if (present[0].find("urw-base35") != std::string::npos) {
        EXPECT_GT(pairs, 1000u);
    }
}

TEST(MetricsBesideRealFonts, ForceBoldKeptThroughOpenImportAndSave)
{
    const std::string source = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1";
    const std::string afm = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm";
    if (!t1test::fs::exists(source) || !t1test::fs::exists(afm)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    if (!t1test::HaveT1Utils()) GTEST_SKIP() << "t1utils is not installed";
    testing::TempFolder dir;
    const std::string font = (dir.Path() / "Symbols.pfb").string();
    // The AFM takes the base name of the font made below, so that it lies beside it as
    // Symbols.afm.
    t1test::fs::copy_file(afm, dir.Path() / "Symbols.afm");
    bool ok = false;
    t1test::RunCommand("t1disasm '" + source + "' | sed 's|/ForceBold false def|/ForceBold true def|' | t1asm -b > '" +
                           font + "'",
                       ok);
    ASSERT_TRUE(ok);

    auto opened = Open(font);
    // This also shows that sed found its text: with no match the pipeline would still assemble a
    // font, but with the flag left false.
    ASSERT_EQ(opened->masterParams.masters[0].forceBold, 1);
    ASSERT_TRUE(testing::Succeeded(ImportMetricsFiles(*opened, font.c_str(), 0)));
    EXPECT_EQ(opened->masterParams.masters[0].forceBold, 1);

    // A folder of its own keeps the saved font away from the copied Symbols.afm, so an AFM found
    // there can only come from the export.
    t1test::fs::create_directories(dir.Path() / "saved");
    const std::string saved = (dir.Path() / "saved" / "Symbols.pfb").string();
    CType1Writer writer(saved, false);
    ASSERT_EQ(writer.WriteFont(*opened, nullptr), 1) << writer.Failure().Message();
    ASSERT_TRUE(testing::Succeeded(ExportMetricsFiles(*opened, saved.c_str(), METRICS_EXPORT_AFM, 0)));
    EXPECT_TRUE(t1test::fs::exists(dir.Path() / "saved" / "Symbols.afm"));
    EXPECT_TRUE(t1test::fs::exists(dir.Path() / "saved" / "Symbols.inf"));
    // The flag is looked for in the disassembled file itself, so the check does not rest on the
    // reader and writer agreeing with each other.
    const std::string text = t1test::RunCommand("t1disasm '" + saved + "'", ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(text.find("/ForceBold true"), std::string::npos);
    auto reopened = Open(saved);
    // The import now reads the metrics files just exported, and these must not clear the flag
    // either.
    ASSERT_TRUE(testing::Succeeded(ImportMetricsFiles(*reopened, saved.c_str(), 0)));
    EXPECT_EQ(reopened->masterParams.masters[0].forceBold, 1);
}

// URW Times in TeX Live: a StandardEncoding font with an ANSI PFM and an AFM.
const std::string kTimesFont = "/usr/share/texlive/texmf-dist/fonts/type1/urw/times/utmr8a.pfb";
const std::string kTimesPfm = "/usr/share/texlive/texmf-dist/fonts/type1/urw/times/utmr8a.pfm";
// The AFM is only read by the oracle and is not copied beside the font, so the imported pairs have
// to come from the PFM.
const std::string kTimesAfm = "/usr/share/texlive/texmf-dist/fonts/afm/urw/times/utmr8a.afm";

using AnsiPfm = testing::ShippedEncodings;

TEST_F(AnsiPfm, PairsOfAStandardEncodedFontAreTheAfmsAndAWrittenPfmIsInAnsiOrder)
{
    for (const std::string& f : {kTimesFont, kTimesPfm, kTimesAfm})
        if (!t1test::fs::exists(f)) GTEST_SKIP() << f << " is not installed (texlive-fonts-recommended)";
    if (!testing::HaveAfmLib()) GTEST_SKIP() << "fontTools (afmLib) is not installed";
    testing::TempFolder dir;
    const std::string font = (dir.Path() / "utmr8a.pfb").string();
    t1test::fs::copy_file(kTimesFont, font);
    t1test::fs::copy_file(kTimesPfm, dir.Path() / "utmr8a.pfm");

    auto opened = Open(font);
    ASSERT_EQ(opened->encodingKind, 1);
    ASSERT_TRUE(testing::Succeeded(ImportMetricsFiles(*opened, font.c_str(), 0)));
    const testing::OracleAfm o = testing::RunAfmOracle({kTimesAfm}).at(kTimesAfm);
    ASSERT_TRUE(o.error.empty()) << o.error;
    const auto pairs = FontPairs(*opened);
    // Every pair the PFM gave is the AFM's pair; the PFM holds only pairs of
    // glyphs it has codes for, and most of the AFM's.
    size_t equal = 0;
    for (const auto& [names, value] : pairs) {
        const auto it = o.kerning.find(names);
        EXPECT_TRUE(it != o.kerning.end() && it->second == value)
            << names.first << " " << names.second << " " << value << " (AFM "
            << (it == o.kerning.end() ? std::string("none") : std::to_string(it->second)) << ")";
        equal += it != o.kerning.end() && it->second == value ? 1 : 0;
    }
    // The loop above passes when there are no pairs at all; this bound makes sure that many were
    // imported.
    EXPECT_GT(equal, 900u);
    // Aring has no code in StandardEncoding, where 0xC5 is macron, but is 0xC5 in Windows ANSI.
    // Reading the PFM by the font's own codes would lose this pair.
    EXPECT_EQ(pairs.count({"hyphen", "Aring"}), o.kerning.count({"hyphen", "Aring"}));

    // Written again, the PFM declares the ANSI set and puts each width at
    // the glyph's Windows ANSI code.
    ASSERT_TRUE(testing::Succeeded(ExportMetricsFiles(*opened, font.c_str(), METRICS_EXPORT_PFM, 0)));
    const std::vector<uint8_t> pfm = t1test::ReadFileBytes((dir.Path() / "utmr8a.pfm").string());
    ASSERT_GT(pfm.size(), 200u);
    // PFM numbers are little-endian and need not be aligned, so they are put together byte by
    // byte: 0x2C 0x01 gives 0x012C, which is 300.
    auto u16 = [&](size_t at) { return static_cast<int>(pfm[at] | pfm[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<size_t>(u16(at)) | static_cast<size_t>(u16(at + 2)) << 16; };
    EXPECT_EQ(pfm[85], 0);  // dfCharSet: ANSI
    const int first = pfm[95], last = pfm[96];
    const size_t widths = u32(123);
    // The table holds one 16-bit width for each code from first to last. With first 32 and last
    // 255 that is 224 widths, or 448 bytes, and code 0x41 stands 66 bytes in.
    ASSERT_LE(widths + 2 * static_cast<size_t>(last - first + 1), pfm.size());
    const struct {
        int code;
        const char* name;
    } ansi[] = {{0x41, "A"},         {0x60, "grave"},      {0x80, "Euro"},       {0x82, "quotesinglbase"},
                {0x8A, "Scaron"},    {0x91, "quoteleft"},  {0x95, "bullet"},     {0x97, "emdash"},
                {0xA9, "copyright"}, {0xC5, "Aring"},      {0xE9, "eacute"},     {0xFF, "ydieresis"}};
    for (const auto& a : ansi) {
        // Both bounds must hold before the index is made: a code below first would turn into a
        // huge offset once cast to size_t.
        ASSERT_GE(a.code, first);
        ASSERT_LE(a.code, last);
        const CGlyph* g = opened->FindGlyph(a.name);
        ASSERT_TRUE(g) << a.name;
        EXPECT_EQ(u16(widths + 2 * static_cast<size_t>(a.code - first)), g->Advance(0).x) << a.name;
    }
    // Read back, the written pairs are the imported ones.
    CMetricsInfo back;
    back.glyphs.clear();
    ASSERT_TRUE(testing::Succeeded(ReadPfm(back, (dir.Path() / "utmr8a.pfm").string().c_str())));
    EXPECT_EQ(testing::NamedPairs(back), pairs);
}

// The character boxes of a written AFM are the outlines' boxes with their
// curve extremes, as FreeType measures them in the font written beside it.
TEST(MetricsBesideRealFonts, AfmBoxesAreTheOutlinesBoxes)
{
    if (!t1test::fs::exists(t1test::kLmr10)) GTEST_SKIP() << "lmodern is not installed";
    if (!testing::HaveAfmLib()) GTEST_SKIP() << "fontTools (afmLib) is not installed";
    if (!t1test::HaveCommand("/usr/bin/python3 -c 'import freetype'")) GTEST_SKIP() << "python3-freetype is not installed";
    testing::TempFolder dir;
    auto font = Open(t1test::kLmr10);
    const std::string saved = (dir.Path() / "lmr10.pfb").string();
    CType1Writer writer(saved, false);
    ASSERT_EQ(writer.WriteFont(*font, nullptr), 1) << writer.Failure().Message();
    ASSERT_TRUE(testing::Succeeded(ExportMetricsFiles(*font, saved.c_str(), METRICS_EXPORT_AFM, 0)));
    const std::string afm = (dir.Path() / "lmr10.afm").string();
    const testing::OracleAfm o = testing::RunAfmOracle({afm}).at(afm);
    ASSERT_TRUE(o.error.empty()) << o.error;

    bool ok = false;
    const std::string boxes =
        t1test::RunCommand("/usr/bin/python3 " MORVANE_TEST_DATA "/../type1/ftrender.py boxes '" + saved + "'", ok);
    ASSERT_TRUE(ok);
    std::istringstream lines(boxes);
    std::string kind, name;
    double xMin, yMin, xMax, yMax;
    size_t compared = 0;
    std::string far;
    // Each line holds a kind, a glyph name and four numbers. Extraction stops at the first line of
    // another shape, and the count checked after the loop shows if that came too early.
    while (lines >> kind >> name >> xMin >> yMin >> xMax >> yMax) {
        const auto it = o.chars.find(name);
        if (it == o.chars.end()) continue;
        const auto& [width, l, b, r, t] = it->second;
        ++compared;
        // A difference of up to one unit on a side is accepted: 10 against 10.6 passes, 10 against
        // 11.5 does not.
        if (std::abs(l - xMin) > 1 || std::abs(b - yMin) > 1 || std::abs(r - xMax) > 1 || std::abs(t - yMax) > 1) {
            std::ostringstream line;
            line << " " << name << " " << l << " " << b << " " << r << " " << t << " (FreeType " << xMin << " "
                 << yMin << " " << xMax << " " << yMax << ")";
            // Misfits are gathered into one string, so a general fault gives one message, cut to
            // 800 characters, and not hundreds of failures.
            far += line.str();
        }
    }
    EXPECT_GT(compared, 700u);
    EXPECT_TRUE(far.empty()) << far.substr(0, 800);
}

// Fonts with an Encoding array of their own and an ANSI PFM: the PFM's
// codes are Windows ANSI all the same. Baskervald ADF has quoteright at 39
// and no glyph at most of 0x80-0x9F; DejaVu Serif (cut to the glyphs its
// Encoding and Windows ANSI reach) has nothing at 0x80-0x9F, where its PFM
// kerns the quotes and dashes, and names 0xAD sfthyphen.
TEST_F(AnsiPfm, PairsOfAFontWithItsOwnEncodingAreTheAfms)
{
    if (!testing::HaveAfmLib()) GTEST_SKIP() << "fontTools (afmLib) is not installed";
    struct Case {
        const char* font;
        const char* pfm;
        const char* afm;
        size_t atLeast;                                     // pairs imported, all of them the AFM's
        std::vector<std::pair<std::string, std::string>> present;  // pairs the font's own codes lost
    };
    const std::string data = MORVANE_TEST_DATA "/metrics/";
    const Case cases[] = {
        {"ybvr8a.pfb", "ybvr8a.pfm", "ybvr8a.afm", 350, {{"hyphen", "Aring"}, {"A", "quotedblright"}, {"K", "OE"}}},
        {"dejavuserif_subset.pfb", "dejavuserif.pfm", "dejavuserif_subset.afm", 500,
         {{"A", "quotedblright"}, {"hyphen", "Ydieresis"}, {"K", "OE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        testing::TempFolder dir;
        const std::string font = (dir.Path() / "font.pfb").string();
        t1test::fs::copy_file(data + c.font, font);
        // Font and PFM get the same base name so that they lie beside each other. The AFM stays in
        // the data folder, where only the oracle reads it.
        t1test::fs::copy_file(data + c.pfm, dir.Path() / "font.pfm");
        auto opened = Open(font);
        // 0 stands for an Encoding array of the font's own, against 1 for the StandardEncoding
        // font above.
        ASSERT_EQ(opened->encodingKind, 0);
        ASSERT_TRUE(testing::Succeeded(ImportMetricsFiles(*opened, font.c_str(), 0)));
        const std::string afm = data + c.afm;
        const testing::OracleAfm o = testing::RunAfmOracle({afm}).at(afm);
        ASSERT_TRUE(o.error.empty()) << o.error;
        const auto pairs = FontPairs(*opened);
        std::string wrong;
        for (const auto& [names, value] : pairs) {
            const auto it = o.kerning.find(names);
            if (it == o.kerning.end() || it->second != value)
                wrong += " " + names.first + "-" + names.second + " " + std::to_string(value) + " (AFM " +
                         (it == o.kerning.end() ? std::string("none") : std::to_string(it->second)) + ")";
        }
        EXPECT_TRUE(wrong.empty()) << wrong.substr(0, 800);
        // An import that gave no pairs would leave wrong empty, so a least number is asked for as
        // well.
        EXPECT_GE(pairs.size(), c.atLeast);
        // These pairs need codes that the fonts' own encodings do not give: in Windows ANSI
        // quotedblright is 0x94, OE 0x8C and Ydieresis 0x9F.
        for (const auto& names : c.present)
            EXPECT_EQ(pairs.count(names), 1u) << names.first << " " << names.second;
    }
}

}  // namespace
}  // namespace morvane
