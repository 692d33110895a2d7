#pragma once
// Checks for the boolean engine: outlines as polygons, an exact brute-force
// test that edges do not cross, winding numbers at sample points, random
// polygons, and Clipper's union area as the reference.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/boolean.h"
#include "geometry/outlinewalk.h"
#include "geometry/pathsink.h"
#include "geometry/sinks.h"
#include "model/outline.h"
#include "sink_helpers.h"

#ifdef MORVANE_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace morvane::testing {

using Polygon = std::vector<IntPoint>;
using RealPolygon = std::vector<RealPoint>;

// The contours of a walk as polygons: straight pieces exactly (design
// units), curves sampled at 64 steps (real polygons only).
class PolygonCollector : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override
    {
        polygons.emplace_back(1, p);
        real.emplace_back(1, RealPoint(p));
    }
    void QuadTo(const QuadSegment& q, int) override
    {
        const QuadSegment h(q.p0, q.p1, q.p2);
        for (int i = 1; i <= 64; ++i) real.back().push_back(h.PointAt(i / 64.0) * 0.5);
        polygons.back().push_back(HalvedPoint(q.p2));
        curved = true;
    }
    void CurveTo(const CubicSegment& c) override
    {
        for (int i = 1; i <= 64; ++i) real.back().push_back(c.PointAt(i / 64.0));
        polygons.back().push_back(c.p3);
        curved = true;
    }
    void LineTo(const IntPoint& p) override
    {
        polygons.back().push_back(p);
        real.back().push_back(RealPoint(p));
    }
    void ClosePath() override {}
    int EndPath() override { return 0; }

    std::vector<Polygon> polygons;
    std::vector<RealPolygon> real;
    bool curved = false;
};

struct CollectedPolygons {
    std::vector<Polygon> polygons;  // on-curve points
    std::vector<RealPolygon> real;  // curves sampled
    bool curved = false;
};

inline CollectedPolygons CollectPolygons(const COutline& outline)
{
    PolygonCollector c;
    WalkToPen(outline, c, 0);
    return {c.polygons, c.real, c.curved};
}

inline void AppendPolygon(COutline& outline, const Polygon& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i)
        Append(outline, i == 0 ? Move(polygon[i].x, polygon[i].y) : Line(polygon[i].x, polygon[i].y));
}

