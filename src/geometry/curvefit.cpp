/*
 * Replaces a path of lines and cubics by one cubic that minimises the squared distance weighted by
 * t(1 - t), where t is at first the share of the path's length. Each added piece goes into five
 * moment sums, and solving turns these and the two end points into the handles. The polyline fit
 * keeps two more sums of |P|^2, which give the error of the rounded result. The merge fit also
 * stores each cubic's moments in a pool, so that Fit can add the pieces again at better
 * parameters. A run begins with Start, and Fit uses up the stored pieces.
 */
#include "geometry/curvefit.h"

#include <cmath>

#include "model/errors.h"

namespace morvane {

namespace {

// The table must reach 9!, because BernsteinMoment takes (m + 4)! with m up to 5.
constexpr double kFactorial[10] = {1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880};
constexpr double kBinomial3[4] = {1, 3, 3, 1};

constexpr double Binomial(int n, int k) { return kFactorial[n] / (kFactorial[k] * kFactorial[n - k]); }

// The integral over [0, 1] of u^m B_j(u) du for the cubic Bernstein
// polynomial B_j: C(3, j) (m + j)! (3 - j)! / (m + 4)!.
constexpr double BernsteinMoment(int m, int j) { return kBinomial3[j] * kFactorial[m + j] * kFactorial[3 - j] / kFactorial[m + 4]; }

}  // namespace

// ---- LeastSquaresCubicFit ----

void LeastSquaresCubicFit::Start(RealPoint p)
{
    start_ = p;
    current_ = p;
    length_ = 0.0;
    for (RealPoint& m : moments_) m.Clear();
}

void LeastSquaresCubicFit::AddLine(RealPoint q)
{
    AddLineAt(length_ + std::sqrt(SquaredLength(q - current_)), q);
}

void LeastSquaresCubicFit::AddLineAt(double s1, RealPoint q)
{
    const RealPoint a = current_;
    const double s0 = length_, d = s1 - s0;
    // For k = 1, u and v weigh the two ends in 6 times the integral of s P(s). From (0, 0) to (10,
    // 0) with s0 = 0 and s1 = 10, v = 10 * 20 = 200, so the moment gains (2000, 0), six times the
    // integral of s^2.
    double e = s0 * d, f = d * (s0 + s1), u = d * (2.0 * s0 + s1), v = d * (s0 + 2.0 * s1);
    moments_[0] += a * u + q * v;
    for (int k = 1; k < 5; ++k) {
        // Each pass raises the power of s by one: e becomes d s0^k and f becomes d times the sum
        // of all s0^i s1^(k - i). The order matters, since f needs the new e, and u and v need the
        // new f.
        e = s0 * e;
        f = s1 * f + e;
        u = s0 * u + f;
        v = s1 * v + f;
        moments_[k] += a * u + q * v;
    }
    length_ = s1;
    current_ = q;
}

void LeastSquaresCubicFit::AddCubic(const CubicSegment& c) { AddCubicAt(length_ + c.ArcLength(20), c); }

LeastSquaresCubicFit::CubicMoments LeastSquaresCubicFit::MomentsOf(const CubicSegment& c)
{
    const RealPoint p[4] = {RealPoint(c.p0), RealPoint(c.p1), RealPoint(c.p2), RealPoint(c.p3)};
    CubicMoments moments;
    // For m = 0 all four weights are 6 / 24 = 1/4, so w[0] is the mean of the control points.
    for (int m = 0; m <= 5; ++m)
        for (int j = 0; j < 4; ++j) moments.w[m] += p[j] * BernsteinMoment(m, j);
    moments.end = p[3];
    return moments;
}

void LeastSquaresCubicFit::AddCubicAt(double s1, const CubicSegment& c) { AddCubicAt(s1, MomentsOf(c)); }

void LeastSquaresCubicFit::AddCubicAt(double s1, const CubicMoments& c)
{
    // With s = s0 + d u: (k + 1)(k + 2) d * sum over m of C(k, m) s0^(k - m)
    // d^m W_m, where W_m is the integral of u^m c(u) du.
    const double s0 = length_, d = s1 - s0;
    const RealPoint* w = c.w;
    // Power 0 is 1 even when s0 is 0, so a piece at the start of the path keeps just its m = k
    // term.
    double s0Power[6] = {1.0}, dPower[6] = {1.0};
    for (int k = 1; k <= 5; ++k) {
        s0Power[k] = s0Power[k - 1] * s0;
        dPower[k] = dPower[k - 1] * d;
    }
    for (int k = 1; k <= 5; ++k) {
        RealPoint sum;
        for (int m = 0; m <= k; ++m) sum += w[m] * (Binomial(k, m) * s0Power[k - m] * dPower[m]);
        moments_[k - 1] += sum * ((k + 1) * (k + 2) * d);
    }
    length_ = s1;
    current_ = c.end;
}

RealPoint LeastSquaresCubicFit::NormalisedMoment(int k) const
{
    if (length_ == 0.0) return RealPoint();
    // The merge fit's refinement runs at length 1, where pow gives 1 exactly.
    if (length_ == 1.0) return moments_[k - 1];
    return moments_[k - 1] / std::pow(length_, k + 1);
}

void LeastSquaresCubicFit::SolveHandles(const IntPoint& t1, const IntPoint& t2)
{
    a1_.Clear();
    a2_.Clear();
    if (length_ == 0.0) return;
    const RealPoint n2 = NormalisedMoment(2), n3 = NormalisedMoment(3), n4 = NormalisedMoment(4),
                    n5 = NormalisedMoment(5);
    // Setting the derivatives of the weighted distance to zero gives 15 a1 + 12 a2 = r1 and 12 a1
    // + 15 a2 = r2. For a line from (0, 0) to (10, 0), N2 to N5 have x = 30, 40, 50, 60, so r1.x =
    // 10 and r2.x = -10, and the free handles are 90 / 27 = 3.33 and -3.33, a third of the line
    // each.
    const RealPoint r1 = n2 * 210.0 - n3 * 378.0 + n4 * 252.0 - n5 * 60.0 - start_ * 25.0 - current_ * 17.0;
    const RealPoint r2 = n3 * 126.0 - n4 * 168.0 + n5 * 60.0 - start_ * 17.0 - current_ * 25.0;
    const RealPoint d1(t1), d2(t2);
    const bool free1 = t1.x == 0 && t1.y == 0, free2 = t2.x == 0 && t2.y == 0;
    if (free1 && free2) {
        a1_ = (r1 * 5.0 - r2 * 4.0) / 27.0;
        a2_ = (r2 * 5.0 - r1 * 4.0) / 27.0;
    } else if (free2) {
        // Eliminating the free a2 leaves one equation for alpha along d1. The branch is reached
        // only with d1 non-zero, so the division is defined.
        const double alpha = (15.0 * Dot(d1, r1) - 12.0 * Dot(d1, r2)) / (81.0 * SquaredLength(d1));
        a1_ = d1 * alpha;
        a2_ = (r2 - a1_ * 12.0) / 15.0;
    } else if (free1) {
        const double beta = (15.0 * Dot(d2, r2) - 12.0 * Dot(d2, r1)) / (81.0 * SquaredLength(d2));
        a2_ = d2 * beta;
        a1_ = (r1 - a2_ * 12.0) / 15.0;
    } else {
        const double l1 = SquaredLength(d1), l2 = SquaredLength(d2), c12 = Dot(d1, d2);
        // c12^2 is at most l1 * l2, so den is at least 81 * l1 * l2 and stays positive even for
        // parallel directions.
        const double den = 225.0 * l1 * l2 - 144.0 * c12 * c12;
        const double alpha = (15.0 * l2 * Dot(d1, r1) - 12.0 * c12 * Dot(d2, r2)) / den;
        const double beta = (15.0 * l1 * Dot(d2, r2) - 12.0 * c12 * Dot(d1, r1)) / den;
        a1_ = d1 * alpha;
        a2_ = d2 * beta;
    }
}

CubicSegment LeastSquaresCubicFit::Solve(const IntPoint& t1, const IntPoint& t2)
{
    SolveHandles(t1, t2);
    // The handles are rounded on their own and added to the rounded ends, so a zero handle puts
    // its control point exactly on the end point.
    const IntPoint p0 = start_.Rounded(), p3 = current_.Rounded();
    return CubicSegment(p0, p0 + a1_.Rounded(), p3 + a2_.Rounded(), p3);
}

// ---- PolylineCubicFit ----

void PolylineCubicFit::Start(RealPoint p)
{
    fit_.Start(p);
    sa_ = sb_ = 0.0;
}

void PolylineCubicFit::AddPoint(RealPoint q)
{
    // |P|^2 = alpha + beta u + gamma u^2 along the piece, s = s0 + d u.
    const RealPoint a = fit_.CurrentPoint(), ab = q - a;
    // The old length and current point must be read before AddLine, which moves both on.
    const double s0 = fit_.Length();
    fit_.AddLine(q);
    const double d = fit_.Length() - s0;
    const double alpha = SquaredLength(a), beta = 2.0 * Dot(a, ab), gamma = SquaredLength(ab);
    const double i0 = alpha + beta / 2.0 + gamma / 3.0;  // integral of |P|^2 du
    const double i1 = alpha / 2.0 + beta / 3.0 + gamma / 4.0;  // of u |P|^2
    const double i2 = alpha / 3.0 + beta / 4.0 + gamma / 5.0;  // of u^2 |P|^2
    sa_ += 5040.0 * d * (s0 * i0 + d * i1);
    sb_ += 5040.0 * d * (s0 * s0 * i0 + 2.0 * s0 * d * i1 + d * d * i2);
}

CubicSegment PolylineCubicFit::Solve(const IntPoint& t1, const IntPoint& t2)
{
    const double len = fit_.Length();
    fittedLength_ = len;
    // Without length there is no parameter range, and the divisions by len below would fail.
    if (len == 0.0) {
        error_ = 0.0;
        const IntPoint p0 = fit_.StartPoint().Rounded(), p3 = fit_.CurrentPoint().Rounded();
        return CubicSegment(p0, p0, p3, p3);
    }
    const CubicSegment c = fit_.Solve(t1, t2);
    const RealPoint cp[4] = {RealPoint(c.p0), RealPoint(c.p1), RealPoint(c.p2), RealPoint(c.p3)};

    // 5040 * integral of t(1 - t)|P|^2.
    const double pp = (sa_ - sb_ / len) / (len * len);
    // 5040 * integral of t(1 - t) C.P: t(1 - t) B_j(t) expanded in powers of t,
    // each power integrated against P through the normalised moments.
    double cross = 0.0;
    // t(1 - t) B_j(t) is C(3, j) t^(j + 1) (1 - t)^(4 - j), so k runs from j + 1 to 5. Dividing by
    // (k + 1)(k + 2) takes out the factor that the moments carry.
    for (int j = 0; j < 4; ++j) {
        RealPoint sum;
        for (int r = 0; r <= 4 - j; ++r) {
            const int k = j + 1 + r;
            const double coeff = Binomial(4 - j, r) * ((r % 2 != 0) ? -1.0 : 1.0) / ((k + 1) * (k + 2));
            sum += fit_.NormalisedMoment(k) * coeff;
        }
        cross += kBinomial3[j] * Dot(cp[j], sum);
    }
    cross *= 5040.0;
    // 5040 * integral of t(1 - t)|C|^2, exact for the control points.
    double cc = 0.0;
    // The integral of t^(i + j + 1) (1 - t)^(7 - i - j) is (i + j + 1)! (7 - i - j)! / 9!, and
    // 5040 / 9! = 1 / 72.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cc += Dot(cp[i], cp[j]) * kBinomial3[i] * kBinomial3[j] * kFactorial[i + j + 1] * kFactorial[7 - i - j] / 72.0;
    error_ = cc - 2.0 * cross + pp;
    return c;
}

// ---- CubicMergeFit ----

// A piece kept by the merge fit in its pool: AddTo adds it to a fit as a piece
// that ends at parameter s. Pieces are never freed one by one.
struct FitPiece {
    virtual void AddTo(LeastSquaresCubicFit& fit) const = 0;
    virtual IntPoint EndPoint() const = 0;

