/*
 * Checks how a series of points or nodes is turned into cubic curves. The freehand fitter takes
 * points one at a time and hands finished curves to a sink, which here either records the calls or
 * writes nodes into an outline for each master. The two run-fitting functions work on an existing
 * outline and replace a range of its nodes by one curve or by several. The same right-angled
 * stroke is used for the fitter and for a node run, and both must give the same curves.
 */
#include "geometry/nodefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sink_helpers.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using Calls = std::vector<std::string>;

TEST(FreehandCurveFitter, AStrokeOfOnePoint)
{
    RecordingSink sink;
    FreehandCurveFitter fitter;
    fitter.Init(&sink);
    // The sink must be set before a stroke starts; the last argument of AddPoint marks the
    // stroke's end and makes the fitter emit what it holds.
    fitter.Start({7, 9}, nullptr, nullptr);
    fitter.AddPoint({7, 9}, 1);
    EXPECT_EQ(sink.calls, Calls{"CurveTo((7,9)(7,9)(7,9)(7,9))"});
}

TEST(FreehandCurveFitter, CutsTheStrokeWhereAPointNoLongerFits)
{
    RecordingSink sink;
    FreehandCurveFitter fitter;
    fitter.Init(&sink);
    EXPECT_EQ(fitter.ErrorFactor(), 10.0);
    fitter.Start({0, 0}, nullptr, nullptr);
    for (int x = 1; x <= 50; ++x) fitter.AddPoint({x, 0}, x == 50);
    // The handles lie at the thirds of the stroke: 50 / 3 rounds to 17 and 100 / 3 to 33.
    EXPECT_EQ(sink.calls, Calls{"CurveTo((0,0)(17,0)(33,0)(50,0))"});

    // The same stroke going on upwards.
    sink.calls.clear();
    fitter.Start({0, 0}, nullptr, nullptr);
    for (int x = 1; x <= 50; ++x) fitter.AddPoint({x, 0}, 0);
    for (int y = 1; y <= 4; ++y) fitter.AddPoint({50, y}, 0);
    // The first stroke emitted a curve, so a count of 0 shows that Start() resets the counter.
    EXPECT_EQ(fitter.CurvesEmitted(), 0);
    fitter.AddPoint({50, 5}, 0);  // error 727.7 against an allowance of 550.2
    EXPECT_NEAR(fitter.TrialError(), 727.7, 0.05);
    // The allowance is the error factor times the length plus a small term: with a length of 55
    // this is 10 * (55 + 1/57), about 550.2.
    EXPECT_NEAR(10.0 * (fitter.TrialLength() + 1.0 / (fitter.TrialLength() + 2.0)), 550.2, 0.05);
    // The point that broke the fit is not part of the emitted curve: it ends at (50,4), the last
    // point that fitted, and the next one starts there.
    EXPECT_EQ(fitter.CurvesEmitted(), 1);
    for (int y = 6; y <= 50; ++y) fitter.AddPoint({50, y}, y == 50);
    EXPECT_EQ(sink.calls, (Calls{"CurveTo((0,0)(16,2)(40,-4)(50,4))", "CurveTo((50,4)(50,19)(50,35)(50,50))"}));
}

TEST(MasterOffsetSink, WritesEveryMasterWithItsOffset)
{
    COutline outline(2);
    const ShortPoint offsets[2] = {ShortPoint(0, 0), ShortPoint(10, -20)};
    CMasterOffsetSink sink(&outline, offsets);
    sink.MoveTo({1, 1});
    sink.LineTo({2, 2});
    sink.CurveTo(CubicSegment({0, 0}, {1, 2}, {3, 4}, {5, 6}));
    sink.QuadTo(QuadSegment({10, 12}, {-7, 8}, {20, 20}), 1);
    sink.QuadTo(QuadSegment({20, 20}, {30, 30}, {40, 40}), 0);
    EXPECT_EQ(sink.EndPath(), OUTLINE_OK);
    // MoveTo and LineTo leave no nodes. Quadratic points are halved before the offset is added:
    // (-7,8) becomes (-3,4), then (7,-16) in master 1. The last argument decides whether the
    // segment's end is written as a line node; with 0 only the off-curve point appears.
    EXPECT_EQ(Dump(outline, 0), "C(1,2)(3,4)(5,6) Q(-3,4) L(10,10) Q(15,15)");
    EXPECT_EQ(Dump(outline, 1), "C(11,-18)(13,-16)(15,-14) Q(7,-16) L(20,-10) Q(25,-5)");
}

TEST(FitCubicToNodeRun, ReproducesOneCubic)
{
    COutline outline;
    Build(outline, {Move(0, 0), Curve({0, 400}, {300, 700}, {700, 700}), Line(700, 0)});
    EXPECT_EQ(FitCubicToNodeRun(outline, 0, 1, 0, 0), 1);
    EXPECT_EQ(Dump(outline), "M(0,0) C(0,400)(300,700)(700,700) L(700,0)");
    EXPECT_EQ(FitCubicToNodeRun(outline, 1, 1, 1, 1), 1);  // first >= last
    EXPECT_EQ(Dump(outline), "M(0,0) C(0,400)(300,700)(700,700) L(700,0)");
}