inline int64_t Orient(IntPoint a, IntPoint b, IntPoint c)
{
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

struct TestSegment {
    IntPoint a, b;
    int32_t group = 0;  // the contour, for messages
};

inline std::vector<TestSegment> SegmentsOf(const std::vector<Polygon>& polygons)
{
    std::vector<TestSegment> segments;
    for (size_t k = 0; k < polygons.size(); ++k) {
        const Polygon& p = polygons[k];
        for (size_t i = 0; i < p.size(); ++i) {
            const IntPoint a = p[i], b = p[(i + 1) % p.size()];
            if (!(a == b)) segments.push_back({a, b, static_cast<int32_t>(k)});
        }
    }
    return segments;
}

// The first pair of segments that cross: a proper crossing, or a collinear
// overlap of positive length between two segments that are not the same
// piece; without allowTouch also an end point inside another segment. ""
// when there is none. Exact integer tests.
inline std::string FindCrossing(std::vector<TestSegment> s, bool allowTouch)
{
    std::sort(s.begin(), s.end(), [](const TestSegment& p, const TestSegment& q) {
        return std::min(p.a.x, p.b.x) < std::min(q.a.x, q.b.x);
    });
    auto describe = [](const char* what, const TestSegment& p, const TestSegment& q) {
        return Cat({what, " ", Pt(p.a), Pt(p.b), " (contour ", std::to_string(p.group), ") and ", Pt(q.a), Pt(q.b),
                    " (contour ", std::to_string(q.group), ")"});
    };
    auto onSegment = [](IntPoint p, const TestSegment& t) {
        return Orient(t.a, t.b, p) == 0 && std::min(t.a.x, t.b.x) <= p.x && p.x <= std::max(t.a.x, t.b.x) &&
               std::min(t.a.y, t.b.y) <= p.y && p.y <= std::max(t.a.y, t.b.y);
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const TestSegment& p = s[i];
        const int32_t pxMax = std::max(p.a.x, p.b.x);
        for (size_t j = i + 1; j < s.size() && std::min(s[j].a.x, s[j].b.x) <= pxMax; ++j) {
            const TestSegment& q = s[j];
            if (std::max(p.a.y, p.b.y) < std::min(q.a.y, q.b.y) || std::max(q.a.y, q.b.y) < std::min(p.a.y, p.b.y))
                continue;
            const bool same = (p.a == q.a && p.b == q.b) || (p.a == q.b && p.b == q.a);
            if (same) continue;
            const int64_t o1 = Orient(p.a, p.b, q.a), o2 = Orient(p.a, p.b, q.b);
            const int64_t o3 = Orient(q.a, q.b, p.a), o4 = Orient(q.a, q.b, p.b);
            if (o1 == 0 && o2 == 0) {
                // Collinear: the overlap along the line.
                const bool useX = p.a.x != p.b.x;
                auto c = [useX](IntPoint v) { return useX ? v.x : v.y; };
                const int32_t lo = std::max(std::min(c(p.a), c(p.b)), std::min(c(q.a), c(q.b)));
                const int32_t hi = std::min(std::max(c(p.a), c(p.b)), std::max(c(q.a), c(q.b)));
                if (lo < hi) return describe("overlap", p, q);
                continue;
            }
            if (o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) {
                if ((o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0)) return describe("crossing", p, q);
                continue;
            }
            if (allowTouch) continue;
            for (IntPoint v : {q.a, q.b})
                if (!(v == p.a) && !(v == p.b) && onSegment(v, p)) return describe("touching", q, p);
            for (IntPoint v : {p.a, p.b})
                if (!(v == q.a) && !(v == q.b) && onSegment(v, q)) return describe("touching", p, q);
        }
    }
    return "";
}

// The winding number of the polygons at a point (x, y) given doubled.
inline int32_t WindingAt(const std::vector<Polygon>& polygons, int64_t x2, int64_t y2)
{
    int32_t w = 0;
    for (const Polygon& poly : polygons) {
        for (size_t i = 0; i < poly.size(); ++i) {
            const IntPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            const int64_t ay = 2 * int64_t{a.y}, by = 2 * int64_t{b.y};
            if ((ay <= y2) == (by <= y2)) continue;
            // Which side of a -> b the point lies on, doubled coordinates.
            const int64_t s = (2 * int64_t{b.x} - 2 * int64_t{a.x}) * (y2 - ay) - (by - ay) * (x2 - 2 * int64_t{a.x});
            if (by > ay && s > 0) ++w;
            if (by < ay && s < 0) --w;
        }
    }
    return w;
}

// Random contours with vertices in a box; small boxes give many collinear
// and coincident pieces.
inline std::vector<Polygon> RandomPolygons(std::mt19937& rng, int contours, int maxVertices, int range)
{
    std::uniform_int_distribution<int> count(3, maxVertices), coordinate(-range, range);
    std::vector<Polygon> polygons;
    for (int k = 0; k < contours; ++k) {
        Polygon p;
        const int n = count(rng);
        for (int i = 0; i < n; ++i) p.push_back(IntPoint(coordinate(rng), coordinate(rng)));
        polygons.push_back(p);
    }
    return polygons;
}

// A star with its centre, radii and number of points.
inline Polygon Star(RealPoint centre, double inner, double outer, int points, double turn)
{
    Polygon p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = turn + i * 3.14159265358979 / points, r = i % 2 ? inner : outer;
        p.push_back(IntPoint(static_cast<int32_t>(std::floor(centre.x + r * std::cos(a))),
                             static_cast<int32_t>(std::floor(centre.y + r * std::sin(a)))));
    }
    return p;
}

// The contours of a walk with their curves sampled (chords within 1/50
// unit, finer near their ends; in design units), and the on-curve points
// where pieces meet.
class SampledContours : public CPathSink {
public:
    struct Contour {
        std::vector<RealPoint> points;
        std::vector<size_t> nodes;  // indices of the on-curve points
    };
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override
    {
        contours.emplace_back();
        Node(RealPoint(p));
    }
    void QuadTo(const QuadSegment& q, int) override
    {
        Sample([&q](double t) { return q.PointAt(t) * 0.5; }, 0.125 * std::sqrt(SquaredLength(RealPoint(q.p0 - q.p1 - q.p1 + q.p2))),
               RealPoint(q.p2) * 0.5);
    }
    void CurveTo(const CubicSegment& c) override
    {
        const double bend = std::max(SquaredLength(RealPoint(c.p0 - c.p1 - c.p1 + c.p2)),
                                     SquaredLength(RealPoint(c.p1 - c.p2 - c.p2 + c.p3)));
        Sample([&c](double t) { return c.PointAt(t); }, 0.75 * std::sqrt(bend), RealPoint(c.p3));
    }
    void LineTo(const IntPoint& p) override { Node(RealPoint(p)); }
    void ClosePath() override
    {
        // The closing point repeats the start.
        if (contours.empty()) return;
        Contour& c = contours.back();
        if (c.points.size() > 1 && c.points.back().x == c.points[0].x && c.points.back().y == c.points[0].y) {
            c.points.pop_back();
            c.nodes.pop_back();
        }
    }
    int EndPath() override { return 0; }

