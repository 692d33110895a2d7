#include "geometry/quadconvert.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/errors.h"

namespace morvane {

namespace {

// (round(x s), round(y s)).
IntPoint Scaled(IntPoint p, double s) { return (RealPoint(p) * s).Rounded(); }

constexpr IntPoint Times(IntPoint p, int32_t k) { return IntPoint(p.x * k, p.y * k); }
constexpr IntPoint HalfToZero(IntPoint p) { return IntPoint(p.x / 2, p.y / 2); }

// 1 when a coordinate lies beyond the range in which doubled points stay
// 32-bit values.
bool BeyondConversionRange(const CubicSegment& c)
{
    for (const IntPoint& p : {c.p0, c.p1, c.p2, c.p3})
        if (p.x >= kFlattenRange || p.x <= -kFlattenRange || p.y >= kFlattenRange || p.y <= -kFlattenRange)
            return true;
    return false;
}

}  // namespace

// ---- RealCubic ----

RealPoint RealCubic::PointAt(double t) const
{
    // The same expression as CubicSegment::PointAt, so that integer cubics
    // give the same values.
    const double mt = 1.0 - t;
    auto at = [&](double a, double b, double c, double d) {
        return mt * mt * mt * a + 3.0 * t * mt * mt * b + 3.0 * t * t * mt * c + t * t * t * d;
    };
    return RealPoint(at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y));
}

RealCubic RealCubic::SubCurve(double t0, double t1) const
{
    auto blossom = [this](double u, double v, double w) {
        const double mu = 1.0 - u, mv = 1.0 - v, mw = 1.0 - w;
        return p0 * (mu * mv * mw) + p1 * (mu * mv * w + mu * v * mw + u * mv * mw) +
               p2 * (mu * v * w + u * mv * w + u * v * mw) + p3 * (u * v * w);
    };
    return RealCubic(blossom(t0, t0, t0), blossom(t0, t0, t1), blossom(t0, t1, t1), blossom(t1, t1, t1));
}

CubicDeterminants RealCubic::Determinants() const
{
    CubicDeterminants d;
    const RealPoint a = p1 - p0, b = (p2 - p1) - (p1 - p0), e = (p3 - p2) - (p2 - p1) * 2.0 + (p1 - p0);
    d.d1 = Cross(b, e);
    d.d2 = Cross(e, a);
    d.d3 = Cross(a, b);
    return d;
}

bool QuadPieceFits(const RealCubic& c, double t0, double t1, RealPoint a, IntPoint k, RealPoint b, double limit)
{
    const RealCubic q = c.SubCurve(t0, t1);
    const RealPoint d0 = q.p0 - a;
    if (SquaredLength(d0) > limit) return false;
    const RealPoint d3 = q.p3 - b;
    if (SquaredLength(d3) > limit) return false;
    const RealPoint k2 = RealPoint(k) * 2.0;
    const RealPoint e1 = d0 + ((q.p1 - (a + k2) * (1.0 / 3.0)) - d0) * 0.75;
    if (SquaredLength(e1) > limit) return false;
    const RealPoint e2 = d3 + ((q.p2 - (b + k2) * (1.0 / 3.0)) - d3) * 0.75;
    return SquaredLength(e2) <= limit;
}

// ---- CQuadraticConverter ----

void CQuadraticConverter::StartAt(const CubicSegment& c)
{
    current_ = c.p0;
    offCurvePending_ = false;
    EmitPoint(c.p0, 1);
}

void CQuadraticConverter::EmitOnCurve(const IntPoint& p)
{
    if (p == current_) return;
    current_ = p;
    offCurvePending_ = false;
    EmitPoint(p, 1);
}

void CQuadraticConverter::EmitOffCurve(IntPoint p)
{
    offCurvePending_ = true;
    EmitPoint(p, 0);
}

void CQuadraticConverter::Convert(const CubicSegment& c)
{
    EmitOnCurve(c.p0);
    if (!BeyondConversionRange(c)) Approximate(RealCubic(c), c.p0, c.p3, 0);
    current_ = c.p3;
    offCurvePending_ = false;
    EmitPoint(c.p3, 1);
}

