// A full paint of the glyph canvas (the layers in the canvas's order) of a
// 500-node two-master glyph with hints, guides, grid and the filled preview
// into a 1200 x 900 surface, beside one QPainter::drawPath (fill and
// cosmetic stroke) of the same outline in the same run. Then the glyph's
// print layers on a PDF page at 1200 dpi through the device context, beside
// one QPainter::drawPath of the same outline on the same printer, and the
// glyph window's whole printout (header and body through the print job) of
// the same glyph.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>

#include "editor/print/glyphprintjob.h"
#include "model/font.h"
#include "model/viewflags.h"
#include "platform/modal.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

#include "painter_scene.h"

namespace morvane {
namespace {

using bench::BenchGlyph;
using bench::kHeight;
using bench::kWidth;
using bench::OutlinePath;

struct Scene {
    CGdiResourceSet resources;
    std::unique_ptr<CGlyph> glyph = BenchGlyph();
    CFontObject font{0};
    CViewMapping mapping;
    CMasterContext context;
    CGdiBitmap surface{kWidth, kHeight, 32};
    IntRect clip{0, 0, kWidth, kHeight};

    Scene()
    {
        g_GdiResources = &resources;
        font.fontInfo.blueValuesCount = 4;
        const int32_t blues[4] = {-15, 0, 700, 715};
        for (int m = 0; m < 2; ++m)
            for (int k = 0; k < 4; ++k)
                font.masterParams.masters[m].blueValues[k] = blues[k];
        mapping.offsetX = 60;
        mapping.offsetY = 820;
        mapping.scaleX = 0.95;
        mapping.scaleY = -0.95;
        context.mapping = &mapping;
        context.gridX = 100;
        context.gridY = 100;
        context.windowValue = 0x2;
        context.viewFlags = VIEW_NODES | VIEW_SELECTION_HIGHLIGHT | VIEW_DIRECTION_ARROWS | VIEW_PREVIEW | VIEW_HINTS |
                            VIEW_GUIDES | VIEW_GRID | VIEW_BLUE_ZONES | VIEW_CONNECTIONS;
    }
    ~Scene() { g_GdiResources = nullptr; }

    // The canvas's paint: off-screen buffer, the layers, the copy back.
    void Paint()
    {
        CDC window(&surface);
        CDrawContext dc;
        dc.AttachDC(&window);
        dc.paint = PaintRecord{&window, clip};
        dc.BeginOffscreen();
        CGlyphPainter p(glyph.get(), 2);
        GlyphList list;
        p.DrawBackgroundImage(context, dc);
        CGlyphPainter::DrawBlueZones(context, dc, &font, clip);
        p.FillOutline(context, dc, nullptr, nullptr, list);
        p.DrawGrid(context, dc, clip);
        p.DrawMetricLines(context, dc, clip);
        p.DrawGuides(context, dc, glyph->Guides(), nullptr, clip);
        p.DrawLinks(context, dc, clip);
        p.DrawMaskOutline(context, dc, false);
        p.DrawHints(context, dc, glyph->Hints(), nullptr, clip);
        p.DrawOutlineLayer(context, dc, nullptr, list);
        p.DrawCurrentObject(context, dc, clip);
        dc.EndOffscreen();
    }
};

void BM_PaintGlyphCanvas(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Paint();
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = scene.glyph->NodeCount();
}
BENCHMARK(BM_PaintGlyphCanvas)->Unit(benchmark::kMillisecond);

// The same outline (master 0, view pixels) as one path, filled and stroked.
void BM_QPainterDrawPath(benchmark::State& state)
{
    Scene scene;
    bench::RunQPainterDrawPath(state, *scene.glyph, scene.mapping);
}
BENCHMARK(BM_QPainterDrawPath)->Unit(benchmark::kMillisecond);

// A PDF printer at 1200 dpi (A4, the whole sheet) and the glyph mapped onto
// the page at 8 printer pixels per unit.
struct PrintScene : Scene {
    std::unique_ptr<QGuiApplication> app;
    QTemporaryDir dir;
    CViewMapping pageMapping;
    CMasterContext pageContext;

    PrintScene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_painter";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            app = std::make_unique<QGuiApplication>(argc, argv);
        pageMapping.offsetX = 600;
        pageMapping.offsetY = 9000;
        pageMapping.scaleX = 8.0;
        pageMapping.scaleY = -8.0;
        pageContext = context;
        pageContext.mapping = &pageMapping;
        pageContext.masterIndex = 0;
        pageContext.viewFlags = VIEW_NODES | VIEW_CONTROL_VECTORS | VIEW_HINTS;
    }

    // One page: the painter begins on the printer, draw runs, the document
    // is written.
    template <class F>
    void PrintPage(F&& draw)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("page.pdf"));
        printer.setResolution(1200);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        QPainter painter(&printer);
        draw(painter);
        painter.end();
    }
};

// Through a device context over the printer: range 0 the filled outline
// alone (what the drawPath below does), 1 every print layer (filled
// outline, printed nodes and control vectors, metric lines and hint edges).
void BM_PrintGlyphToPdf(benchmark::State& state)
{
    PrintScene scene;
    CGlyphPainter p(scene.glyph.get(), 2);
    const bool allLayers = state.range(0) != 0;
    for (auto _ : state) {
        scene.PrintPage([&](QPainter& painter) {
            CDC page(&painter);
            CDrawContext dc;
            dc.AttachDC(&page);
            const int32_t width = page.GetDeviceCaps(HORZRES), height = page.GetDeviceCaps(VERTRES);
            dc.paint = PaintRecord{&page, IntRect{0, 0, width, height}};
            p.FillOutline(scene.pageContext, dc, nullptr, nullptr, GlyphList());
            if (allLayers) {
                p.PrintNodes(scene.pageContext, dc, 60, GlyphList());
                p.PrintMetricLines(scene.pageContext, dc, 0, 0, width, height);
            }
        });
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = scene.glyph->NodeCount();
}
BENCHMARK(BM_PrintGlyphToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same outline as one path, filled and stroked, on the same printer.
void BM_QPainterDrawPathToPdf(benchmark::State& state)
{
    PrintScene scene;
    const QPainterPath path = OutlinePath(*scene.glyph, scene.pageMapping);
    for (auto _ : state) {
        scene.PrintPage([&](QPainter& painter) {
            painter.setPen(QPen(Qt::black, 3));
            painter.setBrush(Qt::black);
            painter.drawPath(path);
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QPainterDrawPathToPdf)->Unit(benchmark::kMillisecond);

// The glyph printout of the same glyph on one page of the PDF printer the
// print job makes (1200 dpi): header, frame, metric lines and hint edges,
// the filled outline, the printed nodes and control vectors.
void BM_GlyphPrintoutToPdf(benchmark::State& state)
{
    PrintScene scene;
    const std::string pdf = scene.dir.filePath("printout.pdf").toStdString();
    CScriptedModalUi ui;
    for (auto _ : state) {
        ui.printers.push_back(PrintDialogResult{"", pdf});
        CGlyphPrintJob job(scene.glyph.get(), nullptr, 0, IntRect{-100, -100, 1200, 900});
        job.Context().viewFlags = VIEW_PREVIEW | VIEW_NODES | VIEW_CONTROL_VECTORS | VIEW_HINTS;
        if (!job.PrintSinglePage(nullptr))
            state.SkipWithError("the printout failed");
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = scene.glyph->NodeCount();
}
BENCHMARK(BM_GlyphPrintoutToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
