/*
 * Exercises hit testing, points on segments, snapping, selection and bounding boxes on small
 * glyphs whose coordinates can be worked out by hand. Many tests are tables: each row gives a
 * pointer or a glyph state, and a loop calls the function and compares the outcome with the
 * expected node, part, point or box. A shared two-contour glyph serves much of this, so its node
 * numbers 0 to 8 are written into the tables, and inserting a node there would shift their
 * meaning. The context object carries view flags, mapping, shown masters and the collected bounds
 * into and out of the calls.
 */
#include "geometry/hittest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/editstate.h"
#include "geometry/printers.h"
#include "geometry/segments.h"
#include "model/glyph_helpers.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::AddSquare;
using testing::TestFont;

// Contour A (nodes 0-3): MOVE (0,0), LINE (100,0), CURVE to (100,100) with
// controls (150,30) and (150,70), LINE (0,100), closing line back to (0,0).
// Contour B (nodes 4-8): MOVE (300,0), three off-curve points (300,200),
// (500,200), (500,0), LINE (400,-100); its quadratic pieces meet at the
// implied points (400,200) and (500,100).
std::unique_ptr<CGlyph> TestGlyph()
{
    // In the point list of a CURVE the end point comes first and the two controls follow, so {100,
    // 100} stands before {150, 30} and {150, 70}. Nodes are numbered in the order they are added.
    auto g = std::make_unique<CGlyph>();
    AddNode(*g, NODE_MOVE, {{0, 0}});
    AddNode(*g, NODE_LINE, {{100, 0}});
    AddNode(*g, NODE_CURVE, {{100, 100}, {150, 30}, {150, 70}});
    AddNode(*g, NODE_LINE, {{0, 100}});
    AddNode(*g, NODE_MOVE, {{300, 0}});
    AddNode(*g, NODE_QOFFCURVE, {{300, 200}});
    AddNode(*g, NODE_QOFFCURVE, {{500, 200}});
    AddNode(*g, NODE_QOFFCURVE, {{500, 0}});
    AddNode(*g, NODE_LINE, {{400, -100}});
    g->SetAdvance(0, ShortPoint(600, 0));
    return g;
}

CMasterContext Context(uint32_t viewFlags)
{
    // No mapping is set here, so wherever a test uses this context unchanged, the pointer reads
    // directly as font units.
    CMasterContext c;
    c.viewFlags = viewFlags;
    return c;
}

// The defaults equal what a miss is expected to give: node -1, part 0 and t 1.0.
struct Hit {
    int32_t node = -1;
    int32_t part = 0;
    double t = 1.0;
};

// Runs the hit test with a reach of 3 around the pointer. The node is the return value; part and t
// are filled in through references.
Hit HitAt(const CGlyph& g, const CMasterContext& context, ShortPoint pointer, uint32_t flags,
          const GlyphEditState* edit = nullptr)
{
    Hit h;
    h.node = HitTestOutline(g, context, 3, pointer, flags, h.part, h.t, edit);
    return h;
}

// The parameter: 1.0 for points, else strictly between 0 and 1 (checked
// against an expected value when one is given).
void ExpectHit(const Hit& h, int32_t node, int32_t part, double t, const std::string& name)
{
    EXPECT_EQ(h.node, node) << name;
    EXPECT_EQ(h.part, part) << name;
    // The tolerance of 0.02 allows for pointers in whole units that lie just beside the segment:
    // the cubic's middle is (137.5, 50), while the row points at (137, 50). Points need no
    // tolerance, because their t is expected to be exactly 1.0.
    if (t == 1.0)
        EXPECT_EQ(h.t, 1.0) << name;
    else if (t < 0.0)
        EXPECT_TRUE(h.t > 0.0 && h.t < 1.0) << name << " t " << h.t;
    else
        EXPECT_NEAR(h.t, t, 0.02) << name;
}

constexpr uint32_t kBoth = HIT_POINTS | HIT_SEGMENTS;
// Stands in the t column where only "inside the segment" is asked for. A real parameter is not
// negative, so it can't be mistaken for one. The row using it points at (300, 50); near there the
// curve passes (301.7, 48.6) at t = 0.13.
constexpr double kOnSegment = -1.0;

