/*
 * Checks the cubic fitters against references that use none of their code or much simpler parts of
 * it. A fitter is started at a point, fed lines, cubics or points in path order, and then solved
 * with a direction or kFree for each handle. The random tests feed the same pieces to a Path, from
 * which OracleHandles and OracleError work out the answer by numeric integration. The merging
 * fitter is instead compared with a plain fit of the same pieces and, for split curves, with the
 * curve before the split. Fixed random seeds make a failing case repeatable.
 */
#include "geometry/curvefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "printers.h"

namespace morvane {
namespace {

// Passed as a direction, this leaves a handle free in both coordinates; OracleHandles recognises
// it by both coordinates being zero.
const IntPoint kFree;

// ---- An independent least-squares oracle ----
//
// The path is kept as pieces over parameter ranges [s0, s1] of accumulated
// length; every integral over t = s / L is taken piece by piece with 5-point
// Gauss-Legendre quadrature, exact for the polynomials of degree 8 that occur.

struct PathPiece {
    // Running lengths from the start of the path, not fractions: a piece's share of t is known
    // only once Path::length is complete.
    double s0, s1;
    std::function<RealPoint(double)> at;  // the piece at u in [0, 1]
};

// Set both start and end before adding pieces: Line draws from end, and start is read later as the
// first control point of the fit.
struct Path {
    RealPoint start, end;
    std::vector<PathPiece> pieces;
    double length = 0.0;

