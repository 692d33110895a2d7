// Cubic and quadratic flattening speed (with the largest distance between a
// flattened polygon and its exact curve), and least-squares fitting of long
// point runs and cubic runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/curvefit.h"
#include "geometry/segments.h"

using namespace morvane;

namespace {

// Sizes the curve set and also scales the item counts and the points per cubic, so those stay
// right when it changes.
constexpr int kCurveCount = 10000;

// Glyph-sized cubics: each control within 600 units of the start, which lies
// anywhere in a 2000-unit em.
const std::vector<CubicSegment>& Cubics()
{
    // Built on the first call and shared afterwards. The benchmarks call this before their timed
    // loop, so building is not measured, and the fixed seed gives each of them the same curves.
    static const std::vector<CubicSegment> cubics = [] {
        std::mt19937 rng(2024);
        std::uniform_int_distribution<int32_t> origin(-1000, 1000), offset(-600, 600);
        std::vector<CubicSegment> v;
        for (int i = 0; i < kCurveCount; ++i) {
            const IntPoint p0(origin(rng), origin(rng));
            // Draws from the shared generator, so p1, p2 and p3 differ although the same lambda
            // makes them.
            auto near = [&] { return IntPoint(p0.x + offset(rng), p0.y + offset(rng)); };
            const IntPoint p1 = near(), p2 = near(), p3 = near();
            v.emplace_back(p0, p1, p2, p3);
        }
        return v;
    }();
    return cubics;
}

// The largest distance from the exact curve (400 samples) to its polygon,
// over all benchmark cubics.
double LargestChordError(int n)
{
    double worst = 0.0;
    for (const CubicSegment& c : Cubics()) {
        IntPoint out[kMaxCubicSteps];
        const int m = c.Flatten(out, n);
        // The polygon starts with p0, and the m points Flatten reports follow it.
        std::vector<RealPoint> poly{RealPoint(c.p0)};
        for (int k = 0; k < m; ++k) poly.emplace_back(out[k]);
        for (int i = 0; i <= 400; ++i) {
            const RealPoint p = c.PointAt(i / 400.0);
            // Starting from the distance to the first vertex gives a value even when the polygon
            // has no segment.
            double best = std::sqrt(SquaredLength(p - poly[0]));
            // Takes the nearest of all segments, not the one belonging to the same parameter, so a
            // curve that passes close to itself may be matched to another part of the polygon.
            for (size_t k = 1; k < poly.size(); ++k) best = std::min(best, DistanceToSegment(p, poly[k - 1], poly[k]));
            worst = std::max(worst, best);
        }
    }
    return worst;
}

void BM_FlattenCubic(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<CubicSegment>& cubics = Cubics();
    IntPoint out[kMaxCubicSteps];
    int64_t points = 0;
    for (auto _ : state) {
        // Summing the returned counts keeps the calls from being optimised away and feeds
        // points_per_cubic below.
        for (const CubicSegment& c : cubics) points += c.Flatten(out, n);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kCurveCount);
    state.counters["points_per_cubic"] =
        static_cast<double>(points) / static_cast<double>(state.iterations() * kCurveCount);
    // Runs after the timed loop, so this slow check over every curve does not enter the flattening
    // time.
    state.counters["max_chord_error"] = LargestChordError(n);
}
BENCHMARK(BM_FlattenCubic)->Arg(10)->Arg(30)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_FlattenQuad(benchmark::State& state)
{
    const std::vector<CubicSegment>& cubics = Cubics();
    // The size must match the 40 given to Flatten below.
    IntPoint out[40];
    for (auto _ : state) {
        // Makes a quadratic out of each cubic by keeping the ends p0 and p3 and taking p1 as the
        // control; p2 is not used.
        for (const CubicSegment& c : cubics) benchmark::DoNotOptimize(QuadSegment(c.p0, c.p1, c.p3).Flatten(out, 40));
    }
    state.SetItemsProcessed(state.iterations() * kCurveCount);
}
BENCHMARK(BM_FlattenQuad)->Unit(benchmark::kMillisecond);

void BM_HitTestCubic(benchmark::State& state)
{
    const std::vector<CubicSegment>& cubics = Cubics();
    int64_t hits = 0;
    for (auto _ : state) {
        for (const CubicSegment& c : cubics) {
            // The test point is made from the curve itself. The offset (2, -1) is about 2.24 long
            // and rounding adds at most 0.71, so it lies within 3 units of the curve. Computing it
            // is part of the measured time.
            const IntPoint q = c.PointAt(0.37).Rounded();
            HitTestInfo info;
            info.Init(q.x + 2, q.y - 1, 4);
            hits += c.HitTest(info, 40);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kCurveCount);
}
BENCHMARK(BM_HitTestCubic)->Unit(benchmark::kMillisecond);

// A wavy stroke of n points, as a freehand tool produces it.
std::vector<RealPoint> Stroke(int n)
{
    std::vector<RealPoint> pts;
    // The slow wave repeats about every 6283 points and the ripple of height 2 about every 17. A
    // run of 100000 points holds some 16 waves, far more than one cubic can follow, so the
    // benchmark speaks for the cost of a fit and not its quality.
    for (int i = 0; i < n; ++i) pts.emplace_back(i * 0.7, 300.0 * std::sin(i * 0.001) + 2.0 * std::sin(i * 0.37));
    return pts;
}

// One least-squares fit over the whole run.
void BM_PolylineFitRun(benchmark::State& state)
{
    const std::vector<RealPoint> pts = Stroke(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PolylineCubicFit fit;
        // Start takes the first point, which is why the loop begins at 1.
        fit.Start(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i) fit.AddPoint(pts[i]);
        benchmark::DoNotOptimize(fit.Solve(IntPoint(), IntPoint()));
        benchmark::DoNotOptimize(fit.Error());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolylineFitRun)->Arg(100000)->Unit(benchmark::kMillisecond);

// The incremental pattern: a trial copy solved after every point.
void BM_PolylineFitSolveEachPoint(benchmark::State& state)
{
    const std::vector<RealPoint> pts = Stroke(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PolylineCubicFit fit;
        fit.Start(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i) {
            fit.AddPoint(pts[i]);
            // Solving the copy leaves the running fit untouched for the next point. A pass makes
            // 99999 copies and solves, so a Solve whose cost grew with the points already added
            // would make the total quadratic.
            PolylineCubicFit trial = fit;
            benchmark::DoNotOptimize(trial.Solve(IntPoint(), IntPoint()));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolylineFitSolveEachPoint)->Arg(100000)->Unit(benchmark::kMillisecond);

// A run of cubic pieces merged into one with seven refinement rounds.
void BM_MergeFitRun(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CubicSegment whole({0, 0}, {2000, 9000}, {7000, 9000}, {9000, 0});
    std::vector<CubicSegment> pieces;
    // Each piece ends at the same parameter value at which the next begins, and the last ends at
    // exactly 1. With n = 1000 the first piece covers 0 to 0.001. All the pieces come from one
    // cubic, so a single cubic can describe the whole run.
    for (int i = 0; i < n; ++i) pieces.push_back(whole.SubSegment(static_cast<double>(i) / n, (i + 1.0) / n));
    for (auto _ : state) {
        CubicMergeFit merge;
        // Start takes the beginning of the first piece; the pieces must then be added in order
        // along the curve before Fit is called.
        merge.Start(pieces[0].p0);
        for (const CubicSegment& c : pieces) merge.AddCubic(c);
        benchmark::DoNotOptimize(merge.Fit(IntPoint(), IntPoint(), 7));
    }
    // The items here are pieces, not points, so the rate does not compare with that of the
    // polyline fits.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergeFitRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