    std::vector<Contour> contours;

private:
    // Steps that keep the chords within the tolerance of a curve whose chord
    // error at one step is the given figure.
    static int Steps(double error, double tolerance, int least, int most)
    {
        return std::clamp(static_cast<int>(std::ceil(std::sqrt(error / tolerance))), least, most);
    }
    // A curve from the last point to its end, chords within 1/50 unit. Within
    // a unit of its ends, where pieces meeting there come arbitrarily close
    // without crossing, the steps are divided down to 1/100000 unit: coarse
    // chords there could cut across a neighbour the curve itself passes.
    template <class PointAt>
    void Sample(PointAt pointAt, double error, RealPoint end)
    {
        std::vector<RealPoint>& points = contours.back().points;
        const RealPoint start = points.back();
        const int n = Steps(error, 0.02, 4, 256);
        const int fine = Steps(error / (static_cast<double>(n) * n), 1e-5, 1, 64);
        auto nearEnd = [&](RealPoint p) { return SquaredLength(p - start) <= 1.0 || SquaredLength(p - end) <= 1.0; };
        RealPoint previous = start;
        for (int i = 1; i <= n; ++i) {
            const RealPoint q = i == n ? end : pointAt(static_cast<double>(i) / n);
            if (fine > 1 && (nearEnd(previous) || nearEnd(q)))
                for (int j = 1; j < fine; ++j) points.push_back(pointAt((i - 1 + static_cast<double>(j) / fine) / n));
            if (i < n) points.push_back(q);
            previous = q;
        }
        Node(end);
    }
    void Node(RealPoint p)
    {
        contours.back().nodes.push_back(contours.back().points.size());
        contours.back().points.push_back(p);
    }
};

