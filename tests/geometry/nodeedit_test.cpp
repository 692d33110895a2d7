/*
 * Checks the editing calls on glyph outlines: inserting, deleting and converting nodes, and
 * flattening contours to polygons. A test builds a small glyph from a node list, runs a call on it
 * and compares the return value, the dumped text, raw headers or the distance between old and new
 * shape. Node indices tie the pieces together: an edit that adds or removes nodes must also
 * renumber the hint links and the active node in GlyphEditState, so several tests look at those
 * too. Glyphs with two or three masters show whether a change reaches every master.
 */
#include "geometry/nodeedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/editstate.h"
#include "geometry/hittest.h"
#include "geometry/segments.h"
#include "model/hintset.h"
#include "nodeedit_helpers.h"
#include "printers.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"

namespace morvane {
namespace {

using testing::AreaOf;
using testing::Context;
using testing::Curve;
using testing::Dump;
using testing::Line;
using testing::MakeGlyph;
using testing::Move;
using testing::N;
using testing::Off;
using testing::P;
using testing::ShapeDeviation;

// Four nodes and no node for the closing line: the edge from (0,100) back to (0,0) is implied, and
// the calls address it through the start node, index 0.
std::vector<N> Square() { return {Move(0, 0), Line(100, 0), Line(100, 100), Line(0, 100)}; }

// The raw header holds the node type together with flags such as NODE_SELECTED and NODE_SMOOTH, so
// comparing it with a bare NODE_LINE also proves that no flag was left behind.
uint16_t Header(const COutline& o, int32_t n) { return o.NodeAt(n)->header; }

// Neither pointer is checked. Links() is null for an axis whose last link has gone, so call this
// only while the axis still has links.
HintLink LinkAt(const CGlyph& g, int32_t axis, int32_t i) { return g.Hints()->Links(axis)->Get(i); }

// --- Inserting ---

struct InsertCase {
    const char* name;
    std::vector<N> nodes;
    // The pair names what was hit: part 0 is the segment that ends at the node, HIT_PART_EDGE the
    // control-polygon edge that ends there.
    int32_t node, part;
    double t;
    // Index of the new node, or -1 when nothing was inserted; the glyph must then be unchanged.
    int32_t result;
    std::string after;
};

TEST(InsertNodeOnSegment, Examples)
{
    // The closing line runs from (0,100) to (0,0), so 0.5 gives (0,50), appended as node 4, while
    // 0.6 gives (0,40), which becomes the move at index 0 and turns the old start into a line. A
    // tie rounds towards minus infinity: (2.5,-2.5) is stored as (2,-3). Near the end of a
    // quadratic piece no split is made: an implied end point such as (50,100), midway between
    // (0,100) and (100,100), becomes a real node, and an end that is real already gives -1. At 0.5
    // the control point (50,100) is replaced by (25,50) and (75,50) around the new node (50,50).
    const std::vector<InsertCase> cases = {
        {"closing line at 0.5 appends a line", Square(), 0, 0, 0.5, 4,
         "M(0,0) L(100,0) L(100,100) L(0,100) L(0,50)"},
        {"closing line at 0.6 makes a new start", Square(), 0, 0, 0.6, 0,
         "M(0,40) L(0,0) L(100,0) L(100,100) L(0,100)"},
        {"line", Square(), 1, 0, 0.25, 1, "M(0,0) L(25,0) L(100,0) L(100,100) L(0,100)"},
        {"line: halves go down", {Move(0, 0), Line(5, -5)}, 1, 0, 0.5, 1, "M(0,0) L(2,-3) L(5,-5)"},
        {"quadratic at 0.02 from a real node", {Move(0, 0), Off(50, 100), Line(100, 0)}, 1, 0, 0.02, -1,
         "M(0,0) Q(50,100) L(100,0)"},
        {"quadratic at 0.02 from an implied point", {Move(0, 0), Off(0, 100), Off(100, 100), Line(100, 0)}, 2, 0,
         0.02, 2, "M(0,0) Q(0,100) L(50,100) Q(100,100) L(100,0)"},
        {"quadratic at 0.97 to an implied point", {Move(0, 0), Off(0, 100), Off(100, 100), Line(100, 0)}, 1, 0,
         0.97, 2, "M(0,0) Q(0,100) L(50,100) Q(100,100) L(100,0)"},
        {"quadratic at 0.97 to a real node", {Move(0, 0), Off(50, 100), Line(100, 0)}, 1, 0, 0.97, -1,
         "M(0,0) Q(50,100) L(100,0)"},
        {"quadratic split between real nodes", {Move(0, 0), Off(50, 100), Line(100, 0)}, 1, 0, 0.5, 2,
         "M(0,0) Q(25,50) L(50,50) Q(75,50) L(100,0)"},
        {"control-polygon edge", {Move(0, 0), Off(0, 100), Off(100, 100), Line(100, 0)}, 2, HIT_PART_EDGE, 0.5, 2,
         "M(0,0) Q(0,100) Q(50,100) Q(100,100) L(100,0)"},
        {"control-polygon edge closing the contour", {Move(0, 0), Line(100, 0), Off(100, 100)}, 0, HIT_PART_EDGE,
         0.5, 3, "M(0,0) L(100,0) Q(100,100) Q(50,50)"},
        {"a one-node contour has no closing line", {Move(0, 0), Move(10, 10), Line(20, 20)}, 0, 0, 0.5, -1,
         "M(0,0) M(10,10) L(20,20)"},
        {"missing node", Square(), 4, 0, 0.5, -1, "M(0,0) L(100,0) L(100,100) L(0,100)"},
    };
    for (const InsertCase& c : cases) {
        // Each row needs its own glyph and context, because the call changes both.
        auto g = MakeGlyph(c.nodes);
        CMasterContext context = Context();
        EXPECT_EQ(InsertNodeOnSegment(*g, context, c.node, c.t, c.part), c.result) << c.name;
        EXPECT_EQ(Dump(*g), c.after) << c.name;
    }
}

// The new point lies on the closing edge, so the polygon's area must stay exactly the same, here
// measured in the context's master 1.
TEST(InsertNodeOnSegment, ClosingLineKeepsThePolygonAndRewritesTheOldStart)
{
    for (double t : {0.5, 0.6}) {
        std::vector<N> nodes = Square();
        // The old start carries both flags so that the check for a bare NODE_LINE below can fail
        // if turning the move into a line keeps them.
        nodes[0].header = NODE_MOVE | NODE_SELECTED | NODE_SMOOTH;
        auto g = MakeGlyph(nodes, 2);
        const double area = AreaOf(*g, 1);
        CMasterContext context = Context(1);
        const int32_t made = InsertNodeOnSegment(*g, context, 0, t, 0);
        EXPECT_EQ(AreaOf(*g, 1), area) << t;
        // Past the middle the new node becomes the start and the old one moves to index 1; at
        // exactly 0.5 the node is still appended behind the last one.
        if (t > 0.5) {
            EXPECT_EQ(Header(*g, 0), NODE_MOVE);
            EXPECT_EQ(Header(*g, 1), NODE_LINE) << "the old start: a plain line node";
        } else {
            EXPECT_EQ(made, 4);
            EXPECT_EQ(Header(*g, 4), NODE_LINE);
        }
        EXPECT_FALSE(context.bounds.IsEmpty());
    }
}

// A curve split anywhere traces the old curve in every master; the new node
// is a smooth curve node.
TEST(InsertNodeOnSegment, CurveSplitTracesTheOldCurve)
{
    const std::vector<N> nodes = {Move(0, 0), Curve({30, 400}, {517, 433}, {601, -7}), Line(300, -300)};
    for (double t : {0.5, 0.07, 0.31, 0.77, 0.93}) {
        auto before = MakeGlyph(nodes, 3);
        auto g = MakeGlyph(nodes, 3);
        CMasterContext context = Context(2);
        // The new node takes index 1 and the old curve's end moves on to index 2, which keeps its
        // plain header because only the split point has to be smooth.
        ASSERT_EQ(InsertNodeOnSegment(*g, context, 1, t, 0), 1);
        ASSERT_EQ(g->NodeCount(), 4);
        EXPECT_EQ(Header(*g, 1), NODE_CURVE | NODE_SMOOTH);
        EXPECT_EQ(Header(*g, 2), NODE_CURVE);
        for (int32_t k = 0; k < 3; ++k) {
            // One unit of deviation is allowed because the split yields fractions while the nodes
            // store whole numbers.
            EXPECT_LE(ShapeDeviation(*before, *g, k), 1.0) << "t " << t << " master " << k;
            // A curve node stores its end as point 0 and its handles as points 1 and 2, whereas
            // CubicSegment wants start, handles, end; hence the order 1, 2, 0.
            const CubicSegment old = CubicSegment(P(*before, 0, 0, k), P(*before, 1, 1, k), P(*before, 1, 2, k),
                                                  P(*before, 1, 0, k));
            EXPECT_EQ(P(*g, 1, 0, k), old.SplitLeft(t).p3);
        }
    }
}

// Five nodes become nine: the two implied points around node 2 turn real, and the split replaces
// one off-curve point by two with a node between them. That node ends up at index 4, behind the
// start, the first off-curve point, the first implied point and the left half's control point.
TEST(InsertNodeOnSegment, QuadraticSplitKeepsTheNeighbouringPieces)
{
    // Three off-curve points: the middle piece runs between two implied
    // points, which become real nodes so that the outer pieces keep their
    // shape.
    const std::vector<N> nodes = {Move(0, 0), Off(0, 300), Off(301, 303), Off(600, 301), Line(600, 0)};
    for (double t : {0.05, 0.3, 0.5, 0.95}) {
        auto before = MakeGlyph(nodes, 2);
        auto g = MakeGlyph(nodes, 2);
        CMasterContext context = Context();
        EXPECT_EQ(InsertNodeOnSegment(*g, context, 2, t, 0), 4) << t;
        // The prefix stops in the middle of a number on purpose: the implied point's x is (0 +
        // 301) / 2 = 150.5, and this check leaves its rounding open.
        EXPECT_EQ(Dump(*g).substr(0, 20), "M(0,0) Q(0,300) L(15") << t;
        EXPECT_EQ(g->NodeCount(), 9);
        for (int32_t k = 0; k < 2; ++k) EXPECT_LE(ShapeDeviation(*before, *g, k), 1.0) << t << " master " << k;
    }
}

TEST(InsertNodeOnSegment, LinksMoveWithTheirNodes)
{
    auto g = MakeGlyph({Move(0, 0), Line(100, 0), Line(100, 100), Line(0, 100), Move(300, 0), Line(400, 0)});
    CHintSet& hints = g->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{1, 5});
    // The second index -1 names no node, so renumbering has to leave it alone while the first
    // index shifts.
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{2, -1});
    hints.Replacement().AppendValue(HintReplacementEntry{HINT_REPL_H, 0});
    g->EnsureTTData();
    CMasterContext context = Context();
    // The new node lands at index 2, so link indices from 2 upwards grow by one: {1,5} becomes
    // {1,6} and {2,-1} becomes {3,-1}.
    ASSERT_EQ(InsertNodeOnSegment(*g, context, 2, 0.5, 0), 2);
    EXPECT_EQ(LinkAt(*g, HINT_AXIS_V, 0), (HintLink{1, 6}));
    EXPECT_EQ(LinkAt(*g, HINT_AXIS_H, 0), (HintLink{3, -1}));
    // Replacement entries and TrueType data are not renumbered like the links: the insertion
    // empties the first and drops the second.
    EXPECT_EQ(hints.Replacement().Count(), 0);
    EXPECT_EQ(g->TTData(), nullptr);
}

