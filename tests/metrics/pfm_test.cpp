// PFM files: the writer's packed layout and offsets, reading back, real PFMs
// of texlive-fonts-recommended against their AFMs, and hostile files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/bytecursor.h"
#include "base/safesave.h"
#include "metrics/afm.h"
#include "metrics/applymetrics.h"
#include "metrics/metrics_test_helpers.h"
#include "metrics/pfm.h"
#include "model/font_helpers.h"

namespace morvane {
namespace {

using testing::AddEntry;
using testing::AddPair;
using testing::NamedPairs;
using testing::TempFolder;

uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
int16_t I16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(U16At(b, at)); }
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) { return U16At(b, at) | (static_cast<uint32_t>(U16At(b, at + 2)) << 16); }
std::string StringAt(const std::vector<uint8_t>& b, size_t at) { return std::string(reinterpret_cast<const char*>(&b.at(at))); }

class PfmFiles : public testing::ShippedEncodings {
protected:
    // A snapshot of a standard-encoded font with the glyphs of the printable
    // ASCII codes, named as Windows ANSI (file 8) names those codes: the
    // codes its PFM uses.
    void FillAscii(CMetricsInfo& info)
    {
        info.encodingKind = 1;
        ASSERT_EQ(g_EncodingFiles.LoadById(ansi_, 8, false), 1);
        for (int32_t c = 32; c <= 126; ++c) AddEntry(info, ansi_.NameAt(c), static_cast<int16_t>(200 + c));
        AssignString(info.fontInfo.fontName, "Granola-Regular");
        AssignString(info.fontInfo.familyName, "Granola");
        info.params.averageWidth = 444;
        info.params.fontBBox = {-50, -250, 1000, 950};
    }
    CEncodingVector ansi_;
};

TEST_F(PfmFiles, HeaderOffsetsAndTables)
{
    CMetricsInfo info;
    FillAscii(info);
    AssignString(info.fontInfo.copyright, "Copyright 2001 Granola Type Foundry, a long text that needs cutting here");
    AssignString(info.fontInfo.weightWord, "Semibold");
    AssignString(info.fontInfo.menuName, "Granola Sans Bold Italic Extra Condensed");
    info.fontInfo.italicAngle = -12.0;
    info.fontInfo.windowsFamily = 2;
    info.fontInfo.underlinePosition = -120;
    info.fontInfo.underlineThickness = 60;
    info.params.ascender = 750;
    info.params.capHeight = 700;
    info.params.xHeight = 500;
    info.params.maxAdvanceWidth = 1100;
    AddPair(info, "A", "V", -80);
    AddPair(info, "A", "T", -70);
    AddPair(info, "A", "C", -30);
    AddEntry(info, "uncoded", 100);
    AddPair(info, "A", "uncoded", -10);

    std::vector<uint8_t> b;
    ASSERT_TRUE(testing::Succeeded(PfmBytes(info, 0, b)));
    EXPECT_EQ(U16At(b, 0), 0x0100);
    EXPECT_EQ(U32At(b, 2), b.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[6])), "Copyright 2001 Granola Type Foundry, a long text that needs");
    EXPECT_EQ(U16At(b, 66), 0x81);
    EXPECT_EQ(U16At(b, 68), 10);
    EXPECT_EQ(U16At(b, 74), 750);
    EXPECT_EQ(U16At(b, 76), 200);  // internal leading: 250 + 950 - 1000
    EXPECT_EQ(b[80], 1);
    EXPECT_EQ(U16At(b, 83), 600);
    EXPECT_EQ(b[85], 0);
    EXPECT_EQ(U16At(b, 88), 1200);
    EXPECT_EQ(b[90], 0x21);
    EXPECT_EQ(U16At(b, 91), 444);
    EXPECT_EQ(U16At(b, 93), 1100);
    EXPECT_EQ(b[95], 32);
    EXPECT_EQ(b[96], 126);
    EXPECT_EQ(b[97], 0);  // no glyph at 149
    EXPECT_EQ(U32At(b, 101), 199u);
    EXPECT_EQ(U32At(b, 105), 210u);
    EXPECT_EQ(U16At(b, 117), 30);
    EXPECT_EQ(U32At(b, 119), 147u);
    EXPECT_EQ(I16At(b, 147), 52);
    EXPECT_EQ(I16At(b, 161), 700);
    EXPECT_EQ(I16At(b, 163), 500);
    EXPECT_EQ(I16At(b, 169), 120);   // slant, tenths of a degree clockwise
    EXPECT_EQ(I16At(b, 179), 120);   // -underline position
    EXPECT_EQ(I16At(b, 181), 60);
    EXPECT_EQ(I16At(b, 191), 220);   // (500 - 60) / 2
    EXPECT_EQ(I16At(b, 195), 3);
    EXPECT_EQ(StringAt(b, 199), "PostScript");
    EXPECT_EQ(StringAt(b, 210), "GranolaSansBoldItalExtrCondond");
    const uint32_t driver = U32At(b, 139);
    EXPECT_EQ(driver, 210u + 30 + 1);
    EXPECT_EQ(StringAt(b, driver), "Granola-Regular");
    const uint32_t extent = U32At(b, 123);
    EXPECT_EQ(extent, driver + 16);
    EXPECT_EQ(U16At(b, extent), 232);                // code 32
    EXPECT_EQ(U16At(b, extent + 2 * (126 - 32)), 326);
    const uint32_t kern = U32At(b, 131);
    EXPECT_EQ(kern, extent + 2 * 95);
    EXPECT_EQ(U16At(b, kern), 3);
    EXPECT_EQ(b.size(), kern + 2 + 4 * 3);
    // The pairs of A come sorted by right code; the uncoded right glyph is dropped.
    EXPECT_EQ(b[kern + 2], 'A');
    EXPECT_EQ(b[kern + 3], 'C');
    EXPECT_EQ(I16At(b, kern + 4), -30);
    EXPECT_EQ(b[kern + 7], 'T');
    EXPECT_EQ(b[kern + 11], 'V');
    EXPECT_EQ(I16At(b, kern + 12), -80);
    EXPECT_EQ(info.fontInfo.weightIndex, 12);
}

