/*
 * Holds the arithmetic of the line, link, eraser and measuring tools as functions without state,
 * so the results depend on the arguments alone. Sums are formed in 64 bits or in double and then
 * limited, because design coordinates are stored in 16 bits. Hints, link bands and guides share
 * the HintPair type, but for a guide the width is a slope.
 */
#include "editor/tools/linemath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/tools/toolmath.h"
#include "model/rounding.h"

namespace morvane {

namespace {

int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

}  // namespace

HintPair DraggedHint(HintPair hint, int32_t edge, int32_t p, bool oneEdge)
{
    if (oneEdge) {
        if (edge == 0) {
            // The far edge stays put, so the width must be computed from the old position first.
            // Position 100 and width 50 dragged to 120 give width 30; dragged to 160 they give
            // -10, so a width may turn negative.
            hint.width = Clamp16(int64_t{hint.width} + hint.position - p);
            hint.position = Clamp16(p);
        } else {
            hint.width = Clamp16(int64_t{p} - hint.position);
        }
        return hint;
    }
    // The whole hint moves with its width kept. Edge must be 0 or 1: at width 50, edge 1 dragged
    // to 170 gives position 120.
    hint.position = Clamp16(int64_t{p} - int64_t{hint.width} * edge);
    return hint;
}

HintPair DraggedLinkBand(HintPair band, int32_t end, bool ghost, int32_t p)
{
    // A ghost band moves as a whole; otherwise the end that is not dragged stays in place.
    if (ghost) {
        band.position = Clamp16(p);
    } else if (end == 1) {
        band.width = Clamp16(int64_t{p} - band.position);
    } else {
        band.width = Clamp16(int64_t{band.width} + band.position - p);
        band.position = Clamp16(p);
    }
    return band;
}

bool DroppedLink(HintLink& link, int32_t end, int32_t node, int32_t bandWidth)
{
    if (node >= 0) {
        (end == 1 ? link.second : link.first) = node;
        return true;
    }
    if (end == 1) {
        link.second = bandWidth > 0 ? -1 : -2;
        return true;
    }
    // The other end has no node either, so the link would hang on nothing: it is left unchanged
    // and false is returned.
    if (link.second < 0) return false;
    link.first = link.second;
    // The remaining node becomes the first, so the direction is seen from the other side and the
    // sign test is reversed. A link 4 to 9 with width 30 becomes first 9, second -2.
    link.second = bandWidth < 0 ? -1 : -2;
    return true;
}

int32_t GuideGrabMode(int32_t pointer, int32_t first, int32_t last)
{
    // Tested first, so the start wins on a line so short that both zones overlap.
    if (pointer - first <= kGuideSlantZone) return 1;
    if (pointer >= last - kGuideSlantZone) return 2;
    return 0;
}

int32_t ClampGuideSlope(int32_t slope) { return std::clamp(slope, -kGuideSlopeUnit, kGuideSlopeUnit); }

HintPair GuideThrough(ShortPoint pivot, ShortPoint moving)
{
    const int32_t position = LerpRounded(pivot.y, pivot.x, moving.y, moving.x, 0);
    const int32_t at = LerpRounded(pivot.y, pivot.x, moving.y, moving.x, kGuideSlopeUnit);
    HintPair guide;
    guide.position = Clamp16(position);
    // The difference is taken in 64 bits and limited before the narrowing cast, which checks
    // nothing itself. Through (100, 50) and (200, 60) the position is 40 and the width a tenth of
    // kGuideSlopeUnit.
    guide.width = static_cast<int16_t>(ClampGuideSlope(static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{at} - position, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))));
    return guide;
}

// In degrees, for a rise per 10000 units: a slope of 10000 gives 45.
double GuideAngle(int32_t slope) { return std::atan2(static_cast<double>(slope), 10000.0) * 57.29577951308232; }

int32_t TrackingTolerance(int32_t unitsPerEm, int32_t distance)
{
    // The distance is in thousandths of the em, rounded down: 2048 units and distance 5 give 10. A
    // negative product gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{unitsPerEm} * distance / 1000, 0,
                                                    std::numeric_limits<int32_t>::max()));
}

IntRect EraserSquare(IntPoint point, int32_t size)
{
    const int64_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    const int64_t left = int64_t{point.x} - size, right = int64_t{point.x} + size;
    const int64_t top = int64_t{point.y} - size, bottom = int64_t{point.y} + size;
    // A square that leaves the 16-bit range is dropped whole, not clipped, and comes back
    // inverted, with left greater than right. Size 3 at x = 32766 would reach 32769 and is
    // dropped.
    if (size < 0 || left < lo || top < lo || right > hi || bottom > hi) return IntRect{1, 1, 0, 0};
    return IntRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom)};
}

MeterRecord Measure(ShortPoint start, ShortPoint current)
{
    MeterRecord r;
    r.dx = current.x - start.x;
    r.dy = current.y - start.y;
    r.distance = std::sqrt(static_cast<double>(r.dx) * r.dx + static_cast<double>(r.dy) * r.dy);
    // Without a horizontal part the angle is set by hand, so two equal points measure -90 where
    // atan2 would give 0.
    if (r.dx == 0)
        r.angle = r.dy <= 0 ? -90.0 : 90.0;
    else
        r.angle = std::atan2(static_cast<double>(r.dy), static_cast<double>(r.dx)) * 57.29577951308232;
    return r;
}

ShortPoint ProjectOnTangent(ShortPoint start, ShortPoint p, double tx, double ty)
{
    // The tangent must have length 1, as it is multiplied in twice. From (10, 10), the point (13,
    // 20) on tangent (1, 0) gives (13, 10); a tangent of length 2 would move four times as far.
    const double along = (double(p.x) - start.x) * tx + (double(p.y) - start.y) * ty;
    return ShortPoint(Clamp16(int64_t{start.x} + RoundHalfDown(along * tx)),
                      Clamp16(int64_t{start.y} + RoundHalfDown(along * ty)));
}

}  // namespace morvane