// --- Deleting ---

struct DeleteCase {
    // Unlike insertion, the row expects no return value; a refused deletion shows only in an
    // unchanged dump.
    const char* name;
    std::vector<N> nodes;
    int32_t node, part;
    std::string after;
};

TEST(DeleteNode, Rules)
{
    const N smoothLine{NODE_LINE | NODE_SMOOTH | NODE_SELECTED, {{100, 0}}};
    // The raw form lists the end point first, then the two handles, unlike Curve(), which takes
    // the end last.
    const N smoothCurve{NODE_CURVE | NODE_SMOOTH | NODE_SELECTED, {{200, 0}, {100, 50}, {200, 50}}};
    // A real node in front of or behind a quadratic run stays when its other neighbour is a curve,
    // so both of those rows expect an unchanged outline. Hitting either handle turns the whole
    // curve into a line to its end. A curve deleted before a line keeps its handles (100,50) and
    // (200,50) and takes over the line's end (300,0). Deleting a move before a curve drops the
    // curve as well, and its end (100,100) becomes the start.
    const std::vector<DeleteCase> cases = {
        {"line between a quadratic run and a curve is kept",
         {Move(0, 0), Off(50, 50), Line(100, 0), Curve({150, 0}, {200, 50}, {200, 100})}, 2, 0,
         "M(0,0) Q(50,50) L(100,0) C(150,0)(200,50)(200,100)"},
        {"line", Square(), 2, 0, "M(0,0) L(100,0) L(0,100)"},
        {"off-curve point", {Move(0, 0), Off(50, 50), Line(100, 0)}, 1, 0, "M(0,0) L(100,0)"},
        {"move before a line: the line starts the contour", {Move(0, 0), smoothLine, Line(100, 100)}, 0, 0,
         "M(100,0) L(100,100)"},
        {"move of a one-node contour", {Move(0, 0), Move(10, 10), Line(20, 20)}, 0, 0, "M(10,10) L(20,20)"},
        {"move before a curve: the start moves to the curve's end",
         {Move(0, 0), Curve({0, 50}, {50, 100}, {100, 100}), Line(100, 0)}, 0, 0, "M(100,100) L(100,0)"},
        {"the glyph's last move", {Move(0, 0), Line(5, 5), Move(9, 9)}, 2, 0, "M(0,0) L(5,5)"},
        {"first control point: the curve becomes a line",
         {Move(0, 0), Curve({0, 50}, {50, 100}, {100, 100})}, 1, HIT_PART_CONTROL1, "M(0,0) L(100,100)"},
        {"second control point", {Move(0, 0), Curve({0, 50}, {50, 100}, {100, 100})}, 1, HIT_PART_CONTROL2,
         "M(0,0) L(100,100)"},
        {"curve before a line reaches on",
         {Move(0, 0), smoothCurve, Line(300, 0)}, 1, 0, "M(0,0) C(100,50)(200,50)(300,0)"},
        {"curve at the contour's end", {Move(0, 0), Line(100, 0), Curve({100, 50}, {50, 100}, {0, 100})}, 2, 0,
         "M(0,0) L(100,0)"},
        {"curve before a quadratic run is kept",
         {Move(0, 0), Curve({0, 50}, {50, 100}, {100, 100}), Off(150, 50), Line(200, 0)}, 1, 0,
         "M(0,0) C(0,50)(50,100)(100,100) Q(150,50) L(200,0)"},
        {"missing node", Square(), 7, 0, "M(0,0) L(100,0) L(100,100) L(0,100)"},
    };
    for (const DeleteCase& c : cases) {
        auto g = MakeGlyph(c.nodes);
        CMasterContext context = Context();
        DeleteNode(*g, context, c.node, c.part);
        EXPECT_EQ(Dump(*g), c.after) << c.name;
    }
}

