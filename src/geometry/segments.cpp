/*
 * Evaluates, splits, measures, flattens and hit-tests straight lines and Bezier curves whose
 * control points are integers. Both curve kinds are flattened by stepping exact 64-bit forward
 * differences, rounding each sample and feeding it to a shared thinning class, which hands
 * surviving points to a small writer object. Curve hit tests build on this: they check the grown
 * control box, flatten with step indices, find the nearest polyline point and turn its step back
 * into a curve parameter. Results go into the caller's HitTestInfo, which needs its query and
 * tolerance set beforehand and keeps counting visits from one segment to the next.
 */
#include "geometry/segments.h"

#include <algorithm>
#include <cmath>

#include "geometry/curvefit.h"
#include "model/rounding.h"
#include "model/numeric.h"

namespace morvane {

namespace {

// The limit itself counts as outside: with 0x4000, 16383 is inside while 16384 and -16384 are not.
// Comparing against both signs avoids negating v, which would overflow for the lowest int32.
bool Outside(int32_t v, int32_t limit) { return v >= limit || v <= -limit; }
bool Outside(IntPoint p, int32_t limit) { return Outside(p.x, limit) || Outside(p.y, limit); }

RealPoint Lerp(RealPoint u, RealPoint v, double t) { return u * (1.0 - t) + v * t; }

// floor(v) and ceil(v) as int32, saturated.
int32_t FloorToInt(double v) { return TruncToInt(std::floor(v)); }
int32_t CeilToInt(double v) { return TruncToInt(std::ceil(v)); }

// Floor division of a by a positive b.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Integer division truncates toward zero, so an inexact negative quotient comes out one too
    // high: -7 / 2 gives -3 with remainder -1, and the decrement makes it -4. Without this,
    // negative offsets would round differently from positive ones.
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

struct Point64 {
    int64_t x = 0;
    int64_t y = 0;
    friend bool operator==(const Point64&, const Point64&) = default;
};

Point64 Sub(Point64 a, Point64 b) { return {a.x - b.x, a.y - b.y}; }
// Exact for the differences of points inside the flattening range (< 2^30).
int64_t Cross(Point64 a, Point64 b) { return a.x * b.y - a.y * b.x; }
int64_t Dot(Point64 a, Point64 b) { return a.x * b.x + a.y * b.y; }

// The thinning pass shared by the cubic and quadratic flattening. It takes
// the rounded points r1 .. rn in order and writes the polygon after p0:
//
// A rounded point is kept only where the polygon turns the same way as the
// exact curve, or reverses; with exact turns off (quadratics), wherever it
// turns at all. A kept point (the anchor) is written once the next one is
// known, unless it lies on the straight way forward from the last written
// point to that next one. The test is made against the last point written,
// and a point where the polygon doubles back is always written, so that
// hairpin excursions survive.
template <typename Emit>
class Thinner {
public:
    Thinner(Point64 p0, bool exactTurns, Emit emit) : p0_(p0), written_(p0), exactTurns_(exactTurns), emit_(emit) {}

    // A rounded point, its exact value (any common scale and origin) and its
    // step index.
    void Feed(Point64 n, double ex, double ey, int32_t step)
    {
        if (!haveC_) {
            // Until a point differs from p0 there is no incoming edge against which a turn could
            // be measured.
            if (n == p0_) return;  // leading points on the start
            c_ = n;
            ecx_ = ex;
            ecy_ = ey;
            stepC_ = step;
            haveC_ = true;
            return;
        }
        // A repeated rounded point adds no edge. The candidate keeps the exact value and the step
        // of the first sample that landed on it.
        if (n == c_) return;
        // The incoming edge starts at the last anchor, not at the previous sample, so a run of
        // passed-over points is measured as one edge. From (0,0), feeding (1,0), (2,0), (2,1)
        // gives out = (0,1) and in = (2,0) at the last call; the cross product is -2, so with
        // exact turns off (2,0) becomes the anchor.
        const Point64 out = Sub(n, c_), in = Sub(c_, a_);
        const int64_t x = Cross(out, in);
        bool vertex = Dot(out, in) < 0;
        if (!vertex) {
            if (exactTurns_) {
                // The same cross product as x, taken from the unrounded samples. Their common
                // positive scale changes its size but not its sign, so opposite signs of x and w
                // mean that the turn came from rounding to the grid, and the point is passed over.
                const double w = (ex - ecx_) * (ecy_ - eay_) - (ey - ecy_) * (ecx_ - eax_);
                vertex = (x < 0 && w <= 0.0) || (x > 0 && w >= 0.0);
            } else {
                vertex = x != 0;
            }
        }
        if (vertex) {
            // The old anchor has to be settled before a_ is overwritten, because c_ is at this
            // moment the point that follows it.
            if (haveAnchor_) WriteAnchorIfNeeded();
            a_ = c_;
            eax_ = ecx_;
            eay_ = ecy_;
            stepA_ = stepC_;
            haveAnchor_ = true;
        }
        c_ = n;
        ecx_ = ex;
        ecy_ = ey;
        stepC_ = step;
    }

