// The font chart at 1920 x 1080 on a 5,000-glyph font: the first paint at
// sample sizes 0 and 4 (every visible glyph rasterised), a warm repaint with
// every image cached, and a scroll through every row; beside them the cost
// of one glyph image through the scan converter.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "app/chartcellview.h"
#include "app/chartfont.h"
#include "bench_helpers.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane {
namespace {

// Times chart painting and single glyph images on one shared font, view and set of drawing
// resources, built at the first use and kept for the process. The paint benchmarks first call
// Layout, which sets the sample size and returns to the top row, so a scroll position left by an
// earlier benchmark does not carry over. Glyph images do persist in the font between benchmarks; a
// cold paint therefore has to free them first.
struct ChartFixture {
    ChartFixture()
    {
        // The last argument keeps a platform already chosen in the environment. This must precede
        // the QApplication, which picks its platform plugin when constructed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "bench_chart";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            app = std::make_unique<QApplication>(argc, argv);
        resources = std::make_unique<CGdiResourceSet>();
        g_GdiResources = resources.get();
        StartScanConverter();
        // 5,000 glyphs of 20 to 60 random nodes, none of them encoded.
        font = bench::MakeMultipleMasterFont(1, 5000, 0, 0);
        // Node counts cycle with the index: glyph 0 gets 20, glyph 40 gets 60 and glyph 41 gets 20
        // again. The index is also the seed, so runs see the same outlines.
        for (int32_t i = 0; i < font->GlyphCount(); ++i)
            bench::AppendRandomNodes(*font->GlyphAt(i), 20 + i % 41, static_cast<uint32_t>(i));
        // The random coordinates run from 0 to 1,999, so this em size spans them.
        font->fontInfo.unitsPerEm = 2000;
        font->RebuildSlots();
        chartFont = std::make_unique<CStandaloneChartFont>(*font);
        view = std::make_unique<CChartCellView>();
        view->resize(1920, 1080);
        view->SetFont(chartFont.get());
    }
    void Layout(int32_t sampleSize)
    {
        ChartCellOptions options;
        options.sampleSize = sampleSize;
        view->OptionsChanged(options);
        view->Surface();
        view->ScrollToRow(0);
    }
    void Paint()
    {
        // Marks the whole view and paints it at once, so the work falls inside the timed loop.
        view->InvalidateRect(nullptr);
        view->UpdateWindow();
    }

    // Members are destroyed in reverse order: the view goes before the fonts it draws, and the
    // application goes last. Keep this order.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<CGdiResourceSet> resources;
    std::unique_ptr<CFontObject> font;
    std::unique_ptr<CStandaloneChartFont> chartFont;
    std::unique_ptr<CChartCellView> view;
};

ChartFixture& Fixture()
{
    static ChartFixture fixture;
    return fixture;
}

void BM_ChartFirstPaint(benchmark::State& state)
{
    ChartFixture& f = Fixture();
    f.Layout(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        // Without this only the first iteration would rasterise. The freeing itself is timed too.
        f.font->FreeGlyphImages();
        f.Paint();
    }
    state.counters["cells"] = f.view->Columns() * f.view->VisibleRows();
}
BENCHMARK(BM_ChartFirstPaint)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ChartWarmRepaint(benchmark::State& state)
{
    ChartFixture& f = Fixture();
    f.Layout(static_cast<int32_t>(state.range(0)));
    // An untimed paint fills the image cache for the visible cells.
    f.Paint();
    for (auto _ : state)
        f.Paint();
}
BENCHMARK(BM_ChartWarmRepaint)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ChartScrollEveryRow(benchmark::State& state)
{
    ChartFixture& f = Fixture();
    f.Layout(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        f.view->ScrollToRow(0);
        f.view->UpdateWindow();
        // Every row in turn becomes the top one, up to and including the scroll limit, with a
        // paint after each step.
        for (int32_t row = 1; row <= f.view->ScrollLimit(); ++row) {
            f.view->ScrollToRow(row);
            f.view->UpdateWindow();
        }
    }
    state.counters["rows"] = f.view->ScrollLimit();
}
BENCHMARK(BM_ChartScrollEveryRow)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ChartGlyphImage(benchmark::State& state)
{
    ChartFixture& f = Fixture();
    const auto size = static_cast<int16_t>(state.range(0));
    int32_t i = 0;
    for (auto _ : state) {
        CGlyphPainter painter(f.font->GlyphAt(i), 1);
        benchmark::DoNotOptimize(painter.ScanConvert(ProgramScanConverter(), ShortPoint(size, size), f.font->glyphs.List(), 2000));
        // Steps through the font and wraps at its end, so the mean time mixes small and large
        // outlines.
        i = (i + 1) % f.font->GlyphCount();
    }
}
BENCHMARK(BM_ChartGlyphImage)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