    void Line(RealPoint to)
    {
        const RealPoint from = end;
        const double d = std::sqrt(SquaredLength(to - from));
        // The end points are captured by value because end moves on with each added piece, while
        // the function is called only after the path is complete.
        pieces.push_back({length, length + d, [from, to](double u) { return from + (to - from) * u; }});
        length += d;
        end = to;
    }
    void Cubic(const CubicSegment& c)
    {
        // This length fixes where the joins fall in t, so it has to agree with the fitter's own
        // measure; the oracle test asserts that to one part in 10^9 before comparing handles.
        const double d = c.ArcLength(20);
        pieces.push_back({length, length + d, [c](double u) { return c.PointAt(u); }});
        length += d;
        end = RealPoint(c.p3);
    }
};

// The weight of control point j in a cubic at t; the four weights sum to 1. For example, j = 1 at
// t = 0.5 gives 3 * 0.5 * 0.25 = 0.375. At the ends pow(0, 0) is 1, so the end points get their
// full weight.
double Bernstein(int j, double t)
{
    const double mt = 1.0 - t, c[4] = {1, 3, 3, 1};
    return c[j] * std::pow(t, j) * std::pow(mt, 3 - j);
}

// Sum over the path of the integral of g(t, P(t)) dt.
double Integrate(const Path& path, const std::function<double(double, RealPoint)>& g)
{
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                0.2369268850561891};
    double sum = 0.0;
    for (const PathPiece& p : path.pieces) {
        const double d = p.s1 - p.s0;
        for (int i = 0; i < 5; ++i) {
            // The nodes are given for [-1, 1] and moved to [0, 1] here, which halves the weights
            // below, as they sum to 2.
            const double u = 0.5 * (x[i] + 1.0);
            // Inside a piece t runs linearly with u, not with the length covered so far: a piece
            // from 30 to 70 on a path of 100 has t = 0.5 at u = 0.5, even if a cubic has gone less
            // than half its way there. The path needs a length above zero.
            const double t = (p.s0 + d * u) / path.length;
            sum += 0.5 * w[i] * g(t, p.at(u)) * d / path.length;
        }
    }
    return sum;
}

// Minimises the integral of t(1 - t)|C(t) - P(t)|^2 over the handles, with
// a handle along its direction when one is given. Returns (a1, a2).
std::pair<RealPoint, RealPoint> OracleHandles(const Path& path, IntPoint t1, IntPoint t2)
{
    using Basis = std::function<RealPoint(double)>;
    // One function for each unknown number: a free handle adds two, its x and its y, and a
    // directed handle adds one, the factor along its direction. The system therefore has 2 to 4
    // unknowns.
    std::vector<Basis> basis;
    auto addHandle = [&](int j, IntPoint dir) {
        if (dir.x == 0 && dir.y == 0) {
            basis.push_back([j](double t) { return RealPoint(Bernstein(j, t), 0.0); });
            basis.push_back([j](double t) { return RealPoint(0.0, Bernstein(j, t)); });
        } else {
            basis.push_back([j, dir](double t) { return RealPoint(dir) * Bernstein(j, t); });
        }
    };
    addHandle(1, t1);
    // Index of the second handle's first unknown: 2 after a free first handle, 1 after a directed
    // one.
    const size_t first = basis.size();
    addHandle(2, t2);
    const RealPoint p0 = path.start, p3 = path.end;
    // What the handles must make up for. The inner control points are p0 + a1 and p3 + a2, so the
    // parts of p0 and p3 are known and are taken from the path; a1 and a2 stay as the only
    // unknowns.
    auto rest = [&](double t, RealPoint p) {
        return p - p0 * (Bernstein(0, t) + Bernstein(1, t)) - p3 * (Bernstein(2, t) + Bernstein(3, t));
    };
    const size_t n = basis.size();
    // Normal equations with the right-hand side in column n: setting the derivative by each
    // unknown to zero gives one row of weighted products of the basis functions.
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1));
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j)
            a[i][j] = Integrate(path, [&](double t, RealPoint) { return t * (1 - t) * Dot(basis[i](t), basis[j](t)); });
        a[i][n] = Integrate(path, [&](double t, RealPoint p) { return t * (1 - t) * Dot(basis[i](t), rest(t, p)); });
    }
    for (size_t c = 0; c < n; ++c) {  // Gauss-Jordan with partial pivoting
        size_t piv = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        std::swap(a[c], a[piv]);
        for (size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            // Starting at column c is enough, since earlier rounds have cleared the pivot row to
            // the left of it.
            for (size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> z(n);
    // Only the diagonal is left of the matrix, so each unknown is a single quotient.
    for (size_t i = 0; i < n; ++i) z[i] = a[i][n] / a[i][i];
    auto handle = [&](size_t at, IntPoint dir) {
        if (dir.x == 0 && dir.y == 0) return RealPoint(z[at], z[at + 1]);
        return RealPoint(dir) * z[at];
    };
    return {handle(0, t1), handle(first, t2)};
}

// 5040 * the integral of t(1 - t)|C(t) - P(t)|^2.
double OracleError(const Path& path, const CubicSegment& c)
{
    // Has the same scale as PolylineCubicFit::Error(), so the two can be compared without
    // conversion.
    return 5040.0 * Integrate(path, [&](double t, RealPoint p) { return t * (1 - t) * SquaredLength(c.PointAt(t) - p); });
}

CubicSegment RandomCubic(std::mt19937& rng, IntPoint from, int spread)
{
    std::uniform_int_distribution<int32_t> d(-spread, spread);
    const IntPoint p1(from.x + d(rng), from.y + d(rng)), p2(from.x + d(rng), from.y + d(rng));
    return CubicSegment(from, p1, p2, IntPoint(from.x + d(rng), from.y + d(rng)));
}

// How far the inner control points are from the reference, as a sum of coordinate differences: p1
// off by (1, -2) and p2 off by (0, 3) give 6. The end points are left out because a merge keeps
// them.
int Miss(const CubicSegment& c, const CubicSegment& ref)
{
    return std::abs(c.p1.x - ref.p1.x) + std::abs(c.p1.y - ref.p1.y) + std::abs(c.p2.x - ref.p2.x) +
           std::abs(c.p2.y - ref.p2.y);
}

// ---- LeastSquaresCubicFit ----

TEST(LeastSquaresCubicFit, ReproducesASingleCubic)
{
    std::mt19937 rng(5);
    std::vector<CubicSegment> cases = {
        {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
        {{-300, 40}, {500, 900}, {-200, 700}, {800, -20}},  // a loop
        {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
    };
    for (int i = 0; i < 40; ++i) cases.push_back(RandomCubic(rng, IntPoint(100, -50), 2000));
    // A lone cubic covers the whole length, so its own parameter is t and the best fit is the
    // cubic itself, however uneven its speed. Giving its true handle directions must not change
    // that, and one accumulation can be solved repeatedly.
    for (const CubicSegment& c : cases) {
        LeastSquaresCubicFit fit;
        fit.Start(RealPoint(c.p0));
        fit.AddCubic(c);
        EXPECT_EQ(fit.Solve(kFree, kFree), c);
        EXPECT_EQ(fit.Solve(c.p1 - c.p0, c.p2 - c.p3), c);
        EXPECT_EQ(fit.Solve(c.p1 - c.p0, kFree), c);
        EXPECT_EQ(fit.Solve(kFree, c.p2 - c.p3), c);
    }
}

TEST(LeastSquaresCubicFit, EmptyAndRounding)
{
    LeastSquaresCubicFit fit;
    fit.Start(RealPoint(2.5, -2.5));
    // Halves round down, also below zero: 2.5 becomes 2 and -2.5 becomes -3. Further down 7.5
    // becomes 7, while 12.6 becomes 13.
    EXPECT_EQ(fit.Solve(kFree, kFree), CubicSegment({2, -3}, {2, -3}, {2, -3}, {2, -3}));
    fit.AddLine(RealPoint(2.5, -2.5));  // a piece of length 0 adds nothing
    EXPECT_EQ(fit.Solve(IntPoint(1, 0), IntPoint(0, 1)), CubicSegment({2, -3}, {2, -3}, {2, -3}, {2, -3}));
    fit.AddLine(RealPoint(12.6, 7.5));
    const CubicSegment c = fit.Solve(kFree, kFree);
    EXPECT_EQ(c.p0, IntPoint(2, -3));
    EXPECT_EQ(c.p3, IntPoint(13, 7));
}

TEST(LeastSquaresCubicFit, StraightPathsGiveStraightCurves)
{
    struct Case {
        std::vector<RealPoint> points;
    };
    // The lines follow an axis or the diagonal, where rounding to whole units keeps a control
    // point on the line. The uneven steps make the points differ from an even sampling.
    const Case cases[] = {
        {{{0, 0}, {40, 0}, {100, 0}}},
        {{{0, 0}, {40, 40}, {100, 100}}},
        {{{-7, 3}, {-7, 50}, {-7, 51}, {-7, 400}}},
    };
    for (const Case& k : cases) {
        LeastSquaresCubicFit fit;
        fit.Start(k.points[0]);
        for (size_t i = 1; i < k.points.size(); ++i) fit.AddLine(k.points[i]);
        const CubicSegment c = fit.Solve(kFree, kFree);
        CubicDeterminants d;
        d.Compute(c);
        EXPECT_TRUE(d.IsStraight());
        // The unrounded handles are tested as well; the cross product grows with the length of the
        // line, hence a tolerance scaled by its square.
        const RealPoint a = fit.StartHandle(), b = fit.EndHandle(), dir = k.points.back() - k.points[0];
        EXPECT_NEAR(Cross(a, dir), 0.0, 1e-6 * SquaredLength(dir));
        EXPECT_NEAR(Cross(b, dir), 0.0, 1e-6 * SquaredLength(dir));
    }
}

TEST(LeastSquaresCubicFit, DirectionSenseDoesNotMatter)
{
    LeastSquaresCubicFit fit;
    fit.Start(RealPoint(0, 0));
    fit.AddCubic(CubicSegment({0, 0}, {10, 120}, {90, 150}, {200, 100}));
    fit.AddLine(RealPoint(260, 20));
    fit.AddCubic(CubicSegment({260, 20}, {300, -40}, {360, 0}, {400, 80}));
    const IntPoint t1(1, 3), t2(-2, 1);
    const CubicSegment c = fit.Solve(t1, t2);
    EXPECT_EQ(fit.Solve(IntPoint(-1, -3), t2), c);
    EXPECT_EQ(fit.Solve(t1, IntPoint(2, -1)), c);
    // These are -5 times t1 and -10 times t2: only the line a direction lies on counts, neither
    // its sign nor its length.
    EXPECT_EQ(fit.Solve(IntPoint(-5, -15), IntPoint(20, -10)), c);
}

TEST(LeastSquaresCubicFit, MatchesTheLeastSquaresOracle)
{
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int32_t> step(-600, 600), kind(0, 2), count(1, 6), dir(-9, 9);
    for (int i = 0; i < 60; ++i) {
        LeastSquaresCubicFit fit;
        Path path;
        IntPoint at(step(rng), step(rng));
        fit.Start(RealPoint(at));
        path.start = path.end = RealPoint(at);
        for (int k = count(rng); k > 0; --k) {
            // One piece in three is a line on average. Both sides get the same piece before at
            // moves on, so the fitter and the oracle see one continuous path.
            if (kind(rng) == 0) {
                const IntPoint to(at.x + step(rng), at.y + step(rng));
                fit.AddLine(RealPoint(to));
                path.Line(RealPoint(to));
                at = to;
            } else {
                const CubicSegment c = RandomCubic(rng, at, 600);
                fit.AddCubic(c);
                path.Cubic(c);
                at = c.p3;
            }
        }
        ASSERT_NEAR(fit.Length(), path.length, 1e-9 * path.length);
        // One coordinate of each given direction is a fixed nonzero number, so a random 0 in the
        // other cannot turn it into kFree.
        const IntPoint directions[][2] = {
            {kFree, kFree}, {IntPoint(dir(rng), 5), kFree}, {kFree, IntPoint(-3, dir(rng))},
            {IntPoint(4, dir(rng)), IntPoint(dir(rng), -7)}};
        for (const auto& d : directions) {
            fit.SolveHandles(d[0], d[1]);
            const auto [a1, a2] = OracleHandles(path, d[0], d[1]);
            // Relative to the size of the handles, with a floor: short handles are still allowed a
            // difference of 1e-5.
            const double tol = 1e-7 * (std::sqrt(SquaredLength(a1) + SquaredLength(a2)) + 100.0);
            SCOPED_TRACE(testing::Message() << "path " << i << " directions " << d[0].x << "," << d[0].y << " / "
                                            << d[1].x << "," << d[1].y);
            EXPECT_NEAR(fit.StartHandle().x, a1.x, tol);
            EXPECT_NEAR(fit.StartHandle().y, a1.y, tol);
            EXPECT_NEAR(fit.EndHandle().x, a2.x, tol);
            EXPECT_NEAR(fit.EndHandle().y, a2.y, tol);
        }
    }
}

// ---- PolylineCubicFit ----

TEST(PolylineCubicFit, PointsAtOnePlace)
{
    PolylineCubicFit fit;
    fit.Start(RealPoint(3, 4));
    fit.AddPoint(RealPoint(3, 4));
    // A path without length has no fraction s / L, so the expected result is the point itself four
    // times, with exact zeros for error and length.
    EXPECT_EQ(fit.Solve(kFree, kFree), CubicSegment({3, 4}, {3, 4}, {3, 4}, {3, 4}));
    EXPECT_EQ(fit.Error(), 0.0);
    EXPECT_EQ(fit.FittedLength(), 0.0);
}

// The freehand stroke: points along x up to (50, 0), then up to (50, 50). An
// incremental fitter accepts a point while its error stays within
// 10 (L + 1 / (L + 2)).
TEST(PolylineCubicFit, FreehandStroke)
{
    PolylineCubicFit fit;
    fit.Start(RealPoint(0, 0));
    CubicSegment accepted;
    auto add = [&](RealPoint p) {
        fit.AddPoint(p);
        // Solving a copy keeps fit as a pure accumulation of points, whatever a solve stores, so
        // the next point extends the same stroke.
        PolylineCubicFit trial = fit;
        const CubicSegment c = trial.Solve(kFree, kFree);
        const double len = trial.FittedLength();
        // The second term matters only for short strokes: it adds 5 to the bound at length 0 but
        // less than 0.2 at length 55.
        const bool ok = 10.0 * (len + 1.0 / (len + 2.0)) >= trial.Error();
        if (ok) accepted = c;
        return std::make_pair(ok, trial.Error());
    };
    for (int x = 1; x <= 50; ++x) ASSERT_TRUE(add(RealPoint(x, 0)).first) << x;
    EXPECT_EQ(accepted, CubicSegment({0, 0}, {17, 0}, {33, 0}, {50, 0}));
    for (int y = 1; y <= 4; ++y) ASSERT_TRUE(add(RealPoint(50, y)).first) << y;
    EXPECT_EQ(accepted, CubicSegment({0, 0}, {16, 2}, {40, -4}, {50, 4}));
    // The stroke is now 50 + 5 = 55 long, so the bound is about 550.2. The error of 727.7 exceeds
    // it, and accepted keeps the curve ending at (50, 4).
    const auto [ok, error] = add(RealPoint(50, 5));
    EXPECT_FALSE(ok);
    EXPECT_NEAR(error, 727.7, 0.05);
    EXPECT_NEAR(10.0 * (55.0 + 1.0 / 57.0), 550.2, 0.05);
}

TEST(PolylineCubicFit, ErrorMatchesTheOracle)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int32_t> step(-300, 300), count(1, 30);
    for (int i = 0; i < 40; ++i) {
        PolylineCubicFit fit;
        Path path;
        RealPoint at(step(rng), step(rng));
        fit.Start(at);
        path.start = path.end = at;
        for (int k = count(rng); k > 0; --k) {
            at = at + RealPoint(step(rng), step(rng));
            fit.AddPoint(at);
            path.Line(at);
        }
        // The start direction cycles through (0, 1), (1, 1) and (2, 1), so it is never free, while
        // the end handle always is.
        const CubicSegment c = fit.Solve(IntPoint(i % 3, 1), kFree);
        // The oracle measures the rounded cubic that Solve returned, so Error() has to refer to
        // that one and not to the unrounded optimum.
        const double expect = OracleError(path, c);
        EXPECT_NEAR(fit.Error(), expect, 1e-7 * (expect + 1000.0)) << i;
        EXPECT_EQ(fit.FittedLength(), path.length);
    }
    // A dense sampling of a cubic of nearly even speed fits it closely; what
    // remains is the rounding of the result and the small difference between
    // its parameter and its normalised length.
    const CubicSegment c({0, 0}, {250, 60}, {500, 60}, {750, 0});
    PolylineCubicFit dense;
    dense.Start(RealPoint(c.p0));
    for (int k = 1; k <= 400; ++k) dense.AddPoint(c.PointAt(k / 400.0));
    const CubicSegment f = dense.Solve(kFree, kFree);
    // The weight t(1 - t) integrates to 1/6, so a constant distance of one unit would give 5040 /
    // 6 = 840.
    EXPECT_LT(dense.Error(), 5040.0 / 6.0);  // a weighted mean squared distance under one square unit
    EXPECT_GE(dense.Error(), 0.0);
    double worst = 0.0;
    for (int k = 0; k <= 200; ++k) {
        double best = 1e18;
        const RealPoint p = f.PointAt(k / 200.0);
        // Samples of c lie 750 / 4000, or about 0.19, apart in x, which is fine enough for a bound
        // of one unit. Squares are compared and the root is taken once at the end.
        for (int j = 0; j <= 4000; ++j) best = std::min(best, SquaredLength(p - c.PointAt(j / 4000.0)));
        worst = std::max(worst, best);
    }
    EXPECT_LT(std::sqrt(worst), 1.0);
}

// ---- CubicMergeFit ----

LeastSquaresCubicFit PlainFit(const std::vector<CubicSegment>& pieces)
{
    // Reference for the merging fitter: one least-squares solve over the pieces, without
    // re-parametrisation. The list must not be empty.
    LeastSquaresCubicFit fit;
    fit.Start(RealPoint(pieces[0].p0));
    for (const CubicSegment& c : pieces) fit.AddCubic(c);
    return fit;
}

TEST(CubicMergeFit, UnrefinedCases)
{
    const CubicSegment whole({0, 0}, {100, 400}, {500, 450}, {700, 0});
    const std::vector<CubicSegment> halves = {whole.SplitLeft(0.3), whole.SplitRight(0.3)};
    const IntPoint t1 = whole.p1 - whole.p0, t2 = whole.p2 - whole.p3;
    struct Case {
        std::vector<CubicSegment> pieces;
        int rounds;
    };
    // Two ways to get no refinement: a single piece has no join to move, even with 7 rounds
    // allowed, and two halves get 0 rounds.
    const Case cases[] = {{{whole}, 7}, {halves, 0}};
    for (const Case& k : cases) {
        CubicMergeFit merge;
        merge.Start(k.pieces[0].p0);
        for (const CubicSegment& c : k.pieces) merge.AddCubic(c);
        // Read before Fit, because Fit gives the kept pieces and their block back even when no
        // round runs.
        EXPECT_TRUE(merge.KeepsPieces());
        EXPECT_EQ(merge.Pool().BlockCount(), 1);
        LeastSquaresCubicFit plain = PlainFit(k.pieces);
        EXPECT_EQ(merge.Fit(t1, t2, k.rounds), plain.Solve(t1, t2));
        EXPECT_EQ(merge.RoundsRun(), 0);
        EXPECT_FALSE(merge.KeepsPieces());
        EXPECT_EQ(merge.Pool().BlockCount(), 0);
    }
}

CubicSegment MergeHalves(const CubicSegment& whole, double t, int rounds, int* roundsRun)
{
    // A new fitter for each call, since Fit uses up the kept pieces and another number of rounds
    // needs them again.
    CubicMergeFit merge;
    merge.Start(whole.p0);
    merge.AddCubic(whole.SplitLeft(t));
    merge.AddCubic(whole.SplitRight(t));
    const CubicSegment c = merge.Fit(kFree, kFree, rounds);
    *roundsRun = merge.RoundsRun();
    EXPECT_EQ(merge.Pool().BlockCount(), 0);
    return c;
}

TEST(CubicMergeFit, RefinementMovesTowardsTheSplitParameter)
{
    // The halves of a split cubic, parametrised by length, meet at a length
    // fraction that is not the split parameter; re-parametrisation moves the
    // join back towards it, round by round.
    const CubicSegment wholes[] = {
        {{0, 0}, {100, 400}, {500, 450}, {700, 0}},
        {{0, 0}, {0, 900}, {300, 900}, {1200, 0}},
        {{-500, 200}, {-100, -800}, {900, 700}, {400, -300}},
    };
    for (const CubicSegment& whole : wholes) {
        for (double t : {0.25, 0.6}) {
            SCOPED_TRACE(testing::Message() << "t " << t);
            int run = 0;
            const CubicSegment plain = MergeHalves(whole, t, 0, &run);
            const CubicSegment one = MergeHalves(whole, t, 1, &run);
            EXPECT_EQ(run, 1);
            const CubicSegment seven = MergeHalves(whole, t, 7, &run);
            EXPECT_GE(run, 1);
            EXPECT_EQ(seven.p0, plain.p0);
            EXPECT_EQ(seven.p3, plain.p3);
            // One round must bring a strict gain, while later rounds only must not lose it, as
            // rounding can leave the result unchanged.
            EXPECT_LT(Miss(one, whole), Miss(plain, whole));
            EXPECT_LE(Miss(seven, whole), Miss(one, whole));
        }
    }
    // A symmetric curve split in the middle is rebuilt at once, and the
    // refinement stops after the first round that changes nothing.
    const CubicSegment arch({0, 0}, {100, 400}, {600, 400}, {700, 0});
    int run = 0;
    // Both halves have the same length, so the join already lies at t = 0.5, the split parameter,
    // and the one round run merely confirms the plain fit.
    EXPECT_EQ(MergeHalves(arch, 0.5, 7, &run), arch);
    EXPECT_EQ(run, 1);
}

TEST(CubicMergeFit, PoolFailureFallsBackToThePlainFit)
{
    std::mt19937 rng(11);
    std::vector<CubicSegment> pieces;
    IntPoint at(0, 0);
    for (int i = 0; i < 150; ++i) {  // more pieces than one block holds
        pieces.push_back(RandomCubic(rng, at, 80));
        at = pieces.back().p3;
    }
    CubicMergeFit merge;
    // Set before any piece is added, so the request for a second block fails partway through the
    // list.
    merge.Pool().SetBlockLimit(1);
    merge.Start(pieces[0].p0);
    for (const CubicSegment& c : pieces) merge.AddCubic(c);
    // The failure shows before Fit: the pieces kept so far are dropped with their block, yet
    // adding goes on and the plain sums still cover the whole path.
    EXPECT_FALSE(merge.KeepsPieces());
    EXPECT_EQ(merge.Pool().BlockCount(), 0);
    LeastSquaresCubicFit plain = PlainFit(pieces);
    EXPECT_EQ(merge.Fit(kFree, kFree, 7), plain.Solve(kFree, kFree));
    EXPECT_EQ(merge.RoundsRun(), 0);

    // The next Start keeps pieces again.
    merge.Pool().SetBlockLimit(0);
    merge.Start(pieces[0].p0);
    for (const CubicSegment& c : pieces) merge.AddCubic(c);
    EXPECT_TRUE(merge.KeepsPieces());
    // The same pieces need at least two blocks, which shows that the limit of one above was really
    // reached.
    EXPECT_GE(merge.Pool().BlockCount(), 2);
}

}  // namespace
}  // namespace morvane
