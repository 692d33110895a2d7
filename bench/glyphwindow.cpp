// The glyph window's scrolling: one line step of the horizontal scroll bar
// (the canvas's inner part moved, the two 25-pixel bands at its sides
// painted again, both rulers painted) on the 500-node two-master glyph, in a
// window whose canvas is 1200 x 900. Beside it in the same run: a full paint
// of the same canvas, which a scroll step must undercut.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "editor/window/glyphview.h"
#include "model/font.h"
#include "platform/scrollbar.h"
#include "platform/system.h"
#include "render/gdiresources.h"

#include "painter_scene.h"

namespace morvane {
namespace {

struct WindowScene {
    CGdiResourceSet resources;
    CFontObject font{0};
    std::unique_ptr<GlyphView> view;

    WindowScene()
    {
        g_GdiResources = &resources;
        const int32_t index = font.AddGlyph(bench::BenchGlyph(), 0);
        GlyphViewHooks hooks;
        hooks.activeFont = [this] { return &font; };
        view = std::make_unique<GlyphView>(nullptr, nullptr, std::move(hooks));
        view->resize(bench::kWidth + 60, bench::kHeight + 120);
        view->show();
        QCoreApplication::processEvents();
        // The canvas takes what is left of the window: make it 1200 x 900.
        const int32_t dw = bench::kWidth - view->Canvas()->width();
        const int32_t dh = bench::kHeight - view->Canvas()->height();
        view->resize(view->width() + dw, view->height() + dh);
        QCoreApplication::processEvents();
        view->OpenGlyph(index);
        view->Canvas()->SetViewFlags(VIEW_NODES | VIEW_SELECTION_HIGHLIGHT | VIEW_DIRECTION_ARROWS | VIEW_PREVIEW |
                                     VIEW_HINTS | VIEW_GUIDES | VIEW_GRID | VIEW_CONNECTIONS);
        Paint();
    }
    ~WindowScene()
    {
        view.reset();
        g_GdiResources = nullptr;
    }
    void Paint()
    {
        view->Canvas()->UpdateWindow();
        view->HRuler().UpdateWindow();
        view->VRuler().UpdateWindow();
    }
};

void BM_GlyphWindowLineScroll(benchmark::State& state)
{
    WindowScene scene;
    int32_t code = SB_LINERIGHT;
    for (auto _ : state) {
        scene.view->OnScroll(true, code, 0);
        scene.Paint();
        code = code == SB_LINERIGHT ? SB_LINELEFT : SB_LINERIGHT;
        benchmark::ClobberMemory();
    }
    state.counters["canvas_w"] = scene.view->Canvas()->width();
    state.counters["canvas_h"] = scene.view->Canvas()->height();
    state.counters["nodes"] = scene.view->Glyph()->NodeCount();
}
BENCHMARK(BM_GlyphWindowLineScroll)->Unit(benchmark::kMillisecond);

void BM_GlyphWindowFullPaint(benchmark::State& state)
{
    WindowScene scene;
    for (auto _ : state) {
        scene.view->Canvas()->InvalidateAll();
        scene.view->Canvas()->UpdateWindow();
        benchmark::ClobberMemory();
    }
    state.counters["canvas_w"] = scene.view->Canvas()->width();
    state.counters["canvas_h"] = scene.view->Canvas()->height();
}
BENCHMARK(BM_GlyphWindowFullPaint)->Unit(benchmark::kMillisecond);

// The two rulers alone, as a scroll step paints them.
void BM_GlyphWindowRulers(benchmark::State& state)
{
    WindowScene scene;
    for (auto _ : state) {
        scene.view->HRuler().InvalidateRect(nullptr);
        scene.view->VRuler().InvalidateRect(nullptr);
        scene.view->HRuler().UpdateWindow();
        scene.view->VRuler().UpdateWindow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GlyphWindowRulers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane

#include "qt_main.h"
