/*
 * Checks the line, quadratic and cubic segments: splitting, bounds, directions, normals, arc
 * length, flattening, hit tests and merging. Small hand-computed cases fix the exact rounding,
 * while seeded random curves are held against dense sampling of PointAt, which serves as the exact
 * curve. The flattening tests turn a segment into whole-unit points, put the start point back in
 * front, and measure the distance between polygon and curve in both directions. That distance is
 * compared with the theoretical chord error plus an allowance for rounding. The random generators
 * have constant seeds, so a failure comes back on the next run.
 */
#include "geometry/segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "model/rounding.h"
#include "printers.h"

namespace morvane {
namespace {

using Points = std::vector<IntPoint>;

// Returns just the points that the count covers. When Flatten returns 0 the result is empty, even
// in the case where the end point was written to the buffer; FlattenExamples looks at the buffer
// itself for that reason.
Points FlattenCubic(const CubicSegment& c, int n)
{
    IntPoint out[kMaxCubicSteps];
    const int count = c.Flatten(out, n);
    return Points(out, out + count);
}

Points FlattenQuad(const QuadSegment& q, int n)
{
    // The buffer is sized from n, with room for at least one point, because n = 0 still yields the
    // end point.
    std::vector<IntPoint> out(static_cast<size_t>(std::max(n, 1)));
    const int count = q.Flatten(out.data(), n);
    out.resize(static_cast<size_t>(count));
    return out;
}

// Starts from the first vertex, so a polyline of a single point works too. The polyline must not
// be empty.
double PolylineDistance(RealPoint p, const std::vector<RealPoint>& poly)
{
    double best = std::sqrt(SquaredLength(p - poly[0]));
    for (size_t k = 1; k < poly.size(); ++k) best = std::min(best, DistanceToSegment(p, poly[k - 1], poly[k]));
    return best;
}

// The two-way distance between a polygon and a densely sampled curve: the
// farthest curve sample from the polygon, and the farthest polygon point from
// the sampled curve.
template <typename Seg>
double PolygonDeviation(const Seg& seg, const std::vector<RealPoint>& polygon, int samples)
{
    std::vector<RealPoint> curve(static_cast<size_t>(samples) + 1);
    // The loop includes both ends, so the samples at t = 0 and t = 1 are exactly the end points of
    // the segment.
    for (int i = 0; i <= samples; ++i) curve[static_cast<size_t>(i)] = seg.PointAt(static_cast<double>(i) / samples);
    double worst = 0.0;
    for (const RealPoint& c : curve) worst = std::max(worst, PolylineDistance(c, polygon));
    // Samples the edges at their quarter points and far ends, because an edge can stray from the
    // curve between two good vertices. The first direction alone would miss a polygon that makes a
    // detour and comes back.
    for (size_t k = 1; k < polygon.size(); ++k)
        for (int j = 1; j <= 4; ++j) {
            const RealPoint p = polygon[k - 1] + (polygon[k] - polygon[k - 1]) * (j / 4.0);
            worst = std::max(worst, PolylineDistance(p, curve));
        }
    return worst;
}

// Flatten leaves out the start point, so without this the first edge would be missing from the
// polygon and the beginning of the curve would look far away.
std::vector<RealPoint> WithStart(IntPoint p0, const Points& pts)
{
    std::vector<RealPoint> r{RealPoint(p0)};
    for (const IntPoint& p : pts) r.emplace_back(p);
    return r;
}

// The chord error bound of n uniform parameter steps: h^2/8 max|C''|.
double ChordBound(const CubicSegment& c, int n)
{
    // The second derivative runs linearly from 6a to 6b, so its greatest length is at one of the
    // ends. With h = 1/n, h^2/8 times 6 gives the factor 0.75. For the curve `wide` below, a =
    // (65534, -30000) has a length of about 72074, so 40 steps give a bound of about 33.8 units.
    const RealPoint a = RealPoint(c.p2) - RealPoint(c.p1) * 2.0 + RealPoint(c.p0);
    const RealPoint b = RealPoint(c.p3) - RealPoint(c.p2) * 2.0 + RealPoint(c.p1);
    return 0.75 * std::sqrt(std::max(SquaredLength(a), SquaredLength(b))) / (static_cast<double>(n) * n);
}

// Allowance above the chord bound for the rounding of the vertices to whole
// units and for the rounding wiggles that the thinning smooths away (the
// measured worst over 10^5 random cubics was 1.13).
constexpr double kRoundingAllowance = 1.25;

TEST(CubicSegment, SplitAtHalfRoundsRelativeToTheSplitPoint)
{
    // The exact joint is (5, 7.5) and the exact handles beside it are (2.5, 7.5) and (7.5, 7.5).
    // The halves go down, and both handles end up at y = 7 like the joint, so the tangent there
    // stays horizontal and the two pieces share the same point.
    const CubicSegment c({0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_EQ(c.SplitLeft(0.5), CubicSegment({0, 0}, {0, 5}, {2, 7}, {5, 7}));
    EXPECT_EQ(c.SplitRight(0.5), CubicSegment({5, 7}, {7, 7}, {10, 5}, {10, 0}));
}

TEST(CubicSegment, SubSegments)
{
    const CubicSegment c({0, 0}, {30, 200}, {170, 260}, {400, -50});
    // A range given backwards must yield the forward piece with its points reversed, exactly and
    // not just within rounding.
    const CubicSegment fwd = c.SubSegment(0.25, 0.75), back = c.SubSegment(0.75, 0.25);
    EXPECT_EQ(back, CubicSegment(fwd.p3, fwd.p2, fwd.p1, fwd.p0));
    EXPECT_EQ(c.SubSegment(0.0, 1.0), c);
    EXPECT_EQ(c.SubSegment(0.0, 0.5), c.SplitLeft(0.5));
    const IntPoint mid = c.PointAt(0.4).Rounded();
    // An empty range collapses to four copies of the rounded curve point.
    EXPECT_EQ(c.SubSegment(0.4, 0.4), CubicSegment(mid, mid, mid, mid));
}

TEST(QuadSegment, SplitsAndSubSegments)
{
    // At t = 0.5 the point is ((0 + 200 + 500) / 4, 600 / 4) = (175, 150), so nothing is rounded
    // here and the expected pieces are exact.
    const QuadSegment q({0, 0}, {100, 300}, {500, 0});
    EXPECT_EQ(q.SplitLeft(0.5), QuadSegment({0, 0}, {50, 150}, {175, 150}));
    EXPECT_EQ(q.SplitRight(0.5), QuadSegment({175, 150}, {300, 150}, {500, 0}));
    EXPECT_EQ(q.SubSegment(0, 0), QuadSegment({0, 0}, {0, 0}, {0, 0}));
    const QuadSegment fwd = q.SubSegment(0.2, 0.6), back = q.SubSegment(0.6, 0.2);
    EXPECT_EQ(back, QuadSegment(fwd.p2, fwd.p1, fwd.p0));
    // The piece is cut from the rounded left part, so it stays within a unit.
    EXPECT_LE(std::sqrt(SquaredLength(RealPoint(fwd.p2) - q.PointAt(0.6))), 1.0);
    EXPECT_LE(std::sqrt(SquaredLength(RealPoint(fwd.p0) - q.PointAt(0.2))), 1.0);
}

TEST(CubicSegment, Bounds)
{
    // At t = 0.5 the arch reaches 3/4 of its handle height, hence 75 for the tight box against 100
    // for the box of the control points.
    const CubicSegment arch({0, 0}, {0, 100}, {100, 100}, {100, 0});
    EXPECT_EQ(arch.TightBounds(), IntBox().SetNormalized(0, 0, 100, 75));
    EXPECT_EQ(arch.ControlBounds(), IntBox().SetNormalized(0, 0, 100, 100));
    const QuadSegment q({0, 0}, {-10, 300}, {500, 7});
    EXPECT_EQ(q.ControlBounds(), IntBox().SetNormalized(-10, 0, 500, 300));
}

TEST(CubicSegment, TightBoundsEncloseTheCurveTightly)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> coord(-3000, 3000);
    for (int i = 0; i < 300; ++i) {
        const CubicSegment c({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                             {coord(rng), coord(rng)});
        const IntBox box = c.TightBounds();
        // The start values lie far outside the coordinates of at most 3000, so the first sample
        // replaces them.
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (int k = 0; k <= 4000; ++k) {
            const RealPoint p = c.PointAt(k / 4000.0);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        SCOPED_TRACE(i);
        EXPECT_LE(box.xMin, x0);
        EXPECT_GE(box.xMax, x1);
        EXPECT_LE(box.yMin, y0);
        EXPECT_GE(box.yMax, y1);
        // The box has whole-unit sides, so it may stand out by up to a unit. The extra 0.01 covers
        // a peak between two samples: with a second difference of at most 12000 per axis, the
        // samples miss it by no more than 0.75 * 12000 / 4000^2, about 0.0006.
        EXPECT_GT(box.xMin, x0 - 1.01);
        EXPECT_LT(box.xMax, x1 + 1.01);
        EXPECT_GT(box.yMin, y0 - 1.01);
        EXPECT_LT(box.yMax, y1 + 1.01);
    }
}

TEST(CubicSegment, Directions)
{
    struct Case {
        CubicSegment c;
        IntPoint start, end;
    };
    // The start direction runs from p0 to the first control point that differs from it, and the
    // end direction runs from p3 back into the curve in the same way. In the third case p1 equals
    // p0, so p2 - p0 = (2, -4) is used. Only when the four points coincide is the result zero.
    const Case cases[] = {
        {{{0, 0}, {3, 4}, {7, 9}, {10, 0}}, {3, 4}, {-3, 9}},
        {{{5, 5}, {5, 5}, {5, 5}, {9, 8}}, {4, 3}, {-4, -3}},  // p0 = p1 = p2
        {{{5, 5}, {5, 5}, {7, 1}, {9, 8}}, {2, -4}, {-2, -7}},
        {{{0, 0}, {4, 4}, {9, 9}, {9, 9}}, {4, 4}, {-5, -5}},  // p2 = p3
        {{{2, 2}, {2, 2}, {2, 2}, {2, 2}}, {0, 0}, {0, 0}},    // a single point
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.c.StartDirection(), k.start);
        EXPECT_EQ(k.c.EndDirection(), k.end);
    }
}

TEST(Segments, UnitNormals)
{
    // The normal of a direction (dx, dy) is (dy, -dx) scaled to length one, so a line to the right
    // gives (0, -1) and the upward start of the cubic below gives (1, 0). A segment without a
    // direction gives a zero vector, not a division by zero.
    EXPECT_EQ(LineSegment(0, 0, 10, 0).UnitNormal(), RealPoint(0, -1));
    EXPECT_EQ(LineSegment(3, 3, 3, 3).UnitNormal(), RealPoint(0, 0));
    const CubicSegment c({0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_EQ(c.UnitNormalAt(0.0), RealPoint(1, 0));
    EXPECT_EQ(c.UnitNormalAt(0.5), RealPoint(0, -1));
    EXPECT_EQ(CubicSegment({1, 1}, {1, 1}, {1, 1}, {1, 1}).UnitNormalAt(0.3), RealPoint(0, 0));
    EXPECT_EQ(QuadSegment({0, 0}, {5, 5}, {10, 0}).UnitNormalAt(0.5), RealPoint(0, -1));
}

TEST(CubicSegment, ArcLength)
{
    // Evenly spaced control points on a line give constant speed, so the result must be exact
    // apart from floating-point error, whatever the step count.
    EXPECT_NEAR(CubicSegment({0, 0}, {10, 0}, {20, 0}, {30, 0}).ArcLength(20), 30.0, 1e-9);
    EXPECT_NEAR(CubicSegment({0, 0}, {3, 4}, {6, 8}, {9, 12}).ArcLength(3), 15.0, 1e-9);  // odd n rounds up
    // A curved segment against a fine numerical integration.
    const CubicSegment c({0, 0}, {0, 500}, {700, 600}, {900, -100});
    // The reference is the sum of 100000 short chords. Chords are never longer than the arc, but
    // at this step size the shortfall is far below the tolerance of 1e-4.
    double fine = 0.0;
    RealPoint prev = c.PointAt(0.0);
    for (int i = 1; i <= 100000; ++i) {
        const RealPoint p = c.PointAt(i / 100000.0);
        fine += std::sqrt(SquaredLength(p - prev));
        prev = p;
    }
    EXPECT_NEAR(c.ArcLength(20), fine, fine * 1e-4);
}

TEST(CubicSegment, SetArcHandles)
{
    struct Case {
        CubicSegment before;
        int result;
        CubicSegment after;
    };
    // In the first case the tangents meet at (0, 100), 100 units from either end. The handles
    // become 55 units long, close to the well-known 0.5523 of a quarter circle, which puts them at
    // (0, 55) and (45, 100). Where the result is 0, the curve must come back unchanged.
    const Case cases[] = {
        {{{0, 0}, {0, 10}, {90, 100}, {100, 100}}, 1, {{0, 0}, {0, 55}, {45, 100}, {100, 100}}},
        // The start tangent points away from the meeting point.
        {{{0, 0}, {0, -10}, {90, 100}, {100, 100}}, 0, {{0, 0}, {0, -10}, {90, 100}, {100, 100}}},
        // Parallel tangents.
        {{{0, 0}, {0, 10}, {100, 110}, {100, 100}}, 0, {{0, 0}, {0, 10}, {100, 110}, {100, 100}}},
        // The arc would differ too much from the present curve.
        {{{0, 0}, {0, 1000}, {-900, 100}, {100, 100}}, 0, {{0, 0}, {0, 1000}, {-900, 100}, {100, 100}}},
    };
    for (const Case& k : cases) {
        CubicSegment c = k.before;
        EXPECT_EQ(c.SetArcHandles(), k.result);
        EXPECT_EQ(c, k.after);
    }
}

TEST(CubicSegment, ForEachExtremeSpan)
{
    const CubicSegment c({0, 0}, {100, 300}, {400, 300}, {500, 0});
    struct Case {
        int axes;
        std::vector<std::pair<double, double>> spans;
    };
    // Bit 1 of `axes` asks for extremes in x and bit 2 for extremes in y. Here x rises all the way
    // and y peaks at t = 0.5, so bit 1 alone leaves one whole span. The spans follow each other
    // from 0 to 1 without gaps.
    const Case cases[] = {
        {2, {{0.0, 0.5}, {0.5, 1.0}}},
        {1, {{0.0, 1.0}}},
        {3, {{0.0, 0.5}, {0.5, 1.0}}},
        {0, {{0.0, 1.0}}},
    };
    for (const Case& k : cases) {
        std::vector<std::pair<double, double>> spans;
        const int r = c.ForEachExtremeSpan(
            [&](double t1, double t2) {
                spans.emplace_back(t1, t2);
                // Each call returns another value, so the check on r can tell the last result from
                // an earlier one or a sum.
                return static_cast<int>(spans.size()) * 10;
            },
            k.axes);
        EXPECT_EQ(spans, k.spans);
        EXPECT_EQ(r, static_cast<int>(spans.size()) * 10);  // the last call's result
    }
    // Extremes that round onto the start or the end point make no empty span.
    const CubicSegment ends[] = {{{0, 0}, {0, 0}, {1000, 30}, {1000, 0}}, {{1000, 0}, {1000, 30}, {0, 0}, {0, 0}}};
    for (const CubicSegment& e : ends) {
        std::vector<std::pair<double, double>> spans;
        e.ForEachExtremeSpan(
            [&](double t1, double t2) {
                spans.emplace_back(t1, t2);
                return 0;
            },
            2);
        ASSERT_EQ(spans.size(), 2u);
        EXPECT_EQ(spans[0].first, 0.0);
        EXPECT_EQ(spans[0].second, spans[1].first);
        // For the first curve y(t) = 90 t^2 (1 - t), whose derivative is zero at t = 0 and t =
        // 2/3. The root at the start must not open an empty span, so just 2/3 divides the curve;
        // the second curve is the same one reversed, hence 1/3.
        EXPECT_NEAR(spans[0].second, e.p0 == e.p1 ? 2.0 / 3.0 : 1.0 / 3.0, 1e-12);
        EXPECT_EQ(spans[1].second, 1.0);
    }
}

TEST(CubicSegment, FlattenExamples)
{
    struct Case {
        CubicSegment c;
        int n;
        int result;
        Points points;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 10, 1, {{30, 30}}},
        {{{0, 0}, {67, 200}, {233, 200}, {500, 0}},
         10,
         10,
         {{23, 54}, {52, 96}, {87, 126}, {128, 144}, {175, 150}, {228, 144}, {287, 126}, {352, 96}, {423, 54}, {500, 0}}},
        {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}, 10, 0, {}},  // returns 0 but writes the end point
        {{{0, 0}, {1, 0}, {0, 0}, {0, 0}}, 10, 0, {}},  // every step rounds to the start
    };
    for (const Case& k : cases) {
        IntPoint out[kMaxCubicSteps];
        // The marker is a point that no case writes, so a leftover slot cannot pass for a result.
        out[0] = IntPoint(-1, -1);
        const int count = k.c.Flatten(out, k.n);
        EXPECT_EQ(count, k.result);
        EXPECT_EQ(Points(out, out + count), k.points);
    }
    // Both curves return 0 but leave the buffer in different states. The single point writes (7,
    // 7). In the other curve x reaches at most 4/9, at t = 1/3, which rounds to the start, so the
    // marker stays. A caller must not read the buffer on the strength of a 0.
    IntPoint out[kMaxCubicSteps];
    out[0] = IntPoint(-1, -1);
    EXPECT_EQ(CubicSegment({7, 7}, {7, 7}, {7, 7}, {7, 7}).Flatten(out, 10), 0);
    EXPECT_EQ(out[0], IntPoint(7, 7));
    out[0] = IntPoint(-1, -1);
    EXPECT_EQ(CubicSegment({0, 0}, {1, 0}, {0, 0}, {0, 0}).Flatten(out, 10), 0);
    EXPECT_EQ(out[0], IntPoint(-1, -1));

    const CubicSegment big({0, 0}, {0, 3000}, {4000, -3000}, {4000, 0});
    // Step counts outside the range are clamped: 60 acts like 40, which keeps the output within
    // the buffer of FlattenCubic, and 0 acts like 1, which gives the end point alone.
    EXPECT_LE(FlattenCubic(big, 60).size(), 40u);
    EXPECT_EQ(FlattenCubic(big, 60), FlattenCubic(big, 40));
    EXPECT_EQ(FlattenCubic(big, 0), FlattenCubic(big, 1));
    EXPECT_EQ(FlattenCubic(big, 1), Points{IntPoint(4000, 0)});
}

TEST(CubicSegment, FlattenWithParamsMatchesFlatten)
{
    const CubicSegment cases[] = {
        {{0, 0}, {67, 200}, {233, 200}, {500, 0}},
        {{0, 0}, {3, 5}, {7, 1}, {9, 4}},  // a short curve gets fewer steps
        {{0, 0}, {900, 900}, {-900, 900}, {0, 0}},
    };
    for (const CubicSegment& c : cases) {
        for (int n : {10, 30, 40}) {
            FlatPoint fp[kMaxCubicSteps];
            const int m = c.FlattenWithParams(fp, n);
            const Points plain = FlattenCubic(c, n);
            // Stops the test on a mismatch, since the loop below indexes `plain` with the
            // positions of `fp`.
            ASSERT_EQ(static_cast<size_t>(m), plain.size());
            for (int i = 0; i < m; ++i) {
                EXPECT_EQ(IntPoint(fp[i].x, fp[i].y), plain[static_cast<size_t>(i)]);
                if (i > 0) {
                    // Thinning may leave gaps between the step numbers, but they must rise
                    // strictly, or two vertices would claim the same parameter.
                    EXPECT_GT(fp[i].step, fp[i - 1].step);
                }
                // The last step number is the number of steps really taken, which can be less than
                // n, so it and not n is the divisor that turns a step into a parameter. Each
                // vertex is then the curve point rounded to the nearest unit, hence at most 0.5
                // off per axis.
                const RealPoint exact = c.PointAt(static_cast<double>(fp[i].step) / fp[m - 1].step);
                EXPECT_LE(std::fabs(exact.x - fp[i].x), 0.5 + 1e-9);
                EXPECT_LE(std::fabs(exact.y - fp[i].y), 0.5 + 1e-9);
            }
            EXPECT_LE(fp[m - 1].step, n);
        }
    }
}

// A hairpin whose tip lies 27 units back from its ends: every rounded step
// of the way back turns against the exact curve, so the tip is where the
// polygon doubles back, and it must be written.
TEST(CubicSegment, FlattenKeepsAHairpinTip)
{
    const CubicSegment hairpin({2, 30}, {-35, 31}, {-42, 29}, {25, 31});
    const Points pts = FlattenCubic(hairpin, 40);
    EXPECT_EQ(pts, (Points{{-26, 30}, {3, 30}, {25, 31}}));
    // A coarser step count need not land on the tip itself, so the limit is -25 here, a unit short
    // of the -26 found with 40 steps.
    for (int n : {10, 30, 40}) {
        const Points p = FlattenCubic(hairpin, n);
        const auto minX = std::min_element(p.begin(), p.end(), [](IntPoint a, IntPoint b) { return a.x < b.x; });
        EXPECT_LE(minX->x, -25) << n;
        EXPECT_LE(PolygonDeviation(hairpin, WithStart(hairpin.p0, p), 2000), 1.0) << n;
    }
}

// Coordinates beyond the 16-bit geometry range are flattened exactly like the
// same curve near the origin: the arithmetic is translation invariant.
TEST(CubicSegment, FlattenLargeCoordinates)
{
    const CubicSegment base({0, 0}, {-300, 2000}, {2600, 2500}, {3000, -400});
    // The last offset is 65536 below 2^29, so the moved curve, which reaches 3000 units further at
    // most, still lies inside the range that Flatten handles.
    const IntPoint offsets[] = {{16384, 0}, {-16384, 16384}, {30000, -32767}, {200000, 150000}, {0x1FFF0000, 0}};
    const Points ref = FlattenCubic(base, 40);
    for (const IntPoint& o : offsets) {
        const CubicSegment moved(base.p0 + o, base.p1 + o, base.p2 + o, base.p3 + o);
        Points expect;
        for (const IntPoint& p : ref) expect.push_back(p + o);
        EXPECT_EQ(FlattenCubic(moved, 40), expect) << o.x << "," << o.y;
    }
    // A full-size 16-bit curve is a curve, not its chord.
    const CubicSegment wide({-32767, 0}, {-32767, 30000}, {32767, 30000}, {32767, 0});
    const Points pts = FlattenCubic(wide, 40);
    EXPECT_EQ(pts.size(), 40u);
    EXPECT_LE(PolygonDeviation(wide, WithStart(wide.p0, pts), 4000), ChordBound(wide, 40) + kRoundingAllowance);
    // Past 2^29 the curve flattens to its end point.
    const CubicSegment beyond({0, 0}, {0, kFlattenRange}, {10, 10}, {20, 0});
    EXPECT_EQ(FlattenCubic(beyond, 40), Points{IntPoint(20, 0)});
}

TEST(CubicSegment, FlattenStaysNearTheCurve)
{
    std::mt19937 rng(20240611);
    // The small ranges exercise rounding and thinning, where whole curves may collapse; the large
    // ones exercise the chord error, which grows with the size of the curve.
    for (int range : {6, 40, 400, 3000, 30000}) {
        std::uniform_int_distribution<int32_t> coord(-range, range);
        for (int i = 0; i < 60; ++i) {
            const CubicSegment c({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                                 {coord(rng), coord(rng)});
            for (int n : {10, 40}) {
                FlatPoint fp[kMaxCubicSteps];
                const int m = c.FlattenWithParams(fp, n);
                // A curve that collapses onto its start has no last vertex, so fp[m - 1] below
                // would read before the array.
                if (m == 0) continue;
                std::vector<RealPoint> poly{RealPoint(c.p0)};
                for (int k = 0; k < m; ++k) poly.emplace_back(fp[k].x, fp[k].y);
                const double dev = PolygonDeviation(c, poly, 400);
                // The bound uses the steps really taken. With n itself it would be too strict for
                // short curves, which get fewer steps.
                EXPECT_LE(dev, ChordBound(c, fp[m - 1].step) + kRoundingAllowance)
                    << "range " << range << " case " << i << " n " << n;
                EXPECT_EQ(IntPoint(fp[m - 1].x, fp[m - 1].y), c.p3);
            }
        }
    }
}

TEST(QuadSegment, Flatten)
{
    const QuadSegment q({0, 0}, {100, 300}, {500, 0});
    EXPECT_EQ(FlattenQuad(q, 1), Points{IntPoint(500, 0)});
    EXPECT_EQ(FlattenQuad(q, 0), Points{IntPoint(500, 0)});
    // At t = 1/3 the point is (100, 133.33) and at t = 2/3 it is (266.67, 133.33), which round to
    // the first two points expected here.
    EXPECT_EQ(FlattenQuad(q, 3), (Points{{100, 133}, {267, 133}, {500, 0}}));
    // Straight and degenerate pieces still end on p2.
    EXPECT_EQ(FlattenQuad(QuadSegment({0, 0}, {10, 10}, {20, 20}), 10), Points{IntPoint(20, 20)});
    EXPECT_EQ(FlattenQuad(QuadSegment({4, 4}, {4, 4}, {4, 4}), 10), Points{IntPoint(4, 4)});
    // Negative coordinates round half up by floor division.
    const QuadSegment neg({0, 0}, {-100, -300}, {-500, 0});
    EXPECT_EQ(FlattenQuad(neg, 3), (Points{{-100, -133}, {-267, -133}, {-500, 0}}));
    // Doubled coordinates are halved toward zero first.
    const QuadSegment doubled({1, -1}, {201, 601}, {1001, -1});
    EXPECT_EQ([&] {
        IntPoint out[3];
        const int k = doubled.FlattenDoubled(out, 3);
        return Points(out, out + k);
    }(),
              (Points{{100, 133}, {267, 133}, {500, 0}}));

    FlatPoint fp[3];
    ASSERT_EQ(q.FlattenWithParams(fp, 3), 3);
    EXPECT_EQ(fp[0], (FlatPoint{100, 133, 1}));
    EXPECT_EQ(fp[2], (FlatPoint{500, 0, 3}));
}

TEST(QuadSegment, FlattenStaysNearTheCurve)
{
    std::mt19937 rng(99);
    for (int range : {10, 500, 30000, 200000}) {
        std::uniform_int_distribution<int32_t> coord(-range, range);
        for (int i = 0; i < 60; ++i) {
            const QuadSegment q({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)});
            const int n = 40;
            const Points pts = FlattenQuad(q, n);
            const RealPoint d2 = RealPoint(q.p2) - RealPoint(q.p1) * 2.0 + RealPoint(q.p0);
            // The second derivative of a quadratic is the constant 2 * d2, so h^2/8 times its
            // length gives |d2| / (4 n^2).
            const double chord = std::sqrt(SquaredLength(d2)) / (4.0 * n * n);
            EXPECT_LE(PolygonDeviation(q, WithStart(q.p0, pts), 400), chord + kRoundingAllowance) << range << " " << i;
        }
    }
}

TEST(LineSegment, HitTest)
{
    const LineSegment line(0, 0, 100, 0);
    struct Case {
        int32_t x, y, tol;
        int hit;
    };
    // The tolerance is inclusive: a distance of 3 hits with tolerance 3 and 4 does not. The end
    // points and positions beyond them miss even within the tolerance, while one unit inside the
    // line hits with tolerance 0.
    const Case cases[] = {
        {50, 3, 3, 1}, {50, 4, 3, 0}, {0, 0, 5, 0}, {100, 0, 5, 0}, {-1, 0, 5, 0}, {1, 0, 0, 1},
    };
    for (const Case& k : cases) {
        HitTestInfo info;
        info.Init(k.x, k.y, k.tol);
        EXPECT_EQ(line.HitTest(info), k.hit) << k.x << "," << k.y;
        // The visit is counted on a miss as well as on a hit.
        EXPECT_EQ(info.visits, 1);
    }
    HitTestInfo info;
    info.Init(25, -2, 2);
    ASSERT_EQ(line.HitTest(info), 1);
    EXPECT_DOUBLE_EQ(info.t, 0.25);
    EXPECT_EQ(info.nearest, RealPoint(25, 0));
    EXPECT_DOUBLE_EQ(info.squaredDistance, 4.0);
    info.Init(1, 1, 5);
    EXPECT_EQ(LineSegment(3, 3, 3, 3).HitTest(info), 0);
}

TEST(CubicSegment, HitTestFindsTheNearestPoint)
{
    const CubicSegment c({0, 0}, {0, 300}, {500, 300}, {500, 0});
    HitTestInfo info;
    const RealPoint top = c.PointAt(0.5);
    // The top of the curve is (250, 225), so the query at (250, 228) lies 3 units above it, within
    // the tolerance of 4 and with a squared distance near 9.
    info.Init(RoundHalfDown(top.x), RoundHalfDown(top.y) + 3, 4);
    ASSERT_EQ(c.HitTest(info, 40), 1);
    EXPECT_NEAR(info.t, 0.5, 0.01);
    // The nearest point is taken from the curve at the parameter found, not from the flattened
    // polygon.
    EXPECT_EQ(info.nearest, c.PointAt(info.t));
    EXPECT_NEAR(info.squaredDistance, 9.0, 2.0);

    // Beyond the end point along the end tangent: the end points are left to
    // the node hit test.
    info.Init(500, -3, 5);
    EXPECT_EQ(c.HitTest(info, 40), 0);
    // Outside the grown control box: rejected before flattening.
    info.Init(250, 400, 10);
    EXPECT_EQ(c.HitTest(info, 40), 0);
    EXPECT_EQ(info.visits, 1);
    // A negative tolerance larger than the box.
    info.Init(250, 100, -400);
    EXPECT_EQ(c.HitTest(info, 40), 0);
    EXPECT_EQ(QuadSegment({0, 0}, {50, 50}, {100, 0}).HitTest(info, 40), 0);
    EXPECT_EQ(info.visits, 2);
}

TEST(Segments, HitTestsAgreeWithBruteForce)
{
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int32_t> coord(-800, 800), jitter(-12, 12);
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        const CubicSegment c({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                             {coord(rng), coord(rng)});
        const QuadSegment q(c.p0, c.p1, c.p3);
        // The parameter stays away from 0 and 1 because the hit tests leave the end points out,
        // and a miss there would be correct.
        std::uniform_real_distribution<double> param(0.02, 0.98);
        const double t = param(rng);
        for (int kind = 0; kind < 2; ++kind) {
            const RealPoint on = kind == 0 ? c.PointAt(t) : q.PointAt(t);
            // The jitter of up to 12 units per axis around the curve produces both hits and misses
            // at tolerance 10.
            const int32_t qx = static_cast<int32_t>(std::floor(on.x)) + jitter(rng);
            const int32_t qy = static_cast<int32_t>(std::floor(on.y)) + jitter(rng);
            HitTestInfo info;
            info.Init(qx, qy, 10);
            const int hit = kind == 0 ? c.HitTest(info, 40) : q.HitTest(info, 40);
            // Brute force: the distance from the query to the curve.
            double best = 1e18;
            for (int k = 0; k <= 20000; ++k) {
                const RealPoint p = kind == 0 ? c.PointAt(k / 20000.0) : q.PointAt(k / 20000.0);
                best = std::min(best, SquaredLength(p - RealPoint(qx, qy)));
            }
            const double dist = std::sqrt(best);
            SCOPED_TRACE(testing::Message() << "case " << i << " kind " << kind);
            // Between 6 and 13 units either answer is accepted, because the hit test measures
            // against a polygon of rounded points while `dist` comes from the curve itself.
            if (hit) {
                ++hits;
                // The polygon lies within a few units of the curve.
                EXPECT_LE(dist, 10.0 + 3.0);
                EXPECT_EQ(info.nearest, kind == 0 ? c.PointAt(info.t) : q.PointAt(info.t));
            } else if (dist < 6.0) {
                // Near the interior of the curve, a miss is wrong.
                EXPECT_TRUE(false) << "missed at distance " << dist;
            }
        }
    }
    // Guards against a hit test that always misses: the distant queries alone would then pass
    // without a hit being checked.
    EXPECT_GT(hits, 100);
}

TEST(Segments, RangeTests)
{
    // The limit is the same on both sides: 16383 is the last value in range, and 16384 is out with
    // either sign. For the segments a control point off the curve counts just like an end point.
    EXPECT_EQ(IsOutOfRange(IntPoint(16383, -16383)), 0);
    EXPECT_EQ(IsOutOfRange(IntPoint(16384, 0)), 1);
    EXPECT_EQ(IsOutOfRange(IntPoint(0, -16384)), 1);
    EXPECT_EQ(CubicSegment({0, 0}, {0, 0}, {0, 16384}, {0, 0}).IsOutOfRange(), 1);
    EXPECT_EQ(QuadSegment({0, 0}, {-16384, 0}, {0, 0}).IsOutOfRange(), 1);
    EXPECT_EQ(LineSegment(0, 0, 16383, 16383).IsOutOfRange(), 0);
}

TEST(CubicDeterminants, StraightOnlyWhenCollinear)
{
    struct Case {
        CubicSegment c;
        bool straight;
    };
    // Straight means that the four points lie on one line, whatever their order, so the
    // doubling-back curve and the single point qualify. One handle a single unit off the line is
    // enough to fail.
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, true},
        {{{0, 0}, {40, 40}, {-10, -10}, {20, 20}}, true},  // collinear, doubling back
        {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}, true},
        {{{0, 0}, {10, 1}, {20, 0}, {30, 0}}, false},
        {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false},
    };
    for (const Case& k : cases) {
        CubicDeterminants d;
        d.Compute(k.c);
        EXPECT_EQ(d.IsStraight(), k.straight);
    }
}

TEST(CubicSegment, MergeWithRebuildsASplitCurve)
{
    const CubicSegment whole({0, 0}, {100, 400}, {500, 450}, {700, 0});
    // The split at 0.3 gives halves of unequal length, so a merge that assumed a joint at the
    // middle would show up here.
    for (double t : {0.3, 0.5}) {
        for (int keep = 0; keep < 2; ++keep) {
            CubicSegment left = whole.SplitLeft(t);
            left.MergeWith(whole.SplitRight(t), keep, keep);
            EXPECT_EQ(left.p0, whole.p0);
            EXPECT_EQ(left.p3, whole.p3);
            // Measures from the merged curve to the original in one direction, with 201 samples
            // against a polyline of 2001 points. The split has rounded the control points, so the
            // original cannot be expected back exactly.
            const double dev = [&] {
                std::vector<RealPoint> curve;
                for (int k = 0; k <= 2000; ++k) curve.push_back(whole.PointAt(k / 2000.0));
                double worst = 0.0;
                for (int k = 0; k <= 200; ++k) worst = std::max(worst, PolylineDistance(left.PointAt(k / 200.0), curve));
                return worst;
            }();
            EXPECT_LE(dev, 6.0) << t << " keep " << keep;
            if (keep) {
                // The outer tangents keep their lines, up to the rounding of the handles.
                auto sine = [](IntPoint a, IntPoint b) {
                    // The cross product divided by both lengths is the sine of the angle between
                    // the directions, so the handle lengths do not matter. The limit of 0.01 is
                    // about 0.57 degrees.
                    const RealPoint u(a), v(b);
                    return std::fabs(Cross(u, v)) / std::sqrt(SquaredLength(u) * SquaredLength(v));
                };
                EXPECT_LT(sine(left.StartDirection(), whole.StartDirection()), 0.01);
                EXPECT_LT(sine(left.EndDirection(), whole.EndDirection()), 0.01);
            }
        }
    }
}

}  // namespace
}  // namespace morvane
