#pragma once
// Test helpers for the path sinks: a sink that records its calls as text,
// outlines written as short node lists, a node dump, and exact areas.

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/outlinewalk.h"
#include "geometry/pathsink.h"
#include "model/outline.h"

namespace morvane::testing {

// Text built by appending (g++ 12 warns wrongly about chains of string sums).
inline std::string Cat(std::initializer_list<std::string> parts)
{
    std::string s;
    for (const std::string& part : parts) s.append(part);
    return s;
}

inline std::string Pt(IntPoint p) { return Cat({"(", std::to_string(p.x), ",", std::to_string(p.y), ")"}); }

// Records every call as text: "MoveTo(1,2)", "QuadTo((0,0)(2,4)(6,0),1)".
class RecordingSink : public CPathSink {
public:
    void BeginPath() override { calls.push_back("BeginPath"); }
    void MoveTo(const IntPoint& p) override { calls.push_back(Cat({"MoveTo", Pt(p)})); }
    void QuadTo(const QuadSegment& q, int endIsNode) override
    {
        calls.push_back(Cat({"QuadTo(", Pt(q.p0), Pt(q.p1), Pt(q.p2), ",", std::to_string(endIsNode), ")"}));
    }
    void CurveTo(const CubicSegment& c) override
    {
        calls.push_back(Cat({"CurveTo(", Pt(c.p0), Pt(c.p1), Pt(c.p2), Pt(c.p3), ")"}));
    }
    void LineTo(const IntPoint& p) override { calls.push_back(Cat({"LineTo", Pt(p)})); }
    void ClosePath() override { calls.push_back("ClosePath"); }
    int EndPath() override
    {
        calls.push_back("EndPath");
        return 0;
    }

    std::vector<std::string> calls;
};

// One node of a test outline, with the same point in every master.
struct N {
    uint16_t header;
    std::vector<IntPoint> points;
};

inline N Move(int x, int y) { return {NODE_MOVE, {{x, y}}}; }
inline N Line(int x, int y) { return {NODE_LINE, {{x, y}}}; }
inline N Off(int x, int y) { return {NODE_QOFFCURVE, {{x, y}}}; }
// A curve node: end point, then the two controls.
inline N Curve(IntPoint c1, IntPoint c2, IntPoint end) { return {NODE_CURVE, {end, c1, c2}}; }

inline void Append(COutline& outline, const N& n)
{
    NodeBuffer b;
    OutlineNode* node = b.Set(n.header, outline.MasterCount());
    const int32_t masters = outline.MasterCount();
    for (size_t j = 0; j < n.points.size(); ++j)
        for (int32_t m = 0; m < masters; ++m) node->Point(static_cast<int32_t>(j), m, masters) = NarrowPoint(n.points[j]);
    outline.AppendNode(node);
}

inline void Build(COutline& outline, const std::vector<N>& nodes)
{
    for (const N& n : nodes) Append(outline, n);
}

// "M(0,0) L(10,0) C(10,5)(5,10)(0,10) Q(3,3)" for master m (curve nodes:
// controls then end); other headers as hex.
inline std::string Dump(const COutline& outline, int32_t master = 0)
{
    std::ostringstream os;
    const int32_t masters = outline.MasterCount();
    const OutlineNode* node = outline.NodeAt(0);
    for (int32_t i = 0; i < outline.NodeCount(); ++i, node = node->Next(masters)) {
        if (i) os << ' ';
        auto p = [&](int32_t j) { return Pt(WidenPoint(node->Point(j, master, masters))); };
        switch (node->header) {
        case NODE_MOVE: os << 'M' << p(0); break;
        case NODE_LINE: os << 'L' << p(0); break;
        case NODE_QOFFCURVE: os << 'Q' << p(0); break;
        case NODE_CURVE: os << 'C' << p(1) << p(2) << p(0); break;
        default: os << std::hex << node->header << std::dec; break;
        }
    }
    return os.str();
}

// An outline whose node buffer cannot grow past a number of bytes.
class LimitedOutline : public COutline {
public:
    explicit LimitedOutline(size_t limit, int32_t masters = 1) : COutline(masters), limit_(limit) {}
    void SetLimit(size_t limit) { limit_ = limit; }

protected:
    void* ReallocBuffer(void* block, size_t bytes) override
    {
        return bytes > limit_ ? nullptr : COutline::ReallocBuffer(block, bytes);
    }

private:
    size_t limit_;
};

// The exact signed area of the walked outline (counter-clockwise positive),
// by Green's theorem on every piece; quadratic pieces come doubled.
class AreaSink : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override { start = current = RealPoint(p); }
    void QuadTo(const QuadSegment& q, int) override
    {
        const RealPoint p0 = RealPoint(q.p0) * 0.5, p1 = RealPoint(q.p1) * 0.5, p2 = RealPoint(q.p2) * 0.5;
        // Raised to a cubic.
        Cubic(p0, p0 + (p1 - p0) * (2.0 / 3.0), p2 + (p1 - p2) * (2.0 / 3.0), p2);
    }
    void CurveTo(const CubicSegment& c) override { Cubic(RealPoint(c.p0), RealPoint(c.p1), RealPoint(c.p2), RealPoint(c.p3)); }
    void LineTo(const IntPoint& p) override
    {
        Line(current, RealPoint(p));
        current = RealPoint(p);
    }
    void ClosePath() override
    {
        Line(current, start);
        current = start;
    }
    int EndPath() override { return 0; }

    double area = 0.0;

private:
    void Line(RealPoint a, RealPoint b) { area += Cross(a, b) / 2.0; }
    void Cubic(RealPoint p0, RealPoint p1, RealPoint p2, RealPoint p3)
    {
        // The integral of x dy - y dx over the cubic, halved.
        area += (Cross(p0, p1) * 6.0 + Cross(p0, p2) * 3.0 + Cross(p0, p3) + Cross(p1, p2) * 3.0 + Cross(p1, p3) * 3.0 +
                 Cross(p2, p3) * 6.0) /
                20.0;
        current = p3;
    }

    RealPoint start, current;
};

inline double AreaOf(const COutline& outline, int32_t master = 0)
{
    AreaSink sink;
    WalkToPen(outline, sink, master);
    return sink.area;
}

}  // namespace morvane::testing