// The result-level check of a written result: its contours, curves sampled,
// must not cross themselves or one another (contours may only touch at
// shared on-curve points, without passing through each other there), and
// every contour must wind as the engine's loop it was written from. ""
// when all holds, else the first fault.
inline std::string CheckRebuiltTopology(const COutline& result, const std::vector<Polygon>& loops)
{
    SampledContours sampled;
    WalkToPen(result, sampled, 0);
    const auto& contours = sampled.contours;
    if (contours.size() != loops.size())
        return Cat({std::to_string(contours.size()), " contours for ", std::to_string(loops.size()), " loops"});
    auto same = [](RealPoint a, RealPoint b) { return a.x == b.x && a.y == b.y; };
    // Winding: the sign of the sampled contour's area against the loop's.
    for (size_t k = 0; k < contours.size(); ++k) {
        const std::vector<RealPoint>& c = contours[k].points;
        double area = 0.0;
        for (size_t i = 0; i < c.size(); ++i) area += Cross(c[i], c[(i + 1) % c.size()]);
        int64_t loopArea = 0;
        const Polygon& l = loops[k];
        for (size_t i = 0; i < l.size(); ++i) {
            const IntPoint a = l[i], b = l[(i + 1) % l.size()];
            loopArea += int64_t{a.x} * b.y - int64_t{a.y} * b.x;
        }
        if (!(area > 0.0 && loopArea > 0) && !(area < 0.0 && loopArea < 0))
            return Cat({"contour ", std::to_string(k), " at ", Pt(loops[k][0]), " wound against its loop (area ",
                        std::to_string(area / 2), ", loop ", std::to_string(loopArea / 2.0), ")"});
    }
    // Crossings between sampled segments that share no end point.
    struct Seg {
        RealPoint a, b;
        size_t contour;
    };
    std::vector<Seg> segs;
    for (size_t k = 0; k < contours.size(); ++k) {
        const std::vector<RealPoint>& c = contours[k].points;
        for (size_t i = 0; i < c.size(); ++i) segs.push_back({c[i], c[(i + 1) % c.size()], k});
    }
    std::sort(segs.begin(), segs.end(), [](const Seg& p, const Seg& q) { return std::min(p.a.x, p.b.x) < std::min(q.a.x, q.b.x); });
    auto orient = [](RealPoint a, RealPoint b, RealPoint c) { return Cross(b - a, c - a); };
    for (size_t i = 0; i < segs.size(); ++i) {
        const Seg& p = segs[i];
        const double pxMax = std::max(p.a.x, p.b.x);
        for (size_t j = i + 1; j < segs.size() && std::min(segs[j].a.x, segs[j].b.x) <= pxMax; ++j) {
            const Seg& q = segs[j];
            if (std::max(p.a.y, p.b.y) < std::min(q.a.y, q.b.y) || std::max(q.a.y, q.b.y) < std::min(p.a.y, p.b.y)) continue;
            if (same(p.a, q.a) || same(p.a, q.b) || same(p.b, q.a) || same(p.b, q.b)) continue;
            const double o1 = orient(p.a, p.b, q.a), o2 = orient(p.a, p.b, q.b);
            const double o3 = orient(q.a, q.b, p.a), o4 = orient(q.a, q.b, p.b);
            if (((o1 < 0 && o2 > 0) || (o1 > 0 && o2 < 0)) && ((o3 < 0 && o4 > 0) || (o3 > 0 && o4 < 0))) {
                std::ostringstream os;
                os << "contours " << p.contour << " and " << q.contour << " cross near (" << q.a.x << "," << q.a.y << ")";
                return os.str();
            }
        }
    }
    // At an on-curve point several contours share, their pieces must not
    // interleave; a contour's pieces there must not fold onto each other.
    struct End {
        RealPoint at;
        double in, out;  // directions of the neighbouring samples
        size_t contour;
    };
    std::vector<End> ends;
    for (size_t k = 0; k < contours.size(); ++k) {
        const std::vector<RealPoint>& c = contours[k].points;
        for (size_t n : contours[k].nodes) {
            const RealPoint v = c[n], before = c[(n + c.size() - 1) % c.size()], after = c[(n + 1) % c.size()];
            const double in = std::atan2(before.y - v.y, before.x - v.x), out = std::atan2(after.y - v.y, after.x - v.x);
            if (in == out) return Cat({"contour ", std::to_string(k), " folds back at a node"});
            ends.push_back({v, in, out, k});
        }
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.at.x != b.at.x ? a.at.x < b.at.x : a.at.y < b.at.y; });
    for (size_t g = 0; g < ends.size();) {
        size_t h = g + 1;
        while (h < ends.size() && same(ends[h].at, ends[g].at)) ++h;
        for (size_t i = g; i < h; ++i) {
            for (size_t j = i + 1; j < h; ++j) {
                // j's directions on the same side of i's pair of directions.
                auto inside = [&](double d) {
                    const double lo = std::min(ends[i].in, ends[i].out), hi = std::max(ends[i].in, ends[i].out);
                    return d > lo && d < hi;
                };
                const double dj[2] = {ends[j].in, ends[j].out};
                for (double d : dj)
                    if (d == ends[i].in || d == ends[i].out) return "contours leave a shared point together";
                if (inside(dj[0]) != inside(dj[1])) {
                    std::ostringstream os;
                    os << "contours " << ends[i].contour << " and " << ends[j].contour << " cross at (" << ends[i].at.x
                       << "," << ends[i].at.y << ")";
                    return os.str();
                }
            }
        }
        g = h;
    }
    return "";
}

// The engine's kept result written into result (curves and all), checked
// as CheckRebuiltTopology checks it against the engine's loops.
inline std::string CheckWrittenResult(const CContourBooleanEngine& engine, COutline& result)
{
    COutlineBuilderSink builder(&result);
    engine.Kept().WriteTo(builder);
    return CheckRebuiltTopology(result, engine.ResultPolygons());
}

#ifdef MORVANE_HAVE_CLIPPER
// The area of Clipper's union of the polygons under the non-zero rule
// (coordinates scaled by 16 and rounded).
inline double ClipperUnionArea(const std::vector<RealPolygon>& polygons)
{
    ClipperLib::Paths paths;
    for (const RealPolygon& p : polygons) {
        ClipperLib::Path path;
        for (RealPoint v : p)
            path.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::floor(v.x * 16 + 0.5)),
                                                static_cast<ClipperLib::cInt>(std::floor(v.y * 16 + 0.5))));
        paths.push_back(path);
    }
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths result;
    c.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const ClipperLib::Path& p : result) area += ClipperLib::Area(p);
    return area / 256.0;
}
#endif

}  // namespace morvane::testing
