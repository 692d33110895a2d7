// CBooleanShape: the contours of the boolean engine's input and result, kept
// as segments in a block pool, and their output into a path sink.

#include <cmath>
#include <cstdlib>

#include "geometry/boolean.h"
#include "model/rounding.h"

namespace morvane {

namespace {

int64_t Cross64(IntPoint a, IntPoint b) { return int64_t{a.x} * b.y - int64_t{a.y} * b.x; }

bool Within(IntPoint d, int32_t limit) { return std::abs(d.x) < limit && std::abs(d.y) < limit; }

// Rounding a piece's controls weighs the area it keeps against how far the
// controls move (squared units).
constexpr double kShapeWeight = 4.0;

// The cubic's share of a contour's area (the integral of x dy - y dx, halved).
double CubicAreaTerm(RealPoint p0, RealPoint p1, RealPoint p2, RealPoint p3)
{
    return (Cross(p0, p1) * 6.0 + Cross(p0, p2) * 3.0 + Cross(p0, p3) + Cross(p1, p2) * 3.0 + Cross(p1, p3) * 3.0 +
            Cross(p2, p3) * 6.0) /
           20.0;
}

}  // namespace

// ---- BoolSegment ----

void BoolSegment::WriteTo(CPathSink& sink, bool lastOfContour) const
{
    switch (kind) {
    case kLine:
        if (!lastOfContour) {
            const IntPoint a = HalvedPoint(p[0]), b = HalvedPoint(p[1]);
            sink.LineSegmentTo(LineSegment(a.x, a.y, b.x, b.y));
        }
        break;
    case kQuad:
        sink.QuadTo(Quad(), endIsNode);
        break;
    case kCubic:
        sink.CurveTo(CubicSegment(HalvedPoint(p[0]), HalvedPoint(p[1]), HalvedPoint(p[2]), HalvedPoint(p[3])));
        break;
    default:
        break;
    }
}

// ---- Recording ----

BoolSegment* CBooleanShape::NewSegment(uint8_t kind)
{
    BoolSegment* s = pool_.New<BoolSegment>();
    s->kind = kind;
    return s;
}

IntPoint CBooleanShape::CurrentPoint() const
{
    return contours_ && contours_->first ? contours_->first->EndPoint() : start_;
}

void CBooleanShape::Push(BoolSegment* segment)
{
    segment->next = contours_->first;
    contours_->first = segment;
}

void CBooleanShape::MoveToDoubled(IntPoint p)
{
    start_ = p;
    if (!contours_ || contours_->first) {
        BoolShapeContour* c = pool_.New<BoolShapeContour>();
        c->next = contours_;
        contours_ = c;
    }
}

void CBooleanShape::AddLine(IntPoint q)
{
    if (!contours_) MoveToDoubled(start_);
    const IntPoint current = CurrentPoint();
    if (q == current) return;
    BoolSegment* s = NewSegment(BoolSegment::kLine);
    s->p[0] = current;
    s->p[1] = q;
    Push(s);
}

void CBooleanShape::AddQuad(const QuadSegment& q, int endIsNode)
{
    AddLine(q.p0);
    const IntPoint d2 = q.p2 - q.p0, d1 = q.p1 - q.p0, e = q.p2 - q.p1;
    const bool straight = Cross64(d2, d1) == 0 || (Within(d2, 4) && (Within(d1, 3) || Within(e, 3)));
    if (straight) {
        AddLine(q.p2);
        return;
    }
    BoolSegment* s = NewSegment(BoolSegment::kQuad);
    s->p[0] = q.p0;
    s->p[1] = q.p1;
    s->p[2] = q.p2;
    s->endIsNode = endIsNode;
    Push(s);
}

void CBooleanShape::AddCubic(const CubicSegment& c, bool splitLoops)
{
    AddLine(c.p0);
    if (c.p3 == c.p0 && splitLoops) {
        // A cubic back to its start is a closed loop of its own (a
        // teardrop), not a straight piece: split it so that it keeps its
        // area. The halves are taken in design units, so they stay even.
        if (c.p1 == c.p0 && c.p2 == c.p0) return;
        const CubicSegment h(HalvedPoint(c.p0), HalvedPoint(c.p1), HalvedPoint(c.p2), HalvedPoint(c.p3));
        for (const CubicSegment& half : {h.SplitLeft(0.5), h.SplitRight(0.5)})
            AddCubic(CubicSegment(DoubledPoint(half.p0), DoubledPoint(half.p1), DoubledPoint(half.p2),
                                  DoubledPoint(half.p3)),
                     false);
        return;
    }
    const IntPoint d = c.p3 - c.p0;
    if (Cross64(c.p1 - c.p0, d) == 0 && Cross64(c.p0 - c.p2, d) == 0) {
        AddLine(c.p3);
        return;
    }
    BoolSegment* s = NewSegment(BoolSegment::kCubic);
    s->p[0] = c.p0;
    s->p[1] = c.p1;
    s->p[2] = c.p2;
    s->p[3] = c.p3;
    Push(s);
}

void CBooleanShape::CurveTo(const CubicSegment& c)
{
    AddCubic(CubicSegment(DoubledPoint(c.p0), DoubledPoint(c.p1), DoubledPoint(c.p2), DoubledPoint(c.p3)));
}

void CBooleanShape::LineSegmentTo(const LineSegment& s)
{
    LineTo(IntPoint(s.x0, s.y0));
    LineTo(IntPoint(s.x1, s.y1));
}

void CBooleanShape::ClosePath()
{
    if (!contours_) return;
    AddLine(start_);
    // Into drawing order.
    BoolSegment* reversed = nullptr;
    for (BoolSegment* s = contours_->first; s;) {
        BoolSegment* next = s->next;
        s->next = reversed;
        reversed = s;
        s = next;
    }
    contours_->first = reversed;
}

int CBooleanShape::EndPath()
{
    // An empty newest contour is left out.
    if (contours_ && !contours_->first) contours_ = contours_->next;
    BoolShapeContour* reversed = nullptr;
    for (BoolShapeContour* c = contours_; c;) {
        BoolShapeContour* next = c->next;
        c->next = reversed;
        reversed = c;
        c = next;
    }
    contours_ = reversed;
    return 0;
}

BoolSegment CBooleanShape::PieceGeometry(const BoolPiece& piece)
{
    const BoolSegment& s = *piece.segment;
    BoolSegment g{};
    g.kind = s.kind;
    g.endIsNode = s.endIsNode;
    g.p[0] = piece.start;
    switch (s.kind) {
    case BoolSegment::kQuad: {
        g.p[2] = piece.end;
        // A piece over the whole source keeps its control; its ends move
        // at most to the grid point next to them.
        if ((piece.t0 == 0.0 && piece.t1 == 1.0) || (piece.t0 == 1.0 && piece.t1 == 0.0)) {
            g.p[1] = s.p[1];
            break;
        }
        // The part of the source; its ends become the piece's ends, its
        // control point is the blossom (t0, t1), placed on a whole design
        // unit nearby (so that halving it later is exact) that keeps the
        // exact part's area best.
        const double u = piece.t0, v = piece.t1;
        const RealPoint k = (RealPoint(s.p[0]) * ((1.0 - u) * (1.0 - v)) +
                             RealPoint(s.p[1]) * ((1.0 - u) * v + u * (1.0 - v)) + RealPoint(s.p[2]) * (u * v)) *
                            0.5;
        const RealPoint a = RealPoint(piece.start) * 0.5, b = RealPoint(piece.end) * 0.5;
        auto term = [](RealPoint from, RealPoint control, RealPoint to) {
            return CubicAreaTerm(from, from + (control - from) * (2.0 / 3.0), to + (control - to) * (2.0 / 3.0), to);
        };
        auto at = [&](double t) {
            return (RealPoint(s.p[0]) * ((1.0 - t) * (1.0 - t)) + RealPoint(s.p[1]) * (2.0 * t * (1.0 - t)) +
                    RealPoint(s.p[2]) * (t * t)) *
                   0.5;
        };
        const RealPoint ea = at(u), eb = at(v);
        const double target = term(ea, k, eb) + Cross(a, ea) / 2.0 + Cross(eb, b) / 2.0;
        IntPoint best;
        double bestError = -1.0;
        for (int m = 0; m < 16; ++m) {
            const IntPoint c(static_cast<int32_t>(std::floor(k.x)) + (m & 3) - 1, static_cast<int32_t>(std::floor(k.y)) + (m >> 2) - 1);
            const double error = std::abs(term(a, RealPoint(c), b) - target) + kShapeWeight * SquaredLength(RealPoint(c) - k);
            if (bestError < 0.0 || error < bestError) {
                bestError = error;
                best = c;
            }
        }
        g.p[1] = DoubledPoint(best);
        break;
    }
    case BoolSegment::kCubic: {
        g.p[3] = piece.end;
        if (piece.t0 == 0.0 && piece.t1 == 1.0 && piece.start == s.p[0] && piece.end == s.p[3]) {
            g.p[1] = s.p[1];
            g.p[2] = s.p[2];
            break;
        }
        if (piece.t0 == 1.0 && piece.t1 == 0.0 && piece.start == s.p[3] && piece.end == s.p[0]) {
            g.p[1] = s.p[2];
            g.p[2] = s.p[1];
            break;
        }
        // The part of the source in design units; its ends become the
        // piece's ends, and its controls (the blossoms) go to whole units
        // nearby that keep the area of the exact part best (making up for
        // the ends' move to the grid).
        const RealPoint p[4] = {RealPoint(s.p[0]) * 0.5, RealPoint(s.p[1]) * 0.5, RealPoint(s.p[2]) * 0.5,
                                RealPoint(s.p[3]) * 0.5};
        auto lerp = [](RealPoint x, RealPoint y, double t) { return x * (1.0 - t) + y * t; };
        auto blossom = [&](double u, double v, double w) {
            const RealPoint a0 = lerp(p[0], p[1], u), a1 = lerp(p[1], p[2], u), a2 = lerp(p[2], p[3], u);
            return lerp(lerp(a0, a1, v), lerp(a1, a2, v), w);
        };
        const RealPoint c1 = blossom(piece.t0, piece.t0, piece.t1), c2 = blossom(piece.t0, piece.t1, piece.t1);
        const RealPoint a = RealPoint(piece.start) * 0.5, b = RealPoint(piece.end) * 0.5;
        const RealPoint ea = blossom(piece.t0, piece.t0, piece.t0), eb = blossom(piece.t1, piece.t1, piece.t1);
        // The exact part's area, with the straight steps from its exact ends
        // to the piece's ends.
        const double target = CubicAreaTerm(ea, c1, c2, eb) + Cross(a, ea) / 2.0 + Cross(eb, b) / 2.0;
        // A local search from the rounded controls, a unit at a time.
        int32_t v[4] = {RoundHalfDown(c1.x), RoundHalfDown(c1.y), RoundHalfDown(c2.x), RoundHalfDown(c2.y)};
        const double real[4] = {c1.x, c1.y, c2.x, c2.y};
        auto cost = [&](const int32_t* w) {
            const RealPoint r1(w[0], w[1]), r2(w[2], w[3]);
            return std::abs(CubicAreaTerm(a, r1, r2, b) - target) +
                   kShapeWeight * (SquaredLength(r1 - c1) + SquaredLength(r2 - c2));
        };
        double current = cost(v);
        for (int round = 0; round < 8; ++round) {
            int bestIndex = -1, bestStep = 0;
            double bestCost = current;
            for (int i = 0; i < 4; ++i) {
                for (int step : {-1, 1}) {
                    if (std::abs(v[i] + step - real[i]) > 1.5) continue;
                    v[i] += step;
                    const double c = cost(v);
                    v[i] -= step;
                    if (c < bestCost) {
                        bestCost = c;
                        bestIndex = i;
                        bestStep = step;
                    }
                }
            }
            if (bestIndex < 0) break;
            v[bestIndex] += bestStep;
            current = bestCost;
        }
        g.p[1] = DoubledPoint(IntPoint(v[0], v[1]));
        g.p[2] = DoubledPoint(IntPoint(v[2], v[3]));
        break;
    }
    default:
        g.kind = BoolSegment::kLine;
        g.p[1] = piece.end;
        break;
    }
    return g;
}

void CBooleanShape::AddPiece(const BoolPiece& piece)
{
    const BoolSegment g = PieceGeometry(piece);
    switch (g.kind) {
    case BoolSegment::kQuad: AddQuad(g.Quad(), g.endIsNode); break;
    case BoolSegment::kCubic: AddCubic(g.Cubic()); break;
    default:
        AddLine(g.p[0]);
        AddLine(g.p[1]);
        break;
    }
}

void CBooleanShape::AddSegment(const BoolSegment& g)
{
    AddLine(g.StartPoint());
    if (g.kind == BoolSegment::kLine) {
        AddLine(g.p[1]);
        return;
    }
    BoolSegment* s = NewSegment(g.kind);
    for (int i = 0; i < 4; ++i) s->p[i] = g.p[i];
    s->endIsNode = g.endIsNode;
    Push(s);
}

// ---- Output ----

int CBooleanShape::WriteTo(CPathSink& sink) const
{
    sink.BeginPath();
    for (const BoolShapeContour* c = contours_; c; c = c->next) {
        if (!c->first) continue;
        sink.MoveTo(HalvedPoint(c->first->StartPoint()));
        for (const BoolSegment* s = c->first; s; s = s->next) s->WriteTo(sink, s->next == nullptr);
        sink.ClosePath();
    }
    return sink.EndPath();
}

int32_t CBooleanShape::ContourCount() const
{
    int32_t n = 0;
    for (const BoolShapeContour* c = contours_; c; c = c->next)
        if (c->first) ++n;
    return n;
}

int32_t CBooleanShape::SegmentCount() const
{
    int32_t n = 0;
    for (const BoolShapeContour* c = contours_; c; c = c->next)
        for (const BoolSegment* s = c->first; s; s = s->next) ++n;
    return n;
}

}  // namespace morvane
