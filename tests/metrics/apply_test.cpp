// Comparing a metrics snapshot with a font, and applying its widths, side
// bearings, kerning and font-wide values to one master.
#include <gtest/gtest.h>

#include "geometry/metricsinfo_font.h"
#include "metrics/applymetrics.h"
#include "metrics/metrics_test_helpers.h"
#include "model/font.h"
#include "model/glyph_helpers.h"
#include "model/outline_helpers.h"

namespace morvane {
namespace {

using testing::AddEntry;
using testing::AddPair;

// A font of named glyphs, each a 100-unit square starting at x 25 (plus 10
// per master) with the given advance in every master.
std::unique_ptr<CFontObject> MakeFont(const std::vector<std::pair<const char*, int16_t>>& glyphs, int32_t masters = 1,
                                      uint16_t unitsPerEm = 1000)
{
    // Glyphs are appended in the order given, so a glyph's index is its place in the list;
    // ReplaceClearsOnlyTheMaster relies on that when it kerns against index 1.
    auto font = std::make_unique<CFontObject>(0);
    font->designSpace.masterCount = masters;
    font->fontInfo.unitsPerEm = unitsPerEm;
    for (const auto& [name, advance] : glyphs) {
        auto g = std::make_unique<CGlyph>(masters);
        g->SetName(name);
        testing::AddSquare(*g, 25, 0);
        for (int32_t m = 0; m < masters; ++m) g->SetAdvance(m, ShortPoint(advance, 0));
        font->glyphs.Append(std::move(g));
    }
    return font;
}

int16_t Width(const CFontObject& font, const char* name, int32_t master = 0)
{
    // The result of FindGlyph is used unchecked, so the name must be one the font was built with.
    return font.FindGlyph(name)->Advance(master).x;
}

int16_t Kern(const CFontObject& font, const char* left, const char* right, int32_t master = 0)
{
    // Pairs are stored on the left glyph and keyed by the index of the right one, so the right
    // name is first turned into an index. A missing pair reads as 0, the same as a pair whose
    // value is 0; a test that must tell them apart has to count pairs.
    const CGlyph* g = font.FindGlyph(left);
    int32_t r = -1;
    font.FindGlyphIndex(right, r);
    const int32_t pair = g->FindKernPair(r);
    return pair < 0 ? 0 : g->KernValueAt(pair, master);
}

int16_t LeftEdge(const CFontObject& font, const char* name, int32_t master = 0)
{
    // This reads the x of the first node, not the minimum of the box. For the squares both are the
    // same; for the curved glyph "D" it is 100 while the box begins at -50, so there it shows only
    // whether the outline moved.
    return testing::Pos(*font.FindGlyph(name), 0, master).x;
}

TEST(ApplyMetrics, NothingWithoutSnapshotOrChoice)
{
    auto font = MakeFont({{"A", 600}});
    CMetricsInfo info;
    AddEntry(info, "A", 700);
    // Each of the three calls has one reason to do nothing: no snapshot, a flag bit that selects
    // no choice, and master 3 in a font with a single master. The width must still be 600 after
    // all of them.
    EXPECT_EQ(ApplyMetrics(*font, nullptr, APPLY_WIDTHS_ALL, 0, 0), 0);
    EXPECT_EQ(ApplyMetrics(*font, &info, 0x10000, 0, 0), 0);
    EXPECT_EQ(ApplyMetrics(*font, &info, APPLY_WIDTHS_ALL, 0, 3), 0);
    EXPECT_EQ(Width(*font, "A"), 600);
}

// A snapshot's boxes are the outlines' boxes with their curve extremes, not
// the control points'; applied back with its widths, it leaves the glyph
// where it was.
TEST(ApplyMetrics, OutlineBoxesWithCurveExtremes)
{
    auto font = MakeFont({});
    auto g = std::make_unique<CGlyph>(1);
    g->SetName("D");
    testing::AddNode(*g, NODE_MOVE, {{100, 0}});
    // The end point comes first, then the two control points. Halfway along, x is (100 - 300 - 300
    // + 100) / 8 = -50, while the control points reach -100, so the expected xMin tells a true
    // extreme from a control box.
    testing::AddNode(*g, NODE_CURVE, {{100, 400}, {-100, 0}, {-100, 400}});
    testing::AddNode(*g, NODE_LINE, {{100, 0}});
    g->SetAdvance(0, ShortPoint(500, 0));
    font->glyphs.Append(std::move(g));
    CMetricsInfo info;
    ConstructFromFont(info, *font, nullptr, 0);
    const ShortBox& box = info.glyphs.at(0).box;
    EXPECT_EQ(box.xMin, -50);
    EXPECT_EQ(box.xMax, 100);
    EXPECT_EQ(box.yMin, 0);
    EXPECT_EQ(box.yMax, 400);
    // Only the width is changed. The snapshot's xMin of -50 still equals that of the outline, so
    // the shift is 0; measuring one side by control points would move the glyph by 50.
    info.glyphs.at(0).width = 520;
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_WIDTHS_ALL, 0, 0), 1);
    EXPECT_EQ(Width(*font, "D"), 520);
    EXPECT_EQ(LeftEdge(*font, "D"), 100);
}