// The dump shows types and coordinates but not the flags, so what becomes of NODE_SMOOTH and
// NODE_SELECTED has to be read from the raw headers.
TEST(DeleteNode, HeadersAfterTheRules)
{
    GlyphEditState edit;
    // The line after a removed move becomes a plain move.
    auto g = MakeGlyph({Move(0, 0), {NODE_LINE | NODE_SMOOTH | NODE_SELECTED, {{100, 0}}}, Line(100, 100)});
    CMasterContext context = Context();
    DeleteNode(*g, context, 0, 0, &edit);
    EXPECT_EQ(Header(*g, 0), NODE_MOVE);
    // A curve at a contour's end leaves its start node sharp.
    g = MakeGlyph({Move(0, 0), {NODE_LINE | NODE_SMOOTH, {{100, 0}}}, Curve({100, 50}, {50, 100}, {0, 100})});
    DeleteNode(*g, context, 2, 0, &edit);
    EXPECT_EQ(Header(*g, 1), NODE_LINE);
    // The glyph's last move clears the active node.
    g = MakeGlyph({Move(0, 0), Line(5, 5), Move(9, 9)});
    // Index 2 is the very move being removed, so there is no node left to follow and the value
    // must become -1, not a stale index.
    edit.activeNode = 2;
    DeleteNode(*g, context, 2, 0, &edit);
    EXPECT_EQ(edit.activeNode, -1);
}

