// The arithmetic of the line-drag, eraser and meter tools, without a window.
#include "editor/tools/linemath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane {
namespace {

TEST(LineMath, HintEdgesMoveAsTheGrabbedEdgeAndShiftSay)
{
    struct Case {
        int32_t edge;
        bool shift;
        int32_t p;
        HintPair expected;
    } cases[] = {
        {0, false, 140, {140, 200}},  // the whole band follows its lower edge
        {0, true, 140, {140, 160}},   // the upper edge (300) stays
        {1, false, 340, {140, 200}},  // the whole band follows its upper edge
        {1, true, 340, {100, 240}},   // the lower edge stays
        {0, true, 350, {350, -50}},   // dragged past the other edge: the band turns over
    };
    for (const Case& c : cases) {
        const HintPair got = DraggedHint(HintPair{100, 200}, c.edge, c.p, c.shift);
        EXPECT_EQ(got, c.expected) << c.edge << " " << c.shift << " " << c.p;
    }
}

TEST(LineMath, LinkBandAndDropFollowTheGrabbedEnd)
{
    EXPECT_EQ(DraggedLinkBand(HintPair{100, 200}, 1, false, 400), (HintPair{100, 300}));
    EXPECT_EQ(DraggedLinkBand(HintPair{100, 200}, 0, false, 400), (HintPair{400, -100}));
    EXPECT_EQ(DraggedLinkBand(HintPair{100, 21}, 0, true, 400), (HintPair{400, 21}));

    struct Case {
        HintLink link;
        int32_t end, node, width;
        bool kept;
        HintLink expected;
    } cases[] = {
        {{0, 3}, 1, 2, 100, true, {0, 2}},    // dropped on a node: that node
        {{0, 3}, 0, 1, 100, true, {1, 3}},
        {{0, 3}, 1, -1, 300, true, {0, -1}},  // on empty space: a ghost by the band's sign
        {{0, 3}, 1, -1, -30, true, {0, -2}},
        {{0, 3}, 0, -1, -100, true, {3, -1}},  // the first end takes the second's node
        {{0, 3}, 0, -1, 100, true, {3, -2}},
        {{0, -1}, 0, -1, 21, false, {0, -1}},  // first end of a ghost link: the link goes
    };
    for (const Case& c : cases) {
        HintLink link = c.link;
        EXPECT_EQ(DroppedLink(link, c.end, c.node, c.width), c.kept) << c.link.first << "," << c.link.second;
        if (c.kept) {
            EXPECT_EQ(link, c.expected) << c.link.first << "," << c.link.second << " end " << c.end;
        }
    }
}

TEST(LineMath, GuideGrabZonesAreFifteenPixelsAtEachEnd)
{
    EXPECT_EQ(GuideGrabMode(10, 0, 400), 1);
    EXPECT_EQ(GuideGrabMode(15, 0, 400), 1);
    EXPECT_EQ(GuideGrabMode(16, 0, 400), 0);
    EXPECT_EQ(GuideGrabMode(384, 0, 400), 0);
    EXPECT_EQ(GuideGrabMode(385, 0, 400), 2);
    EXPECT_EQ(GuideGrabMode(390, 0, 400), 2);
}

TEST(LineMath, GuideThroughTwoPointsKeepsItsSlopeWithinOneToOne)
{
    // Through (760, 200) and (-40, 240): y = 238 - 0.05 x.
    EXPECT_EQ(GuideThrough(ShortPoint(760, 200), ShortPoint(-40, 240)), (HintPair{238, -500}));
    // Level.
    EXPECT_EQ(GuideThrough(ShortPoint(760, 200), ShortPoint(-40, 200)), (HintPair{200, 0}));
    // Steeper than 45 degrees either way: clamped.
    EXPECT_EQ(GuideThrough(ShortPoint(760, 200), ShortPoint(-40, 8500)).width, -10000);
    EXPECT_EQ(GuideThrough(ShortPoint(760, 200), ShortPoint(-40, -8500)).width, 10000);
    EXPECT_EQ(ClampGuideSlope(12345), 10000);
    EXPECT_EQ(ClampGuideSlope(-12345), -10000);
    EXPECT_EQ(ClampGuideSlope(-500), -500);
}

TEST(LineMath, GuideAngleAndTrackingTolerance)
{
    EXPECT_NEAR(GuideAngle(-500), -2.862405, 1e-6);
    EXPECT_DOUBLE_EQ(GuideAngle(10000), 45.0);
    EXPECT_DOUBLE_EQ(GuideAngle(0), 0.0);
    EXPECT_EQ(TrackingTolerance(1000, 50), 50);
    EXPECT_EQ(TrackingTolerance(2048, 50), 102);  // integer arithmetic
    EXPECT_EQ(TrackingTolerance(1000, 0), 0);
}

TEST(LineMath, EraserSquareCoversTwiceTheSizePlusOneAndStaysIn16Bits)
{
    const IntRect r = EraserSquare(IntPoint(70, 200), 5);
    EXPECT_EQ(r, (IntRect{65, 195, 75, 205}));
    EXPECT_EQ(r.right - r.left + 1, 11);
    EXPECT_FALSE(IsEmptySquare(r));
    EXPECT_TRUE(IsEmptySquare(EraserSquare(IntPoint(32765, 0), 5)));
    EXPECT_TRUE(IsEmptySquare(EraserSquare(IntPoint(0, -32765), 5)));
    EXPECT_FALSE(IsEmptySquare(EraserSquare(IntPoint(32762, 0), 5)));
}

TEST(LineMath, MeasurementAnglesStraightUpDownAndNowhere)
{
    struct Case {
        ShortPoint to;
        double angle, distance;
    } cases[] = {
        {{500, 100}, 90.0, 100.0},   // straight up
        {{500, -50}, -90.0, 50.0},   // straight down
        {{500, 0}, -90.0, 0.0},      // nowhere
        {{530, 40}, 53.130102, 50.0},
        {{470, 0}, 180.0, 30.0},
    };
    for (const Case& c : cases) {
        const MeterRecord r = Measure(ShortPoint(500, 0), c.to);
        EXPECT_NEAR(r.angle, c.angle, 1e-6) << c.to.x << "," << c.to.y;
        EXPECT_DOUBLE_EQ(r.distance, c.distance);
        EXPECT_EQ(r.dx, c.to.x - 500);
        EXPECT_EQ(r.dy, c.to.y);
    }
}

TEST(LineMath, TangentProjectionStaysOnTheTangentLine)
{
    EXPECT_EQ(ProjectOnTangent(ShortPoint(200, 100), ShortPoint(260, 160), 1.0, 0.0), ShortPoint(260, 100));
    const double s = std::sqrt(0.5);
    // Onto the diagonal through (0, 0): (30, 10) goes to (20, 20).
    EXPECT_EQ(ProjectOnTangent(ShortPoint(0, 0), ShortPoint(30, 10), s, s), ShortPoint(20, 20));
    EXPECT_EQ(ProjectOnTangent(ShortPoint(0, 0), ShortPoint(30, 10), -s, -s), ShortPoint(20, 20));
}

}  // namespace
}  // namespace morvane
