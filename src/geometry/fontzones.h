#pragma once
// The font's alignment zones, read from one master's BlueValues and
// OtherBlues.

#include <cstdint>

#include "geometry/autohint.h"
#include "model/font.h"

namespace morvane {

// The most alignment zones GetAlignmentZones gives: the BlueValues pairs and
// the OtherBlues pairs.
constexpr int32_t kMaxFontZones = kMaxBlueValues / 2 + kMaxOtherBlues / 2;

// The master's alignment zones into zones (room for kMaxFontZones): the
// baseline zone, the other BlueValues zones (position the upper edge,
// negative height), then the OtherBlues zones. The master is clamped into
// the font's masters.
void GetAlignmentZones(const CFontObject& font, AlignmentZone* zones, int32_t& count, int32_t master);

}  // namespace morvane