TEST(DeleteNode, MergedCurvesKeepMarkedDirections)
{
    // Two halves of one curve: the merge gives it back; a marked start keeps
    // its direction exactly.
    const CubicSegment whole(IntPoint(0, 0), IntPoint(0, 300), IntPoint(600, 300), IntPoint(600, 0));
    // At 0.4 the first half's outer handle is (0,120) and the second half's (600,180). Both still
    // lie straight above their end nodes, which is why the merged handles can be checked for
    // exactly x = 0 and x = 600.
    const CubicSegment a = whole.SplitLeft(0.4), b = whole.SplitRight(0.4);
    auto g = MakeGlyph({{NODE_MOVE | NODE_SMOOTH, {a.p0}}, Curve(a.p1, a.p2, a.p3),
                        {NODE_CURVE | NODE_SMOOTH, {b.p3, b.p1, b.p2}}, Line(600, -100)});
    CMasterContext context = Context();
    DeleteNode(*g, context, 1, 0);
    // Removing the middle node leaves the start, one merged curve and the line; the curve still
    // ends at the second half's end.
    ASSERT_EQ(g->NodeCount(), 3);
    EXPECT_EQ(P(*g, 1), whole.p3);
    EXPECT_EQ(P(*g, 1, 1).x, 0) << "the start direction is kept";
    EXPECT_EQ(P(*g, 1, 2).x, 600) << "the end direction is kept";
    auto expected = MakeGlyph({Move(0, 0), Curve(whole.p1, whole.p2, whole.p3), Line(600, -100)});
    // The merge works from a split point that was rounded to whole units, so the full curve comes
    // back only approximately.
    EXPECT_LE(ShapeDeviation(*g, *expected, 0, 20.0), 5.0);
}

TEST(DeleteNode, LinksOnRemovedNodesBecomeHints)
{
    GlyphEditState edit;
    auto g = MakeGlyph({Move(0, 0), Line(100, 0), Line(100, 100), Line(0, 100)});
    CHintSet& hints = g->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 2});  // x 0 .. 100
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{1, 3});  // y 0 .. 100
    CMasterContext context = Context();
    edit.activeNode = 3;
    // The vertical link loses its node 2 and is rewritten from the coordinates it spanned. The
    // horizontal link {1,3} keeps both nodes and is only renumbered to {1,2}.
    DeleteNode(*g, context, 2, 0, &edit);
    EXPECT_EQ(LinkAt(*g, HINT_AXIS_H, 0), (HintLink{1, 2}));
    // With its single link gone, the axis has no list at all rather than an empty one.
    EXPECT_EQ(hints.Links(HINT_AXIS_V), nullptr);
    ASSERT_EQ(hints.Hints(HINT_AXIS_V).Count(), 1);
    // A hint is a position and a width: x from 0 to 100 gives {0,100}.
    EXPECT_EQ(hints.Hints(HINT_AXIS_V).Get(0), (HintPair{0, 100}));
    EXPECT_EQ(edit.activeNode, 2);
}

TEST(DeleteNodesInRect, ErasesInsideAndKeepsTheLinks)
{
    GlyphEditState edit;
    auto g = MakeGlyph({Move(0, 0), Line(100, 0), Line(100, 100), Line(0, 100), Move(300, 200), Line(400, 200),
                        Curve({400, 250}, {350, 300}, {300, 300})});
    CHintSet& hints = g->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{4, 6});  // y 200 .. 300 on the second contour
    CMasterContext context = Context();
    // The rectangle takes node 1 (on its edge) and node 2; a curve's control
    // point counts only while control vectors are shown.
    DeleteNodesInRect(*g, context, IntRect{150, 0, 50, 100}, &edit);
    EXPECT_EQ(Dump(*g), "M(0,0) L(0,100) M(300,200) L(400,200) C(400,250)(350,300)(300,300)");
    EXPECT_EQ(LinkAt(*g, HINT_AXIS_H, 0), (HintLink{2, 4}));
    // The remaining nodes of the first contour both lie at x = 0, so the width of 100 comes from
    // the erased nodes: the box also covers the shape as it was before.
    EXPECT_EQ(context.bounds, (ShortBox{0, 0, 100, 100}));

    context.viewFlags = VIEW_CONTROL_VECTORS;
    // The rectangle holds just the handle (400,250) and no node, so the curve turns into a line
    // and its end node survives.
    DeleteNodesInRect(*g, context, IntRect{390, 240, 410, 260}, &edit);
    EXPECT_EQ(Dump(*g), "M(0,0) L(0,100) M(300,200) L(400,200) L(300,300)");
    // Any state of the hints saved during the erasing must have been restored by the end, or the
    // depth would not be back at zero.
    EXPECT_EQ(g->Hints()->SaveDepth(), 0);

    // Without control vectors only the active node's handles count: the
    // next curve's first control of an active node.
    g = MakeGlyph({Move(0, 0), Line(100, 0), Curve({150, 0}, {200, 50}, {200, 100})});
    context.viewFlags = 0;
    // The rectangle contains (150,0), the curve's first handle, but no node. Handles are hidden
    // and node 1 is not active, so nothing may change.
    DeleteNodesInRect(*g, context, IntRect{140, -10, 160, 10}, &edit);
    EXPECT_EQ(g->NodeCount(), 3);
    EXPECT_EQ(Header(*g, 2), NODE_CURVE);
    // The handle is stored in node 2 but leaves from node 1, so making node 1 active brings it
    // within reach. Node 1 itself stays and remains active.
    edit.activeNode = 1;
    DeleteNodesInRect(*g, context, IntRect{140, -10, 160, 10}, &edit);
    EXPECT_EQ(Dump(*g), "M(0,0) L(100,0) L(200,100)");
    EXPECT_EQ(edit.activeNode, 1);
    // An active node after an erased one follows its node.
    g = MakeGlyph({Move(0, 0), Line(100, 0), Line(200, 100)});
    edit.activeNode = 2;
    DeleteNodesInRect(*g, context, IntRect{90, -10, 110, 10}, &edit);
    EXPECT_EQ(edit.activeNode, 1);
}

