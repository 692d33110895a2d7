/*
 * Checks how a CMasterContext turns stored outline data into coordinates for one view: masterIndex
 * and weights choose between one master's points and a blend, and an optional mapping then scales
 * and shifts them. Hint edges, near hits and bounds are tested on the same context type. The
 * context holds mapping and weights as pointers to locals of the test, so those must outlive the
 * calls. Bounds build up inside the context from call to call, which is why ResetBounds comes
 * before a fresh measurement.
 */
#include "model/mastercontext.h"

#include <gtest/gtest.h>

#include "outline_helpers.h"

namespace morvane {
namespace {

using testing::AddNode;

// Points are passed and compared as one 32-bit value, so expected points are packed the same way.
uint32_t P(int16_t x, int16_t y) { return ShortPoint(x, y).Packed(); }

// Without a mapping, coordinates pass unchanged. With one they are scaled, rounded by ceil(v -
// 0.5) and offset, so y 100 at scale -0.5 gives ceil(-50.5) + 500 = 450.
TEST(MasterContext, MappingAndRectangles)
{
    CMasterContext plain;
    EXPECT_EQ(plain.MapX(-7), -7);
    EXPECT_EQ(plain.MapY(9), 9);
    uint32_t out;
    EXPECT_EQ(plain.MapPoint(out, P(3, -4)), P(3, -4));

    CViewMapping m;
    m.offsetX = 10;
    m.offsetY = 500;
    m.scaleX = 0.5;
    m.scaleY = -0.5;
    CMasterContext c;
    c.mapping = &m;
    EXPECT_EQ(c.MapX(5), 12);    // ceil(2.5 - 0.5) + 10
    EXPECT_EQ(c.MapY(5), 497);   // ceil(-2.5 - 0.5) + 500
    EXPECT_EQ(c.MapPoint(out, P(100, 100)), P(60, 450));

    IntRect font;
    // The inverse removes the offset and divides by the scale: x 410 gives (410 - 10) / 0.5 = 800,
    // and y 0 gives (0 - 500) / -0.5 = 1000.
    c.RectToFontUnits(font, IntRect{10, 0, 410, 500});
    EXPECT_EQ(font, (IntRect{0, 0, 800, 1000}));  // y flipped back into order
    plain.RectToFontUnits(font, IntRect{1, 2, 3, 4});
    EXPECT_EQ(font, (IntRect{1, 2, 3, 4}));
}

TEST(MasterContext, NodePointsForAMasterOrABlend)
{
    COutline o(2);
    // Both masters of a point stand side by side, so master 1 owns the second, fourth and sixth
    // pair.
    OutlineNode* curve = AddNode(o, NODE_CURVE, {{0, 0}, {100, 200}, {10, 10}, {20, 30}, {-4, 4}, {-8, 9}});
    uint32_t pts[kNodePointBuffer];

    CMasterContext c;
    c.masterIndex = 1;
    EXPECT_EQ(c.GetNodePoints(curve, pts, 2), 3);
    EXPECT_EQ(pts[0], P(100, 200));
    EXPECT_EQ(pts[2], P(-8, 9));

    WeightVector half = WeightVector::ConstructWithCount(2);
    half.weights[0] = half.weights[1] = 0.5;
    c.masterIndex = -1;
    c.weights = &half;
    c.GetNodePoints(curve, pts, 2);
    EXPECT_EQ(pts[0], P(50, 100));
    EXPECT_EQ(pts[1], P(15, 20));
    EXPECT_EQ(pts[2], P(-6, 6));  // -6, 6.5 -> 6

    // A weight vector naming more masters than the outline has reads no
    // further than the node's own pairs.
    WeightVector wide = WeightVector::ConstructWithCount(16);
    wide.SetEqual();
    c.weights = &wide;
    EXPECT_EQ(c.GetNodePoints(o.NodeAt(0), pts, 2), 3);

    // Nothing to take: the zeroed buffer stays, mapped when there is a mapping.
    CViewMapping m;
    m.offsetX = 7;
    m.offsetY = 8;
    // Without weights -1 has nothing to blend, 2 is one past the last master, and -2 names no
    // master, so the three give a count of 0.
    for (int32_t master : {-1, 2, -2}) {
        c.masterIndex = master;
        c.weights = nullptr;
        c.mapping = nullptr;
        pts[0] = 123;
        EXPECT_EQ(c.GetNodePoints(curve, pts, 2), 0) << master;
        EXPECT_EQ(pts[0], 0u);
        c.mapping = &m;
        c.GetNodePoints(curve, pts, 2);
        EXPECT_EQ(pts[0], P(7, 8));
        EXPECT_EQ(pts[3], 0u);  // only the node's points are mapped
    }
}

TEST(MasterContext, HintEdgesAndNearness)
{
    CMasterContext c;
    struct Case {
        HintPair band;
        int16_t x, y;
        int32_t axis;
        int32_t hit;
    } cases[] = {
        {{100, 4}, 0, 102, 1, 0},   // both edges near: the first wins
        {{100, 10}, 0, 111, 1, 1},
        {{100, 10}, 0, 96, 1, -1},
        {{100, -10}, 0, 92, 1, 1},
        {{100, 10}, 103, 500, 2, 0},
        {{100, 10}, 113, 0, 2, 1},
        {{100, 10}, 0, 100, 2, -1},  // vertical hints compare x
        {{100, 10}, 100, 0, 7, 0},   // any other axis compares x too
    };
    // The result is 0 for the edge at the position, 1 for the edge at position plus width, -1 for
    // neither. A distance equal to the tolerance still hits: x 103 is 3 away from edge 100.
    for (const auto& t : cases)
        EXPECT_EQ(c.HitHintEdge(t.band, P(t.x, t.y), t.axis, 3), t.hit) << t.band.position << " " << t.x << " " << t.y;

    int32_t e1 = -99, e2 = -99;
    c.HintEdges(HintPair(100, -30), e1, e2, 1);
    EXPECT_EQ(e1, 100);
    EXPECT_EQ(e2, 70);
    e1 = e2 = -99;
    // With axis 3 the first output keeps its sentinel, so a caller must not expect it to be set.
    c.HintEdges(HintPair(100, -30), e1, e2, 3);
    EXPECT_EQ(e1, -99);
    EXPECT_EQ(c.IsNearCoordinate(32767 + 5, P(0, 32767), 1, 5), 1);  // no 16-bit wrap in the comparison
}

TEST(MasterContext, BoundsAccumulator)
{
    CMasterContext c;
    c.ResetBounds();
    // The sides start crossed over, so the first point, (5, -3), replaces all four.
    EXPECT_EQ(c.Bounds(), (ShortBox{0x7fff, 0x7fff, -0x7fff, -0x7fff}));
    c.AddPoint(P(5, -3));
    c.AddPoint(P(-1, 8));
    EXPECT_EQ(c.Bounds(), (ShortBox{-1, -3, 5, 8}));

    c.ResetBounds();
    c.viewRect = IntRect{0, 10, 400, 300};
    // The band fills the view along the direction it does not limit. A negative width is put in
    // order: 50 and -20 give 30 to 50.
    c.AddHintBandBounds(50, 20, 1);
    EXPECT_EQ(c.Bounds(), (ShortBox{0, 50, 400, 70}));
    c.ResetBounds();
    c.AddHintBandBounds(50, -20, 2);
    EXPECT_EQ(c.Bounds(), (ShortBox{30, 10, 50, 300}));
    c.ResetBounds();
    c.AddHintBandBounds(50, 20, 0);
    EXPECT_TRUE(c.Bounds().IsEmpty());
}

TEST(MasterContext, NodeRangesWrapPastTheContourEnd)
{
    // Two contours of ten nodes; nodes 3..6 of each lie higher than the rest.
    COutline o;
    for (int c = 0; c < 2; ++c)
        for (int16_t i = 0; i < 10; ++i)
            AddNode(o, i == 0 ? NODE_MOVE : NODE_LINE, {{static_cast<int16_t>(c * 100 + i), static_cast<int16_t>(i >= 3 && i <= 6 ? 50 : 0)}});
    CMasterContext c;
    struct Case {
        int32_t first, last;
        ShortBox box;
    } cases[] = {
        {7, 2, {0, 0, 9, 0}},         // nodes 0..2 and 7..9
        {2, 7, {2, 0, 7, 50}},
        {17, 12, {100, 0, 109, 0}},   // the same in the second contour
        {5, 5, {5, 50, 5, 50}},
    };
    for (const auto& t : cases) {
        c.ResetBounds();
        // When first is above last, the walk runs to the contour's end and resumes at that
        // contour's own start: 17 to 12 covers 17..19 and 10..12. A wrongly included node 3..6
        // would show as height 50.
        c.AddNodeRangeBounds(o, t.first, t.last);
        EXPECT_EQ(c.Bounds(), t.box) << t.first << ".." << t.last;
    }
}

TEST(MasterContext, NodeBoundsCanTakeTheBlendToo)
{
    COutline o(2);
    OutlineNode* n = AddNode(o, NODE_CURVE, {{0, 0}, {100, 100}, {10, 0}, {110, 0}, {0, 10}, {0, 110}});
    CMasterContext c;
    c.ResetBounds();
    c.AddNodeBounds(n, 2);
    EXPECT_EQ(c.Bounds(), (ShortBox{0, 0, 10, 10}));

    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[0] = 0.5;
    w.weights[1] = 0.5;
    c.weights = &w;
    c.alsoBlend = 1;
    c.ResetBounds();
    // The blended points (50, 50), (60, 0) and (0, 60) widen master 0's box from 10 to 60, and
    // masterIndex must still be 0 afterwards.
    c.AddNodeBounds(n, 2);
    EXPECT_EQ(c.Bounds(), (ShortBox{0, 0, 60, 60}));
    EXPECT_EQ(c.masterIndex, 0);

    w.SetSingleMaster(1);  // a pure master adds nothing more
    c.ResetBounds();
    c.AddNodeBounds(n, 2);
    EXPECT_EQ(c.Bounds(), (ShortBox{0, 0, 10, 10}));
}

TEST(MasterContext, PairForContext)
{
    const HintPair row[3] = {{100, 20}, {200, 40}, {301, 61}};
    CMasterContext c;
    HintPair out(1, 1);
    c.masterIndex = 2;
    EXPECT_TRUE(c.PairForContext(out, row, 3));
    EXPECT_EQ(out, HintPair(301, 61));
    c.masterIndex = 3;
    EXPECT_FALSE(c.PairForContext(out, row, 3));
    c.masterIndex = -1;
    EXPECT_FALSE(c.PairForContext(out, row, 3));
    // A refused call leaves the earlier result in place.
    EXPECT_EQ(out, HintPair(301, 61));
    WeightVector w = WeightVector::ConstructWithCount(3);
    w.weights[0] = 0.0;
    w.weights[1] = 0.5;
    w.weights[2] = 0.5;
    c.weights = &w;
    EXPECT_TRUE(c.PairForContext(out, row, 3));
    EXPECT_EQ(out, HintPair(250, 50));  // 250.5 -> 250, 50.5 -> 50

    // Weights for masters the row lacks blend zeros, not what lies beyond it.
    WeightVector wide = WeightVector::ConstructWithCount(4);
    wide.SetEqual();
    c.weights = &wide;
    // Two pairs at weight 0.25 give 25 + 50 = 75 and 5 + 10 = 15; the unused weight is not shared
    // out.
    EXPECT_TRUE(c.PairForContext(out, row, 2));
    EXPECT_EQ(out, HintPair(75, 15));
}

}  // namespace
}  // namespace morvane