void CQuadraticConverter::Approximate(const RealCubic& q, IntPoint start, IntPoint end, int depth)
{
    const CubicDeterminants d = q.Determinants();
    if (d.IsStraight()) return;
    if (TryOneQuadratic(q, start, end) || TryTwoQuadratics(q, start, end)) return;
    // Odd piece counts help only where an end handle is missing.
    // The piece counts in order. Odd counts take the first control from p2
    // where the start handle is missing (or from p1 where the end handle is);
    // where neither is missing, from the start tangent as even counts do.
    const bool degenerate = d.d2 * d.d2 == 4.0 * d.d1 * d.d3;
    for (int n = 2; n <= 10; ++n) {
        const bool fromStartTangent = n % 2 != 0 && !degenerate;
        if (Pieces(q, n, start, end, true, fromStartTangent)) return;
    }
    if (depth >= kMaxSubdivision) {
        // Pieces this short are not expected to fail: emit ten unchecked.
        Pieces(q, 10, start, end, false, false);
        return;
    }
    // Ten pieces are still too far off: convert the two halves.
    const IntPoint mid = q.PointAt(0.5).Rounded();
    Approximate(q.SubCurve(0.0, 0.5), start, mid, depth + 1);
    if (offCurvePending_ || mid != current_) {
        current_ = mid;
        offCurvePending_ = false;
        EmitPoint(mid, 1);
    }
    Approximate(q.SubCurve(0.5, 1.0), mid, end, depth + 1);
}

bool CQuadraticConverter::TryOneQuadratic(const RealCubic& q, IntPoint start, IntPoint end)
{
    const RealPoint a = q.p1 - q.p0, b = q.p3 - q.p2, w = q.p2 - q.p1;
    const double e = Cross(a, b);
    if (std::fabs(e) <= 0.01) return false;  // parallel or missing tangents
    const double mu = Cross(a, w) / e + 1.0;
    const IntPoint k = (q.p3 - b * mu).Rounded();
    if (!QuadPieceFits(q, 0.0, 1.0, RealPoint(start), k, RealPoint(end), kLimit)) return false;
    EmitOffCurve(k);
    return true;
}

bool CQuadraticConverter::TryTwoQuadratics(const RealCubic& q, IntPoint start, IntPoint end)
{
    // The offsets of the integer ends from the curve's are 0 for a whole cubic.
    const IntPoint k1 = start + ((q.p1 - q.p0) * 0.7546 + (q.p0 - RealPoint(start))).Rounded();
    const IntPoint k2 = end + ((q.p2 - q.p3) * 0.7546 + (q.p3 - RealPoint(end))).Rounded();
    const RealPoint m = RealPoint(k1 + k2) * 0.5;
    if (!QuadPieceFits(q, 0.0, 0.5, RealPoint(start), k1, m, kLimit) ||
        !QuadPieceFits(q, 0.5, 1.0, m, k2, RealPoint(end), kLimit))
        return false;
    EmitOffCurve(k1);
    EmitOffCurve(k2);
    return true;
}

bool CQuadraticConverter::TryPieces(const RealCubic& q, int n, IntPoint start, IntPoint end)
{
    return Pieces(q, n, start, end, true, false);
}

bool CQuadraticConverter::Pieces(const RealCubic& q, int n, IntPoint start, IntPoint end, bool check,
                                 bool fromStartTangent)
{
    if (n < 1) return false;
    RealPoint dir;
    double phi;
    const double nd = n;
    if (n % 2 == 0 || fromStartTangent) {
        dir = q.p1;
        phi = 1.5 / nd;
    } else if (q.p0 == q.p1) {
        dir = q.p2;
        phi = 1.0 / (nd * nd * nd);
    } else if (q.p2 == q.p3) {
        dir = q.p1;
        phi = (3.0 * nd * nd - 1.0) / (2.0 * nd * nd * nd);
    } else {
        return false;
    }
    const RealPoint f0 = q.p0 + (dir - q.p0) * phi;
    const IntPoint k0 = f0.Rounded();
    if (check) {
        RealPoint a(start), f = f0;
        double tPrev = 0.0;
        IntPoint kPrev = k0;
        for (int i = 1; i < n; ++i) {
            const double t = i / nd;
            f = q.PointAt(t) * 2.0 - f;
            const IntPoint k = f.Rounded();
            const RealPoint m = RealPoint(kPrev + k) * 0.5;
            if (!QuadPieceFits(q, tPrev, t, a, kPrev, m, kLimit)) return false;
            a = m;
            tPrev = t;
            kPrev = k;
        }
        if (!QuadPieceFits(q, tPrev, 1.0, a, kPrev, RealPoint(end), kLimit)) return false;
    }
    EmitOffCurve(k0);
    RealPoint f = f0;
    for (int i = 1; i < n; ++i) {
        f = q.PointAt(i / nd) * 2.0 - f;
        EmitOffCurve(f.Rounded());
    }
    return true;
}

// ---- CubicCurveBuilder ----

void CubicCurveBuilder::FreeDeleter::operator()(IntPoint* p) const { std::free(p); }

CubicCurveBuilder::CubicCurveBuilder(CPathSink& target) : target_(target) { GrowBuffer(); }