    // Writes the last anchor when needed and the end point (the last point
    // fed, with the given step). Returns false, writing nothing, when every
    // point fed equalled p0.
    bool Finish(int32_t lastStep)
    {
        if (!haveC_) return false;
        if (haveAnchor_) WriteAnchorIfNeeded();
        // The step comes from the caller because stepC_ can be older: if samples 7 and 8 of 8 both
        // round to the end point, stepC_ is 7. NearestOnFlatPolyline divides by the step of the
        // last point, so it must be the full step count.
        Write(c_, lastStep);
        return true;
    }

    void Write(Point64 p, int32_t step)
    {
        emit_(p, step);
        ++count_;
    }
    int Count() const { return count_; }

private:
    // The anchor A is dropped only when it lies on the way forward from the
    // last written point W to the current point C.
    void WriteAnchorIfNeeded()
    {
        // With W = (0,0) and A = (2,0), C = (2,1) gives a cross product of 2 and A is written. C =
        // (5,0) gives 0 and a dot product of 6, so A is dropped. C = (1,0) gives a dot product of
        // -2, a reversal, so A is written.
        const Point64 wa = Sub(a_, written_), ac = Sub(c_, a_);
        if (Cross(wa, ac) != 0 || Dot(ac, wa) < 0) {
            Write(a_, stepA_);
            written_ = a_;
        }
    }

