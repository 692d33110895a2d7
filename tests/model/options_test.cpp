// Program options against an in-memory profile: the order and form of what
// Save writes, and what Load makes of stored values.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/options.h"
#include "model/memory_profile.h"
#include "model/profile.h"

namespace morvane {
namespace {

using testing::MemoryProfile;

// Comparing the whole list of written keys catches a missing, extra, repeated or moved key at
// once. A new stored option needs its key added here at the place where Save writes it.
TEST(ProgramOptions, SaveWritesEveryStoredKeyInOrder)
{
    const std::vector<std::string> expected = {
        "UnicodeRangePercent", "AutoAlignVector", "HideAllLayers", "TrackingMode", "TrackingDistance",
        "FitAscender", "FitDescender", "EraseSize", "ClosepathArrowLen", "DefaultGlyph", "AutoMetricsLeft",
        "AutoMetricsRight", "AutoMetricsClose", "AutohintingMinHLen", "AutohintingMinVLen",
        "AutohintingMinHWidth", "AutohintingMinVWidth", "AutohintingMaxHWidth", "AutohintingMaxVWidth",
        "AutohintingRemoveHints", "AutohintingHRatio", "AutohintingVRatio", "OverlapMode", "SnapStyle",
        "PaintStyle", "EditGridX", "EditGridY", "DuplicateX", "DuplicateY", "AutoRemoveHints",
        "PaintAutoTransform", "FontAudit", "TTIAutohint", "TTIDecompose", "TTIKeepHints", "TTIConvert",
        "TTEExportUnicode", "TTEHint", "TTEAutohint", "TTEKeep", "TTEVisual", "TTEheadBBoxSavings",
        "T1Terminal", "T1Encoding", "T1Decompose", "T1PFM", "T1AFM", "T1Autohint", "T1Unicode",
        "CodepagesCount", "ChartUseTemplate", "ChartDoubleClick", "ChartDragDrop", "ChartAutoHide",
        "ChartPreviewMarks", "ChartSampleSize", "ChartStyle", "ChartCaptionFontSize", "ChartTemplateFontSize",
        "ChartCaptionFontCharSet", "ChartTemplateFontCharSet", "ChartAutoUnicode", "ChartCaptionFontName",
        "ChartTemplateFontName", "TracerCurves", "TracerExtremePoints", "TracerTolerance",
        "TracerStraightenAngle", "TracerPresetMode", "TracerCurveFit"};
    MemoryProfile profile;
    CProgramOptions options;
    options.Save(profile);
    EXPECT_EQ(profile.written, expected);
    // These values fix the text form: ratios carry two decimals, and the curve fit is stored as an
    // integer scaled by 10000, so the default 10.0 becomes 100000.
    EXPECT_EQ(profile.Get("SnapStyle"), "1376337");
    EXPECT_EQ(profile.Get("AutohintingHRatio"), "2.00");
    EXPECT_EQ(profile.Get("TracerCurveFit"), "100000");
    EXPECT_EQ(profile.Get("ChartCaptionFontName"), "MS Sans Serif");
    EXPECT_EQ(profile.Get("FontAudit"), "-1");
}

// Each key is absent, so Load has to fall back to the value a new object has. Both objects are
// compared through what Save writes.
TEST(ProgramOptions, LoadOfEmptyProfileKeepsDefaults)
{
    MemoryProfile profile;
    CProgramOptions options;
    options.Load(profile);
    MemoryProfile saved, fresh;
    options.Save(saved);
    CProgramOptions().Save(fresh);
    EXPECT_EQ(saved.values, fresh.values);
    // Save does not write the two hdmx fields, so the comparison of saved values cannot see them
    // and they are checked directly.
    EXPECT_EQ(options.hdmxStart, 9);
    EXPECT_EQ(options.hdmxFinish, 25);
    EXPECT_EQ(options.tracerCurveFit, 10.0);
}

TEST(ProgramOptions, StoredValues)
{
    // Each case pairs stored text with a check on the loaded options. The checks are lambdas
    // without captures, which is what lets them convert to a plain function pointer.
    struct Case {
        const char* what;
        std::map<std::string, std::string> stored;
        void (*check)(const CProgramOptions&);
    };
    // The expected numbers follow from the width of the fields: 70000 - 65536 = 4464 in a 16-bit
    // field, -1 becomes 0xFFFF, and 511, or 0x1FF, keeps 0xFF in 8 bits. Ratios accept leading
    // blanks, while text that is no number, or empty, leaves the default 2.0. The curve fit is
    // multiplied by 0.0001 on loading.
    const Case cases[] = {
        {"grid 50 by 25", {{"EditGridX", "50"}, {"EditGridY", "25"}},
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.editGridX, 50);
             EXPECT_EQ(o.editGridY, 25);
         }},
        {"preview marks without sample size", {{"ChartPreviewMarks", "0"}},
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.chartPreviewMarks, 0);
             EXPECT_EQ(o.chartSampleSize, 2);
         }},
        {"ratio as text", {{"AutohintingHRatio", "1.50"}, {"AutohintingVRatio", " 3"}},
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.autohintingHRatio, 1.5);
             EXPECT_EQ(o.autohintingVRatio, 3.0);
         }},
        {"ratio that is not a number or empty", {{"AutohintingHRatio", "wide"}, {"AutohintingVRatio", ""}},
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.autohintingHRatio, 2.0);
             EXPECT_EQ(o.autohintingVRatio, 2.0);
         }},
        {"curve fit stored times 10000", {{"TracerCurveFit", "25000"}},
         [](const CProgramOptions& o) { EXPECT_DOUBLE_EQ(o.tracerCurveFit, 2.5); }},
        {"curve fit read unsigned", {{"TracerCurveFit", "-1"}},
         [](const CProgramOptions& o) { EXPECT_DOUBLE_EQ(o.tracerCurveFit, 4294967295.0 * 0.0001); }},
        {"font name cut to 79 characters", {{"ChartTemplateFontName", std::string(100, 'x')}},
         [](const CProgramOptions& o) { EXPECT_EQ(std::string(o.chartTemplateFontName), std::string(79, 'x')); }},
        {"narrow fields keep their low bits", {{"EditGridX", "70000"}, {"OverlapMode", "-1"},
                                               {"ChartCaptionFontCharSet", "511"}},
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.editGridX, 4464);
             EXPECT_EQ(o.overlapMode, 0xFFFF);
             EXPECT_EQ(o.chartCaptionFontCharSet, 0xFF);
         }},
        {"read-only keys", {{"HDMX_Start", "12"}, {"HDMX_Finish", "40"}},
         [](const CProgramOptions& o) {
             EXPECT_EQ(o.hdmxStart, 12);
             EXPECT_EQ(o.hdmxFinish, 40);
         }},
    };
    // A new profile and new options for each case keep one case's values out of the next; the
    // trace names the failing case, since the checks share their code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryProfile profile;
        for (const auto& [key, value] : c.stored)
            profile.Set(key, value);
        CProgramOptions options;
        options.Load(profile);
        c.check(options);
    }
}