// |cross(u, v)| / |v|: how far u leaves the line of v.
double OffLine(IntPoint u, IntPoint v)
{
    // The vector v must not be zero, as its length is the divisor.
    return std::fabs(static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x) / std::hypot(v.x, v.y);
}

TEST(FitCubicToNodeRun, KeepsTheDirectionsAroundTheContour)
{
    // The run starts at the contour's start: the path arrives there from its last node.
    COutline outline;
    Build(outline, {Move(0, 0), Line(100, 0), Line(200, 50), Line(300, 0), Line(300, -100)});
    // Nodes 1 to 3 collapse into one curve, leaving three nodes. The path reaches (0,0) from
    // (300,-100), so the first handle must lie along (-300,100).
    EXPECT_EQ(FitCubicToNodeRun(outline, 0, 3, 1, 0), 1);
    ASSERT_EQ(outline.NodeCount(), 3);
    const OutlineNode* curve = outline.NodeAt(1);
    ASSERT_EQ(curve->header, NODE_CURVE);
    EXPECT_EQ(WidenPoint(curve->Point(0, 0, 1)), IntPoint(300, 0));
    EXPECT_LE(OffLine(WidenPoint(curve->Point(1, 0, 1)), IntPoint(-300, 100)), 1.0);

    // The run ends on the contour's last node: the path goes on to its start.
    COutline closing;
    Build(closing, {Move(0, 0), Line(100, 0), Line(200, 50), Line(300, 0), Move(500, 500)});
    // Node 3 is followed in storage by the move at (500,500), which belongs to another contour.
    // Taking the direction from there would tilt the end handle away from y = 0.
    EXPECT_EQ(FitCubicToNodeRun(closing, 1, 3, 0, 1), 1);
    ASSERT_EQ(closing.NodeCount(), 4);
    const OutlineNode* end = closing.NodeAt(2);
    EXPECT_EQ(end->Point(2, 0, 1).y, 0);  // the end handle points back along y = 0
}

TEST(FitCubicToNodeRun, LeavesTheOutlineAloneWhenItCannotGrow)
{
    LimitedOutline outline(1 << 20, 2);
    Build(outline, {Move(0, 0), Line(100, 0), Line(200, 50), Line(300, 0)});
    // With the limit set to exactly the size in use, an attempt to grow fails, so the fit must
    // give up before it removes any node.
    outline.SetLimit(static_cast<size_t>(outline.Used()));
    outline.Compact(false);
    const std::string before = Dump(outline);
    EXPECT_EQ(FitCubicToNodeRun(outline, 0, 3, 0, 0), 0);
    EXPECT_EQ(outline.Error(), OUTLINE_ERR_NO_MEMORY);
    EXPECT_EQ(Dump(outline), before);
    const ShortPoint offsets[2];
    EXPECT_EQ(FitCurvesToNodeRun(outline, 0, offsets, 0, 3, nullptr, nullptr), 0);
    EXPECT_EQ(Dump(outline), before);
}

TEST(FitCurvesToNodeRun, ReplacesTheRunByCurveNodesForEveryMaster)
{
    COutline outline(2);
    std::vector<N> nodes = {Move(0, 0)};
    for (int x = 1; x <= 50; ++x) nodes.push_back(Line(x, 0));
    for (int y = 1; y <= 50; ++y) nodes.push_back(Line(50, y));
    nodes.push_back(Line(0, 50));
    Build(outline, nodes);
    const ShortPoint offsets[2] = {ShortPoint(0, 0), ShortPoint(100, 200)};
    // The run covers the start and both legs, nodes 0 to 100, and leaves the final line alone. Two
    // curves take the place of a hundred line nodes.
    EXPECT_EQ(FitCurvesToNodeRun(outline, 0, offsets, 0, 100, nullptr, nullptr), 1);
    EXPECT_EQ(Dump(outline, 0), "M(0,0) C(16,2)(40,-4)(50,4) C(50,19)(50,35)(50,50) L(0,50)");
    // The offset (100,200) applies only to the new nodes: (16,2) becomes (116,202), while the
    // start and the last line keep their coordinates.
    EXPECT_EQ(Dump(outline, 1), "M(0,0) C(116,202)(140,196)(150,204) C(150,219)(150,235)(150,250) L(0,50)");
    for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(outline.NodeAt(i)->header, 0x0023);

    const std::string before = Dump(outline);
    EXPECT_EQ(FitCurvesToNodeRun(outline, 0, offsets, 2, 2, nullptr, nullptr), 1);  // first >= last
    EXPECT_EQ(Dump(outline), before);
}

}  // namespace
}  // namespace morvane
