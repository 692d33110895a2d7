#pragma once
// A font's metrics snapshot: its values in 1000 units, and per glyph the
// blended width, the bounding box of the outline and the kerning. Built
// here because it measures the glyphs' boxes.

#include <cstdint>

#include "model/font.h"
#include "model/metricsinfo.h"

namespace morvane {

// Flags of FillFromFont.
enum : int32_t {
    METRICS_INSTANCE_NAMES = 0x1,  // font, menu and full names carry the instance's axis values
};

// Back to the empty state, then FillFromFont.
void ConstructFromFont(CMetricsInfo& info, const CFontObject& font, const WeightVector* weights, int32_t flags);
// Fills the snapshot from the font's instance at the weights (the font
// information's default weights when null), every value scaled to 1000
// units per em: font information (its units per em 1000, its weight word
// the instance's), the blended master parameters with the average and
// maximum advance measured afresh, one entry per glyph in index order
// (name, width, box at the weights with components) and the kerning
// between glyphs that have entries.
void FillFromFont(CMetricsInfo& info, const CFontObject& font, const WeightVector* weights, int32_t flags);

}  // namespace morvane
