// The contour boolean engine against Clipper (Debian's libpolyclipping, when
// present): Remove Overlap over every glyph of the real-outline fixture, each
// glyph united with a copy of itself shifted by (37, 23), and unions of N
// random stars (N = 10 .. 2000, constant density, so that a term worse than
// linear shows). Clipper gets the same polygons, flattened as the engine
// flattens (doubled coordinates, at most 40 points per curve).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../tests/geometry/outline_fixture.h"
#include "geometry/boolean.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"

#ifdef MORVANE_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

using namespace morvane;

namespace {

// Times contour union over fixture glyphs and generated stars, once through the engine and, when
// it is compiled in, once through Clipper. On the engine side an outline is walked into a fresh
// engine, resolved with OVERLAP_FIX_ORIENTATION, and the kept contours are written through a
// builder into a reused outline, so input and output conversion count in the time. On the Clipper
// side the same walk feeds a sink that collects flattened polygons, and only the number of result
// paths is kept. The fixture glyphs and their shifted copies are paired by index.
const std::vector<testing::FixtureGlyph>& Glyphs() { return testing::FixtureGlyphs(); }

const std::vector<std::shared_ptr<COutline>>& ShiftedGlyphs()
{
    // Built on the first call and kept for the process. Entry i must stay the copy of Glyphs()[i],
    // because the shifted union loops index both lists together.
    static const std::vector<std::shared_ptr<COutline>> shifted = [] {
        std::vector<std::shared_ptr<COutline>> v;
        for (const testing::FixtureGlyph& g : Glyphs()) {
            auto o = std::make_shared<COutline>();
            o->CopyNodes(*g.outline);
            o->OffsetNodes(-1, ShortPoint(37, 23), 0, -1);
            v.push_back(o);
        }
        return v;
    }();
    return shifted;
}

// N five-pointed stars with centres in a square whose area grows with N.
COutline Stars(int n)
{
    std::mt19937 rng(7);
    // The square stays 16,000 units wide and the radius shrinks with the root of n, which holds
    // the density constant: 1,440 for 100 stars, about 322 for 2,000. n must be at least 4, since
    // 3 stars would give a radius of about 8,314, more than half the side, and an inverted range
    // for the centres below.
    const double side = 16000.0, radius = 0.9 * side / std::sqrt(static_cast<double>(n));
    // Centres keep one radius away from the border, so the stars lie within -8,000 to 8,000 on
    // both axes.
    std::uniform_real_distribution<double> place(-side / 2 + radius, side / 2 - radius), turn(0.0, 6.283);
    COutline o;
    for (int k = 0; k < n; ++k) {
        // The declarators are evaluated in order, so x, y and the turn take their random draws in
        // a fixed sequence; reordering them changes the stars.
        const double cx = place(rng), cy = place(rng), a0 = turn(rng);
        for (int i = 0; i < 10; ++i) {
            // Ten vertices 36 degrees apart alternate between the tips and the notches at 0.45 of
            // the radius, such as 1,440 and 648 for 100 stars.
            const double a = a0 + i * 3.14159265358979 / 5, r = i % 2 ? radius * 0.45 : radius;
            // A bare cast would round toward zero, moving negative and positive coordinates in
            // opposite directions; floor takes -3.5 to -4 and 3.5 to 3.
            testing::Append(o, (i == 0 ? testing::Move : testing::Line)(static_cast<int>(std::floor(cx + r * std::cos(a))),
                                                                       static_cast<int>(std::floor(cy + r * std::sin(a)))));
        }
    }
    return o;
}

// Runs one outline through a new engine and leaves the cleaned contours in result, which is set up
// again for one master on each call so that callers can reuse it. The engine's code is returned,
// and the benchmarks only hand it to DoNotOptimize.
int32_t RemoveOverlapOf(const COutline& source, COutline& result)
{
    CContourBooleanEngine engine;
    WalkToPen(source, engine, 0);
    const int32_t code = engine.RemoveOverlap(OVERLAP_FIX_ORIENTATION);
    result.Init(1);
    COutlineBuilderSink builder(&result);
    engine.Kept().WriteTo(builder);
    return code;
}

void BM_RemoveOverlapFixture(benchmark::State& state)
{
    COutline result;
    // One iteration covers the whole fixture, so the reported time is for the full set and has to
    // be divided by the glyphs counter to get a mean per glyph.
    for (auto _ : state)
        for (const testing::FixtureGlyph& g : Glyphs()) benchmark::DoNotOptimize(RemoveOverlapOf(*g.outline, result));
    state.counters["glyphs"] = static_cast<double>(Glyphs().size());
}
BENCHMARK(BM_RemoveOverlapFixture)->Unit(benchmark::kMillisecond);

void BM_ShiftedUnionFixture(benchmark::State& state)
{
    COutline result;
    for (auto _ : state) {
        for (size_t i = 0; i < Glyphs().size(); ++i) {
            // Both operands are loaded anew for each glyph, and the union is read back from a.
            CContourBooleanEngine a, b;
            WalkToPen(*Glyphs()[i].outline, a, 0);
            WalkToPen(*ShiftedGlyphs()[i], b, 0);
            benchmark::DoNotOptimize(a.Union(b, OVERLAP_FIX_ORIENTATION));
            result.Init(1);
            COutlineBuilderSink builder(&result);
            a.Kept().WriteTo(builder);
        }
    }
}
BENCHMARK(BM_ShiftedUnionFixture)->Unit(benchmark::kMillisecond);

void BM_StarsUnion(benchmark::State& state)
{
    // The stars are made before the loop, so their generation is not timed. Between 1,000 and
    // 2,000 stars a linear cost doubles, while a quadratic one grows fourfold.
    const COutline stars = Stars(static_cast<int>(state.range(0)));
    COutline result;
    for (auto _ : state) benchmark::DoNotOptimize(RemoveOverlapOf(stars, result));
}
BENCHMARK(BM_StarsUnion)->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

#ifdef MORVANE_HAVE_CLIPPER
// The walk flattened as the engine flattens it, in doubled coordinates.
class ClipperPathSink : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override
    {
        // Each move opens a new polygon. Add appends to the last one, so a move has to come before
        // any line or curve.
        paths.emplace_back();
        current = DoubledPoint(p);
        Add(current);
    }
    void QuadTo(const QuadSegment& q, int) override
    {
        const IntPoint twice = q.p1 + q.p1, a = q.p0 + twice, b = q.p2 + twice;
        Curve(CubicSegment(q.p0, IntPoint(a.x / 3, a.y / 3), IntPoint(b.x / 3, b.y / 3), q.p2));
    }
    void CurveTo(const CubicSegment& c) override
    {
        Curve(CubicSegment(DoubledPoint(c.p0), DoubledPoint(c.p1), DoubledPoint(c.p2), DoubledPoint(c.p3)));
    }
    void LineTo(const IntPoint& p) override
    {
        current = DoubledPoint(p);
        Add(current);
    }
    // Nothing to add here: ClipperUnion declares the polygons closed when it passes them on.
    void ClosePath() override {}
    int EndPath() override { return 0; }