    FitPiece* next = nullptr;
    // Parameter at the piece's end: the accumulated length while pieces are added, then a value on
    // the unit range during refinement.
    double s = 0.0;

protected:
    FitPiece() = default;
    // Protected, so that a piece cannot be deleted through a base pointer; its memory belongs to
    // the pool.
    ~FitPiece() = default;
};

namespace {

// Keeps the cubic's moments, which every refinement round adds again.
struct CubicFitPiece final : FitPiece {
    CubicFitPiece(const LeastSquaresCubicFit::CubicMoments& m, IntPoint p3) : moments(m), end(p3) {}
    void AddTo(LeastSquaresCubicFit& fit) const override { fit.AddCubicAt(s, moments); }
    IntPoint EndPoint() const override { return end; }

    LeastSquaresCubicFit::CubicMoments moments;
    IntPoint end;
};

}  // namespace

void CubicMergeFit::Start(RealPoint p)
{
    fit_.Start(p);
    pool_.FreeAllBlocks();
    first_ = nullptr;
    tail_ = &first_;
}

void CubicMergeFit::DropPieces()
{
    first_ = nullptr;
    tail_ = nullptr;
    pool_.FreeAllBlocks();
}

void CubicMergeFit::AddCubic(const CubicSegment& c)
{
    // As fit_.AddCubic(c), with the moments kept for the refinement.
    const LeastSquaresCubicFit::CubicMoments moments = LeastSquaresCubicFit::MomentsOf(c);
    fit_.AddCubicAt(fit_.Length() + c.ArcLength(20), moments);
    if (tail_ == nullptr) return;
    try {
        CubicFitPiece* piece = pool_.New<CubicFitPiece>(moments, c.p3);
        // fit_ already includes this cubic, so its length is the parameter at the piece's end.
        piece->s = fit_.Length();
        *tail_ = piece;
        tail_ = &piece->next;
    } catch (const GeomError&) {
        DropPieces();  // the sums already hold the piece: go on without refinement
    }
}

CubicSegment CubicMergeFit::Fit(const IntPoint& t1, const IntPoint& t2, int rounds, StopFn stop,
                                 const void* context)
{
    roundsRun_ = 0;
    CubicSegment c = fit_.Solve(t1, t2);
    if (tail_ == nullptr) return c;
    const double len = fit_.Length();
    // A single piece has nothing to refine, since the last piece is pinned to end at 1.
    if (len > 0.0 && rounds > 0 && first_ != nullptr && first_->next != nullptr &&
        (stop == nullptr || !stop(context, c, 0))) {
        // Lengths become shares of the whole: ends at 30 and 100 turn into 0.3 and 1.
        for (FitPiece* p = first_; p != nullptr; p = p->next) p->s /= len;
        const RealPoint start = fit_.StartPoint();
        for (int round = 0; round < rounds; ++round) {
            // Slot 0 holds the start point and the flattened points follow, so the last index
            // equals the count. The step value there stands for t = 1 and becomes the scale.
            polyline_[0] = FlatPoint{c.p0.x, c.p0.y, 0};
            polylineCount_ = c.FlattenWithParams(polyline_ + 1, kMaxCubicSteps);
            if (polylineCount_ < 1) break;
            sigma_ = polyline_[polylineCount_].step;
            ++roundsRun_;

            const RealPoint q0(c.p0), q1(c.p1), q2(c.p2), q3(c.p3);
            c0_ = q0;
            c1_ = (q1 - q0) * 3.0;
            c2_ = (q2 - q1 * 2.0 + q0) * 3.0;
            c3_ = q3 - q2 * 3.0 + q1 * 3.0 - q0;

            fit_.Start(start);
            for (FitPiece* p = first_; p != nullptr; p = p->next) {
                // Pinning the last end to 1 makes the refitted path's length exactly 1.
                p->s = p->next != nullptr ? NearestParameter(p->EndPoint(), p->s) : 1.0;
                p->AddTo(fit_);
            }
            const CubicSegment next = fit_.Solve(t1, t2);
            // The end points come from the same path ends in every round, so only the inner
            // control points can differ.
            if (next.p1 == c.p1 && next.p2 == c.p2) break;
            c.p1 = next.p1;
            c.p2 = next.p2;
            if (stop != nullptr && stop(context, c, roundsRun_)) break;
        }
    }
    // After a refinement fit_ runs over the unit range instead of real lengths, so further cubics
    // need a new Start first.
    DropPieces();
    return c;
}

double CubicMergeFit::NearestParameter(IntPoint q, double previous) const
{
    const FlatPoint* poly = polyline_;
    const RealPoint query(q);
    double bestD = SquaredLength(query - RealPoint(poly[0].x, poly[0].y)), bestT = 0.0;
    for (int k = 1; k <= polylineCount_; ++k) {
        const RealPoint a(poly[k - 1].x, poly[k - 1].y), b(poly[k].x, poly[k].y);
        const RealPoint v = b - a, u = query - a;
        const double bb = Dot(u, v);
        // The query projects at or before a, and an earlier candidate is already at least as near.
        // This also skips zero-length segments, so w is positive below.
        if (bb <= 0.0) continue;
        const double w = SquaredLength(v);
        double d, t;
        // The foot of the perpendicular lies inside the segment, and t is interpolated between the
        // step values: steps 2 and 4 with scale 8 and the foot halfway give 3 / 8.
        if (w > bb) {
            const double cr = Cross(u, v);
            d = cr * cr / w;
            t = (poly[k - 1].step + (poly[k].step - poly[k - 1].step) * bb / w) / sigma_;
        } else {
            d = SquaredLength(query - b);
            t = poly[k].step / sigma_;
        }
        // Where two parts of the curve are equally near, as at a self-crossing, the tie rule keeps
        // the piece end on the part it was on.
        if (d < bestD || (d == bestD && std::fabs(t - previous) < std::fabs(bestT - previous))) {
            bestD = d;
            bestT = t;
        }
    }
    return RefineParameter(q, bestT);
}

double CubicMergeFit::RefineParameter(IntPoint q, double t) const
{
    const RealPoint query(q);
    auto at = [this](double u) { return c0_ + c1_ * u + c2_ * (u * u) + c3_ * (u * u * u); };
    const RealPoint d = at(t) - query;
    const RealPoint d1 = c1_ + c2_ * (2.0 * t) + c3_ * (3.0 * t * t);
    const RealPoint d2 = c2_ * 2.0 + c3_ * (6.0 * t);
    // This is the derivative of Dot(d, d1), which is zero at the nearest point. With the curve
    // (30u, 0), the query (12, 0) and t = 0.5, the step is 90 / 900, giving 0.4.
    const double den = SquaredLength(d1) + Dot(d, d2);
    if (den == 0.0) return t;
    const double next = t - Dot(d, d1) / den;
    if (next < 0.0 || next > 1.0) return t;
    // Newton's step can also head for a farthest point, so the new parameter is taken only if it
    // is no farther from the query.
    return SquaredLength(at(next) - query) <= SquaredLength(d) ? next : t;
}

}  // namespace morvane
