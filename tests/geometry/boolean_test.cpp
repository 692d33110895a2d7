// The contour boolean engine on small cases: recording, the square cases,
// curves coming back as curves, union and difference, failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boolean_helpers.h"
#include "geometry/outlinewalk.h"
#include "model/outline_helpers.h"
#include "geometry/boolean.h"
#include "geometry/booleanops.h"
#include "geometry/sinks.h"
#include "model/errors.h"
#include "model/glyph.h"
#include "model/hintset.h"
#include "printers.h"

namespace morvane {
namespace {

using namespace morvane::testing;

COutline Outline(const std::vector<N>& nodes)
{
    COutline o;
    Build(o, nodes);
    return o;
}

std::vector<N> Square(int x0, int y0, int x1, int y1)
{
    return {Move(x0, y0), Line(x1, y0), Line(x1, y1), Line(x0, y1)};
}
std::vector<N> ClockwiseSquare(int x0, int y0, int x1, int y1)
{
    return {Move(x0, y0), Line(x0, y1), Line(x1, y1), Line(x1, y0)};
}
std::vector<N> Join(std::vector<N> a, const std::vector<N>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The calls a shape writes.
std::vector<std::string> Calls(const CBooleanShape& shape)
{
    RecordingSink sink;
    shape.WriteTo(sink);
    return sink.calls;
}

std::string Written(const CBooleanShape& shape)
{
    COutline o;
    COutlineBuilderSink builder(&o);
    shape.WriteTo(builder);
    return Dump(o);
}

// Runs Remove Overlap on an outline's walk; returns the code.
int32_t Resolve(CContourBooleanEngine& engine, const COutline& outline, int32_t flags)
{
    WalkToPen(outline, engine, 0);
    return engine.RemoveOverlap(flags);
}

// ---- Recording ----

TEST(BooleanRecording, PiecesAreRecordedAndSimplified)
{
    struct Case {
        const char* name;
        std::vector<N> nodes;
        std::vector<std::string> expected;  // the input shape written back
    };
    const std::vector<Case> cases = {
        {"line to the current point records nothing",
         {Move(0, 0), Line(0, 0), Line(10, 0), Line(10, 10)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(10,0)", "LineTo(10,10)", "ClosePath", "EndPath"}},
        {"a contour of a move alone records no segment", {Move(5, 5), Move(0, 0), Line(4, 0), Line(0, 4)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(4,0)", "LineTo(0,4)", "ClosePath", "EndPath"}},
        {"a cubic with its controls on the chord is a line",
         {Move(0, 0), Curve({10, 0}, {20, 0}, {30, 0}), Line(0, 30)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(30,0)", "LineTo(0,30)", "ClosePath", "EndPath"}},
        {"a small quadratic within the 3-unit rule is a line",
         {Move(0, 0), Off(1, 0), Line(1, 1), Line(0, 30)},
         {"BeginPath", "MoveTo(0,0)", "LineTo(1,1)", "LineTo(0,30)", "ClosePath", "EndPath"}},
        {"a quadratic stays doubled",
         {Move(0, 0), Off(20, 0), Line(20, 20)},
         {"BeginPath", "MoveTo(0,0)", "QuadTo((0,0)(40,0)(40,40),1)", "ClosePath", "EndPath"}},
        {"a teardrop cubic is split, not lost",
         {Move(0, 0), Curve({100, 0}, {100, 100}, {0, 0})},
         {"BeginPath", "MoveTo(0,0)", "CurveTo((0,0)(50,0)(75,24)(75,37))", "CurveTo((75,37)(75,49)(50,50)(0,0))",
          "ClosePath", "EndPath"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CContourBooleanEngine engine;
        WalkToPen(Outline(c.nodes), engine, 0);
        EXPECT_EQ(Calls(engine.Input()), c.expected);
    }
}

TEST(BooleanRecording, HalvingTruncatesTowardZero)
{
    BlockPool pool;
    CBooleanShape shape(pool);
    shape.BeginPath();
    shape.MoveToDoubled(IntPoint(7, -7));
    shape.AddLine(IntPoint(20, -7));
    shape.AddLine(IntPoint(20, 20));
    shape.ClosePath();
    shape.EndPath();
    EXPECT_EQ(Calls(shape), (std::vector<std::string>{"BeginPath", "MoveTo(3,-3)", "LineTo(10,-3)", "LineTo(10,10)",
                                                      "ClosePath", "EndPath"}));
}

TEST(BooleanRecording, CoordinateRangeIsChecked)
{
    for (int v : {8191, 8192, -8192}) {
        SCOPED_TRACE(v);
        CContourBooleanEngine engine;
        const int32_t code = Resolve(engine, Outline(Join(Square(0, 0, 100, 100), {Move(0, 0), Line(v, 0), Line(0, 50)})), 2);
        if (v == 8191) {
            EXPECT_EQ(code, 0);
        } else {
            EXPECT_EQ(code, GEOM_ERR_COORD_RANGE);
            EXPECT_EQ(Calls(engine.Kept()), (std::vector<std::string>{"BeginPath", "EndPath"}));
        }
    }
}

TEST(BooleanRecording, EmptyRecordingGivesEmptyResult)
{
    CContourBooleanEngine engine;
    engine.BeginPath();
    engine.EndPath();
    EXPECT_EQ(engine.RemoveOverlap(2), 0);
    EXPECT_EQ(Calls(engine.Kept()), (std::vector<std::string>{"BeginPath", "EndPath"}));
}

// ---- Remove Overlap: the square cases ----

TEST(BooleanRemoveOverlap, SquareCases)
{
    struct Case {
        const char* name;
        std::vector<N> nodes;
        int32_t flags;
        std::string kept;
        std::string dropped;
    };
    const std::vector<Case> cases = {
        {"two overlapping squares give one loop", Join(Square(0, 0, 100, 100), Square(50, 50, 150, 150)), 2,
         "M(0,0) L(100,0) L(100,50) L(150,50) L(150,150) L(50,150) L(50,100) L(0,100)",
         "M(50,50) L(100,50) L(100,100) L(50,100)"},
        {"a clockwise hole keeps its direction", Join(Square(0, 0, 100, 100), ClockwiseSquare(25, 25, 75, 75)), 2,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(25,75) L(75,75) L(75,25)", ""},
        {"the hole without normalising", Join(Square(0, 0, 100, 100), ClockwiseSquare(25, 25, 75, 75)), 0,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(25,75) L(75,75) L(75,25)", ""},
        {"a clockwise outer square is reversed, its hole with it",
         Join(ClockwiseSquare(0, 0, 100, 100), Square(25, 25, 75, 75)), 2,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(25,75) L(75,75) L(75,25)", ""},
        {"a clockwise square stays clockwise without normalising", ClockwiseSquare(0, 0, 100, 100), 0,
         "M(0,0) L(0,100) L(100,100) L(100,0)", ""},
        {"coincident copies, non-zero: one remains", Join(Square(0, 0, 100, 100), Square(0, 0, 100, 100)), 2,
         "M(0,0) L(100,0) L(100,100) L(0,100)", "M(0,0) L(100,0) L(100,100) L(0,100)"},
        {"coincident copies, even-odd: both go", Join(Square(0, 0, 100, 100), Square(0, 0, 100, 100)), 3, "",
         "M(0,0) L(100,0) L(100,100) L(0,100) M(0,0) L(100,0) L(100,100) L(0,100)"},
        {"three copies, even-odd: one remains",
         Join(Join(Square(0, 0, 100, 100), Square(0, 0, 100, 100)), Square(0, 0, 100, 100)), 3,
         "M(0,0) L(100,0) L(100,100) L(0,100)",
         "M(0,0) L(100,0) L(100,100) L(0,100) M(0,0) L(100,0) L(100,100) L(0,100)"},
        {"a nested square under even-odd is a hole", Join(Square(0, 0, 100, 100), Square(25, 25, 75, 75)), 3,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(25,75) L(75,75) L(75,25)", ""},
        {"a nested square under even-odd keeps its direction without normalising",
         Join(Square(0, 0, 100, 100), Square(25, 25, 75, 75)), 1,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(75,25) L(75,75) L(25,75)", ""},
        {"contours come back largest first, collinear pieces joined",
         Join(Square(200, 0, 210, 10), {Move(0, 0), Line(50, 0), Line(100, 0), Line(100, 100), Line(0, 100)}), 2,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(200,0) L(210,0) L(210,10) L(200,10)", ""},
        {"squares sharing an edge merge", Join(Square(0, 0, 100, 100), Square(100, 0, 200, 100)), 2,
         "M(0,0) L(200,0) L(200,100) L(0,100)", ""},
        {"squares touching at a corner stay two loops", Join(Square(0, 0, 100, 100), Square(100, 100, 200, 200)), 2,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(100,100) L(200,100) L(200,200) L(100,200)", ""},
        {"a figure eight becomes two loops", {Move(0, 0), Line(100, 100), Line(100, 0), Line(0, 100)}, 2,
         "M(0,0) L(50,50) L(0,100) M(50,50) L(100,0) L(100,100)", ""},
        {"a loop of zero area goes nowhere", {Move(0, 0), Line(100, 0), Line(50, 0)}, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CContourBooleanEngine engine;
        ASSERT_EQ(Resolve(engine, Outline(c.nodes), c.flags), 0);
        EXPECT_EQ(Written(engine.Kept()), c.kept);
        EXPECT_EQ(Written(engine.Dropped()), c.dropped);
    }
}

TEST(BooleanRemoveOverlap, CurvesWithoutOverlapsComeBackIntact)
{
    const std::vector<std::vector<N>> outlines = {
        {Move(0, 0), Curve({100, -50}, {300, 50}, {400, 0}), Line(400, 300), Curve({300, 350}, {100, 250}, {0, 300})},
        {Move(0, 0), Off(100, -50), Off(300, 50), Off(400, 0), Line(400, 300), Off(200, 400), Off(50, 351)},
        {Move(10, 10), Off(100, 11), Line(101, 101), Off(11, 100), Off(-3, 51)},
    };
    for (const std::vector<N>& nodes : outlines) {
        const COutline source = Outline(nodes);
        COutline expected;
        RebuildOutline(source, 0, OutlineFilter::kNone, expected);
        for (int32_t flags : {0, 2}) {
            SCOPED_TRACE(Dump(source) + " flags " + std::to_string(flags));
            COutline result;
            result.CopyNodes(source);
            ASSERT_EQ(RemoveOverlap(result, 0, flags), 0);
            EXPECT_EQ(Dump(result), Dump(expected));
        }
    }
}

TEST(BooleanRemoveOverlap, CurvesCutByAnOverlapStayCurves)
{
    // A curved contour overlapped by a square: the curve's pieces come back
    // as curves that follow the old one within a unit.
    const CubicSegment arc(IntPoint(400, 200), IntPoint(300, 400), IntPoint(100, 400), IntPoint(0, 200));
    COutline o = Outline(Join({Move(0, 0), Line(400, 0), Line(400, 200), Curve(arc.p1, arc.p2, arc.p3)},
                              Square(150, 250, 250, 500)));
    ASSERT_EQ(RemoveOverlap(o, 0, 2), 0);
    EXPECT_EQ(Dump(o), "M(0,0) L(400,0) L(400,200) C(361,278)(308,325)(250,342) L(250,500) L(150,500) L(150,342) "
                       "C(92,325)(39,278)(0,200)");
    struct Pieces : CPathSink {
        void BeginPath() override {}
        void MoveTo(const IntPoint&) override {}
        void QuadTo(const QuadSegment&, int) override {}
        void CurveTo(const CubicSegment& c) override { cubics.push_back(c); }
        void LineTo(const IntPoint&) override {}
        void ClosePath() override {}
        int EndPath() override { return 0; }
        std::vector<CubicSegment> cubics;
    } pieces;
    WalkToPen(o, pieces, 0);
    ASSERT_EQ(pieces.cubics.size(), 2u);
    for (const CubicSegment& c : pieces.cubics) {
        for (int i = 0; i <= 64; ++i) {
            const RealPoint p = c.PointAt(i / 64.0);
            double nearest = 1e9;
            for (int k = 0; k <= 4000; ++k) nearest = std::min(nearest, std::sqrt(SquaredLength(arc.PointAt(k / 4000.0) - p)));
            EXPECT_LT(nearest, 1.0) << i;
        }
    }
}

TEST(BooleanRemoveOverlap, RebuiltCurvesKeepTheLoopsTopology)
{
    // Where a curve rebuilt from its loop's edges would cross a neighbour or
    // turn a tiny loop inside out, the result keeps closer to the loop.
    // Each case: the operation, then the sampled result against the loops.
    auto removeOverlap = [](const COutline& source, int32_t flags) {
        return [&source, flags](CContourBooleanEngine& engine) {
            WalkToPen(source, engine, 0);
            return engine.RemoveOverlap(flags);
        };
    };
    auto unionWith = [](const COutline& a, const COutline& b, int32_t flags = OVERLAP_FIX_ORIENTATION) {
        return [&a, &b, flags](CContourBooleanEngine& engine) {
            CContourBooleanEngine other;
            WalkToPen(a, engine, 0);
            WalkToPen(b, other, 0);
            return engine.Union(other, flags);
        };
    };
    // A quadratic run overlapped by a thin sliver: the loops between them
    // are a few units long, and rebuilt whole their curves wound the tiny
    // holes counter-clockwise.
    const COutline sliver = Outline({Move(188, 300), Line(292, 300), Line(292, 374), Off(273, 372), Off(231, 369),
                                     Off(208, 367), Line(188, 365), Move(239, 369), Line(344, 379), Line(344, 450),
                                     Line(239, 450)});
    // DejaVu Sans U+035A (two rings; fontTools' glyf points, each contour
    // of off-curve points only starting at its implied point rounded down)
    // united with a copy moved by (37, 23): a hole stepped back a unit and
    // the quadratic after it crossed the piece before it.
    std::vector<N> ringNodes;
    for (const std::vector<IntPoint>& ring :
         {std::vector<IntPoint>{{-759, -278}, {-759, -317}, {-706, -370}, {-627, -370}, {-574, -317}, {-572, -240},
                                {-627, -185}, {-706, -185}, {-759, -238}},
          std::vector<IntPoint>{{-360, -371}, {-320, -371}, {-266, -317}, {-266, -240}, {-320, -186}, {-399, -186},
                                {-452, -239}, {-452, -318}, {-399, -371}}}) {
        ringNodes.push_back(Move(ring[0].x, ring[0].y));
        for (size_t k = 1; k < ring.size(); ++k) ringNodes.push_back(Off(ring[k].x, ring[k].y));
    }
    for (const N& n : std::vector<N>{Move(-512, -129), Off(-450, -66), Off(-269, -66), Off(-145, -190), Off(-145, -369),
                                     Off(-269, -494), Off(-451, -494), Line(-512, -429), Off(-574, -493), Off(-756, -493),
                                     Off(-880, -368), Off(-880, -189), Off(-756, -65), Off(-574, -65)})
        ringNodes.push_back(n);
    const COutline rings = Outline(ringNodes);
    COutline ringsShifted;
    ringsShifted.CopyNodes(rings);
    ringsShifted.OffsetNodes(-1, ShortPoint(37, 23), 0, -1);
    // A quadratic that overshoots its end and turns back down into it, where
    // the next quadratic leaves downwards: the two crossed a tenth of a unit
    // from their common point.
    const COutline hairpin = Outline({Move(0, 0), Line(50, 0), Off(25, 1), Off(75, 1), Line(34, 25)});
    const COutline spline = Outline({Move(-50, 51), Off(51, 49), Off(51, 51), Off(50, 10), Off(1, 25)});
    // Two quadratics meeting head-on at (-1, 0): one arrives upwards, the
    // next leaves upwards, and both swing right within a fifth of a unit, so
    // that they cross just beside their common point though their tangents
    // there are opposite.
    const COutline cusp = Outline({Move(86, -116), Off(1, 25), Off(-1, -1), Off(-1, 1)});
    // Two quadratics meeting at (0, 0) whose samples at a tenth of a unit
    // pass each other, while the curves cross a quarter unit from the point.
    const COutline narrow = Outline({Move(-17, -1), Off(1, -1), Off(-1, 1), Off(26, -116), Line(-1, -116)});
    // A cubic whose run of loop edges beside a spike comes out flat: written
    // as its chord, it doubled back over a vertex of the spike.
    const COutline chord = Outline({Move(0, -50), Curve({-4, -26}, {-42, -52}, {-47, 41}), Line(49, 49), Line(0, 41),
                                    Line(50, 51), Line(26, 26), Line(-27, -27)});
    // A square united with quadratics whose implied point (-4, -1.5) sits
    // between a quadratic with its control on its start (flat: written as
    // a line) and one doubling back along y = -1: the line's end was
    // written rounded to (-4, -1), and the next quadratic from there folded
    // out and back over itself.
    const COutline square = Outline({Move(0, 0), Line(40, 0), Line(40, 40), Line(0, 40)});
    const COutline implied = Outline({Move(1, -33), Off(-33, -31), Off(-33, -33), Off(-33, -33), Off(40, 126), Off(-1, -1),
                                      Off(-7, -1), Off(-1, -2), Off(-1, -1)});
    // A cubic with a loop of under a unit around (13.7, 12.5), which the
    // union's loop cuts off: the curve rebuilt over the run past it kept the
    // loop, which lay between two samples, so the contour crossed itself.
    const COutline looped = Outline({Move(0, -27), Line(26, 26), Curve({1, -1}, {27, 26}, {-1, -1})});
    const COutline star = Outline({Move(0, -50), Line(-47, 41), Line(49, -57), Line(0, 57), Line(50, 51)});
    // The same with a loop a tenth of a unit wide (parameters 0.52 and
    // 0.62), rebuilt whole, united with quadratics.
    const COutline quadratics = Outline({Move(-1, -56), Off(-97, -97), Move(66, 0), Move(0, 122), Off(-1, -1),
                                         Off(-128, -97), Move(-97, -97), Off(-8, -1), Off(0, -101), Line(-1, -1)});
    const COutline loopedWhole = Outline({Move(96, 93), Off(78, 49), Move(95, 95), Off(120, 120), Line(98, 105),
                                          Curve({0, -101}, {66, 0}, {-7, -1}), Curve({0, 2}, {-8, 0}, {0, 0}), Off(1, 0)});
    // Two cubics meeting at (320, 80): the one arriving overshoots by a
    // sixtieth of a unit and hooks back, the one leaving swings round just
    // outside the hook. The curves never cross, but chords within 1/50 unit
    // of them did.
    const COutline hook = Outline({Move(0, 0), Curve({8, 392}, {320, 80}, {320, 80}), Curve({320, 80}, {320, 8}, {8, 320})});
    // The same quadratics closed by two lines, minus a thin triangle with a
    // corner on their implied point (0, 0): rebuilt, the quadratic arriving
    // there swings from straight up round to the lower right within a
    // fifth of a unit, through the direction the next quadratic leaves in,
    // and crosses it twice in a sliver a thousandth of a unit wide that lay
    // between the samples of both.
    const COutline narrowClosed = Outline({Move(-17, -1), Off(1, -1), Off(-1, 1), Off(26, -116), Line(-1, -116),
                                           Line(122, 81), Line(5, -17)});
    const COutline thinTriangle = Outline({Move(25, -1), Line(0, 0), Line(50, 0)});
    auto subtract = [](const COutline& a, const COutline& b, int32_t flags) {
        return [&a, &b, flags](CContourBooleanEngine& engine) {
            CContourBooleanEngine other;
            WalkToPen(a, engine, 0);
            WalkToPen(b, other, 0);
            return engine.Subtract(other, flags);
        };
    };
    struct Case {
        const char* name;
        std::function<int32_t(CContourBooleanEngine&)> run;
    };
    const std::vector<Case> cases = {
        {"quadratics beside a sliver, flags 2", removeOverlap(sliver, OVERLAP_FIX_ORIENTATION)},
        {"quadratics beside a sliver, flags 0", removeOverlap(sliver, 0)},
        {"U+035A united with its shifted copy", unionWith(rings, ringsShifted)},
        {"a quadratic turning back into its end", unionWith(hairpin, spline)},
        {"quadratics crossing beside a head-on vertex", removeOverlap(cusp, 0)},
        {"quadratics crossing near their common point", removeOverlap(narrow, OVERLAP_EVEN_ODD)},
        {"a curve run written as its chord", removeOverlap(chord, 0)},
        {"a flat quadratic ending at an implied point", unionWith(square, implied, OVERLAP_EVEN_ODD)},
        {"a cubic looping within a sample step", unionWith(looped, star, OVERLAP_EVEN_ODD)},
        {"a whole cubic looping within a sample step", unionWith(quadratics, loopedWhole)},
        {"a cubic leaving beside the hook of the one arriving", removeOverlap(hook, 0)},
        {"a quadratic sweeping through the next one's direction at their vertex, flags 0",
         subtract(narrowClosed, thinTriangle, 0)},
        {"a quadratic sweeping through the next one's direction at their vertex, flags 1",
         subtract(narrowClosed, thinTriangle, OVERLAP_EVEN_ODD)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CContourBooleanEngine engine;
        engine.KeepResultPolygons(true);
        ASSERT_EQ(c.run(engine), 0);
        COutline result;
        EXPECT_EQ(CheckWrittenResult(engine, result), "") << Dump(result);
    }
}

// ---- Union and subtraction ----

TEST(BooleanUnionSubtract, Cases)
{
    struct Case {
        const char* name;
        std::vector<N> a, b;
        bool subtract;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"union of overlapping squares", Square(0, 0, 100, 100), Square(50, 50, 150, 150), false,
         "M(0,0) L(100,0) L(100,50) L(150,50) L(150,150) L(50,150) L(50,100) L(0,100)"},
        {"union with nothing resolves this engine's overlaps",
         Join(Square(0, 0, 100, 100), Square(50, 50, 150, 150)), {}, false,
         "M(0,0) L(100,0) L(100,50) L(150,50) L(150,150) L(50,150) L(50,100) L(0,100)"},
        {"union of a clockwise square normalises it", ClockwiseSquare(0, 0, 100, 100), Square(200, 0, 250, 50), false,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(200,0) L(250,0) L(250,50) L(200,50)"},
        {"a square inside makes a hole", Square(0, 0, 100, 100), Square(25, 25, 75, 75), true,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(25,75) L(75,75) L(75,25)"},
        {"a clockwise square inside makes a hole as well", Square(0, 0, 100, 100), ClockwiseSquare(25, 25, 75, 75),
         true, "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(25,75) L(75,75) L(75,25)"},
        {"a square apart takes nothing", Square(0, 0, 100, 100), Square(200, 0, 300, 100), true,
         "M(0,0) L(100,0) L(100,100) L(0,100)"},
        {"a corner bitten off", Square(0, 0, 100, 100), Square(50, 50, 150, 150), true,
         "M(0,0) L(100,0) L(100,50) L(50,50) L(50,100) L(0,100)"},
        {"subtracting everything leaves nothing", Square(10, 10, 20, 20), Square(0, 0, 100, 100), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CContourBooleanEngine a, b;
        WalkToPen(Outline(c.a), a, 0);
        WalkToPen(Outline(c.b), b, 0);
        ASSERT_EQ(c.subtract ? a.Subtract(b, 2) : a.Union(b, 2), 0);
        EXPECT_EQ(Written(a.Kept()), c.kept);
    }
}

TEST(BooleanUnionSubtract, UnionDropsTheCommonPart)
{
    // The lasso pen reads the dropped shape of a union: the boundary of the
    // part that lies in both. It is built when first read, from both
    // operands' segments, which stay with the result though the other engine
    // has recorded again and is gone.
    CContourBooleanEngine a;
    {
        CContourBooleanEngine b;
        WalkToPen(Outline({Move(0, 0), Line(100, 0), Line(100, 60), Off(120, 80), Line(100, 100), Line(0, 100)}), a, 0);
        WalkToPen(Outline(Square(50, 50, 150, 150)), b, 0);
        ASSERT_EQ(a.Union(b, 2), 0);
        WalkToPen(Outline(Square(500, 500, 600, 600)), b, 0);
        ASSERT_EQ(b.RemoveOverlap(2), 0);
    }
    EXPECT_EQ(Written(a.Kept()), "M(0,0) L(100,0) L(100,50) L(150,50) L(150,150) L(50,150) L(50,100) L(0,100)");
    EXPECT_EQ(Written(a.Dropped()), "M(50,50) L(100,50) L(100,60) Q(120,80) L(100,100) L(50,100)");
    EXPECT_EQ(Written(a.Dropped()), Written(a.Dropped()));
    // A new recording ends the run, and its dropped shape with it.
    a.BeginPath();
    EXPECT_EQ(Written(a.Dropped()), "");
}

// ---- Failures leave everything as it was ----

TEST(BooleanOutlineOperations, FailuresLeaveTheOutlineUntouched)
{
    const COutline source = Outline(Join(Square(0, 0, 100, 100), {Move(0, 0), Line(8192, 0), Line(0, 50)}));
    COutline o;
    o.CopyNodes(source);
    EXPECT_EQ(RemoveOverlap(o, 0, 2), GEOM_ERR_COORD_RANGE);
    EXPECT_EQ(Dump(o), Dump(source));
    EXPECT_EQ(SubtractOutline(o, Outline(Square(10, 10, 20, 20)), 0), GEOM_ERR_COORD_RANGE);
    EXPECT_EQ(Dump(o), Dump(source));
    EXPECT_EQ(SubtractContour(o, 0, 0), GEOM_ERR_COORD_RANGE);
    EXPECT_EQ(Dump(o), Dump(source));
    EXPECT_EQ(SubtractContour(o, 99, 0), OUTLINE_ERR_RANGE);
    EXPECT_EQ(RemoveOverlap(o, 1, 2), OUTLINE_ERR_RANGE);
    EXPECT_EQ(Dump(o), Dump(source));
}

TEST(BooleanOutlineOperations, SeveralMastersAreRefused)
{
    CGlyph glyph(2);
    Build(glyph, Join(Square(0, 0, 100, 100), Square(50, 50, 150, 150)));
    glyph.OffsetNodes(1, ShortPoint(10, 0), 0, -1);
    const std::string master0 = Dump(glyph, 0), master1 = Dump(glyph, 1);
    EXPECT_EQ(GlyphRemoveOverlap(glyph, 0, 2), GEOM_ERR_SEVERAL_MASTERS);
    EXPECT_EQ(GlyphSubtractContour(glyph, 5, 0), GEOM_ERR_SEVERAL_MASTERS);
    EXPECT_EQ(GlyphSubtractOutline(glyph, Outline(Square(0, 0, 10, 10)), 0), GEOM_ERR_SEVERAL_MASTERS);
    EXPECT_EQ(Dump(glyph, 0), master0);
    EXPECT_EQ(Dump(glyph, 1), master1);
}

TEST(BooleanOutlineOperations, SubtractContour)
{
    struct Case {
        const char* name;
        std::vector<N> nodes;
        int32_t node;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a contour inside another becomes its hole", Join(Square(0, 0, 100, 100), Square(25, 25, 75, 75)), 5,
         "M(0,0) L(100,0) L(100,100) L(0,100) M(25,25) L(25,75) L(75,75) L(75,25)"},
        {"a contour apart is simply removed", Join(Square(0, 0, 100, 100), Square(200, 0, 300, 100)), 4,
         "M(0,0) L(100,0) L(100,100) L(0,100)"},
        {"the outer contour subtracted leaves nothing", Join(Square(0, 0, 100, 100), Square(25, 25, 75, 75)), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGlyph glyph;
        Build(glyph, c.nodes);
        ASSERT_EQ(GlyphSubtractContour(glyph, c.node, 0), 0);
        EXPECT_EQ(Dump(glyph), c.expected);
    }
}

TEST(BooleanOutlineOperations, GlyphRemoveOverlapKeepsHintLinksOnTheirNodes)
{
    CGlyph glyph;
    Build(glyph, Join(Square(0, 0, 100, 100), Square(50, 50, 150, 150)));
    CHintSet& hints = glyph.EnsureHints();
    // A horizontal link between the bottom (node 0) and the top (node 2) of
    // the first square; both nodes stay in the result.
    HintLink link;
    link.first = 0;
    link.second = 2;
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(link);
    glyph.EnsureTTData();
    ASSERT_EQ(GlyphRemoveOverlap(glyph, 0, 2), 0);
    ASSERT_NE(glyph.Hints()->Links(HINT_AXIS_H), nullptr);
    ASSERT_EQ(glyph.Hints()->Links(HINT_AXIS_H)->Count(), 1);
    EXPECT_EQ(glyph.TTData(), nullptr);  // the kept TrueType points no longer match
}

TEST(BooleanOutlineOperations, GlyphRemoveOverlapDetectsSmoothNodesAgain)
{
    // Two overlapping circles of four smooth curves each: every node of the
    // result where a circle continues is smooth again, the two crossings are not.
    CGlyph glyph;
    auto circle = [&](int16_t cx) {
        const int16_t r = 100, k = 55;
        testing::AddNode(glyph, NODE_MOVE, {{cx, static_cast<int16_t>(-r)}});
        testing::AddNode(glyph, NODE_CURVE, {{static_cast<int16_t>(cx + r), 0}, {static_cast<int16_t>(cx + k), -r}, {static_cast<int16_t>(cx + r), static_cast<int16_t>(-k)}});
        testing::AddNode(glyph, NODE_CURVE, {{cx, r}, {static_cast<int16_t>(cx + r), k}, {static_cast<int16_t>(cx + k), r}});
        testing::AddNode(glyph, NODE_CURVE, {{static_cast<int16_t>(cx - r), 0}, {static_cast<int16_t>(cx - k), r}, {static_cast<int16_t>(cx - r), k}});
        testing::AddNode(glyph, NODE_CURVE, {{cx, static_cast<int16_t>(-r)}, {static_cast<int16_t>(cx - r), static_cast<int16_t>(-k)}, {static_cast<int16_t>(cx - k), static_cast<int16_t>(-r)}});
    };
    circle(0);
    circle(120);
    ASSERT_EQ(GlyphRemoveOverlap(glyph, 0, 2), 0);
    int smooth = 0, sharp = 0;
    for (int32_t i = 0; i < glyph.NodeCount(); ++i) {
        if (glyph.NodeAt(i)->Type() != NODE_CURVE) continue;
        (glyph.NodeAt(i)->Connection() ? smooth : sharp) += 1;
    }
    EXPECT_GE(smooth, 4);
    EXPECT_GE(sharp, 2);  // the crossings
    EXPECT_LE(sharp, 3);  // and perhaps a split point rounded off the tangent
}

}  // namespace
}  // namespace morvane
