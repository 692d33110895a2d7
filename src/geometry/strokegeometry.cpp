#include "geometry/strokegeometry.h"

#include <cmath>
#include <vector>

#include "geometry/nodefit.h"
#include "geometry/sinks.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// The round cap's control distance per unit of half width: a single cubic
// then follows a half circle closely.
constexpr double kCapControl = 1.3799249999999998;
// The round join's control length per unit of half width at a right angle.
constexpr double kJoinControl = 0.55197;
// Points this close (squared distance) to the last accepted one add nothing
// to the round nib's sides.
constexpr uint64_t kSideFilter = 8;
// Below this sine of the turn two offset lines are taken as parallel: their
// intersection would land far off on any rounding of the offsets.
constexpr double kParallel = 0.08;
// The error factors of the centre-line smoothing and of the side fitting.
constexpr double kCentreLineError = 10.0;
constexpr double kSideError = 8.0;

// Appends p unless it repeats the last point: a repeated point has no
// direction and adds nothing to an outline.
void AppendDistinct(CDynArray<IntPoint>& list, const IntPoint& p)
{
    if (list.Count() == 0 || !(list.Get(list.Count() - 1) == p)) list.AppendValue(p);
}

IntPoint RoundedScaled(RealPoint u, double s) { return RealPoint(u.x * s, u.y * s).Rounded(); }

RealPoint UnitDirection(IntPoint from, IntPoint to)
{
    const double dx = static_cast<double>(int64_t{to.x} - from.x), dy = static_cast<double>(int64_t{to.y} - from.y);
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return RealPoint();
    return RealPoint(dx / length, dy / length);
}

// The intersection of the line through a along u with the line through b
// along w; false when they are (nearly) parallel.
bool IntersectLines(IntPoint a, RealPoint u, IntPoint b, RealPoint w, IntPoint& out)
{
    const double cross = Cross(u, w);
    if (std::fabs(cross) < kParallel) return false;
    const RealPoint ab(static_cast<double>(int64_t{b.x} - a.x), static_cast<double>(int64_t{b.y} - a.y));
    const double t = Cross(ab, w) / cross;
    out = RealPoint(a.x + t * u.x, a.y + t * u.y).Rounded();
    return true;
}

// Records the cubics the freehand fitter sends (it sends nothing else), so
// that they can be written shifted to both sides of a run.
class CCurveRecorder : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint&) override {}
    void QuadTo(const QuadSegment&, int) override {}
    void CurveTo(const CubicSegment& c) override { curves.push_back(c); }
    void LineTo(const IntPoint&) override {}
    void ClosePath() override {}
    int EndPath() override { return 0; }

    std::vector<CubicSegment> curves;
};

}  // namespace

IntPoint SnapDirection(IntPoint origin, IntPoint point)
{
    if (point == origin) return point;
    const double dx = static_cast<double>(int64_t{point.x} - origin.x);
    const double dy = static_cast<double>(int64_t{point.y} - origin.y);
    double a = std::atan2(dx, dy);
    a = std::ceil(a * 3.8197186342062093 - 0.5) * 0.2617993877991;
    const double length = std::sqrt(dx * dx + dy * dy);
    return origin + IntPoint(RoundHalfDown(std::sin(a) * length), RoundHalfDown(std::cos(a) * length));
}

// ---- CStrokeGeometry ----

CStrokeGeometry::CStrokeGeometry() { points_.Reserve(1000); }

void CStrokeGeometry::Begin(const IntPoint& p)
{
    points_.SetCount(0);
    points_.AppendValue(p);
}

void CStrokeGeometry::AddPoint(const IntPoint& p) { points_.AppendValue(p); }

void CStrokeGeometry::DistinctPoints(CDynArray<IntPoint>& out) const
{
    out.SetCount(0);
    out.Reserve(points_.Count());
    for (int32_t i = 0; i < points_.Count(); ++i) AppendDistinct(out, points_.Get(i));
}