// The values sit where a conversion could go wrong: a fraction that must survive two-decimal text,
// a negative number, and 65535, which must not come back as -1.
TEST(ProgramOptions, RoundTrip)
{
    CProgramOptions options;
    options.autohintingHRatio = 1.5;
    options.tracerCurveFit = 10.0;
    options.editGridY = -20;
    options.tteExportUnicode = 65535;
    MemoryProfile profile;
    options.Save(profile);
    EXPECT_EQ(profile.Get("AutohintingHRatio"), "1.50");
    EXPECT_EQ(profile.Get("TTEExportUnicode"), "65535");
    EXPECT_EQ(profile.Get("EditGridY"), "-20");
    CProgramOptions loaded;
    // Starting from other values proves that Load sets the fields; 10.0 is also the default, so an
    // untouched object would pass without this.
    loaded.autohintingHRatio = 7.0;
    loaded.tracerCurveFit = 1.0;
    loaded.Load(profile);
    EXPECT_EQ(loaded.autohintingHRatio, 1.5);
    EXPECT_DOUBLE_EQ(loaded.tracerCurveFit, 10.0);
    EXPECT_EQ(loaded.editGridY, -20);
    EXPECT_EQ(loaded.tteExportUnicode, 65535);
}

// A group of settings read from the options and stored back through its
// one list of links: only the linked fields move, each converted to the
// other side's type.
TEST(OptionGroup, ReadsAndStoresOnlyItsLinkedFields)
{
    // Field types are mixed on purpose, and the last field has no link, so it shows whether a
    // group strays beyond its list.
    struct Pen {
        int32_t width = 1;
        double angle = 0.0;
        int16_t grid = 0;
        int32_t untouched = 7;
    };
    // A link joins a pointer to a member of the group's struct with one of the options, so a
    // single list drives both directions and the two cannot drift apart.
    constexpr auto group = MakeOptionGroup(OptionLink{&Pen::width, &CProgramOptions::contourNibWidth},
                                           OptionLink{&Pen::angle, &CProgramOptions::contourNibSine},
                                           OptionLink{&Pen::grid, &CProgramOptions::editGridX});
    CProgramOptions options;
    options.contourNibWidth = 55;
    options.contourNibSine = 0.25;
    options.editGridX = -30;
    // Read starts from the given Pen and replaces its linked fields: 9, 9.0 and 9 give way to the
    // options, while 42 stays.
    const Pen read = group.Read(options, Pen{9, 9.0, 9, 42});
    EXPECT_EQ(read.width, 55);
    EXPECT_EQ(read.angle, 0.25);
    EXPECT_EQ(read.grid, -30);
    EXPECT_EQ(read.untouched, 42);

    CProgramOptions stored;
    // Storing runs the same links the other way; 99 has no link and so no place in the options.
    group.Store(Pen{12, 0.5, 25, 99}, stored);
    EXPECT_EQ(stored.contourNibWidth, 12);
    EXPECT_EQ(stored.contourNibSine, 0.5);
    EXPECT_EQ(stored.editGridX, 25);
    // Nothing else of the options changed.
    stored.contourNibWidth = CProgramOptions().contourNibWidth;
    // With the linked fields put back to their defaults, any difference in the saved maps would
    // come from Store writing elsewhere. This sees just the fields that Save writes.
    stored.contourNibSine = CProgramOptions().contourNibSine;
    stored.editGridX = CProgramOptions().editGridX;
    MemoryProfile a, b;
    stored.Save(a);
    CProgramOptions().Save(b);
    EXPECT_EQ(a.values, b.values);

    // Read in place; a negative option read into an unsigned field is 0.
    struct Sides {
        int32_t left = 0;
        uint32_t keep = 9;
    };
    constexpr auto sides = MakeOptionGroup(OptionLink{&Sides::left, &CProgramOptions::autoMetricsLeft},
                                           OptionLink{&Sides::keep, &CProgramOptions::autoMetricsClose});
    Sides inPlace;
    options.autoMetricsLeft = -4;
    options.autoMetricsClose = -7;
    // A negative option is clamped for the unsigned field, so -7 gives 0 rather than wrapping to
    // 4294967289, while the signed field keeps -4.
    sides.ReadInto(options, inPlace);
    EXPECT_EQ(inPlace.left, -4);
    EXPECT_EQ(inPlace.keep, 0u);
    options.autoMetricsClose = 12;
    // A second read into the same object replaces the clamped 0 with 12, so nothing sticks from
    // the first.
    sides.ReadInto(options, inPlace);
    EXPECT_EQ(inPlace.keep, 12u);
}

// Parsing skips leading blanks, takes an optional sign and stops at the first character that is
// not a digit. Text without a number gives 0, which a caller cannot tell from a stored 0.
TEST(ProfileInt, ParsesLikeTheProfile)
{
    EXPECT_EQ(ParseProfileInt("42"), 42);
    EXPECT_EQ(ParseProfileInt("  -17abc"), -17);
    EXPECT_EQ(ParseProfileInt("+5"), 5);
    EXPECT_EQ(ParseProfileInt("abc"), 0);
    EXPECT_EQ(ParseProfileInt(""), 0);
    // Values past the signed range wrap to 32 bits, so 4294967295, all bits set, reads as -1. The
    // unsigned curve fit case above depends on the same bit pattern.
    EXPECT_EQ(ParseProfileInt("4294967295"), -1);
}

}  // namespace
}  // namespace morvane