// Fixes which of several candidates near the pointer is reported. A segment or edge is named by
// the node it ends at, so a closing line carries the number of its contour's first node.
TEST(HitTestOutline, Walk)
{
    struct Case {
        const char* name;
        uint32_t viewFlags, flags;
        ShortPoint pointer;
        int32_t node, part;
        double t;
    };
    // Nodes alone make on-curve and quadratic off-curve points reachable, since both are nodes.
    // The cubic's control points and the edges between off-curve points also need the control
    // vectors.
    const uint32_t nodes = VIEW_NODES, vectors = VIEW_NODES | VIEW_CONTROL_VECTORS;
    // The t values follow from the geometry. The edge from (300, 200) to (500, 200) is 200 long,
    // so x = 350 gives 50 / 200 = 0.25. The quadratic piece from (400, 200) about (500, 200) to
    // (500, 100) has its middle at ((400 + 1000 + 500) / 4, (200 + 400 + 100) / 4) = (475, 175).
    const Case cases[] = {
        {"a node beats the segment ending at it", nodes, kBoth, {99, 1}, 1, HIT_PART_NODE, 1.0},
        {"without points the segment", nodes, HIT_SEGMENTS, {99, 1}, 1, HIT_PART_NODE, 0.99},
        {"points need the nodes shown", 0, kBoth, {99, 1}, 1, HIT_PART_NODE, 0.99},
        // (50, 0) lies near node 9's point but first on the line ending at node 1.
        {"an earlier segment wins", nodes, kBoth, {50, 2}, 1, HIT_PART_NODE, 0.5},
        {"the closing line names the contour start", nodes, kBoth, {2, 50}, 0, HIT_PART_NODE, 0.5},
        {"on the cubic", nodes, kBoth, {137, 50}, 2, HIT_PART_NODE, 0.5},
        {"control point with control vectors", vectors, kBoth, {151, 29}, 2, HIT_PART_CONTROL1, 1.0},
        {"second control point", vectors, kBoth, {150, 70}, 2, HIT_PART_CONTROL2, 1.0},
        {"control points hidden", nodes, kBoth, {151, 29}, -1, 0, 1.0},
        {"off-curve point", nodes, kBoth, {500, 201}, 6, HIT_PART_NODE, 1.0},
        // The second quadratic piece, from (400,200) about (500,200) to (500,100).
        {"second quadratic piece", nodes, kBoth, {475, 175}, 6, HIT_PART_NODE, 0.5},
        {"first quadratic piece", nodes, kBoth, {300, 50}, 5, HIT_PART_NODE, kOnSegment},
        {"last quadratic piece", nodes, kBoth, {475, 1}, 7, HIT_PART_NODE, 0.5},
        {"edge between two off-curve points", vectors, kBoth, {350, 200}, 6, HIT_PART_EDGE, 0.25},
        {"edge into the run", vectors, kBoth, {301, 150}, 5, HIT_PART_EDGE, 0.75},
        {"edge out of the run", vectors, kBoth, {450, -50}, 8, HIT_PART_EDGE, 0.5},
        {"edges need control vectors", nodes, kBoth, {350, 200}, -1, 0, 1.0},
        {"closing line of the last contour", nodes, kBoth, {350, -50}, 4, HIT_PART_NODE, 0.5},
        {"nothing", vectors, kBoth, {250, 50}, -1, 0, 1.0},
    };
    auto g = TestGlyph();
    // The pointer (50, 2) is within reach of this point, yet the line ending at node 1 is
    // expected. A node's own point beats the segment ending at it, but not a segment that ends at
    // an earlier node.
    AddNode(*g, NODE_MOVE, {{49, 0}});  // node 9, alone in its contour
    for (const Case& c : cases)
        ExpectHit(HitAt(*g, Context(c.viewFlags), c.pointer, c.flags), c.node, c.part, c.t, c.name);
}

TEST(HitTestOutline, QuadraticRunClosingTheContour)
{
    // MOVE (0,0), LINE (100,0), QOFF (100,100), QOFF (0,100): the run ends at
    // the contour's start.
    CGlyph g;
    // The implied point between the two off-curve nodes is (50, 100), so the last piece has its
    // middle at ((50 + 0 + 0) / 4, (100 + 200 + 0) / 4) = (12.5, 75).
    AddNode(g, NODE_MOVE, {{0, 0}});
    AddNode(g, NODE_LINE, {{100, 0}});
    AddNode(g, NODE_QOFFCURVE, {{100, 100}});
    AddNode(g, NODE_QOFFCURVE, {{0, 100}});
    // The control vectors make the closing edge reachable. From (0, 100) down to (0, 0), y = 40
    // lies at t = 0.6. The curve itself passes about 2.5 units from that pointer, within the reach
    // of 3, so the check also fixes that the edge at node 0 is reported rather than the piece at
    // node 3.
    const CMasterContext context = Context(VIEW_NODES | VIEW_CONTROL_VECTORS);
    // The last piece, from (50,100) about (0,100) to (0,0), names the last node.
    ExpectHit(HitAt(g, context, {12, 75}, kBoth), 3, HIT_PART_NODE, 0.5, "last piece");
    // Its outgoing edge ends at the contour start.
    ExpectHit(HitAt(g, context, {0, 40}, kBoth), 0, HIT_PART_EDGE, 0.6, "closing edge");
}

