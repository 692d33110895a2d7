// Node editing and dragging on a 10,000-node glyph (1,000 contours of lines,
// cubics and quadratic runs): the filled-preview polygon (every repaint of
// the preview), one drag step of each kind (every pointer move, with and
// without the node-offset index), and a node inserted on a curve and deleted
// again.
#include <benchmark/benchmark.h>

#include "bench_helpers.h"

#include <memory>
#include <vector>

#include "geometry/editstate.h"
#include "geometry/hittest.h"
#include "geometry/nodedrag.h"
#include "geometry/nodeedit.h"
#include "model/glyph.h"
#include "model/mastercontext.h"

using namespace morvane;

namespace {

constexpr int32_t kColumns = 50, kRows = 20, kCell = 400, kLeft = -10000, kBottom = -4000;
constexpr int32_t kNodesPerContour = 10;

void Add(COutline& outline, uint16_t header, std::initializer_list<ShortPoint> points)
{
    bench::AddNode(outline, header, points);
}

// A rounded, partly quadratic cell shape; node 3 is a smooth curve node
// between two curves.
void AddContour(COutline& outline, int32_t x0, int32_t y0)
{
    auto p = [&](int32_t x, int32_t y) {
        return ShortPoint(static_cast<int16_t>(x0 + x), static_cast<int16_t>(y0 + y));
    };
    Add(outline, NODE_MOVE, {p(50, 0)});
    Add(outline, NODE_LINE, {p(250, 0)});
    Add(outline, NODE_CURVE, {p(300, 50), p(280, 0), p(300, 20)});
    Add(outline, NODE_CURVE | NODE_SMOOTH, {p(300, 150), p(320, 80), p(300, 120)});
    Add(outline, NODE_CURVE, {p(300, 250), p(300, 180), p(320, 220)});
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
    return g;
}

void FlattenToPolygon(benchmark::State& state)
{
    auto g = MakeGlyph();
    CMasterContext context;
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FlattenToPolygon(*g, context, points, sizes));
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(FlattenToPolygon)->Unit(benchmark::kMicrosecond);

// One pointer move of a drag in the middle of the glyph: args are the node's
// place in its contour, the part, t * 100, and whether the index is on.
void DragStep(benchmark::State& state)
{
    GlyphEditState edit;
    auto g = MakeGlyph();
    if (state.range(3)) g->BuildIndex();
    CMasterContext context;
    const int32_t node = (kRows * kColumns / 2) * kNodesPerContour + static_cast<int32_t>(state.range(0));
    const double t = static_cast<double>(state.range(2)) / 100.0;
    BeginNodeDrag(*g, edit, context, node, static_cast<int32_t>(state.range(1)), t);
    const ShortPoint start = edit.drag->C;
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) & 15;
        const ShortPoint pointer(static_cast<int16_t>(start.x + step), static_cast<int16_t>(start.y - step));
        benchmark::DoNotOptimize(DragNodes(*g, edit, context, pointer));
    }
    state.SetLabel(std::to_string(edit.drag->mode));
}
// The smooth node, a handle of it, the inside of a curve, a straight segment.
BENCHMARK(DragStep)->Args({3, 0, 100, 0})->Args({3, 2, 100, 0})->Args({4, 0, 40, 0})->Args({1, 0, 30, 0});
BENCHMARK(DragStep)->Args({3, 0, 100, 1})->Args({3, 2, 100, 1})->Args({4, 0, 40, 1})->Args({1, 0, 30, 1});

void InsertAndDeleteOnACurve(benchmark::State& state)
{
    auto g = MakeGlyph();
    CMasterContext context;
    const int32_t node = (kRows * kColumns / 2) * kNodesPerContour + 8;
    for (auto _ : state) {
        const int32_t made = InsertNodeOnSegment(*g, context, node, 0.5, HIT_PART_NODE);
        DeleteNode(*g, context, made, HIT_PART_NODE);
    }
}
BENCHMARK(InsertAndDeleteOnACurve)->Unit(benchmark::kMicrosecond);

}  // namespace
