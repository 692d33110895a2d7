#pragma once
// The program options record: the persistent settings of the program, read
// directly by their users. This holds the values the font model and the glyph
// operations read or are handed by their callers; the profile keys they are
// stored under are given with each field.

#include <cstdint>

namespace morvane {

struct CProgramOptions {
    // "PaintStyle": the snapping word of the edit canvas.
    int32_t paintStyle = 15;
    // "EditGridX", "EditGridY": the edit grid steps in font units.
    int16_t editGridX = 100;
    int16_t editGridY = 100;
    // "FitAscender", "FitDescender": per 1000 units of the em, the vertical
    // extent that a glyph's display extent fits into the view at a given zoom.
    int32_t fitAscender = 900;
    int32_t fitDescender = -200;
    // "TrackingDistance": per 1000 units of the em, the largest move of a hint
    // or guide line at which the nodes lying on it follow the line.
    int32_t trackingDistance = 50;
    // The autohinter's thresholds, per 1000 units of the em.
    int32_t autohintingMinHLen = 70;     // "AutohintingMinHLen"
    int32_t autohintingMinVLen = 70;     // "AutohintingMinVLen"
    int32_t autohintingMinHWidth = 20;   // "AutohintingMinHWidth"
    int32_t autohintingMinVWidth = 20;   // "AutohintingMinVWidth"
    int32_t autohintingMaxHWidth = 200;  // "AutohintingMaxHWidth"
    int32_t autohintingMaxVWidth = 200;  // "AutohintingMaxVWidth"
    double autohintingHRatio = 2.0;      // "AutohintingHRatio"
    double autohintingVRatio = 2.0;      // "AutohintingVRatio"
    int32_t autohintingRemoveHints = 0;  // "AutohintingRemoveHints"
    // "OverlapMode": the flags of Remove Overlap: 1 the even-odd rule,
    // 2 normalised contour directions.
    uint16_t overlapMode = 2;

    // Every field back to its default.
    void Reset() { *this = CProgramOptions(); }
};

// The one options record.
extern CProgramOptions g_Options;

}  // namespace morvane