// With HIT_SELECTED_ONLY a segment counts only when both of its ends are selected, the closing
// line included. Control points go by the node that owns the curve: selecting node 2 alone is
// enough to reach (150, 30), selecting node 1 alone is not.
TEST(HitTestOutline, SelectedOnly)
{
    struct Case {
        const char* name;
        std::vector<int32_t> selected;
        ShortPoint pointer;
        int32_t node, part;
    };
    const Case cases[] = {
        {"curve with one end selected", {1}, {137, 50}, -1, 0},
        {"curve with both ends selected", {1, 2}, {137, 50}, 2, HIT_PART_NODE},
        {"control points of an unselected curve", {1}, {150, 30}, -1, 0},
        {"control points of a selected curve", {2}, {150, 30}, 2, HIT_PART_CONTROL1},
        {"unselected node", {2}, {100, 0}, -1, 0},
        {"closing line with its ends selected", {0, 3}, {0, 50}, 0, HIT_PART_NODE},
        {"closing line with one end selected", {0}, {0, 50}, -1, 0},
    };
    for (const Case& c : cases) {
        // Selection is a bit in the node header, so each row needs a new glyph; otherwise the
        // nodes selected by earlier rows would still count.
        auto g = TestGlyph();
        for (int32_t i : c.selected) g->NodeAt(i)->header |= NODE_SELECTED;
        const Hit h = HitAt(*g, Context(VIEW_NODES | VIEW_CONTROL_VECTORS), c.pointer, kBoth | HIT_SELECTED_ONLY);
        EXPECT_EQ(h.node, c.node) << c.name;
        // The part matters only for a hit. The 0 in rows that expect no node is a filler and is
        // not compared.
        if (c.node >= 0) {
            EXPECT_EQ(h.part, c.part) << c.name;
        }
    }
}

// An edit state makes handles reachable that the view flags alone would hide. With active part 0
// these are the active node, its own controls and the next curve's first control; with active part
// 1 they belong to the segment ending at the active node, including the node where it starts.
TEST(HitTestOutline, ActiveHandles)
{
    // One edit state serves all rows, so both fields read from the table have to be set anew in
    // each pass.
    GlyphEditState edit;
    struct Case {
        const char* name;
        uint32_t viewFlags;
        int32_t active, activePart;
        ShortPoint pointer;
        int32_t node, part;
    };
    const uint32_t nodes = VIEW_NODES, vectors = VIEW_NODES | VIEW_CONTROL_VECTORS;
    const Case cases[] = {
        {"own second control point", nodes, 2, 0, {150, 70}, 2, HIT_PART_CONTROL2},
        {"next curve's first control point", nodes, 1, 0, {150, 30}, 2, HIT_PART_CONTROL1},
        {"not the handles of other nodes", nodes, 0, 0, {150, 30}, -1, 0},
        {"active segment: its start", 0, 2, 1, {100, 1}, 1, HIT_PART_NODE},
        {"active segment: first control point", nodes, 2, 1, {150, 30}, 2, HIT_PART_CONTROL1},
        {"active closing line: the contour's last node", 0, 0, 1, {0, 100}, 3, HIT_PART_NODE},
        {"the active node without view flags", 0, 5, 0, {300, 200}, 5, HIT_PART_NODE},
        {"every handle with control vectors", vectors, -1, 0, {150, 30}, 2, HIT_PART_CONTROL1},
    };
    // The closing line shows why the start of a segment can't be taken as the node before: with
    // node 0 active as a segment, the start is node 3, the last of the contour.
    for (const Case& c : cases) {
        auto g = TestGlyph();
        edit.activeNode = c.active;
        edit.activePart = c.activePart;
        const Hit h = HitAt(*g, Context(c.viewFlags), c.pointer, kBoth, &edit);
        EXPECT_EQ(h.node, c.node) << c.name;
        if (c.node >= 0) {
            EXPECT_EQ(h.part, c.part) << c.name;
        }
    }
}

TEST(HitTestOutline, ThroughAViewMapping)
{
    auto g = TestGlyph();
    // View x is 50 + 2x and view y is 400 - 2y, so y runs downwards in the view. The middle of the
    // line ending at node 1, (50, 0) in the font, appears at (150, 400).
    CViewMapping mapping{50, 400, 2.0, -2.0};
    CMasterContext context = Context(VIEW_NODES);
    context.mapping = &mapping;
    // Node 1 (100, 0) is at view (250, 400).
    ExpectHit(HitAt(*g, context, {252, 398}, kBoth), 1, HIT_PART_NODE, 1.0, "node");
    ExpectHit(HitAt(*g, context, {150, 401}, kBoth), 1, HIT_PART_NODE, 0.5, "line");
    // These are node 1's font coordinates, but in the view they stand for the font point (25,
    // 200), far from both contours. A hit here would mean that the pointer was taken as font
    // units.
    EXPECT_EQ(HitAt(*g, context, {100, 0}, kBoth).node, -1);
}