    Point64 p0_, written_;
    bool exactTurns_;
    Emit emit_;
    bool haveC_ = false, haveAnchor_ = false;
    // Starting the anchor at p0 makes the first incoming edge begin there. This initializer reads
    // p0_, which therefore has to be declared before it. The matching exact anchor starts at (0,
    // 0), so a caller using exact turns must measure its exact values from p0.
    Point64 a_ = p0_, c_;
    double eax_ = 0.0, eay_ = 0.0, ecx_ = 0.0, ecy_ = 0.0;
    int32_t stepA_ = 0, stepC_ = 0;
    int count_ = 0;
};

// Cubic flattening by exact integer forward differences; emit(point, step)
// receives the polygon after p0. Returns the number of points emitted.
template <typename Emit>
int FlattenCubic(const CubicSegment& c, int n, Emit emit)
{
    if (n < 1) n = 1;
    if (n > 1024) n = 1024;  // any larger request ends at the cap of 40 as well
    const Point64 p0{c.p0.x, c.p0.y}, p3{c.p3.x, c.p3.y};
    const Point64 d1{int64_t{c.p1.x} - c.p0.x, int64_t{c.p1.y} - c.p0.y};
    const Point64 d2{int64_t{c.p2.x} - c.p1.x, int64_t{c.p2.y} - c.p1.y};
    const Point64 d3{int64_t{c.p3.x} - c.p2.x, int64_t{c.p3.y} - c.p2.y};

    // The range test comes before any product. Inside the range each difference stays below 2^30,
    // so the three dot products sum to less than 3 * 2^61 and fit in int64.
    const bool beyond = Outside(c.p0, kFlattenRange) || Outside(c.p1, kFlattenRange) ||
                        Outside(c.p2, kFlattenRange) || Outside(c.p3, kFlattenRange);
    const int64_t s = beyond ? 0 : Dot(d1, d1) + Dot(d2, d2) + Dot(d3, d3);
    if (beyond || s <= 1) {
        // The point is emitted even when the result is 0, so the output buffer needs room for one
        // point in that case too.
        emit(p3, 1);
        return p3 == p0 ? 0 : 1;
    }

    // Limits the step count to about three quarters of the root of s, the summed squared lengths
    // of the control legs, so that short curves are not oversampled. For s = 300, a request of 40
    // gives 2844 >= 300 and becomes 13, while a request of 10 gives 177 and stays 10. The request
    // is lowered here, not raised.
    if (16 * int64_t{n} * n / 9 >= s) n = s < 12 ? 2 : RoundHalfDown(0.75 * std::sqrt(static_cast<double>(s)));
    n = std::min(n, kMaxCubicSteps);

    const int64_t nn = n;
    const int64_t scale = nn * nn * nn, half = scale / 2;
    const Point64 k{d3.x - 2 * d2.x + d1.x, d3.y - 2 * d2.y + d1.y};
    int64_t x = 0, y = 0;
    // With t = i/n and everything multiplied by n^3, the offset from p0 is 3n^2*d1*i +
    // 3n*(d2-d1)*i^2 + k*i^3. The starting values here are its first, second and third differences
    // at i = 0, so the loop needs only integer additions and accumulates no error.
    int64_t dx = k.x + 3 * nn * (d2.x - d1.x) + 3 * nn * nn * d1.x;
    int64_t dy = k.y + 3 * nn * (d2.y - d1.y) + 3 * nn * nn * d1.y;
    int64_t ddx = 6 * k.x + 6 * nn * (d2.x - d1.x), ddy = 6 * k.y + 6 * nn * (d2.y - d1.y);
    const int64_t dddx = 6 * k.x, dddy = 6 * k.y;

    Thinner<Emit> thin(p0, true, emit);
    for (int i = 1; i <= n; ++i) {
        x += dx;
        dx += ddx;
        ddx += dddx;
        y += dy;
        dy += ddy;
        ddy += dddy;
        // Adding half before the floor division rounds to the nearest integer, halves going up.
        // With n = 2 the scale is 8 and half is 4, so an offset of -12 (that is, -1.5) gives
        // floor(-8 / 8) = -1.
        const Point64 r = i == n ? p3 : Point64{p0.x + FloorDiv(x + half, scale), p0.y + FloorDiv(y + half, scale)};
        thin.Feed(r, static_cast<double>(x), static_cast<double>(y), i);
    }
    // The result can be ignored: when every sample fell on p0 nothing was written, and Count() is
    // already the 0 to return.
    thin.Finish(n);
    return thin.Count();
}

// Quadratic flattening; emit(point, step) receives the polygon after p0, p2
// always included.
template <typename Emit>
int FlattenQuad(const QuadSegment& q, int n, Emit emit)
{
    const Point64 p0{q.p0.x, q.p0.y}, p2{q.p2.x, q.p2.y};
    if (n <= 1 || Outside(q.p0, kFlattenRange) || Outside(q.p1, kFlattenRange) || Outside(q.p2, kFlattenRange)) {
        emit(p2, 1);
        return 1;
    }
    n = std::min(n, QuadSegment::kMaxQuadSteps);
    const int64_t nn = n, e = nn * nn;
    const int64_t sx = int64_t{q.p2.x} - 2 * int64_t{q.p1.x} + q.p0.x;
    const int64_t sy = int64_t{q.p2.y} - 2 * int64_t{q.p1.y} + q.p0.y;
    // Unlike the cubic, these are absolute coordinates scaled by n^2, not offsets from p0. That
    // works because exact turns are off and the thinner does not use the exact values it is fed.
    int64_t x = e * q.p0.x, y = e * q.p0.y;
    int64_t dx = 2 * nn * (int64_t{q.p1.x} - q.p0.x) + sx, dy = 2 * nn * (int64_t{q.p1.y} - q.p0.y) + sy;
    const int64_t ddx = 2 * sx, ddy = 2 * sy;

    Thinner<Emit> thin(p0, false, emit);
    for (int i = 1; i <= n; ++i) {
        x += dx;
        dx += ddx;
        y += dy;
        dy += ddy;
        // Doubling numerator and denominator keeps the half exact when n^2 is odd. With n = 3 and
        // x = 14, (28 + 9) / 18 floors to 2, the nearest integer to 14/9.
        const Point64 r = i == n ? p2 : Point64{FloorDiv(2 * x + e, 2 * e), FloorDiv(2 * y + e, 2 * e)};
        thin.Feed(r, 0.0, 0.0, i);
    }
    // A curve whose samples all round to p0 still has to yield its end point. Writing it through
    // the thinner keeps Count() right.
    if (!thin.Finish(n)) thin.Write(p2, n);
    return thin.Count();
}

// The two output forms of the flattening routines.
struct IntPointWriter {
    // The position advances inside the functor, and the thinner holds its own copy. Once a thinner
    // exists, further points must go through it, since the caller's copy still points at the first
    // slot.
    IntPoint* out;
    void operator()(Point64 p, int32_t) { *out++ = IntPoint(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)); }
};
struct FlatPointWriter {
    FlatPoint* out;
    void operator()(Point64 p, int32_t step)
    {
        *out++ = FlatPoint{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), step};
    }
};