TEST(DeleteSelection, ContoursAndStarts)
{
    // Takes the node by value, so the flag is set on a copy and the argument stays plain.
    auto selected = [](N n) {
        n.header |= NODE_SELECTED;
        return n;
    };
    // A whole contour selected goes; a selected move hands the start on.
    auto g = MakeGlyph({selected(Move(0, 0)), selected(Line(100, 0)), selected(Line(100, 100)),
                        selected(Move(300, 0)), Line(400, 0), Line(400, 100)});
    EXPECT_EQ(DeleteSelection(*g), 1);
    EXPECT_EQ(Dump(*g), "M(400,0) L(400,100)");
    g = MakeGlyph(Square());
    // With nothing selected the call returns 0 and leaves the outline as it was.
    EXPECT_EQ(DeleteSelection(*g), 0);
    EXPECT_EQ(Dump(*g), "M(0,0) L(100,0) L(100,100) L(0,100)");
    // A selected curve before a curve: the two are merged into the next.
    const CubicSegment whole(IntPoint(0, 0), IntPoint(0, 300), IntPoint(600, 300), IntPoint(600, 0));
    const CubicSegment a = whole.SplitLeft(0.5), b = whole.SplitRight(0.5);
    g = MakeGlyph({Move(0, 0), selected(Curve(a.p1, a.p2, a.p3)), Curve(b.p1, b.p2, b.p3)});
    EXPECT_EQ(DeleteSelection(*g), 1);
    ASSERT_EQ(g->NodeCount(), 2);
    // The merged handles should come back to (0,300) and (600,300); the margin of 3 absorbs the
    // rounding of the two halves.
    EXPECT_NEAR(P(*g, 1, 1).y, 300, 3);
    EXPECT_NEAR(P(*g, 1, 2).x, 600, 3);
}

// Links follow their nodes through the removal (the stored form would
// otherwise name the wrong nodes).
TEST(DeleteSelection, LinksFollowTheirNodes)
{
    GlyphEditState edit;
    auto selected = [](N n) {
        n.header |= NODE_SELECTED;
        return n;
    };
    // Nodes 1 and 4 go, so the old indices 2, 3, 5 and 6 become 1, 2, 3 and 4. This is the mapping
    // that the link and active-node checks below rely on.
    auto g = MakeGlyph({Move(0, 0), selected(Line(50, 0)), Line(100, 0), Line(100, 100), selected(Line(0, 100)),
                        Move(200, 0), Line(300, 50)});
    CHintSet& hints = g->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{2, 5});   // x 100 .. 200
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{1, 2});   // x 50 .. 100: its first node goes
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{6, -1});  // ghost at y 50
    edit.activeNode = 6;
    EXPECT_EQ(DeleteSelection(*g, &edit), 1);
    EXPECT_EQ(Dump(*g), "M(0,0) L(100,0) L(100,100) M(200,0) L(300,50)");
    ASSERT_EQ(hints.Links(HINT_AXIS_V)->Count(), 1);
    EXPECT_EQ(LinkAt(*g, HINT_AXIS_V, 0), (HintLink{1, 3}));
    EXPECT_EQ(LinkAt(*g, HINT_AXIS_H, 0), (HintLink{4, -1}));
    ASSERT_EQ(hints.Hints(HINT_AXIS_V).Count(), 1);
    // The lost link ran from x 50 to 100, so the hint has position 50 and width 50. Here a pair
    // holding two edges would read {50,100}, a difference the case starting at 0 can't show.
    EXPECT_EQ(hints.Hints(HINT_AXIS_V).Get(0), (HintPair{50, 50}));
    EXPECT_EQ(edit.activeNode, 4);
}

// --- Converting ---

TEST(LineToCurve, ThirdsAsStored)
{
    struct Case {
        IntPoint end;
        IntPoint c1, c2;
    };
    // The factor is slightly below a third: 30000 gives 9999, where an exact third would give
    // 10000. At 300 the difference vanishes in the rounding, so 100 and 200 come out.
    for (const Case& c : std::vector<Case>{{{300, 0}, {100, 0}, {200, 0}},
                                           {{30000, 0}, {9999, 0}, {19998, 0}},
                                           {{-300, 30}, {-100, 10}, {-200, 20}}}) {
        auto g = MakeGlyph({Move(0, 0), Line(c.end.x, c.end.y)});
        CMasterContext context = Context();
        ASSERT_EQ(LineToCurve(*g, context, 1), 1);
        EXPECT_EQ(Header(*g, 1), NODE_CURVE);
        EXPECT_EQ(P(*g, 1, 1), c.c1);
        EXPECT_EQ(P(*g, 1, 2), c.c2);
        EXPECT_EQ(LineToCurve(*g, context, 1), 0) << "already a curve";
        ASSERT_EQ(CurveToLine(*g, context, 1), 1);
        // Going back drops the handles and keeps the end, so the round trip restores the line
        // exactly.
        EXPECT_EQ(Dump(*g), Dump(*MakeGlyph({Move(0, 0), Line(c.end.x, c.end.y)})));
        EXPECT_EQ(CurveToLine(*g, context, 1), 0);
    }
}