TEST(ApplyMetrics, ScalesFrom1000To2048Units)
{
    auto font = MakeFont({{"A", 1100}, {"V", 1200}}, 1, 2048);
    CMetricsInfo info;
    AddEntry(info, "A", 500);
    AddEntry(info, "V", 250);
    AddPair(info, "A", "V", -80);
    // Font-wide values are applied only where their bit is set here, so each value given below
    // needs its flag.
    info.carried = METRICS_HAS_UNDERLINE | METRICS_HAS_ASCENDER;
    info.fontInfo.underlinePosition = -100;
    info.fontInfo.underlineThickness = 50;
    info.params.ascender = 700;
    // Everything is multiplied by 2048 / 1000 and rounded to the nearest unit: 500 gives 1024,
    // -100 gives -204.8 and so -205, 50 gives 102.4 and so 102, 700 gives 1433.6 and so 1434.
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_WIDTHS_ALL | APPLY_KERNING_REPLACE | APPLY_OTHER_VALUES, 0, 0), 1);
    EXPECT_EQ(Width(*font, "A"), 1024);
    EXPECT_EQ(Width(*font, "V"), 512);
    EXPECT_EQ(Kern(*font, "A", "V"), -164);  // -163.84
    EXPECT_EQ(font->fontInfo.underlinePosition, -205);
    EXPECT_EQ(font->fontInfo.underlineThickness, 102);
    EXPECT_EQ(font->masterParams.masters[0].ascender, 1434);
}

TEST(ApplyMetrics, WidthChoices)
{
    struct Case {
        int32_t flags;
        double tolerance;
        int16_t current, imported, expected;
    };
    // The tolerance is a share of the current width and its limit is included: 570 differs by 30 /
    // 600, exactly 0.05, and is taken. With the tolerance held to 1, 1200 differs by 600 / 600 and
    // is taken, but 1300 by 700 / 600 is not.
    const Case cases[] = {
        {APPLY_WIDTHS_CLOSE, 0.05, 600, 620, 620},   // 3.3 %
        {APPLY_WIDTHS_CLOSE, 0.05, 600, 640, 600},   // 6.7 %
        {APPLY_WIDTHS_CLOSE, 0.05, 600, 570, 570},
        {APPLY_WIDTHS_CLOSE, 5.0, 600, 1300, 600},   // the tolerance is at most 1
        {APPLY_WIDTHS_CLOSE, 1.0, 600, 1200, 1200},
        {APPLY_WIDTHS_CLOSE, 0.5, 0, 10, 0},          // a width of 0 is close only to 0
        {APPLY_WIDTHS_CLOSE, 0.5, 0, 0, 0},
        {APPLY_WIDTHS_NARROWER, 0, 600, 580, 580},
        {APPLY_WIDTHS_NARROWER, 0, 600, 620, 600},
        {APPLY_WIDTHS_WIDER, 0, 600, 620, 620},
        {APPLY_WIDTHS_WIDER, 0, 600, 580, 600},
        {APPLY_WIDTHS_ALL, 0, 600, 1, 1},
        {APPLY_KERNING_ADD, 0, 600, 700, 600},
    };
    for (const Case& c : cases) {
        auto font = MakeFont({{"A", c.current}});
        CMetricsInfo info;
        AddEntry(info, "A", c.imported);
        // The result is 1 even in the rows where the old width stays, so it does not tell whether
        // a width changed.
        ASSERT_EQ(ApplyMetrics(*font, &info, c.flags, c.tolerance, 0), 1);
        EXPECT_EQ(Width(*font, "A"), c.expected) << c.flags << " " << c.current << " -> " << c.imported;
    }
}

