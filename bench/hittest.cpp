// Hit testing and snapping on every pointer move: HitTestOutline and
// SnapPoint at 10,000 random pointer positions on a 10,000-node glyph (1,000
// contours of lines, cubics and quadratic runs), once with the whole glyph
// in view (scale 0.05) and once at full size without a mapping. Each
// iteration is one call; the budget is 0.5 ms per call.
#include <benchmark/benchmark.h>

#include "bench_helpers.h"

#include <memory>
#include <random>
#include <vector>

#include "geometry/editstate.h"
#include "geometry/hittest.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"

using namespace morvane;

namespace {

// The 50 by 20 cells give the 1,000 contours and span x from -10000 to 10000 and y from -4000 to
// 4000, so each coordinate built from them fits the int16_t of a ShortPoint. A larger grid or cell
// must keep within that range.
constexpr int32_t kColumns = 50, kRows = 20, kCell = 400, kLeft = -10000, kBottom = -4000;

void Add(COutline& outline, uint16_t header, std::initializer_list<ShortPoint> points)
{
    bench::AddNode(outline, header, points);
}

// Ten nodes per contour: a rounded, partly quadratic cell shape.
void AddContour(COutline& outline, int32_t x0, int32_t y0)
{
    auto p = [&](int32_t x, int32_t y) { return ShortPoint(static_cast<int16_t>(x0 + x), static_cast<int16_t>(y0 + y)); };
    Add(outline, NODE_MOVE, {p(50, 0)});
    Add(outline, NODE_LINE, {p(250, 0)});
    // A curve node lists its end point first and then its two control points: this one runs from
    // (250, 0) to (300, 50) by way of (280, 0) and (300, 20).
    Add(outline, NODE_CURVE, {p(300, 50), p(280, 0), p(300, 20)});
    Add(outline, NODE_CURVE, {p(300, 150), p(320, 80), p(280, 120)});
    Add(outline, NODE_LINE, {p(300, 250)});
    // The two off-curve nodes form one quadratic run, which starts at the line's end (300, 250)
    // and finishes at the on-curve node (0, 300) below.
    Add(outline, NODE_QOFFCURVE, {p(300, 300)});
    Add(outline, NODE_QOFFCURVE, {p(150, 320)});
    Add(outline, NODE_LINE, {p(0, 300)});
    Add(outline, NODE_CURVE, {p(0, 100), p(-20, 230), p(20, 170)});
    Add(outline, NODE_LINE, {p(0, 50)});
}

std::unique_ptr<CGlyph> MakeGlyph()
{
    auto g = std::make_unique<CGlyph>();
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) AddContour(*g, kLeft + c * kCell, kBottom + r * kCell);
    // The reference outline repeats the cells shifted by (37, 23), so none of its nodes coincides
    // with a node of the glyph: the first node of a cell at (0, 0) is at (50, 0) in the glyph and
    // at (87, 23) here.
    auto reference = std::make_unique<COutline>(1);
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) AddContour(*reference, kLeft + c * kCell + 37, kBottom + r * kCell + 23);
    g->SetReferenceOutline(std::move(reference));
    const HintPair hint[1] = {{0, 80}}, guide[1] = {{500, 300}};
    g->EnsureHints().Hints(HINT_AXIS_H).Append(hint, 1);
    g->EnsureGuides().Guides(HINT_AXIS_V).Append(guide, 1);
    g->SetAdvance(0, ShortPoint(10000, 0));
    return g;
}

struct Setup {
    std::unique_ptr<CGlyph> glyph = MakeGlyph();
    GlyphEditState edit;
    // The context may hold a pointer to this member, so a Setup has to stay where it was built; a
    // moved one would still refer to the old object's mapping.
    CViewMapping mapping;
    CMasterContext context;
    std::vector<ShortPoint> positions;  // pointer positions in the context's coordinates

    explicit Setup(bool wholeGlyph)
    {
        // With ten nodes per contour, 5003 is the node at index 3 of contour 500, the curve ending
        // at (300, 150) in its cell, about halfway through the outline.
        edit.activeNode = 5003;
        context.viewFlags = VIEW_NODES | VIEW_CONTROL_VECTORS | VIEW_GRID | VIEW_GUIDES | VIEW_HINTS | VIEW_MASK;
        context.gridX = context.gridY = 100;
        int32_t x0 = kLeft - 100, x1 = kLeft + kColumns * kCell, y0 = kBottom - 100, y1 = kBottom + kRows * kCell;
        if (wholeGlyph) {
            mapping = CViewMapping{500, 200, 0.05, -0.05};
            context.mapping = &mapping;
            x0 = mapping.XToView(x0), x1 = mapping.XToView(x1);
            // The y scale is negative, so the upper design edge gets the smaller view coordinate.
            // The two are exchanged because uniform_int_distribution needs its lower bound first.
            const int32_t top = mapping.YToView(y1), bottom = mapping.YToView(y0);
            y0 = top, y1 = bottom;
        }
        // The fixed seed gives both benchmarks the same positions for the same argument.
        std::mt19937 rng(11);
        std::uniform_int_distribution<int32_t> x(x0, x1), y(y0, y1);
        for (int32_t i = 0; i < 10000; ++i)
            positions.push_back(ShortPoint(static_cast<int16_t>(x(rng)), static_cast<int16_t>(y(rng))));
    }
};

void BM_HitTestOutline(benchmark::State& state)
{
    Setup s(state.range(0) != 0);
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        int32_t part = 0;
        double t = 1.0;
        // The index wraps round, since the library may run more iterations than there are
        // positions.
        const ShortPoint at = s.positions[i++ % s.positions.size()];
        hits += HitTestOutline(*s.glyph, s.context, 3, at, HIT_POINTS | HIT_SEGMENTS, part, t, &s.edit) >= 0;
        benchmark::DoNotOptimize(part);
    }
    // The hit rate belongs with the time: hits and misses can cost differently, so two timings
    // compare fairly only at similar rates.
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HitTestOutline)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SnapPoint(benchmark::State& state)
{
    Setup s(state.range(0) != 0);
    // Every snap target: grid, metric lines, mask, hints, guides and the outline.
    const uint32_t flags = SNAP_GRID | SNAP_METRICS | SNAP_MASK | SNAP_HINTS | SNAP_GUIDES | SNAP_OUTLINE;
    size_t i = 0;
    for (auto _ : state) {
        // SnapPoint takes font units.
        ShortPoint p = s.positions[i++ % s.positions.size()];
        // In the mapped case the positions are view pixels and are converted back first, inside
        // the timed loop. At scale 0.05 one pixel is 20 font units. The point is a copy, so the
        // stored positions stay the same when the index wraps.
        if (s.context.mapping) {
            IntPoint design;
            s.mapping.ToDesign(design, p.x, p.y);
            p = ShortPoint(static_cast<int16_t>(design.x), static_cast<int16_t>(design.y));
        }
        SnapPoint(*s.glyph, s.context, 3, flags, p, nullptr, nullptr, &s.edit);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_SnapPoint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