// ---- CNibStroke ----

IntPoint CNibStroke::NibOffset() const
{
    return IntPoint(RoundHalfDown(halfWidth_ * sine_), RoundHalfDown(halfWidth_ * cosine_));
}

int CNibStroke::WriteTo(CPathSink& sink)
{
    CDynArray<IntPoint> p;
    DistinctPoints(p);
    const int32_t n = p.Count();
    if (n <= 1) return 0;
    if (n == 2) {
        const IntPoint o = NibOffset();
        sink.MoveTo(p.Get(0) - o);
        sink.LineTo(p.Get(1) - o);
        sink.LineTo(p.Get(1) + o);
        sink.LineTo(p.Get(0) + o);
        sink.ClosePath();
        return 1;
    }
    // Where the direction of travel crosses the nib the swept area turns
    // inside out: each stretch on one side of the nib is its own contour,
    // drawn the other way round on the other side so that all wind alike.
    const IntPoint v(RoundHalfDown(100.0 * sine_), RoundHalfDown(100.0 * cosine_));
    auto side = [&v](IntPoint from, IntPoint to) {
        const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
        return dy * v.x - dx * v.y < 0;
    };
    bool current = side(p.Get(0), p.Get(1));
    int32_t start = 0;
    for (int32_t i = 2; i < n; ++i) {
        if (side(p.Get(i - 1), p.Get(i)) != current) {
            WriteRun(sink, p, start, i - 1, current);
            start = i - 1;
            current = !current;
        }
    }
    if (start < n - 1) WriteRun(sink, p, start, n - 1, current);
    return 1;
}

void CNibStroke::WriteRun(CPathSink& sink, const CDynArray<IntPoint>& p, int32_t first, int32_t last, bool negate) const
{
    const IntPoint o = negate ? IntPoint() - NibOffset() : NibOffset();
    CCurveRecorder fitted;
    if (!straight_) {
        FreehandCurveFitter fitter;
        fitter.Init(&fitted);
        const IntPoint free;
        fitter.Start(p.Get(first), &free, &free);
        for (int32_t i = first + 1; i <= last; ++i) fitter.AddPoint(p.Get(i), i == last ? 1 : 0);
    }
    sink.MoveTo(p.Get(first) + o);
    if (fitted.curves.empty()) {
        for (int32_t i = first + 1; i <= last; ++i) sink.LineTo(p.Get(i) + o);
        for (int32_t i = last; i >= first; --i) sink.LineTo(p.Get(i) - o);
        sink.ClosePath();
        return;
    }
    // The fitted centre line shifted by +o, then back along it shifted by -o.
    for (const CubicSegment& c : fitted.curves) sink.CurveTo(CubicSegment(c.p0 + o, c.p1 + o, c.p2 + o, c.p3 + o));
    sink.LineTo(fitted.curves.back().p3 - o);
    for (size_t k = fitted.curves.size(); k-- > 0;) {
        const CubicSegment& c = fitted.curves[k];
        sink.CurveTo(CubicSegment(c.p3 - o, c.p2 - o, c.p1 - o, c.p0 - o));
    }
    sink.ClosePath();
}

// ---- CRoundStroke ----

CRoundStroke::CRoundStroke() { side_.Reserve(8); }

IntPoint CRoundStroke::RightOffset(RealPoint u) const
{
    return IntPoint(RoundHalfDown(halfWidth_ * u.y), 0 - RoundHalfDown(halfWidth_ * u.x));
}

IntPoint CRoundStroke::CapControl(RealPoint u) const { return RoundedScaled(u, halfWidth_ * kCapControl); }