TEST_F(PfmFiles, WeightsLeadingDefaultCharAndGaps)
{
    struct Case {
        const char* weight;
        uint16_t expected;
    };
    for (const Case& c : {Case{"Semibold", 600}, Case{"Book", 400}, Case{"Granular", 400}, Case{"Black", 900},
                          Case{"UltraLight", 100}, Case{"Fat", 1000}}) {
        CMetricsInfo info;
        FillAscii(info);
        AssignString(info.fontInfo.weightWord, c.weight);
        std::vector<uint8_t> b;
        ASSERT_TRUE(testing::Succeeded(PfmBytes(info, 0, b)));
        EXPECT_EQ(U16At(b, 83), c.expected) << c.weight;
    }
    CMetricsInfo info;
    FillAscii(info);
    info.params.fontBBox = {0, -200, 900, 800};
    info.glyphs.erase(info.glyphs.begin() + (66 - 32));  // B: the table gives the average width
    info.NamesChanged();
    AddEntry(info, "bullet", 350);  // Windows ANSI 149
    std::vector<uint8_t> b;
    ASSERT_TRUE(testing::Succeeded(PfmBytes(info, 0, b)));
    EXPECT_EQ(U16At(b, 76), 0);
    EXPECT_EQ(b[96], 149);
    EXPECT_EQ(b[97], 0x75);
    const uint32_t extent = U32At(b, 123);
    EXPECT_EQ(U16At(b, extent + 2 * (66 - 32)), 444);
    EXPECT_EQ(U16At(b, extent + 2 * (130 - 32)), 444);
    EXPECT_EQ(U16At(b, extent + 2 * (149 - 32)), 350);
}

TEST_F(PfmFiles, NothingEncodedWritesNothing)
{
    CMetricsInfo info;
    AddEntry(info, "nonesuch", 500);
    AddEntry(info, ".notdef", 500);
    TempFolder dir;
    const auto path = dir / "x.pfm";
    testing::WriteText(path, "old");
    EXPECT_EQ(WritePfm(info, path.c_str(), 0).code, -2);
    EXPECT_EQ(testing::ReadText(path), "old");
}