// Both functions return an index or -1: the position of the component hit, or the number of the
// master hit.
TEST(HitTests, ComponentsAndOtherMasters)
{
    TestFont font(2, 2);
    AddSquare(font[1], 0, 0);  // master 1 lies 10 units to the right
    CGlyphComponent c;
    c.glyphIndex = 1;
    // Halved and moved, the square of glyph 1 covers x 1000 to 1050 and y 0 to 50. The first
    // pointer lies on its left side; the second, at x = 1100, is 50 units past the right side.
    c.offsets[0] = ShortPoint(1000, 0);
    c.scales[0] = ScalePair{0.5, 0.5};
    font[0].EnsureComponents().AppendValue(c);
    const CMasterContext context = Context(VIEW_NODES);
    EXPECT_EQ(HitTestComponents(font[0], context, 3, {1000, 25}, font.List()), 0);
    EXPECT_EQ(HitTestComponents(font[0], context, 3, {1100, 25}, font.List()), -1);

    CMasterContext other = context;
    // Bit k of windowValue shows master k. With 0x2 only master 1 can be hit: its right side is at
    // x = 110, while x = 100 is the side of master 0 and gives nothing. With 0x1 master 1 is no
    // longer a candidate.
    other.windowValue = 0x2;
    EXPECT_EQ(HitTestOtherMasters(font[1], other, 3, {110, 50}), 1);
    EXPECT_EQ(HitTestOtherMasters(font[1], other, 3, {100, 50}), -1);
    other.windowValue = 0x1;
    EXPECT_EQ(HitTestOtherMasters(font[1], other, 3, {110, 50}), -1);
}

// The result is a set of bits, since a pointer near a crossing touches two lines: (1, -2) is close
// to both the origin line and the baseline. The preference decides only between the baseline and a
// second line at the same height; with the second value at 700 it has no effect at y = 2.
TEST(HitTestMetricLines, Bits)
{
    struct Case {
        int16_t second;
        ShortPoint pointer;
        bool prefer;
        int32_t bits;
    };
    const Case cases[] = {
        {0, {598, 300}, false, METRIC_LINE_ADVANCE},
        {0, {1, -2}, false, METRIC_LINE_ORIGIN | METRIC_LINE_BASELINE},
        // A second value of 0 lies on the baseline: the preference picks it.
        {0, {300, 2}, true, METRIC_LINE_SECOND},
        {700, {300, 2}, true, METRIC_LINE_BASELINE},
        {700, {300, 697}, false, METRIC_LINE_SECOND},
        {0, {300, 300}, true, 0},
    };
    for (const Case& c : cases) {
        auto g = TestGlyph();
        g->SetAdvance(0, ShortPoint(600, c.second));
        EXPECT_EQ(HitTestMetricLines(*g, Context(0), 3, c.pointer, c.prefer), c.bits)
            << c.pointer.x << "," << c.pointer.y;
    }
}

// Goes the opposite way to the hit test: node, part and t in, a point in font units out.
TEST(PointOnSegment, HitPointsInFontUnits)
{
    struct Case {
        const char* name;
        int32_t node, part;
        double t;
        ShortPoint point;
    };
    // The closing line runs from (0, 100) to (0, 0), so t = 0.25 gives y = 75. The cubic's middle
    // at x = 137.5 comes back as 137. The glyph ends at node 8, so asking for node 9 gives (0, 0).
    const Case cases[] = {
        {"line", 1, HIT_PART_NODE, 0.5, {50, 0}},
        {"closing line", 0, HIT_PART_NODE, 0.25, {0, 75}},
        {"cubic", 2, HIT_PART_NODE, 0.5, {137, 50}},
        {"node", 2, HIT_PART_NODE, 1.0, {100, 100}},
        {"control point", 2, HIT_PART_CONTROL2, 1.0, {150, 70}},
        {"quadratic piece", 6, HIT_PART_NODE, 0.5, {475, 175}},
        {"quadratic edge", 6, HIT_PART_EDGE, 0.5, {400, 200}},
        {"edge into the contour start", 4, HIT_PART_EDGE, 0.5, {350, -50}},
        {"past the last node", 9, HIT_PART_NODE, 0.5, {0, 0}},
    };
    auto g = TestGlyph();
    // Under this mapping the middle of the first line, (50, 0), would turn into (157, 9), so
    // applying it by mistake would fail the first row.
    CViewMapping mapping{7, 9, 3.0, -3.0};
    CMasterContext context = Context(VIEW_NODES);
    context.mapping = &mapping;  // not used: the point is in font units
    for (const Case& c : cases) EXPECT_EQ(PointOnSegment(*g, context, c.node, c.part, c.t), c.point) << c.name;

    // The line runs along (1, 0). Its normal is that direction turned a quarter clockwise with y
    // up, at length 1.
    RealPoint normal;
    PointOnSegment(*g, context, 1, HIT_PART_NODE, 0.5, &normal);
    EXPECT_EQ(normal, RealPoint(0.0, -1.0));
}

