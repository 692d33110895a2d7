// A drawing pen's commit: a 1000-point round-nib stroke (smoothed, round
// caps and joins) united with a 300-node glyph by the boolean engine, the
// result written back into an outline; the same through the pens' merge
// into a glyph (the copy it works on, the shape's nodes, the union, the
// result adopted with its smooth nodes found); beside them the outline of
// the stroke alone, and Clipper's union (Debian's libpolyclipping, when
// present) of the same two shapes flattened, in the same run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../tests/geometry/sink_helpers.h"
#include "editor/pens/penmerge.h"
#include "geometry/boolean.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "geometry/strokegeometry.h"

#ifdef MORVANE_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

using namespace morvane;

namespace {

constexpr double kPi = 3.14159265358979;

// An "O" of two rings of 100 curve nodes each, around a 100-node star: 300
// nodes in all.
const COutline& Glyph()
{
    static const COutline glyph = [] {
        COutline o;
        auto ring = [&o](double radius, int direction) {
            const int n = 100;
            const double step = 2.0 * kPi / n, handle = radius * 4.0 / 3.0 * std::tan(step / 4.0);
            auto at = [&](int i, double r, double a) {
                const double t = direction * i * step + a;
                return IntPoint(static_cast<int32_t>(std::lround(500 + r * std::cos(t))),
                                static_cast<int32_t>(std::lround(350 + r * 0.8 * std::sin(t))));
            };
            testing::Append(o, testing::Move(at(0, radius, 0).x, at(0, radius, 0).y));
            for (int i = 1; i < n; ++i) {
                const double h = std::atan2(handle, radius) * direction;
                const double r = std::hypot(radius, handle);
                testing::Append(o, testing::Curve(at(i - 1, r, h), at(i, r, -h), at(i, radius, 0)));
            }
        };
        ring(450.0, 1);
        ring(320.0, -1);
        for (int i = 0; i < 100; ++i) {
            const double a = i * kPi / 50.0, r = i % 2 ? 80.0 : 200.0;
            const int x = static_cast<int>(std::lround(500 + r * std::cos(a)));
            const int y = static_cast<int>(std::lround(350 + r * std::sin(a)));
            testing::Append(o, i == 0 ? testing::Move(x, y) : testing::Line(x, y));
        }
        return o;
    }();
    return glyph;
}

// A spiral of 1000 points, about 6 units apart, crossing the glyph's rings.
const std::vector<IntPoint>& StrokePoints()
{
    static const std::vector<IntPoint> points = [] {
        std::vector<IntPoint> v;
        for (int i = 0; i < 1000; ++i) {
            const double t = i / 1000.0, a = 6.0 * kPi * t, r = 520.0 - 400.0 * t;
            v.push_back(IntPoint(static_cast<int32_t>(std::lround(500 + r * std::cos(a))),
                                 static_cast<int32_t>(std::lround(350 + r * 0.8 * std::sin(a)))));
        }
        return v;
    }();
    return points;
}

void FillStroke(CRoundStroke& stroke)
{
    stroke.SetHalfWidth(20.0);
    stroke.SetStyles(JOIN_ROUND, CAP_ROUND_START | CAP_ROUND_END);
    const std::vector<IntPoint>& p = StrokePoints();
    stroke.Begin(p[0]);
    for (size_t i = 1; i < p.size(); ++i) stroke.AddPoint(p[i]);
}

void BM_StrokeOutline(benchmark::State& state)
{
    for (auto _ : state) {
        CRoundStroke stroke;
        FillStroke(stroke);
        COutline outline;
        COutlineBuilderSink builder(&outline);
        benchmark::DoNotOptimize(stroke.WriteTo(builder));
        builder.EndPath();
    }
}
BENCHMARK(BM_StrokeOutline)->Unit(benchmark::kMillisecond);

void BM_StrokeUnionGlyph(benchmark::State& state)
{
    int32_t nodes = 0, contours = 0;
    for (auto _ : state) {
        CRoundStroke stroke;
        FillStroke(stroke);
        CContourBooleanEngine shape, glyph;
        shape.BeginPath();
        stroke.WriteTo(shape);
        shape.EndPath();
        WalkToPen(Glyph(), glyph, 0);
        if (glyph.Union(shape, OVERLAP_FIX_ORIENTATION) != 0) state.SkipWithError("the engine refused the union");
        COutline result;
        COutlineBuilderSink builder(&result);
        glyph.Kept().WriteTo(builder);
        nodes = result.NodeCount();
        contours = glyph.Kept().ContourCount();
    }
    state.counters["glyph_nodes"] = Glyph().NodeCount();
    state.counters["result_nodes"] = nodes;
    state.counters["result_contours"] = contours;
}
BENCHMARK(BM_StrokeUnionGlyph)->Unit(benchmark::kMillisecond);

void BM_PenCommitUnion(benchmark::State& state)
{
    CGlyph glyph(1);
    glyph.CopyNodes(Glyph());
    int32_t nodes = 0;
    for (auto _ : state) {
        std::unique_ptr<CGlyph> work = CGlyph::ConstructCopy(&glyph);
        CRoundStroke stroke;
        FillStroke(stroke);
        if (MergePenShape(*work, 0, MERGE_UNION, [&stroke](CPathSink& sink) { stroke.WriteTo(sink); }) != 0)
            state.SkipWithError("the merge failed");
        nodes = work->NodeCount();
    }
    state.counters["result_nodes"] = nodes;
}
BENCHMARK(BM_PenCommitUnion)->Unit(benchmark::kMillisecond);

#ifdef MORVANE_HAVE_CLIPPER
// Collects straight pieces only: it sits behind a flattening filter.
class ClipperPolygons : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override { paths.push_back({ClipperLib::IntPoint(p.x, p.y)}); }
    void QuadTo(const QuadSegment&, int) override {}
    void CurveTo(const CubicSegment&) override {}
    void LineTo(const IntPoint& p) override { paths.back().push_back(ClipperLib::IntPoint(p.x, p.y)); }
    void ClosePath() override {}
    int EndPath() override { return 0; }

    ClipperLib::Paths paths;
};

// The stroke's outline and the glyph, each curve flattened into 10 lines.
const ClipperLib::Paths& FlattenedShapes()
{
    static const ClipperLib::Paths paths = [] {
        ClipperPolygons collect;
        CFlattenFilterSink flatten(collect);
        WalkToPen(Glyph(), flatten, 0);
        CRoundStroke stroke;
        FillStroke(stroke);
        stroke.WriteTo(flatten);
        return collect.paths;
    }();
    return paths;
}

void BM_ClipperStrokeUnionGlyph(benchmark::State& state)
{
    size_t contours = 0, points = 0;
    for (const ClipperLib::Path& p : FlattenedShapes()) points += p.size();
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(FlattenedShapes(), ClipperLib::ptSubject, true);
        ClipperLib::Paths result;
        c.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        contours = result.size();
    }
    state.counters["input_points"] = static_cast<double>(points);
    state.counters["result_contours"] = static_cast<double>(contours);
}
BENCHMARK(BM_ClipperStrokeUnionGlyph)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