// Nearest point of a flattened polyline q0 .. qm to the query; shared by the
// cubic and quadratic hit tests. pointAt evaluates the segment.
template <typename PointAtFn>
int NearestOnFlatPolyline(HitTestInfo& info, const FlatPoint* q, int m, PointAtFn pointAt)
{
    // Doubles as the starting minimum and as the mark for no candidate found; a distance this
    // large or larger is not accepted as a hit.
    constexpr double kNone = 2147483647.0;
    double best = kNone, offset = 0.0;
    int32_t r = 0;
    info.t = 0.0;
    const double qx = info.queryX, qy = info.queryY;
    for (int k = 1; k <= m; ++k) {
        const FlatPoint& a = q[k - 1];
        const FlatPoint& b = q[k];
        // Both vectors start at b, so g / vv is the fraction of the edge to go back from b. For a
        // = (0,0) at step 0, b = (10,0) at step 5 and query (4,3), g = 60 and vv = 100; the
        // squared distance is 900 / 100 = 9 and the offset is 5 * 60 / 100 = 3, which puts the
        // nearest point at step 2.
        const RealPoint v(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
        const RealPoint u(qx - b.x, qy - b.y);
        const double g = Dot(u, v), vv = SquaredLength(v);
        // The strict bounds also exclude an edge of zero length, where vv is 0 and must not be a
        // divisor.
        if (g > 0.0 && g < vv) {
            const double cr = Cross(u, v);
            const double d = std::ceil(cr * cr / vv - 0.5);
            if (d < best) {
                best = d;
                r = b.step;
                offset = (static_cast<double>(b.step) - a.step) * g / vv;
            }
        } else if (g <= 0.0 && k < m) {
            // The query lies past b, so the vertex itself is the candidate. The curve's two end
            // points are not candidates: the last is ruled out by k < m, and a query before the
            // first matches neither branch on that edge.
            const double d = SquaredLength(u);
            if (d < best) {
                best = d;
                r = b.step;
                offset = 0.0;
            }
        }
    }
    info.squaredDistance = best;
    // Besides the case of no candidate, this rejects an empty polyline and a last step of 0 before
    // the division below.
    if (best >= kNone || m < 1 || q[m].step <= 0) return 0;
    const double t = (r - offset) / q[m].step;
    info.t = t;
    // The reported point is on the curve itself at t, whereas squaredDistance was measured to the
    // polyline, so the two can differ slightly.
    info.nearest = pointAt(t);
    return static_cast<double>(info.squaredTolerance) >= best ? 1 : 0;
}

// The quick reject of the curve hit tests: the control box grown by the
// tolerance must hold the query.
bool InGrownBox(const IntBox& box, const HitTestInfo& info)
{
    const int64_t tol = info.tolerance;
    // 64-bit sums keep a box near the int32 limits from wrapping when it is grown. A negative
    // tolerance can turn the box inside out, which the next line rejects.
    const int64_t x0 = box.xMin - tol, x1 = box.xMax + tol, y0 = box.yMin - tol, y1 = box.yMax + tol;
    if (x0 > x1 || y0 > y1) return false;
    return info.queryX >= x0 && info.queryX <= x1 && info.queryY >= y0 && info.queryY <= y1;
}

IntBox BoxOf(const IntPoint* pts, int count)
{
    // Needs at least one point, since pts[0] seeds all four sides.
    IntBox b;
    b.xMin = b.xMax = pts[0].x;
    b.yMin = b.yMax = pts[0].y;
    for (int i = 1; i < count; ++i) {
        b.xMin = std::min(b.xMin, pts[i].x);
        b.xMax = std::max(b.xMax, pts[i].x);
        b.yMin = std::min(b.yMin, pts[i].y);
        b.yMax = std::max(b.yMax, pts[i].y);
    }
    return b;
}

// The curve hit test: the control box grown by the tolerance must hold the
// query; then the nearest point of the flattened polyline p0, q1 .. qm.
template <int MaxSteps, typename Seg>
int HitTestCurve(const Seg& seg, HitTestInfo& info, int n)
{
    // Counted before the box test, so rejected segments are included. A rejection leaves the
    // result fields as they were.
    ++info.visits;
    if (!InGrownBox(seg.ControlBounds(), info)) return 0;
    // One slot for p0 plus the most points the flattening can write. MaxSteps must therefore be at
    // least the step cap used by the segment's FlattenWithParams.
    FlatPoint poly[MaxSteps + 1];
    poly[0] = FlatPoint{seg.p0.x, seg.p0.y, 0};
    const int m = seg.FlattenWithParams(poly + 1, n);
    return seg.NearestOnPolyline(info, poly, m);
}

RealPoint UnitOrZero(RealPoint d)
{
    // The result is the direction turned by a quarter, not the direction itself: (3, 4) gives
    // (0.8, -0.6). A zero vector is returned as zero, avoiding a division by 0.
    const double len = std::sqrt(SquaredLength(d));
    if (len == 0.0) return RealPoint();
    return RealPoint(d.y / len, -d.x / len);
}

}  // namespace

int IsOutOfRange(IntPoint p) { return Outside(p, kGeometryRange) ? 1 : 0; }