// A piece starts and ends at the neighbouring on-curve point or, next to another off-curve node,
// at the middle between the two. For node 5 that gives the real start (300, 0) and the implied end
// (400, 200). Node 9 has on-curve neighbours on both sides, the second being the contour's start.
// Node 0 is not an off-curve node, so it has no piece.
TEST(QuadPieceAroundNode, Pieces)
{
    auto g = TestGlyph();
    AddNode(*g, NODE_QOFFCURVE, {{300, -100}});  // node 9 ends contour B: its piece ends at the start
    struct Case {
        int32_t node;
        int32_t exists;
        QuadSegment piece;
    };
    const Case cases[] = {
        {5, 1, {{300, 0}, {300, 200}, {400, 200}}},
        {6, 1, {{400, 200}, {500, 200}, {500, 100}}},
        {7, 1, {{500, 100}, {500, 0}, {400, -100}}},
        {9, 1, {{400, -100}, {300, -100}, {300, 0}}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        QuadSegment piece;
        ASSERT_EQ(QuadPieceAroundNode(*g, piece, c.node, 0), c.exists) << c.node;
        // Where no piece exists, what the output holds is left open.
        if (c.exists) {
            EXPECT_EQ(piece, c.piece) << c.node;
        }
    }
}

// The snapped position is written back into the point passed in; the return value is expected to
// be 0 even when a coordinate moved.
TEST(SnapPoint, Grid)
{
    auto g = TestGlyph();
    CMasterContext context = Context(VIEW_GRID);
    // With lines every 100 units and a reach of 3, x = 102 moves to 100, while y = 104 is 4 away
    // and stays.
    context.gridX = context.gridY = 100;
    struct Case {
        ShortPoint in, out;
    };
    // Each axis on its own.
    const Case cases[] = {{{102, 104}, {100, 104}}, {{104, 298}, {104, 300}}, {{-97, 1003}, {-100, 1000}}};
    for (const Case& c : cases) {
        ShortPoint p = c.in;
        EXPECT_EQ(SnapPoint(*g, context, 3, SNAP_GRID, p), 0);
        EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y;
    }
    // Hidden grid: no snapping.
    ShortPoint p(102, 104);
    // The grid has to be both asked for by SNAP_GRID and shown by VIEW_GRID.
    context.viewFlags = 0;
    SnapPoint(*g, context, 3, SNAP_GRID, p);
    EXPECT_EQ(p, ShortPoint(102, 104));
}

TEST(SnapPoint, Targets)
{
    auto g = TestGlyph();
    // A hint pair is a position and a width, so this one has edges at y = 250 and y = 290, and a
    // pointer at 288 goes to the far edge. Width 0 in the guides leaves a single line.
    const HintPair hint[1] = {{250, 40}}, guide[1] = {{500, 0}};
    // Horizontal-axis entries hold y positions and vertical-axis entries hold x positions, as the
    // expected points show.
    g->EnsureHints().Hints(HINT_AXIS_H).Append(hint, 1);
    g->EnsureGuides().Guides(HINT_AXIS_V).Append(guide, 1);
    CGuideSet fontGuides;
    const HintPair fontGuide[1] = {{-300, 0}};
    fontGuides.Guides(HINT_AXIS_H).Append(fontGuide, 1);
    auto reference = std::make_unique<COutline>(1);
    // The mask's square has its left side at x = 1000, which draws the pointer from x = 1002 and
    // leaves its y alone.
    AddSquare(*reference, 1000, 1000);
    g->SetReferenceOutline(std::move(reference));

    struct Case {
        const char* name;
        uint32_t flags, viewFlags;
        ShortPoint in, out;
    };
    // Targets must be visible as well as requested. Metric lines work the other way round: they
    // are on with no view flags and are turned off by VIEW_NO_METRIC_LINES. On the outline a node
    // within reach beats the bare segment, so (98, 2) goes to (100, 0), not to (98, 0).
    const Case cases[] = {
        {"advance line", SNAP_METRICS, 0, {598, 900}, {600, 900}},
        {"metric lines hidden", SNAP_METRICS, VIEW_NO_METRIC_LINES, {598, 900}, {598, 900}},
        {"hint edge", SNAP_HINTS, VIEW_HINTS, {800, 288}, {800, 290}},
        {"glyph guide", SNAP_GUIDES, VIEW_GUIDES, {497, 900}, {500, 900}},
        {"font guide", SNAP_GUIDES, VIEW_GUIDES, {800, -302}, {800, -300}},
        {"mask", SNAP_MASK, VIEW_MASK, {1002, 1050}, {1000, 1050}},
        {"outline segment", SNAP_OUTLINE, VIEW_NODES, {50, 2}, {50, 0}},
        {"outline node", SNAP_OUTLINE, VIEW_NODES, {98, 2}, {100, 0}},
        {"grid", SNAP_GRID, VIEW_NODES | VIEW_GRID, {101, 2}, {101, 0}},
        {"the outline after the grid", SNAP_GRID | SNAP_OUTLINE, VIEW_NODES | VIEW_GRID, {101, 2}, {100, 0}},
    };
    for (const Case& c : cases) {
        CMasterContext context = Context(c.viewFlags);
        // At this spacing the grid lines around x = 101 are 80 and 120, both out of reach, so the
        // grid moves only y. When the outline is asked for too, node 1 at (100, 0) decides the
        // final point.
        context.gridX = context.gridY = 40;
        ShortPoint p = c.in;
        SnapPoint(*g, context, 3, c.flags, p, &fontGuides);
        EXPECT_EQ(p, c.out) << c.name;
    }
}

// The return value only tells whether some node lies inside: it is 1 even where the rectangle
// holds two nodes.
TEST(Selection, NodesInRect)
{
    struct Case {
        const char* name;
        std::vector<int32_t> before;
        IntRect rect;
        bool extend;
        std::vector<int32_t> after;
        int32_t inside;
    };
    // Square nodes (0,0), (100,0), (100,100), (0,100).
    const Case cases[] = {
        {"replace", {2, 3}, {-5, -5, 105, 5}, false, {0, 1}, 1},
        {"corners in any order", {}, {105, 5, -5, -5}, false, {0, 1}, 1},
        {"bounds inclusive", {}, {100, 100, 200, 200}, false, {2}, 1},
        {"extend toggles", {0, 3}, {-5, -5, 105, 5}, true, {1, 3}, 1},
        {"empty rectangle clears", {0}, {40, 40, 60, 60}, false, {}, 0},
        {"empty rectangle extending keeps", {0}, {40, 40, 60, 60}, true, {0}, 0},
    };
    for (const Case& c : cases) {
        CGlyph g;
        AddSquare(g, 0, 0);
        for (int32_t i : c.before) g.NodeAt(i)->header |= NODE_SELECTED;
        CMasterContext context;
        EXPECT_EQ(SelectNodesInRect(g, context, c.rect, c.extend), c.inside) << c.name;
        // Gathered in ascending node order, so the expected lists must be written that way too.
        std::vector<int32_t> selected;
        for (int32_t i = 0; i < 4; ++i)
            if (g.NodeAt(i)->IsSelected()) selected.push_back(i);
        EXPECT_EQ(selected, c.after) << c.name;
    }
}

TEST(Selection, ContoursAndHits)
{
    auto g = TestGlyph();
    CMasterContext context;
    // A contour can be named by one of its inner nodes; node 6 stands for nodes 4 to 8. The
    // context receives the box around them, off-curve points included.
    SelectContour(*g, context, 6);
    EXPECT_EQ(context.Bounds(), (ShortBox{300, -100, 500, 200}));
    EXPECT_EQ(IsContourSelected(*g, 4), 1);
    EXPECT_EQ(IsContourSelected(*g, 0), 0);
    DeselectContour(*g, context, 8);
    EXPECT_EQ(g->HasSelectedNodes(), 0);

    // Nodes 2 and 3 are now selected, node 1 is not. At t = 1.0 the node itself is asked about;
    // below that, the segment, which needs both ends. So node 3 at 0.5 is selected, while node 2
    // at 0.5 is not. The number 99 names no node and counts as unselected.
    g->NodeAt(2)->header |= NODE_SELECTED;
    g->NodeAt(3)->header |= NODE_SELECTED;
    struct Case {
        int32_t node, part;
        double t;
        int32_t selected;
    };
    const Case cases[] = {
        {2, HIT_PART_NODE, 1.0, 1},     {2, HIT_PART_CONTROL1, 1.0, 0}, {2, HIT_PART_CONTROL2, 1.0, 0},
        {1, HIT_PART_NODE, 1.0, 0},     {3, HIT_PART_NODE, 0.5, 1},     {2, HIT_PART_NODE, 0.5, 0},
        {0, HIT_PART_NODE, 0.5, 0},     {99, HIT_PART_NODE, 1.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHitSelected(*g, c.node, c.part, c.t) != 0, c.selected != 0)
            << c.node << " " << c.part << " " << c.t;
    g->NodeAt(0)->header |= NODE_SELECTED;
    EXPECT_EQ(IsHitSelected(*g, 0, HIT_PART_NODE, 0.5), 1); // the closing line from node 3
}

TEST(Selection, ActiveNodeAndCurrentObject)
{
    GlyphEditState edit;
    auto g = TestGlyph();
    CMasterContext context;
    // Clears the collected area so that the next check sees only what the activation adds. It is
    // done again before the second activation, whose box would otherwise not be tested on its own.
    context.ResetBounds();
    EXPECT_EQ(SetActiveNode(*g, edit, context, 1, 0), 1);
    // Node 1 with nodes 0 and 2 around it.
    EXPECT_EQ(context.Bounds(), (ShortBox{0, 0, 150, 100}));
    // Activating what is already active reports 0, meaning no change.
    EXPECT_EQ(SetActiveNode(*g, edit, context, 1, 0), 0);
    context.ResetBounds();
    EXPECT_EQ(SetActiveNode(*g, edit, context, 4, 1), 1);
    // The old node's neighbourhood, and node 4 with its contour's last node and node 5.
    EXPECT_EQ(context.Bounds(), (ShortBox{0, -100, 400, 200}));
    EXPECT_EQ(edit.activeNode, 4);
    EXPECT_EQ(edit.activePart, 1);

    const IntRect view{0, 0, 400, 300};
    // The box is node 1 at (100, 0) with 8 units on each side. The larger area left by
    // SetActiveNode is gone although nothing reset it here, so this call starts its bounds afresh.
    EXPECT_EQ(SetCurrentObject(*g, edit, context, HOVER_NODE, 1, view), 1);
    EXPECT_EQ(context.Bounds(), (ShortBox{92, -8, 108, 8}));
    EXPECT_EQ(SetCurrentObject(*g, edit, context, HOVER_NODE, 1, view), 0);
    EXPECT_EQ(SetCurrentObject(*g, edit, context, HOVER_NODE, 2, view), 1);
    // Moving from node 1 to node 2 covers both places, the one left and the one entered, from y =
    // -8 to 100 + 8.
    EXPECT_EQ(context.Bounds(), (ShortBox{92, -8, 108, 108}));
    EXPECT_EQ(SetCurrentObject(*g, edit, context, HOVER_NONE, 5, view), 1);
    // With nothing hovered the index has no meaning, so going from 5 to 7 is no change.
    EXPECT_EQ(SetCurrentObject(*g, edit, context, HOVER_NONE, 7, view), 0);
    EXPECT_EQ(context.viewRect, view);
}

// --- Bounds --------------------------------------------------------------------------------------

TEST(Bounds, Masters)
{
    ShortBox box;
    // With no points the box comes back inside out, left beyond right and bottom beyond top, which
    // is how emptiness shows.
    CGlyph empty;
    GetMasterBounds(empty, 0, box);
    EXPECT_EQ(box, (ShortBox{0x7FFF, 0x7FFF, -0x7FFF, -0x7FFF}));

    // The cubic's exact extent (137.5 at t = 0.5), the quadratic run's control polygon.
    auto g = TestGlyph();
    GetMasterBounds(*g, 0, box);
    EXPECT_EQ(box, (ShortBox{0, -100, 500, 200}));
    // Here the cubic alone sets the right side. Its extreme of 137.5 is rounded outwards to 138;
    // the controls at x = 150 do not count.
    CGlyph curve;
    AddNode(curve, NODE_MOVE, {{0, 0}});
    AddNode(curve, NODE_LINE, {{100, 0}});
    AddNode(curve, NODE_CURVE, {{100, 100}, {150, 30}, {150, 70}});
    GetMasterBounds(curve, 0, box);
    EXPECT_EQ(box, (ShortBox{0, 0, 138, 100}));
    GetMasterBounds(curve, 1, box);
    EXPECT_TRUE(box.IsEmpty());
}

TEST(Bounds, ComponentsOneLevelDeep)
{
    TestFont font(3);
    AddSquare(font[1], 0, 0);
    AddNode(font[0], NODE_MOVE, {{-10, 0}});
    CGlyphComponent c;
    c.glyphIndex = 1;
    c.offsets[0] = ShortPoint(1000, 0);
    c.scales[0] = ScalePair{0.5, 0.5};
    font[0].EnsureComponents().AppendValue(c);
    // Glyph 1 refers to glyph 2, which is not followed from glyph 0.
    AddSquare(font[2], 5000, 5000);
    c.glyphIndex = 2;
    c.offsets[0] = ShortPoint();
    c.scales[0] = ScalePair{};
    font[1].EnsureComponents().AppendValue(c);

    ShortBox box;
    // Without a glyph list the components are left out and only the glyph's own node counts. With
    // the list, the halved and moved square of glyph 1 adds x 1000 to 1050 and y 0 to 50.
    GetMasterBounds(font[0], 0, box);
    EXPECT_EQ(box, (ShortBox{-10, 0, -10, 0}));
    GetMasterBounds(font[0], 0, box, font.List());
    EXPECT_EQ(box, (ShortBox{-10, 0, 1050, 50}));
    CMasterContext context;
    ComputeContextBounds(font[0], context, box, font.List());
    EXPECT_EQ(box, (ShortBox{-10, 0, 1050, 50}));
    ComputeContextBounds(font[0], context, box);
    EXPECT_EQ(box, (ShortBox{-10, 0, -10, 0}));
}

TEST(Bounds, SelectionAndContext)
{
    auto g = TestGlyph();
    CMasterContext context;
    ShortBox box;
    // A control point counts only when both ends of its curve are selected.
    g->NodeAt(2)->header |= NODE_SELECTED;
    GetSelectionBounds(*g, context, box);
    EXPECT_EQ(box, (ShortBox{100, 100, 100, 100}));
    // Now both ends of the curve are selected, so its controls push the right side from 100 to
    // 150.
    g->NodeAt(1)->header |= NODE_SELECTED;
    GetSelectionBounds(*g, context, box);
    EXPECT_EQ(box, (ShortBox{100, 0, 150, 100}));

    // The result covers the whole outline, not the selection, in view units. Font y = 200 maps to
    // 500 - 100 = 400 and y = -100 to 550, so the vertical sides trade places and must be put back
    // in order.
    CViewMapping mapping{10, 500, 0.5, -0.5};
    context.mapping = &mapping;
    ComputeContextBounds(*g, context, box);
    EXPECT_EQ(box, (ShortBox{10, 400, 260, 550}));
}

TEST(Bounds, ShownMastersAndBlend)
{
    CGlyph g(3);
    AddSquare(g, 0, 0);  // master k lies 10k units to the right
    CMasterContext context;
    context.masterIndex = 1;
    ShortBox box;
    ComputeBounds(g, context, box, GlyphList());
    EXPECT_EQ(box, (ShortBox{10, 0, 110, 100}));
    // Bit 2 adds master 2, which spans x 20 to 120, to the current master 1.
    context.windowValue = 0x4;
    ComputeBounds(g, context, box, GlyphList());
    EXPECT_EQ(box, (ShortBox{10, 0, 120, 100}));

    WeightVector w = WeightVector::ConstructWithCount(3);
    w.weights[0] = 0.5;
    w.weights[2] = 0.5;
    // An index of -1 selects the blend by weights. The left side is 0.5 * 0 + 0.5 * 20 = 10 and
    // the right side 110. Bit 2 of windowValue is still set, yet master 2's own side at 120 no
    // longer widens the box.
    context.masterIndex = -1;
    context.weights = &w;
    ComputeBounds(g, context, box, GlyphList());
    EXPECT_EQ(box, (ShortBox{10, 0, 110, 100}));
}

TEST(DisplayExtent, FitsTheGlyph)
{
    CGlyph empty;
    empty.SetAdvance(0, ShortPoint(500, 0));
    CViewMapping mapping;
    CMasterContext context;
    // An empty glyph spans the origin to the advance.
    EXPECT_EQ(
        ComputeDisplayExtent(empty, context, mapping, 0, IntBox{0, 0, 1030, 630}, GlyphList(), false, 1000, 900, -200),
        (ShortBox{0, 0, 500, 0}));

    auto g = TestGlyph();
    // The outline ends at x = 500, but the advance extends the box to 600. A view of 630 by 330
    // less 15 on each side leaves 600 by 300, exactly the extent, hence the scale of 1.
    const ShortBox extent =
        ComputeDisplayExtent(*g, context, mapping, 0, IntBox{0, 0, 630, 330}, GlyphList(), false, 1000, 900, -200);
    EXPECT_EQ(extent, (ShortBox{0, -100, 600, 200}));
    // The whole glyph fits inside the margin of 15 pixels, y up.
    EXPECT_DOUBLE_EQ(mapping.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(mapping.scaleY, -1.0);
    EXPECT_EQ(mapping.XToView(0), 15);
    EXPECT_EQ(mapping.YToView(200), 15);

    // At 100 % the em's height from -200 to 900 fills the view's height.
    ComputeDisplayExtent(*g, context, mapping, 100, IntBox{0, 550, 1000, 0}, GlyphList(), false, 1000, 900, -200);
    // The em's 1100 units in 550 pixels give 0.5. This view box lists its y corners the other way
    // round, 550 before 0, and the scale keeps both its size and its sign.
    EXPECT_DOUBLE_EQ(mapping.scaleY, -0.5);
    EXPECT_DOUBLE_EQ(mapping.scaleX, 0.5);
    // At 400 % the glyph no longer fits: a refit shows it whole.
    ComputeDisplayExtent(*g, context, mapping, 400, IntBox{0, 0, 1000, 550}, GlyphList(), true, 1000, 900, -200);
    // Four times 0.5 would be a scale of 2, making the glyph 1200 by 600 in a view of 1000 by 550.
    // Only the fit is checked, not the exact scale.
    EXPECT_LE(600 * mapping.scaleX, 1000.0);
    EXPECT_LE(300 * -mapping.scaleY, 550.0);
    // A view smaller than the margins still gives a usable mapping.
    ComputeDisplayExtent(*g, context, mapping, 0, IntBox{0, 0, 20, 20}, GlyphList(), false, 1000, 900, -200);
    // Two margins of 15 exceed the 20 pixels available, so a plain division would give a negative
    // scale.
    EXPECT_GT(mapping.scaleX, 0.0);
}

}  // namespace
}  // namespace morvane