TEST(LineToCurve, ClosingLineBecomesAnExplicitCurve)
{
    auto g = MakeGlyph({Move(0, 0), Line(300, 0), Line(300, 300), Move(500, 0), Line(600, 0)});
    CHintSet& hints = g->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{2, 3});
    CMasterContext context = Context();
    // The start node stands for the implied edge from (300,300) to (0,0). It becomes a real curve
    // node at index 3 with handles at the thirds, which pushes the second contour and its link
    // from 3 to 4.
    ASSERT_EQ(LineToCurve(*g, context, 0), 1);
    EXPECT_EQ(Dump(*g), "M(0,0) L(300,0) L(300,300) C(200,200)(100,100)(0,0) M(500,0) L(600,0)");
    EXPECT_EQ(LinkAt(*g, HINT_AXIS_V, 0), (HintLink{2, 4}));
    // An index past the last node is refused with 0.
    EXPECT_EQ(LineToCurve(*g, context, 9), 0);
}

TEST(SetArcHandles, OnlyTheContextsMasterChanges)
{
    auto g = MakeGlyph({Move(0, 0), Curve({0, 10}, {90, 100}, {100, 100})}, 2);
    g->NodeAt(1)->Point(1, 0, 2) = ShortPoint(0, 10);
    CMasterContext context = Context(0);
    // Taken before the call, so that a write that spills over into the other master shows up as a
    // difference.
    const std::string master1 = Dump(*g, 1);
    EXPECT_NE(SetArcHandles(*g, context, 1), 0);
    // The tangents meet at (0,100). Each handle goes about 0.55 of the way from its end to that
    // corner: 55 up from (0,0), and 55 left from (100,100), which gives x = 45.
    EXPECT_EQ(P(*g, 1, 1), IntPoint(0, 55));
    EXPECT_EQ(P(*g, 1, 2), IntPoint(45, 100));
    EXPECT_EQ(Dump(*g, 1), master1);
    EXPECT_EQ(SetArcHandles(*g, context, 0), 0) << "not a curve";
    g = MakeGlyph({Move(0, 0), Curve({10, 0}, {20, 0}, {30, 0})});
    // Parallel tangents have no corner to aim at, so the handles keep their old places.
    EXPECT_EQ(SetArcHandles(*g, context, 1), 0) << "parallel tangents";
    EXPECT_EQ(P(*g, 1, 1), IntPoint(10, 0));
}

TEST(CycleNodeConnection, Sequences)
{
    struct Case {
        const char* name;
        std::vector<N> nodes;
        int32_t node;
        std::vector<uint16_t> marks;  // after each call
    };
    const N c = Curve({0, 50}, {50, 100}, {100, 100});
    // The kind of the next segment decides which steps the cycle has. Between two curves it goes
    // sharp, smooth, fixed and back; where a line is on either side the fixed step is skipped.
    // Between two lines the node stays sharp, yet the call still returns 1. A last curve has no
    // successor and counts as its own, so it gets the full cycle.
    const std::vector<Case> cases = {
        {"curve before a curve", {Move(0, 0), c, Curve({150, 100}, {200, 50}, {200, 0})}, 1,
         {NODE_SMOOTH, NODE_FIXED, NODE_SHARP, NODE_SMOOTH}},
        {"curve before a line", {Move(0, 0), c, Line(300, 0)}, 1, {NODE_SMOOTH, NODE_SHARP, NODE_SMOOTH}},
        {"line before a curve", {Move(0, 0), Line(0, 0), c}, 1, {NODE_SMOOTH, NODE_SHARP}},
        {"line before a line", {Move(0, 0), Line(100, 0), Line(100, 100)}, 1, {NODE_SHARP, NODE_SHARP}},
        {"a contour's last curve looks at itself", {Move(0, 0), Line(0, 0), c}, 2,
         {NODE_SMOOTH, NODE_FIXED, NODE_SHARP}},
    };
    for (const Case& k : cases) {
        auto g = MakeGlyph(k.nodes);
        // The selected flag shares the header with the connection, so cycling must change the
        // connection bits alone.
        g->NodeAt(k.node)->header |= NODE_SELECTED;
        CMasterContext context = Context();
        for (uint16_t mark : k.marks) {
            EXPECT_EQ(CycleNodeConnection(*g, context, k.node), 1);
            EXPECT_EQ(g->NodeAt(k.node)->Connection(), mark) << k.name;
            EXPECT_TRUE(g->NodeAt(k.node)->IsSelected());
        }
    }
    auto g = MakeGlyph(Square());
    CMasterContext context = Context();
    EXPECT_EQ(CycleNodeConnection(*g, context, 4), 0);
}

