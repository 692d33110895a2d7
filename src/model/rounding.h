#pragma once
// Every computed coordinate or font value becomes an integer as ceil(v - 0.5):
// halves go toward minus infinity (2.5 gives 2, -2.5 gives -3).

#include <cmath>
#include <cstdint>
#include <limits>

namespace morvane {

// ceil(v - 0.5), saturated to the int32 range; a value that is not a number
// gives 0.
inline int32_t RoundHalfDown(double v)
{
    double r = std::ceil(v - 0.5);
    if (!(r == r)) return 0;
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// The low 16 bits of a value, as a signed 16-bit number.
inline int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// The low 16 bits of hi - lo: a zone's width beside edges kept in 16 bits,
// whatever 32-bit values a file gave them.
inline int16_t Low16Difference(int32_t hi, int32_t lo) { return Low16(Low16(hi) - Low16(lo)); }

// Truncation toward zero, saturated to the int32 range; NaN gives 0.
inline int32_t TruncToInt(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace morvane
