// The font's alignment zones, read from one master's BlueValues and OtherBlues.

#include "geometry/fontzones.h"

#include <algorithm>

#include "model/rounding.h"

namespace morvane {

namespace {

// The int32 parameter values go into zone fields of 16 bits; the cast makes that narrowing
// explicit.
int16_t Narrow16(int32_t v)
{
    return static_cast<int16_t>(v);
}

}  // namespace

void GetAlignmentZones(const CFontObject& font, AlignmentZone* zones, int32_t& count, int32_t master)
{
    count = 0;
    const int32_t last = std::clamp(font.MasterCount(), 1, static_cast<int32_t>(kMaxMasters)) - 1;
    // A master count of 0 is treated as 1, so the index lies within the array whatever the font or
    // caller gives.
    const MasterParams& p = font.masterParams.masters[std::clamp(master, 0, last)];
    // A stored file may give counts beyond the arrays.
    const int32_t blues = std::min(font.fontInfo.blueValuesCount, kMaxBlueValues);
    const int32_t others = std::min(font.fontInfo.otherBluesCount, kMaxOtherBlues);
    // The first pair gives its lower edge as position: -12 and 0 become position -12, height 12.
    if (blues > 0) {
        zones[count++] = {Narrow16(p.blueValues[0]), Low16Difference(p.blueValues[1], p.blueValues[0])};
    }
    // Halving drops an unpaired last value. The pair 500 and 512 becomes position 512, height -12.
    for (int32_t k = 1; k < blues / 2; ++k) {
        zones[count++] = {Narrow16(p.blueValues[2 * k + 1]), Low16Difference(p.blueValues[2 * k], p.blueValues[2 * k + 1])};
    }
    for (int32_t k = 0; k < others / 2; ++k) {
        zones[count++] = {Narrow16(p.otherBlues[2 * k]), Low16Difference(p.otherBlues[2 * k + 1], p.otherBlues[2 * k])};
    }
}

}  // namespace morvane
