#pragma once
// The outline pieces that pass between the path sinks, the hit tests, the
// editing operations, the painter and the boolean engine: straight lines,
// cubic and quadratic Bezier segments with integer control points, and their
// geometry (evaluation, splitting, bounds, directions, arc length, arc-shaped
// handles, extreme spans, flattening into polygons, hit tests).
//
// Everything here is pure computation on values: nothing allocates, nothing
// is stored between calls.
//
// Rounding: a computed value becomes an integer as ceil(v - 0.5) (halves go
// down); the flattening routines round half up, floor(v + 0.5).

#include <cstdint>
#include <functional>

#include "model/types.h"

namespace morvane {

// Wrapping sums and differences of integer points (as 32-bit arithmetic
// does; never undefined).
constexpr IntPoint operator+(IntPoint a, IntPoint b)
{
    return IntPoint(static_cast<int32_t>(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(b.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(a.y) + static_cast<uint32_t>(b.y)));
}
constexpr IntPoint operator-(IntPoint a, IntPoint b)
{
    return IntPoint(static_cast<int32_t>(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y)));
}

// The coordinate range of the geometry's range tests: |v| < 0x4000. The
// boolean engine and the quadratic converter refuse points outside it.
constexpr int32_t kGeometryRange = 0x4000;

// 1 when |x| >= 0x4000 or |y| >= 0x4000.
int IsOutOfRange(IntPoint p);

// The flattening routines compute exactly in 64-bit integers for every
// coordinate with |v| < 2^29 (far beyond the 16-bit node range, so doubled
// and six-fold coordinates are flattened too). Only a segment with a
// coordinate beyond that flattens to its end point.
constexpr int32_t kFlattenRange = 0x20000000;

// A double-precision point or vector.
struct RealPoint {
    double x = 0.0;
    double y = 0.0;

    constexpr RealPoint() = default;
    constexpr RealPoint(double px, double py) : x(px), y(py) {}
    // Exact conversion.
    constexpr explicit RealPoint(IntPoint p) : x(p.x), y(p.y) {}

    void Clear() { x = y = 0.0; }
    // Each coordinate rounded as ceil(v - 0.5), saturated to int32.
    IntPoint Rounded() const;

    RealPoint& operator+=(RealPoint o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    RealPoint& operator-=(RealPoint o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    RealPoint& operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    friend constexpr RealPoint operator+(RealPoint a, RealPoint b) { return RealPoint(a.x + b.x, a.y + b.y); }
    friend constexpr RealPoint operator-(RealPoint a, RealPoint b) { return RealPoint(a.x - b.x, a.y - b.y); }
    friend constexpr RealPoint operator*(RealPoint a, double s) { return RealPoint(a.x * s, a.y * s); }
    friend constexpr RealPoint operator*(double s, RealPoint a) { return RealPoint(a.x * s, a.y * s); }
    friend constexpr RealPoint operator*(RealPoint a, int s) { return RealPoint(a.x * s, a.y * s); }
    friend constexpr RealPoint operator/(RealPoint a, double s) { return RealPoint(a.x / s, a.y / s); }
    friend constexpr bool operator==(const RealPoint&, const RealPoint&) = default;
};

constexpr double Dot(RealPoint a, RealPoint b) { return a.x * b.x + a.y * b.y; }
constexpr double Cross(RealPoint a, RealPoint b) { return a.x * b.y - a.y * b.x; }
constexpr double SquaredLength(RealPoint a) { return a.x * a.x + a.y * a.y; }
// The distance from p to the closed segment from a to b.
double DistanceToSegment(RealPoint p, RealPoint a, RealPoint b);

// A point of a flattened curve and the index i of the parameter step i/n at
// which it was taken.
struct FlatPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t step = 0;
    friend constexpr bool operator==(const FlatPoint&, const FlatPoint&) = default;
};

// The query and the result of the segment hit tests.
struct HitTestInfo {
    int32_t queryX = 0;
    int32_t queryY = 0;
    int32_t tolerance = 0;
    int64_t squaredTolerance = 0;
    int32_t visits = 0;  // incremented by every segment hit test that runs
    RealPoint nearest;   // the point of the segment nearest to the query
    double t = 0.0;      // the segment parameter of the nearest point
    double squaredDistance = 0.0;

    // Stores the query, the tolerance and its square; zeroes the visit
    // counter and the nearest point.
    void Init(int32_t x, int32_t y, int32_t tol);
};

struct LineSegment {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    constexpr LineSegment() = default;
    constexpr LineSegment(int32_t ax, int32_t ay, int32_t bx, int32_t by) : x0(ax), y0(ay), x1(bx), y1(by) {}

