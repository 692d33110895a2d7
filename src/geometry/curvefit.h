#pragma once
// Least-squares cubic fitting: one cubic Bezier with the same end points
// replaces a path (a run of straight and cubic pieces, or a polyline). The
// path is parametrised by normalised accumulated length, and the two inner
// control points minimise the weighted squared distance between the cubic and
// the path, optionally with the direction of either handle fixed.
//
// The fits keep ten moment sums, never the path itself: adding a piece and
// solving cost a constant amount of arithmetic.

#include <cstdint>

#include "geometry/blockpool.h"
#include "geometry/segments.h"

namespace morvane {

class LeastSquaresCubicFit {
public:
    // P0 := p, current point := p, length 0, moments 0 (the handles are kept).
    void Start(RealPoint p);
    // A straight piece from the current point to q, parametrised by its length.
    void AddLine(RealPoint q);
    // A straight piece from the current point (at the current length) to q at
    // parameter s1.
    void AddLineAt(double s1, RealPoint q);
    // A cubic piece, parametrised by its length (Simpson's rule, 20 intervals).
    void AddCubic(const CubicSegment& c);
    // A cubic piece parametrised linearly over [length, s1]. c.p0 is taken to
    // join the current point.
    void AddCubicAt(double s1, const CubicSegment& c);

    // What AddCubicAt needs of a cubic c: W_m, the integral over [0, 1] of
    // u^m c(u) du (m = 0 .. 5), and the end point. A caller that adds the same
    // cubic again and again keeps these instead of the cubic.
    struct CubicMoments {
        RealPoint w[6];
        RealPoint end;
    };
    static CubicMoments MomentsOf(const CubicSegment& c);
    void AddCubicAt(double s1, const CubicMoments& c);

    // Computes the handles. t1 is the required direction of the start handle,
    // t2 that of the end handle (from the end point towards the second
    // control); (0, 0) leaves a handle free. Only the direction line is kept:
    // a handle may point against its given direction.
    void SolveHandles(const IntPoint& t1, const IntPoint& t2);
    // SolveHandles, then the rounded cubic (P0, P0 + a1, P3 + a2, P3).
    CubicSegment Solve(const IntPoint& t1, const IntPoint& t2);

    double Length() const { return length_; }
    RealPoint StartPoint() const { return start_; }
    RealPoint CurrentPoint() const { return current_; }
    RealPoint StartHandle() const { return a1_; }
    RealPoint EndHandle() const { return a2_; }
    // Mk = (k + 1)(k + 2) * integral of s^k P(s) ds over the path, k = 1 .. 5.
    RealPoint Moment(int k) const { return moments_[k - 1]; }
    // The moments normalised to the unit parameter range:
    // Nk = Mk / L^(k + 1) (k = 1 .. 5); zero when the length is 0.
    RealPoint NormalisedMoment(int k) const;

private:
    double length_ = 0.0;
    RealPoint start_;
    RealPoint a1_;
    RealPoint a2_;
    RealPoint current_;
    RealPoint moments_[5];
};

// A least-squares fit of a polyline that also reports the weighted error of
// its rounded result.
class PolylineCubicFit {
public:
    void Start(RealPoint p);
    void AddPoint(RealPoint q);
    // The rounded fit; also sets Error() and FittedLength().
    CubicSegment Solve(const IntPoint& t1, const IntPoint& t2);

    // 5040 * integral over [0, 1] of t(1 - t)|C(t) - P(t)|^2 dt for the last
    // solved (rounded) cubic C and the polyline P at normalised length.
    double Error() const { return error_; }
    double FittedLength() const { return fittedLength_; }
    const LeastSquaresCubicFit& Fit() const { return fit_; }

private:
    LeastSquaresCubicFit fit_;
    double error_ = 0.0;
    double fittedLength_ = 0.0;
    double sa_ = 0.0;  // 5040 * integral of s |P(s)|^2 ds
    double sb_ = 0.0;  // 5040 * integral of s^2 |P(s)|^2 ds
};

struct FitPiece;

// A least-squares fit of a run of cubics that keeps the pieces, so that it can
// refine the result by re-parametrising the pieces against the fitted curve.
// The pieces live in the fit's own pool. When the pool fails, the pieces are
// dropped and the fit goes on without refinement.
class CubicMergeFit {
public:
    CubicMergeFit() = default;
    CubicMergeFit(const CubicMergeFit&) = delete;
    CubicMergeFit& operator=(const CubicMergeFit&) = delete;

    // Starts the fit at p, empties the pool and keeps pieces again.
    void Start(RealPoint p);
    void Start(IntPoint p) { Start(RealPoint(p)); }
    void AddCubic(const CubicSegment& c);
    // Asked about the first solution (round 0) and after every round that
    // changed the curve; true ends the refinement with that curve.
    using StopFn = bool (*)(const void* context, const CubicSegment& c, int round);

    // The fit refined by up to the given number of re-parametrisation rounds,
    // or until stop (when given) ends it.
    // Afterwards the pool is empty and pieces are no longer kept until the
    // next Start.
    CubicSegment Fit(const IntPoint& t1, const IntPoint& t2, int rounds, StopFn stop = nullptr,
                     const void* context = nullptr);

    // Whether pieces are being kept (false after a pool failure or a Fit).
    bool KeepsPieces() const { return tail_ != nullptr; }
    // The refinement rounds the last Fit ran (those that changed the curve
    // and the one that found no change).
    int RoundsRun() const { return roundsRun_; }
    BlockPool& Pool() { return pool_; }

private:
    // The two steps of re-parametrisation: the parameter of the flattened
    // current curve nearest to q (ties go to the one nearer previous), then
    // one Newton step on it.
    double NearestParameter(IntPoint q, double previous) const;
    double RefineParameter(IntPoint q, double t) const;
    void DropPieces();

    LeastSquaresCubicFit fit_;
    BlockPool pool_;
    FitPiece* first_ = nullptr;
    FitPiece** tail_ = &first_;
    int roundsRun_ = 0;

    // The running refinement's current curve: its power form and its
    // flattened polyline q0 .. qm with the scale of the step values.
    RealPoint c0_, c1_, c2_, c3_;
    FlatPoint polyline_[kMaxCubicSteps + 1];
    int polylineCount_ = 0;
    double sigma_ = 1.0;
};

}  // namespace morvane
