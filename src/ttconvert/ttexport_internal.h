#pragma once
// Helpers shared by the TrueType export's source files.

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/rounding.h"

namespace morvane {

class TTF;

// Half away from zero (composite offsets and F2Dot14 scales: -1.0 stays
// -16384, -0.5 units becomes -1), saturated to the int32 range.
inline int32_t RoundHalfAway(double v)
{
    const double r = std::round(v);
    if (!(r == r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}
inline bool FitsInt16(double v) { return v >= -32768.5 && v < 32767.5; }
inline bool FitsInt16(int32_t v) { return v >= -32768 && v <= 32767; }
inline int16_t ClampInt16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
// A scale an F2Dot14 number holds (-2 up to just below 2).
inline bool FitsF2Dot14(double s) { return FitsInt16(RoundHalfAway(s * 16384.0)); }

// The Macintosh Roman code of a Unicode value, or -1.
int32_t MacRomanCodeOf(uint32_t unicode);
// The Unicode value of a Windows 1252 code, or 0xFFFF.
uint16_t Windows1252Unicode(uint32_t code);

// The fpgm, prep and cvt tables (each made only when its bytes are not
// empty) and the gasp ranges (maximum ppem, behaviour), in a file being
// built.
void SetTTProgramTables(TTF& ttf, const std::vector<uint8_t>& cvt, const std::vector<uint8_t>& prep,
                        const std::vector<uint8_t>& fpgm);
void SetTTGaspRanges(TTF& ttf, const std::vector<uint16_t>& maxPpem, const std::vector<uint16_t>& behaviour);

}  // namespace morvane
