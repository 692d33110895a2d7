/*
 * Drives the path sinks with short outlines or single calls and compares the results as exact
 * text. Sinks that build an outline are read back with Dump, while the filters forward to a
 * recording sink whose call list is compared. WalkToPen supplies whole contours; direct calls set
 * up states that are easier to reach by hand. Quadratic segments carry doubled coordinates, unlike
 * lines and cubics, so a control at (30,60) reads (60,120). The last cases cover failure, through
 * outlines with a byte limit and a target that throws.
 */
#include "geometry/sinks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "geometry/outlinewalk.h"
#include "model/errors.h"
#include "sink_helpers.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using Calls = std::vector<std::string>;

std::string Rebuilt(const std::vector<N>& nodes, OutlineFilter filter = OutlineFilter::kNone)
{
    COutline source, result;
    Build(source, nodes);
    RebuildOutline(source, 0, filter, result);
    return Dump(result);
}

// A sink whose CurveTo throws.
class ThrowingSink : public RecordingSink {
public:
    // Only cubics fail here; the other calls are still recorded, so the exception comes at the
    // moment a filter hands over a finished curve.
    void CurveTo(const CubicSegment&) override { throw std::runtime_error("sink failure"); }
};

TEST(OutlineBuilderSink, NormalForm)
{
    COutline outline;
    COutlineBuilderSink builder(&outline);
    builder.BeginPath();
    builder.MoveTo({1, 1});
    builder.MoveTo({5, 5});      // the empty contour is not kept
    builder.LineTo({20, 5});
    builder.LineTo({20, 5});     // repeats the current point
    // All four points equal the current point, so this curve adds no node, like the repeated line
    // before it.
    builder.CurveTo(CubicSegment({20, 5}, {20, 5}, {20, 5}, {20, 5}));
    // The controls lie at the thirds of the line from (20,5) to (35,20), so the curve is stored as
    // a single line node.
    builder.CurveTo(CubicSegment({20, 5}, {25, 10}, {30, 15}, {35, 20}));  // straight
    builder.LineTo({5, 5});
    builder.ClosePath();         // the line back to the start is implied
    EXPECT_EQ(builder.EndPath(), OUTLINE_OK);
    EXPECT_EQ(Dump(outline), "M(5,5) L(20,5) L(35,20)");
}

