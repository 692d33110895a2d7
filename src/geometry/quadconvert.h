#pragma once
// The two converters between the curve kinds. CQuadraticConverter
// approximates a cubic by quadratic pieces and hands them on as a stream of
// points marked on- or off-curve (between two consecutive off-curve points
// the on-curve point at their midpoint is implied). CubicCurveBuilder goes
// the other way: it takes such a point list one point at a time and sends
// lines and cubics to a path sink.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/curvefit.h"
#include "geometry/pathsink.h"
#include "geometry/segments.h"

namespace morvane {

// A cubic with double-precision control points.
struct RealCubic {
    RealPoint p0, p1, p2, p3;

    constexpr RealCubic() = default;
    constexpr RealCubic(RealPoint a, RealPoint b, RealPoint c, RealPoint d) : p0(a), p1(b), p2(c), p3(d) {}
    constexpr explicit RealCubic(const CubicSegment& c)
        : p0(RealPoint(c.p0)), p1(RealPoint(c.p1)), p2(RealPoint(c.p2)), p3(RealPoint(c.p3))
    {
    }

    RealPoint PointAt(double t) const;
    // The exact part of the curve between t0 and t1 (by blossoms).
    RealCubic SubCurve(double t0, double t1) const;
    // The collinearity determinants (as CubicDeterminants computes them).
    CubicDeterminants Determinants() const;
};

// Whether the quadratic piece from a through control k to b stays close to
// the part t0 .. t1 of the cubic c: the ends and the raised controls may be
// off by at most sqrt(limit) units.
bool QuadPieceFits(const RealCubic& c, double t0, double t1, RealPoint a, IntPoint k, RealPoint b, double limit);

class CQuadraticConverter {
public:
    CQuadraticConverter() = default;
    CQuadraticConverter(const CQuadraticConverter&) = delete;
    CQuadraticConverter& operator=(const CQuadraticConverter&) = delete;
    virtual ~CQuadraticConverter() = default;

    // Receives the produced points.
    virtual void EmitPoint(const IntPoint& p, int onCurve) = 0;

    // Current point := c.p0, then c.p0 is emitted on-curve.
    void StartAt(const CubicSegment& c);
    // Emits p on-curve when it differs from the current point.
    void EmitOnCurve(const IntPoint& p);
    // Emits the approximation of c: c.p0 on-curve when it differs from the
    // current point, then the off-curve points (and, where the cubic had to
    // be subdivided, the on-curve points between the parts), then c.p3
    // on-curve. Every piece stays within the check of QuadPieceFits (limit
    // 2). A straight cubic, or one with a coordinate of 2^29 or more, becomes
    // its end point alone.
    void Convert(const CubicSegment& c);

    IntPoint CurrentPoint() const { return current_; }

    // The trials of Convert on the cubic q, whose pieces must start at the
    // integer point start and end at end. Each emits its off-curve points
    // and returns true when all of its pieces pass the check.
    bool TryOneQuadratic(const RealCubic& q, IntPoint start, IntPoint end);
    bool TryTwoQuadratics(const RealCubic& q, IntPoint start, IntPoint end);
    // n pieces at the parameters i / n (the direction of the first control
    // from p1 for even n; for odd n only when an end handle is missing).
    bool TryPieces(const RealCubic& q, int n, IntPoint start, IntPoint end);

    // How often a cubic is halved at most before its pieces are emitted
    // without the check.
    static constexpr int kMaxSubdivision = 8;
    static constexpr double kLimit = 2.0;

protected:
    IntPoint current_;

private:
    void EmitOffCurve(IntPoint p);
    // TryPieces; fromStartTangent takes the first control from the start
    // tangent (p1, 1.5 / n) whatever n is; check false emits untested.
    bool Pieces(const RealCubic& q, int n, IntPoint start, IntPoint end, bool check, bool fromStartTangent);
    // Emits the points strictly between start and end.
    void Approximate(const RealCubic& q, IntPoint start, IntPoint end, int depth);

    bool offCurvePending_ = false;  // an off-curve point went out since the last on-curve one
};

class CubicCurveBuilder {
public:
    explicit CubicCurveBuilder(CPathSink& target);
    CubicCurveBuilder(const CubicCurveBuilder&) = delete;
    CubicCurveBuilder& operator=(const CubicCurveBuilder&) = delete;

    // Opens a contour at p: MoveTo(p) on the target.
    void Start(const IntPoint& p);
    // Adds the next point of the list. An on-curve point ends the run of
    // off-curve points before it: the run goes out as a line, one cubic or
    // several cubics.
    void AddPoint(const IntPoint& p, int onCurve);
    // Ends the contour: pending off-curve points close on the start point,
    // then ClosePath. A grown buffer goes back to its first size.
    void Close();

    int32_t Capacity() const { return capacity_; }
    // Points of the current run (its on-curve start and its off-curve points).
    int32_t Count() const { return count_; }

    static constexpr int32_t kBufferStep = 256;
    static constexpr int32_t kMaxPoints = 536870911;
    static constexpr double kLimit = 3.0;

    // Caps the capacity below kMaxPoints (0: no cap); for tests of the limit.
    void SetPointLimit(int32_t points) { pointLimit_ = points; }

private:
    struct FreeDeleter {
        void operator()(IntPoint* p) const;
    };

    // Grows the buffer by kBufferStep points; throws
    // GeomError(GEOM_ERR_TOO_MANY_POINTS) at the limit and
    // GeomError(GEOM_ERR_NO_MEMORY) when the heap refuses (the buffer is kept).
    void GrowBuffer();
    void ShrinkBuffer();

    // The run buffer_[0] (start), buffer_[1 .. m] (controls), buffer_[m + 1] (end),
    // checked against the tolerance or a looser limit.
    bool FitsRun(const CubicSegment& c, int32_t m, double limit = kLimit) const;
    bool FitTwoControls();
    bool FitRun(int32_t m);
    void SplitRun(int32_t m);

    IntPoint startPoint_;
    CPathSink& target_;
    std::unique_ptr<IntPoint[], FreeDeleter> buffer_;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t pointLimit_ = 0;
    // The runs SplitRun is cutting, outermost first: the halves of a run go
    // back through AddPoint, which reuses the buffer and may split again.
    std::vector<IntPoint> splitRuns_;
    // SplitRun's fit; each run starts it afresh, and it is done with before
    // the halves go back through AddPoint.
    CubicMergeFit mergeFit_;
};

}  // namespace morvane
