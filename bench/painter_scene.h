#pragma once
// The glyph scene of the painting benchmarks: a 500-node two-master glyph
// with hints, guides and a link, its outline as one QPainterPath, and the
// QPainter reference (one drawPath of that outline, filled and stroked) that
// runs beside each of them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "model/glyph.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/viewmapping.h"

namespace morvane::bench {

constexpr int32_t kWidth = 1200, kHeight = 900;

// A wavy closed contour of 450 curve nodes and an inner one of 50 line
// nodes, in two masters; five hints of each axis, guides and a link.
inline std::unique_ptr<CGlyph> BenchGlyph()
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

// The glyph's outline (master 0) in view pixels as one path.
inline QPainterPath OutlinePath(const CGlyph& g, const CViewMapping& mapping)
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

// One drawPath (fill and cosmetic stroke) of the glyph's outline per
// iteration into a 1200 x 900 image.
inline void RunQPainterDrawPath(benchmark::State& state, const CGlyph& glyph, const CViewMapping& mapping)
{
    const QPainterPath path = OutlinePath(glyph, mapping);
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

}  // namespace morvane::bench
