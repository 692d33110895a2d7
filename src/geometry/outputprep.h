#pragma once
// Font values derived from the glyphs (standard stems, vertical metrics,
// alignment zones, font bounding box) and the preparation of a font for
// output (the glyphs output formats expect, in the places they expect them).

#include <cstdint>

#include "model/font.h"

namespace morvane {

struct AutohintSettings;

// Flags of MeasureVerticalMetrics.
enum : int32_t {
    VMETRIC_ASCENDER = 0x1,
    VMETRIC_DESCENDER = 0x2,
    VMETRIC_X_HEIGHT = 0x4,
    VMETRIC_CAP_HEIGHT = 0x8,
    VMETRIC_ALL = 0xF,
};

// Flags of PrepareForOutput.
enum : int32_t {
    OUTPUT_ZONES = 0x01,            // derive BlueValues and OtherBlues
    OUTPUT_VERTICAL_METRICS = 0x02,
    OUTPUT_AUTOHINT = 0x04,         // autohint the glyphs without hints
    OUTPUT_SPACE = 0x08,            // make sure a glyph "space" exists
    OUTPUT_AVERAGE_WIDTH = 0x10,
    OUTPUT_FONT_BBOX = 0x20,
    OUTPUT_TRUETYPE_ORDER = 0x40,   // .notdef, .null, carriage return, space at 0..3
};

// StemSnapH/V of every master and the TrueType stem thresholds from the
// hints of all glyphs, widths matched in referenceMaster.
void ComputeStandardStems(CFontObject& font, int32_t referenceMaster, int32_t maxH, int32_t maxV);
// VMETRIC_... flags: ascender, descender, x-height, cap height of master.
void MeasureVerticalMetrics(CFontObject& font, int32_t master, int32_t flags);
// BlueValues and OtherBlues of every master from the reference glyphs,
// unless the font has BlueValues already. The master argument is not
// consulted.
void MeasureVerticalMetricsAllScripts(CFontObject& font, int32_t master);
// OUTPUT_... flags. Autohinting (OUTPUT_AUTOHINT) uses the given
// thresholds, the defaults for null.
void PrepareForOutput(CFontObject& font, int32_t flags, const AutohintSettings* autohint = nullptr);
// Per master of MasterRange(master): the font bounding box, the union
// of every glyph's box (components included).
void ComputeFontBBox(CFontObject& font, int32_t master);

}  // namespace morvane
