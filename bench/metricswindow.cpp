// The metrics window's string pane on a real Type 1 font (lmr10): a paint of
// 255 glyphs at 256 points (the pane, its band and its marks) and the frame
// of a kerning drag (a mouse move and the repaint it causes), averaged over
// drags of 100 moves; beside one QPainter fill of the same 255 outlines at
// the same places into an image of the pane's size, in the same run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "metricswindow/metricswindow.h"
#include "model/encoding.h"
#include "model/programfolder.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "shell/documentfont.h"
#include "type1/type1reader.h"

namespace morvane {
namespace {

constexpr const char* kFont = "/usr/share/fonts/X11/Type1/lmr10.pfb";
constexpr int32_t kWidth = 1600, kHeight = 560;

struct Scene {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<CGdiResourceSet> resources;
    std::unique_ptr<CDocumentFont> font;
    std::unique_ptr<FPREVIEW> window;
    bool ok = false;

    Scene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_metricswindow";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            app = std::make_unique<QApplication>(argc, argv);
        resources = std::make_unique<CGdiResourceSet>();
        g_GdiResources = resources.get();
        // The program's encoding files, for the font's slots.
        const std::string source = __FILE__;
        SetProgramFolder(source.substr(0, source.rfind("bench/")) + "data");
        g_EncodingFiles.ScanProgramFolder();
        font = std::make_unique<CDocumentFont>(1);
        CType1Reader reader;
        if (!std::filesystem::exists(kFont) || !reader.Open(kFont) || reader.ReadFont(*font, nullptr) != 1)
            return;
        font->RebuildSlots();
        window = std::make_unique<FPREVIEW>(nullptr, nullptr);
        window->resize(kWidth, kHeight + 120);
        window->show();
        QApplication::processEvents();
        window->Pane().SetResolution(96, 96);
        window->SetFont(font.get());
        window->SetDisplaySize(256);
        std::string text;
        while (text.size() < 255)
            text += "AVATAR Quick brown foxes jump over the lazy dog. ";
        window->SetSampleText(text);
        ok = window->Pane().GlyphCount() == 255;
    }
    ~Scene()
    {
        window.reset();
        font.reset();
        g_GdiResources = nullptr;
    }
    CMetricsStringPane& Pane() { return window->Pane(); }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The pane's whole paint into a surface of its size.
void BM_PanePaintAt256Points(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("lmr10.pfb is not there");
        return;
    }
    scene.window->SetMode(METRICS_MODE_KERNING, true, false);
    CMetricsStringPane& pane = scene.Pane();
    CGdiBitmap surface(pane.width(), pane.height(), 32);
    for (auto _ : state) {
        CDC dc(&surface);
        pane.PaintInto(dc, IntRect{0, 0, pane.width(), pane.height()});
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = pane.GlyphCount();
}
BENCHMARK(BM_PanePaintAt256Points)->Unit(benchmark::kMillisecond);

void Send(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A kerning drag of the pair's right glyph over 100 moves, each move
// painted before the next, as the user sees it; the time is per move.
void BM_KerningDragFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("lmr10.pfb is not there");
        return;
    }
    scene.window->SetMode(METRICS_MODE_KERNING, true, false);
    CMetricsStringPane& pane = scene.Pane();
    pane.SetCurrent(0);
    const QPoint start((pane.Record(1).x + pane.NextX(1)) / 2, pane.Baseline() - 60);
    for (auto _ : state) {
        Send(&pane, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 100; ++i) {
            Send(&pane, QEvent::MouseMove, start - QPoint(i % 40, 0), Qt::NoButton, Qt::LeftButton);
            pane.UpdateWindow();
        }
        Send(&pane, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        pane.UpdateWindow();
    }
    // Frames per second; a frame's time is the time shown over 100.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_KerningDragFrame)->Unit(benchmark::kMillisecond);

// The same 255 outlines (master 0) at their places in the pane, as paths.
QPainterPath StringPath(const CMetricsStringPane& pane, const CFontObject& font)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const CViewMapping& m = pane.Mapping();
    for (int32_t r = 0; r < pane.RecordCount(); ++r) {
        const CGlyph* g = font.GlyphAt(pane.Record(r).glyph);
        if (g == nullptr || g->NodeCount() == 0)
            continue;
        const int32_t masters = g->MasterCount();
        const int32_t dx = pane.Record(r).x;
        auto view = [&](ShortPoint p) { return QPointF(m.XToView(p.x) - m.offsetX + dx, m.YToView(p.y)); };
        const OutlineNode* n = g->NodeAt(0);
        for (int32_t i = 0; i < g->NodeCount(); ++i, n = n->Next(masters)) {
            if (n->Type() == NODE_MOVE) {
                if (i > 0)
                    path.closeSubpath();
                path.moveTo(view(n->Point(0, 0, masters)));
            } else if (n->Type() == NODE_CURVE) {
                path.cubicTo(view(n->Point(1, 0, masters)), view(n->Point(2, 0, masters)),
                             view(n->Point(0, 0, masters)));
            } else {
                path.lineTo(view(n->Point(0, 0, masters)));
            }
        }
        path.closeSubpath();
    }
    return path;
}

void BM_QPainterFill255Outlines(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("lmr10.pfb is not there");
        return;
    }
    CMetricsStringPane& pane = scene.Pane();
    const QPainterPath path = StringPath(pane, *scene.font);
    QImage image(pane.width(), pane.height(), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(path);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QPainterFill255Outlines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