void CubicCurveBuilder::GrowBuffer()
{
    const int32_t limit = pointLimit_ > 0 && pointLimit_ < kMaxPoints ? pointLimit_ : kMaxPoints;
    if (capacity_ >= limit) ThrowGeomError(GEOM_ERR_TOO_MANY_POINTS);
    const int32_t next = capacity_ > limit - kBufferStep ? limit : capacity_ + kBufferStep;
    void* block = std::realloc(buffer_.get(), static_cast<size_t>(next) * sizeof(IntPoint));
    if (!block) ThrowGeomError(GEOM_ERR_NO_MEMORY);  // the old buffer stays
    (void)buffer_.release();
    buffer_.reset(static_cast<IntPoint*>(block));
    capacity_ = next;
}

void CubicCurveBuilder::ShrinkBuffer()
{
    void* block = std::realloc(buffer_.get(), static_cast<size_t>(kBufferStep) * sizeof(IntPoint));
    if (!block) return;  // the larger block stays valid
    (void)buffer_.release();
    buffer_.reset(static_cast<IntPoint*>(block));
    capacity_ = kBufferStep;
}

void CubicCurveBuilder::Start(const IntPoint& p)
{
    count_ = 1;
    buffer_[0] = p;
    startPoint_ = p;
    target_.MoveTo(p);
}

void CubicCurveBuilder::AddPoint(const IntPoint& p, int onCurve)
{
    if (count_ >= capacity_) GrowBuffer();
    if (!onCurve || count_ == 0) {
        buffer_[count_++] = p;
        return;
    }
    const int32_t m = count_ - 1;
    const IntPoint s = buffer_[0];
    if (m == 0) {
        if (p != s) target_.LineTo(p);
    } else if (m == 1) {
        // The exact cubic form of the quadratic piece.
        const IntPoint k = buffer_[1];
        target_.CurveTo(CubicSegment(s, Scaled(s + k + k, 1.0 / 3.0), Scaled(k + k + p, 1.0 / 3.0), p));
    } else {
        buffer_[count_] = p;
        if (!(m == 2 ? FitTwoControls() : FitRun(m))) SplitRun(m);
    }
    count_ = 1;
    buffer_[0] = p;
}

void CubicCurveBuilder::Close()
{
    if (count_ > 1) AddPoint(startPoint_, 1);
    target_.ClosePath();
    if (capacity_ > kBufferStep) ShrinkBuffer();
}

bool CubicCurveBuilder::FitsRun(const CubicSegment& c, int32_t m, double limit) const
{
    const RealCubic rc(c);
    const IntPoint* k = buffer_.get();  // k[i] is the i-th control
    RealPoint a(c.p0);
    double tPrev = 0.0;
    for (int32_t i = 1; i < m; ++i) {
        const double t = static_cast<double>(i) / m;
        const RealPoint mid = RealPoint(k[i] + k[i + 1]) * 0.5;
        if (!QuadPieceFits(rc, tPrev, t, a, k[i], mid, limit)) return false;
        a = mid;
        tPrev = t;
    }
    return QuadPieceFits(rc, tPrev, 1.0, a, k[m], RealPoint(c.p3), limit);
}

bool CubicCurveBuilder::FitTwoControls()
{
    const IntPoint s = buffer_[0], k1 = buffer_[1], k2 = buffer_[2], p = buffer_[3];
    const CubicSegment c(s, s + Scaled(k1 - s, 4.0 / 3.0), p + Scaled(k2 - p, 4.0 / 3.0), p);
    const RealCubic rc(c);
    const RealPoint mid = RealPoint(k1 + k2) * 0.5;
    if (!QuadPieceFits(rc, 0.0, 0.5, RealPoint(s), k1, mid, kLimit) ||
        !QuadPieceFits(rc, 0.5, 1.0, mid, k2, RealPoint(p), kLimit))
        return false;
    target_.CurveTo(c);
    return true;
}

