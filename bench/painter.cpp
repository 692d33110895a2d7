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

namespace morvane {
namespace {

constexpr int32_t kWidth = 1200, kHeight = 900;

// A wavy closed contour of 450 curve nodes and an inner one of 50 line
// nodes, in two masters; five hints of each axis, guides and a link.
std::unique_ptr<CGlyph> BenchGlyph()
{
    auto glyph = std::make_unique<CGlyph>(2);
    NodeBuffer b;
    auto outer = [](double t, int m) {
        double r = 330.0 + 90.0 * std::sin(9.0 * t) + 25.0 * std::cos(23.0 * t) + 10 * m;
        return ShortPoint(static_cast<int16_t>(500 + 1.6 * r * std::cos(t)), static_cast<int16_t>(350 + 1.2 * r * std::sin(t)));
    };
    const int outerCount = 450, innerCount = 50;
    for (int i = 0; i < outerCount; ++i) {
        OutlineNode* n = b.Set(i == 0 ? NODE_MOVE : NODE_CURVE, 2);
        for (int m = 0; m < 2; ++m) {
            double t = i * 2.0 * M_PI / outerCount, dt = 2.0 * M_PI / outerCount;
            n->Point(0, m, 2) = outer(t, m);
            if (i > 0) {
                n->Point(1, m, 2) = outer(t - dt * 2 / 3, m);
                n->Point(2, m, 2) = outer(t - dt / 3, m);
            }
        }
        glyph->AppendNode(n);
    }
    for (int i = 0; i < innerCount; ++i) {
        OutlineNode* n = b.Set(i == 0 ? NODE_MOVE : NODE_LINE, 2);
        double t = -i * 2.0 * M_PI / innerCount;
        for (int m = 0; m < 2; ++m)
            n->Point(0, m, 2) = ShortPoint(static_cast<int16_t>(500 + (150 + 5 * m) * std::cos(t)),
                                           static_cast<int16_t>(350 + 120 * std::sin(t)));
        glyph->AppendNode(n);
    }
    glyph->SetAdvance(0, ShortPoint(1100, 0));
    glyph->SetAdvance(1, ShortPoint(1150, 0));
    CHintSet& hints = glyph->EnsureHints();
    for (int k = 0; k < 5; ++k) {
        const HintPair h[2] = {HintPair(static_cast<int16_t>(-50 + 160 * k), 60), HintPair(static_cast<int16_t>(-40 + 160 * k), 62)};
        const HintPair v[2] = {HintPair(static_cast<int16_t>(-20 + 220 * k), 80), HintPair(static_cast<int16_t>(-10 + 220 * k), 84)};
        hints.Hints(HINT_AXIS_H).Append(h, 1);
        hints.Hints(HINT_AXIS_V).Append(v, 1);
    }
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{450, 475});
    CGuideSet& guides = glyph->EnsureGuides();
    guides.Guides(HINT_AXIS_H).AppendValue(HintPair(600, 0));
    guides.Guides(HINT_AXIS_H).AppendValue(HintPair(100, 1500));
    guides.Guides(HINT_AXIS_V).AppendValue(HintPair(300, 0));
    return glyph;
}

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

// The glyph's outline (master 0) in view pixels as one path.
QPainterPath OutlinePath(const CGlyph& g, const CViewMapping& mapping)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    auto view = [&](ShortPoint p) { return QPointF(mapping.XToView(p.x), mapping.YToView(p.y)); };
    const OutlineNode* n = g.NodeAt(0);
    for (int32_t i = 0; i < g.NodeCount(); ++i, n = n->Next(2)) {
        if (n->Type() == NODE_MOVE) {
            if (i > 0)
                path.closeSubpath();
            path.moveTo(view(n->Point(0, 0, 2)));
        } else if (n->Type() == NODE_CURVE) {
            path.cubicTo(view(n->Point(1, 0, 2)), view(n->Point(2, 0, 2)), view(n->Point(0, 0, 2)));
        } else {
            path.lineTo(view(n->Point(0, 0, 2)));
        }
    }
    path.closeSubpath();
    return path;
}

// The same outline (master 0, view pixels) as one path, filled and stroked.
void BM_QPainterDrawPath(benchmark::State& state)
{
    Scene scene;
    const QPainterPath path = OutlinePath(*scene.glyph, scene.mapping);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::gray, 0));
        painter.setBrush(Qt::black);
        painter.drawPath(path);
        painter.end();
        benchmark::ClobberMemory();
    }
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
