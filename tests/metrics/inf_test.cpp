// INF files: the golden text of a one-master font and the rules of its lines.
#include <gtest/gtest.h>

#include "metrics/inf.h"
#include "metrics/metrics_test_helpers.h"

namespace morvane {
namespace {

TEST(InfWrite, GoldenText)
{
    CMetricsInfo info;
    CFontInfoData& fi = info.fontInfo;
    AssignString(fi.fontName, "Granola-BoldItalic");
    AssignString(fi.fullName, "Granola Bold Italic");
    AssignString(fi.familyName, "Granola");
    AssignString(fi.menuName, "Granola Sans Bold Italic Condensed");
    AssignString(fi.versionText, "001.003");
    AssignString(fi.weightWord, "Bold");
    fi.italicAngle = -9.5;
    fi.underlinePosition = -110;
    fi.underlineThickness = 55;
    fi.panose[1] = 2;
    info.params.capHeight = 690;
    info.params.stdVW = 88;
    info.encodingKind = 1;
    // Checked by hand against the line table: names, the standard-encoding
    // pair of lines, the two-digit angle, the abbreviated menu name.
    const std::string expected =
        "FontName (Granola-BoldItalic)\r\n"
        "FullName (Granola Bold Italic)\r\n"
        "ApplName (Granola-BoldItalic)\r\n"
        "FamilyName (Granola)\r\n"
        "Version (001.003)\r\n"
        "isFixedPitch false\r\n"
        "CharacterSet (custom)\r\n"
        "Encoding (StandardEncoding)\r\n"
        "Pi false\r\n"
        "ItalicAngle -9.5\r\n"
        "CapHeight 690\r\n"
        "UnderlinePosition -110\r\n"
        "UnderlineThickness 55\r\n"
        "StemWidth 88\r\n"
        "Serif true\r\n"
        "MSMenuName (GranolaSansBoldItalicCondensed)\r\n"
        "VPMenuName (GranolaSansBoldItalicCondensed)\r\n"
        "WORDMenuName (GranolaSansBoldItalicCondensed)\r\n"
        "VPStyle (T)\r\n";
    EXPECT_EQ(InfText(info, 0), expected);
    testing::TempFolder dir;
    const auto path = dir / "Granola.inf";
    ASSERT_EQ(WriteInf(info, path.c_str(), 0), 0) << info.status.Message();
    EXPECT_EQ(testing::ReadText(path), expected);
}

TEST(InfWrite, WithoutNames)
{
    CMetricsInfo info;
    info.encodingKind = 0;
    info.fontInfo.panose[1] = 11;
    const std::string text = InfText(info, 0);
    EXPECT_EQ(text.find("FontName"), std::string::npos);
    EXPECT_EQ(text.find("ApplName"), std::string::npos);
    EXPECT_EQ(text.find("FamilyName"), std::string::npos);
    EXPECT_EQ(text.substr(0, 20), "isFixedPitch false\r\n");
    EXPECT_NE(text.find("Encoding (SpecificEncoding)\r\nPi true\r\nItalicAngle 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("StemWidth 50\r\nSerif false\r\nMSMenuName (Untitled)\r\nVPMenuName (Untitled)\r\n"
                        "WORDMenuName (Untitled)\r\nVPStyle (N)\r\n"),
              std::string::npos)
        << text;
}

TEST(InfWrite, StyleLetterAndAngle)
{
    struct Case {
        const char* weight;
        double angle;
        const char* style;
        const char* angleText;
    };
    const Case cases[] = {
        {"Bold", -12.0, "T", "-12"},   {"Demi", 0.0, "N", "0"},     {"Granular", -9.5, "I", "-9.5"},
        {"Black", 0.0, "B", "0"},      {nullptr, -15.25, "I", "-15"}, {"Semibold", 11.0, "T", "11"},
    };
    for (const Case& c : cases) {
        CMetricsInfo info;
        if (c.weight) AssignString(info.fontInfo.weightWord, c.weight);
        info.fontInfo.italicAngle = c.angle;
        const std::string text = InfText(info, 0);
        EXPECT_NE(text.find(std::string("VPStyle (") + c.style + ")"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("ItalicAngle ") + c.angleText + "\r\n"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace morvane
