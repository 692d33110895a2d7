/*
 * Builds an outline from a short node list, sends it through WalkToPen into a RecordingSink and
 * compares the recorded calls, as text, with the full expected list. Every case goes through Walk,
 * which makes a fresh outline and sink, so nothing carries over between cases. Quadratic pieces
 * are expected at twice the node coordinates, which keeps the implied midpoints between off-curve
 * points whole: between (10,20) and (30,20) the midpoint is (20,20), recorded as (40,40).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/outlinewalk.h"
#include "geometry/pathsink.h"
#include "sink_helpers.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using Calls = std::vector<std::string>;

Calls Walk(const std::vector<N>& nodes, int32_t start = 0, int32_t masters = 1, int32_t master = 0)
{
    COutline outline(masters);
    Build(outline, nodes);
    // Master 1 is moved away from master 0 so that reading the wrong master shows up in the trace.
    if (masters > 1) outline.OffsetNodes(1, ShortPoint(1000, 2000), 0, -1);
    RecordingSink sink;
    WalkToPen(outline, sink, master, start);
    return sink.calls;
}

struct WalkCase {
    const char* what;
    std::vector<N> nodes;
    Calls calls;
};

TEST(OutlineWalk, WholeWalkTraces)
{
    // The effect shows in the curve that follows: it must start at (20,0), not at the line's end
    // (10,0).
    const N kind5{NODE_KIND5, {{20, 0}}};
    const WalkCase cases[] = {
        {"no nodes", {}, {"BeginPath", "ClosePath", "EndPath"}},
        {"one move", {Move(5, 6)}, {"BeginPath", "MoveTo(5,6)", "ClosePath", "EndPath"}},
        {"two contours",
         {Move(0, 0), Line(10, 0), Line(10, 10), Move(20, 20), Line(30, 20)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(10,0)", "LineTo(10,10)", "ClosePath", "MoveTo(20,20)", "LineTo(30,20)",
          "ClosePath", "EndPath"}},
        {"two off-curve points between on-curve points",
         {Move(0, 0), Off(10, 20), Off(30, 20), Line(40, 0)},
         {"BeginPath", "MoveTo(0,0)", "QuadTo((0,0)(20,40)(40,40),0)", "QuadTo((40,40)(60,40)(80,0),1)", "ClosePath",
          "EndPath"}},
        {"a contour ending in an off-curve point",
         {Move(0, 0), Line(10, 0), Off(10, 10)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(10,0)", "QuadTo((20,0)(20,20)(0,0),0)", "ClosePath", "EndPath"}},
        {"only off-curve points after the move",
         {Move(0, 0), Off(10, 0), Off(10, 10), Off(0, 10)},
         {"BeginPath", "MoveTo(0,0)", "QuadTo((0,0)(20,0)(20,10),0)", "QuadTo((20,10)(20,20)(10,20),0)",
          "QuadTo((10,20)(0,20)(0,0),0)", "ClosePath", "EndPath"}},
        {"an off-curve run closing before the next contour",
         {Move(0, 0), Line(10, 0), Off(10, 10), Move(50, 50), Line(60, 50)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(10,0)", "QuadTo((20,0)(20,20)(0,0),0)", "ClosePath", "MoveTo(50,50)",
          "LineTo(60,50)", "ClosePath", "EndPath"}},
        {"a node of kind 0x51 sends nothing but moves the pen",
         {Move(0, 0), Line(10, 0), kind5, Curve({30, 0}, {30, 10}, {20, 10})},
         {"BeginPath", "MoveTo(0,0)", "LineTo(10,0)", "CurveTo((20,0)(30,0)(30,10)(20,10))", "ClosePath", "EndPath"}},
        {"negative coordinates arrive sign-extended",
         {Move(-1, -1), Off(-3, 5), Line(-7, 0)},
         {"BeginPath", "MoveTo(-1,-1)", "QuadTo((-2,-2)(-6,10)(-14,0),1)", "ClosePath", "EndPath"}},
        // Off-curve points before a curve node end at the curve's start.
        {"a curve node after off-curve points",
         {Move(0, 0), Off(10, 10), Off(20, 10), Curve({30, 10}, {40, 0}, {40, -10})},
         {"BeginPath", "MoveTo(0,0)", "QuadTo((0,0)(20,20)(30,20),0)", "QuadTo((30,20)(40,20)(40,20),1)",
          "CurveTo((20,10)(30,10)(40,0)(40,-10))", "ClosePath", "EndPath"}},
    };
    for (const WalkCase& c : cases) EXPECT_EQ(Walk(c.nodes), c.calls) << c.what;
}

TEST(OutlineWalk, PartialWalks)
{
    // A walk that starts after node 0 sends no BeginPath and no EndPath, and takes its pen
    // position from the node before: starting at node 1 still gives the curve its start (10,0). A
    // start equal to the node count sends nothing.
    const std::vector<N> nodes = {Move(0, 0), Line(10, 0), Curve({15, 5}, {15, 10}, {10, 20})};
    EXPECT_EQ(Walk(nodes, 1), (Calls{"LineTo(10,0)", "CurveTo((10,0)(15,5)(15,10)(10,20))"}));
    EXPECT_EQ(Walk(nodes, 3), Calls{});
    // A pending piece at the end of a partial walk is dropped.
    EXPECT_EQ(Walk({Move(0, 0), Line(10, 0), Off(10, 10)}, 1), Calls{"LineTo(10,0)"});
    // A later contour still closes the one the walk started in, on its start point.
    EXPECT_EQ(Walk({Move(4, 4), Line(10, 0), Off(10, 10), Move(50, 50)}, 2),
              (Calls{"QuadTo((20,0)(20,20)(8,8),0)", "ClosePath", "MoveTo(50,50)"}));
}

TEST(OutlineWalk, WalksTheGivenMaster)
{
    // The shift by (1000,2000) comes before the doubling: (10,0) becomes (1010,2000), then
    // (2020,4000). MoveTo is not doubled. For a master that does not exist even BeginPath is
    // withheld.
    const std::vector<N> nodes = {Move(0, 0), Off(10, 0), Line(10, 10)};
    EXPECT_EQ(Walk(nodes, 0, 2, 1), (Calls{"BeginPath", "MoveTo(1000,2000)", "QuadTo((2000,4000)(2020,4000)(2020,4020),1)",
                                           "ClosePath", "EndPath"}));
    EXPECT_EQ(Walk(nodes, 0, 2, 2), Calls{});  // no such master
}

}  // namespace
}  // namespace morvane