double DistanceToSegment(RealPoint p, RealPoint a, RealPoint b)
{
    const RealPoint v = b - a, u = p - a;
    const double vv = SquaredLength(v);
    // Clamping moves projections beyond the ends onto the nearer end point. When a and b coincide,
    // t = 0 gives the plain distance to a.
    const double t = vv > 0.0 ? std::clamp(Dot(u, v) / vv, 0.0, 1.0) : 0.0;
    return std::sqrt(SquaredLength(u - v * t));
}

IntPoint RealPoint::Rounded() const { return IntPoint(RoundHalfDown(x), RoundHalfDown(y)); }

void HitTestInfo::Init(int32_t x, int32_t y, int32_t tol)
{
    queryX = x;
    queryY = y;
    tolerance = tol;
    // Widened before multiplying, because a tolerance above 46340 would overflow a 32-bit square.
    // The parameter and squared distance are not reset here.
    squaredTolerance = int64_t{tol} * tol;
    visits = 0;
    nearest.Clear();
}

// ---- LineSegment ----

int LineSegment::IsOutOfRange() const
{
    return Outside(IntPoint(x0, y0), kGeometryRange) || Outside(IntPoint(x1, y1), kGeometryRange) ? 1 : 0;
}

RealPoint LineSegment::PointAt(double t) const { return Lerp(RealPoint(x0, y0), RealPoint(x1, y1), t); }

RealPoint LineSegment::UnitNormal() const
{
    return UnitOrZero(RealPoint(static_cast<double>(x1) - x0, static_cast<double>(y1) - y0));
}

int LineSegment::HitTest(HitTestInfo& info) const
{
    ++info.visits;
    const RealPoint d(static_cast<double>(x1) - x0, static_cast<double>(y1) - y0);
    const RealPoint u(static_cast<double>(info.queryX) - x0, static_cast<double>(info.queryY) - y0);
    const double g = Dot(u, d), dd = SquaredLength(d);
    // Projections on or beyond an end are not hits, and the result fields then keep their old
    // values. Coincident ends give g = dd = 0 and leave here before the division.
    if (g <= 0.0 || g >= dd) return 0;
    const double t = g / dd;
    info.t = t;
    info.nearest = PointAt(t);
    info.squaredDistance = SquaredLength(info.nearest - RealPoint(info.queryX, info.queryY));
    return static_cast<double>(info.squaredTolerance) >= info.squaredDistance ? 1 : 0;
}

// ---- CubicSegment ----

int CubicSegment::IsOutOfRange() const
{
    return Outside(p0, kGeometryRange) || Outside(p1, kGeometryRange) || Outside(p2, kGeometryRange) ||
                   Outside(p3, kGeometryRange)
               ? 1
               : 0;
}

RealPoint CubicSegment::PointAt(double t) const { return RealPoint(XAt(t), YAt(t)); }

double CubicSegment::XAt(double t) const
{
    const double mt = 1.0 - t;
    return mt * mt * mt * p0.x + 3.0 * t * mt * mt * p1.x + 3.0 * t * t * mt * p2.x + t * t * t * p3.x;
}

double CubicSegment::YAt(double t) const
{
    const double mt = 1.0 - t;
    return mt * mt * mt * p0.y + 3.0 * t * mt * mt * p1.y + 3.0 * t * t * mt * p2.y + t * t * t * p3.y;
}

CubicSegment CubicSegment::SplitLeft(double t) const
{
    const RealPoint a1 = Lerp(RealPoint(p0), RealPoint(p1), t), b1 = Lerp(RealPoint(p1), RealPoint(p2), t);
    const RealPoint c1 = Lerp(RealPoint(p2), RealPoint(p3), t);
    const RealPoint a2 = Lerp(a1, b1, t), b2 = Lerp(b1, c1, t), a3 = Lerp(a2, b2, t);
    const IntPoint q = a3.Rounded();
    // The inner handle is rounded as an offset from the split point, so its direction does not
    // suffer from the rounding of q. If a3 is 10.4 and a2 is 7.6, the offset -2.8 becomes -3 and
    // the handle lands on 7; rounding 7.6 directly would give 8 and an offset of -2. SplitRight
    // computes the same q, so the halves meet exactly.
    return CubicSegment(p0, a1.Rounded(), q + (a2 - a3).Rounded(), q);
}

CubicSegment CubicSegment::SplitRight(double t) const
{
    const RealPoint a1 = Lerp(RealPoint(p0), RealPoint(p1), t), b1 = Lerp(RealPoint(p1), RealPoint(p2), t);
    const RealPoint c1 = Lerp(RealPoint(p2), RealPoint(p3), t);
    const RealPoint a2 = Lerp(a1, b1, t), b2 = Lerp(b1, c1, t), a3 = Lerp(a2, b2, t);
    const IntPoint q = a3.Rounded();
    return CubicSegment(q, q + (b2 - a3).Rounded(), c1.Rounded(), p3);
}

