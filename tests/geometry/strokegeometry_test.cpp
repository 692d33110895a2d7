// The pen stroke outlines: direction snapping, the broad nib's contours and
// runs, the round nib's caps, dot, joins and point filter, and the area a
// stroke covers once united by the boolean engine.

#include "geometry/strokegeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boolean_helpers.h"
#include "geometry/boolean.h"
#include "sink_helpers.h"

namespace morvane {
namespace {

using testing::Cat;
using testing::RecordingSink;

constexpr double kSqrtHalf = 0.70710678118654752;

void Feed(CStrokeGeometry& g, const std::vector<IntPoint>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            g.Begin(points[i]);
        else
            g.AddPoint(points[i]);
    }
}

std::vector<std::string> Written(CStrokeGeometry& g, const std::vector<IntPoint>& points, int* result = nullptr)
{
    Feed(g, points);
    RecordingSink sink;
    const int r = g.WriteTo(sink);
    if (result) *result = r;
    return sink.calls;
}

bool Contains(const std::vector<std::string>& calls, const std::string& call)
{
    for (const std::string& c : calls)
        if (c == call) return true;
    return false;
}

// Twice the signed area of the sampled contours, summed.
double SampledArea(const std::vector<testing::RealPolygon>& polygons)
{
    double area = 0.0;
    for (const testing::RealPolygon& p : polygons)
        for (size_t i = 0; i < p.size(); ++i) {
            const RealPoint& a = p[i];
            const RealPoint& b = p[(i + 1) % p.size()];
            area += a.x * b.y - a.y * b.x;
        }
    return area / 2.0;
}

TEST(SnapDirection, TurnsToTheNearestFifteenDegreesKeepingTheLength)
{
    struct Case {
        IntPoint origin, point, expected;
    };
    const Case cases[] = {
        {{0, 0}, {13, 100}, {0, 101}},         // 7.4 degrees: back to the vertical
        {{0, 0}, {14, 100}, {26, 98}},         // 8.0 degrees: on to 15
        {{0, 0}, {100, 84}, {92, 92}},         // to 45 degrees
        {{0, 0}, {0, 0}, {0, 0}},              // no direction: unchanged
        {{500, -300}, {500, -300}, {500, -300}},
        {{100, 200}, {113, 300}, {100, 301}},  // relative to the origin
        {{0, 0}, {-100, 3}, {-100, 0}},
        {{0, 0}, {3, -50}, {0, -50}},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapDirection(c.origin, c.point), c.expected) << c.point.x << "," << c.point.y;
}

// ---- broad nib ----

void Nib45(CNibStroke& nib, int straight)
{
    nib.SetHalfWidth(20.0);
    nib.SetNib(kSqrtHalf, kSqrtHalf);
    nib.SetStraightSegments(straight);
}

TEST(NibStroke, TwoPointsGiveOneFourCorneredContour)
{
    for (int straight : {0, 1}) {
        CNibStroke nib;
        Nib45(nib, straight);
        EXPECT_EQ(nib.NibOffset(), IntPoint(14, 14));
        int result = 0;
        EXPECT_EQ(Written(nib, {{0, 0}, {100, 0}}, &result),
                  (std::vector<std::string>{"MoveTo(-14,-14)", "LineTo(86,-14)", "LineTo(114,14)", "LineTo(14,14)",
                                            "ClosePath"}));
        EXPECT_EQ(result, 1);
    }
}

TEST(NibStroke, FewerThanTwoDistinctPointsWriteNothing)
{
    const std::vector<std::vector<IntPoint>> strokes = {{}, {{5, 5}}, {{5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {5, 5}}};
    for (const auto& points : strokes) {
        CNibStroke nib;
        Nib45(nib, 0);
        int result = 1;
        EXPECT_TRUE(Written(nib, points, &result).empty());
        EXPECT_EQ(result, 0);
    }
}

TEST(NibStroke, RunsSplitWhereTheStrokeCrossesTheNib)
{
    struct Case {
        const char* name;
        std::vector<IntPoint> points;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> turn = {
        // Right along x (below the 45-degree nib): drawn with the offset negated.
        "MoveTo(-14,-14)", "LineTo(86,-14)", "LineTo(114,14)", "LineTo(14,14)", "ClosePath",
        // Then up (above it): a second contour from the shared turning point.
        "MoveTo(114,14)", "LineTo(114,114)", "LineTo(86,86)", "LineTo(86,-14)", "ClosePath"};
    const Case cases[] = {
        {"turn through the nib", {{0, 0}, {100, 0}, {100, 100}}, turn},
        {"repeated points skipped", {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {100, 100}}, turn},
        {"turn on one side of the nib",
         {{0, 0}, {100, 0}, {200, 50}},
         {"MoveTo(-14,-14)", "LineTo(86,-14)", "LineTo(186,36)", "LineTo(214,64)", "LineTo(114,14)", "LineTo(14,14)",
          "ClosePath"}},
    };
    for (const Case& c : cases) {
        CNibStroke nib;
        Nib45(nib, 1);
        int result = 0;
        EXPECT_EQ(Written(nib, c.points, &result), c.calls) << c.name;
        EXPECT_EQ(result, 1) << c.name;
    }
}

TEST(NibStroke, TheSideTestUsesTheNibVectorInWholeHundredths)
{
    // sine 0.004 makes the nib vector (0, 100): a move straight down lies
    // on the nib line (no side), unlike a move to the right, so the stroke
    // splits although the exact nib would keep it in one run.
    CNibStroke nib;
    nib.SetHalfWidth(20.0);
    nib.SetNib(0.004, std::sqrt(1.0 - 0.004 * 0.004));
    nib.SetStraightSegments(1);
    const std::vector<std::string> calls = Written(nib, {{0, 0}, {10, 0}, {10, -10}});
    int contours = 0;
    for (const std::string& call : calls) contours += call.rfind("MoveTo", 0) == 0;
    EXPECT_EQ(contours, 2);
}

TEST(NibStroke, AStrokeAlongTheNibEnclosesNothing)
{
    for (int straight : {0, 1}) {
        CNibStroke nib;
        Nib45(nib, straight);
        Feed(nib, {{0, 0}, {50, 50}, {100, 100}, {160, 160}});
        testing::PolygonCollector collect;
        EXPECT_EQ(nib.WriteTo(collect), 1);
        EXPECT_NEAR(SampledArea(collect.real), 0.0, 1e-6) << straight;
    }
}

TEST(NibStroke, SmoothRunsAreTheFittedLineOnBothSidesOfTheNib)
{
    // A zigzag that crosses the nib twice: three runs, each a closed contour
    // whose return side is its outgoing side moved by twice the offset.
    CNibStroke nib;
        Nib45(nib, 0);
    std::vector<IntPoint> points;
    for (int i = 0; i <= 20; ++i) points.push_back({i * 10, static_cast<int>(std::lround(20 * std::sin(i * 0.3)))});
    for (int i = 1; i <= 20; ++i) points.push_back({200, points.back().y + 10});
    for (int i = 1; i <= 20; ++i) points.push_back({200 + i * 10, points.back().y});
    Feed(nib, points);
    testing::PolygonCollector collect;
    EXPECT_EQ(nib.WriteTo(collect), 1);
    ASSERT_EQ(collect.polygons.size(), 3u);
    // Every run sweeps area the same way round.
    for (const testing::RealPolygon& p : collect.real) EXPECT_GT(SampledArea({p}), 100.0);
    // The first run ends at the turn to vertical; the second starts there.
    const IntPoint o = nib.NibOffset();
    EXPECT_EQ(collect.polygons[0][0], points[0] - o);
    EXPECT_EQ(collect.polygons[1][0], IntPoint(200, points[20].y) + o);
}

// ---- round nib ----

void Round(CRoundStroke& r, int32_t join, int32_t cap, int straight = 1)
{
    r.SetHalfWidth(20.0);
    r.SetStyles(join, cap);
    r.SetStraightSegments(straight);
}

TEST(RoundStroke, OnePointIsARoundDotOnlyWithBothCapsRound)
{
    struct Case {
        int32_t cap;
        std::vector<std::string> calls;
    };
    // g = round(20 * 1.379925) = 28.
    const std::vector<std::string> dot = {"MoveTo(120,50)", "CurveTo((120,50)(120,78)(80,78)(80,50))",
                                          "CurveTo((80,50)(80,22)(120,22)(120,50))", "ClosePath"};
    const Case cases[] = {{3, dot}, {0, {}}, {CAP_ROUND_START, {}}, {CAP_ROUND_END, {}}};
    for (const Case& c : cases) {
        CRoundStroke r;
        Round(r, JOIN_ROUND, c.cap);
        int result = -1;
        EXPECT_EQ(Written(r, {{100, 50}}, &result), c.calls) << c.cap;
        EXPECT_EQ(result, c.calls.empty() ? 0 : 1) << c.cap;
        // A stroke that never moves is the same click.
        CRoundStroke again;
        Round(again, JOIN_ROUND, c.cap, 0);
        EXPECT_EQ(Written(again, {{100, 50}, {100, 50}, {100, 50}}), c.calls) << c.cap;
    }
    CRoundStroke empty;
        Round(empty, JOIN_ROUND, 3);
    RecordingSink sink;
    EXPECT_EQ(empty.WriteTo(sink), 0);
    EXPECT_TRUE(sink.calls.empty());
}

TEST(RoundStroke, TwoPointsWithEachCapStyle)
{
    struct Case {
        int32_t cap;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {"MoveTo(0,-20)", "LineTo(100,-20)", "LineTo(100,20)", "LineTo(0,20)", "ClosePath"}},
        {CAP_ROUND_END,
         {"MoveTo(0,-20)", "LineTo(100,-20)", "CurveTo((100,-20)(128,-20)(128,20)(100,20))", "LineTo(0,20)",
          "ClosePath"}},
        {CAP_ROUND_START,
         {"MoveTo(0,-20)", "LineTo(100,-20)", "LineTo(100,20)", "LineTo(0,20)",
          "CurveTo((0,20)(-28,20)(-28,-20)(0,-20))", "ClosePath"}},
        {3,
         {"MoveTo(0,-20)", "LineTo(100,-20)", "CurveTo((100,-20)(128,-20)(128,20)(100,20))", "LineTo(0,20)",
          "CurveTo((0,20)(-28,20)(-28,-20)(0,-20))", "ClosePath"}},
    };
    for (const Case& c : cases) {
        CRoundStroke r;
        Round(r, JOIN_ROUND, c.cap);
        EXPECT_EQ(Written(r, {{0, 0}, {100, 0}}), c.calls) << c.cap;
    }
}

TEST(RoundStroke, JoinsAtSharpTurns)
{
    struct Case {
        const char* name;
        int32_t join;
        std::vector<IntPoint> points;
        std::vector<std::string> present;  // calls that must occur
        std::vector<std::string> absent;   // and calls that must not
    };
    const std::vector<IntPoint> rightAngle = {{0, 0}, {100, 0}, {100, 100}};
    // Turning 120 degrees: the square join's corners, or the mitre at the
    // offset lines' meeting point (134, -20), 40 units from the turn.
    const std::vector<IntPoint> hairpin = {{0, 0}, {100, 0}, {50, 87}};
    const Case cases[] = {
        // Control length 0.55197 * 20 = 11 along both directions.
        {"right angle, round", JOIN_ROUND, rightAngle, {"CurveTo((100,-20)(111,-20)(120,-11)(120,0))"}, {}},
        // The square join of a right angle ends in the sharp corner.
        {"right angle, mitre", JOIN_MITER, rightAngle, {"LineTo(120,-20)"}, {"LineTo(120,0)"}},
        {"hairpin, mitre: square", JOIN_MITER, hairpin, {"LineTo(126,-5)"}, {}},
        {"hairpin, wide mitre", JOIN_MITER_WIDE, hairpin, {}, {"LineTo(126,-5)"}},
    };
    for (const Case& c : cases) {
        CRoundStroke r;
        Round(r, c.join, 0);
        const std::vector<std::string> calls = Written(r, c.points);
        for (const std::string& call : c.present) EXPECT_TRUE(Contains(calls, call)) << c.name << ": " << call;
        for (const std::string& call : c.absent) EXPECT_FALSE(Contains(calls, call)) << c.name << ": " << call;
        EXPECT_EQ(calls.back(), "ClosePath") << c.name;
    }
    // The wide mitre's side runs through the meeting point.
    CRoundStroke wide;
        Round(wide, JOIN_MITER_WIDE, 0);
    testing::PolygonCollector collect;
    Feed(wide, hairpin);
    wide.WriteTo(collect);
    ASSERT_EQ(collect.polygons.size(), 1u);
    bool found = false;
    for (const IntPoint& p : collect.polygons[0]) found = found || p == IntPoint(134, -20);
    EXPECT_TRUE(found);
}

TEST(RoundStroke, PointsWithinTheFilterLeaveTheSidesAlone)
{
    struct Case {
        const char* name;
        std::vector<IntPoint> with, without;
        bool same;
    };
    const Case cases[] = {
        // Squared distance 2 from the accepted (100, 0): dropped going out,
        // standing in for it on the way back.
        {"close point", {{0, 0}, {100, 0}, {101, 1}, {100, 100}}, {{0, 0}, {100, 0}, {100, 100}}, true},
        // Squared distance 9: a point of its own.
        {"point just outside", {{0, 0}, {100, 0}, {103, 0}, {100, 100}}, {{0, 0}, {100, 0}, {100, 100}}, false},
        // The last point always counts.
        {"close last point", {{0, 0}, {100, 0}, {100, 100}, {101, 101}}, {{0, 0}, {100, 0}, {100, 100}}, false},
    };
    for (const Case& c : cases) {
        CRoundStroke a, b;
        Round(a, JOIN_ROUND, 3);
        Round(b, JOIN_ROUND, 3);
        testing::PolygonCollector ca, cb;
        Feed(a, c.with);
        Feed(b, c.without);
        a.WriteTo(ca);
        b.WriteTo(cb);
        ASSERT_EQ(ca.polygons.size(), 1u);
        ASSERT_EQ(cb.polygons.size(), 1u);
        bool same = ca.polygons[0].size() == cb.polygons[0].size();
        for (size_t i = 0; same && i < ca.polygons[0].size(); ++i) {
            const IntPoint d = ca.polygons[0][i] - cb.polygons[0][i];
            same = std::abs(d.x) <= 2 && std::abs(d.y) <= 2;
        }
        EXPECT_EQ(same, c.same) << c.name;
    }
}

// The area a stroke covers, after the boolean engine has resolved its
// overlaps, against the area of a pen of the same width.
TEST(RoundStroke, StrokesCoverTheirLengthTimesTheWidth)
{
    struct Case {
        const char* name;
        int straight;
        int32_t cap;
        std::vector<IntPoint> points;
        double area, tolerance;
    };
    std::vector<IntPoint> line, corner, wavy;
    for (int i = 0; i <= 100; ++i) line.push_back({i * 10, (i * 7) % 3});  // jitter of up to 2 units
    for (int i = 0; i <= 50; ++i) corner.push_back({i * 10, 0});
    for (int i = 1; i <= 50; ++i) corner.push_back({500, i * 10});
    for (int i = 0; i <= 200; ++i) wavy.push_back({i * 5, static_cast<int>(std::lround(100 * std::sin(i * 0.05)))});
    const double pi = 3.14159265358979;
    // The cubic cap bulges a little beyond the half circle.
    const double caps = pi * 400.0;
    double wavyLength = 0.0;
    for (size_t i = 1; i < wavy.size(); ++i)
        wavyLength += std::hypot(wavy[i].x - wavy[i - 1].x, wavy[i].y - wavy[i - 1].y);
    const Case cases[] = {
        {"smooth line, square ends", 0, 0, line, 40000.0, 50.0},
        {"smooth line, round ends", 0, 3, line, 40000.0 + caps, 150.0},
        // Two 500 x 40 legs overlapping in a 20 x 20 square, with a quarter
        // circle round the outer corner.
        {"straight corner, round join", 1, 0, corner, 40000.0 - 400.0 + pi * 100.0, 20.0},
        {"smooth wave, round ends", 0, 3, wavy, wavyLength * 40.0 + caps, 0.01 * wavyLength * 40.0},
    };
    for (const Case& c : cases) {
        CRoundStroke r;
        Round(r, JOIN_ROUND, c.cap, c.straight);
        Feed(r, c.points);
        CContourBooleanEngine engine;
        engine.BeginPath();
        EXPECT_EQ(r.WriteTo(engine), 1);
        engine.EndPath();
        ASSERT_EQ(engine.RemoveOverlap(0), 0) << c.name;
        testing::PolygonCollector collect;
        engine.Kept().WriteTo(collect);
        EXPECT_NEAR(std::fabs(SampledArea(collect.real)), c.area, c.tolerance) << c.name;
    }
}

#ifdef MORVANE_HAVE_CLIPPER
// Strokes that cross themselves, with hairpins and loops, through the
// boolean engine: the area it keeps is the area Clipper finds for the
// union of the same written contours.
TEST(StrokeGeometry, SelfCrossingStrokesUniteAsClipperUnitesThem)
{
    std::vector<IntPoint> loops, zigzag;
    for (int i = 0; i <= 300; ++i) {
        const double t = i * 0.06;
        loops.push_back({static_cast<int>(std::lround(i * 3 + 120 * std::cos(t))),
                         static_cast<int>(std::lround(120 * std::sin(t)))});
    }
    for (int i = 0; i <= 12; ++i) zigzag.push_back({i * 40, i % 2 ? 300 : 0});
    struct Case {
        const char* name;
        bool round;
        int straight;
        int32_t join, cap;
        const std::vector<IntPoint>* points;
    };
    const Case cases[] = {
        {"round nib, smooth loops", true, 0, JOIN_ROUND, 3, &loops},
        {"round nib, straight loops, mitre", true, 1, JOIN_MITER, 0, &loops},
        {"round nib, zigzag, round joins", true, 1, JOIN_ROUND, 3, &zigzag},
        {"round nib, zigzag, wide mitre", true, 1, JOIN_MITER_WIDE, 0, &zigzag},
        {"broad nib, smooth loops", false, 0, 0, 0, &loops},
        {"broad nib, zigzag", false, 1, 0, 0, &zigzag},
    };
    for (const Case& c : cases) {
        CNibStroke nib;
        CRoundStroke round;
        CStrokeGeometry* g = &nib;
        if (c.round) {
            Round(round, c.join, c.cap, c.straight);
            g = &round;
        } else {
            Nib45(nib, c.straight);
        }
        Feed(*g, *c.points);
        testing::PolygonCollector written;
        ASSERT_EQ(g->WriteTo(written), 1) << c.name;
        CContourBooleanEngine engine;
        engine.BeginPath();
        g->WriteTo(engine);
        engine.EndPath();
        ASSERT_EQ(engine.RemoveOverlap(0), 0) << c.name;
        testing::PolygonCollector kept;
        engine.Kept().WriteTo(kept);
        const double expected = testing::ClipperUnionArea(written.real);
        EXPECT_GT(expected, 1000.0) << c.name;
        EXPECT_NEAR(std::fabs(SampledArea(kept.real)), expected, 0.002 * expected) << c.name;
    }
}
#endif

}  // namespace
}  // namespace morvane
