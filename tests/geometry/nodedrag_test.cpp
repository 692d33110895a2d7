/*
 * These tests check how pointer positions turn into new node and handle coordinates. Most build a
 * small glyph by hand, call BeginNodeDrag to store in a GlyphEditState what was grabbed and how it
 * may move, then feed pointer positions to DragNodes and read the points back. DragNodes depends
 * on that stored state, so a grab has to come first, on the same glyph and with its node list
 * unchanged since. The last two tests need no drag state: they move nodes along with a shifted
 * line, or snap them to the grid, hints and guides.
 */
#include "geometry/nodedrag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/editstate.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "geometry/segments.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "nodeedit_helpers.h"
#include "printers.h"
#include "model/viewflags.h"

namespace morvane {
namespace {

using testing::Context;
using testing::Curve;
using testing::Dump;
using testing::Line;
using testing::MakeGlyph;
using testing::Move;
using testing::N;
using testing::P;

// Takes the node by value, so the caller's node keeps its header. The flags are OR-ed in, which
// leaves the node type already in the header intact.
N Marked(N n, uint16_t mark)
{
    n.header |= mark;
    return n;
}

// The casts narrow to 16 bits without a range check, so callers must pass coordinates that fit.
ShortPoint S(int x, int y) { return ShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

// The sums are formed in int and narrowed only in S, so the result, not just the offset, has to
// fit 16 bits.
ShortPoint Plus(ShortPoint p, int dx, int dy) { return S(p.x + dx, p.y + dy); }

// The cross product of the handles around a node, over their lengths: 0 when
// they are collinear.
double Bend(IntPoint before, IntPoint at, IntPoint after)
{
    // The quotient is the sine of the turn at the node, so the 0.02 used below allows a little
    // over one degree. Handles folded onto the same side also give 0. A handle of zero length
    // gives 0/0, a NaN, which fails EXPECT_NEAR.
    const RealPoint a = RealPoint(at) - RealPoint(before), b = RealPoint(after) - RealPoint(at);
    return Cross(a, b) / std::sqrt(SquaredLength(a) * SquaredLength(b));
}

double Length(IntPoint a, IntPoint b) { return std::sqrt(SquaredLength(RealPoint(b) - RealPoint(a))); }

// --- What a grab drags ---

struct GrabCase {
    const char* name;
    // The node, part and t are the arguments of BeginNodeDrag; the fields after them are what the
    // drag state must then hold.
    int32_t node, part;
    double t;
    int32_t dragged, mode, grabKind;
    // How far the dragged end moves for one unit of pointer movement. It is compared for line
    // grabs only, so the 1.0 in the other rows is not checked.
    double factor;
    int32_t offset;
};

TEST(BeginNodeDrag, WhatAGrabDrags)
{
    GlyphEditState edit;
    // Node 0..3: a square's corners with the top edge a curve.
    auto g = MakeGlyph({Move(0, 0), Line(400, 0), Curve({400, 200}, {0, 200}, {0, 400})});
    // A line grabbed at t moves its nearer end, and the factor undoes that end's weight at t. The
    // start weighs 1 - t, so 0.25 gives 1 / 0.75 = 4/3; the end weighs t, so 0.5 gives 1 / 0.5 =
    // 2. On the closing line the start is the contour's last node, hence node 2 with 1 / 0.8 =
    // 1.25. On a curve, 0.07 and 0.93 still count as the ends, while 0.0701 is already inside.
    const std::vector<GrabCase> cases = {
        {"line at 0.25: its start, 4/3", 1, 0, 0.25, 0, DRAG_POINT, DRAG_GRAB_SEGMENT, 4.0 / 3.0, 0},
        {"line at 0.5: its end, 2", 1, 0, 0.5, 1, DRAG_NODE_OUT_HANDLE, DRAG_GRAB_SEGMENT, 2.0, 0},
        {"closing line at 0.2: the contour's last node", 0, 0, 0.2, 2, DRAG_NODE_IN_HANDLE, DRAG_GRAB_SEGMENT, 1.25, 0},
        {"curve at 0.07: its start", 2, 0, 0.07, 1, DRAG_NODE_OUT_HANDLE, DRAG_GRAB_CURVE_END, 1.0, 1},
        {"curve at 0.0701: its inside", 2, 0, 0.0701, 2, DRAG_CURVE, DRAG_GRAB_CURVE, 1.0, 0},
        {"curve at 0.93: its end", 2, 0, 0.93, 2, DRAG_NODE_IN_HANDLE, DRAG_GRAB_CURVE_END, 1.0, 1},
        {"a node", 1, 0, 1.0, 1, DRAG_NODE_OUT_HANDLE, DRAG_GRAB_POINT, 1.0, 0},
        {"a control point", 2, HIT_PART_CONTROL2, 1.0, 2, DRAG_POINT, DRAG_GRAB_POINT, 1.0, 0},
    };
    CMasterContext context = Context();
    for (const GrabCase& c : cases) {
        // Each call replaces the state of the case before. No pointer position is fed in, so one
        // glyph serves the whole table.
        BeginNodeDrag(*g, edit, context, c.node, c.part, c.t);
        const NodeDragState* s = edit.drag.get();
        // Stops the test here, because the checks below dereference the state.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->nodeIndex, c.dragged) << c.name;
        EXPECT_EQ(s->mode, c.mode) << c.name;
        EXPECT_EQ(s->grabKind, c.grabKind) << c.name;
        if (c.grabKind == DRAG_GRAB_SEGMENT) {
            EXPECT_DOUBLE_EQ(s->factor, c.factor) << c.name;
        }
        EXPECT_EQ(s->offset, c.offset) << c.name;
    }
}

TEST(DragNodes, GrabbedLinesStayUnderThePointer)
{
    GlyphEditState edit;
    for (double t : {0.25, 0.5, 0.8}) {
        auto g = MakeGlyph({Move(0, 0), Line(400, 0), Line(400, 400), Line(0, 400)});
        CMasterContext context = Context();
        BeginNodeDrag(*g, edit, context, 1, 0, t);
        // After BeginNodeDrag, C holds the grabbed point in whole units. Pointer positions are
        // built from it so that the drag is a pure offset.
        const ShortPoint grabbed = edit.drag->C;
        const ShortPoint pointer = Plus(grabbed, 0, 30);
        EXPECT_EQ(DragNodes(*g, edit, context, pointer), pointer);
        // Both ends are read back because the drag may have moved either one. At t = 0.8 the end
        // takes 30 * 1.25 = 37.5, which has to round, so the point at t can miss the pointer by a
        // fraction of a unit.
        const LineSegment line(P(*g, 0).x, P(*g, 0).y, P(*g, 1).x, P(*g, 1).y);
        const RealPoint at = line.PointAt(t);
        EXPECT_NEAR(at.x, pointer.x, 1.0) << t;
        EXPECT_NEAR(at.y, pointer.y, 1.0) << t;
    }
    // The examples: the start moves by 4/3 of the pointer, the end by 2.
    auto g = MakeGlyph({Move(0, 0), Line(400, 0), Line(400, 400), Line(0, 400)});
    CMasterContext context = Context();
    BeginNodeDrag(*g, edit, context, 1, 0, 0.25);
    DragNodes(*g, edit, context, S(100, 30));
    EXPECT_EQ(P(*g, 0), IntPoint(0, 40));
    // The second grab starts from the moved line, (0,40) to (400,0), whose middle is (200,20). The
    // pointer at y = 50 is 30 above it, so the end rises by 2 * 30 = 60 and the start keeps its
    // 40.
    BeginNodeDrag(*g, edit, context, 1, 0, 0.5);
    DragNodes(*g, edit, context, S(200, 50));
    EXPECT_EQ(P(*g, 1), IntPoint(400, 60));
    EXPECT_EQ(P(*g, 0), IntPoint(0, 40));
}

// --- Inside a curve ---

TEST(DragNodes, InsideACurveThePointStaysUnderThePointer)
{
    GlyphEditState edit;
    // Neither end of the curve is marked, so both handles are free and the mode is plain
    // DRAG_CURVE. The values of t below stay clear of the end zones at 0.07 and 0.93.
    const std::vector<N> nodes = {Move(0, 0), Curve({0, 300}, {400, 300}, {400, 0}), Line(200, -200)};
    for (double t : {0.1, 0.3, 0.5, 0.77}) {
        auto g = MakeGlyph(nodes);
        CMasterContext context = Context();
        BeginNodeDrag(*g, edit, context, 1, 0, t);
        ASSERT_EQ(edit.drag->mode, DRAG_CURVE);
        const ShortPoint grabbed = edit.drag->C;
        // The three positions belong to one drag on one glyph, but each is an offset from the
        // original grab point, so an error left by one step would show in the next.
        for (ShortPoint pointer : {Plus(grabbed, 37, 51), Plus(grabbed, -80, 5), Plus(grabbed, 3, -120)}) {
            DragNodes(*g, edit, context, pointer);
            const CubicSegment c(P(*g, 0), P(*g, 1, 1), P(*g, 1, 2), P(*g, 1));
            const RealPoint at = c.PointAt(t);
            // The slack covers rounding: the grabbed point and both handles are kept in whole
            // units.
            EXPECT_LE(std::hypot(at.x - pointer.x, at.y - pointer.y), 1.5) << t;
            EXPECT_EQ(P(*g, 0), IntPoint(0, 0));
            EXPECT_EQ(P(*g, 1), IntPoint(400, 0));
        }
        EXPECT_FALSE(context.bounds.IsEmpty());
    }
}

// A drag replayed through many pointer positions ends where one step to the
// last position does, and the way back restores the outline.
TEST(DragNodes, ReplayedDragsEndWhereADirectStepDoes)
{
    struct Case {
        const char* name;
        std::vector<N> nodes;
        int32_t node, part;
        double t;
    };
    // The handle (100,300), the node (200,300) and the next curve's handle (300,300) lie on one
    // horizontal line, so the smooth node starts out collinear.
    const N smoothCurve = Marked(Curve({0, 200}, {100, 300}, {200, 300}), NODE_SMOOTH);
    const std::vector<N> smooth = {Move(0, 0), smoothCurve, Curve({300, 300}, {400, 200}, {400, 0}),
                                   Line(200, -200)};
    // The closing line comes up x = 0 into the fixed start, and the curve's first handle (0,300)
    // continues it, so the tangent to be kept there is vertical.
    const std::vector<N> fixedStart = {Marked(Move(0, 0), NODE_FIXED), Curve({0, 300}, {400, 300}, {400, 0}),
                                       Marked(Line(0, -200), NODE_SMOOTH)};
    const std::vector<Case> cases = {
        {"line", smooth, 3, 0, 0.3},
        {"curve inside, smooth end", smooth, 1, 0, 0.4},
        {"curve inside, smooth start", smooth, 2, 0, 0.5},
        {"curve inside, fixed start", fixedStart, 1, 0, 0.5},
        {"smooth node", smooth, 1, 0, 1.0},
        {"handle of a smooth node", smooth, 1, HIT_PART_CONTROL2, 1.0},
        {"handle after a smooth node", smooth, 2, HIT_PART_CONTROL1, 1.0},
        {"node after a smooth curve", smooth, 3, 0, 1.0},
    };
    const std::vector<std::pair<int, int>> path = {{3, 1}, {10, 4}, {25, 17}, {40, 9}, {33, -12}, {21, -30}};
    for (const Case& c : cases) {
        auto replayed = MakeGlyph(c.nodes), direct = MakeGlyph(c.nodes);
        // The two drags need separate states, since each one describes a grab on its own glyph.
        GlyphEditState edit, directEdit;
        CMasterContext context = Context();
        BeginNodeDrag(*replayed, edit, context, c.node, c.part, c.t);
        BeginNodeDrag(*direct, directEdit, context, c.node, c.part, c.t);
        const ShortPoint start = edit.drag->C;
        ShortPoint last;
        // The position returned by the last step is kept, not the raw pointer, because a
        // constrained drag may return a different point. The direct drag is then given exactly
        // that point.
        for (auto [dx, dy] : path) last = DragNodes(*replayed, edit, context, Plus(start, dx, dy));
        DragNodes(*direct, directEdit, context, last);
        EXPECT_EQ(Dump(*replayed), Dump(*direct)) << c.name;
        // Without this check, a drag that moved nothing would pass the comparison above.
        EXPECT_NE(Dump(*replayed), Dump(*MakeGlyph(c.nodes))) << c.name;
        // Back to the grab point.
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            DragNodes(*replayed, edit, context, Plus(start, it->first, it->second));
        // The way back ends on the grab point itself, a total offset of zero.
        DragNodes(*replayed, edit, context, start);
        auto original = MakeGlyph(c.nodes);
        for (int32_t i = 0; i < original->NodeCount(); ++i)
            for (int32_t j = 0; j < original->NodeAt(i)->PointCount(); ++j) {
                // One unit per coordinate is allowed for rounding. The inner loop runs over each
                // node's handles too, not just its end point.
                EXPECT_LE(std::abs(P(*replayed, i, j).x - P(*original, i, j).x), 1) << c.name << " node " << i;
                EXPECT_LE(std::abs(P(*replayed, i, j).y - P(*original, i, j).y), 1) << c.name << " node " << i;
            }
    }
}

// --- Smooth nodes ---

TEST(DragNodes, SmoothNodeHandlesStayCollinear)
{
    GlyphEditState edit;
    // Both marks must behave alike when the node or one of its handles is dragged; they differ
    // only for grabs inside a neighbouring curve, tested further down.
    for (uint16_t mark : {NODE_SMOOTH, NODE_FIXED}) {
        const std::vector<N> nodes = {Move(0, 0), Marked(Curve({0, 200}, {100, 300}, {200, 300}), mark),
                                      Curve({300, 300}, {400, 200}, {400, 0}), Line(200, -200)};
        auto g = MakeGlyph(nodes);
        CMasterContext context = Context();
        // The node carries both handles along.
        BeginNodeDrag(*g, edit, context, 1, 0, 1.0);
        EXPECT_EQ(edit.drag->mode, DRAG_NODE_BOTH_HANDLES);
        // The node goes from (200,300) to (210,320), so each handle beside it shifts by (10,20).
        DragNodes(*g, edit, context, S(210, 320));
        EXPECT_EQ(P(*g, 1, 2), IntPoint(110, 320));
        EXPECT_EQ(P(*g, 2, 1), IntPoint(310, 320));
        // The redraw area takes the curves on both sides, before and after.
        EXPECT_EQ(context.bounds, (ShortBox{0, 0, 400, 320}));

        // Either handle turns the other, which keeps its length.
        g = MakeGlyph(nodes);
        BeginNodeDrag(*g, edit, context, 1, HIT_PART_CONTROL2, 1.0);
        EXPECT_EQ(edit.drag->mode, DRAG_POINT_KEEP_NEXT);
        // All three positions are used in one drag, so the opposite handle must keep its 100 units
        // without drifting. With the pointer at (150,250) the direction through the node is (1,1),
        // which puts the other handle near (270.7,370.7) before rounding.
        for (ShortPoint p : {S(120, 350), S(150, 250), S(60, 330)}) {
            DragNodes(*g, edit, context, p);
            EXPECT_EQ(P(*g, 1, 2), WidenPoint(p));
            EXPECT_NEAR(Bend(P(*g, 1, 2), P(*g, 1), P(*g, 2, 1)), 0.0, 0.02);
            EXPECT_NEAR(Length(P(*g, 1), P(*g, 2, 1)), 100.0, 1.0);
        }
        g = MakeGlyph(nodes);
        BeginNodeDrag(*g, edit, context, 2, HIT_PART_CONTROL1, 1.0);
        EXPECT_EQ(edit.drag->mode, DRAG_POINT_KEEP_PREV);
        // Relative to the node at (200,300) the handle becomes (80,-60), of length 100. The handle
        // on the other side has to point the opposite way, to about (120,360).
        DragNodes(*g, edit, context, S(280, 240));
        EXPECT_NEAR(Bend(P(*g, 1, 2), P(*g, 1), P(*g, 2, 1)), 0.0, 0.02);
        EXPECT_NEAR(Length(P(*g, 1, 2), P(*g, 1)), 100.0, 1.0);
    }
}

TEST(DragNodes, InsideCurvesBesideSmoothAndFixedNodes)
{
    GlyphEditState edit;
    // The curve after node 1: a smooth node turns the previous handle with
    // the dragged curve; a fixed one keeps the tangent instead.
    for (uint16_t mark : {NODE_SMOOTH, NODE_FIXED}) {
        auto g = MakeGlyph({Move(0, 0), Marked(Curve({0, 200}, {100, 300}, {200, 300}), mark),
                            Curve({300, 300}, {400, 200}, {400, 0}), Line(200, -200)});
        CMasterContext context = Context();
        BeginNodeDrag(*g, edit, context, 2, 0, 0.4);
        const ShortPoint grabbed = edit.drag->C;
        EXPECT_EQ(edit.drag->mode, mark == NODE_SMOOTH ? DRAG_CURVE_START_SMOOTH : DRAG_CURVE_START_TANGENT);
        // In the fixed case the first handle can only slide along y = 300, so with the curve's
        // ends in place the rise of 40 has to come from the second handle. Its weight at 0.4 is 3
        // * 0.16 * 0.6 = 0.288, so it moves up by about 139.
        DragNodes(*g, edit, context, Plus(grabbed, 20, 40));
        EXPECT_NEAR(Bend(P(*g, 1, 2), P(*g, 1), P(*g, 2, 1)), 0.0, 0.02) << mark;
        if (mark == NODE_FIXED) {
            EXPECT_EQ(P(*g, 1, 2), IntPoint(100, 300)) << "the previous handle stays";
            EXPECT_EQ(P(*g, 2, 1).y, 300) << "the control slides on the tangent";
        } else {
            EXPECT_NEAR(Length(P(*g, 1, 2), P(*g, 1)), 100.0, 1.0);
        }
        // Whichever handle is constrained, the grabbed point must still reach the pointer.
        const CubicSegment c(P(*g, 1), P(*g, 2, 1), P(*g, 2, 2), P(*g, 2));
        const RealPoint at = c.PointAt(0.4);
        EXPECT_LE(std::hypot(at.x - grabbed.x - 20, at.y - grabbed.y - 40), 1.5) << mark;
    }
}

TEST(DragNodes, ControlAfterASmoothLineSlidesOnTheLine)
{
    GlyphEditState edit;
    auto g = MakeGlyph({Move(0, 0), Marked(Line(200, 0), NODE_SMOOTH), Curve({300, 0}, {400, 100}, {400, 200}),
                        Line(0, 200)});
    CMasterContext context = Context();
    BeginNodeDrag(*g, edit, context, 2, HIT_PART_CONTROL1, 1.0);
    EXPECT_EQ(edit.drag->mode, DRAG_ALONG_LINE);
    // The smooth line runs along y = 0, so the pointer is projected onto it. The return value is
    // the projected point, which differs from the pointer passed in.
    EXPECT_EQ(DragNodes(*g, edit, context, S(350, 40)), S(350, 0));
    EXPECT_EQ(P(*g, 2, 1), IntPoint(350, 0));
    // The second control of a marked curve node before a line slides on
    // that line's extension.
    g = MakeGlyph({Move(0, 0), Marked(Curve({0, 100}, {100, 200}, {200, 200}), NODE_SMOOTH), Line(400, 200)});
    BeginNodeDrag(*g, edit, context, 1, HIT_PART_CONTROL2, 1.0);
    EXPECT_EQ(edit.drag->mode, DRAG_ALONG_LINE);
    EXPECT_EQ(DragNodes(*g, edit, context, S(90, 230)), S(90, 200));
}

TEST(DragNodes, NodeOntoItsSmoothNeighbourMovesTheHandleAlong)
{
    GlyphEditState edit;
    // A line node after a smooth curve node: the curve's handle stays in line
    // with the line, or moves along when the node lands on the curve's end.
    const std::vector<N> nodes = {Move(0, 0), Marked(Curve({0, 100}, {100, 200}, {200, 200}), NODE_SMOOTH),
                                  Line(400, 200), Line(400, 0)};
    auto g = MakeGlyph(nodes);
    CMasterContext context = Context();
    BeginNodeDrag(*g, edit, context, 2, 0, 1.0);
    EXPECT_EQ(edit.drag->mode, DRAG_NODE_KEEP_PREV_SMOOTH);
    DragNodes(*g, edit, context, S(300, 300));
    // The line now leaves (200,200) in direction (1,1), so the handle, still 100 long, points the
    // other way: 200 - 70.7 rounds to 129.
    EXPECT_EQ(P(*g, 1, 2), IntPoint(129, 129));
    g = MakeGlyph(nodes);
    BeginNodeDrag(*g, edit, context, 2, 0, 1.0);
    DragNodes(*g, edit, context, S(201, 201));
    // One unit from the curve's end in each axis already counts as landing on it, where the line
    // has no useful direction. The handle is shifted by the node's own movement instead: (100,200)
    // plus (-199,1).
    EXPECT_EQ(P(*g, 1, 2), IntPoint(-99, 201));

    // A smooth line node before a curve keeps the curve's first handle in
    // line with the line into it.
    g = MakeGlyph({Move(0, 0), Marked(Line(200, 0), NODE_SMOOTH), Curve({300, 0}, {400, 100}, {400, 200}),
                   Line(0, 200)});
    BeginNodeDrag(*g, edit, context, 1, 0, 1.0);
    EXPECT_EQ(edit.drag->mode, DRAG_SMOOTH_NODE_OUT_HANDLE);
    DragNodes(*g, edit, context, S(100, 50));
    // The line into the node has direction (100,50). The handle keeps its length of 100 along it:
    // (100 + 89.4, 50 + 44.7), rounded.
    EXPECT_EQ(P(*g, 2, 1), IntPoint(189, 95));
    // This continues the drag above, and the result depends on it. The node is almost on the
    // line's start, so the handle keeps the offset it had after the previous step, (89,45), and is
    // carried to (90,46).
    DragNodes(*g, edit, context, S(1, 1));
    EXPECT_EQ(P(*g, 2, 1), IntPoint(90, 46));
}

// --- Guarding the drag ---

TEST(DragNodes, MovesNothingItCannotVouchFor)
{
    GlyphEditState edit;
    const std::vector<N> nodes = {Move(0, 0), Curve({0, 300}, {400, 300}, {400, 0}), Line(200, -200)};
    // A blended context.
    auto g = MakeGlyph(nodes, 2);
    WeightVector weights;
    weights.count = 2;
    weights.weights[0] = weights.weights[1] = 0.5;
    // Master index -1 together with weights selects a blend of the two masters, not a single one.
    // The context only points at the weights, so they must outlive it.
    CMasterContext blend = Context(-1);
    blend.weights = &weights;
    BeginNodeDrag(*g, edit, blend, 1, 0, 0.5);
    DragNodes(*g, edit, blend, S(500, 500));
    EXPECT_EQ(Dump(*g, 0), Dump(*MakeGlyph(nodes, 2), 0));
    // A node list changed since the drag began.
    g = MakeGlyph(nodes);
    CMasterContext context = Context();
    BeginNodeDrag(*g, edit, context, 2, 0, 1.0);
    // The state still names node 2, but only two nodes are left, so using its index would reach
    // past the end.
    g->DeleteNode(1);
    DragNodes(*g, edit, context, S(-5, -5));
    EXPECT_EQ(Dump(*g), "M(0,0) L(200,-200)");
    g = MakeGlyph(nodes);
    BeginNodeDrag(*g, edit, context, 2, 0, 1.0);
    // A comparison of node counts alone would miss this change, because the line node becomes a
    // curve node in place.
    LineToCurve(*g, context, 2); // the same number of nodes, one grown
    const std::string grown = Dump(*g);
    DragNodes(*g, edit, context, S(-5, -5));
    EXPECT_EQ(Dump(*g), grown);
    // A drag without a state, and the kept TrueType data going.
    g = MakeGlyph(nodes);
    // The data is created first so that the null check below shows it was dropped. It goes even
    // though the call has no state and moves no node.
    g->EnsureTTData();
    GlyphEditState none;
    EXPECT_EQ(DragNodes(*g, none, context, S(1, 2)), S(1, 2));
    EXPECT_EQ(g->TTData(), nullptr);
    // A state prepared on another glyph moves nothing.
    auto other = MakeGlyph(nodes);
    // Both glyphs hold equal nodes, so the state has to be tied to the glyph itself and not to its
    // contents.
    BeginNodeDrag(*other, edit, context, 2, 0, 1.0);
    EXPECT_EQ(DragNodes(*g, edit, context, S(-5, -5)), S(-5, -5));
    EXPECT_EQ(Dump(*g), Dump(*MakeGlyph(nodes)));
}

TEST(DragNodes, LargeMovesStopAtTheCoordinateRange)
{
    GlyphEditState edit;
    // The start tangent is fixed (a marked move), so the second control
    // takes the movement times 1 / (3 t^2 (1 - t)).
    auto g = MakeGlyph({Marked(Move(0, 0), NODE_SMOOTH), Curve({0, 100}, {100, 100}, {100, 0}), Line(50, -50)});
    CMasterContext context = Context();
    // Just inside the end zone, t = 0.08 gives the second handle a weight of only 3 * 0.0064 *
    // 0.92, about 0.0177. A pointer move of 3000 then asks for nearly 170000 units, far beyond 16
    // bits, and the coordinate must stop at the limit, not wrap round.
    BeginNodeDrag(*g, edit, context, 1, 0, 0.08);
    ASSERT_EQ(edit.drag->mode, DRAG_CURVE_START_TANGENT);
    DragNodes(*g, edit, context, Plus(edit.drag->C, 0, 3000));
    EXPECT_EQ(P(*g, 1, 2).y, 32767);
    DragNodes(*g, edit, context, Plus(edit.drag->C, 0, -3000));
    EXPECT_EQ(P(*g, 1, 2).y, -32768);
}

// --- Lines and guides ---

TEST(MoveNodesWithLine, NodesOnTheLineFollowWithinTheTolerance)
{
    // Nodes 0 and 1 on y = 100, node 4 one unit off it, node 5 two units off.
    const std::vector<N> nodes = {Move(0, 100), Line(300, 100), Curve({350, 100}, {400, 50}, {400, 0}), Line(0, 0),
                                  Move(500, 101), Line(600, 102)};
    struct Case {
        const char* name;
        // A line is given as its position at coordinate 0 and a slope in ten-thousandths: {100,
        // 1000} passes 100 at x = 0 and 130 at x = 300.
        HintPair from, to;
        // The largest distance, limit included, that the line may move at a node for that node to
        // follow.
        int32_t tolerance;
        std::vector<int32_t> moved;
    };
    // A node must lie within one unit of the old line and be moved no farther than the tolerance.
    // In the last case node 0 would move by just 40, yet nothing follows, because the slope only
    // changes its sign.
    const std::vector<Case> cases = {
        {"moved by 50", {100, 0}, {150, 0}, 50, {0, 1, 4}},
        {"moved by 51", {100, 0}, {151, 0}, 50, {}},
        // Turned about x = 0: 30 at x = 300, 50 at x = 500, 51 at x = 510.
        {"turned", {100, 0}, {100, 1000}, 50, {0, 1, 4}},
        {"turned further", {100, 0}, {100, 1020}, 50, {0, 1}},
        {"the same line", {100, 0}, {100, 0}, 50, {}},
        {"the line mirrored", {100, 40}, {140, -40}, 50, {}},
    };
    for (const Case& c : cases) {
        auto g = MakeGlyph(nodes);
        CMasterContext context = Context();
        // With false as the last argument the call only reports whether a node would follow. It
        // runs first, so the real move below starts from the same untouched glyph.
        EXPECT_EQ(MoveNodesWithLine(*g, context, c.from, c.to, HINT_AXIS_H, c.tolerance, false),
                  c.moved.empty() ? 0 : 1)
            << c.name;
        EXPECT_EQ(Dump(*g), Dump(*MakeGlyph(nodes))) << c.name;
        EXPECT_EQ(MoveNodesWithLine(*g, context, c.from, c.to, HINT_AXIS_H, c.tolerance, true), c.moved.empty() ? 0 : 1)
            << c.name;
        for (int32_t i = 0; i < g->NodeCount(); ++i) {
            const bool moved = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
            const IntPoint before = P(*MakeGlyph(nodes), i);
            // A moved node lands on the new line itself, so node 4 loses its offset of one unit:
            // 101 becomes 150, not 151.
            EXPECT_EQ(P(*g, i).y, moved ? GuidePositionAt(c.to, before.x) : before.y) << c.name << " node " << i;
            EXPECT_EQ(P(*g, i).x, before.x) << c.name << " node " << i;
        }
    }
    // The curve's first handle goes along with the line node before it.
    auto g = MakeGlyph(nodes);
    CMasterContext context = Context();
    MoveNodesWithLine(*g, context, {100, 0}, {150, 0}, HINT_AXIS_H, 50, true);
    EXPECT_EQ(P(*g, 2, 1), IntPoint(350, 150));
    // A vertical line: positions in x.
    g = MakeGlyph(nodes);
    // Only node 2 has an end point at x = 400, so it is the one node that follows.
    EXPECT_EQ(MoveNodesWithLine(*g, context, {400, 0}, {420, 0}, HINT_AXIS_V, 50, true), 1);
    EXPECT_EQ(P(*g, 2), IntPoint(420, 0));
}

TEST(SnapToGuides, GridHintsAndGuides)
{
    auto setup = [] {
        auto g = MakeGlyph({Move(102, 197), Line(104, 50), Line(500, 302), Line(700, 348), Line(900, 499),
                            Line(1000, 799)});
        CHintSet& hints = g->EnsureHints();
        // A hint offers both of its edges as targets: this one gives y = 300 and y = 350.
        hints.Hints(HINT_AXIS_H).AppendValue(HintPair{300, 50});
        hints.Hints(HINT_AXIS_H).AppendValue(HintPair{351, 10});
        CGuideSet& guides = g->EnsureGuides();
        guides.Guides(1).AppendValue(HintPair{500, 0});
        guides.Guides(2).AppendValue(HintPair{1000, 10});  // x = 1000 + y / 1000
        return g;
    };
    // Nothing shown: nothing moves.
    auto g = setup();
    CMasterContext context = Context();
    // Snapping to a kind of target needs both its snap flag and its view flag. With no view flags
    // set, these three have no effect.
    context.snapFlags = SNAP_GRID | SNAP_HINTS | SNAP_GUIDES;
    EXPECT_EQ(SnapToGuides(*g, context, 3), 0);
    EXPECT_EQ(Dump(*g), Dump(*setup()));

    context.viewFlags = VIEW_GRID | VIEW_HINTS | VIEW_GUIDES;
    context.gridX = context.gridY = 100;
    // Five of the six nodes move. The first has its y of 197 exactly 3 away from the grid line at
    // 200, so the reach includes its limit.
    EXPECT_EQ(SnapToGuides(*g, context, 3), 5);
    // (104, 50): nothing within reach. The hint edges 350 and 351 lie 2 and
    // 3 away from 348: the nearer wins. The later of equal candidates wins.
    EXPECT_EQ(Dump(*g), "M(100,200) L(104,50) L(500,300) L(700,350) L(900,500) L(1001,800)");
    g = setup();
    // The node at y = 302 is now 2 away from both 300 and 304. The hint appended last wins the
    // tie.
    g->EnsureHints().Hints(HINT_AXIS_H).AppendValue(HintPair{304, 0});
    // Grid and guides drop out here, while the view flags set above stay in force, so hints are
    // still shown.
    context.snapFlags = SNAP_HINTS;
    SnapToGuides(*g, context, 3);
    EXPECT_EQ(P(*g, 2), IntPoint(500, 304));

    // A glyph without nodes returns at once.
    CGlyph empty;
    EXPECT_EQ(SnapToGuides(empty, context, 3), 0);
}

}  // namespace
}  // namespace morvane