TEST_F(PfmFiles, ReadsBackWhatItWrote)
{
    CMetricsInfo info;
    FillAscii(info);
    AssignString(info.fontInfo.copyright, "Copyright (c) 1999 Granola Type");
    AssignString(info.fontInfo.weightWord, "Bold");
    info.fontInfo.italicAngle = -9.5;
    info.fontInfo.windowsFamily = 1;
    info.fontInfo.underlinePosition = -110;
    info.fontInfo.underlineThickness = 55;
    info.params.ascender = 740;
    info.params.capHeight = 690;
    info.params.xHeight = 470;
    AddPair(info, "A", "V", -80);
    AddPair(info, "V", "A", -75);
    AddPair(info, "L", "quotesingle", -100);
    TempFolder dir;
    const std::string path = (dir / "g.pfm").string();
    ASSERT_TRUE(testing::Succeeded(WritePfm(info, path.c_str(), 0)));

    CMetricsInfo back;
    back.glyphs.clear();
    ASSERT_TRUE(testing::Succeeded(ReadPfm(back, path.c_str())));
    ASSERT_EQ(back.Count(), 95);
    for (int32_t i = 0; i < 95; ++i) {
        EXPECT_STREQ(back.glyphs[static_cast<size_t>(i)].name.Get(), info.glyphs[static_cast<size_t>(i)].name.Get());
        EXPECT_EQ(back.glyphs[static_cast<size_t>(i)].width, info.glyphs[static_cast<size_t>(i)].width);
    }
    EXPECT_EQ(NamedPairs(back), NamedPairs(info));
    const CFontInfoData& fi = back.fontInfo;
    EXPECT_STREQ(fi.fontName.Get(), "Granola-Regular");
    EXPECT_STREQ(fi.fullName.Get(), "Granola-Regular");
    EXPECT_STREQ(fi.familyName.Get(), "Granola");
    EXPECT_STREQ(fi.menuName.Get(), "Granola");
    EXPECT_STREQ(fi.copyright.Get(), "Copyright (c) 1999 Granola Type");
    EXPECT_EQ(fi.creationYear, 1999);
    EXPECT_STREQ(fi.weightWord.Get(), "bold");
    EXPECT_STREQ(fi.styleName.Get(), "Italicbold");
    EXPECT_DOUBLE_EQ(fi.italicAngle, -9.5);  // from the slant of the extended metrics
    EXPECT_EQ(fi.windowsFamily, 1);
    EXPECT_EQ(fi.fixedPitch, 0);
    EXPECT_EQ(fi.underlinePosition, -110);
    EXPECT_EQ(fi.underlineThickness, 55);
    EXPECT_EQ(fi.unitsPerEm, 1000);
    EXPECT_EQ(back.params.ascender, 740);
    EXPECT_EQ(back.params.capHeight, 690);
    EXPECT_EQ(back.params.xHeight, 470);
    EXPECT_EQ(back.carried & (METRICS_HAS_DESCENDER | METRICS_HAS_FORCE_BOLD), 0u);
}

// An ANSI PFM gives Windows ANSI codes for a text font whatever encoding
// the font has (a font of its own encoding with quoteright at 39 has it at
// 0x92 in the file); a symbol font, without the Latin letters at their
// codes, keeps its own codes, as URW's Symbol and Dingbats PFMs have them.
TEST_F(PfmFiles, AnsiCodesForATextFontOwnCodesForASymbolFont)
{
    CMetricsInfo text;
    FillAscii(text);
    text.encodingKind = 0;
    text.encoding.CopyFrom(&ansi_);
    text.encoding.SetNameAt(39, "quoteright");
    text.glyphs[39 - 32].name = DupTrimmed("quoteright");
    text.NamesChanged();
    std::vector<uint8_t> b;
    ASSERT_TRUE(testing::Succeeded(PfmBytes(text, 0, b)));
    EXPECT_EQ(b[85], 0);
    ASSERT_EQ(b[96], 0x92);
    EXPECT_EQ(U16At(b, U32At(b, 123) + 2 * (0x92 - 32)), 200 + 39);
    CMetricsInfo back;
    back.glyphs.clear();
    back.encoding.CopyFrom(&text.encoding);
    back.encodingKind = 0;
    ASSERT_TRUE(testing::Succeeded(ReadPfmBytes(back, b)));
    EXPECT_STREQ(back.glyphs[0x92 - 32].name.Get(), "quoteright");
    EXPECT_STREQ(back.glyphs[39 - 32].name.Get(), "quotesingle");

    CMetricsInfo symbol;
    symbol.encodingKind = 0;
    ASSERT_EQ(g_EncodingFiles.LoadById(symbol.encoding, 7, false), 1);
    for (int32_t c = 65; c <= 90; ++c) AddEntry(symbol, symbol.encoding.NameAt(c), static_cast<int16_t>(600 + c));
    ASSERT_TRUE(testing::Succeeded(PfmBytes(symbol, 0, b)));
    EXPECT_EQ(b[85], 0);
    EXPECT_EQ(b[95], 65);
    EXPECT_EQ(b[96], 90);
    CMetricsInfo symbolBack;
    symbolBack.glyphs.clear();
    symbolBack.encoding.CopyFrom(&symbol.encoding);
    symbolBack.encodingKind = 0;
    ASSERT_TRUE(testing::Succeeded(ReadPfmBytes(symbolBack, b)));
    ASSERT_EQ(symbolBack.Count(), 26);
    EXPECT_STREQ(symbolBack.glyphs[0].name.Get(), "Alpha");
    EXPECT_EQ(symbolBack.glyphs[0].width, 665);
}