void CRoundStroke::WriteDot(CPathSink& sink, const IntPoint& p) const
{
    const int32_t g = RoundHalfDown(halfWidth_ * kCapControl);
    const int32_t h = TruncToInt(halfWidth_);
    const IntPoint r = p + IntPoint(h, 0), l = p - IntPoint(h, 0);
    sink.MoveTo(r);
    sink.CurveTo(CubicSegment(r, r + IntPoint(0, g), l + IntPoint(0, g), l));
    sink.CurveTo(CubicSegment(l, l - IntPoint(0, g), r - IntPoint(0, g), r));
    sink.ClosePath();
}

void CRoundStroke::WriteTwoPoints(CPathSink& sink, const IntPoint& p0, const IntPoint& p1) const
{
    const RealPoint u = UnitDirection(p0, p1);
    const IntPoint n = RightOffset(u), k = CapControl(u);
    sink.MoveTo(p0 + n);
    sink.LineTo(p1 + n);
    if (cap_ & CAP_ROUND_END)
        sink.CurveTo(CubicSegment(p1 + n, p1 + n + k, p1 - n + k, p1 - n));
    else
        sink.LineTo(p1 - n);
    sink.LineTo(p0 - n);
    if (cap_ & CAP_ROUND_START) sink.CurveTo(CubicSegment(p0 - n, p0 - n - k, p0 + n - k, p0 + n));
    sink.ClosePath();
}

int CRoundStroke::WriteTo(CPathSink& sink)
{
    CDynArray<IntPoint> p;
    DistinctPoints(p);
    if (p.Count() >= 3 && !straight_) {
        // The centre line is smoothed first: the fitted curves, flattened,
        // replace the points.
        CDynArray<IntPoint> polygon;
        polygon.Reserve(p.Count());
        CPolygonSink collect(polygon);
        collect.MoveTo(p.Get(0));
        FreehandCurveFitter fitter;
        fitter.Init(&collect);
        fitter.SetErrorFactor(kCentreLineError);
        fitter.Start(p.Get(0), nullptr, nullptr);
        for (int32_t i = 1; i < p.Count(); ++i) fitter.AddPoint(p.Get(i), i == p.Count() - 1 ? 1 : 0);
        p.SetCount(0);
        for (int32_t i = 0; i < polygon.Count(); ++i) AppendDistinct(p, polygon.Get(i));
    }
    const int32_t n = p.Count();
    if (n == 0) return 0;
    if (n == 1) {
        if ((cap_ & (CAP_ROUND_START | CAP_ROUND_END)) != (CAP_ROUND_START | CAP_ROUND_END)) return 0;
        WriteDot(sink, p.Get(0));
        return 1;
    }
    if (n == 2) {
        WriteTwoPoints(sink, p.Get(0), p.Get(1));
        return 1;
    }
    CDynArray<IntPoint> reversed;
    reversed.Reserve(n);
    for (int32_t i = n - 1; i >= 0; --i) reversed.AppendValue(p.Get(i));

    WalkSide(sink, p, true);
    const IntPoint contourStart = p.Get(0) + RightOffset(UnitDirection(p.Get(0), p.Get(1)));
    const IntPoint returnStart = reversed.Get(0) + RightOffset(UnitDirection(reversed.Get(0), reversed.Get(1)));
    if (cap_ & CAP_ROUND_END) {
        const IntPoint k = CapControl(direction_);
        sink.CurveTo(CubicSegment(offsetEnd_, offsetEnd_ + k, returnStart + k, returnStart));
    } else {
        sink.LineTo(returnStart);
    }
    WalkSide(sink, reversed, false);
    if (cap_ & CAP_ROUND_START) {
        const IntPoint k = CapControl(direction_);
        sink.CurveTo(CubicSegment(offsetEnd_, offsetEnd_ + k, contourStart + k, contourStart));
    }
    sink.ClosePath();
    return 1;
}

