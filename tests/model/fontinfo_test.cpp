#include "model/fontinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvane {
namespace {

TEST(FontInfoData, DefaultsAndDeepCopy)
{
    CFontInfoData info;
    EXPECT_STREQ(info.widthWord.Get(), "medium");
    EXPECT_STREQ(info.metricsText.Get(), " 9U");
    // Built from exactly four characters, so the check does not rely on a terminator after the
    // code.
    EXPECT_EQ(std::string(info.vendorCode, 4), "orbk");
    EXPECT_EQ(info.uniqueId, -1);
    EXPECT_EQ(info.unitsPerEm, 1000);
    EXPECT_EQ(info.styleFlags, 64);
    EXPECT_EQ(info.underlinePosition, -100);
    EXPECT_EQ(info.underlineThickness, 50);
    EXPECT_EQ(info.metricsValueA, -1);
    EXPECT_EQ(info.metricsValueB, -1);
    EXPECT_EQ(info.defaultWeights.count, 1);
    EXPECT_EQ(info.defaultWeights.weights[0], 1.0);
    EXPECT_TRUE(info.fontName.IsNull());
    EXPECT_EQ(info.DisplayVersion(), "001.000");

    AssignString(info.fontName, "Sans-Bold");
    AssignString(info.copyright, "(c) 1999 Someone");
    info.xuid[19] = 77;
    info.panose[9] = 3;
    info.versionMajor = 2;
    info.versionMinor = 15;
    // Without a version text, both numbers are padded to three digits.
    EXPECT_EQ(info.DisplayVersion(), "002.015");

    CFontInfoData copy;
    copy.Assign(info);
    // The source is changed and one of its strings freed after the copy, so a copy that shared
    // storage with it would show here.
    AssignString(info.fontName, "Changed");
    FreeString(info.copyright);
    info.xuid[19] = 0;
    EXPECT_STREQ(copy.fontName.Get(), "Sans-Bold");
    EXPECT_STREQ(copy.copyright.Get(), "(c) 1999 Someone");
    EXPECT_STREQ(copy.widthWord.Get(), "medium");
    EXPECT_EQ(copy.xuid[19], 77);
    EXPECT_EQ(copy.panose[9], 3);

    // A version text, once set, is shown as it is and hides the numbers.
    AssignString(copy.versionText, "Version 2.1");
    EXPECT_EQ(copy.DisplayVersion(), "Version 2.1");
}

TEST(NamingRules, WeightWordsAndClasses)
{
    // Index, word and weight class of every weight word.
    static const struct {
        const char* word;
        int cls;
    } kTable[] = {
        {"ultralight", 100}, {"thin", 100},     {"extralight", 200}, {"light", 300},      {"book", 400},
        {"regular", 400},    {"plain", 400},    {"normal", 400},     {"roman", 400},      {"medium", 500},
        {"demi", 600},       {"demibold", 600}, {"semibold", 600},   {"bold", 700},       {"extrabold", 800},
        {"heavy", 900},      {"heavyface", 900}, {"black", 900},     {"ultra", 900},      {"ultrablack", 900},
        {"fat", 1000},       {"extrablack", 1000}, {"obese", 1000},  {"all", 400},
    };
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(kTable[i].word);
        EXPECT_STREQ(WeightName(i), kTable[i].word);
        EXPECT_EQ(WeightIndexFromName(kTable[i].word), i);
        EXPECT_EQ(WeightClassOfIndex(i), kTable[i].cls);
    }
    EXPECT_EQ(WeightName(24), nullptr);
    EXPECT_EQ(WeightName(-1), nullptr);
    EXPECT_EQ(WeightClassOfIndex(24), 400);
    EXPECT_EQ(WeightClassOfIndex(-1), 400);

    // The whole text has to match, apart from case, so a trailing space or a second word gives -1.
    // "Any (Multiple Master)" counts as another spelling of "all".
    static const struct {
        const char* text;
        int index;
    } kLookups[] = {
        {"Bold", 13}, {"DEMIBOLD", 11}, {"All", 23}, {"Any (Multiple Master)", 23},
        {"Heavy Bold", -1}, {"", -1}, {"bold ", -1},
    };
    for (const auto& c : kLookups) EXPECT_EQ(WeightIndexFromName(c.text), c.index) << c.text;
    EXPECT_EQ(WeightIndexFromName(nullptr), -1);
}