// Windows ANSI names 0xA0 and 0xAD uni00A0 and uni00AD. A font without
// those glyphs writes its space's and hyphen's widths there (inside the
// table, pairs at the glyphs' own codes only), and a file read for such a
// font puts the pairs at 0xAD on its hyphen.
TEST_F(PfmFiles, NoBreakSpaceAndSoftHyphenStandForSpaceAndHyphen)
{
    CMetricsInfo info;
    FillAscii(info);
    AddEntry(info, "eacute", 480);  // 0xE9: the table reaches past 0xAD
    AddPair(info, "hyphen", "T", -70);
    AddPair(info, "T", "hyphen", -60);
    std::vector<uint8_t> b;
    ASSERT_TRUE(testing::Succeeded(PfmBytes(info, 0, b)));
    ASSERT_EQ(b[95], 32);
    ASSERT_EQ(b[96], 0xE9);
    const uint32_t extent = U32At(b, 123);
    EXPECT_EQ(U16At(b, extent + 2 * (0xA0 - 32)), 200 + ' ');
    EXPECT_EQ(U16At(b, extent + 2 * (0xAD - 32)), 200 + '-');
    EXPECT_EQ(U16At(b, extent + 2 * (0xA4 - 32)), 444);  // currency: none, the average
    const uint32_t kern = U32At(b, 131);
    ASSERT_EQ(U16At(b, kern), 2);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_NE(b[kern + 2 + 4 * k], 0xAD);
        EXPECT_NE(b[kern + 3 + 4 * k], 0xAD);
    }

    // A font with a glyph of its own there writes that glyph's width.
    AddEntry(info, "uni00A0", 250);
    ASSERT_TRUE(testing::Succeeded(PfmBytes(info, 0, b)));
    EXPECT_EQ(U16At(b, U32At(b, 123) + 2 * (0xA0 - 32)), 250);

    // Pairs at the soft hyphen's code, as Windows PFMs of URW fonts have
    // them, reach the hyphen of a font that has no soft hyphen; a pair the
    // hyphen has at its own code stays.
    CMetricsInfo soft;
    FillAscii(soft);
    AddEntry(soft, "uni00AD", 333);
    AddEntry(soft, "eacute", 480);
    AddPair(soft, "uni00AD", "T", -70);
    AddPair(soft, "V", "uni00AD", -50);
    AddPair(soft, "uni00AD", "uni00AD", 10);
    AddPair(soft, "hyphen", "V", -40);
    AddPair(soft, "uni00AD", "V", -45);
    ASSERT_TRUE(testing::Succeeded(PfmBytes(soft, 0, b)));
    CMetricsInfo back;
    back.glyphs.clear();
    ASSERT_TRUE(testing::Succeeded(ReadPfmBytes(back, b)));
    auto font = std::make_unique<CFontObject>(0);
    font->designSpace.masterCount = 1;
    testing::Fill(*font, {"hyphen", "T", "V", "space"});
    TakeAnsiStandIns(back, *font);
    const auto pairs = NamedPairs(back);
    EXPECT_EQ(pairs.at({"hyphen", "T"}), -70);
    EXPECT_EQ(pairs.at({"V", "hyphen"}), -50);
    EXPECT_EQ(pairs.at({"hyphen", "hyphen"}), 10);
    EXPECT_EQ(pairs.at({"hyphen", "V"}), -40);
    // A font with a soft hyphen keeps the pairs on it.
    CMetricsInfo again;
    again.glyphs.clear();
    ASSERT_TRUE(testing::Succeeded(ReadPfmBytes(again, b)));
    testing::Fill(*font, {"uni00AD"});
    TakeAnsiStandIns(again, *font);
    EXPECT_EQ(NamedPairs(again).count({"hyphen", "T"}), 0u);
    EXPECT_EQ(NamedPairs(again).at({"uni00AD", "T"}), -70);
}

// --- Hostile files ---------------------------------------------------------------------------

