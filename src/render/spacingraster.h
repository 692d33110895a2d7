#pragma once
// The raster that automatic spacing measures, made through the polygon fill.

#include "geometry/autospacing.h"

namespace morvane {

// Renders a glyph with its components at half the design resolution in both
// axes (mapping offsets 0) through CGlyphPainter::RenderBitmapGdi: the box
// is the glyph's bounds in raster pixels; no raster for an empty image.
SpacingRenderer PolygonSpacingRenderer();

}  // namespace morvane