bool CubicCurveBuilder::FitRun(int32_t m)
{
    const IntPoint* k = buffer_.get();
    const IntPoint s = k[0], p = k[m + 1];
    const double n = static_cast<double>(m) * m;
    const double alpha = (10.0 * n - 25.0) * n + 10.0, beta = (4.0 * n + 4.0) * n - 10.0;
    const double gamma = (3.0 * n + 3.0) * n + 10.0, eps = 210.0 * n / (n - 1.0);
    auto weight = [m](int32_t i) { return static_cast<double>(i) * i * (m - i); };
    RealPoint sum1, sum2;
    for (int32_t i = 1; i <= m; ++i) {
        const double f = weight(i) + weight(i - 1);
        sum1 += RealPoint(k[m + 1 - i]) * f;
        sum2 += RealPoint(k[i]) * f;
    }
    const RealPoint rs(s), rp(p);
    const RealPoint v1 = sum1 * eps - (rs * alpha + rp * beta);
    const RealPoint v2 = sum2 * eps - (rs * beta + rp * alpha);
    const double b3 = 3.0 * beta, g3 = 3.0 * gamma;

    // Along the end tangents; the integer dot products in 64 bits.
    auto idot = [](IntPoint u, IntPoint v) {
        return static_cast<double>(int64_t{u.x} * v.x + int64_t{u.y} * v.y);
    };
    const IntPoint d1 = k[1] - s, d2 = k[m] - p;
    const double r1 = Dot(RealPoint(d1), v1) - b3 * idot(d1, s) - g3 * idot(d1, p);
    const double r2 = Dot(RealPoint(d2), v2) - g3 * idot(d2, s) - b3 * idot(d2, p);
    const double a11 = b3 * idot(d1, d1), a12 = g3 * idot(d1, d2), a22 = b3 * idot(d2, d2);
    const double det = a11 * a22 - a12 * a12;
    if (std::fabs(det) >= 0.01) {
        const double l1 = (a22 * r1 - a12 * r2) / det, l2 = (a11 * r2 - a12 * r1) / det;
        const CubicSegment c(s, s + Scaled(d1, l1), p + Scaled(d2, l2), p);
        if (FitsRun(c, m)) {
            target_.CurveTo(c);
            return true;
        }
    }
    // Both controls free.
    const double den = b3 * b3 - g3 * g3;
    const CubicSegment c(s, ((v1 * b3 - v2 * g3) / den).Rounded(), ((v2 * b3 - v1 * g3) / den).Rounded(), p);
    if (!FitsRun(c, m)) return false;
    target_.CurveTo(c);
    return true;
}

void CubicCurveBuilder::SplitRun(int32_t m)
{
    // The run S, K1 .. Km, P, kept aside: the halves reuse the buffer.
    const size_t base = splitRuns_.size();
    splitRuns_.insert(splitRuns_.end(), buffer_.get(), buffer_.get() + m + 2);
    struct Pop {
        std::vector<IntPoint>& runs;
        size_t base;
        ~Pop() { runs.resize(base); }
    } pop{splitRuns_, base};
    // The nested splits may move the storage: index it afresh each time.
    auto run = [this, base](int32_t i) { return splitRuns_[base + static_cast<size_t>(i)]; };
    const IntPoint s = run(0), p = run(m + 1);
    {
        // A merge fit of the quadratic pieces raised to cubics, in coordinates
        // times 6 so that the raising stays exact.
        CubicMergeFit& fit = mergeFit_;
        IntPoint previousEnd = Times(s, 6);
        fit.Start(previousEnd);
        for (int32_t i = 1; i <= m; ++i) {
            const IntPoint e = run(i);
            const IntPoint g = i == 1 ? Times(s, 2) - run(1) : run(i - 1);
            const IntPoint f = i == m ? Times(p, 2) - run(m) : run(i + 1);
            const CubicSegment piece(previousEnd, g + Times(e, 5), f + Times(e, 5), Times(e + f, 3));
            fit.AddCubic(piece);
            previousEnd = piece.p3;
        }
        // The refinement stops once the curve passes the run's test, or when
        // it is still far off: 256 times the tolerance after the first
        // solution, 64 times after one round, 4 times from the second on.
        // Hardly a curve that misses by more is ever refined into one that
        // passes, and a run whose curve fails is split into halves that each
        // pass the same test. Either way the test below decides.
        struct Stop {
            const CubicCurveBuilder* builder;
            IntPoint s, p;
            int32_t m;
            CubicSegment Unscaled(const CubicSegment& o) const
            {
                return CubicSegment(s, s + Scaled(o.p1 - o.p0, 1.0 / 6.0), p + Scaled(o.p2 - o.p3, 1.0 / 6.0), p);
            }
            static bool Test(const void* context, const CubicSegment& o, int round)
            {
                const Stop& a = *static_cast<const Stop*>(context);
                const CubicSegment c = a.Unscaled(o);
                const double far = kLimit * (round >= 2 ? 4.0 : round == 1 ? 64.0 : 256.0);
                return !a.builder->FitsRun(c, a.m, far) || a.builder->FitsRun(c, a.m);
            }
        };
        const Stop stop{this, s, p, m};
        const CubicSegment c = stop.Unscaled(fit.Fit(run(1) - s, run(m) - p, 7, &Stop::Test, &stop));
        if (FitsRun(c, m)) {
            target_.CurveTo(c);
            return;
        }
    }
    // Cut the run at an on-curve point between two controls; each half has
    // fewer controls, so the recursion ends.
    const int32_t h = (m + 2) / 2;
    const IntPoint x = HalfToZero(run(h - 1) + run(h));
    count_ = 1;
    buffer_[0] = s;
    for (int32_t i = 1; i < h; ++i) AddPoint(run(i), 0);
    AddPoint(x, 1);
    for (int32_t i = h; i <= m; ++i) AddPoint(run(i), 0);
    AddPoint(p, 1);
}

}  // namespace morvane
