#pragma once
// Small value types passed around by the font model, the geometry and the
// painters.

#include <cstdint>

namespace morvane {

// int16 x then int16 y; also handled as one packed 32-bit value with x in the
// low 16 bits and y in the high 16 bits.
struct ShortPoint {
    int16_t x = 0;
    int16_t y = 0;

    constexpr ShortPoint() = default;
    constexpr ShortPoint(int16_t px, int16_t py) : x(px), y(py) {}

    constexpr uint32_t Packed() const
    {
        return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
    }
    static constexpr ShortPoint FromPacked(uint32_t p)
    {
        return ShortPoint(static_cast<int16_t>(static_cast<uint16_t>(p & 0xFFFFu)),
                          static_cast<int16_t>(static_cast<uint16_t>(p >> 16)));
    }
    friend constexpr bool operator==(const ShortPoint&, const ShortPoint&) = default;
};

// int32 x then int32 y.
struct IntPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr IntPoint() = default;
    constexpr IntPoint(int32_t px, int32_t py) : x(px), y(py) {}

    // x*x + y*y, exact for every pair of int32 values (at most 2^63).
    constexpr uint64_t SquaredLength() const
    {
        uint64_t ax = x < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(x)) : static_cast<uint64_t>(x);
        uint64_t ay = y < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(y)) : static_cast<uint64_t>(y);
        return ax * ax + ay * ay;
    }
    friend constexpr bool operator==(const IntPoint&, const IntPoint&) = default;
};

// One master's hint or guide values: position, then width (a guide's slope).
struct HintPair {
    int16_t position = 0;
    int16_t width = 21;

    constexpr HintPair() = default;
    constexpr HintPair(int16_t p, int16_t w) : position(p), width(w) {}
    friend constexpr bool operator==(const HintPair&, const HintPair&) = default;
};

// Bounding box of int32 values. The empty box has the largest minimum and a
// maximum of -2147483647.
struct IntBox {
    int32_t xMin = 0x7FFFFFFF;
    int32_t yMin = 0x7FFFFFFF;
    int32_t xMax = -0x7FFFFFFF;
    int32_t yMax = -0x7FFFFFFF;

    IntBox& SetEmpty()
    {
        xMin = yMin = 0x7FFFFFFF;
        xMax = yMax = -0x7FFFFFFF;
        return *this;
    }
    // Stores the two corners sorted per axis.
    IntBox& SetNormalized(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        xMin = x0 < x1 ? x0 : x1;
        xMax = x0 < x1 ? x1 : x0;
        yMin = y0 < y1 ? y0 : y1;
        yMax = y0 < y1 ? y1 : y0;
        return *this;
    }
    bool IsEmpty() const { return xMin > xMax || yMin > yMax; }
    friend constexpr bool operator==(const IntBox&, const IntBox&) = default;
};

// Bounding box of int16 values; the empty box is (32767, 32767, -32767, -32767).
struct ShortBox {
    int16_t xMin = 0x7FFF;
    int16_t yMin = 0x7FFF;
    int16_t xMax = -0x7FFF;
    int16_t yMax = -0x7FFF;

    ShortBox& SetEmpty()
    {
        xMin = yMin = 0x7FFF;
        xMax = yMax = -0x7FFF;
        return *this;
    }
    ShortBox& Union(const ShortBox& o)
    {
        if (o.xMin < xMin) xMin = o.xMin;
        if (o.yMin < yMin) yMin = o.yMin;
        if (o.xMax > xMax) xMax = o.xMax;
        if (o.yMax > yMax) yMax = o.yMax;
        return *this;
    }
    bool IsEmpty() const { return xMin > xMax || yMin > yMax; }
    friend constexpr bool operator==(const ShortBox&, const ShortBox&) = default;
};

// Sign-extends each coordinate.
constexpr IntPoint WidenPoint(ShortPoint p) { return IntPoint(p.x, p.y); }

// Keeps the low 16 bits of each coordinate (no clamping).
constexpr ShortPoint NarrowPoint(IntPoint p)
{
    return ShortPoint(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(p.x))),
                      static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(p.y))));
}

}  // namespace morvane
