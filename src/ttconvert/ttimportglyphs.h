#pragma once
// The glyph part of the TrueType import: each glyph record of the glyf
// table becomes a model glyph (advance, components or an outline of cubic
// curves, the kept TrueType data, hints and smooth nodes). The glyphs do not
// depend on one another, so several threads convert them. The table's
// records are only read meanwhile: each thread loads its own copies of the
// records it needs (its glyphs and their components).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/progress.h"
#include "base/status.h"
#include "geometry/autohint.h"
#include "model/glyph.h"

namespace morvane {

class CGlyph;
class glyfTABLE;

// A file value in the font's units: ceil(v * scale - 0.5).
inline int32_t ScaleUnits(int32_t v, double scale) { return static_cast<int32_t>(std::ceil(v * scale - 0.5)); }

inline int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// What every glyph of one import is converted with.
struct GlyphConversion {
    uint32_t flags = 0;  // TTIMPORT_...
    // Font units per file unit.
    double scale = 1.0;
    // The font's units per em, for the autohinter.
    uint16_t unitsPerEm = 1000;
    AutohintSettings autohint;
    // What the glyphs may hold together: outline nodes and kept TrueType
    // points.
    int64_t nodeBudget = kFontNodeBudget;
};

// The threads that convert glyphCount glyphs when requested are asked for
// (0: one per processor up to kMaxImportWorkers, fewer for a small font).
int32_t GlyphWorkerCount(int32_t requested, int32_t glyphCount);

// Converts glyph i of glyf into out[i] for every i below out.size(), on
// workers threads (for one, on the calling thread alone). Only the calling
// thread calls progress: with every fifth glyph index that the count of
// converted glyphs passes; a non-zero answer stops the conversion.
// Returns TTIMPORT_OK; TTIMPORT_FAILED with status naming the lowest glyph
// that cannot be converted or at which the glyphs pass the node budget; or
// TTIMPORT_CANCELLED. A worker's exception is thrown again on the calling thread.
int32_t ConvertGlyphs(const glyfTABLE& glyf, const GlyphConversion& conversion, int32_t workers, ProgressCallback* progress,
                      std::vector<std::unique_ptr<CGlyph>>& out, IoStatus& status);

}  // namespace morvane
