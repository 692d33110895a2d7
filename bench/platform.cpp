// Drawing an outline of 500 nodes as lines into a 1200 x 900 surface through
// the device context, beside QPainter::drawPath of the same outline.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/dc.h"

namespace morvane {
namespace {

// A closed wavy contour of 500 nodes filling most of the surface.
std::vector<IntPoint> Outline()
{
    std::vector<IntPoint> points;
    for (int i = 0; i < 500; ++i) {
        // i stops at 499, so the start point is not repeated at the end. Each benchmark closes the
        // contour itself.
        double t = i * 2.0 * M_PI / 500.0;
        // The radius can carry the contour past the surface: at i = 125, t is pi / 2, r is 330 +
        // 90 + 0 = 420 and y comes to about 954 on a surface 900 high. Clipping is therefore part
        // of the work.
        double r = 330.0 + 90.0 * std::sin(9.0 * t) + 25.0 * std::cos(23.0 * t);
        points.push_back(IntPoint(static_cast<int32_t>(600.0 + 1.6 * r * std::cos(t)),
                                  static_cast<int32_t>(450.0 + 1.2 * r * std::sin(t))));
    }
    return points;
}

void BM_DeviceContextLines(benchmark::State& state)
{
    std::vector<IntPoint> points = Outline();
    CGdiBitmap surface(1200, 900, 32);
    CDC dc(&surface);
    dc.SetROP2(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // LineTo continues from the current position, so every pass has to start by moving back to
        // the first point.
        dc.MoveTo(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            dc.LineTo(points[i].x, points[i].y);
        // The closing line, which makes 500 lines with the 499 of the loop.
        dc.LineTo(points[0].x, points[0].y);
        benchmark::DoNotOptimize(surface.Image().constBits());
    }
}
BENCHMARK(BM_DeviceContextLines)->Arg(R2_COPYPEN)->Arg(R2_NOTXORPEN);

void BM_QPainterDrawPath(benchmark::State& state)
{
    std::vector<IntPoint> points = Outline();
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x, points[i].y);
    path.closeSubpath();
    QImage image(1200, 900, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the NOTXOR mode reads what it draws over.
    image.fill(0xFFFFFFFFu);
    // Opened once outside the loop, so the painter's setup is not timed. Declared after the image,
    // it is destroyed before it.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));
    // Without a brush drawPath strokes the outline and fills nothing, as the device context's
    // lines do.
    painter.setBrush(Qt::NoBrush);
    if (state.range(0) == R2_NOTXORPEN)
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    for (auto _ : state) {
        painter.drawPath(path);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPainterDrawPath)->Arg(R2_COPYPEN)->Arg(R2_NOTXORPEN);

}  // namespace
}  // namespace morvane