TEST(ConvertQuadRunToCubic, RunsBecomeCubicsInEveryMaster)
{
    GlyphEditState edit;
    // The raised cubic (0,0) (0,300) (300,300) (300,0) as a quadratic run.
    const std::vector<N> nodes = {Move(0, 0), Off(0, 225), Off(75, 300), Off(225, 300), Off(300, 225), Line(300, 0),
                                  Line(150, -100)};
    auto before = MakeGlyph(nodes, 2);
    auto g = MakeGlyph(nodes, 2);
    CHintSet& hints = g->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{5, 6});
    CMasterContext context = Context(1);
    EXPECT_EQ(ConvertQuadRunToCubic(*g, context, 0, &edit), 0) << "not an off-curve point";
    edit.activeNode = 6;
    // Any off-curve point names the whole run: index 3 is in the middle, yet nodes 1 to 5 are all
    // replaced.
    ASSERT_EQ(ConvertQuadRunToCubic(*g, context, 3, &edit), 1);
    EXPECT_EQ(edit.activeNode, g->NodeCount() - 1) << "the active node follows its node";
    EXPECT_FALSE(g->HasQuadraticNodes());
    EXPECT_EQ(Header(*g, g->NodeCount() - 1), NODE_LINE);
    for (int32_t k = 0; k < 2; ++k) EXPECT_LE(ShapeDeviation(*before, *g, k), 1.5) << k;
    // The end node's link now names the last new node, which stands there.
    const HintLink link = LinkAt(*g, HINT_AXIS_V, 0);
    // The active node and the link's second end both sat on node 6, the line behind the run, so
    // both must now name the last node, whatever number of cubics was made.
    EXPECT_EQ(link.second, g->NodeCount() - 1);
    EXPECT_EQ(P(*g, link.first, 0, 1), P(*before, 5, 0, 1));
}

TEST(ConvertQuadRunToCubic, ClosingRunAndMismatchedMasters)
{
    GlyphEditState edit;
    // A run closing the contour ends at its start.
    auto g = MakeGlyph({Move(0, 0), Line(300, 0), Off(300, 300), Off(0, 300)});
    auto before = MakeGlyph({Move(0, 0), Line(300, 0), Off(300, 300), Off(0, 300)});
    CMasterContext context = Context();
    edit.activeNode = 3;
    // The run has no end node of its own, so the last new curve must end explicitly at the start
    // (0,0).
    ASSERT_EQ(ConvertQuadRunToCubic(*g, context, 3, &edit), 1);
    EXPECT_EQ(edit.activeNode, -1) << "an active node that was replaced";
    EXPECT_FALSE(g->HasQuadraticNodes());
    EXPECT_EQ(P(*g, g->NodeCount() - 1), IntPoint(0, 0));
    EXPECT_LE(ShapeDeviation(*before, *g, 0), 1.5);

    // Master 1 straight, master 0 curved: the kinds would differ.
    g = MakeGlyph({Move(0, 0), Off(100, 100), Line(200, 0)}, 2);
    g->NodeAt(1)->Point(0, 1, 2) = ShortPoint(105, -5);
    const std::string dump0 = Dump(*g, 0), dump1 = Dump(*g, 1);
    // A refusal returns -1, unlike the 0 for a node that is no off-curve point, and it must come
    // before any master has been altered.
    EXPECT_EQ(ConvertQuadRunToCubic(*g, context, 1, &edit), -1);
    EXPECT_EQ(Dump(*g, 0), dump0);
    EXPECT_EQ(Dump(*g, 1), dump1);
}

TEST(ConvertToQuadraticAndCubic, EveryMasterKeepsItsOwnPoints)
{
    const std::vector<N> nodes = {Move(0, 0), Curve({0, 400}, {500, 400}, {500, 0}), Line(250, -100)};
    // Master 1 is master 0 moved.
    auto moved = [&] {
        auto glyph = MakeGlyph(nodes, 2);
        glyph->CopyMasterToAll(0);
        glyph->OffsetNodes(1, ShortPoint(37, -11), 0, -1);
        return glyph;
    };
    auto g = moved();
    CHintSet& hints = g->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    auto before = moved();
    ASSERT_EQ(ConvertToQuadratic(*g), 1);
    EXPECT_TRUE(g->HasQuadraticNodes());
    for (int32_t k = 0; k < 2; ++k) EXPECT_LE(ShapeDeviation(*before, *g, k), 1.5) << k;
    ASSERT_EQ(ConvertToCubic(*g), 1);
    EXPECT_FALSE(g->HasQuadraticNodes());
    // The limit is wider than after the first step because the second conversion works on an
    // outline that already deviates a little.
    for (int32_t k = 0; k < 2; ++k) EXPECT_LE(ShapeDeviation(*before, *g, k), 2.0) << k;
    ASSERT_NE(hints.Links(HINT_AXIS_V), nullptr);
    const HintLink link = LinkAt(*g, HINT_AXIS_V, 0);
    // The test looks up positions instead of indices, since both conversions may change the number
    // of nodes; what matters is that the link still joins the same two points.
    EXPECT_EQ(P(*g, link.first), IntPoint(0, 0));
    EXPECT_EQ(P(*g, link.second), IntPoint(500, 0)) << Dump(*g);

    // A curve straight in one master only cannot stay point-compatible.
    g = MakeGlyph(nodes, 2);
    // Point 0 is the end, so master 1 gets its end at x 100 and its handles at 200 and 300, all at
    // y = -5, while master 0 stays curved.
    for (int32_t j = 0; j < 3; ++j) g->NodeAt(1)->Point(j, 1, 2) = ShortPoint(static_cast<int16_t>(100 * j + 100), -5);
    const std::string dump1 = Dump(*g, 1);
    EXPECT_EQ(ConvertToQuadratic(*g), -1);
    EXPECT_EQ(Dump(*g, 1), dump1);
}

