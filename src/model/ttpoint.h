#pragma once
// One TrueType point as kept with an imported glyph.

#include <cstdint>

namespace morvane {

struct TTPoint {
    // Low 8 bits: the glyf point flags (bit 0 on curve); 255 = not set.
    uint32_t flags = 255;
    int16_t x = 0x7FFF;  // 0x7FFF = not set
    int16_t y = 0x7FFF;

    TTPoint& Init()
    {
        flags = 255;
        x = y = 0x7FFF;
        return *this;
    }
    bool OnCurve() const { return (flags & 0x01) != 0; }
};

}  // namespace morvane