class PfmHostile : public PfmFiles {
protected:
    std::vector<uint8_t> Written()
    {
        CMetricsInfo info;
        FillAscii(info);
        AddPair(info, "A", "V", -80);
        std::vector<uint8_t> b;
        EXPECT_TRUE(testing::Succeeded(PfmBytes(info, 0, b)));
        return b;
    }
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
};

TEST_F(PfmHostile, TruncatedAnywhere)
{
    const std::vector<uint8_t> full = Written();
    for (size_t n = 0; n < full.size(); ++n) {
        CMetricsInfo info;
        const IoStatus r = ReadPfmBytes(info, std::span<const uint8_t>(full.data(), n));
        // Only a cut inside the last names can pass; the tables after them do not.
        EXPECT_EQ(r.code, 4) << n;
        EXPECT_FALSE(r.reason.empty());
    }
}

TEST_F(PfmHostile, BadOffsetsAndCodes)
{
    struct Case {
        size_t at;
        uint32_t value;
        int width;
        const char* reason;
    };
    const Case cases[] = {
        {123, 0xFFFFFFF0u, 4, "width table"},         {131, 0x7FFFFFFFu, 4, "kerning table"},
        {119, 0xFFFFFFFFu, 4, "extended metrics"},    {105, 100000u, 4, "face name"},
        {139, 0x80000000u, 4, "PostScript name"},     {95, 200u, 1, "below the first"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = Written();
        if (c.width == 4)
            Put32(b, c.at, c.value);
        else
            b[c.at] = static_cast<uint8_t>(c.value);
        CMetricsInfo info;
        const IoStatus r = ReadPfmBytes(info, b);
        EXPECT_NE(r.code, 0) << c.reason;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.Message();
    }
    // A kerning count that runs past the end of the file.
    std::vector<uint8_t> b = Written();
    const uint32_t kern = U32At(b, 131);
    b[kern] = 0xFF;
    b[kern + 1] = 0x7F;
    CMetricsInfo info;
    EXPECT_EQ(ReadPfmBytes(info, b).code, 4);
    EXPECT_EQ(info.Count(), 0);  // nothing taken from a file that fails
}

TEST_F(PfmHostile, CopyrightOfSixtyCharactersWithoutTerminator)
{
    std::vector<uint8_t> b = Written();
    for (size_t i = 0; i < 60; ++i) b[6 + i] = static_cast<uint8_t>('a' + i % 26);
    CMetricsInfo info;
    ASSERT_TRUE(testing::Succeeded(ReadPfmBytes(info, b)));
    EXPECT_EQ(std::strlen(info.fontInfo.copyright.Get()), 60u);
}

TEST_F(PfmHostile, OtherTypesReadNoTables)
{
    std::vector<uint8_t> b = Written();
    b[66] = 0x7F;
    CMetricsInfo info;
    ASSERT_TRUE(testing::Succeeded(ReadPfmBytes(info, b)));
    ASSERT_EQ(info.Count(), 95);
    EXPECT_EQ(info.glyphs[0].width, 0);
    EXPECT_TRUE(NamedPairs(info).empty());
}

// --- Real files ---------------------------------------------------------------------------------

// The PFM's codes named as its character set says: Windows ANSI (encoding
// file 8) for the ANSI set of a standard-encoded font, else the codes of the
// font's encoding (the symbol fonts of URW say ANSI but use their own codes).
// Every pair of the PFM must be the AFM's; some PFMs hold only part of the
// AFM's pairs (the fpl fonts leave out the accented letters), which is shown.
void CheckAgainstAfm(const std::string& pfm, const std::string& afm, size_t& pairs)
{
    CMetricsInfo fromAfm;
    fromAfm.encoding.Clear();
    ASSERT_TRUE(testing::Succeeded(ReadAfm(fromAfm, afm.c_str()))) << afm;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(pfm, bytes).Ok());
    ASSERT_GT(bytes.size(), 85u);
    // The font's encoding as the AFM gives it; the reader chooses.
    CMetricsInfo info;
    info.encoding.CopyFrom(&fromAfm.encoding);
    info.encodingKind = fromAfm.encodingKind;
    info.glyphs.clear();
    ASSERT_TRUE(testing::Succeeded(ReadPfm(info, pfm.c_str()))) << pfm;

    // Some PFMs were made from an older version of the font than its AFM
    // (utmr8a.pfm gives 350 for Euro, Zcaron, zcaron, macron and
    // periodcentered, which its AFM has as real glyphs); a few such widths
    // are allowed and shown.
    int widths = 0, differing = 0;
    std::set<std::string> encoded;
    for (const CGlyphMetrics& e : info.glyphs) {
        int32_t i = -1;
        if (!e.name || !fromAfm.FindGlyphByName(e.name.Get(), i)) continue;
        encoded.insert(e.name.Get());
        ++widths;
        if (e.width != fromAfm.glyphs[static_cast<size_t>(i)].width) {
            ++differing;
            std::printf("%s: %s is %d wide, %d in the AFM\n", pfm.c_str(), e.name.Get(), e.width,
                        fromAfm.glyphs[static_cast<size_t>(i)].width);
        }
    }
    EXPECT_GT(widths, 0) << pfm;
    EXPECT_LE(differing * 25, widths) << pfm;
    std::map<std::pair<std::string, std::string>, int> expected;
    for (const auto& [names, value] : NamedPairs(fromAfm))
        if (encoded.count(names.first) && encoded.count(names.second)) expected[names] = value;
    const auto got = NamedPairs(info);
    std::string diff;
    for (const auto& [names, value] : got) {
        const auto it = expected.find(names);
        if (it == expected.end() || it->second != value)
            diff += " " + names.first + "-" + names.second + " " + std::to_string(value) + " (AFM " +
                    (it == expected.end() ? std::string("none") : std::to_string(it->second)) + ")";
    }
    size_t missing = 0;
    for (const auto& [names, value] : expected) missing += got.count(names) ? 0 : 1;
    if (missing) std::printf("%s: %zu of the AFM's %zu pairs are not in the PFM\n", pfm.c_str(), missing, expected.size());
    EXPECT_TRUE(diff.empty()) << pfm << ":" << diff.substr(0, 600);
    pairs += got.size();
}