TEST(OutlineBuilderSink, QuadraticRunsAndClosingPieces)
{
    // Two off-curve points in a row imply a node at their midpoint. For (10,20) and (30,30) that
    // is (20,25) and stays unwritten, but (10,20) and (30,20) share a y, so (20,20) is written
    // out. An explicit (21,25) misses the midpoint by one unit and must survive.
    struct Case {
        const char* what;
        std::vector<N> nodes;
        std::string rebuilt;
    } const cases[] = {
        {"controls differing in x and y keep the implied point implied",
         {Move(0, 0), Off(10, 20), Off(30, 30), Line(40, 0)}, "M(0,0) Q(10,20) Q(30,30) L(40,0)"},
        {"controls on one horizontal line get their midpoint as a node",
         {Move(0, 0), Off(10, 20), Off(30, 20), Line(40, 0)}, "M(0,0) Q(10,20) L(20,20) Q(30,20) L(40,0)"},
        {"an explicit node off the midpoint stays",
         {Move(0, 0), Off(10, 20), Line(21, 25), Off(30, 30), Line(40, 0)},
         "M(0,0) Q(10,20) L(21,25) Q(30,30) L(40,0)"},
        {"the line a closing quadratic writes at the start goes again",
         {Move(0, 0), Line(10, 0), Off(10, 10)}, "M(0,0) L(10,0) Q(10,10)"},
        {"a curve ending at the start is kept",
         {Move(0, 0), Line(10, 0), Curve({10, 10}, {5, 10}, {0, 0})}, "M(0,0) L(10,0) C(10,10)(5,10)(0,0)"},
        {"two contours", {Move(0, 0), Line(10, 0), Line(0, 10), Move(50, 50), Off(60, 60), Line(70, 50)},
         "M(0,0) L(10,0) L(0,10) M(50,50) Q(60,60) L(70,50)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rebuilt(c.nodes), c.rebuilt) << c.what;
}

TEST(OutlineBuilderSink, WritesEveryMasterAndHalvesTowardZero)
{
    COutline outline(2);
    COutlineBuilderSink builder(&outline);
    builder.MoveTo({10, 20});
    // The input is doubled, so the control (-7,7) halves to (-3.5,3.5) and is stored as (-3,3),
    // and the end (-9,-3) becomes (-4,-1). Rounding down would give -4 and -5 for the negative x
    // values.
    builder.QuadTo(QuadSegment({20, 40}, {-7, 7}, {-9, -3}), 1);
    // The second argument tells an off-curve point (0) from a node (1), which is why this one
    // dumps as Q and (4,4) as L.
    builder.AddPoint({3, 3}, 0);
    builder.AddPoint({3, 3}, 1);  // repeats the current point
    builder.AddPoint({4, 4}, 1);
    EXPECT_EQ(Dump(outline, 0), "M(10,20) Q(-3,3) L(-4,-1) Q(3,3) L(4,4)");
    EXPECT_EQ(Dump(outline, 1), Dump(outline, 0));
    // The upper byte of each header must stay clear, which Dump would show only indirectly, as a
    // hex header.
    for (int32_t i = 0; i < outline.NodeCount(); ++i) EXPECT_EQ(outline.NodeAt(i)->header & 0xFF00, 0);
}

TEST(OutlineBuilderSink, ReportsAnOutlineThatCannotGrow)
{
    COutline source;
    Append(source, Move(0, 0));
    // The y alternates between 1 and 0, so no point repeats its predecessor and the lines do not
    // run straight on; the builder gets no chance to save nodes.
    for (int i = 1; i <= 2000; ++i) Append(source, Line(i, i % 2));
    LimitedOutline target(6000);
    COutlineBuilderSink builder(&target);
    // The failure must arrive twice: as the result of the walk and in the builder's own error
    // state.
    EXPECT_EQ(WalkToPen(source, builder, 0), OUTLINE_ERR_NO_MEMORY);
    EXPECT_EQ(builder.Error(), OUTLINE_ERR_NO_MEMORY);

    // A rebuild throws and leaves its result empty.
    LimitedOutline result(6000);
    try {
        RebuildOutline(source, 0, OutlineFilter::kNone, result);
        ADD_FAILURE() << "no exception";
    } catch (const GeomError& e) {
        EXPECT_EQ(e.Code(), GEOM_ERR_NO_MEMORY);
    }
    EXPECT_EQ(result.NodeCount(), 0);

    // No room even for the first reservation.
    LimitedOutline tiny(100);
    // No path call is made before the check, so the error has to come from the constructor.
    COutlineBuilderSink refused(&tiny);
    EXPECT_EQ(refused.Error(), OUTLINE_ERR_NO_MEMORY);
}

TEST(PolygonSink, CollectsEveryContourInOneList)
{
    COutline outline;
    Build(outline, {Move(0, 0), Line(10, 0), Curve({20, 0}, {20, 10}, {20, 20}), Move(100, 100), Off(110, 100),
                    Line(110, 110)});
    CDynArray<IntPoint> points;
    CPolygonSink sink(points);
    WalkToPen(outline, sink, 0);
    ASSERT_GE(points.Count(), 6);
    EXPECT_EQ(points.Get(0), IntPoint(0, 0));
    EXPECT_EQ(points.Get(1), IntPoint(10, 0));
    // Index 2 is the first point the flattened curve adds after (0,0) and (10,0).
    int32_t i = 2;
    while (!(points.Get(i) == IntPoint(20, 20))) ++i;  // the flattened curve ends on its end point
    // The curve's points occupy indexes 2 to i, which makes i - 1 of them.
    EXPECT_LE(i - 1, 10);
    // The next contour follows directly, so the implied closing line does not repeat (0,0) either.
    EXPECT_EQ(points.Get(i + 1), IntPoint(100, 100));  // no separator
    EXPECT_EQ(points.Get(points.Count() - 1), IntPoint(110, 110));
}

TEST(ExtremesFilterSink, SplitsCubicsAtTheirExtremes)
{
    RecordingSink out;
    CExtremesFilterSink filter(out);
    // Only y turns inside this curve, at t = 1/2, where the point is ((0 + 300 + 1200 + 500) / 8,
    // (900 + 900) / 8) = (250,225). Both halves share that point and have level controls beside
    // it.
    filter.CurveTo(CubicSegment({0, 0}, {100, 300}, {400, 300}, {500, 0}));
    // The tangent is vertical at the start and level at the end, so the extremes fall on existing
    // nodes and no split is due.
    filter.CurveTo(CubicSegment({0, 0}, {0, 50}, {50, 100}, {100, 100}));  // no interior extreme
    filter.QuadTo(QuadSegment({0, 0}, {20, 40}, {40, 0}), 1);
    filter.LineTo({3, 4});
    EXPECT_EQ(out.calls, (Calls{"CurveTo((0,0)(50,150)(150,225)(250,225))", "CurveTo((250,225)(350,225)(450,150)(500,0))",
                                "CurveTo((0,0)(0,50)(50,100)(100,100))", "QuadTo((0,0)(20,40)(40,0),1)", "LineTo(3,4)"}));
}

TEST(NodesAtExtremes, ResultTellsWhetherTheNodeCountChanged)
{
    // A result of 1 means the node count changed, not that an extreme was added: dropping the
    // closing line takes four nodes to three and also gives 1. The arch goes from two nodes to
    // three.
    struct Case {
        const char* what;
        std::vector<N> nodes;
        int32_t result;
        std::string after;
    } const cases[] = {
        {"normal form without extremes", {Move(0, 0), Curve({0, 50}, {50, 100}, {100, 100}), Line(100, 0)}, 0,
         "M(0,0) C(0,50)(50,100)(100,100) L(100,0)"},
        {"a redundant closing line", {Move(0, 0), Line(100, 0), Line(100, 100), Line(0, 0)}, 1,
         "M(0,0) L(100,0) L(100,100)"},
        {"an arch", {Move(0, 0), Curve({100, 300}, {400, 300}, {500, 0})}, 1,
         "M(0,0) C(50,150)(150,225)(250,225) C(350,225)(450,150)(500,0)"},
    };
    for (const Case& c : cases) {
        COutline outline;
        Build(outline, c.nodes);
        EXPECT_EQ(AddNodesAtExtremes(outline, 0), c.result) << c.what;
        EXPECT_EQ(Dump(outline), c.after) << c.what;
    }
}

TEST(NodesAtExtremes, EveryMasterKeepsItsOwnPoints)
{
    // Master 1 is master 0 twice as high: the same extremes, their own points.
    COutline outline(2);
    Build(outline, {Move(0, 0), Curve({100, 300}, {400, 300}, {500, 0})});
    // In a curve node point 0 is the end and points 1 and 2 are the controls. Raising just the
    // controls of master 1 to 600 keeps the extreme at t = 1/2 but lifts it to y = 450.
    outline.NodeAt(1)->Point(1, 1, 2) = ShortPoint(100, 600);
    outline.NodeAt(1)->Point(2, 1, 2) = ShortPoint(400, 600);
    EXPECT_EQ(AddNodesAtExtremes(outline, 0), 1);
    EXPECT_EQ(Dump(outline, 0), "M(0,0) C(50,150)(150,225)(250,225) C(350,225)(450,150)(500,0)");
    EXPECT_EQ(Dump(outline, 1), "M(0,0) C(50,300)(150,450)(250,450) C(350,450)(450,300)(500,0)");

    // Master 1 has no extreme inside its curve: the masters would no longer
    // match, and the outline stays as it was.
    COutline mixed(2);
    Build(mixed, {Move(0, 0), Curve({100, 300}, {400, 300}, {500, 0})});
    mixed.NodeAt(1)->Point(0, 1, 2) = ShortPoint(500, 100);
    mixed.NodeAt(1)->Point(1, 1, 2) = ShortPoint(0, 50);
    mixed.NodeAt(1)->Point(2, 1, 2) = ShortPoint(450, 100);
    // Both masters are saved, since a refusal with -1 must leave neither of them half changed.
    const std::string before0 = Dump(mixed, 0), before1 = Dump(mixed, 1);
    EXPECT_EQ(AddNodesAtExtremes(mixed, 0), -1);
    EXPECT_EQ(Dump(mixed, 0), before0);
    EXPECT_EQ(Dump(mixed, 1), before1);
}

TEST(QuadraticFilterSink, ReplacesCubicsByQuadraticPieces)
{
    RecordingSink out;
    CQuadraticFilterSink filter(out);
    filter.MoveTo({0, 0});
    // Raising a quadratic puts the cubic controls two thirds of the way to its control: (30,60)
    // gives (20,40) from the start and (40,40) from the end. The filter finds that control again
    // and sends it doubled, as (60,120).
    filter.CurveTo(CubicSegment({0, 0}, {20, 40}, {40, 40}, {60, 0}));  // the raised quadratic of control (30,60)
    filter.CurveTo(CubicSegment({60, 0}, {70, 0}, {80, 0}, {90, 0}));   // straight
    // Just the end point is forwarded; the start (1,1) does not appear in the output although it
    // differs from the current point.
    filter.LineSegmentTo(LineSegment(1, 1, 5, 5));
    filter.ClosePath();
    EXPECT_EQ(out.calls, (Calls{"MoveTo(0,0)", "QuadTo((0,0)(60,120)(120,0),1)", "LineTo(90,0)", "LineTo(5,5)", "ClosePath"}));
}

TEST(CubicFilterSink, ReplacesQuadraticRunsByCubics)
{
    // In the closing case the run has no end node of its own, so it ends at the start (0,0), and
    // its cubic has to be sent before ClosePath.
    struct Case {
        const char* what;
        std::vector<N> nodes;
        Calls calls;
    } const cases[] = {
        {"one off-curve point: the exact cubic",
         {Move(0, 0), Off(30, 60), Line(60, 0)},
         {"BeginPath", "MoveTo(0,0)", "CurveTo((0,0)(20,40)(40,40)(60,0))", "ClosePath", "EndPath"}},
        {"a run closing the contour is flushed at its start",
         {Move(0, 0), Line(60, 0), Off(30, 60)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(60,0)", "CurveTo((60,0)(40,40)(20,40)(0,0))", "ClosePath", "EndPath"}},
        {"lines and curves pass",
         {Move(0, 0), Line(10, 0), Curve({20, 0}, {20, 10}, {20, 20})},
         {"BeginPath", "MoveTo(0,0)", "LineTo(10,0)", "CurveTo((10,0)(20,0)(20,10)(20,20))", "ClosePath", "EndPath"}},
    };
    for (const Case& c : cases) {
        COutline outline;
        Build(outline, c.nodes);
        RecordingSink out;
        CCubicFilterSink filter(out);
        WalkToPen(outline, filter, 0);
        EXPECT_EQ(out.calls, c.calls) << c.what;
        EXPECT_FALSE(filter.RunOpen());
    }
}

TEST(CubicFilterSink, ReleasesItsRunWhenTheTargetThrows)
{
    COutline outline;
    Build(outline, {Move(0, 0), Off(10, 20), Off(30, 25), Off(50, 20), Line(60, 0)});
    ThrowingSink out;
    {
        CCubicFilterSink filter(out);
        EXPECT_THROW(WalkToPen(outline, filter, 0), std::runtime_error);
        // The exception leaves through the flush of the run, and the filter must have let go of
        // the run by then.
        EXPECT_FALSE(filter.RunOpen());
    }
    // A run interrupted inside the curve builder goes with the filter.
    {
        CCubicFilterSink filter(out);
        filter.MoveTo({0, 0});
        filter.LineTo({100, 0});
        // Doubled coordinates again: the piece starts at the current point (100,0) and ends at
        // (50,100). The final 0 says that end is no node, so the run stays open and its cubic is
        // due at ClosePath, where the target throws.
        filter.QuadTo(QuadSegment({200, 0}, {200, 200}, {100, 200}), 0);
        EXPECT_TRUE(filter.RunOpen());
        EXPECT_THROW(filter.ClosePath(), std::runtime_error);
    }
}

}  // namespace
}  // namespace morvane
