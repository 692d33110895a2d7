// The metrics printout of 255 glyphs of a real font at 256 points to PDF
// (Metrics mode: filled glyphs with their baseline, width limits and
// labels, under the header on every page), beside a QPainter fill of the
// same outlines at the same places on the same printer.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>

#include "metricswindow/print/metricsprintjob.h"
#include "model/font.h"
#include "model/glyph.h"
#include "platform/modal.h"
#include "type1/type1reader.h"

namespace morvane {
namespace {

struct PrintoutScene {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<CFontObject> font;
    MetricsPrintSource source;
    QTemporaryDir dir;

    PrintoutScene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_metricsprint";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            app = std::make_unique<QApplication>(argc, argv);
        font = std::make_unique<CFontObject>();
        CType1Reader reader;
        if (!reader.Open("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1") ||
            reader.ReadFont(*font, nullptr) != 1)
            std::abort();
        source.font = font.get();
        source.mode = MetricsPrintMode::Metrics;
        source.pointSize = 256;
        source.sampleText = "255 glyphs";
        source.weights = WeightVector::ConstructWithCount(1);
        std::vector<int32_t> glyphs;
        for (int32_t i = 0; i < font->GlyphCount() && glyphs.size() < 255; ++i)
            if (font->GlyphAt(i) != nullptr && font->GlyphAt(i)->NodeCount() > 0)
                glyphs.push_back(i);
        source.SetGlyphs(glyphs);
    }
    std::string Pdf() const { return dir.filePath("printout.pdf").toStdString(); }
};

void BM_MetricsPrintoutToPdf(benchmark::State& state)
{
    PrintoutScene scene;
    int32_t pages = 0;
    for (auto _ : state) {
        CScriptedModalUi ui;
        ui.printers.push_back(PrintDialogResult{"", scene.Pdf()});
        CMetricsPrintJob job(scene.source);
        if (!job.PrintPages(nullptr))
            state.SkipWithError("the printout failed");
        pages = job.Pages();
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MetricsPrintoutToPdf)->Unit(benchmark::kMillisecond);

// The outline of one glyph as a path, in printer pixels.
QPainterPath GlyphPath(const CGlyph& g, const CViewMapping& mapping)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    auto view = [&](ShortPoint p) { return QPointF(mapping.XToView(p.x), mapping.YToView(p.y)); };
    const OutlineNode* n = g.NodeAt(0);
    for (int32_t i = 0; i < g.NodeCount(); ++i, n = n->Next(1)) {
        if (n->Type() == NODE_MOVE) {
            if (i > 0)
                path.closeSubpath();
            path.moveTo(view(n->Point(0, 0, 1)));
        } else if (n->Type() == NODE_CURVE) {
            path.cubicTo(view(n->Point(1, 0, 1)), view(n->Point(2, 0, 1)), view(n->Point(0, 0, 1)));
        } else {
            path.lineTo(view(n->Point(0, 0, 1)));
        }
    }
    path.closeSubpath();
    return path;
}

// The same glyphs at the same places (the printout's own wrapping), filled
// with drawPath on a printer set up as the printout's, page after page.
void BM_QPainterFillSameOutlinesToPdf(benchmark::State& state)
{
    PrintoutScene scene;
    // The layout of a printout made on this printer.
    CScriptedModalUi ui;
    ui.printers.push_back(PrintDialogResult{"", scene.Pdf()});
    CMetricsPrintJob layout(scene.source);
    if (!layout.PrintPages(nullptr))
        state.SkipWithError("the printout failed");
    int32_t pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(scene.Pdf()));
        QPainter painter(&printer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        int32_t start = 0;
        for (int32_t page = 0; page < layout.Pages(); ++page) {
            if (page > 0)
                printer.newPage();
            start = layout.WrapPage(layout.BodyRect(), start, [&](const CMetricsPrintJob::Placement& at) {
                CViewMapping mapping;
                mapping.offsetX = at.x;
                mapping.offsetY = at.baseline;
                mapping.scaleX = layout.ScaleX();
                mapping.scaleY = layout.ScaleY();
                const CGlyph* g = scene.font->GlyphAt(scene.source.records[static_cast<size_t>(at.record)].glyph);
                painter.drawPath(GlyphPath(*g, mapping));
            });
        }
        painter.end();
        pages = layout.Pages();
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QPainterFillSameOutlinesToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
