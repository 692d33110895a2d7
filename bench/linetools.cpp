// The line tools' work per step and per drop. The link tool hit-tests the
// nodes under the pointer on every drag step: HitTestOutline (nodes only,
// 3 pixels) on a 1000-node glyph at 1000 pointer positions, beside
// QPainterPath::intersects with a 7-pixel square on the same outline
// flattened, at the same positions. And a font guide dropped with
// font-wide tracking: the glyphs of a 3,000-glyph font tested and their
// nodes on the guide moved, one commit per iteration.
#include <benchmark/benchmark.h>

#include "bench_helpers.h"

#include <memory>
#include <random>
#include <vector>

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include "editor/tools/linetools.h"
#include "geometry/hittest.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"

using namespace morvane;

namespace {

constexpr int32_t kContours = 100, kColumns = 10, kCell = 400;

void Add(COutline& outline, uint16_t header, std::initializer_list<ShortPoint> points)
{
    bench::AddNode(outline, header, points);
}

// Ten nodes per contour, lines and cubics; 100 contours make 1000 nodes.
void AddContour(COutline& outline, int32_t x0, int32_t y0)
{
    auto p = [&](int32_t x, int32_t y) { return ShortPoint(static_cast<int16_t>(x0 + x), static_cast<int16_t>(y0 + y)); };
    Add(outline, NODE_MOVE, {p(50, 0)});
    Add(outline, NODE_LINE, {p(250, 0)});
    Add(outline, NODE_CURVE, {p(300, 50), p(280, 0), p(300, 20)});
    Add(outline, NODE_CURVE, {p(300, 150), p(320, 80), p(280, 120)});
    Add(outline, NODE_LINE, {p(300, 250)});
    Add(outline, NODE_LINE, {p(250, 300)});
    Add(outline, NODE_LINE, {p(150, 320)});
    Add(outline, NODE_LINE, {p(0, 300)});
    Add(outline, NODE_CURVE, {p(0, 100), p(-20, 230), p(20, 170)});
    Add(outline, NODE_LINE, {p(0, 50)});
}

struct HitScene {
    std::unique_ptr<CGlyph> glyph = std::make_unique<CGlyph>();
    CViewMapping mapping{20, 2020, 0.5, -0.5};
    CMasterContext context;
    std::vector<ShortPoint> pointer;  // view pixels
    QPainterPath flattened;

    HitScene()
    {
        for (int32_t i = 0; i < kContours; ++i)
            AddContour(*glyph, (i % kColumns) * kCell, (i / kColumns) * kCell);
        context.mapping = &mapping;
        context.viewFlags = VIEW_NODES;
        // Pointer positions over the glyph's view box, half of them at a node.
        std::mt19937 rng(5);
        std::uniform_int_distribution<int32_t> x(0, mapping.XToView(kColumns * kCell)),
            y(mapping.YToView(kContours / kColumns * kCell), mapping.YToView(0));
        std::uniform_int_distribution<int32_t> anyNode(0, glyph->NodeCount() - 1);
        for (int32_t i = 0; i < 1000; ++i) {
            if (i % 2 == 0) {
                uint32_t points[kNodePointBuffer];
                context.GetNodePoints(glyph->NodeAt(anyNode(rng)), points, 1);
                pointer.push_back(ShortPoint::FromPacked(points[0]));
            } else {
                pointer.push_back(ShortPoint(static_cast<int16_t>(x(rng)), static_cast<int16_t>(y(rng))));
            }
        }
        // The same outline as a painter path in view pixels, flattened.
        QPainterPath path;
        for (int32_t n = 0; n < glyph->NodeCount(); ++n) {
            const OutlineNode* node = glyph->NodeAt(n);
            auto view = [&](int32_t j) {
                const ShortPoint p = node->Point(j, 0, 1);
                return QPointF(mapping.XToView(p.x), mapping.YToView(p.y));
            };
            if (node->Type() == NODE_MOVE) {
                if (n > 0) path.closeSubpath();
                path.moveTo(view(0));
            } else if (node->Type() == NODE_CURVE) {
                path.cubicTo(view(1), view(2), view(0));
            } else {
                path.lineTo(view(0));
            }
        }
        path.closeSubpath();
        for (const QPolygonF& polygon : path.toSubpathPolygons()) flattened.addPolygon(polygon);
    }
};

// One iteration: a drag step's hit test at each of the 1000 positions.
void BM_LinkToolHitTestOutline(benchmark::State& state)
{
    HitScene s;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const ShortPoint at : s.pointer) {
            int32_t part = 0;
            double t = 1.0;
            hits += HitTestOutline(*s.glyph, s.context, 3, at, HIT_POINTS, part, t) >= 0;
        }
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations() * 1000);
}
BENCHMARK(BM_LinkToolHitTestOutline)->Unit(benchmark::kMillisecond);

void BM_QPainterPathIntersects(benchmark::State& state)
{
    HitScene s;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const ShortPoint at : s.pointer)
            hits += s.flattened.intersects(QRectF(at.x - 3, at.y - 3, 7, 7)) ? 1 : 0;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations() * 1000);
}
BENCHMARK(BM_QPainterPathIntersects)->Unit(benchmark::kMillisecond);

// A 3,000-glyph font whose every glyph has two nodes on y = 100; each
// iteration drops the font guide 20 units away and back, alternately.
void BM_FontGuideTrackingCommit(benchmark::State& state)
{
    CFontObject font(1);
    for (int32_t i = 0; i < 3000; ++i) {
        auto glyph = std::make_unique<CGlyph>(1);
        AddContour(*glyph, 0, 100);
        font.glyphs.Append(std::move(glyph));
    }
    CMasterContext context;
    HintPair from{100, 0}, to{120, 0};
    int64_t moved = 0;
    for (auto _ : state) {
        const std::vector<int32_t> glyphs = GlyphsWithNodesOnLine(font, context, nullptr, from, to, HINT_AXIS_H, 50);
        moved += static_cast<int64_t>(MoveNodesWithLineIn(font, context, glyphs, from, to, HINT_AXIS_H, 50).size());
        std::swap(from, to);
    }
    state.counters["glyphs moved"] = static_cast<double>(moved) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FontGuideTrackingCommit)->Unit(benchmark::kMillisecond);

}  // namespace