CubicSegment CubicSegment::SubSegment(double t1, double t2) const
{
    // The blossom b(u, v, w): de Casteljau with u, v and w in turn.
    auto blossom = [this](double u, double v, double w) {
        const RealPoint a0 = Lerp(RealPoint(p0), RealPoint(p1), u), a1 = Lerp(RealPoint(p1), RealPoint(p2), u);
        const RealPoint a2 = Lerp(RealPoint(p2), RealPoint(p3), u);
        const RealPoint b0 = Lerp(a0, a1, v), b1 = Lerp(a1, a2, v);
        return Lerp(b0, b1, w);
    };
    // Equal arguments give points on the curve, and the mixed ones, (t1, t1, t2) and (t1, t2, t2),
    // give the inner controls. Exchanging t1 and t2 exchanges the roles of the four points, so the
    // reversed case needs no extra code.
    const RealPoint s = blossom(t1, t1, t1), e = blossom(t2, t2, t2);
    const IntPoint q0 = s.Rounded(), q3 = e.Rounded();
    return CubicSegment(q0, q0 + (blossom(t1, t1, t2) - s).Rounded(), q3 + (blossom(t1, t2, t2) - e).Rounded(), q3);
}

IntBox CubicSegment::ControlBounds() const
{
    const IntPoint pts[4] = {p0, p1, p2, p3};
    return BoxOf(pts, 4);
}

IntBox CubicSegment::TightBounds() const
{
    const IntPoint ends[2] = {p0, p3};
    IntBox box = BoxOf(ends, 2);
    double roots[2];
    auto widen = [&](double c0, double c1, double c2, double c3, int32_t& lo, int32_t& hi, bool isX) {
        // A Bezier curve stays within the hull of its control points, so with both controls
        // between the ends on this axis it cannot leave the box.
        if (c1 >= lo && c1 <= hi && c2 >= lo && c2 <= hi) return;
        // Coefficients of the derivative divided by 3, as a*t^2 + b*t + c; the constant factor
        // does not move the roots.
        const double c = c1 - c0, b = 2.0 * ((c2 - c1) - (c1 - c0)), a = c3 - 3.0 * c2 + 3.0 * c1 - c0;
        const int count = QuadraticRootsInUnitRange(roots, a, b, c);
        for (int i = 0; i < count; ++i) {
            const double v = isX ? XAt(roots[i]) : YAt(roots[i]);
            // The lower side is floored and the upper side raised to the ceiling, so the integer
            // box still holds the fractional extreme.
            if (v < lo) lo = FloorToInt(v);
            if (v > hi) hi = CeilToInt(v);
        }
    };
    widen(p0.x, p1.x, p2.x, p3.x, box.xMin, box.xMax, true);
    widen(p0.y, p1.y, p2.y, p3.y, box.yMin, box.yMax, false);
    return box;
}

IntPoint CubicSegment::StartDirection() const
{
    // A control lying on the end point gives no direction, so the next distinct point is used. The
    // result is zero only when all four points coincide.
    if (p1 != p0) return p1 - p0;
    if (p2 != p0) return p2 - p0;
    return p3 - p0;
}

IntPoint CubicSegment::EndDirection() const
{
    if (p2 != p3) return p2 - p3;
    if (p1 != p3) return p1 - p3;
    return p0 - p3;
}

RealPoint CubicSegment::UnitNormalAt(double t) const
{
    const double mt = 1.0 - t;
    // The derivative without its factor 3, which normalizing would cancel. Where it vanishes, as
    // at t = 0 with p1 on p0, the normal is (0, 0); there is no fallback as in StartDirection.
    const RealPoint d = (RealPoint(p1) - RealPoint(p0)) * (mt * mt) + (RealPoint(p2) - RealPoint(p1)) * (2.0 * t * mt) +
                        (RealPoint(p3) - RealPoint(p2)) * (t * t);
    return UnitOrZero(d);
}