TEST(ApplyMetrics, LeftSideBearingFollowsTheImportedBox)
{
    auto font = MakeFont({{"A", 600}, {"B", 600}, {"C", 600}}, 2);
    CMetricsInfo info;
    // The box starts at 40 and the outline of master 1 at 35, so the glyph moves by 5 in that
    // master alone.
    AddEntry(info, "A", 650, {40, 0, 140, 100});
    AddEntry(info, "B", 650);                     // no box: as read from a PFM
    AddEntry(info, "C", 650, {70, 50, 70, 50});   // a single point is no box
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_WIDTHS_ALL, 0, 1), 1);
    EXPECT_EQ(Width(*font, "A", 1), 650);
    EXPECT_EQ(Width(*font, "A", 0), 600);
    EXPECT_EQ(LeftEdge(*font, "A", 1), 40);  // was 35 in master 1
    EXPECT_EQ(LeftEdge(*font, "A", 0), 25);  // other masters stay
    EXPECT_EQ(LeftEdge(*font, "B", 1), 35);
    EXPECT_EQ(LeftEdge(*font, "C", 1), 35);
}

TEST(ApplyMetrics, KerningChoices)
{
    auto font = MakeFont({{"A", 600}, {"V", 600}, {"T", 600}, {"W", 600}});
    // Pairs need the index of the right glyph, hence the lookup. The last argument of 1 sets the
    // value in all masters, as the two-master test below shows.
    auto setKern = [&](const char* l, const char* r, int32_t v) {
        int32_t ri = -1;
        font->FindGlyphIndex(r, ri);
        font->FindGlyph(l)->SetKernValue(ri, v, 0, 1);
    };
    CMetricsInfo info;
    AddEntry(info, "A", 600);
    AddEntry(info, "V", 600);
    AddEntry(info, "W", 600);
    AddEntry(info, "Zz", 600);
    AddPair(info, "A", "V", -80);
    AddPair(info, "A", "Zz", -20);  // no such glyph in the font

    // The three choices run one after another on the same font, so each step starts from the
    // kerning the previous one left.
    setKern("A", "T", -50);
    setKern("A", "V", -10);
    setKern("W", "A", -30);
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_KERNING_ADD, 0, 0), 1);
    EXPECT_EQ(Kern(*font, "A", "V"), -80);
    EXPECT_EQ(Kern(*font, "A", "T"), -50);
    EXPECT_EQ(Kern(*font, "W", "A"), -30);
    // Two pairs, A-T and A-V: the pair with "Zz" was dropped rather than stored under an invalid
    // index.
    EXPECT_EQ(font->FindGlyph("A")->KernPairCount(), 2);

    // Marking writes the autokern value in place of the snapshot's -80, over the value already
    // there.
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_KERNING_MARK, 0, 0), 1);
    EXPECT_EQ(Kern(*font, "A", "V"), KERN_VALUE_AUTOKERN);

    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_KERNING_REPLACE, 0, 0), 1);
    EXPECT_EQ(Kern(*font, "A", "V"), -80);
    EXPECT_EQ(Kern(*font, "A", "T"), 0);
    EXPECT_EQ(Kern(*font, "W", "A"), 0);  // glyphs without pairs in the file lose theirs too

    // A snapshot without entries or pairs still counts as applied, and replacing with it clears
    // the A-V pair left from the step above.
    CMetricsInfo empty;
    ASSERT_EQ(ApplyMetrics(*font, &empty, APPLY_KERNING_REPLACE, 0, 0), 1);
    EXPECT_EQ(font->HasKerning(), 0);
}

TEST(ApplyMetrics, ReplaceClearsOnlyTheMaster)
{
    auto font = MakeFont({{"A", 600}, {"V", 600}}, 2);
    // Index 1 is "V". Both masters start with a value so that clearing the whole pair, instead of
    // master 1's value, would show up as a lost -40 in master 0.
    font->FindGlyph("A")->SetKernValue(1, -40, 0, 1);  // -40 in both masters
    CMetricsInfo info;
    AddEntry(info, "A", 600);
    AddEntry(info, "V", 600);
    AddPair(info, "A", "V", -90);
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_KERNING_REPLACE, 0, 1), 1);
    EXPECT_EQ(Kern(*font, "A", "V", 0), -40);
    EXPECT_EQ(Kern(*font, "A", "V", 1), -90);
}