TEST_F(PfmFiles, RealFilesEqualTheirAfms)
{
    size_t pairs = 0;
    for (const char* name : {"utmr8a", "rsfs10", "manfnt"}) {
        const std::string base = std::string(MORVANE_TEST_DATA "/metrics/") + name;
        CheckAgainstAfm(base + ".pfm", base + ".afm", pairs);
    }
    EXPECT_GT(pairs, 900u);
    // By hand: MORVANE_EXTRA_PFM_DIR names a folder of unpacked PFMs with
    // their AFMs somewhere below it.
    if (const char* extra = std::getenv("MORVANE_EXTRA_PFM_DIR")) {
        std::map<std::string, std::string> afms;
        for (const std::string& a : testing::FilesIn({extra}, ".afm")) afms[std::filesystem::path(a).stem()] = a;
        int files = 0;
        size_t extraPairs = 0;
        for (const std::string& p : testing::FilesIn({extra}, ".pfm")) {
            const auto a = afms.find(std::filesystem::path(p).stem());
            if (a == afms.end()) {
                std::printf("no AFM for %s\n", p.c_str());
                continue;
            }
            CheckAgainstAfm(p, a->second, extraPairs);
            ++files;
        }
        std::printf("%d PFMs equal to their AFMs (%zu pairs)\n", files, extraPairs);
    }
}

TEST_F(PfmFiles, RealFileWrittenAgainReadsTheSame)
{
    CMetricsInfo fromAfm;
    ASSERT_TRUE(testing::Succeeded(ReadAfm(fromAfm, MORVANE_TEST_DATA "/metrics/utmr8a.afm")));
    ASSERT_EQ(fromAfm.encodingKind, 1);
    TempFolder dir;
    const std::string path = (dir / "utmr8a.pfm").string();
    ASSERT_TRUE(testing::Succeeded(WritePfm(fromAfm, path.c_str(), 0)));
    CMetricsInfo back;  // the standard encoding, as the writer used
    back.glyphs.clear();
    ASSERT_TRUE(testing::Succeeded(ReadPfm(back, path.c_str())));
    std::set<std::string> names;
    for (const CGlyphMetrics& e : back.glyphs) {
        int32_t i = -1;
        if (!e.name || !fromAfm.FindGlyphByName(e.name.Get(), i)) continue;
        names.insert(e.name.Get());
        EXPECT_EQ(e.width, fromAfm.glyphs[static_cast<size_t>(i)].width) << e.name.Get();
    }
    EXPECT_GT(names.size(), 140u);
    std::map<std::pair<std::string, std::string>, int> expected;
    for (const auto& [n, value] : NamedPairs(fromAfm))
        if (names.count(n.first) && names.count(n.second)) expected[n] = value;
    EXPECT_EQ(NamedPairs(back), expected);
    EXPECT_GT(expected.size(), 500u);
}

}  // namespace
}  // namespace morvane
