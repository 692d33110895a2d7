/*
 * Checks the font-wide values derived from glyphs (alignment zones, vertical metrics, standard
 * stems, bounding box) and the PrepareForOutput step that adds, reorders and hints glyphs. The
 * fonts are built in memory, mostly from rectangles 100 units wide or from glyphs that carry a
 * single hint, so expected numbers can be read straight from the test data. Results are split
 * between counts in fontInfo, shared by the masters, and value arrays in masterParams, one set per
 * master; small helpers join the two into vectors for comparison. The master count has to be set
 * on a font before its glyphs are made, because each node and hint holds one entry per master.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "geometry/outputprep.h"
#include "geometry/transform.h"
#include "model/font_helpers.h"
#include "geometry/autohint.h"
#include "model/fontutil.h"

namespace morvane {
namespace {

using testing::Fill;
using testing::Named;
using testing::NameOf;
using testing::Names;

// A rectangle from x 0 to 100 between bottom and top, per master.
void AddRect(CGlyph& g, const std::vector<std::pair<int16_t, int16_t>>& spans)
{
    const int32_t m = g.MasterCount();
    auto add = [&](uint16_t header, int16_t x, bool top) {
        NodeBuffer b;
        OutlineNode* n = b.Set(header, m);
        for (int32_t k = 0; k < m; ++k) {
            // With fewer spans than masters, the remaining masters take the first span, so a test
            // can give one span for all of them.
            const auto& s = spans[static_cast<size_t>(k < static_cast<int32_t>(spans.size()) ? k : 0)];
            n->Points()[k] = ShortPoint(x, top ? s.second : s.first);
        }
        g.AppendNode(n);
    };
    // The corners run from bottom left to bottom right, top right and top left. The left side has
    // no node of its own; it is the closing edge of the contour.
    add(NODE_MOVE, 0, false);
    add(NODE_LINE, 100, false);
    add(NODE_LINE, 100, true);
    add(NODE_LINE, 0, true);
}

// A font of named rectangle glyphs: (name, per-master (bottom, top)).
using RefGlyphs = std::vector<std::pair<std::string, std::vector<std::pair<int16_t, int16_t>>>>;
// A glyph with an empty span list is added without nodes, which gives the tests a glyph that has
// nothing to measure or hint.
void Build(CFontObject& font, const RefGlyphs& glyphs, int32_t masters = 1)
{
    font.designSpace.masterCount = masters;
    for (const auto& [name, spans] : glyphs) {
        auto g = Named(name, masters);
        if (!spans.empty()) AddRect(*g, spans);
        font.glyphs.Append(std::move(g));
    }
}

// Cuts the master's array at the shared count, so one comparison checks both the number of zones
// values and the values themselves.
std::vector<int32_t> Blues(const CFontObject& font, int32_t master)
{
    const MasterParams& p = font.masterParams.masters[master];
    return {p.blueValues, p.blueValues + font.fontInfo.blueValuesCount};
}
// Same cut as in Blues, with the separate count for the zones below the baseline.
std::vector<int32_t> OtherBlues(const CFontObject& font, int32_t master)
{
    const MasterParams& p = font.masterParams.masters[master];
    return {p.otherBlues, p.otherBlues + font.fontInfo.otherBluesCount};
}

// --- Alignment zones ----------------------------------------------------------------------

TEST(FontZonesDerived, BlueValuesFromReferenceGlyphs)
{
    using V = std::vector<int32_t>;
    struct Case {
        const char* what;
        RefGlyphs glyphs;
        V blues, other;
    };
    // In the first case x and H give the heights 500 and 700, e and O the overshoots 512 and 712,
    // and the bottom of O the baseline pair (-12, 0). An overshoot that is refused collapses its
    // pair instead of removing it: c at 700 lies 200 above x at 500, more than 30 % (150), so the
    // pair is (500, 500). Zones merge on overlap or a tiny gap: 700 to 712 and 714 to 726 become
    // 700 to 726, while a Greek height of 481 stays apart from a Latin zone ending at 460.
    const Case cases[] = {
        {"O x e H", {{"O", {{-12, 712}}}, {"x", {{0, 500}}}, {"e", {{0, 512}}}, {"H", {{0, 700}}}},
         {-12, 0, 500, 512, 700, 712}, {}},
        {"O too deep", {{"O", {{-40, 712}}}, {"x", {{0, 500}}}, {"e", {{0, 512}}}, {"H", {{0, 700}}}},
         {0, 0, 500, 512, 700, 712}, {}},
        {"no x overshoot glyph: the x pair goes", {{"x", {{0, 500}}}, {"H", {{0, 700}}}, {"O", {{-10, 710}}}},
         {-10, 0, 700, 710}, {}},
        {"an overshoot beyond 30 % counts as the height", {{"x", {{0, 500}}}, {"c", {{0, 700}}}},
         {0, 0, 500, 500}, {}},
        // A later glyph failing the test does not undo the overshoot of an earlier one.
        {"a then c", {{"x", {{0, 500}}}, {"a", {{0, 512}}}, {"c", {{0, 700}}}}, {0, 0, 500, 512}, {}},
        // Each script measures its own height and overshoot; zones that
        // overlap (or nearly touch) are one, from the lowest height up.
        {"a taller Greek x-height gets a zone of its own",
         {{"x", {{0, 450}}}, {"e", {{0, 460}}}, {"kappa", {{0, 481}}}, {"rho", {{-200, 461}}}, {"H", {{0, 662}}},
          {"O", {{-14, 676}}}},
         {-14, 0, 450, 460, 481, 481, 662, 676}, {}},
        {"Cyrillic within the Latin zone",
         {{"x", {{0, 500}}}, {"e", {{0, 512}}}, {"afii10087", {{0, 503}}}, {"afii10065", {{0, 515}}}},
         {0, 0, 500, 515}, {}},
        {"a Greek cap height above the Latin overshoot, two units apart",
         {{"H", {{0, 700}}}, {"O", {{-10, 712}}}, {"Epsilon", {{0, 714}}}, {"Theta", {{-10, 726}}}},
         {-10, 0, 700, 726}, {}},
        {"descender and overshoot", {{"p", {{-200, 500}}}, {"g", {{-210, 500}}}}, {0, 0}, {-210, -200}},
        // No overshoot glyph: no pair rather than the descending (0, -200).
        {"descender only", {{"p", {{-200, 500}}}}, {0, 0}, {}},
        {"descender overshoot beyond 30 %", {{"q", {{-200, 500}}}, {"g", {{-300, 500}}}}, {0, 0}, {-200, -200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFontObject font;
        Build(font, c.glyphs);
        MeasureVerticalMetricsAllScripts(font, 0);
        // Both lists are checked in every case, so a descender zone that turns up where none
        // belongs fails too.
        EXPECT_EQ(Blues(font, 0), c.blues);
        EXPECT_EQ(OtherBlues(font, 0), c.other);
    }
}

// Reference glyphs are found by their character codes before their names:
// a font whose glyphs carry no standard names (or misleading ones) has its
// letters measured all the same.
TEST(FontZonesDerived, ReferenceGlyphsByCharacterCode)
{
    CFontObject font;
    Build(font, {{"glyph1", {{-12, 712}}}, {"glyph2", {{0, 500}}}, {"glyph3", {{0, 512}}}, {"glyph4", {{0, 700}}},
                 {"x", {{0, 900}}}});
    // The glyph named "x" gets a private use code and is 900 high. If names were looked at first,
    // 900 would show up in the zones in place of 500.
    const uint16_t codes[] = {'O', 'x', 'e', 'H', 0xE000};
    for (int32_t i = 0; i < 5; ++i) font.GlyphAt(i)->AddCode(codes[i]);
    MeasureVerticalMetricsAllScripts(font, 0);
    EXPECT_EQ(Blues(font, 0), (std::vector<int32_t>{-12, 0, 500, 512, 700, 712}));
    // The single metrics must find their glyphs by code as well: the x-height comes from glyph2
    // and the cap height from glyph4.
    MeasureVerticalMetrics(font, 0, VMETRIC_X_HEIGHT | VMETRIC_CAP_HEIGHT);
    EXPECT_EQ(font.masterParams.masters[0].xHeight, 500);
    EXPECT_EQ(font.masterParams.masters[0].capHeight, 700);
}

TEST(FontZonesDerived, EveryMasterAndExistingValues)
{
    CFontObject font;
    // Each master has its own spans, so master 1 must be measured from its own outlines: O gives
    // -20 and 730, x and e give 520 and 535, H gives 715, p and g give -220 and -230.
    Build(font, {{"O", {{-12, 712}, {-20, 730}}}, {"x", {{0, 500}, {0, 520}}}, {"e", {{0, 512}, {0, 535}}},
                 {"H", {{0, 700}, {0, 715}}}, {"p", {{-200, 0}, {-220, 0}}}, {"g", {{-210, 0}, {-230, 0}}}},
          2);
    MeasureVerticalMetricsAllScripts(font, 0);
    EXPECT_EQ(Blues(font, 1), (std::vector<int32_t>{-20, 0, 520, 535, 715, 730}));
    EXPECT_EQ(OtherBlues(font, 1), (std::vector<int32_t>{-230, -220}));

    // A font with BlueValues gets nothing, OtherBlues included.
    CFontObject has;
    Build(has, {{"x", {{0, 500}}}, {"e", {{0, 512}}}, {"p", {{-200, 0}}}, {"g", {{-210, 0}}}});
    // The count is what marks BlueValues as present. The second value is set to 5 so that any
    // overwriting by measured zones would be seen.
    has.fontInfo.blueValuesCount = 2;
    has.masterParams.masters[0].blueValues[1] = 5;
    MeasureVerticalMetricsAllScripts(has, 0);
    EXPECT_EQ(Blues(has, 0), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(has.fontInfo.otherBluesCount, 0);
}

TEST(FontZonesDerived, VerticalMetrics)
{
    CFontObject font;
    // The ascender is the highest top among its reference glyphs, so i at 760 wins over b at 720.
    // The bottoms of g and p are 0 and 10, which gives no descender. The x-height is the top of x
    // alone; its bottom at -5 plays no part.
    Build(font, {{"b", {{0, 720}}}, {"i", {{0, 760}}}, {"g", {{0, 400}}}, {"p", {{10, 400}}}, {"x", {{-5, 480}}}});
    MeasureVerticalMetrics(font, 0, VMETRIC_ASCENDER | VMETRIC_DESCENDER);
    EXPECT_EQ(font.masterParams.masters[0].ascender, 760);
    EXPECT_EQ(font.masterParams.masters[0].descender, -200);  // no bottom below 0: unchanged
    EXPECT_EQ(font.masterParams.masters[0].xHeight, 500);     // not asked for
    MeasureVerticalMetrics(font, 0, VMETRIC_ALL);
    EXPECT_EQ(font.masterParams.masters[0].xHeight, 480);
    EXPECT_EQ(font.masterParams.masters[0].capHeight, 700);  // no cap-height glyph
    MeasureVerticalMetrics(font, 5, VMETRIC_ALL);             // a master the font lacks: nothing
}

// --- Standard stems ---------------------------------------------------------------------

// One glyph per hint: (width per master, how many), all vertical or horizontal.
void AddStems(CFontObject& font, int32_t axis, const std::vector<std::pair<std::vector<int16_t>, int32_t>>& widths)
{
    // The row length is read from the font, so a test with two masters must set masterCount before
    // it calls this.
    const int32_t masters = font.MasterCount();
    for (const auto& [w, count] : widths)
        for (int32_t i = 0; i < count; ++i) {
            // Each hint sits in a glyph of its own, so the count given with a width is also the
            // number of times the font uses it.
            auto g = Named("", masters);
            CDynArray<HintPair>& hints = g->EnsureHints().Hints(axis);
            // Indexing one past the last row adds a row; the loop below fills its entry for each
            // master.
            HintPair* row = hints.At(hints.Count());
            // All stems start at 100, since only widths matter here. A width list shorter than the
            // master count repeats its first entry.
            for (int32_t m = 0; m < masters; ++m) row[m] = HintPair(100, w[static_cast<size_t>(m < static_cast<int32_t>(w.size()) ? m : 0)]);
            font.glyphs.Append(std::move(g));
        }
}

// Reads as many entries as the shared count says, so an empty vector means that no standard stem
// was chosen.
std::vector<int32_t> SnapV(const CFontObject& f, int32_t m)
{
    return {f.masterParams.masters[m].stemSnapV, f.masterParams.masters[m].stemSnapV + f.fontInfo.stemSnapVCount};
}
std::vector<int32_t> SnapH(const CFontObject& f, int32_t m)
{
    return {f.masterParams.masters[m].stemSnapH, f.masterParams.masters[m].stemSnapH + f.fontInfo.stemSnapHCount};
}

TEST(FontStems, Candidates)
{
    // Three distinct widths give 3 / 5 = 0 candidates.
    CFontObject few;
    AddStems(few, HINT_AXIS_V, {{{80}, 20}, {{82}, 10}, {{120}, 5}});
    ComputeStandardStems(few, 0, 4, 4);
    EXPECT_EQ(few.fontInfo.stemSnapVCount, 0);
    EXPECT_EQ(few.ttParams.vStems.Count(), 0);

    // Fifteen widths, maxV 4: three candidates (80, 83, 100); 83 lies within 80 / 15 = 5 of 80.
    CFontObject many;
    // The width -100 counts by its size, which is why 100 appears in the result. Ordered by use
    // the candidates are 80 (10 times), 83 (9) and 100 (8).
    std::vector<std::pair<std::vector<int16_t>, int32_t>> widths = {{{-100}, 8}, {{80}, 10}, {{83}, 9}};
    // Twelve widths used once each raise the number of distinct widths to 15, so 15 / 5 = 3
    // candidates are allowed, but they are too rare to be among them.
    for (int16_t w = 140; w < 152; ++w) widths.push_back({{w}, 1});
    AddStems(many, HINT_AXIS_V, widths);
    ComputeStandardStems(many, 0, 4, 4);
    EXPECT_EQ(SnapV(many, 0), (std::vector<int32_t>{80, 100}));
    ASSERT_EQ(many.ttParams.vStems.Count(), 2);
    // The TrueType stems follow the same order as the snap list, so entry 0 must hold the
    // thresholds computed for width 80.
    StemPpemThresholds t;
    t.Compute(80, 1000);
    EXPECT_EQ(many.ttParams.vStems.Get(0), t);
    EXPECT_EQ(many.fontInfo.stemSnapHCount, 0);
}

TEST(FontStems, SixteenHorizontalHintsAreTooFew)
{
    // These add up to 8 + 4 * 2 = 16 hints with five distinct widths. That would allow 5 / 5 = 1
    // candidate, so it is the number of hints that keeps the list empty.
    const std::vector<std::pair<std::vector<int16_t>, int32_t>> sixteen = {
        {{50}, 8}, {{60}, 2}, {{70}, 2}, {{90}, 2}, {{110}, 2}};
    for (int32_t extra : {0, 1}) {
        CFontObject font;
        AddStems(font, HINT_AXIS_H, sixteen);
        AddStems(font, HINT_AXIS_H, {{{-20}, 3}, {{21}, 3}});  // ghost hints are not counted
        // An extra of 0 adds no glyph; an extra of 1 makes the seventeenth hint, and the most used
        // width, 50, becomes the standard stem. If the six ghosts above counted, the first pass
        // would already have 22 hints and find a stem.
        AddStems(font, HINT_AXIS_H, {{{130}, extra}});
        ComputeStandardStems(font, 0, 4, 4);
        EXPECT_EQ(SnapH(font, 0), extra ? std::vector<int32_t>{50} : std::vector<int32_t>{}) << extra;
    }
    // A ghost in one master only is a stem.
    CFontObject two;
    two.designSpace.masterCount = 2;
    // The 30 hints that are ghosts in both masters drop out. That leaves 28 hints with five
    // distinct width rows, so one candidate, and the row used 20 times wins with 40 in master 1.
    AddStems(two, HINT_AXIS_H, {{{-20, -20}, 30}, {{-20, 40}, 20}, {{60, 61}, 2}, {{70, 71}, 2},
                                {{90, 91}, 2}, {{110, 111}, 2}});
    ComputeStandardStems(two, 0, 4, 4);
    EXPECT_EQ(SnapH(two, 1), (std::vector<int32_t>{40}));
}

TEST(FontStems, MastersStayInStep)
{
    CFontObject font;
    font.designSpace.masterCount = 2;
    // With the eight rare widths below there are ten distinct rows, so 10 / 5 = 2 candidates. The
    // row (100, 140) is used more often, but the result is in rising order, and both masters must
    // be reordered together: index 0 is the row (60, 90) in each.
    AddStems(font, HINT_AXIS_V, {{{100, 140}, 12}, {{60, 90}, 8}});
    std::vector<std::pair<std::vector<int16_t>, int32_t>> rare;
    for (int16_t w = 200; w < 208; ++w) rare.push_back({{w, static_cast<int16_t>(w + 50)}, 1});
    AddStems(font, HINT_AXIS_V, rare);
    ComputeStandardStems(font, 0, 4, 4);
    EXPECT_EQ(SnapV(font, 0), (std::vector<int32_t>{60, 100}));
    EXPECT_EQ(SnapV(font, 1), (std::vector<int32_t>{90, 140}));
}

// --- Output preparation ----------------------------------------------------------------

TEST(OutputPrep, NotdefGoesToIndexZero)
{
    CFontObject missing;
    // The missing .notdef is appended and then swapped with glyph 0, so A ends up last and B keeps
    // its index.
    Fill(missing, {"A", "B"}, false);
    PrepareForOutput(missing, 0);
    EXPECT_EQ(Names(missing), (std::vector<std::string>{".notdef", "B", "A"}));

    CFontObject seventh;
    // A .notdef that already exists is swapped in the same way and no second one is added: g0
    // takes index 7 and the glyph count stays 8.
    Fill(seventh, {"g0", "g1", "g2", "g3", "g4", "g5", "g6", ".notdef"}, false);
    PrepareForOutput(seventh, 0);
    EXPECT_EQ(NameOf(seventh.GlyphAt(0)), ".notdef");
    EXPECT_EQ(NameOf(seventh.GlyphAt(7)), "g0");
    EXPECT_EQ(seventh.GlyphCount(), 8);
}

TEST(OutputPrep, TrueTypeOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> glyphs;
        int32_t flags;
        std::vector<std::string> first4;
    };
    // The slots are filled in order by swaps. For A, B, C, D, nonmarkingreturn: .notdef is added
    // and trades places with A, .null is added and trades with B, then nonmarkingreturn trades
    // with C, which leaves D at 3. A space the font already has goes to 3 with flag 0x40 alone;
    // 0x48 also adds a missing one.
    const Case cases[] = {
        {"empty glyph 2 with advance kept", {".notdef", ".null", "cr?", "A"}, 0x40, {".notdef", ".null", "cr?", "A"}},
        {"nonmarkingreturn taken", {"A", "B", "C", "D", "nonmarkingreturn"}, 0x40,
         {".notdef", ".null", "nonmarkingreturn", "D"}},
        {"CR added", {"A"}, 0x40, {".notdef", ".null", "CR", "A"}},
        {"space at 3", {"space", "A", "B", "C"}, 0x40, {".notdef", ".null", "CR", "space"}},
        // An empty glyph 2 that is the space is not taken as the carriage return.
        {"space at 2", {".notdef", ".null", "space", "A"}, 0x40, {".notdef", ".null", "CR", "space"}},
        {"space added and placed", {"A", "B", "C"}, 0x48, {".notdef", ".null", "CR", "space"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFontObject font;
        Fill(font, c.glyphs, false);
        // Single capitals have outlines; the others are empty.
        for (int32_t i = 0; i < font.GlyphCount(); ++i) {
            CGlyph* g = font.GlyphAt(i);
            // Every given glyph gets an advance of 250, which lets an existing .null be told from
            // an added one, whose advance is 0.
            g->SetAdvance(0, ShortPoint(250, 0));
            if (std::strlen(g->Name()) == 1) AddRect(*g, {{0, 700}});
        }
        PrepareForOutput(font, c.flags);
        std::vector<std::string> names = Names(font);
        // Only the four leading places are fixed; the order behind them depends on the swaps and
        // is not compared.
        names.resize(4);
        EXPECT_EQ(names, c.first4);
        EXPECT_EQ(font.GlyphAt(1)->Advance(0).x, c.glyphs.size() > 1 && c.glyphs[1] == ".null" ? 250 : 0);
    }
}

using OutputPrepSlots = testing::ShippedEncodings;

TEST_F(OutputPrepSlots, SpaceCodeAndSlots)
{
    // The charset kind decides the code of the added space: 32 for kind 0, and 0xF020, that is
    // 0xF000 + 32, for kind 1. Its slot is 32 in both cases.
    for (uint16_t kind : {0, 1}) {
        CFontObject font(1);
        font.fontInfo.charsetKind = kind;
        Fill(font, {"A", "B", "C", "D"});
        PrepareForOutput(font, 0x48);
        const CGlyph* space = font.FindGlyph("space");
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->CodeCount(), 1);
        EXPECT_EQ(space->CodeAt(0), kind == 1 ? 0xF020 : 32);
        EXPECT_EQ(font.GlyphAtSlot(32), space);
        // A lost index 0 to .notdef, so its slot has to follow the glyph to the new index.
        EXPECT_EQ(font.GlyphAtSlot(65), font.FindGlyph("A"));
        EXPECT_EQ(NameOf(font.GlyphAt(3)), "space");
        testing::ExpectSlotsSound(font);
    }
}

TEST(OutputPrep, AutohintsGlyphsWithoutHints)
{
    CFontObject font;
    // With .notdef already at index 0 the preparation moves no glyph, so the indexes used below
    // stay valid.
    Build(font, {{".notdef", {{0, 700}}}, {"I", {{0, 700}}}, {"hinted", {{0, 700}}}, {"empty", {}}});
    // Only a vertical hint is set. The horizontal list must stay empty afterwards, which shows
    // that a glyph with some hints is not completed either.
    font.GlyphAt(2)->EnsureHints().Hints(HINT_AXIS_V).AppendValue(HintPair(10, 30));
    font.glyphs.Append(Named("blank"));
    font.GlyphAt(4)->EnsureHints();
    PrepareForOutput(font, OUTPUT_AUTOHINT);
    const CHintSet* hints = font.GlyphAt(1)->Hints();
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->Hints(HINT_AXIS_V).Count(), 1);
    // The rectangle reaches from x 0 to 100, hence one vertical stem at 0 with width 100.
    EXPECT_EQ(hints->Hints(HINT_AXIS_V).Get(0), HintPair(0, 100));
    EXPECT_EQ(font.GlyphAt(2)->Hints()->Hints(HINT_AXIS_V).Count(), 1);  // had hints: left alone
    EXPECT_EQ(font.GlyphAt(2)->Hints()->Hints(HINT_AXIS_H).Count(), 0);
    EXPECT_EQ(font.GlyphAt(4)->Hints(), nullptr);  // no nodes: the hint set goes

    // The thresholds passed in are used: no stem may be 100 wide.
    CFontObject narrow;
    Build(narrow, {{".notdef", {{0, 700}}}, {"I", {{0, 700}}}});
    AutohintSettings settings;
    settings.maxVWidth = 50;
    settings.maxHWidth = 50;
    PrepareForOutput(narrow, OUTPUT_AUTOHINT, &settings);
    const CHintSet* none = narrow.GlyphAt(1)->Hints();
    // A glyph may end up with no hint set or with one that has no vertical stems; both are
    // accepted.
    EXPECT_TRUE(!none || none->Hints(HINT_AXIS_V).Count() == 0);
}

TEST(OutputPrep, FontBoxAndMaxAdvanceFollowTheGlyphs)
{
    CFontObject font;
    Build(font, {{".notdef", {{0, 700}}}, {"tall", {{-300, 900}}}, {"small", {{0, 10}}}});
    font.GlyphAt(0)->SetAdvance(0, ShortPoint(500, 0));
    font.GlyphAt(1)->SetAdvance(0, ShortPoint(1500, 0));
    PrepareForOutput(font, OUTPUT_FONT_BBOX | OUTPUT_AVERAGE_WIDTH);
    // This refers to the font's own record, so every check below reads what the latest run has
    // written.
    const MasterParams& p = font.masterParams.masters[0];
    EXPECT_EQ(p.fontBBox, (ShortBox{0, -300, 100, 900}));
    EXPECT_EQ(p.maxAdvanceWidth, 1500);

    // The glyph shrinks, then goes: the box and the maximum advance follow.
    ShiftMasters(*font.GlyphAt(1), 0, ShortPoint(0, 50));
    font.GlyphAt(1)->SetAdvance(0, ShortPoint(700, 0));
    PrepareForOutput(font, OUTPUT_FONT_BBOX | OUTPUT_AVERAGE_WIDTH);
    EXPECT_EQ(p.fontBBox, (ShortBox{0, -250, 100, 950}));
    // Without the tall glyph, .notdef alone sets the top at 700 and the maximum advance at 500.
    font.DeleteGlyphs(1, 1);
    PrepareForOutput(font, OUTPUT_FONT_BBOX | OUTPUT_AVERAGE_WIDTH);
    EXPECT_EQ(p.fontBBox, (ShortBox{0, 0, 100, 700}));
    EXPECT_EQ(p.maxAdvanceWidth, 500);

    // Components count.
    auto composite = Named("composite");
    CGlyphComponent c;
    // Glyph 0 covers x 0 to 100, so with the offset the component covers 1000 to 1100. The
    // composite has no nodes of its own, so the new right edge can only come from its component.
    c.glyphIndex = 0;
    c.offsets[0] = ShortPoint(1000, 0);
    composite->EnsureComponents().AppendValue(c);
    font.glyphs.Append(std::move(composite));
    ComputeFontBBox(font, -1);
    EXPECT_EQ(p.fontBBox, (ShortBox{0, 0, 1100, 700}));
}

}  // namespace
}  // namespace morvane
