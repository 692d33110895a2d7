#pragma once
// Glyphs for the node editing and drag tests, and the shape comparison of
// two outlines by dense sampling.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/outlinewalk.h"
#include "geometry/quadconvert.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "sink_helpers.h"

namespace morvane::testing {

// Master k of a test glyph: master 0 stretched and moved, so that every
// master has a shape of its own.
inline IntPoint InMaster(IntPoint p, int32_t k)
{
    return IntPoint(p.x * (4 + k) / 4 + 10 * k, p.y * (4 + 2 * k) / 4 - 5 * k);
}

inline std::unique_ptr<CGlyph> MakeGlyph(const std::vector<N>& nodes, int32_t masters = 1)
{
    auto g = std::make_unique<CGlyph>(masters);
    for (const N& n : nodes) {
        NodeBuffer b;
        OutlineNode* node = b.Set(n.header, masters);
        for (size_t j = 0; j < n.points.size(); ++j)
            for (int32_t k = 0; k < masters; ++k)
                node->Point(static_cast<int32_t>(j), k, masters) = NarrowPoint(InMaster(n.points[j], k));
        g->AppendNode(node);
    }
    return g;
}

inline CMasterContext Context(int32_t master = 0, uint32_t viewFlags = 0)
{
    CMasterContext c;
    c.masterIndex = master;
    c.viewFlags = viewFlags;
    return c;
}

inline IntPoint P(const COutline& o, int32_t n, int32_t j = 0, int32_t master = 0)
{
    return WidenPoint(o.NodeAt(n)->Point(j, master, o.MasterCount()));
}

// --- Shape comparison ---

// A piece of a walked outline as a cubic (lines and quadratic pieces raised
// exactly), with its control box.
struct ShapePiece {
    RealCubic c;
    double xMin, yMin, xMax, yMax;
    // Power-basis coefficients: a + t (b + t (d + t e)), per coordinate.
    double ax, ay, bx, by, dx, dy, ex, ey;

    RealPoint At(double t) const
    {
        return RealPoint(ax + t * (bx + t * (dx + t * ex)), ay + t * (by + t * (dy + t * ey)));
    }
};

class PieceSink : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override
    {
        contours.emplace_back();
        start_ = pen_ = RealPoint(p);
    }
    void QuadTo(const QuadSegment& q, int) override
    {
        const RealPoint a = RealPoint(q.p0) * 0.5, k = RealPoint(q.p1) * 0.5, b = RealPoint(q.p2) * 0.5;
        Add(RealCubic(a, a + (k - a) * (2.0 / 3.0), b + (k - b) * (2.0 / 3.0), b));
    }
    void CurveTo(const CubicSegment& c) override { Add(RealCubic(c)); }
    void LineTo(const IntPoint& p) override { Line(RealPoint(p)); }
    void ClosePath() override
    {
        if (!(pen_ == start_)) Line(start_);
    }
    int EndPath() override { return 0; }

    std::vector<std::vector<ShapePiece>> contours;

private:
    void Line(RealPoint b) { Add(RealCubic(pen_, pen_ + (b - pen_) / 3.0, b + (pen_ - b) / 3.0, b)); }
    void Add(const RealCubic& c)
    {
        if (contours.empty()) contours.emplace_back();
        ShapePiece piece{c, c.p0.x, c.p0.y, c.p0.x, c.p0.y, 0, 0, 0, 0, 0, 0, 0, 0};
        piece.ax = c.p0.x;
        piece.ay = c.p0.y;
        piece.bx = 3.0 * (c.p1.x - c.p0.x);
        piece.by = 3.0 * (c.p1.y - c.p0.y);
        piece.dx = 3.0 * (c.p2.x - 2.0 * c.p1.x + c.p0.x);
        piece.dy = 3.0 * (c.p2.y - 2.0 * c.p1.y + c.p0.y);
        piece.ex = c.p3.x - 3.0 * c.p2.x + 3.0 * c.p1.x - c.p0.x;
        piece.ey = c.p3.y - 3.0 * c.p2.y + 3.0 * c.p1.y - c.p0.y;
        for (RealPoint p : {c.p1, c.p2, c.p3}) {
            piece.xMin = std::min(piece.xMin, p.x);
            piece.yMin = std::min(piece.yMin, p.y);
            piece.xMax = std::max(piece.xMax, p.x);
            piece.yMax = std::max(piece.yMax, p.y);
        }
        contours.back().push_back(piece);
        pen_ = c.p3;
    }
    RealPoint start_, pen_;
};

