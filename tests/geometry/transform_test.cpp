/*
 * Checks the outline transformations from single points up to whole glyphs: rounding of one mapped
 * point, shifts and scales of a master with its hints, guides and metrics, moves of selected
 * nodes, and the smooth marks found at nodes. The glyph tests build a fresh fixture, transform it
 * and compare with literal numbers or with a second, untouched fixture. The refusal tests feed one
 * shared list of operations a small amount and then one that leaves the 16-bit range. The literals
 * are worked out from the fixture coordinates, so changing a fixture means recomputing them in
 * several tests.
 */
#include "geometry/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/printers.h"
#include "model/errors.h"
#include "model/glyph_helpers.h"
#include "model/mastercontext.h"
#include "model/viewflags.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::AddSquare;
using testing::Nodes;
using testing::Pos;
using testing::RecordBytes;

constexpr double kPi = 3.14159265358979323846;

// --- Point transformations ---------------------------------------------------------------

TEST(PointTransform, Examples)
{
    // The meaning of p and q depends on the function: factors per axis for scaling, sine and
    // cosine for rotating and slanting. MovePoint takes its offset from the pivot instead, so
    // (100, 100) with pivot (-5, 12) gives (95, 112) and the 7 and 9 have no effect.
    struct Case {
        const char* name;
        PointTransform f;
        double p, q;
        IntPoint pivot, in, out;
    };
    // The cosine of this kPi / 2 is a tiny non-zero double, so the rotation rows also need the
    // rounding to absorb that residue.
    const double s90 = std::sin(kPi / 2), c90 = std::cos(kPi / 2);
    // Exact halves round down on both sides of the pivot: 100 + 101 * 0.5 = 150.5 gives 150, and
    // 100 - 101 * 0.5 = 49.5 gives 49. Slanting subtracts height times p / q, so a point 100 above
    // the pivot goes 100 to the left at 45 degrees, while a point at pivot height stays.
    const Case cases[] = {
        {"scale half up", ScalePoint, 0.5, 0.5, {100, 100}, {201, 100}, {150, 100}},
        {"scale half down", ScalePoint, 0.5, 0.5, {100, 100}, {-1, 100}, {49, 100}},
        {"scale per axis", ScalePoint, 2.0, -1.0, {10, 10}, {20, 30}, {30, -10}},
        {"move", MovePoint, 7.0, 9.0, {-5, 12}, {100, 100}, {95, 112}},
        {"rotate 90", RotatePoint, s90, c90, {10, 20}, {20, 20}, {10, 30}},
        {"rotate -90", RotatePoint, -s90, c90, {10, 20}, {20, 20}, {10, 10}},
        {"slant 45", SlantPoint, std::sqrt(0.5), std::sqrt(0.5), {0, 100}, {0, 200}, {-100, 200}},
        {"slant at pivot height", SlantPoint, 0.5, 0.8, {0, 100}, {40, 100}, {40, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(c.in, c.p, c.q, c.pivot), c.out) << c.name;
}

TEST(PointTransform, SlantKeepsTheCosineAwayFromZero)
{
    // 0 < |q| < 0.1 acts as |q| = 0.1 with p = +-0.9 (the sign of p).
    struct Case {
        double p, q, asP, asQ;
    };
    // The last row lies just under the limit and shows that the size of p is replaced too, not
    // just that of q: 0.3 becomes 0.9.
    const Case cases[] = {{0.99875, 0.05, 0.9, 0.1},
                          {-0.99875, 0.05, -0.9, 0.1},
                          {0.99875, -0.05, 0.9, -0.1},
                          {-0.99875, -0.05, -0.9, -0.1},
                          {0.3, 0.0999, 0.9, 0.1}};
    // Both sides are computed by SlantPoint, so this proves that the two parameter pairs act
    // alike. The input points lie above and below the pivot height of 4, which covers offsets of
    // either sign.
    for (const Case& c : cases)
        for (IntPoint in : {IntPoint(0, 100), IntPoint(50, -333), IntPoint(-7, 1)})
            EXPECT_EQ(SlantPoint(in, c.p, c.q, IntPoint(3, 4)), SlantPoint(in, c.asP, c.asQ, IntPoint(3, 4)))
                << c.p << " " << c.q;
    // The largest slant is 9 units per unit of height.
    EXPECT_EQ(SlantPoint(IntPoint(0, 10), 1.0, 0.01, IntPoint()), IntPoint(-90, 10));
}

TEST(PointTransform, SlantRoundsTheMovedXNotTheOffset)
{
    // The corners of the box 0,0-100,101 slanted by tan -0.5 about its
    // centre's height 50: an offset of an exact half rounds with the x it
    // is added to, ceil(v - 0.5), as every transformation rounds.
    struct Case {
        IntPoint in, out;
    };
    // With p / q = -0.5 the new x is x + (y - 50) / 2, so (100, 101) gives 125.5 and then 125.
    // Rounding the subtracted offset of -25.5 by itself would give -26 and a result of 126.
    const Case cases[] = {{{100, 101}, {125, 101}}, {{0, 101}, {25, 101}},   {{100, 0}, {75, 0}},
                          {{0, 0}, {-25, 0}},       {{100, 50}, {100, 50}}, {{-100, 101}, {-75, 101}}};
    for (const Case& c : cases)
        EXPECT_EQ(SlantPoint(c.in, -0.5, 1.0, IntPoint(50, 50)), c.out) << c.in.x << "," << c.in.y;
}

// --- Glyphs ----------------------------------------------------------------------------------

// Two masters: a contour with a line and a curve, hints, guides, a
// component, kerning, a background rectangle and a reference outline.
std::unique_ptr<CGlyph> TwoMasterGlyph()
{
    // The argument is the number of masters. The node, hint and guide values below are therefore
    // given in pairs, master 0 first, and the two masters differ so that a mix-up shows.
    auto g = std::make_unique<CGlyph>(2);
    AddNode(*g, NODE_MOVE, {{10, 0}, {20, 0}});
    AddNode(*g, NODE_LINE, {{300, 0}, {310, 0}});
    // The list runs point by point and, within a point, master by master: the end (300, 400) /
    // (310, 410), then the first control point, then the second. Point(j, k, 2) reads it back with
    // j as the point and k as the master.
    AddNode(*g, NODE_CURVE, {{300, 400}, {310, 410}, {400, 100}, {410, 110}, {400, 300}, {410, 310}});
    g->SetAdvance(0, ShortPoint(500, 0));
    g->SetAdvance(1, ShortPoint(600, 20));
    CHintSet& h = g->EnsureHints();
    // Each array is one hint, with its position and width for master 0 and then for master 1.
    const HintPair hh[2] = {{0, 50}, {10, 60}}, vh[2] = {{10, 80}, {20, 90}};
    h.Hints(HINT_AXIS_H).Append(hh, 1);
    h.Hints(HINT_AXIS_V).Append(vh, 1);
    CGuideSet& guides = g->EnsureGuides();
    // The second number is the slope in units of 1/10000, so 1000 leans by 0.1 per unit and 2000
    // by 0.2.
    const HintPair gh[2] = {{700, 0}, {710, 2000}}, gv[2] = {{50, 1000}, {60, 1000}};
    guides.Guides(HINT_AXIS_H).Append(gh, 1);
    guides.Guides(HINT_AXIS_V).Append(gv, 1);
    CGlyphComponent c;
    c.glyphIndex = 0;
    c.offsets[0] = ShortPoint(5, 6);
    c.offsets[1] = ShortPoint(7, 8);
    g->EnsureComponents().AppendValue(c);
    // The third argument is the master: partner 3 has -40 in master 0 and 30 in master 1, and the
    // value for partner 5 is set in master 1.
    g->SetKernValue(3, -40, 0, 1);
    g->SetKernValue(3, 30, 1, 0);
    g->SetKernValue(5, 11, 1, 1);
    g->BackgroundRect() = ShortBox{0, 0, 100, 50};
    // The reference outline has a single master even though the glyph has two, so it cannot follow
    // one master of the glyph.
    auto reference = std::make_unique<COutline>(1);
    AddSquare(*reference, 0, 0);
    g->SetReferenceOutline(std::move(reference));
    return g;
}

// Entry 0 is the one entry that TwoMasterGlyph appends per axis. The glyph must have a hint set,
// because the result of Hints() is dereferenced straight away; GuideAt needs a guide set in the
// same way.
HintPair HintAt(const CGlyph& g, int32_t axis, int32_t master) { return g.Hints()->Hints(axis).Get(0, master); }
HintPair GuideAt(const CGlyph& g, int32_t axis, int32_t master) { return g.Guides()->Guides(axis).Get(0, master); }

TEST(ShiftMasters, OneMasterOrAll)
{
    // A master of -1 stands for both masters, and 1 moves the second alone, so master 0 has to
    // stay where it was.
    for (int32_t master : {-1, 1}) {
        auto g = TwoMasterGlyph();
        // The baseline is a second fixture built the same way, which makes each expectation a
        // difference from the starting value.
        auto before = TwoMasterGlyph();
        ASSERT_EQ(ShiftMasters(*g, master, ShortPoint(5, -3)), 0);
        for (int32_t k = 0; k < 2; ++k) {
            const bool moved = master < 0 || k == master;
            const int16_t dx = moved ? 5 : 0, dy = moved ? -3 : 0;
            // The three nodes are those of the fixture. The inner loop goes over PointCount, so
            // the control points of the curve are checked along with the nodes.
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < g->NodeAt(i)->PointCount(); ++j) {
                    const ShortPoint was = before->NodeAt(i)->Point(j, k, 2);
                    EXPECT_EQ(g->NodeAt(i)->Point(j, k, 2), ShortPoint(was.x + dx, was.y + dy)) << master << k << i << j;
                }
            const ShortPoint offset = before->Components()->Get(0).offsets[k];
            EXPECT_EQ(g->Components()->Get(0).offsets[k], ShortPoint(offset.x + dx, offset.y + dy));
            // Horizontal hints are positions in y and follow dy, vertical ones are positions in x
            // and follow dx.
            EXPECT_EQ(HintAt(*g, HINT_AXIS_H, k).position, HintAt(*before, HINT_AXIS_H, k).position + dy);
            EXPECT_EQ(HintAt(*g, HINT_AXIS_V, k).position, HintAt(*before, HINT_AXIS_V, k).position + dx);
        }
        // The background and the reference outline move whatever the master.
        EXPECT_EQ(g->BackgroundRect(), (ShortBox{5, -3, 105, 47}));
        // Node 2 of the square starts at (100, 100), and the shift by (5, -3) takes it to (105,
        // 97).
        EXPECT_EQ(Pos(*g->ReferenceOutline(), 2), ShortPoint(105, 97));
    }
}

TEST(ShiftMasters, AlongXKeepsTheKeptTrueTypePointsMovedWithTheOutline)
{
    // A glyph with the kept points of a simple TrueType glyph at 2048 units
    // per em for a font of 1000: a move of 10 units moves them 20 (20.48).
    const auto withKept = [](int16_t contours) {
        auto g = std::make_unique<CGlyph>(1);
        AddSquare(*g, 0, 0);
        testing::KeepTriangle(*g, 100, 300, contours);
        return g;
    };
    auto g = withKept(1);
    // The last argument is the ratio of the kept data's units to the font's. The shift is rounded
    // once, 10 * 2.048 = 20.48 to 20, and that whole number is added to the points, the box and
    // the side bearing alike, so they stay consistent with each other.
    ASSERT_EQ(ShiftMastersAlongX(*g, 0, 10, 2.048), 0);
    EXPECT_EQ(Pos(*g, 0).x, 10);
    ASSERT_NE(g->TTData(), nullptr);
    const CGlyphTTData& tt = *g->TTData();
    EXPECT_EQ(tt.points[0].x, 120);
    EXPECT_EQ(tt.points[1].x, 220);
    EXPECT_EQ(tt.points[1].y, 300);
    EXPECT_EQ(tt.box.xMin, 120);
    EXPECT_EQ(tt.box.xMax, 320);
    EXPECT_EQ(tt.leftSideBearing, 120);
    // The instructions survive because the points they act on have kept their shape and order.
    EXPECT_EQ(tt.instructions.size(), 2u);

    // A composite's records, a glyph of two masters and a move out of the
    // 16-bit range drop the kept data, as any other move does.
    auto composite = withKept(-1);
    ASSERT_EQ(ShiftMastersAlongX(*composite, 0, 10, 2.048), 0);
    EXPECT_EQ(composite->TTData(), nullptr);
    auto masters = TwoMasterGlyph();
    // A contour count of 1 makes these the data of a simple glyph, which leaves the second master
    // as the reason they are dropped.
    masters->EnsureTTData().contourCount = 1;
    ASSERT_EQ(ShiftMastersAlongX(*masters, -1, 10, 2.048), 0);
    EXPECT_EQ(masters->TTData(), nullptr);
    auto far = withKept(1);
    // 100 * 2.048 rounds to 205, and 32700 + 205 = 32905 is above 32767. The outline itself ends
    // at 200 and is in range, so the shift still succeeds and just the kept data go.
    far->TTData()->points[2].x = 32700;
    ASSERT_EQ(ShiftMastersAlongX(*far, 0, 100, 2.048), 0);
    EXPECT_EQ(far->TTData(), nullptr);
}

TEST(ShiftMasters, GuidesKeepPassingThroughTheSamePoints)
{
    auto g = TwoMasterGlyph();
    // Up by 100: the vertical guide of slope 1000 (0.1 per unit) moves by -10.
    ASSERT_EQ(ShiftMasters(*g, 0, ShortPoint(0, 100)), 0);
    // The stored position is where the guide crosses zero on the other axis. The line x = 50 + 0.1
    // * y raised by 100 is x = 50 + 0.1 * (y - 100), which crosses at 40, with the slope
    // unchanged.
    EXPECT_EQ(GuideAt(*g, HINT_AXIS_V, 0), HintPair(40, 1000));
    EXPECT_EQ(GuideAt(*g, HINT_AXIS_H, 0), HintPair(800, 0));
    // Right by 50: the horizontal guide of slope 2000 moves by -10 as well as along.
    ASSERT_EQ(ShiftMasters(*g, 1, ShortPoint(50, 0)), 0);
    // Master 1 was not touched by the first shift and still starts from the fixture values: 710 -
    // 50 * 0.2 = 700.
    EXPECT_EQ(GuideAt(*g, HINT_AXIS_H, 1), HintPair(700, 2000));
    EXPECT_EQ(GuideAt(*g, HINT_AXIS_V, 1), HintPair(110, 1000));
}

TEST(TransformMaster, ScaleWithMetricsScalesAdvanceAndKerning)
{
    auto g = TwoMasterGlyph();
    // Factors, pivot and flags follow the glyph and the master. With TRANSFORM_METRICS the advance
    // and the kerning of this master are scaled too, 30 to 60 and 11 to 22, while the values of
    // master 0 keep their size.
    ASSERT_EQ(ScaleMaster(*g, 1, 2.0, 2.0, ShortPoint(0, 0), TRANSFORM_METRICS), 0);
    EXPECT_EQ(g->Advance(1), ShortPoint(1200, 40));
    EXPECT_EQ(g->Advance(0), ShortPoint(500, 0));
    EXPECT_EQ(g->KernValueAt(g->FindKernPair(3), 1), 60);
    EXPECT_EQ(g->KernValueAt(g->FindKernPair(5), 1), 22);
    EXPECT_EQ(g->KernValueAt(g->FindKernPair(3), 0), -40);
    EXPECT_EQ(Pos(*g, 2, 1), ShortPoint(620, 820));
    EXPECT_EQ(Pos(*g, 2, 0), ShortPoint(300, 400));
}

TEST(TransformMaster, MetricsKeepTheOriginWhateverThePivot)
{
    auto aboutOrigin = TwoMasterGlyph();
    auto aboutPivot = TwoMasterGlyph();
    const uint32_t flags = TRANSFORM_METRICS | TRANSFORM_HINTS | TRANSFORM_GUIDES;
    ASSERT_EQ(ScaleMaster(*aboutOrigin, 0, 2.0, 2.0, ShortPoint(0, 0), flags), 0);
    // Scaling by 2 about (100, 50) alone would take x to 2x - 100 and the origin to (-100, -50).
    // With the metrics flag the outline is brought back by that amount, so node 2 ends at (600,
    // 800) for either pivot. Without this the outline would shift against its advance.
    ASSERT_EQ(ScaleMaster(*aboutPivot, 0, 2.0, 2.0, ShortPoint(100, 50), flags), 0);
    EXPECT_EQ(Nodes(*aboutPivot), Nodes(*aboutOrigin));
    EXPECT_EQ(aboutPivot->Advance(0), aboutOrigin->Advance(0));
    EXPECT_EQ(HintAt(*aboutPivot, HINT_AXIS_H, 0), HintAt(*aboutOrigin, HINT_AXIS_H, 0));
    EXPECT_EQ(HintAt(*aboutPivot, HINT_AXIS_V, 0), HintAt(*aboutOrigin, HINT_AXIS_V, 0));
    EXPECT_EQ(GuideAt(*aboutPivot, HINT_AXIS_H, 0), GuideAt(*aboutOrigin, HINT_AXIS_H, 0));
    EXPECT_EQ(aboutPivot->Components()->Get(0).offsets[0], aboutOrigin->Components()->Get(0).offsets[0]);
}

TEST(TransformMaster, HintsAndGuidesOnlyWithTheirFlags)
{
    struct Case {
        uint32_t flags;
        HintPair hHint, vHint, hGuide, vGuide;
    };
    // Scale 2 about (0, 0) in master 0: hint (0, 50) / (10, 80), guides 700 / 50.
    const Case cases[] = {
        {0, {0, 50}, {10, 80}, {700, 0}, {50, 1000}},
        {TRANSFORM_HINTS, {0, 100}, {20, 160}, {700, 0}, {50, 1000}},
        {TRANSFORM_GUIDES, {0, 50}, {10, 80}, {1400, 0}, {100, 1000}},
    };
    for (const Case& c : cases) {
        auto g = TwoMasterGlyph();
        ASSERT_EQ(ScaleMaster(*g, 0, 2.0, 2.0, ShortPoint(0, 0), c.flags), 0);
        EXPECT_EQ(HintAt(*g, HINT_AXIS_H, 0), c.hHint) << c.flags;
        EXPECT_EQ(HintAt(*g, HINT_AXIS_V, 0), c.vHint) << c.flags;
        EXPECT_EQ(GuideAt(*g, HINT_AXIS_H, 0), c.hGuide) << c.flags;
        EXPECT_EQ(GuideAt(*g, HINT_AXIS_V, 0), c.vGuide) << c.flags;
        // The component offset doubles in each row, so it goes with the points and depends on
        // neither flag.
        EXPECT_EQ(g->Components()->Get(0).offsets[0], ShortPoint(10, 12)) << c.flags;
    }
}

// --- Selection ---------------------------------------------------------------------------------

// MOVE (0,0), LINE (100,0), CURVE (100,100) c1 (120,30) c2 (120,70), LINE (0,100).
std::unique_ptr<CGlyph> LineCurveLine(const std::vector<int32_t>& selected)
{
    auto g = std::make_unique<CGlyph>();
    AddNode(*g, NODE_MOVE, {{0, 0}});
    AddNode(*g, NODE_LINE, {{100, 0}});
    AddNode(*g, NODE_CURVE, {{100, 100}, {120, 30}, {120, 70}});
    AddNode(*g, NODE_LINE, {{0, 100}});
    // Selection is a bit in the node header, set next to the node type, so it has to be or-ed in
    // and not assigned.
    for (int32_t i : selected) g->NodeAt(i)->header |= NODE_SELECTED;
    return g;
}

// Reads node 2, the curve of LineCurveLine, in the order in which the cases list it: end, first
// control point, second control point.
std::vector<ShortPoint> CurvePoints(const CGlyph& g)
{
    const OutlineNode* n = g.NodeAt(2);
    return {n->Point(0, 0, 1), n->Point(1, 0, 1), n->Point(2, 0, 1)};
}

TEST(MoveSelectedNodes, ControlPointsGoWithTheirSegmentEnds)
{
    struct Case {
        std::vector<int32_t> selected;
        std::vector<ShortPoint> curve;  // end, c1, c2 after moving by (5, 7)
    };
    // A curve's first control point moves with the node before it, its second with its own end.
    // Hence selecting 1 and 2 moves the whole curve, and selecting 3, the node after it, moves
    // none of its points.
    const Case cases[] = {
        // The curve node alone: its first control point belongs to node 1 and stays.
        {{2}, {{105, 107}, {120, 30}, {125, 77}}},
        // Node 1 alone: the unselected curve after it takes its first control point along.
        {{1}, {{100, 100}, {125, 37}, {120, 70}}},
        {{1, 2}, {{105, 107}, {125, 37}, {125, 77}}},
        {{3}, {{100, 100}, {120, 30}, {120, 70}}},
    };
    for (const Case& c : cases) {
        auto g = LineCurveLine(c.selected);
        CMasterContext context;
        ASSERT_EQ(MoveSelectedNodes(*g, context, ShortPoint(5, 7)), 0);
        EXPECT_EQ(CurvePoints(*g), c.curve) << ::testing::PrintToString(c.selected);
    }
}

TEST(MoveSelectedNodes, BoundsCoverOldAndNewPositions)
{
    auto g = LineCurveLine({1});
    CMasterContext context;
    ASSERT_EQ(MoveSelectedNodes(*g, context, ShortPoint(0, -50)), 0);
    // Node 1 from (100, 0) to (100, -50), with the nodes on either side.
    const ShortBox& b = context.Bounds();
    EXPECT_LE(b.yMin, -50);
    EXPECT_GE(b.yMax, 100);
    EXPECT_LE(b.xMin, 0);
    EXPECT_GE(b.xMax, 120);
}

TEST(MoveSelectedNodes, BlendedViewMovesNothing)
{
    // Each node is selected, so an empty selection cannot be why the outline stays as it is.
    auto g = LineCurveLine({0, 1, 2, 3});
    const auto before = Nodes(*g);
    WeightVector w;
    CMasterContext context;
    // Master -1 together with weights stands for a blend of masters, which has no stored points of
    // its own to move. The call reports success and changes nothing. The context holds a pointer
    // to w, so w has to outlive it.
    context.masterIndex = -1;
    context.weights = &w;
    EXPECT_EQ(MoveSelectedNodes(*g, context, ShortPoint(5, 5)), 0);
    EXPECT_EQ(Nodes(*g), before);
}

TEST(TransformSelection, SelectedOrAllOfTheContextsMaster)
{
    auto g = std::make_unique<CGlyph>(2);
    AddNode(*g, NODE_MOVE, {{0, 0}, {1, 1}});
    AddNode(*g, NODE_LINE, {{100, 0}, {101, 1}});
    AddNode(*g, NODE_CURVE, {{100, 100}, {101, 101}, {120, 30}, {121, 31}, {120, 70}, {121, 71}});
    g->NodeAt(1)->header |= NODE_SELECTED;

    // Without a context master 0; only node 1 and the curve's first control point.
    ASSERT_EQ(ScaleSelection(*g, nullptr, 2.0, 3.0, ShortPoint(0, 0), false), 0);
    EXPECT_EQ(Pos(*g, 1, 0), ShortPoint(200, 0));
    EXPECT_EQ(g->NodeAt(2)->Point(1, 0, 2), ShortPoint(240, 90));
    EXPECT_EQ(g->NodeAt(2)->Point(2, 0, 2), ShortPoint(120, 70));
    EXPECT_EQ(Pos(*g, 1, 1), ShortPoint(101, 1));

    CMasterContext context;
    context.masterIndex = 1;
    // A move carries its offset in the place of the pivot, and the two zeros before it fill the
    // unused p and q. With true the selection mark on node 1 makes no difference.
    ASSERT_EQ(MoveSelection(*g, &context, 0, 0, ShortPoint(-1, -1), true), 0);
    EXPECT_EQ(Pos(*g, 0, 1), ShortPoint(0, 0));
    EXPECT_EQ(g->NodeAt(2)->Point(2, 1, 2), ShortPoint(120, 70));
    // The old points of master 1 span (1, 1) to (121, 101) and the new ones (0, 0) to (120, 100).
    // The bounds are the union of the two.
    EXPECT_EQ(context.Bounds(), (ShortBox{0, 0, 121, 101}));
}

// --- Refusals and kept TrueType data ------------------------------------------------------------

struct Operation {
    const char* name;
    std::function<int32_t(CGlyph&)> run;
};

// Each operation moves the node at (300, 400) of master 0 (selected) by a
// factor or offset that keeps it in range; `far` does the same out of range.
std::vector<Operation> MovingOperations(bool far)
{
    // 300 + 32700 = 33000 and 400 + 32700 = 33100 both exceed 32767.
    const int16_t d = far ? 32700 : 10;
    // A factor of 100 takes the y of 400 to 40000, while the x of 300 stays in range at 30000, so
    // one coordinate out of range has to be enough for a refusal.
    const double s = far ? 100.0 : 1.5;
    // The lambdas capture d and s by value, because they are called after this function has
    // returned.
    return {
        {"ShiftMasters", [=](CGlyph& g) { return ShiftMasters(g, 0, ShortPoint(0, d)); }},
        {"ShiftMasters all", [=](CGlyph& g) { return ShiftMasters(g, -1, ShortPoint(d, 0)); }},
        {"TransformMaster", [=](CGlyph& g) { return ScaleMaster(g, 0, s, s, ShortPoint(0, 0), 0); }},
        {"TransformMaster metrics",
         [=](CGlyph& g) { return ScaleMaster(g, 0, s, s, ShortPoint(0, 0), TRANSFORM_METRICS); }},
        {"MoveSelectedNodes",
         [=](CGlyph& g) {
             CMasterContext context;
             return MoveSelectedNodes(g, context, ShortPoint(d, d));
         }},
        {"ScaleSelection", [=](CGlyph& g) { return ScaleSelection(g, nullptr, s, s, ShortPoint(0, 0), false); }},
        {"RotateSelection", [=](CGlyph& g) { return RotateSelection(g, nullptr, 1.0, 0.0, ShortPoint(-d, 0), false); }},
        {"MoveSelection", [=](CGlyph& g) { return MoveSelection(g, nullptr, 0, 0, ShortPoint(d, -d), true); }},
    };
}

std::unique_ptr<CGlyph> GlyphWithKeptData()
{
    auto g = TwoMasterGlyph();
    // The selection operations need a selected node; node 2 is the one at (300, 400) for which the
    // amounts are chosen.
    g->NodeAt(2)->header |= NODE_SELECTED;
    g->EnsureTTData().advanceWidth = 500;
    const uint8_t commands[] = {1, 2};
    g->SetHintCommands(commands, 2);
    return g;
}

TEST(Transformations, MovingPointsDropsTheKeptTrueTypeData)
{
    for (const Operation& op : MovingOperations(false)) {
        auto g = GlyphWithKeptData();
        ASSERT_EQ(op.run(*g), 0) << op.name;
        EXPECT_FALSE(g->HasContent(GLYPH_HAS_TT_DATA | GLYPH_HAS_HINT_COMMANDS)) << op.name;
    }
    // Nothing selected, nothing moved: the data stay.
    auto g = GlyphWithKeptData();
    // The glyph still has its kept data here. An empty selection is no error: the call returns 0
    // without taking the path that drops them.
    g->DeselectAllNodes();
    ASSERT_EQ(ScaleSelection(*g, nullptr, 2.0, 2.0, ShortPoint(), false), 0);
    EXPECT_TRUE(g->HasContent(GLYPH_HAS_TT_DATA));
}

TEST(Transformations, ResultsOutsideTheShortRangeAreRefused)
{
    for (const Operation& op : MovingOperations(true)) {
        auto g = GlyphWithKeptData();
        // The whole record is compared, not just the points. A refused operation must leave the
        // glyph as it was, so the results have to be checked before the first one is stored.
        const std::vector<uint8_t> before = RecordBytes(*g);
        EXPECT_EQ(op.run(*g), GEOM_ERR_COORD_RANGE) << op.name;
        EXPECT_EQ(RecordBytes(*g), before) << op.name;
        EXPECT_TRUE(g->HasContent(GLYPH_HAS_TT_DATA)) << op.name;
    }
}

TEST(Transformations, EveryStoredValueIsChecked)
{
    // The points stay in range; a hint, a guide, the background, a kerning
    // value or the advance would not.
    struct Case {
        const char* name;
        std::function<void(CGlyph&)> prepare;
        std::function<int32_t(CGlyph&)> run;
    };
    // Each row puts one value near the limit: 20000 * 2 = 40000 for the width, kerning and
    // advance, and 30000 + 5000 = 35000 for the guide and the background. In the slope row the
    // position crosses the lower limit, -30000 - 1000 * 3.2 = -33200. The background row shifts
    // master 1 and is refused all the same, as the background moves with either master.
    const Case cases[] = {
        {"hint width", [](CGlyph& g) { g.Hints()->Hints(HINT_AXIS_H).Get(0, 0) = HintPair(0, 20000); },
         [](CGlyph& g) { return ScaleMaster(g, 0, 2.0, 2.0, ShortPoint(), TRANSFORM_HINTS); }},
        {"guide", [](CGlyph& g) { g.Guides()->Guides(HINT_AXIS_V).Get(0, 0) = HintPair(30000, 0); },
         [](CGlyph& g) { return ShiftMasters(g, 0, ShortPoint(5000, 0)); }},
        {"guide slope", [](CGlyph& g) { g.Guides()->Guides(HINT_AXIS_V).Get(0, 0) = HintPair(-30000, 32000); },
         [](CGlyph& g) { return ShiftMasters(g, 0, ShortPoint(0, 1000)); }},
        {"background",
         [](CGlyph& g) {
             g.BackgroundRect() = ShortBox{0, 0, 30000, 10};
         },
         [](CGlyph& g) { return ShiftMasters(g, 1, ShortPoint(5000, 0)); }},
        {"kerning", [](CGlyph& g) { g.SetKernValue(9, 20000, 0, 0); },
         [](CGlyph& g) { return ScaleMaster(g, 0, 2.0, 2.0, ShortPoint(), TRANSFORM_METRICS); }},
        {"advance", [](CGlyph& g) { g.SetAdvance(0, ShortPoint(20000, 0)); },
         [](CGlyph& g) { return ScaleMaster(g, 0, 2.0, 2.0, ShortPoint(), TRANSFORM_METRICS); }},
    };
    for (const Case& c : cases) {
        auto g = TwoMasterGlyph();
        c.prepare(*g);
        // The bytes are taken after prepare, so its own change does not count as a difference.
        const std::vector<uint8_t> before = RecordBytes(*g);
        EXPECT_EQ(c.run(*g), GEOM_ERR_COORD_RANGE) << c.name;
        EXPECT_EQ(RecordBytes(*g), before) << c.name;
    }
}

TEST(Transformations, FarPivotWithMetricsIsJudgedByTheResult)
{
    // The transformed origin lies far outside the 16-bit range, but the
    // outline brought back to it does not.
    auto g = TwoMasterGlyph();
    // With these parts gone the outcome rests on the points, the hints and the metrics.
    g->DeleteGuides();
    g->DeleteComponents();
    g->BackgroundRect().SetEmpty();
    g->DeleteReferenceOutline();
    // Scaling by 3 about 30000 takes x to 3x - 60000 and the origin to -60000. Adding 60000 back
    // leaves 3x, so (300, 400) ends at (900, 1200). A range check on the values in between would
    // refuse this call wrongly.
    ASSERT_EQ(ScaleMaster(*g, 0, 3.0, 3.0, ShortPoint(30000, 30000), TRANSFORM_METRICS | TRANSFORM_HINTS), 0);
    EXPECT_EQ(Pos(*g, 2, 0), ShortPoint(900, 1200));
    EXPECT_EQ(g->Advance(0), ShortPoint(1500, 0));
}

// --- Smooth nodes ------------------------------------------------------------------------------

TEST(DetectSmoothNodes, ConnectionMarks)
{
    struct Case {
        const char* name;
        std::function<void(CGlyph&)> build;
        int32_t node;
        uint16_t mark;
    };
    // A line into a curve, then the curve into a second curve through a node
    // at (200, 100), then a line back.
    auto curves = [](ShortPoint c2, ShortPoint c1next) {
        return [=](CGlyph& g) {
            AddNode(g, NODE_MOVE, {{0, 0}});
            AddNode(g, NODE_CURVE, {{200, 100}, {50, 0}, c2});
            AddNode(g, NODE_CURVE, {{400, 0}, c1next, {400, 50}});
            AddNode(g, NODE_LINE, {{400, -100}});
        };
    };
    // Collinear handles that go on in the same direction join smoothly: (150, 75) to (200, 100) to
    // (250, 125) runs (50, 25) twice. Between two curves, level or upright handles give NODE_FIXED
    // instead of NODE_SMOOTH; where a line meets a curve the mark is NODE_SMOOTH even on an axis.
    const Case cases[] = {
        {"level handles: fixed", curves({150, 100}, {250, 100}), 1, NODE_FIXED},
        {"upright handles: fixed", curves({200, 50}, {200, 150}), 1, NODE_FIXED},
        {"slanted collinear handles: smooth", curves({150, 75}, {250, 125}), 1, NODE_SMOOTH},
        {"retracted handle: sharp", curves({200, 100}, {250, 125}), 1, NODE_SHARP},
        {"level handle, retracted other: fixed", curves({150, 100}, {200, 100}), 1, NODE_FIXED},
        {"corner: sharp", curves({150, 100}, {250, 50}), 1, NODE_SHARP},
        // A handle pointing back along the arriving direction is a cusp.
        {"cusp with level handles: sharp", curves({150, 100}, {120, 100}), 1, NODE_SHARP},
        {"cusp with slanted handles: sharp", curves({150, 75}, {100, 50}), 1, NODE_SHARP},
        {"curve into line: smooth", curves({150, 100}, {250, 100}), 2, NODE_SMOOTH},
        {"line into curve: smooth",
         [](CGlyph& g) {
             AddNode(g, NODE_MOVE, {{0, 0}});
             AddNode(g, NODE_LINE, {{100, 0}});
             AddNode(g, NODE_CURVE, {{200, 100}, {150, 0}, {200, 50}});
         },
         1, NODE_SMOOTH},
        {"line into curve turning back: sharp",
         [](CGlyph& g) {
             // The line arrives with direction (100, 0) and the handle leaves with (-50, 0). They
             // lie on one line but point opposite ways, so being collinear is not enough.
             AddNode(g, NODE_MOVE, {{0, 0}});
             AddNode(g, NODE_LINE, {{100, 0}});
             AddNode(g, NODE_CURVE, {{200, 100}, {50, 0}, {200, 50}});
         },
         1, NODE_SHARP},
        {"curve closing the contour: smooth",
         [](CGlyph& g) {
             // The closing line back to the start is implied. The handle (0, 150) arrives at (0,
             // 100) going down, and the line to (0, 0) goes on downwards.
             AddNode(g, NODE_MOVE, {{0, 0}});
             AddNode(g, NODE_LINE, {{100, 0}});
             AddNode(g, NODE_CURVE, {{0, 100}, {150, 50}, {0, 150}});
         },
         2, NODE_SMOOTH},
        {"start after the closing line into a curve: smooth",
         [](CGlyph& g) {
             // The start node has no segment of its own arriving at it, so its direction comes
             // from the closing line, here from (-100, 0) to (0, 0).
             AddNode(g, NODE_MOVE, {{0, 0}});
             AddNode(g, NODE_CURVE, {{100, 100}, {100, 0}, {100, 50}});
             AddNode(g, NODE_LINE, {{-100, 0}});
         },
         0, NODE_SMOOTH},
        {"start where the closing line turns back: sharp",
         [](CGlyph& g) {
             AddNode(g, NODE_MOVE, {{0, 0}});
             AddNode(g, NODE_CURVE, {{100, 100}, {-50, 0}, {100, 50}});
             AddNode(g, NODE_LINE, {{-100, 0}});
         },
         0, NODE_SHARP},
        {"lines: no mark",
         [](CGlyph& g) {
             // The nodes start out with marks, so this row passes only if detection clears a mark
             // between two lines and does not merely add new ones.
             AddNode(g, NODE_MOVE | NODE_SMOOTH, {{0, 0}});
             AddNode(g, NODE_LINE | NODE_FIXED, {{100, 0}});
             AddNode(g, NODE_LINE, {{200, 0}});
         },
         1, NODE_SHARP},
    };
    for (const Case& c : cases) {
        CGlyph g;
        c.build(g);
        DetectSmoothNodes(g);
        EXPECT_EQ(g.NodeAt(c.node)->Connection(), c.mark) << c.name;
    }
}

TEST(DetectSmoothNodes, ReadsTheGivenMaster)
{
    CGlyph g(2);
    AddNode(g, NODE_MOVE, {{0, 0}, {0, 0}});
    AddNode(g, NODE_LINE, {{100, 0}, {100, 0}});
    // The masters differ in the first control point alone: (150, 0) continues the line in master
    // 0, and (150, 60) makes a corner in master 1.
    AddNode(g, NODE_CURVE, {{200, 100}, {200, 100}, {150, 0}, {150, 60}, {200, 50}, {200, 50}});
    const int32_t one = 1, minus = -1;
    // The node has one mark for both masters, so each run overwrites the last. Without a master
    // argument master 0 is read, and after the call with -1 the mark is still the one that master
    // 0 gives.
    DetectSmoothNodes(g, &one);
    EXPECT_EQ(g.NodeAt(1)->Connection(), NODE_SHARP);
    DetectSmoothNodes(g);
    EXPECT_EQ(g.NodeAt(1)->Connection(), NODE_SMOOTH);
    DetectSmoothNodes(g, &minus);
    EXPECT_EQ(g.NodeAt(1)->Connection(), NODE_SMOOTH);
}

}  // namespace
}  // namespace morvane
