#pragma once
// The outline of one character of an installed font written into a path
// sink, as the text pen sets it: quadratic runs turned into cubics, every
// contour reversed into the orientation of the glyph outlines, and placed
// with its origin at a given design point.

#include <cstdint>

namespace morvane {

class CPathSink;
class CSystemFont;

// Writes the character (a byte of the Windows ANSI code page) at origin
// (x, y) into the sink (MoveTo ... ClosePath per contour; BeginPath and
// EndPath are the caller's) and returns its horizontal advance. A blank
// character writes nothing and still advances; a character the font cannot
// give writes nothing and advances 0. Coordinates are the integer parts of
// the font's fixed-point values.
int32_t CaptureSystemGlyphOutline(CPathSink& sink, const CSystemFont& font, uint8_t character, int32_t x, int32_t y);

}  // namespace morvane