    int IsOutOfRange() const;
    RealPoint PointAt(double t) const;
    // (d.y, -d.x) / |d| with d = end - start; (0, 0) when the ends coincide.
    RealPoint UnitNormal() const;
    // 1 when the query lies within the tolerance of the line's open interior.
    int HitTest(HitTestInfo& info) const;

    friend constexpr bool operator==(const LineSegment&, const LineSegment&) = default;
};

struct CubicSegment {
    IntPoint p0, p1, p2, p3;

    constexpr CubicSegment() = default;
    constexpr CubicSegment(IntPoint a, IntPoint b, IntPoint c, IntPoint d) : p0(a), p1(b), p2(c), p3(d) {}

    void Clear() { p0 = p1 = p2 = p3 = IntPoint(); }
    void Init(IntPoint a, IntPoint b, IntPoint c, IntPoint d) { *this = CubicSegment(a, b, c, d); }
    // A curve node stores its end point first, then the two controls.
    void InitFromCurveNode(IntPoint start, IntPoint control1, IntPoint control2, IntPoint end)
    {
        *this = CubicSegment(start, control1, control2, end);
    }
    int IsOutOfRange() const;

    RealPoint PointAt(double t) const;
    double XAt(double t) const;
    double YAt(double t) const;

    CubicSegment SplitLeft(double t) const;
    CubicSegment SplitRight(double t) const;
    // The part from t1 to t2, reversed when t2 < t1.
    CubicSegment SubSegment(double t1, double t2) const;

    IntBox ControlBounds() const;
    // The integral box that encloses the curve itself.
    IntBox TightBounds() const;

    IntPoint StartDirection() const;
    IntPoint EndDirection() const;
    RealPoint UnitNormalAt(double t) const;
    // Length by Simpson's rule on n intervals (n rounded up to even, at least 2).
    double ArcLength(int n) const;

    // Replaces the controls by arc-shaped ones that keep the end points and
    // end tangents; 1 when done, 0 when the segment was left alone.
    int SetArcHandles();
    // This segment becomes one cubic fitted through itself and next, from
    // this p0 to next's p3, keeping the outer tangents when asked.
    void MergeWith(const CubicSegment& next, int keepStart, int keepEnd);

    // Calls callback(t1, t2) for each span between the extreme points in x
    // (axes bit 1) and y (axes bit 2); returns the last call's result.
    int ForEachExtremeSpan(const std::function<int(double, double)>& callback, int axes) const;

    // The polygon after p0 (the caller has p0): at most min(n, 40) points
    // (n < 1 counts as 1), p3 last. Returns the number written, 0 when the
    // curve flattens to its start point.
    int Flatten(IntPoint* out, int n) const;
    int FlattenWithParams(FlatPoint* out, int n) const;

    int HitTest(HitTestInfo& info, int n) const;
    int NearestOnPolyline(HitTestInfo& info, const FlatPoint* polyline, int m) const;

    friend constexpr bool operator==(const CubicSegment&, const CubicSegment&) = default;
};

struct QuadSegment {
    IntPoint p0, p1, p2;

    constexpr QuadSegment() = default;
    constexpr QuadSegment(IntPoint a, IntPoint b, IntPoint c) : p0(a), p1(b), p2(c) {}

    void Clear() { p0 = p1 = p2 = IntPoint(); }
    void Init(IntPoint a, IntPoint b, IntPoint c) { *this = QuadSegment(a, b, c); }
    int IsOutOfRange() const;

    RealPoint PointAt(double t) const;
    QuadSegment SplitLeft(double t) const;
    QuadSegment SplitRight(double t) const;
    QuadSegment SubSegment(double t1, double t2) const;
    IntBox ControlBounds() const;
    RealPoint UnitNormalAt(double t) const;

    // The polygon after p0, p2 last; at least one point (n <= 0 writes p2
    // only). At most min(n, kMaxQuadSteps) points.
    int Flatten(IntPoint* out, int n) const;
    // Halves the doubled coordinates (truncating toward zero), then Flatten.
    int FlattenDoubled(IntPoint* out, int n) const;
    int FlattenWithParams(FlatPoint* out, int n) const;

    int HitTest(HitTestInfo& info, int n) const;
    int NearestOnPolyline(HitTestInfo& info, const FlatPoint* polyline, int m) const;

    static constexpr int kMaxQuadSteps = 1024;

    friend constexpr bool operator==(const QuadSegment&, const QuadSegment&) = default;
};

// The cubic's collinearity test: all three are 0 exactly when its four points
// lie on one line.
struct CubicDeterminants {
    double d1 = 0.0, d2 = 0.0, d3 = 0.0;

    void Compute(const CubicSegment& c);
    bool IsStraight() const { return d1 == 0.0 && d2 == 0.0 && d3 == 0.0; }
};

// The most points a cubic flattening writes.
constexpr int kMaxCubicSteps = 40;

}  // namespace morvane
