// Curve conversion and fitting: a freehand stroke of 100,000 points through
// the freehand fitter; every glyph of the real-outline fixture converted to
// quadratics and back (and each direction alone); a long quadratic run
// through the cubic curve builder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/geometry/outline_fixture.h"
#include "bench_helpers.h"
#include "geometry/nodefit.h"
#include "geometry/sinks.h"

using namespace morvane;

namespace {

// Counts the calls it gets.
class CountingSink : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint&) override {}
    void QuadTo(const QuadSegment&, int) override { ++pieces; }
    void CurveTo(const CubicSegment&) override { ++pieces; }
    void LineTo(const IntPoint&) override { ++pieces; }
    void ClosePath() override {}
    int EndPath() override { return 0; }
    int64_t pieces = 0;
};

const std::vector<testing::FixtureGlyph>& Glyphs() { return testing::FixtureGlyphs(); }

// A wandering pen stroke: a slow spiral with a wobble, one unit steps.
std::vector<IntPoint> Stroke(int n)
{
    std::vector<IntPoint> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i * 0.002;
        const double r = 2000.0 + 1500.0 * std::sin(t * 0.37);
        points.emplace_back(static_cast<int32_t>(r * std::cos(t) + 30.0 * std::sin(t * 17.0)),
                            static_cast<int32_t>(r * std::sin(t) + 30.0 * std::cos(t * 13.0)));
    }
    return points;
}

void BM_FreehandStroke(benchmark::State& state)
{
    const std::vector<IntPoint> points = Stroke(100000);
    int64_t curves = 0;
    for (auto _ : state) {
        CountingSink sink;
        FreehandCurveFitter fitter;
        fitter.Init(&sink);
        fitter.Start(points[0], nullptr, nullptr);
        for (size_t i = 1; i < points.size(); ++i) fitter.AddPoint(points[i], i + 1 == points.size());
        curves = sink.pieces;
        benchmark::DoNotOptimize(curves);
    }
    state.counters["curves"] = static_cast<double>(curves);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FreehandStroke)->Unit(benchmark::kMillisecond);

// range(0): 0 both ways, 1 cubic glyphs to quadratics, 2 quadratic glyphs to cubics.
void BM_FixtureConversion(benchmark::State& state)
{
    const auto& glyphs = Glyphs();
    const int64_t mode = state.range(0);
    int64_t converted = 0;
    for (auto _ : state) {
        for (const testing::FixtureGlyph& g : glyphs) {
            const OutlineFilter there = g.cubic ? OutlineFilter::kQuadratic : OutlineFilter::kCubic;
            const OutlineFilter back = g.cubic ? OutlineFilter::kCubic : OutlineFilter::kQuadratic;
            if ((mode == 1 && !g.cubic) || (mode == 2 && g.cubic)) continue;
            COutline a, b;
            RebuildOutline(*g.outline, 0, there, a);
            if (mode == 0) RebuildOutline(a, 0, back, b);
            benchmark::DoNotOptimize(b.NodeCount());
            ++converted;
        }
    }
    state.SetItemsProcessed(converted);
    state.SetLabel(mode == 0 ? "glyphs there and back" : mode == 1 ? "cubic glyphs to quadratic" : "quadratic glyphs to cubic");
}
BENCHMARK(BM_FixtureConversion)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A run of 10,000 off-curve points along a wave: the builder splits it into
// cubics it can fit.
void BM_LongQuadraticRun(benchmark::State& state)
{
    const int n = 10000;
    std::vector<IntPoint> controls;
    for (int i = 1; i <= n; ++i)
        controls.emplace_back(i * 20, static_cast<int32_t>(300.0 * std::sin(i * 0.05) + 40.0 * std::sin(i * 0.9)));
    int64_t pieces = 0;
    for (auto _ : state) {
        CountingSink sink;
        CubicCurveBuilder builder(sink);
        builder.Start({0, 0});
        for (const IntPoint& p : controls) builder.AddPoint(p, 0);
        builder.AddPoint({(n + 1) * 20, 0}, 1);
        builder.Close();
        pieces = sink.pieces;
    }
    state.counters["curves"] = static_cast<double>(pieces);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LongQuadraticRun)->Unit(benchmark::kMillisecond);

}  // namespace
