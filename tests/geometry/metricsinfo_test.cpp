/*
 * Checks glyph metrics records, the snapshot that ConstructFromFont takes of a font in 1000 units
 * per em, and the fitting of a "width" axis to recorded advances. The fonts are built in memory
 * with numbers chosen per test, so each expected value can be recomputed by hand. A snapshot
 * leaves out empty glyph entries, and kerning therefore has to be renumbered from font glyph
 * indices to entry indices. For fonts with two masters, the weights decide the advance and the
 * instance name.
 */
#include "model/metricsinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "geometry/metricsinfo_font.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph_helpers.h"
#include "model/rounding.h"

namespace morvane {
namespace {

using testing::AddSquare;
using testing::Named;

// Lists the pairs in stored order, so comparing the result checks their order as well as their
// content.
std::vector<std::pair<int32_t, int32_t>> Pairs(const CGlyphMetrics& e)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < e.kerning.Count(); ++i) out.emplace_back(e.kerning.Get(i).rightKey, e.kerning.Get(i).value);
    return out;
}

TEST(GlyphMetrics, SetKernValue)
{
    using P = std::vector<std::pair<int32_t, int32_t>>;
    // The steps build on one another: a single record runs through all of them, and each expected
    // list is the whole content after that step.
    struct Step {
        int32_t key, value;
        P expected;
    };
    const Step steps[] = {
        {3, 0, {}},                          // no pair, value 0: nothing
        {3, -40, {{3, -40}}},                // appended
        {5, 20, {{3, -40}, {5, 20}}},        //
        {7, 10, {{3, -40}, {5, 20}, {7, 10}}},
        {3, -50, {{3, -50}, {5, 20}, {7, 10}}},  // replaced in place
        {5, 0, {{3, -50}, {7, 10}}},         // removed; later pairs move down
        {9, 0, {{3, -50}, {7, 10}}},
    };
    CGlyphMetrics e;
    for (const Step& s : steps) {
        e.SetKernValue(s.key, s.value);
        EXPECT_EQ(Pairs(e), s.expected) << "key " << s.key << " value " << s.value;
    }
    // Key 7 was stored third and moved to index 1 when key 5 was removed.
    EXPECT_EQ(e.FindKernIndex(7), 1);
    EXPECT_EQ(e.FindKernIndex(5), -1);
    e.width = 300;
    AssignString(e.name, "A");
    e.Reset();
    EXPECT_EQ(e.width, 0);
    EXPECT_TRUE(e.name.IsNull());
    EXPECT_EQ(e.kerning.Count(), 0);
}

using MetricsSnapshot = testing::ShippedEncodings;

// A 2048-unit one-master font: "A" (square 0,0..2048 wide advance 1229),
// an empty entry, "space" (no outline), "B" with a component of "A".
std::unique_ptr<CFontObject> MakeFont2048()
{
    auto font = std::make_unique<CFontObject>(1);
    font->fontInfo.unitsPerEm = 2048;
    AssignString(font->fontInfo.fontName, "Test");
    AssignString(font->fontInfo.weightWord, "Bold");
    font->fontInfo.blueValuesCount = 4;
    font->fontInfo.otherBluesCount = 2;
    MasterParams& p = font->masterParams.masters[0];
    const int32_t blues[] = {-25, 0, 1024, 1049};
    std::copy(std::begin(blues), std::end(blues), p.blueValues);
    p.otherBlues[0] = -430;
    p.otherBlues[1] = -410;
    p.stdVW = 205;
    // Neither this maximum nor the average below agrees with the glyphs, so a snapshot that copied
    // them instead of measuring would be noticed.
    p.maxAdvanceWidth = 100;
    p.averageWidth = 7;
    p.blueScale = 0.04;

    auto a = Named("A");
    AddSquare(*a, 100, -41, 1024);
    a->SetAdvance(0, ShortPoint(1229, 0));
    auto space = Named("space");
    space->SetAdvance(0, ShortPoint(512, 0));
    auto b = Named("B");
    b->SetAdvance(0, ShortPoint(2048, 0));
    CGlyphComponent c;
    c.glyphIndex = 0;
    c.offsets[0] = ShortPoint(1024, 0);
    b->EnsureComponents().AppendValue(c);
    const int16_t kern1[] = {-205};
    const int16_t kern2[] = {-100};
    const int16_t kern3[] = {41};
    a->AppendKernPair(3, kern1);  // to "B"
    a->AppendKernPair(1, kern2);  // to the empty entry: dropped
    b->AppendKernPair(0, kern3);
    // The order of these calls fixes the indices that the component and the kern pairs above refer
    // to. The glyphs have to be finished first, because each local pointer is empty once it has
    // been moved from.
    font->glyphs.Append(std::move(a));
    // This gap makes the two numberings differ: font glyphs 0, 2 and 3 become snapshot entries 0,
    // 1 and 2.
    font->glyphs.Append(nullptr);
    font->glyphs.Append(std::move(space));
    font->glyphs.Append(std::move(b));
    font->RebuildSlots();
    return font;
}