TEST(ApplyMetrics, OnlyValuesTheFileCarried)
{
    auto font = MakeFont({{"A", 600}});
    // This is a reference into the font, so the expectations below see what each ApplyMetrics call
    // wrote.
    MasterParams& p = font->masterParams.masters[0];
    p.forceBold = 1;
    p.descender = -230;
    p.ascender = 710;
    font->fontInfo.windowsFamily = 3;
    font->fontInfo.metricsValueA = 7;
    font->fontInfo.charsetKind = 0;

    CMetricsInfo info;  // as read from a PFM: no ForceBold, no descender, no family record
    info.carried = METRICS_HAS_ASCENDER | METRICS_HAS_CHARSET | METRICS_HAS_FAMILY_KIND;
    info.params.ascender = 750;
    // These two differ from the font's values but have no bit in carried, so they must not reach
    // it.
    info.params.forceBold = 0;
    info.params.descender = -200;
    info.fontInfo.windowsFamily = 1;
    info.fontInfo.charsetKind = 1;
    // No width choice is given and the snapshot has no glyph entries, so the width of "A" stays
    // 600 whatever the tolerance.
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_OTHER_VALUES | APPLY_KERNING_REPLACE, 0.1, 0), 1);
    EXPECT_EQ(p.forceBold, 1);
    EXPECT_EQ(p.descender, -230);
    EXPECT_EQ(p.ascender, 750);
    EXPECT_EQ(font->fontInfo.windowsFamily, 1);
    EXPECT_EQ(font->fontInfo.metricsValueA, 7);
    EXPECT_EQ(font->fontInfo.charsetKind, 1);
    EXPECT_EQ(Width(*font, "A"), 600);

    // A snapshot of a font carries everything.
    CMetricsInfo all;
    // The carried field keeps its default here, which lets through the same two values that were
    // held back above.
    all.params.forceBold = 0;
    all.params.descender = -190;
    ASSERT_EQ(ApplyMetrics(*font, &all, APPLY_OTHER_VALUES, 0, 0), 1);
    EXPECT_EQ(p.forceBold, 0);
    EXPECT_EQ(p.descender, -190);
}

TEST(CompareWithFont, CountsExactlyTheDifferences)
{
    auto font = MakeFont({{"A", 600}, {"B", 500}, {"C", 400}, {"D", 300}, {"E", 200}});
    int32_t b = -1;
    font->FindGlyphIndex("B", b);
    font->FindGlyph("A")->SetKernValue(b, -20, 0, 1);

    CMetricsInfo same;
    // The widths are read back from the font itself, so every difference is 0 and the similarity
    // is exactly 1.
    for (const char* n : {"A", "B", "C", "D", "E"}) AddEntry(same, n, Width(*font, n));
    AddPair(same, "A", "B", -20);
    MetricsComparison r;
    CompareWithFont(same, *font, 0, r.Clear());
    EXPECT_EQ(r.entryCount, 5);
    EXPECT_EQ(r.matchedCount, 5);
    EXPECT_DOUBLE_EQ(r.similarity, 1.0);
    EXPECT_EQ(r.equalCount, 5);
    EXPECT_EQ(r.averageDifference, 0);
    EXPECT_EQ(r.pairCount, 1);
    EXPECT_EQ(r.missingPairCount, 0);

    CMetricsInfo other;
    AddEntry(other, "A", 630);  // wider by 30
    AddEntry(other, "B", 500);
    AddEntry(other, "C", 380);  // narrower by 20
    AddEntry(other, "Q", 100);  // no such glyph
    AddPair(other, "A", "B", -5);
    AddPair(other, "A", "C", -5);  // new
    AddPair(other, "B", "Q", -5);  // the right glyph is not in the font
    // Only the matched A, B and C count, with font widths of 1500 in sum. The average keeps the
    // sign, (30 + 0 - 20) / 3, cut to 3; the similarity uses absolute differences, 1 - (30 + 0 +
    // 20) / 1500. A-B counts as present although its value differs, so A-C is the only missing
    // pair, and B-Q is not counted at all.
    CompareWithFont(other, *font, 0, r.Clear());
    EXPECT_EQ(r.entryCount, 4);
    EXPECT_EQ(r.matchedCount, 3);
    EXPECT_EQ(r.widerCount, 1);
    EXPECT_EQ(r.narrowerCount, 1);
    EXPECT_EQ(r.equalCount, 1);
    EXPECT_EQ(r.averageDifference, 10 / 3);
    EXPECT_DOUBLE_EQ(r.similarity, 1.0 - 50.0 / 1500.0);
    EXPECT_EQ(r.pairCount, 2);
    EXPECT_EQ(r.missingPairCount, 1);

    // The font's widths are scaled to the snapshot's units.
    auto big = MakeFont({{"A", 1229}}, 1, 2048);
    // 1229 * 1000 / 2048 is 600.1, which rounds to the snapshot's 600; unscaled, the glyph would
    // count as narrower.
    CMetricsInfo thousand;
    AddEntry(thousand, "A", 600);
    CompareWithFont(thousand, *big, 0, r.Clear());
    EXPECT_EQ(r.equalCount, 1);
}

}  // namespace
}  // namespace morvane
