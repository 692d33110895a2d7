/*
 * Converts points between design units and view pixels with a scale and an offset per axis.
 * FitRect derives these four values from two rectangles; the other methods only read them, and the
 * packed forms go through the same per-axis conversions. The inverse divides by the scale, so a
 * zoom of 0 must not be followed by a conversion to design units.
 */
#include "model/viewmapping.h"

#include <cmath>

#include "model/rounding.h"

namespace morvane {

namespace {

double ClampedRatio(int32_t viewSide, int32_t designSide)
{
    // A design side of 0 would divide by zero, so it takes the upper limit.
    if (designSide == 0) return 7.0;
    double r = static_cast<double>(viewSide) / designSide;
    if (!(r >= 0.005)) return 0.005;  // negative ratios and NaN too
    return r > 7.0 ? 7.0 : r;
}

}  // namespace

int32_t CViewMapping::XToView(int32_t x) const { return RoundHalfDown(scaleX * x) + offsetX; }
int32_t CViewMapping::YToView(int32_t y) const { return RoundHalfDown(scaleY * y) + offsetY; }
// The subtraction is done in double, where the difference of two int32 values cannot overflow.
int32_t CViewMapping::XToDesign(int32_t x) const { return RoundHalfDown((static_cast<double>(x) - offsetX) / scaleX); }
int32_t CViewMapping::YToDesign(int32_t y) const { return RoundHalfDown((static_cast<double>(y) - offsetY) / scaleY); }

IntPoint& CViewMapping::ToView(IntPoint& out, int32_t x, int32_t y) const
{
    out = IntPoint(XToView(x), YToView(y));
    return out;
}

IntPoint& CViewMapping::ToDesign(IntPoint& out, int32_t x, int32_t y) const
{
    out = IntPoint(XToDesign(x), YToDesign(y));
    return out;
}

uint32_t& CViewMapping::PackedToView(uint32_t& out, uint32_t packed) const
{
    ShortPoint p = ShortPoint::FromPacked(packed);
    out = ShortPoint(Low16(XToView(p.x)), Low16(YToView(p.y))).Packed();
    return out;
}

uint32_t& CViewMapping::PackedToDesign(uint32_t& out, uint32_t packed) const
{
    ShortPoint p = ShortPoint::FromPacked(packed);
    out = ShortPoint(Low16(XToDesign(p.x)), Low16(YToDesign(p.y))).Packed();
    return out;
}

void CViewMapping::PackedArrayToView(uint32_t* points, uint16_t count) const
{
    // Converting in place works because the packed point is passed by value.
    for (uint16_t i = 0; i < count; ++i) PackedToView(points[i], points[i]);
}

void CViewMapping::FitRect(const IntRect& view, const IntRect& design, bool sameScale, uint32_t align, bool flipY,
                           bool copyYScale, double zoom)
{
    double sy = ClampedRatio(view.bottom - view.top, design.bottom - design.top);
    double sx;
    if (copyYScale) {
        sx = sy;
    } else {
        sx = ClampedRatio(view.right - view.left, design.right - design.left);
        if (sameScale) {
            // The smaller scale serves both axes, so the design rectangle fits in both directions.
            if (std::fabs(sx) < std::fabs(sy))
                sy = sx;
            else
                sx = sy;
        }
    }
    sx *= zoom;
    sy *= zoom;

    int32_t vTop = view.top, vBottom = view.bottom;
    if (flipY) {
        // With the view's top and bottom swapped, design.top lands on view.bottom. For a view from
        // 0 to 600 and a design from 0 to 1000, sy is -0.6 and offsetY 600, so y 1000 maps to 0.
        sy = -sy;
        vTop = view.bottom;
        vBottom = view.top;
    }
    scaleX = sx;
    scaleY = sy;

    // Offsets are kept in 32 bits: a strongly zoomed view far from the origin
    // needs more than 16.
    auto r = [](double v) { return static_cast<int64_t>(RoundHalfDown(v)); };
    auto toInt = [](int64_t v) {
        return static_cast<int32_t>(v > 0x7FFFFFFF ? 0x7FFFFFFF : (v < -0x7FFFFFFF ? -0x7FFFFFFF : v));
    };

    switch (align & 0x0F) {
    case 1: offsetX = toInt(view.right - r(design.right * sx)); break;
    // Halving the difference of the edge sums centres the design: for a view from 0 to 800, a
    // design from 0 to 1000 and sx 0.6 it gives (800 - 600) / 2 = 100, so the design spans 100 to
    // 700.
    case 2: offsetX = toInt((int64_t{view.left} + view.right - r((double(design.left) + design.right) * sx)) / 2); break;
    default: offsetX = toInt(view.left - r(design.left * sx)); break;
    }
    switch (align & 0xF0) {
    case 0x10: offsetY = toInt(vBottom - r(design.bottom * sy)); break;
    case 0x20: offsetY = toInt((int64_t{vTop} + vBottom - r((double(design.top) + design.bottom) * sy)) / 2); break;
    default: offsetY = toInt(vTop - r(design.top * sy)); break;
    }
}

}  // namespace morvane