inline std::vector<std::vector<ShapePiece>> ShapeOf(const COutline& o, int32_t master)
{
    PieceSink sink;
    WalkToPen(o, sink, master);
    return sink.contours;
}

// The distance from p to a piece: the nearest of 9 samples, refined by a
// ternary search over the steps beside it (never below the true distance).
inline double PieceDistance(RealPoint p, const ShapePiece& c)
{
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i <= 8; ++i) {
        const double d = SquaredLength(c.At(i / 8.0) - p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    double lo = std::max(0.0, (best - 1) / 8.0), hi = std::min(1.0, (best + 1) / 8.0);
    for (int iter = 0; iter < 20; ++iter) {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (SquaredLength(c.At(m1) - p) < SquaredLength(c.At(m2) - p))
            hi = m2;
        else
            lo = m1;
    }
    return std::sqrt(std::min(bestD, SquaredLength(c.At((lo + hi) / 2.0) - p)));
}

using PieceKey = std::array<double, 8>;

inline PieceKey KeyOf(const ShapePiece& p)
{
    return {p.c.p0.x, p.c.p0.y, p.c.p1.x, p.c.p1.y, p.c.p2.x, p.c.p2.y, p.c.p3.x, p.c.p3.y};
}

// The largest distance from samples of a to the pieces of b (only pieces
// whose box comes within reach are measured; farther counts as reach). A
// piece that b has too is at distance 0.
inline double OneWayDeviation(const std::vector<ShapePiece>& a, const std::vector<ShapePiece>& b, double reach = 4.0)
{
    std::vector<PieceKey> keys;
    for (const ShapePiece& other : b) keys.push_back(KeyOf(other));
    std::sort(keys.begin(), keys.end());
    double worst = 0.0;
    for (const ShapePiece& piece : a) {
        if (std::binary_search(keys.begin(), keys.end(), KeyOf(piece))) continue;
        for (int i = 0; i <= 16; ++i) {
            const RealPoint p = piece.At(i / 16.0);
            double best = reach;
            for (const ShapePiece& other : b) {
                if (p.x < other.xMin - best || p.x > other.xMax + best || p.y < other.yMin - best ||
                    p.y > other.yMax + best)
                    continue;
                best = std::min(best, PieceDistance(p, other));
                if (best <= worst) break;  // this sample cannot raise the largest
            }
            worst = std::max(worst, best);
        }
    }
    return worst;
}

using Shape = std::vector<std::vector<ShapePiece>>;

// The largest distance either way between two shapes' contours (taken in
// order; a different contour count counts as far apart), or only between
// their contours number `contour` when it is not negative.
inline double ShapeDeviation(const Shape& ca, const Shape& cb, double reach = 4.0, int32_t contour = -1)
{
    if (ca.size() != cb.size()) return 1e9;
    double worst = 0.0;
    for (size_t i = 0; i < ca.size(); ++i)
        if (contour < 0 || i == static_cast<size_t>(contour))
            worst = std::max({worst, OneWayDeviation(ca[i], cb[i], reach), OneWayDeviation(cb[i], ca[i], reach)});
    return worst;
}

inline double ShapeDeviation(const COutline& a, const COutline& b, int32_t master, double reach = 4.0)
{
    return ShapeDeviation(ShapeOf(a, master), ShapeOf(b, master), reach);
}

}  // namespace morvane::testing
