/*
 * Pure arithmetic for the glyph tools: each function works from its arguments alone and keeps no
 * state. Dragged points are constrained or clamped here, and a pointer outside the client area is
 * turned into a scroll amount, the areas to repaint and a ruler code.
 */
#include "editor/tools/toolmath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/rounding.h"

namespace morvane {

ShortPoint ConstrainToAngle(ShortPoint origin, ShortPoint moving, double step, double scaleX)
{
    // Three view pixels in design units, but at least one unit: 6 at scaleX 0.5, 1 at scaleX 10.
    const double tolerance = std::max(3.0 / scaleX, 1.0);
    const int32_t dx = Low16(int32_t{moving.x} - origin.x);
    const int32_t dy = Low16(int32_t{moving.y} - origin.y);
    const double d2 = double(dx) * dx + double(dy) * dy;
    if (d2 <= tolerance * tolerance) return origin;
    // With tolerance 3 and the origin at (0, 0), (2, 2) returns the origin and (10, 4) becomes
    // (10, 0).
    if (d2 <= 25.0 * tolerance * tolerance) {
        if (std::abs(dy) < std::abs(dx)) return ShortPoint(moving.x, origin.y);
        return ShortPoint(origin.x, moving.y);
    }
    // The swapped arguments measure the angle from the y axis, so the sine below gives x. With a
    // step of pi/4, (30, 40) keeps its length 50 and becomes (35, 35). A step of zero or less
    // leaves the angle free.
    double q = std::atan2(double(dx), double(dy));
    if (step > 0.0) q = step * std::ceil(q / step - 0.5);
    const double r = std::sqrt(d2);
    return ShortPoint(Low16(origin.x + RoundHalfDown(r * std::sin(q))),
                      Low16(origin.y + RoundHalfDown(r * std::cos(q))));
}

IntPoint ClampToDesignSpace(IntPoint point, const CViewMapping& mapping)
{
    const int32_t x = mapping.XToDesign(point.x);
    const int32_t y = mapping.YToDesign(point.y);
    const int32_t cx = std::clamp(x, -kDesignLimit, kDesignLimit);
    const int32_t cy = std::clamp(y, -kDesignLimit, kDesignLimit);
    // Converted back only when clamped, since a round trip through whole design units can end on
    // another pixel.
    if (cx != x) point.x = mapping.XToView(cx);
    if (cy != y) point.y = mapping.YToView(cy);
    return point;
}

namespace {

// The scroll along one axis for a coordinate against the client's low edge
// (inside) and high edge (outside).
int32_t AxisAmount(int32_t value, int32_t low, int32_t high)
{
    int32_t amount = 0;
    if (value > high)
        amount = std::min((high - value) / 2, -8);
    else if (value < low)
        amount = std::max((low - value) / 2, 8);
    // Division truncates toward zero: 50 pixels past the high edge give -25, then -24; 10 past
    // give -5, raised to -8.
    return (amount / 2) * 2;
}

}  // namespace

ScrollAmount AutoScrollAmount(IntPoint point, const IntRect& client)
{
    // Right and bottom are the first pixels outside, so x == right is
    // outside; the amount is taken from the edge itself.
    const bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top &&
                        point.y < client.bottom;
    if (inside) return {};
    return ScrollAmount{AxisAmount(point.x, client.left, client.right),
                        AxisAmount(point.y, client.top, client.bottom)};
}

AutoScrollArea AutoScrollBands(const IntRect& client)
{
    AutoScrollArea area;
    area.scrolled = IntRect{client.left + kScrollBandX, client.top + kScrollBandY, client.right - kScrollBandX,
                            client.bottom - kScrollBandY};
    area.bands[0] = IntRect{client.left, client.top, client.right, client.top + kScrollBandY};
    area.bands[1] = IntRect{client.left, client.bottom - kScrollBandY, client.right, client.bottom};
    // The side bands run the full height, so they overlap the top and bottom bands in the corners.
    area.bands[2] = IntRect{client.left, client.top, client.left + kScrollBandX, client.bottom};
    area.bands[3] = IntRect{client.right - kScrollBandX, client.top, client.right, client.bottom};
    return area;
}

int32_t AutoScrollRulerCode(const ScrollAmount& amount)
{
    if (amount.h != 0 && amount.v != 0) return 4;
    if (amount.h != 0) return 5;
    if (amount.v != 0) return 6;
    return 0;
}

int32_t LerpRounded(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    if (a == c) return a;
    // Two equal positions give no line: the value at the first one.
    if (b == d) return a;
    // Through (0, 10) and (4, 20), position 1 gives 12.5, rounded to 12. Positions outside the two
    // points extrapolate.
    const double value = ((double(e) - d) * a + (double(b) - e) * c) / (double(b) - d);
    return RoundHalfDown(value);
}

}  // namespace morvane
