// The glyph canvas's own paint path at 1200 x 900: the canvas window is
// invalidated and painted at once (off-screen buffer, the glyph's layers,
// the current tool's feedback, the copy to the window's surface) for the
// 500-node two-master glyph with hints, guides, grid and the filled preview,
// with a selection marquee dragging. Beside it in the same run: one
// QPainter::drawPath of the same outline.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "editor/canvas/glyphcanvas.h"
#include "editor/tools/rubberband.h"
#include "model/font.h"
#include "render/gdiresources.h"

#include "painter_scene.h"

namespace morvane {
namespace {

struct CanvasScene {
    CGdiResourceSet resources;
    CFontObject font{0};
    int32_t index = -1;
    std::unique_ptr<CGlyphCanvas> canvas;

    CanvasScene()
    {
        g_GdiResources = &resources;
        font.fontInfo.blueValuesCount = 4;
        const int32_t blues[4] = {-15, 0, 700, 715};
        for (int m = 0; m < 2; ++m)
            for (int k = 0; k < 4; ++k) font.masterParams.masters[m].blueValues[k] = blues[k];
        index = font.AddGlyph(bench::BenchGlyph(), 0);
        canvas = std::make_unique<CGlyphCanvas>(nullptr, nullptr);
        canvas->resize(bench::kWidth, bench::kHeight);
        canvas->show();
        canvas->BindGlyph(&font, index);
        canvas->Mapping() = CViewMapping{60, 820, 0.95, -0.95};
        CMasterContext& context = canvas->Context();
        context.windowValue = 0x2;
        context.viewFlags = VIEW_NODES | VIEW_SELECTION_HIGHLIGHT | VIEW_DIRECTION_ARROWS | VIEW_PREVIEW |
                            VIEW_HINTS | VIEW_GUIDES | VIEW_GRID | VIEW_BLUE_ZONES | VIEW_CONNECTIONS;
        canvas->InstallTool(std::make_unique<CGlyphTool>(canvas.get(), nullptr));
        const MarqueeRect marquee{200, 150, 700, 600};
        canvas->StartSubTool(std::make_unique<CSelectTool>(canvas.get(), canvas->Tool(), &marquee, true));
    }
    ~CanvasScene()
    {
        canvas.reset();
        g_GdiResources = nullptr;
    }
};

void BM_CanvasPaint(benchmark::State& state)
{
    CanvasScene scene;
    for (auto _ : state) {
        scene.canvas->InvalidateAll();
        scene.canvas->UpdateWindow();
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = scene.font.GlyphAt(scene.index)->NodeCount();
}
BENCHMARK(BM_CanvasPaint)->Unit(benchmark::kMillisecond);

void BM_CanvasQPainterDrawPath(benchmark::State& state)
{
    CanvasScene scene;
    bench::RunQPainterDrawPath(state, *scene.font.GlyphAt(scene.index), scene.canvas->Mapping());
}
BENCHMARK(BM_CanvasQPainterDrawPath)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane

#include "qt_main.h"