// --- Filled preview ---

TEST(FlattenToPolygon, ContoursAndSizes)
{
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    CMasterContext context = Context();
    auto g = MakeGlyph(Square());
    // For a single contour the result is the number of points and the sizes stay empty; four
    // corners plus the repeated start make 5.
    EXPECT_EQ(FlattenToPolygon(*g, context, points, sizes), 5);
    EXPECT_TRUE(sizes.empty());
    EXPECT_EQ(points.front(), points.back());

    g = MakeGlyph({Move(7, 7), Move(0, 0), Line(100, 0), Line(100, 100), Move(500, 500)});
    EXPECT_EQ(FlattenToPolygon(*g, context, points, sizes), 4) << "single moves contribute nothing";
    EXPECT_EQ(points, (std::vector<IntPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 0}}));

    g = MakeGlyph({Move(0, 0), Curve({0, 100}, {100, 100}, {100, 0}), Move(200, 0), Off(250, 100), Off(300, 0)});
    // With several contours the result is the number of contours instead, and the sizes tell how
    // many consecutive points belong to each. A caller has to look at the sizes to know which
    // count it got.
    EXPECT_EQ(FlattenToPolygon(*g, context, points, sizes), 2);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(static_cast<size_t>(sizes[0] + sizes[1]), points.size());
    EXPECT_GT(sizes[0], 10);
    EXPECT_EQ(points[static_cast<size_t>(sizes[0]) - 1], IntPoint(0, 0));

    g = MakeGlyph({});
    EXPECT_EQ(FlattenToPolygon(*g, context, points, sizes), -1);
    g = MakeGlyph({Move(1, 1)});
    EXPECT_EQ(FlattenToPolygon(*g, context, points, sizes), -1);
    // The vectors are reused across the calls, so a failing one must also clear what an earlier
    // call left in them.
    EXPECT_TRUE(points.empty());
}

TEST(FlattenToPolygon, CurvesOutsideTheClipBoxAreNotFlattened)
{
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    CMasterContext context = Context();
    auto g = MakeGlyph({Move(0, 0), Curve({0, 100}, {100, 100}, {100, 0}), Line(100, -50)});
    const IntBox outside{1000, 1000, 2000, 2000}, inside{50, 50, 60, 60};
    // The four points are the start, the curve's end, the line's end and the start again; the
    // curve is reduced to a straight step.
    EXPECT_EQ(FlattenToPolygon(*g, context, points, sizes, &outside), 4);
    EXPECT_GT(FlattenToPolygon(*g, context, points, sizes, &inside), 10);
}

// A view zoomed far in (a printer page at 1200 dpi) maps points beyond 16
// bits; they keep their 32-bit positions instead of wrapping round.
TEST(FlattenToPolygon, ViewCoordinatesBeyondSixteenBits)
{
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    CMasterContext context = Context();
    CViewMapping zoomed;
    // A point maps to scale times coordinate plus offset: x 1000 gives 200000 - 131464 = 68536,
    // and y 1000 gives -200000 + 136072 = -63928. Cut to 16 bits, the mapped origin would turn
    // into (-392, 5000).
    zoomed.scaleX = 200.0;
    zoomed.scaleY = -200.0;
    zoomed.offsetX = -131464;
    zoomed.offsetY = 136072;
    // The context keeps only the address, so the mapping has to live until the flattening is done.
    context.mapping = &zoomed;
    auto g = MakeGlyph({Move(0, 0), Line(1000, 0), Line(0, 1000)});
    ASSERT_EQ(FlattenToPolygon(*g, context, points, sizes), 4);
    EXPECT_EQ(points, (std::vector<IntPoint>{
                          {-131464, 136072}, {68536, 136072}, {-131464, -63928}, {-131464, 136072}}));
}

// More contours and points than the preview's first allocation: the arrays
// grow (the stored limits were 2000 contours and 100000 points).
TEST(FlattenToPolygon, ManyContoursAndLongCurves)
{
    std::vector<N> nodes;
    for (int i = 0; i < 2500; ++i) {
        // A grid of 50 by 50 triangles, 40 units apart and 20 wide, so none of them touch. Each
        // yields its three corners and the repeated start.
        const int x = (i % 50) * 40, y = (i / 50) * 40;
        nodes.push_back(Move(x, y));
        nodes.push_back(Line(x + 20, y));
        nodes.push_back(Line(x + 20, y + 20));
    }
    auto g = MakeGlyph(nodes);
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    CMasterContext context = Context();
    EXPECT_EQ(FlattenToPolygon(*g, context, points, sizes), 2500);
    EXPECT_EQ(points.size(), 2500u * 4u);

    nodes = {Move(0, 0)};
    // One contour this time, so the result counts points. Each curve advances only 4 units but has
    // handles 3000 to either side, which forces a fine subdivision; more than 25 points per curve
    // are needed to pass 100000. The largest coordinate is 15996 + 3004 = 19000, which still fits
    // 16 bits.
    for (int i = 0; i < 4000; ++i) nodes.push_back(Curve({i * 4 - 3000, 3000}, {i * 4 + 3004, 3000}, {i * 4 + 4, 0}));
    g = MakeGlyph(nodes);
    const int32_t count = FlattenToPolygon(*g, context, points, sizes);
    EXPECT_GT(count, 100000);
    EXPECT_EQ(static_cast<size_t>(count), points.size());
}

}  // namespace
}  // namespace morvane