    ClipperLib::Paths paths;

private:
    void Add(IntPoint p) { paths.back().push_back(ClipperLib::IntPoint(p.x, p.y)); }
    void Curve(const CubicSegment& c)
    {
        IntPoint points[kMaxCubicSteps];
        const int n = c.Flatten(points, kMaxCubicSteps);
        for (int i = 0; i < n; ++i) Add(points[i]);
        current = c.p3;
    }
    IntPoint current;
};

ClipperLib::Paths Flattened(const COutline& o)
{
    ClipperPathSink sink;
    WalkToPen(o, sink, 0);
    return sink.paths;
}

size_t ClipperUnion(const ClipperLib::Paths& subject)
{
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    ClipperLib::Paths result;
    // With the non-zero rule, areas covered twice in the same direction stay filled, where
    // even-odd would turn them into holes.
    c.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result.size();
}

// Clipper flattens the outlines inside the timed loop, as the engine does.
void BM_ClipperFixture(benchmark::State& state)
{
    for (auto _ : state)
        for (const testing::FixtureGlyph& g : Glyphs()) benchmark::DoNotOptimize(ClipperUnion(Flattened(*g.outline)));
}
BENCHMARK(BM_ClipperFixture)->Unit(benchmark::kMillisecond);

void BM_ClipperShiftedUnionFixture(benchmark::State& state)
{
    for (auto _ : state) {
        for (size_t i = 0; i < Glyphs().size(); ++i) {
            ClipperLib::Paths p = Flattened(*Glyphs()[i].outline);
            // The temporary list lives until the loop ends and is then discarded, so its polygons
            // can be moved out. Both glyphs become subjects of a single union.
            for (ClipperLib::Path& q : Flattened(*ShiftedGlyphs()[i])) p.push_back(std::move(q));
            benchmark::DoNotOptimize(ClipperUnion(p));
        }
    }
}
BENCHMARK(BM_ClipperShiftedUnionFixture)->Unit(benchmark::kMillisecond);

void BM_ClipperStarsUnion(benchmark::State& state)
{
    // Flattened once ahead of the loop, so this times the union alone, whereas BM_StarsUnion walks
    // its outline in every iteration.
    const ClipperLib::Paths paths = Flattened(Stars(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ClipperUnion(paths));
}
BENCHMARK(BM_ClipperStarsUnion)->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