double CubicSegment::ArcLength(int n) const
{
    if (n < 2) n = 2;
    // Simpson's weights 1, 4, 2, ..., 4, 1 need an even number of intervals. For controls 0, 1, 2,
    // 3 along an axis the speed is 3 throughout, and n = 2 gives (1 + 4 + 1) * 3 * 0.5 / 3 = 3.
    if (n % 2 != 0) ++n;
    const double h = 1.0 / n;
    // C'(t) = a + b t + c t^2, stepped by forward differences.
    const RealPoint d1 = RealPoint(p1) - RealPoint(p0), d2 = RealPoint(p2) - RealPoint(p1);
    const RealPoint d3 = RealPoint(p3) - RealPoint(p2);
    const RealPoint a = d1 * 3.0, b = (d2 - d1) * 6.0, c = (d1 - d2 * 2.0 + d3) * 3.0;
    RealPoint f = a, df = b * h + c * (h * h);
    const RealPoint ddf = c * (2.0 * h * h);
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 != 0 ? 4.0 : 2.0);
        sum += w * std::sqrt(SquaredLength(f));
        f += df;
        df += ddf;
    }
    return sum * h / 3.0;
}

int CubicSegment::SetArcHandles()
{
    const IntPoint t0 = StartDirection(), t1 = EndDirection(), d = p3 - p0;
    // Parallel tangents, tested exactly.
    if (int64_t{t0.x} * t1.y == int64_t{t0.y} * t1.x) return 0;
    const RealPoint rt0(t0), rt1(t1), rd(d);
    const double den = Cross(rt0, rt1);
    // The quotients locate the crossing of the two end tangents, in units of each tangent vector,
    // and each handle covers 0.55197 of the way there. For ends (100,0) and (0,100) with controls
    // (100,50) and (50,100), both quotients are 2, so the controls become (100,55) and (55,100). A
    // value of 0 or less puts the crossing behind an end, and the segment is left alone.
    const double l0 = Cross(rd, rt1) / den * 0.55197, l1 = Cross(rd, rt0) / den * 0.55197;
    if (l0 <= 0.0 || l1 <= 0.0) return 0;
    const RealPoint c1 = RealPoint(p0) + rt0 * l0, c2 = RealPoint(p3) + rt1 * l1;
    const RealPoint diff = (RealPoint(p1) + RealPoint(p2)) - (c1 + c2);
    // Leaves the segment alone when the sum of the controls would shift by more than two thirds of
    // the chord length, since 2.25 is 1.5 squared. Both controls are still unchanged at this
    // point.
    if (SquaredLength(diff) * 2.25 > SquaredLength(rd)) return 0;
    p1 = c1.Rounded();
    p2 = c2.Rounded();
    return 1;
}

void CubicSegment::MergeWith(const CubicSegment& next, int keepStart, int keepEnd)
{
    // Both curves and both end directions are read before this segment is overwritten with the
    // solution.
    LeastSquaresCubicFit fit;
    fit.Start(RealPoint(p0));
    fit.AddCubic(*this);
    fit.AddCubic(next);
    const IntPoint t1 = keepStart ? StartDirection() : IntPoint();
    const IntPoint t2 = keepEnd ? next.EndDirection() : IntPoint();
    *this = fit.Solve(t1, t2);
}

int CubicSegment::ForEachExtremeSpan(const std::function<int(double, double)>& callback, int axes) const
{
    double roots[4];
    int count = 0;
    auto collect = [&](double c0, double c1, double c2, double c3) {
        double r[2];
        const double c = c1 - c0, b = 2.0 * ((c2 - c1) - (c1 - c0)), a = c3 - 3.0 * c2 + 3.0 * c1 - c0;
        const int k = QuadraticRootsInUnitRange(r, a, b, c);
        for (int i = 0; i < k; ++i) roots[count++] = r[i];
    };
    if (axes & 1) collect(p0.x, p1.x, p2.x, p3.x);
    if (axes & 2) collect(p0.y, p1.y, p2.y, p3.y);
    for (int i = 1; i < count; ++i) {  // insertion sort; equal values keep their order
        const double v = roots[i];
        int j = i;
        for (; j > 0 && roots[j - 1] > v; --j) roots[j] = roots[j - 1];
        roots[j] = v;
    }
    while (count > 0 && PointAt(roots[count - 1]).Rounded() == p3) --count;
    // The spans join without gaps from 0 to 1: extremes at 0.3 and 0.7 give (0, 0.3), (0.3, 0.7)
    // and (0.7, 1). Extremes that round to p3 were removed above, so no final span starts on the
    // end point.
    double prev = 0.0;
    IntPoint last = p0;
    for (int i = 0; i < count; ++i) {
        const IntPoint at = PointAt(roots[i]).Rounded();
        // An extreme that rounds to the start of the current span would make it collapse to a
        // point. Since prev stays put, the skipped stretch joins the next span.
        if (at == last) continue;
        callback(prev, roots[i]);
        prev = roots[i];
        last = at;
    }
    // Runs even when no extreme was found, so the callback gets at least one span. Results of the
    // earlier calls are ignored and do not stop the walk.
    return callback(prev, 1.0);
}

