// The Edit tool's drag step on the 500-node two-master glyph at 1200 x 900:
// 200 pointer moves of a node drag, each with the drag engine, the
// glyph-box invalidation and the synchronous repaint of the canvas, timed
// one by one (p50 and p95 per step); beside them in the same run the full
// paint of the canvas.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>

#include "editor/canvas/glyphcanvas.h"
#include "editor/tools/edittool.h"
#include "model/font.h"
#include "platform/window.h"
#include "render/gdiresources.h"

#include "painter_scene.h"

namespace morvane {
namespace {

// Plays a circular drag through the tool's press, move and release handlers, then forces full
// repaints, gathering wall-clock times in two vectors that grow across the iterations. Percentile
// reduces them to counters at the end: it sorts its own copy and picks one sample by rank, without
// interpolating. For 1000 samples and p = 0.95 that is index 950; the cap keeps p = 1 in range,
// and the vector must not be empty.
double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[k];
}

void BM_EditToolDragStep(benchmark::State& state)
{
    CGdiResourceSet resources;
    // The global points at a local, so it is set before the canvas exists and cleared before this
    // function returns.
    g_GdiResources = &resources;
    CFontObject font{0};
    const int32_t index = font.AddGlyph(bench::BenchGlyph(), 0);
    auto canvas = std::make_unique<CGlyphCanvas>(nullptr, nullptr);
    canvas->resize(bench::kWidth, bench::kHeight);
    canvas->show();
    canvas->BindGlyph(&font, index);
    canvas->Mapping() = CViewMapping{60, 820, 0.95, -0.95};
    canvas->Context().viewFlags = VIEW_NODES | VIEW_SELECTION_HIGHLIGHT | VIEW_DIRECTION_ARROWS | VIEW_PREVIEW |
                                  VIEW_HINTS | VIEW_GUIDES | VIEW_GRID;
    canvas->InstallTool(std::make_unique<CEditTool>(canvas.get()));
    CGlyphTool* tool = canvas->Tool();
    const CGlyph& glyph = *font.GlyphAt(index);
    const ShortPoint node = glyph.NodeAt(100)->Point(0, 0, 2);
    // The node's position goes through the canvas's own mapping so that the press lands on node
    // 100; the mapping has to be set before this.
    const IntPoint grab{canvas->Mapping().XToView(node.x), canvas->Mapping().YToView(node.y)};
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    std::vector<double> steps, paints;
    for (auto _ : state) {
        tool->OnLButtonDown(MK_LBUTTON, grab);
        for (int i = 1; i <= 200; ++i) {
            // One full circle from the grab point: step 50 is 40 right and 40 down, step 100 is 80
            // down, step 200 is back at zero offset. The next iteration can therefore press at the
            // same spot.
            const double a = i * 2.0 * M_PI / 200.0;
            const IntPoint to{grab.x + static_cast<int32_t>(40 * std::sin(a)),
                              grab.y + static_cast<int32_t>(40 * (1 - std::cos(a)))};
            const Clock::time_point start = Clock::now();
            tool->OnMouseMove(MK_LBUTTON, to);
            steps.push_back(ms(Clock::now() - start));
        }
        tool->OnLButtonUp(0, grab);
        for (int i = 0; i < 40; ++i) {
            const Clock::time_point start = Clock::now();
            canvas->InvalidateAll();
            canvas->UpdateWindow();
            paints.push_back(ms(Clock::now() - start));
        }
    }
    state.counters["step_p50_ms"] = Percentile(steps, 0.50);
    state.counters["step_p95_ms"] = Percentile(steps, 0.95);
    state.counters["paint_p50_ms"] = Percentile(paints, 0.50);
    state.counters["paint_p95_ms"] = Percentile(paints, 0.95);
    state.counters["nodes"] = glyph.NodeCount();
    // The canvas is destroyed while the font it is bound to and the global resources still exist.
    canvas.reset();
    g_GdiResources = nullptr;
}
// Five iterations give 1000 step samples and 200 paint samples for the percentiles.
BENCHMARK(BM_EditToolDragStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace morvane

#include "qt_main.h"
