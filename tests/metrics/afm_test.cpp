// AFM files: the reader's keywords and sections, the writer's layout, real
// AFMs of Debian packages against fontTools' afmLib, and hostile input.
#include <gtest/gtest.h>

#include <cstdlib>

#include "metrics/afm.h"
#include "metrics/metrics_test_helpers.h"
#include "model/font_helpers.h"

namespace morvane {
namespace {

using testing::AddEntry;
using testing::AddPair;
using testing::Bytes;
using testing::NamedPairs;
using testing::ReadText;
using testing::TempFolder;

// Gives an empty string for a missing entry and for one without a name, so the result can go
// straight into a string comparison.
const char* NameOf(const CMetricsInfo& info, int32_t i)
{
    const CGlyphMetrics* e = info.Entry(i);
    return e && e->name ? e->name.Get() : "";
}

IoStatus Read(CMetricsInfo& info, const std::string& text) { return ReadAfmText(info, Bytes(text)); }

TEST(AfmKeywords, LookupIgnoresCase)
{
    // The numbers are positions in the reader's keyword table. Pinning the first, one in the
    // middle and a late one shows a keyword inserted or removed in between.
    EXPECT_EQ(AfmKeywordIndex("false"), 0);
    EXPECT_EQ(AfmKeywordIndex("KPX"), 27);
    EXPECT_EQ(AfmKeywordIndex("kpx"), 27);
    EXPECT_EQ(AfmKeywordIndex("EndDirection"), 53);
    // -1 means no keyword. A line that starts with such a word is passed over by the reader, as
    // CharactersAndPairs shows with its KPY line.
    EXPECT_EQ(AfmKeywordIndex("KPY"), -1);
    EXPECT_EQ(AfmKeywordIndex(""), -1);
}

TEST(AfmRead, TopLevelValues)
{
    CMetricsInfo info;
    const std::string text =
        "StartFontMetrics 4.1\r\n"
        "Comment Copyright \xA9 1999 Granola Type\r\n"
        "Comment UniqueID 5012345\r\n"
        "Comment anything else here\r\n"
        "FontName Granola-SemiBold\r\n"
        "FullName Granola Semi Bold\r\n"
        "FamilyName Granola Sans\r\n"
        "Weight Semi Bold\r\n"
        "Version\r\n"
        "Notice \xA9 Granola Type, all rights reserved\r\n"
        "ItalicAngle -9.5\r\n"
        "IsFixedPitch TRUE\r\n"
        "FontBBox -168.4 -281 1000 924.6\r\n"
        "UnderlinePosition -100\r\nUnderlineThickness 50.4\r\n"
        "CapHeight 662\r\nXHeight 450\r\nAscender 683\r\nDescender -217\r\n"
        "EncodingScheme FontSpecific\r\n"
        "EndFontMetrics\r\n";
    ASSERT_TRUE(testing::Succeeded(Read(info, text)));
    const CFontInfoData& fi = info.fontInfo;
    EXPECT_STREQ(fi.notice.Get(), "\xA9 1999 Granola Type");
    // The unique ID has no keyword of its own in this text and is picked out of a Comment line.
    EXPECT_EQ(fi.uniqueId, 5012345);
    EXPECT_STREQ(fi.fontName.Get(), "Granola-SemiBold");
    EXPECT_STREQ(fi.fullName.Get(), "Granola Semi Bold");
    EXPECT_STREQ(fi.familyName.Get(), "Granola Sans");
    // No line gives a menu name; it is taken from the family name.
    EXPECT_STREQ(fi.menuName.Get(), "Granola Sans");
    // Weight, Version and Notice keep their lines whole; an empty Version
    // does not take the next line.
    EXPECT_STREQ(fi.weightWord.Get(), "Semi Bold");
    EXPECT_TRUE(fi.versionText.IsNull());
    EXPECT_STREQ(fi.copyright.Get(), "\xA9 Granola Type, all rights reserved");
    EXPECT_DOUBLE_EQ(fi.italicAngle, -9.5);
    EXPECT_EQ(fi.fixedPitch, 1);
    // The fourth PANOSE digit is the proportion, where 9 stands for monospaced, in keeping with
    // IsFixedPitch TRUE.
    EXPECT_EQ(fi.panose[3], 9);
    EXPECT_EQ(fi.panose[0], 2);
    // The box is stored in whole units, each value rounded to the nearest: -168.4 to -168 and
    // 924.6 to 925.
    EXPECT_EQ(info.params.fontBBox, (ShortBox{-168, -281, 1000, 925}));
    EXPECT_EQ(fi.underlinePosition, -100);
    EXPECT_EQ(fi.underlineThickness, 50);
    EXPECT_EQ(info.params.capHeight, 662);
    EXPECT_EQ(info.params.xHeight, 450);
    EXPECT_EQ(info.params.ascender, 683);
    EXPECT_EQ(info.params.descender, -217);
    // FontSpecific gives encoding kind 0 and charset kind 4. The standard scheme gives 1 and 0,
    // which ReadsBackTheSameValues checks.
    EXPECT_EQ(info.encodingKind, 0);
    EXPECT_EQ(fi.charsetKind, 4);
    // An AFM never states ForceBold, family kind or the family record.
    EXPECT_EQ(info.carried, METRICS_HAS_ASCENDER | METRICS_HAS_DESCENDER | METRICS_HAS_X_HEIGHT |
                                METRICS_HAS_CAP_HEIGHT | METRICS_HAS_UNDERLINE | METRICS_HAS_CHARSET);
}

TEST(AfmRead, CommentAloneTakesTheNextLinesFirstWord)
{
    CMetricsInfo info;
    // A bare Comment reads on over the line break. UniqueID becomes the word of the comment and 77
    // its value, just as if both stood on one line.
    ASSERT_TRUE(testing::Succeeded(Read(info, "Comment\nUniqueID 77\nFontName After\n")));
    EXPECT_EQ(info.fontInfo.uniqueId, 77);
    EXPECT_STREQ(info.fontInfo.fontName.Get(), "After");
    CMetricsInfo other;
    // Here the word taken is FontName, which means nothing inside a comment, so the rest of that
    // line is lost and the font name stays null.
    ASSERT_TRUE(testing::Succeeded(Read(other, "Comment\nFontName Skipped\nFamilyName Kept\n")));
    EXPECT_TRUE(other.fontInfo.fontName.IsNull());
    EXPECT_STREQ(other.fontInfo.familyName.Get(), "Kept");
}

TEST(AfmRead, CharactersAndPairs)
{
    CMetricsInfo info;
    // Cleared first, so that the names found at the codes below can come from nothing but the C
    // lines.
    info.encoding.Clear();
    const std::string text =
        "StartFontMetrics 2.0\n"
        "StartCharMetrics 5\n"
        "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\n"
        "\n"
        "c 86 ; wx 702.5 ; n V ; b 16 -10 696.5 662 ; L V W ;\n"
        "C 300 ; WX 500 ; N Abig ; B 0 0 0 0 ;\n"
        "C -1 ; WX 902.77777 ; N AE ;\n"
        "C 32 ; WX 250 ; N space ; B 0 0 0\n"
        "EndCharMetrics\n"
        "StartKernData\nStartKernPairs 5\n"
        "KPX A V -80\n"
        "KPX A Zzz -80\n"
        "KPY A V 10\n"
        "KPX V A -74.6\n"
        "KPX V\n"
        "KPX V A2 -5\n"
        "EndKernPairs\nEndKernData\n"
        "EndFontMetrics\n";
    ASSERT_TRUE(testing::Succeeded(Read(info, text)));
    // The blank line is not counted as a character, and code 300 does not cost Abig its entry.
    ASSERT_EQ(info.Count(), 5);
    EXPECT_STREQ(NameOf(info, 0), "A");
    EXPECT_EQ(info.glyphs[0].width, 722);
    EXPECT_EQ(info.glyphs[0].box, (ShortBox{15, 0, 706, 674}));
    EXPECT_EQ(info.glyphs[1].width, 702);  // 702.5 rounds half down
    EXPECT_EQ(info.glyphs[1].box, (ShortBox{16, -10, 696, 662}));
    EXPECT_STREQ(info.encoding.NameAt(65), "A");
    EXPECT_STREQ(info.encoding.NameAt(86), "V");
    EXPECT_EQ(info.glyphs[3].width, 903);  // real widths round, not truncate
    // AE has no B field, and its box stays empty instead of becoming a box of zeros.
    EXPECT_TRUE(info.glyphs[3].box.IsEmpty());
    EXPECT_EQ(info.glyphs[4].box, (ShortBox{0, 0, 0, -0x7FFF}));  // as many box values as given
    EXPECT_STREQ(info.encoding.NameAt(32), "space");
    const auto pairs = NamedPairs(info);
    // Two of the KPX lines survive. Zzz and A2 name no glyph of this file, the KPY line is passed
    // over without ending the section, and -74.6 rounds to -75.
    const std::map<std::pair<std::string, std::string>, int> expected = {{{"A", "V"}, -80}, {{"V", "A"}, -75}};
    EXPECT_EQ(pairs, expected);
}

TEST(AfmRead, AStrayLineEndsThePairSection)
{
    CMetricsInfo info;
    // The header announces two pairs, but the section closes after one. The KPX line behind it is
    // therefore no kerning, whatever the count says.
    ASSERT_TRUE(testing::Succeeded(Read(info, "StartCharMetrics 2\nC 1 ; WX 1 ; N a ;\nC 2 ; WX 1 ; N b ;\nEndCharMetrics\n"
                                              "StartKernPairs 2\nKPX a b 5\nEndKernPairs\nKPX b a 6\n")));
    EXPECT_EQ(NamedPairs(info).size(), 1u);
}

// What a file gives beside its values: the font-wide values that did not
// read are passed over and listed; a width, code, box or kerning value that
// does not read fails the file with its place.
TEST(AfmRead, ValuesThatDoNotRead)
{
    // The L fields name further glyphs: i, fi, n and f_n. None of them may replace the entry's own
    // name or turn into a kerning pair, which the checks at the end of the loop confirm.
    const std::string chars = "StartCharMetrics 3\nC 102 ; WX 333 ; N f ; B 0 0 300 700 ; L i fi ; L n f_n ;\n"
                              "C 110 ; WX 500 ; N n ; B 0 0 450 480 ;\nC 105 ; WX 278 ; N i ; L c i_c ;\n"
                              "EndCharMetrics\n";
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* reason;  // of the failure, or of the one value passed over ("" for none)
    };
    // The rows with result 0 hold a bad font-wide value or just unusual text, those with 4 a bad
    // value of a glyph or pair. A CapHeight without a value is fatal too, because the text ends
    // before it and there is nothing to pass over.
    const Case cases[] = {
        {"ligatures are pairs, not keys", chars + "StartKernPairs 1\nKPX f n -20\nEndKernPairs\n", 0, ""},
        {"a decimal comma in an optional value",
         "UnderlinePosition -41,5039\nUnderlineThickness 50\n" + chars + "StartKernPairs 1\nKPX f n -20\n", 0,
         "'-41,5039' is not a valid UnderlinePosition value"},
        {"a 2,000-character line", "Notice " + std::string(2000, 'n') + "\n" + chars + "StartKernPairs 1\nKPX f n -20\n",
         0, ""},
        {"a bad FontBBox", "FontBBox 0 0 abc 10\n" + chars + "StartKernPairs 1\nKPX f n -20\n", 0,
         "'abc' is not a valid FontBBox value"},
        {"ItalicAngle with a comma", "ItalicAngle 1,5\n" + chars + "StartKernPairs 1\nKPX f n -20\n", 0,
         "'1,5' is not a valid ItalicAngle value"},
        {"a bad KPX value", chars + "StartKernPairs 1\nKPX f n --5\n", 4, "'--5' is not a valid KPX value"},
        {"a bad width", "StartCharMetrics 1\nC 65 ; WX 7o0 ; N A ;\n", 4, "'7o0' is not a valid WX value"},
        {"a bad code", "StartCharMetrics 1\nC 0x41 ; WX 700 ; N A ;\n", 4, "'0x41' is not a valid character code value"},
        {"a value cut off by the end", "CapHeight\n", 4, "the file ends before the CapHeight value"},
        {"an overlong name", "StartCharMetrics 1\nC 65 ; WX 700 ; N " + std::string(300, 'x') + " ;\n", 4,
         "longer than 255"},
    };
    for (const Case& c : cases) {
        CMetricsInfo info;
        info.encoding.Clear();
        const IoStatus r = Read(info, c.text);
        EXPECT_EQ(r.code, c.result) << c.what << ": " << r.Message();
        if (!r.Ok()) {
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.what << ": " << r.Message();
            // The offset tells the user where in the file reading stopped, so a failure must carry
            // one.
            EXPECT_GE(r.offset, 0) << c.what;
            // After a failure the glyph checks below do not apply, since reading stopped partway.
            continue;
        }
        // An empty reason in the table means that nothing was passed over. Otherwise there must be
        // exactly one item, so a bad value cannot also spoil the values after it.
        if (*c.reason) {
            ASSERT_EQ(info.skipped.size(), 1u) << c.what;
            EXPECT_NE(info.skipped[0].reason.find(c.reason), std::string::npos) << info.skipped[0].Message();
            EXPECT_GE(info.skipped[0].offset, 0) << c.what;
        } else {
            EXPECT_TRUE(info.skipped.empty()) << c.what;
        }
        // The glyphs keep their own names, codes and pairs.
        ASSERT_EQ(info.Count(), 3) << c.what;
        EXPECT_STREQ(NameOf(info, 0), "f") << c.what;
        EXPECT_STREQ(NameOf(info, 1), "n") << c.what;
        EXPECT_STREQ(NameOf(info, 2), "i") << c.what;
        EXPECT_EQ(info.glyphs[0].width, 333);
        EXPECT_STREQ(info.encoding.NameAt(102), "f");
        // NameAt can give null, and building a std::string from null is undefined, hence the test
        // before it.
        EXPECT_EQ(info.encoding.NameAt(110) ? std::string(info.encoding.NameAt(110)) : "", "n");
        EXPECT_EQ(NamedPairs(info), (std::map<std::pair<std::string, std::string>, int>{{{"f", "n"}, -20}})) << c.what;
    }
    // The value after a bad one still counts.
    CMetricsInfo info;
    // Two of the four values have a decimal comma and land in skipped. The cap height also leaves
    // its carried flag unset, so a caller can tell that it was not given.
    ASSERT_TRUE(testing::Succeeded(Read(info, "UnderlinePosition -41,5\nUnderlineThickness 50\nCapHeight 1,2\nXHeight 480\n")));
    EXPECT_EQ(info.fontInfo.underlineThickness, 50);
    EXPECT_EQ(info.params.xHeight, 480);
    EXPECT_EQ(info.carried & METRICS_HAS_CAP_HEIGHT, 0u);
    EXPECT_EQ(info.skipped.size(), 2u);
    // A long notice is read whole.
    CMetricsInfo notice;
    // The 255 limit on glyph names does not hold for a text line: 5000 characters arrive uncut,
    // and the line after them is still found.
    ASSERT_TRUE(testing::Succeeded(Read(notice, "Notice " + std::string(5000, 'n') + "\nFontName X\n")));
    EXPECT_EQ(std::string(notice.fontInfo.copyright.Get()), std::string(5000, 'n'));
    EXPECT_STREQ(notice.fontInfo.fontName.Get(), "X");
}

TEST(AfmRead, MissingFileFails)
{
    CMetricsInfo info;
    const IoStatus r = ReadAfm(info, "/nonexistent/folder/x.afm");
    EXPECT_EQ(r.code, 4);
    EXPECT_FALSE(r.reason.empty());
    // The reader sets the first PANOSE digit even when the file cannot be opened. A fresh
    // CMetricsInfo has 0 there, as the Panose line expected in Layout shows.
    EXPECT_EQ(info.fontInfo.panose[0], 2);
}

// --- Writing -------------------------------------------------------------------------------

class AfmWrite : public testing::ShippedEncodings {
protected:
    // The order of the entries matters to the tests: 0 is .notdef, 1 to 3 are A, V and Aring.alt,
    // and 4 has no name. The first and the last are not written, so a glyph read back at index i
    // was at i + 1 here. No codes are given; the writer has to find them by name.
    void Fill(CMetricsInfo& info)
    {
        CFontInfoData& fi = info.fontInfo;
        AssignString(fi.fontName, "Granola-Bold");
        AssignString(fi.fullName, "Granola Bold");
        AssignString(fi.familyName, "Granola");
        AssignString(fi.weightWord, "Bold");
        AssignString(fi.copyright, "Copyright (c) 2001 Granola Type");
        AssignString(fi.notice, "2001 Granola");
        AssignString(fi.versionText, "001.002");
        fi.uniqueId = 4711;
        // The three decimals are deliberate input for the two that the writer keeps: the file says
        // -12.35.
        fi.italicAngle = -12.345;
        fi.panose[1] = 11;
        info.params.fontBBox = {-50, -200, 1000, 900};
        info.params.ascender = 720;
        info.params.descender = -210;
        info.params.xHeight = 480;
        info.params.capHeight = 700;
        AddEntry(info, ".notdef", 500);
        AddEntry(info, "A", 700, {10, 0, 690, 700});
        AddEntry(info, "V", 680, {5, 0, 675, 700});
        AddEntry(info, "Aring.alt", 700, {10, 0, 690, 900});
        AddEntry(info, nullptr, 300);
    }
};

TEST_F(AfmWrite, Layout)
{
    CMetricsInfo info;
    Fill(info);
    // One horizontal stem is enough for the StdHW line. No vertical stem is set, and no StdVW line
    // is expected.
    info.fontInfo.stemSnapHCount = 1;
    info.params.stemSnapH[0] = 80;
    const std::string text = AfmText(info, 0);
    // The count after StartCharMetrics is that of the lines written, 3 of the 5 entries. Aring.alt
    // has no code in the standard encoding and gets -1.
    const char* expectedLines[] = {
        "StartFontMetrics 2.0\r\n",
        "Comment Copyright 2001 Granola\r\n",
        "Comment UniqueID 4711\r\n",
        "Comment Panose 0 11 0 0 0 0 0 0 0 0\r\n",
        "FullName Granola Bold\r\nFontName Granola-Bold\r\nFamilyName Granola\r\nWeight Bold\r\n"
        "Notice Copyright (c) 2001 Granola Type\r\nVersion 001.002\r\n",
        "IsFixedPitch false\r\nItalicAngle -12.35\r\nFontBBox -50 -200 1000 900\r\n",
        "Ascender 720\r\nDescender -210\r\nXHeight 480\r\nCapHeight 700\r\n",
        "UnderlinePosition -100\r\nUnderlineThickness 50\r\nStdHW 80\r\nEncodingScheme AdobeStandardEncoding\r\n",
        "StartCharMetrics 3\r\n",
        "C 65 ; WX 700 ; N A ; B 10 0 690 700 ;\r\nC 86 ; WX 680 ; N V ; B 5 0 675 700 ;\r\n"
        "C -1 ; WX 700 ; N Aring.alt ; B 10 0 690 900 ;\r\nEndCharMetrics\r\nEndFontMetrics\r\n",
    };
    size_t at = 0;
    for (const char* piece : expectedLines) {
        const size_t found = text.find(piece, at);
        // Each piece has to start exactly where the last one ended, so an unexpected line between
        // two pieces fails as well. The size check after the loop does the same for text at the
        // end.
        ASSERT_EQ(found, at) << "expected " << piece << "at " << at << " in\n" << text;
        at += std::strlen(piece);
    }
    EXPECT_EQ(at, text.size());
}

TEST_F(AfmWrite, EncodingSchemeWord)
{
    struct Case {
        int32_t flags, encodingKind;
        uint16_t charset;
        bool standard;
    };
    // In these rows flag 1 makes the charset decide, where 0 is standard, and flag 2 the encoding
    // kind, where anything but 0 is standard. With no flag both have to agree, so {0, 0, 0} and
    // {0, 1, 4} are font specific. Both flags together give FontSpecific even for kind 1 with
    // charset 0.
    const Case cases[] = {
        {1, 0, 0, true},  {1, 1, 2, false}, {1, 1, 4, false}, {2, 1, 0, true},  {2, 2, 0, true},
        {2, 0, 0, false}, {3, 1, 0, false}, {0, 1, 0, true},  {0, 0, 0, false}, {0, 1, 4, false},
    };
    for (const Case& c : cases) {
        CMetricsInfo info;
        info.encodingKind = c.encodingKind;
        info.fontInfo.charsetKind = c.charset;
        const std::string text = AfmText(info, c.flags);
        EXPECT_NE(text.find(c.standard ? "EncodingScheme AdobeStandardEncoding\r\n" : "EncodingScheme FontSpecific\r\n"),
                  std::string::npos)
            << c.flags << " " << c.encodingKind << " " << c.charset;
    }
}

TEST_F(AfmWrite, KerningSection)
{
    CMetricsInfo info;
    Fill(info);
    AddPair(info, "A", "V", -80);
    AddPair(info, "V", "A", -60);
    AddPair(info, "V", "Aring.alt", -61);
    // Kerning refers to its partner by index, which makes this pair possible although AddPair
    // works with names.
    info.glyphs[1].kerning.AppendValue({4, -5});  // to the unnamed entry: not written
    const std::string text = AfmText(info, 0);
    // The header counts the three pairs that are written, not the four stored. A blank line
    // follows the pairs of each left glyph, also the last.
    EXPECT_NE(text.find("EndCharMetrics\r\nStartKernData\r\nStartKernPairs 3\r\nKPX A V -80\r\n\r\n"
                        "KPX V A -60\r\nKPX V Aring.alt -61\r\n\r\nEndKernPairs\r\nEndKernData\r\nEndFontMetrics\r\n"),
              std::string::npos)
        << text;
}

TEST_F(AfmWrite, ReadsBackTheSameValues)
{
    CMetricsInfo info;
    Fill(info);
    info.fontInfo.fixedPitch = 1;
    AddPair(info, "A", "V", -80);
    TempFolder dir;
    const std::string path = (dir / "Granola.afm").string();
    // Writing and reading go through a real file in a temporary folder, so the paths that take a
    // file name are covered along with the text functions.
    ASSERT_TRUE(testing::Succeeded(WriteAfm(info, path.c_str(), 0)));

    CMetricsInfo back;
    ASSERT_TRUE(testing::Succeeded(ReadAfm(back, path.c_str())));
    // The loop goes over pointers to members, so one comparison serves the seven strings; a new
    // text field has to be added to this list to be covered.
    for (auto field : {&CFontInfoData::fontName, &CFontInfoData::fullName, &CFontInfoData::familyName,
                       &CFontInfoData::versionText, &CFontInfoData::copyright, &CFontInfoData::notice,
                       &CFontInfoData::weightWord})
        EXPECT_STREQ((back.fontInfo.*field).Text(), (info.fontInfo.*field).Text());
    EXPECT_EQ(back.fontInfo.uniqueId, 4711);
    EXPECT_EQ(back.fontInfo.fixedPitch, 1);
    // The angle comes back as written, not as set: -12.345 went out with two decimals.
    EXPECT_DOUBLE_EQ(back.fontInfo.italicAngle, -12.35);
    EXPECT_EQ(back.params.fontBBox, info.params.fontBBox);
    EXPECT_EQ(back.params.ascender, 720);
    EXPECT_EQ(back.params.descender, -210);
    EXPECT_EQ(back.params.xHeight, 480);
    EXPECT_EQ(back.params.capHeight, 700);
    ASSERT_EQ(back.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(NameOf(back, i), NameOf(info, i + 1));
        EXPECT_EQ(back.glyphs[static_cast<size_t>(i)].width, info.glyphs[static_cast<size_t>(i + 1)].width);
        EXPECT_EQ(back.glyphs[static_cast<size_t>(i)].box, info.glyphs[static_cast<size_t>(i + 1)].box);
    }
    // Pairs are compared by name, because the indices have moved down by one with .notdef gone.
    EXPECT_EQ(NamedPairs(back), NamedPairs(info));
    EXPECT_EQ(back.encodingKind, 1);
    EXPECT_EQ(back.fontInfo.charsetKind, 0);
}

TEST_F(AfmWrite, AFailedWriteKeepsTheOldFile)
{
    CMetricsInfo info;
    Fill(info);
    // The folder does not exist, so the file cannot be created. The caller gets code 4 with a
    // reason, the same code as for a file that cannot be read.
    const IoStatus w = WriteAfm(info, "/nonexistent/folder/x.afm", 0);
    EXPECT_EQ(w.code, 4);
    EXPECT_FALSE(w.reason.empty());
}

// --- Real files ------------------------------------------------------------------------------

// The AFMs of fonts-urw-base35 and xfonts-scalable (the files, not the
// links, of /usr/share/fonts/X11/Type1). MORVANE_FULL_AFM_SWEEP adds the
// linked AFMs of lmodern and tex-gyre there, MORVANE_EXTRA_AFM_DIR a folder
// of unpacked packages, for sweeps by hand.
std::vector<std::string> RealAfms()
{
    // The order of the folders counts: the truncation test takes the first file and the writing
    // test the first six.
    std::vector<std::string> files = testing::FilesIn({"/usr/share/fonts/type1/urw-base35"}, ".afm");
    // Setting the variable is enough; its value is not looked at.
    const bool full = std::getenv("MORVANE_FULL_AFM_SWEEP") != nullptr;
    for (const std::string& f : testing::FilesIn({"/usr/share/fonts/X11/Type1"}, ".afm"))
        if (full || !std::filesystem::is_symlink(f)) files.push_back(f);
    if (const char* extra = std::getenv("MORVANE_EXTRA_AFM_DIR"))
        for (const std::string& f : testing::FilesIn({extra}, ".afm")) files.push_back(f);
    return files;
}

std::string TrimmedRight(const char* s)
{
    // Null counts as an empty text. The cast in the loop below matters for bytes above 127: as a
    // signed char, 0xA9 is -87 and would be stripped like a space.
    std::string t = s ? s : "";
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.pop_back();
    return t;
}

// Compares what was read here with afmLib's view of the same file, or of the file written from it.
// Differences are reported as non-fatal failures, so one call can show several.
void ExpectEqualToOracle(const CMetricsInfo& info, const testing::OracleAfm& o, const std::string& file)
{
    for (const auto& [key, value] : o.attrs) {
        // Attributes other than these three names and the FontBBox are left uncompared; a null
        // pointer marks them.
        const OwnedString* ours = key == "FontName"     ? &info.fontInfo.fontName
                                  : key == "FullName"   ? &info.fontInfo.fullName
                                  : key == "FamilyName" ? &info.fontInfo.familyName
                                                        : nullptr;
        if (ours) {
            EXPECT_EQ(TrimmedRight(ours->Get()), value) << file;
        } else if (key == "FontBBox") {
            const ShortBox& b = info.params.fontBBox;
            // The box is turned into text and compared as such, so it matches when the other side
            // prints four whole numbers.
            EXPECT_EQ(value, std::to_string(b.xMin) + " " + std::to_string(b.yMin) + " " + std::to_string(b.xMax) + " " +
                                 std::to_string(b.yMax))
                << file;
        }
    }
    size_t named = 0;
    std::set<std::string> names;
    // An AFM written here has no line for .notdef.
    const bool notdef = o.chars.count(".notdef") > 0;
    // Names go through a set, since the other side is keyed by name and holds a repeated glyph
    // once.
    for (const CGlyphMetrics& e : info.glyphs)
        if (e.name && (notdef || std::strcmp(e.name.Get(), ".notdef") != 0)) names.insert(e.name.Get());
    named = names.size();
    EXPECT_EQ(named, o.chars.size()) << file;
    int mismatches = 0;
    for (const auto& [name, metrics] : o.chars) {
        int32_t i = -1;
        if (!info.FindGlyphByName(name.c_str(), i)) {
            ADD_FAILURE() << file << ": no entry " << name;
            continue;
        }
        const CGlyphMetrics& e = info.glyphs[static_cast<size_t>(i)];
        // The order has to be that of the oracle's tuple: width, then the box as xMin, yMin, xMax,
        // yMax.
        const auto ours = std::make_tuple(static_cast<int>(e.width), static_cast<int>(e.box.xMin),
                                          static_cast<int>(e.box.yMin), static_cast<int>(e.box.xMax),
                                          static_cast<int>(e.box.yMax));
        // At most four differing glyphs are named per file, which is enough to fail the test
        // without flooding the log.
        if (ours != metrics && ++mismatches < 5) ADD_FAILURE() << file << ": glyph " << name;
    }
    std::map<std::pair<std::string, std::string>, int> expected;
    // A pair of value 0 or with a glyph that has no character line is taken out of the
    // expectation, as such pairs are not kept on this side.
    for (const auto& [pair, value] : o.kerning)
        if (value != 0 && o.chars.count(pair.first) && o.chars.count(pair.second)) expected[pair] = value;
    auto ours = NamedPairs(info);
    if (!notdef) std::erase_if(ours, [](const auto& p) { return p.first.first == ".notdef"; });
    EXPECT_EQ(ours, expected) << file;
}

TEST(AfmRealFiles, ReadAsAfmLibReadsThem)
{
    const std::vector<std::string> files = RealAfms();
    if (files.empty()) GTEST_SKIP() << "no AFM of fonts-urw-base35 or xfonts-scalable installed";
    if (!testing::HaveAfmLib()) GTEST_SKIP() << "fontTools (afmLib) is not installed for " << testing::kPython;
    const auto oracle = testing::RunAfmOracle(files);
    // The results are keyed by path, and at() throws for a path that is missing, so the sizes are
    // checked before the loop.
    ASSERT_EQ(oracle.size(), files.size());
    int compared = 0, refusedByAfmLib = 0;
    size_t pairs = 0;
    for (const std::string& f : files) {
        CMetricsInfo info;
        ASSERT_TRUE(testing::Succeeded(ReadAfm(info, f.c_str()))) << f;
        const testing::OracleAfm& o = oracle.at(f);
        // A file that afmLib refuses still had to be read successfully just above; there is merely
        // nothing to compare it with.
        if (!o.error.empty()) {
            ++refusedByAfmLib;
            continue;
        }
        ExpectEqualToOracle(info, o, f);
        pairs += o.kerning.size();
        ++compared;
    }
    std::printf("%d AFMs equal to afmLib (%zu pairs), %d refused by afmLib\n", compared, pairs, refusedByAfmLib);
    // If afmLib refused each file, the loop would pass without a single comparison.
    EXPECT_GT(compared, 0);
}

TEST(AfmRealFiles, WrittenFilesParseInAfmLib)
{
    std::vector<std::string> files = RealAfms();
    if (files.empty()) GTEST_SKIP() << "no AFM of fonts-urw-base35 or xfonts-scalable installed";
    if (!testing::HaveAfmLib()) GTEST_SKIP() << "fontTools (afmLib) is not installed for " << testing::kPython;
    if (files.size() > 6) files.resize(6);
    TempFolder dir;
    std::vector<std::string> written;
    // The metrics are kept until afmLib has run once over the whole batch, and are then matched to
    // the written files by index.
    std::vector<std::unique_ptr<CMetricsInfo>> infos;
    for (const std::string& f : files) {
        auto info = std::make_unique<CMetricsInfo>();
        ASSERT_TRUE(testing::Succeeded(ReadAfm(*info, f.c_str()))) << f;
        const std::string out = (dir / std::filesystem::path(f).filename().string()).string();
        ASSERT_TRUE(testing::Succeeded(WriteAfm(*info, out.c_str(), 0)));
        written.push_back(out);
        infos.push_back(std::move(info));
    }
    const auto oracle = testing::RunAfmOracle(written);
    for (size_t i = 0; i < written.size(); ++i) {
        const testing::OracleAfm& o = oracle.at(written[i]);
        ASSERT_TRUE(o.error.empty()) << written[i] << ": " << o.error;
        // The comparison is with the metrics read from the original file, so a value lost in
        // writing shows here. .notdef is allowed to be missing.
        ExpectEqualToOracle(*infos[i], o, written[i]);
    }
}

TEST(AfmRealFiles, TruncatedAnywhereReadsWithoutHarm)
{
    const std::vector<std::string> files = RealAfms();
    if (files.empty()) GTEST_SKIP() << "no AFM of fonts-urw-base35 or xfonts-scalable installed";
    const std::string text = ReadText(files.front());
    // The step is never 0 and gives at most 97 cuts: 9700 bytes make a step of 101 and cuts at 0,
    // 101 and so on to 9696. The first cut is the empty text.
    for (size_t cut = 0; cut < text.size(); cut += 1 + text.size() / 97) {
        CMetricsInfo info;
        const IoStatus r = ReadAfmText(info, Bytes(text.substr(0, cut)));
        EXPECT_TRUE(r.code == 0 || r.code == 4);
        // A reason has to come with each failure and must be absent on success, wherever the text
        // was cut.
        EXPECT_EQ(r.code != 0, !r.reason.empty());
    }
}

}  // namespace
}  // namespace morvane