TEST_F(MetricsSnapshot, ScaledToThousandUnits)
{
    const std::unique_ptr<CFontObject> font = MakeFont2048();
    CMetricsInfo info;
    ConstructFromFont(info, *font, nullptr, 0);

    EXPECT_EQ(info.fontInfo.unitsPerEm, 1000);
    EXPECT_STREQ(info.fontInfo.fontName.Get(), "Test");
    EXPECT_STREQ(info.fontInfo.weightWord.Get(), "Bold");
    EXPECT_STREQ(info.encoding.NameAt(65), "A");
    // The entries are dereferenced right after this, so a wrong count must stop the test.
    ASSERT_EQ(info.Count(), 3);
    const CGlyphMetrics& a = *info.Entry(0);
    const CGlyphMetrics& space = *info.Entry(1);
    const CGlyphMetrics& b = *info.Entry(2);
    EXPECT_EQ(info.Entry(3), nullptr);
    EXPECT_STREQ(a.name.Get(), "A");
    EXPECT_EQ(a.width, 600);  // 1229 * 1000 / 2048 = 600.1
    EXPECT_EQ(space.width, 250);
    EXPECT_EQ(b.width, 1000);
    // The square runs from 100 to 1124 across and from -41 to 983 upwards. Times 1000 / 2048 that
    // is 48.8, 548.8, -20.02 and 479.98, each rounded to the nearest unit.
    EXPECT_EQ(a.box, (ShortBox{49, -20, 549, 480}));
    EXPECT_EQ(space.box, (ShortBox{0, 0, 0, 0}));
    EXPECT_EQ(b.box, (ShortBox{549, -20, 1049, 480}));  // the component placed
    // The left side is 0 although the outlines start at 49, which matches a union that includes
    // the box of "space" at the origin.
    EXPECT_EQ(info.params.fontBBox, (ShortBox{0, -20, 1049, 480}));
    // Kerning keys are entry indices; a pair to a missing glyph has none.
    EXPECT_EQ(Pairs(a), (std::vector<std::pair<int32_t, int32_t>>{{2, -100}}));
    // Font glyph 3 is entry 2, so the pair from "A" has key 2, and -205 becomes -100. Here "A" is
    // entry 0 and 41 becomes 20.
    EXPECT_EQ(Pairs(b), (std::vector<std::pair<int32_t, int32_t>>{{0, 20}}));

    // Values in 1000 units, and the zones read from them.
    const MasterParams& p = info.params;
    // Scaled one by one: -25 gives -12.2 and 1049 gives 512.2. The fifth value lies past the count
    // of 4 and stays 0.
    EXPECT_EQ(std::vector<int32_t>(p.blueValues, p.blueValues + 5), (std::vector<int32_t>{-12, 0, 500, 512, 0}));
    EXPECT_EQ(p.otherBlues[0], -210);
    EXPECT_EQ(p.otherBlues[1], -200);
    EXPECT_EQ(p.stdVW, 100);
    EXPECT_EQ(p.blueShift, 3);  // 7 * 1000 / 2048 = 3.4
    EXPECT_DOUBLE_EQ(p.blueScale, 0.04 * 1000.0 / 2048.0);
    // Measured afresh: the widest glyph, and the mean of the three advances.
    EXPECT_EQ(p.maxAdvanceWidth, 1000);
    // The advances add up to 3789, and a third of that is exactly 1263, so the integer division
    // loses nothing. Scaled it is 616.7, which rounds to 617. The empty entry is not counted.
    EXPECT_EQ(p.averageWidth, RoundHalfDown((1229 + 512 + 2048) / 3 * 1000.0 / 2048.0));

    // The font itself is untouched.
    EXPECT_EQ(font->masterParams.masters[0].maxAdvanceWidth, 100);
    EXPECT_EQ(font->masterParams.masters[0].averageWidth, 7);
    EXPECT_EQ(font->fontInfo.unitsPerEm, 2048);

    // A second snapshot over the first starts afresh.
    ConstructFromFont(info, *font, nullptr, 0);
    // Entries added to the old ones would make six here.
    EXPECT_EQ(info.Count(), 3);
    EXPECT_EQ(Pairs(*info.Entry(0)).size(), 1u);
}