void CRoundStroke::WalkSide(CPathSink& sink, const CDynArray<IntPoint>& p, bool first)
{
    const IntPoint p0 = p.Get(0), p1 = p.Get(1);
    direction_ = UnitDirection(p0, p1);
    const IntPoint n = RightOffset(direction_);
    sideStart_ = p0 + n;
    offsetEnd_ = p1 + n;
    previous_ = p1;
    side_.SetCount(0);
    side_.AppendValue(sideStart_);
    if (first) sink.MoveTo(sideStart_);
    const int32_t count = p.Count();
    for (int32_t i = 2; i < count; ++i) SideStep(sink, p.Get(i), i == count - 1);
    side_.AppendValue(offsetEnd_);
    FlushSide(sink);
}

void CRoundStroke::SideStep(CPathSink& sink, const IntPoint& c, bool last)
{
    const IntPoint d = c - previous_;
    // The last point is never dropped, but one that returns exactly to the
    // previous accepted point has no direction to offset along.
    if (d == IntPoint() || (!last && d.SquaredLength() <= kSideFilter)) return;
    const RealPoint u = UnitDirection(previous_, c);
    const IntPoint off = c + RightOffset(u);
    const double dot = Dot(direction_, u), cross = Cross(direction_, u);
    const double h = halfWidth_;

    if (!straight_ && dot > 0.0 && std::fabs(cross) < 0.8) {
        // A gentle turn: the side bends at the meeting point of the two
        // offset lines and stays one fitted stretch.
        IntPoint m = offsetEnd_;
        IntersectLines(offsetEnd_, direction_, off, u, m);
        side_.AppendValue(m);
        sideStart_ = m;
    } else {
        IntPoint e;
        if (cross >= 0.0) {
            // The outer side of a sharp turn.
            if (join_ == JOIN_MITER || join_ == JOIN_MITER_WIDE) {
                if (dot > 0.0 || (join_ == JOIN_MITER_WIDE && std::fabs(cross) > 0.5)) {
                    IntPoint m = offsetEnd_;
                    IntersectLines(offsetEnd_, direction_, off, u, m);
                    side_.AppendValue(m);
                    FlushSide(sink);
                    e = m;
                } else {
                    const double s = h * cross;
                    side_.AppendValue(offsetEnd_ + RoundedScaled(direction_, s));
                    FlushSide(sink);
                    e = previous_ + RightOffset(u) - RoundedScaled(u, s);
                    sink.LineTo(e);
                }
            } else {
                side_.AppendValue(offsetEnd_);
                FlushSide(sink);
                e = previous_ + RightOffset(u);
                const double k = (1.0 - dot) * h * kJoinControl;
                sink.CurveTo(
                    CubicSegment(offsetEnd_, offsetEnd_ + RoundedScaled(direction_, k), e - RoundedScaled(u, k), e));
            }
        } else {
            // The inner side: the offset lines cut each other.
            IntPoint m;
            if (std::fabs(cross) >= 0.7 && IntersectLines(offsetEnd_, direction_, off, u, m)) {
                side_.AppendValue(m);
                FlushSide(sink);
                e = m;
            } else {
                side_.AppendValue(offsetEnd_);
                FlushSide(sink);
                e = previous_ + RightOffset(u);
                sink.LineTo(e);
            }
        }
        side_.SetCount(0);
        side_.AppendValue(e);
        sideStart_ = e;
    }
    direction_ = u;
    offsetEnd_ = off;
    previous_ = c;
}

void CRoundStroke::FlushSide(CPathSink& sink)
{
    CDynArray<IntPoint> points;
    points.Reserve(side_.Count());
    for (int32_t i = 0; i < side_.Count(); ++i) AppendDistinct(points, side_.Get(i));
    if (points.Count() < 2) return;
    FreehandCurveFitter fitter;
    fitter.Init(&sink);
    fitter.SetErrorFactor(kSideError);
    fitter.Start(points.Get(0), nullptr, nullptr);
    for (int32_t i = 1; i < points.Count(); ++i) fitter.AddPoint(points.Get(i), i == points.Count() - 1 ? 1 : 0);
}

}  // namespace morvane