TEST(NamingRules, WidthWords)
{
    static const char* const kWords[] = {"all",           "ultra-condensed", "extra-condensed", "condensed",
                                         "semi-condensed", "medium",         "semi-expanded",   "expanded",
                                         "extra-expanded", "ultra-expanded"};
    for (int i = 0; i < 10; ++i) EXPECT_STREQ(WidthName(i), kWords[i]);
    EXPECT_EQ(WidthName(10), nullptr);
    EXPECT_EQ(WidthName(-1), nullptr);

    // Unlike the weight lookup, this one finds a word inside a longer text and falls back to 5,
    // medium. "Semi-condensed" gives 4 although it contains "condensed", which alone is 3. "All"
    // and "Any" give 23, the index "all" has among the weights, and not 0, its place among the
    // width words.
    static const struct {
        const char* text;
        int index;
    } kLookups[] = {
        {"Semi-condensed", 4},
        {"Extra-expanded", 8},
        {"Medium (normal)", 5},
        {"Any (Multiple Master)", 23},
        {"All", 23},
        {"ANY", 23},
        {"", 5},
        {"Bold", 5},
        {"Condensed Bold", 3},
        {"Ultra-Condensed", 1},
        // A width word counts only as a whole word of the text.
        {"ultra-expanded italic", 9},
        {"Bold Ultra-Expanded", 9},
        {"Semi-expanded", 6},
        {"Small", 5},
        {"Tall Caps", 5},
        {"Tall Condensed", 3},
        {"Allegro", 5},
        {"Display All", 5},
        {"Expandedness", 5},
    };
    for (const auto& c : kLookups) EXPECT_EQ(WidthIndexFromName(c.text), c.index) << c.text;
    EXPECT_EQ(WidthIndexFromName(nullptr), 5);

    // Only the first 511 characters are looked at.
    std::string longText(511, ' ');
    EXPECT_EQ(WidthIndexFromName((longText + "condensed").c_str()), 5);
    longText.replace(500, 9, "condensed");
    EXPECT_EQ(WidthIndexFromName(longText.c_str()), 3);
}

TEST(FontInfoData, UpdateStyleFlags)
{
    // The flags add up from two parts. The weight gives 32 from index 10 (demi) upwards, except
    // for 23 (all), and 64 otherwise; an angle other than zero, in either direction, adds 1. Bold
    // at -12 degrees is 32 + 1 = 33, while an angle of -0.0 counts as upright.
    static const struct {
        int32_t weightIndex;
        double angle;
        uint16_t flags;
    } kCases[] = {
        {13, -12.0, 33}, {9, 0.0, 64}, {23, 0.0, 64}, {23, 7.5, 65}, {10, 0.0, 32},
        {22, 0.0, 32},   {-1, 0.0, 64}, {0, -0.0, 64}, {24, 0.0, 32},
    };
    for (const auto& c : kCases) {
        CFontInfoData info;
        info.weightIndex = c.weightIndex;
        info.italicAngle = c.angle;
        info.UpdateStyleFlags();
        EXPECT_EQ(info.styleFlags, c.flags) << c.weightIndex << " " << c.angle;
    }
}

TEST(ExtractNoticeInfo, YearAndHolder)
{
    static const struct {
        const char* copyright;
        uint16_t year;
        const char* createdBy;
    } kCases[] = {
        {"Copyright (c) 1996 Foundry Ltd. All rights reserved.", 1996, "Foundry Ltd"},
        {"(c) 1990, 1995 Type Corp. Intl. All rights reserved", 1995, "Type Corp."},
        {"Copyright Foundry Inc.", 0, "Foundry Inc"},
        {"(c) 1999   Big    Foundry  ", 1999, "Big Foundry"},
        {"\xA9 2001 Studio plc. trademark \xA9 Other", 2001, "Studio plc."},
        {"Copyright (C) 2003 Acme Type", 2003, "Acme Type"},
        {"Copyright 2000 Press Inc. ALL RIGHTS RESERVED 2005", 2000, "Press Inc"},
        {"(c) 1991 A Ltd. and B Inc. (c) 1994 C", 1994, "A Ltd."},
        {"Glyph Works 1998 Copyright Holder Name", 1998, "Holder Name"},
        {"(c) 2010", 2010, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.copyright);
        CFontInfoData info;
        // A value no notice contains, to show that the year is overwritten with 0 when the text
        // has none.
        info.creationYear = 1234;
        AssignString(info.copyright, c.copyright);
        const char* result = ExtractNoticeInfo("fallback", info);
        EXPECT_EQ(info.creationYear, c.year);
        if (c.createdBy) {
            EXPECT_STREQ(info.createdBy.Get(), c.createdBy);
            EXPECT_STREQ(result, c.createdBy);
        } else {
            EXPECT_TRUE(info.createdBy.IsNull());
            EXPECT_EQ(result, nullptr);
        }
        EXPECT_STREQ(info.copyright.Get(), c.copyright);
    }
}

