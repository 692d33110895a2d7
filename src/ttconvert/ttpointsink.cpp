// The TrueType point sink.
#include "ttconvert/ttpointsink.h"

#include <algorithm>

namespace morvane {

namespace {

// Gathers a contour's points in one reused buffer, coordinates clamped to 16 bits, until ClosePath
// hands them over. Each contour must be closed before the next begins, since only ClosePath
// empties the buffer.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

CTrueTypePointSink::CTrueTypePointSink(ContourTarget target) : target_(std::move(target)), points_(1, 8)
{
    points_.Default() = TTPoint{0, 0, 0};
    points_.Reserve(1000);
}

void CTrueTypePointSink::Append(const IntPoint& p, bool onCurve)
{
    TTPoint point;
    point.flags = onCurve ? 1u : 0u;
    point.x = Clamp16(p.x);
    point.y = Clamp16(p.y);
    points_.AppendValue(point);
}

void CTrueTypePointSink::QuadTo(const QuadSegment& q, int endIsNode)
{
    Append(HalvedPoint(q.p1), false);
    // A skipped end is implied: off-curve (0,0) and (10,0) in succession give on-curve (5,0).
    if (endIsNode) Append(HalvedPoint(q.p2), true);
}

void CTrueTypePointSink::ClosePath()
{
    // The span borrows points_, so the target must copy what it keeps.
    if (points_.Count() > 1 && target_) target_(std::span<const TTPoint>(points_.Data(), static_cast<size_t>(points_.Count())));
    points_.SetCount(0);
}

}  // namespace morvane
