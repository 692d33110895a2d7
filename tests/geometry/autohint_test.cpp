#include "geometry/autohint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "hint_helpers.h"
#include "model/options.h"
#include "sink_helpers.h"

namespace morvane {

inline void PrintTo(const HintPair& p, std::ostream* os) { *os << "(" << p.position << "," << p.width << ")"; }

namespace {

using testing::Build;
using testing::HintsOf;
using testing::Line;
using testing::Move;
using testing::N;
using testing::ReplacementTable;
using testing::SetHints;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A counter-clockwise rectangle: left side down, right side up.
std::vector<N> Rect(int x0, int y0, int x1, int y1)
{
    return {Move(x0, y0), Line(x1, y0), Line(x1, y1), Line(x0, y1)};
}

std::vector<N> Join(std::initializer_list<std::vector<N>> parts)
{
    std::vector<N> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Edge {
    int position;
    int length;
    friend bool operator==(const Edge&, const Edge&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Edge& e)
    {
        return os << "{" << e.position << "," << e.length << "}";
    }
};

std::vector<Edge> EdgesOf(const CDynArray<StemEdge>& list)
{
    std::vector<Edge> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back({list.Get(i).position, list.Get(i).length});
    return out;
}

// A state over a 256 x 256 square, so that cells are font units.
struct SquareState {
    explicit SquareState(std::vector<AlignmentZone> zones = {}, AutohintSettings settings = {})
    {
        Build(glyph, Rect(0, 0, 256, 256));
        state = std::make_unique<AutohintState>(glyph, 0, zones.data(), static_cast<int32_t>(zones.size()), settings);
    }
    CGlyph glyph;
    std::unique_ptr<AutohintState> state;
};

struct SegmentCase {
    const char* name;
    ShortPoint p0, p1;
    int32_t kind;
    std::vector<Edge> vertical;
    std::vector<Edge> horizontal;
    int ghosts;
    int firstCell, lastCell;  // covered cells of the one edge (-1: none)
};

class AnalyseSegmentTable : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(AnalyseSegmentTable, MakesEdges)
{
    const SegmentCase& c = GetParam();
    SquareState s({{-15, 15}});
    s.state->AnalyseSegment(c.p0, c.p1, 7, c.kind);
    EXPECT_THAT(EdgesOf(s.state->VEdges()), ElementsAreArray(c.vertical));
    EXPECT_THAT(EdgesOf(s.state->HEdges()), ElementsAreArray(c.horizontal));
    EXPECT_EQ(s.state->Ghosts().Count(), c.ghosts);
    const CDynArray<StemEdge>& list = c.vertical.empty() ? s.state->HEdges() : s.state->VEdges();
    if (list.Count() == 0) return;
    const StemEdge& e = list.Get(0);
    EXPECT_EQ(e.node, 7);
    for (int cell = 0; cell < 256; ++cell)
        EXPECT_EQ(e.Covers(cell), c.firstCell >= 0 && cell >= c.firstCell && cell <= c.lastCell) << cell;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyseSegmentTable,
    ::testing::Values(
        // |ux| about 0.05: near-vertical, at the truncated midpoint.
        SegmentCase{"NearVertical", {0, 0}, {5, 100}, SEGMENT_PLAIN, {{2, 100}}, {}, 0, 1, 99},
        // |ux| about 0.196: nothing.
        SegmentCase{"TooSteep", {0, 0}, {20, 100}, SEGMENT_PLAIN, {}, {}, 0, -1, -1},
        // A leaving arm reaches (10, 65); an arriving one starts at (10, -15).
        SegmentCase{"ArmOut", {10, 0}, {10, 50}, SEGMENT_ARM_OUT, {{10, 65}}, {}, 0, 1, 64},
        SegmentCase{"ArmIn", {10, 0}, {10, 50}, SEGMENT_ARM_IN, {{10, 65}}, {}, 0, 0, 49},
        SegmentCase{"Down", {30, 200}, {30, 100}, SEGMENT_PLAIN, {{30, -100}}, {}, 0, 101, 199},
        // Flat at y = 0 inside the zone (-15, 15): a ghost candidate.
        SegmentCase{"FlatInZone", {0, 0}, {100, 0}, SEGMENT_PLAIN, {}, {{0, 100}}, 1, 1, 99},
        // One unit of slope over 100: still a horizontal edge, no ghost.
        SegmentCase{"Sloping", {0, 0}, {100, 1}, SEGMENT_PLAIN, {}, {{0, 100}}, 0, 1, 99},
        SegmentCase{"FlatOutsideZones", {0, 40}, {100, 40}, SEGMENT_PLAIN, {}, {{40, 100}}, 0, 1, 99},
        // Three cells from end to end mark nothing; four mark the two inside.
        SegmentCase{"ThreeCells", {0, 10}, {0, 12}, SEGMENT_PLAIN, {{0, 2}}, {}, 0, -1, -1},
        SegmentCase{"FourCells", {0, 10}, {0, 13}, SEGMENT_PLAIN, {{0, 3}}, {}, 0, 11, 12},
        SegmentCase{"Point", {5, 5}, {5, 5}, SEGMENT_PLAIN, {}, {}, 0, -1, -1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AutohintState, SegmentsAtOnePositionMergeByDirection)
{
    SquareState s;
    s.state->AnalyseSegment({10, 0}, {10, 100}, 1, SEGMENT_PLAIN);
    s.state->AnalyseSegment({10, 200}, {10, 150}, 2, SEGMENT_PLAIN);
    s.state->AnalyseSegment({10, 120}, {10, 140}, 3, SEGMENT_PLAIN);
    EXPECT_THAT(EdgesOf(s.state->VEdges()), ElementsAre(Edge{10, 120}, Edge{10, -50}));
    EXPECT_EQ(s.state->VEdges().Get(0).node, 3);
    EXPECT_EQ(AutohintState::FindEdge(s.state->VEdges(), 10, 1), 0);
    EXPECT_EQ(AutohintState::FindEdge(s.state->VEdges(), 10, -1), 1);
    EXPECT_EQ(AutohintState::FindEdge(s.state->VEdges(), 10, 0), -1);
}

TEST(AutohintState, LengthThresholdScalesWithTheEm)
{
    SquareState s;
    s.state->emScale = 2048;
    EXPECT_EQ(s.state->Scaled(70), 143);
    EXPECT_EQ(s.state->Scaled(200), 409);
    s.state->AnalyseSegment({0, 90}, {142, 90}, 1, SEGMENT_PLAIN);
    s.state->AnalyseSegment({0, 50}, {143, 50}, 2, SEGMENT_PLAIN);
    s.state->AnalyseSegment({300, 20}, {0, 20}, 3, SEGMENT_PLAIN);
    s.state->FilterAndSortEdges();
    EXPECT_THAT(EdgesOf(s.state->HEdges()), ElementsAre(Edge{20, -300}, Edge{50, 143}));
}

TEST(AutohintState, TakesThirtyZonesBesideTheBoxZones)
{
    std::vector<AlignmentZone> zones;
    for (int i = 0; i < kMaxAlignmentZones - 1; ++i) zones.push_back({static_cast<int16_t>(1000 + 40 * i), 20});
    zones.push_back({-10, 20});
    SquareState s(zones);
    EXPECT_EQ(s.state->ZoneAt(5), kMaxAlignmentZones - 1);
    ASSERT_TRUE(s.state->Analyse());
    ASSERT_EQ(s.state->Zones().size(), static_cast<size_t>(kMaxAlignmentZones + 2));
    EXPECT_EQ(s.state->Zones()[kMaxAlignmentZones], (AlignmentZone{0, 1}));
    EXPECT_EQ(s.state->Zones()[kMaxAlignmentZones + 1], (AlignmentZone{256, -1}));
    // The bottom edge's flat segment lies in the caller's last zone.
    bool inLastZone = false;
    for (int32_t i = 0; i < s.state->Ghosts().Count(); ++i)
        inLastZone |= s.state->Ghosts().Get(i).zone == kMaxAlignmentZones - 1;
    EXPECT_TRUE(inLastZone);
}

TEST(AutohintState, APointGlyphHasNoSegments)
{
    CGlyph g;
    Build(g, {Move(5, 5), Line(5, 5), Line(5, 5)});
    AutohintState s(g, 0, nullptr, 0, AutohintSettings());
    ASSERT_TRUE(s.Analyse());
    EXPECT_EQ(s.VEdges().Count(), 0);
    EXPECT_EQ(s.HEdges().Count(), 0);
}

TEST(AutohintSettings, ComeFromTheOptionsRecord)
{
    CProgramOptions o;
    o.autohintingMinHLen = 1;
    o.autohintingMinVLen = 2;
    o.autohintingMinHWidth = 3;
    o.autohintingMinVWidth = 4;
    o.autohintingMaxHWidth = 5;
    o.autohintingMaxVWidth = 6;
    o.autohintingHRatio = 7.5;
    o.autohintingVRatio = 8.5;
    o.autohintingRemoveHints = 1;
    const AutohintSettings s = AutohintSettings::FromOptions(o);
    EXPECT_EQ(s.minHLen, 1);
    EXPECT_EQ(s.minVLen, 2);
    EXPECT_EQ(s.minHWidth, 3);
    EXPECT_EQ(s.minVWidth, 4);
    EXPECT_EQ(s.maxHWidth, 5);
    EXPECT_EQ(s.maxVWidth, 6);
    EXPECT_EQ(s.hRatio, 7.5);
    EXPECT_EQ(s.vRatio, 8.5);
    EXPECT_EQ(s.removeHints, 1);
    EXPECT_EQ(s.maxNodes, 1000);
}

struct GlyphCase {
    const char* name;
    std::vector<N> nodes;
    double vRatio;
    std::vector<HintPair> vertical;
    std::vector<HintPair> horizontal;
};

class AutohintTable : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(AutohintTable, FindsTheStems)
{
    const GlyphCase& c = GetParam();
    CGlyph g;
    Build(g, c.nodes);
    AutohintSettings settings;
    settings.vRatio = c.vRatio;
    EXPECT_EQ(Autohint(g, 0, nullptr, 0, 1000, settings), AutohintResult::Hinted);
    EXPECT_THAT(HintsOf(g, HINT_AXIS_V), ElementsAreArray(c.vertical));
    EXPECT_THAT(HintsOf(g, HINT_AXIS_H), ElementsAreArray(c.horizontal));

    // A second run adds nothing.
    Autohint(g, 0, nullptr, 0, 1000, settings);
    EXPECT_THAT(HintsOf(g, HINT_AXIS_V), ElementsAreArray(c.vertical));
    EXPECT_THAT(HintsOf(g, HINT_AXIS_H), ElementsAreArray(c.horizontal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutohintTable,
    ::testing::Values(
        // Sides 150 apart, 300 long: one vertical hint; 300 high is too wide
        // for a horizontal stem, so the bottom and top get ghost hints.
        GlyphCase{"Stem150", Rect(100, 0, 250, 300), 2.0, {{100, 150}}, {{0, 21}, {300, -20}}},
        // 250 apart is too wide; the search moves on to the next left side
        // (300), which pairs with 450.
        GlyphCase{"TooWideThenNext", Join({Rect(0, 0, 250, 300), Rect(300, 0, 450, 300)}), 2.0, {{300, 150}},
                  {{0, 21}, {300, -20}}},
        // 10 apart is too narrow: the left side at 0 tries the next facing
        // side (150).
        GlyphCase{"TooNarrowThenWider", Join({Rect(0, 0, 10, 300), Rect(140, 0, 150, 300)}), 2.0, {{0, 150}},
                  {{0, 21}, {300, -20}}},
        // A sans-serif capital I: one vertical hint; 700 high gives ghosts.
        GlyphCase{"CapitalI", Rect(0, 0, 100, 700), 2.0, {{0, 100}}, {{0, 21}, {700, -20}}},
        // 150 high lies within the horizontal limits: a stem, no ghosts.
        GlyphCase{"LowBar", Rect(0, 0, 100, 150), 2.0, {{0, 100}}, {{0, 150}}},
        // Ratio 1.0: 150 / max(100, 120) = 1 passes... (The sloping top and
        // bottom, at 105 and -5, make a stem between the nodes at -10 and 100.)
        GlyphCase{"RatioPasses", {Move(150, -10), Line(150, 110), Line(0, 100), Line(0, 0)}, 1.0, {{0, 150}},
                  {{-10, 110}, {110, -20}}},
        // ...150 / 70 = 2 does not.
        GlyphCase{"RatioFails", Rect(0, 0, 150, 70), 1.0, {}, {{0, 70}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Autohint, HintsEveryMasterFromTheNodesFound)
{
    // Two masters: the stem found in master 1 takes each master's nodes.
    CGlyph g(2);
    const int xs[2][2] = {{100, 180}, {90, 260}};
    auto node = [&](uint16_t header, int i, int y) {
        NodeBuffer b;
        OutlineNode* n = b.Set(header, 2);
        for (int k = 0; k < 2; ++k) n->Point(0, k, 2) = ShortPoint(static_cast<int16_t>(xs[k][i]), static_cast<int16_t>(y));
        g.AppendNode(n);
    };
    node(NODE_MOVE, 0, 0);
    node(NODE_LINE, 1, 0);
    node(NODE_LINE, 1, 700);
    node(NODE_LINE, 0, 700);
    Autohint(g, 1, nullptr, 0, 1000, AutohintSettings());
    ASSERT_EQ(g.Hints()->Hints(HINT_AXIS_V).Count(), 1);
    EXPECT_EQ(g.Hints()->Hints(HINT_AXIS_V).Get(0, 0), HintPair(100, 80));
    EXPECT_EQ(g.Hints()->Hints(HINT_AXIS_V).Get(0, 1), HintPair(90, 170));
    // Master 9 is taken as the last master.
    CGlyph h(2);
    h.CopyNodes(g);
    Autohint(h, 9, nullptr, 0, 1000, AutohintSettings());
    EXPECT_EQ(h.Hints()->Hints(HINT_AXIS_V).Get(0, 1), HintPair(90, 170));
}

TEST(Autohint, CurvesGiveStemsAtTheirArms)
{
    // An O-like ring: the curves' arms at the extremes make the edges.
    CGlyph g;
    using testing::Curve;
    Build(g, {Move(0, 350), Curve({0, 550}, {150, 700}, {300, 700}), Curve({450, 700}, {600, 550}, {600, 350}),
              Curve({600, 150}, {450, 0}, {300, 0}), Curve({150, 0}, {0, 150}, {0, 350}),
              Move(100, 350), Curve({100, 180}, {180, 80}, {300, 80}), Curve({420, 80}, {500, 180}, {500, 350}),
              Curve({500, 520}, {420, 620}, {300, 620}), Curve({180, 620}, {100, 520}, {100, 350})});
    Autohint(g, 0, nullptr, 0, 1000, AutohintSettings());
    EXPECT_THAT(HintsOf(g, HINT_AXIS_V), ElementsAre(HintPair(0, 100), HintPair(500, 100)));
    EXPECT_THAT(HintsOf(g, HINT_AXIS_H), ElementsAre(HintPair(0, 80), HintPair(620, 80)));
}

TEST(Autohint, NodeLimitIsReported)
{
    // A rectangle whose bottom runs through many collinear nodes.
    auto build = [](CGlyph& g, int nodes) {
        std::vector<N> list{Move(0, 0)};
        for (int x = 1; x <= nodes - 3; ++x) list.push_back(Line(x, 0));
        list.push_back(Line(nodes - 3, 700));
        list.push_back(Line(0, 700));
        Build(g, list);
    };
    CGlyph atLimit, over, raised;
    build(atLimit, 1000);
    build(over, 1001);
    build(raised, 5000);
    EXPECT_EQ(Autohint(atLimit, 0, nullptr, 0, 1000, AutohintSettings()), AutohintResult::Hinted);
    EXPECT_THAT(HintsOf(atLimit, HINT_AXIS_H), ElementsAre(HintPair(0, 21), HintPair(700, -20)));
    EXPECT_EQ(Autohint(over, 0, nullptr, 0, 1000, AutohintSettings()), AutohintResult::TooManyNodes);
    EXPECT_EQ(over.Hints(), nullptr);
    AutohintSettings more;
    more.maxNodes = 5000;
    EXPECT_EQ(Autohint(raised, 0, nullptr, 0, 1000, more), AutohintResult::Hinted);
    EXPECT_THAT(HintsOf(raised, HINT_AXIS_H), ElementsAre(HintPair(0, 21), HintPair(700, -20)));
}

TEST(Autohint, EmptyGlyphOnlyLosesItsHintsWhenAsked)
{
    CGlyph g;
    SetHints(g, HINT_AXIS_H, {{0, 50}});
    g.Hints()->EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    EXPECT_EQ(Autohint(g, 0, nullptr, 0, 1000, AutohintSettings()), AutohintResult::NoNodes);
    EXPECT_THAT(HintsOf(g, HINT_AXIS_H), ElementsAre(HintPair(0, 50)));
    AutohintSettings remove;
    remove.removeHints = 1;
    EXPECT_EQ(Autohint(g, 0, nullptr, 0, 1000, remove), AutohintResult::NoNodes);
    EXPECT_THAT(HintsOf(g, HINT_AXIS_H), IsEmpty());
    EXPECT_EQ(g.Hints()->Links(HINT_AXIS_V)->Count(), 1);
}

TEST(Autohint, ExistingHintsAndLinksCountBeyondAThousandRows)
{
    // 1500 hints far above the glyph; hint 1400 has an edge at the glyph's
    // bottom, so no ghost goes there.
    CGlyph g;
    Build(g, Rect(0, 0, 100, 700));
    std::vector<HintPair> rows;
    for (int i = 0; i < 1500; ++i) rows.push_back(HintPair(static_cast<int16_t>(2000 + 20 * i), 10));
    rows[1400] = HintPair(0, 30);
    SetHints(g, HINT_AXIS_H, rows);
    Autohint(g, 0, nullptr, 0, 1000, AutohintSettings());
    std::vector<HintPair> expected = rows;
    expected.push_back(HintPair(700, -20));
    EXPECT_THAT(HintsOf(g, HINT_AXIS_H), ElementsAreArray(expected));
}

TEST(Autohint, OverlappingNewHintsGetGroups)
{
    // An E-like glyph whose middle bar sits against the bottom bar: the
    // bar stems and the ghost hints overlap and are put into groups.
    CGlyph g;
    Build(g, {Move(0, 0), Line(400, 0), Line(400, 80), Line(100, 80), Line(100, 120), Line(350, 120), Line(350, 200),
              Line(100, 200), Line(100, 620), Line(400, 620), Line(400, 700), Line(0, 700)});
    Autohint(g, 0, nullptr, 0, 1000, AutohintSettings());
    EXPECT_EQ(g.HasOverlappingHints(), 0);
    EXPECT_THAT(HintsOf(g, HINT_AXIS_V), ElementsAre(HintPair(0, 100)));
}

}  // namespace
}  // namespace morvane