TEST(ExtractNoticeInfo, WithoutCopyrightReturnsFallbackAndChangesNothing)
{
    CFontInfoData info;
    info.creationYear = 1980;
    AssignString(info.createdBy, "Earlier");
    const char* fallback = "fallback";
    // Both sides are pointers, so this asks for the very pointer that was passed in, not just
    // equal text.
    EXPECT_EQ(ExtractNoticeInfo(fallback, info), fallback);
    EXPECT_EQ(info.creationYear, 1980);
    EXPECT_STREQ(info.createdBy.Get(), "Earlier");
}

TEST(ExtractNoticeInfo, LooksAtTheFirst511Characters)
{
    std::string text = "(c) 1997 Maker";
    // Pads the text so that "2020" starts right after the last character read. If it were read,
    // the later year would win and 1997 would be lost.
    text.append(511 - text.size(), ' ');
    text += "2020 Later";
    CFontInfoData info;
    AssignString(info.copyright, text.c_str());
    EXPECT_STREQ(ExtractNoticeInfo(nullptr, info), "Maker");
    EXPECT_EQ(info.creationYear, 1997);
}


// A 16.16 font revision reads as version and revision numbers whose decimal
// digits give it back, and writes back to the same 16.16 number.
TEST(FontVersion, SixteenDotSixteenRevisionsReadAsDecimalVersions)
{
    struct Case {
        uint32_t fixed;
        uint16_t major, minor;
        const char* text;
    };
    // The fraction is the low half divided by 65536: 0x5EB8 is 24248, about 0.37. The minor number
    // cannot hold leading zeros, so 1.5 and 1.05 both have minor 5 and only the text tells them
    // apart.
    const Case cases[] = {
        {0x00025EB8, 2, 37, "2.37"},      // DejaVu Sans 2.37
        {0x00018000, 1, 5, "1.5"},
        {0x00010000, 1, 0, "1.0"},
        {0x00010CCD, 1, 5, "1.05"},       // the leading zero stays in the text
        {0x00010042, 1, 1, "1.001"},
        {0x0003FFFF, 3, 9999, "3.9999"},  // 99998 is no 16-bit revision: four places
        {0xFFFF0001, 65535, 2, "65535.00002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFontInfoData info;
        SetVersionFromFixed(info, c.fixed);
        EXPECT_EQ(info.versionMajor, c.major);
        EXPECT_EQ(info.versionMinor, c.minor);
        EXPECT_STREQ(info.versionText.Get(), c.text);
        // Four places are too few for this value: 0.9999 times 65536 is about 65529, not 65535, so
        // it does not come back as the same number.
        if (c.fixed != 0x0003FFFF) {
            EXPECT_EQ(FixedVersionOf(info), c.fixed);
        }
    }
    // Numbers of a Type 1 version text keep the text's places; numbers that
    // differ from the text take the revision's own digits.
    CFontInfoData info;
    info.versionMajor = 1;
    info.versionMinor = 2;
    AssignString(info.versionText, "001.002");
    // The text has three places, so minor 2 means 0.002, and 0.002 times 65536 rounds to 131, or
    // 0x83. With "1.2" the same minor means 0.2, which gives 0x3333.
    EXPECT_EQ(FixedVersionOf(info), 0x00010083u);  // 1.002
    AssignString(info.versionText, "Version 1.2");
    EXPECT_EQ(FixedVersionOf(info), 0x00013333u);  // 1.2
    info.versionMinor = 25;
    EXPECT_EQ(FixedVersionOf(info), 0x00014000u);  // 1.25, the text does not match
}

}  // namespace
}  // namespace morvane