int CubicSegment::Flatten(IntPoint* out, int n) const { return FlattenCubic(*this, n, IntPointWriter{out}); }

int CubicSegment::FlattenWithParams(FlatPoint* out, int n) const { return FlattenCubic(*this, n, FlatPointWriter{out}); }

int CubicSegment::HitTest(HitTestInfo& info, int n) const { return HitTestCurve<kMaxCubicSteps>(*this, info, n); }

int CubicSegment::NearestOnPolyline(HitTestInfo& info, const FlatPoint* polyline, int m) const
{
    return NearestOnFlatPolyline(info, polyline, m, [this](double t) { return PointAt(t); });
}

void CubicDeterminants::Compute(const CubicSegment& c)
{
    const RealPoint q0(c.p0), q1(c.p1), q2(c.p2), q3(c.p3);
    // The first, second and third differences of the control points; they are pairwise parallel
    // just when the points are collinear. For coordinates within kGeometryRange the products are
    // whole numbers that a double holds exactly, so IsStraight can compare with 0.
    const RealPoint a = q1 - q0, b = (q2 - q1) - (q1 - q0), e = (q3 - q2) - (q2 - q1) * 2.0 + (q1 - q0);
    d1 = Cross(b, e);
    d2 = Cross(e, a);
    d3 = Cross(a, b);
}

// ---- QuadSegment ----

int QuadSegment::IsOutOfRange() const
{
    return Outside(p0, kGeometryRange) || Outside(p1, kGeometryRange) || Outside(p2, kGeometryRange) ? 1 : 0;
}

RealPoint QuadSegment::PointAt(double t) const
{
    const double mt = 1.0 - t;
    return RealPoint(p0) * (mt * mt) + RealPoint(p1) * (2.0 * t * mt) + RealPoint(p2) * (t * t);
}

QuadSegment QuadSegment::SplitLeft(double t) const
{
    const RealPoint a1 = Lerp(RealPoint(p0), RealPoint(p1), t), b1 = Lerp(RealPoint(p1), RealPoint(p2), t);
    return QuadSegment(p0, a1.Rounded(), Lerp(a1, b1, t).Rounded());
}

QuadSegment QuadSegment::SplitRight(double t) const
{
    const RealPoint a1 = Lerp(RealPoint(p0), RealPoint(p1), t), b1 = Lerp(RealPoint(p1), RealPoint(p2), t);
    return QuadSegment(Lerp(a1, b1, t).Rounded(), b1.Rounded(), p2);
}

QuadSegment QuadSegment::SubSegment(double t1, double t2) const
{
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    QuadSegment r = SplitLeft(hi);
    // The left part covers 0 to hi, so lo has to be rescaled: for 0.25 to 0.75 the second split is
    // at 1/3. When hi is 0 the left part has already collapsed onto p0, and the test avoids 0 / 0.
    // Points are rounded after each split.
    if (hi != 0.0) r = r.SplitRight(lo / hi);
    if (t2 < t1) std::swap(r.p0, r.p2);
    return r;
}

IntBox QuadSegment::ControlBounds() const
{
    const IntPoint pts[3] = {p0, p1, p2};
    return BoxOf(pts, 3);
}

RealPoint QuadSegment::UnitNormalAt(double t) const
{
    // Half the derivative; the factor 2 would cancel when normalized.
    const RealPoint d = (RealPoint(p1) - RealPoint(p0)) * (1.0 - t) + (RealPoint(p2) - RealPoint(p1)) * t;
    return UnitOrZero(d);
}

int QuadSegment::Flatten(IntPoint* out, int n) const { return FlattenQuad(*this, n, IntPointWriter{out}); }

int QuadSegment::FlattenDoubled(IntPoint* out, int n) const
{
    // Each point is halved before flattening, so the output is in undoubled coordinates. An odd
    // negative value such as -3 becomes -1.
    const QuadSegment halved(IntPoint(p0.x / 2, p0.y / 2), IntPoint(p1.x / 2, p1.y / 2), IntPoint(p2.x / 2, p2.y / 2));
    return halved.Flatten(out, n);
}

int QuadSegment::FlattenWithParams(FlatPoint* out, int n) const { return FlattenQuad(*this, n, FlatPointWriter{out}); }

// The template argument sizes the point buffer and must not fall below the cap that FlattenQuad
// puts on n.
int QuadSegment::HitTest(HitTestInfo& info, int n) const { return HitTestCurve<kMaxQuadSteps>(*this, info, n); }

int QuadSegment::NearestOnPolyline(HitTestInfo& info, const FlatPoint* polyline, int m) const
{
    return NearestOnFlatPolyline(info, polyline, m, [this](double t) { return PointAt(t); });
}

}  // namespace morvane
