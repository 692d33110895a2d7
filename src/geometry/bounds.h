#pragma once
// Bounds of a glyph: per master, per context and selection, and the display
// extent that fits a glyph into a view (built in bounds.cpp).

#include <cstdint>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/viewmapping.h"
#include "model/types.h"

namespace morvane {

// The selected nodes in the context's coordinates (through its bounds).
void GetSelectionBounds(const CGlyph& glyph, CMasterContext& context, ShortBox& box);

// The exact box of one master in font units, one level of components with a list.
void GetMasterBounds(const CGlyph& glyph, int32_t master, ShortBox& box, const GlyphList& glyphs = GlyphList());

// The exact box of the glyph's instance at the weights (the glyph's own
// master for a one-master glyph), in font units, one level of components
// with a list: the box a written Type 1 font's outline has.
void GetInstanceBounds(const CGlyph& glyph, const WeightVector& weights, ShortBox& box,
                       const GlyphList& glyphs = GlyphList());

// Every point in the context's coordinates (through its bounds).
void ComputeContextBounds(const CGlyph& glyph, CMasterContext& context, ShortBox& box,
                          const GlyphList& glyphs = GlyphList());

// Font units: the context's master and the other masters it shows, or the
// blend for master -1; every point counts.
void ComputeBounds(const CGlyph& glyph, const CMasterContext& context, ShortBox& box, const GlyphList& glyphs);

// Fits the glyph into the view rectangle through mapping (zoom 0: the
// whole glyph; else zoom percent over the em's fitted height, from
// fitDescender to fitAscender per 1000 units). Returns the glyph's extent.
ShortBox ComputeDisplayExtent(const CGlyph& glyph, const CMasterContext& context, CViewMapping& mapping, int32_t zoom,
                              const IntBox& rect, const GlyphList& glyphs, bool refit, int32_t unitsPerEm,
                              int32_t fitAscender, int32_t fitDescender);

} // namespace morvane