// Two masters along a "width" axis from design 100 (master 0) to 900 (master 1).
void AddWidthAxis(CFontObject& font)
{
    CDesignSpace& d = font.designSpace;
    d.axisCount = 1;
    d.axes[0] = std::make_unique<CDesignAxis>("width");
    d.mapPointCounts[0] = 2;
    // Each point pairs a design value with a position from 0 to 1, and the masters sit at the two
    // ends, so master 1's weight is also the position on the axis.
    d.designMaps[0][0] = {100.0, 0.0};
    d.designMaps[0][1] = {900.0, 1.0};
    d.masterCount = 2;
    d.masters[0].coordinates[0] = 0.0;
    d.masters[1].coordinates[0] = 1.0;
}

TEST_F(MetricsSnapshot, MultipleMasterNamesAndWeights)
{
    CFontObject font(1);
    AddWidthAxis(font);
    AssignString(font.fontInfo.fontName, "Test");
    AssignString(font.fontInfo.fullName, "Test Font");
    AssignString(font.fontInfo.weightWord, "all");
    font.masterParams.masters[1].forceBold = 1;
    auto g = Named("a", 2);
    g->SetAdvance(0, ShortPoint(400, 0));
    g->SetAdvance(1, ShortPoint(800, 0));
    AddSquare(*g, 0, 0, 100);
    g->NodeAt(1)->Point(0, 1, 2) = ShortPoint(300, 0);
    font.glyphs.Append(std::move(g));
    font.fontInfo.defaultWeights = WeightVector::ConstructWithCount(2);
    // Weights 0.25 and 0.75 give the design value 0.25 * 100 + 0.75 * 900 = 700, which appears in
    // the names. The advance, 0.25 * 400 + 0.75 * 800, comes to 700 as well.
    font.fontInfo.defaultWeights.weights[0] = 0.25;
    font.fontInfo.defaultWeights.weights[1] = 0.75;

    CMetricsInfo info;
    ConstructFromFont(info, font, nullptr, METRICS_INSTANCE_NAMES);
    EXPECT_STREQ(info.fontInfo.fontName.Get(), "Test_700_wd");
    EXPECT_STREQ(info.fontInfo.menuName.Get(), "Test_700_wd");
    EXPECT_STREQ(info.fontInfo.fullName.Get(), "Test Font_700 wd");
    EXPECT_STREQ(info.fontInfo.weightWord.Get(), "bold");
    EXPECT_EQ(info.Entry(0)->width, 700);
    EXPECT_EQ(info.params.forceBold, 1);
}

TEST_F(MetricsSnapshot, FitWidthAxis)
{
    CFontObject font(1);
    AddWidthAxis(font);
    auto g = Named("a", 2);
    g->SetAdvance(0, ShortPoint(400, 0));
    g->SetAdvance(1, ShortPoint(800, 0));
    font.glyphs.Append(std::move(g));
    const CGlyph& glyph = *font.GlyphAt(0);

    CMetricsInfo info;
    // The glyph's advance runs from 400 to 800 along the axis. A width of 500 lies a quarter of
    // the way, giving weights 0.75 and 0.25, while 2000 and 100 lie outside and end at the limits.
    for (int16_t width : {600, 500, 2000, 100}) {
        info.glyphs.emplace_back().width = width;
    }
    struct Case {
        int32_t entry;
        double w0, w1;
    };
    // Entry 0 is fitted like any other; an index naming no entry puts the
    // axis at its first point; widths beyond the axis are held to its ends.
    for (const Case& c : {Case{0, 0.5, 0.5}, Case{1, 0.75, 0.25}, Case{2, 0.0, 1.0}, Case{3, 1.0, 0.0},
                          Case{-1, 1.0, 0.0}, Case{4, 1.0, 0.0}}) {
        WeightVector w = WeightVector::ConstructWithCount(2);
        // Starting from equal weights shows that the rows naming no entry really set the axis to
        // its first point and don't just leave the weights alone.
        w.weights[0] = w.weights[1] = 0.5;
        font.FitWidthAxis(w, glyph, info, c.entry);
        EXPECT_NEAR(w.weights[0], c.w0, 1e-9) << c.entry;
        EXPECT_NEAR(w.weights[1], c.w1, 1e-9) << c.entry;
    }

    // Without a "width" axis the weights stay.
    CFontObject plain(1);
    // Two masters but no axis. The comparison below is exact because the weights should not be
    // touched at all.
    plain.designSpace.masterCount = 2;
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[0] = 0.3;
    w.weights[1] = 0.7;
    plain.FitWidthAxis(w, glyph, info, 0);
    EXPECT_EQ(w.weights[0], 0.3);
    EXPECT_EQ(w.weights[1], 0.7);
}

}  // namespace
}  // namespace morvane
