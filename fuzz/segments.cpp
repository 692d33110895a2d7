// Runs the segment geometry and the curve fits on arbitrary 32-bit
// coordinates: nothing may overflow, crash or break the flattening's promises
// (at most 40 points for a cubic, the end point last, the same points with
// and without step values).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "geometry/curvefit.h"
#include "geometry/segments.h"

using namespace morvane;

namespace {

// Hands out the input front to back as 32-bit values. Once the bytes run out it keeps returning
// zeros, so the checks below need no length tests of their own.
struct Reader {
    const uint8_t* data;
    size_t size;

    int32_t Next()
    {
        // Starting from zero fills in for a short tail: with 3 bytes left, the copy takes 3 and
        // the fourth stays 0.
        uint32_t v = 0;
        const size_t take = size < 4 ? size : 4;
        std::memcpy(&v, data, take);
        data += take;
        size -= take;
        return static_cast<int32_t>(v);
    }
    IntPoint Point() { return IntPoint(Next(), Next()); }
};

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const int mode = data[0];
    Reader in{data + 1, size - 1};
    // The low bits of the mode byte pick small coordinates, so that the
    // fuzzer also explores the ordinary range.
    auto point = [&] {
        IntPoint p = in.Point();
        // The remainder keeps its sign, so the range is -19999 to 19999: -50001 becomes -10001.
        if (mode & 1) p = IntPoint(p.x % 20000, p.y % 20000);
        return p;
    };
    const CubicSegment c(point(), point(), point(), point());
    // Runs from 0 to 63, covering both no steps and more than a cubic's 40 points; mode 200 gives
    // 100 % 64 = 36.
    const int n = (mode >> 1) % 64;

    IntPoint flat[kMaxCubicSteps];
    FlatPoint withSteps[kMaxCubicSteps];
    const int m = c.Flatten(flat, n);
    Check(m >= 0 && m <= kMaxCubicSteps && m <= (n < 1 ? 1 : n));
    Check(c.FlattenWithParams(withSteps, n) == m);
    for (int i = 0; i < m; ++i) {
        Check(flat[i].x == withSteps[i].x && flat[i].y == withSteps[i].y);
        Check(i == 0 || withSteps[i].step > withSteps[i - 1].step);
    }
    if (m > 0) Check(flat[m - 1] == c.p3);

    const IntBox box = c.TightBounds(), cbox = c.ControlBounds();
    for (const IntPoint& e : {c.p0, c.p3}) Check(box.xMin <= e.x && box.xMax >= e.x && box.yMin <= e.y && box.yMax >= e.y);
    Check(box.xMin >= cbox.xMin && box.xMax <= cbox.xMax && box.yMin >= cbox.yMin && box.yMax <= cbox.yMax);

    HitTestInfo info;
    const IntPoint q = in.Point();
    info.Init(q.x, q.y, in.Next() % 100000);
    c.HitTest(info, n);
    const QuadSegment quad(c.p0, c.p1, c.p3);
    quad.HitTest(info, n);
    LineSegment(c.p0.x, c.p0.y, c.p3.x, c.p3.y).HitTest(info);
    IntPoint quadFlat[QuadSegment::kMaxQuadSteps];
    const int qm = quad.Flatten(quadFlat, n);
    // The cubic may give no points, but the quad must give at least one even for n = 0; testing
    // that first keeps the index qm - 1 valid.
    Check(qm >= 1 && qm <= (n < 1 ? 1 : n) && quadFlat[qm - 1] == quad.p2);
    quad.FlattenDoubled(quadFlat, n);

    // Both ends are reachable: 0xFFFF gives exactly 1.0. Above 0.5 the first SubSegment range runs
    // backwards, as from 0.75 to 0.25.
    const double t = (in.Next() & 0xFFFF) / 65535.0;
    c.SplitLeft(t);
    c.SplitRight(t);
    c.SubSegment(t, 1.0 - t);
    quad.SubSegment(t, 0.5);
    c.UnitNormalAt(t);
    c.ArcLength(n);
    CubicSegment arc = c;
    arc.SetArcHandles();
    c.ForEachExtremeSpan([](double a, double b) { return a <= b ? 1 : 0; }, 3);
    CubicDeterminants d;
    d.Compute(c);

    CubicSegment merged = c;
    merged.MergeWith(CubicSegment(c.p3, point(), point(), point()), mode & 2, mode & 4);
    Check(merged.p0 == c.p0);

    PolylineCubicFit poly;
    poly.Start(RealPoint(c.p0));
    CubicMergeFit merge;
    merge.Start(c.p0);
    IntPoint at = c.p0;
    // A point takes 8 bytes, so at most 7 stay unread. The reads above take 72 after the mode
    // byte, so a 4096-byte input gives (4095 - 72) / 8 = 502 points here.
    while (in.size >= 8) {
        const IntPoint p = point();
        poly.AddPoint(RealPoint(p));
        merge.AddCubic(CubicSegment(at, at, p, p));
        at = p;
    }
    poly.Solve(c.p1 - c.p0, IntPoint());
    merge.Fit(IntPoint(), c.p2 - c.p3, 7);
    return 0;
}
