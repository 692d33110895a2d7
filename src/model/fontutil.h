#pragma once
// Font-wide helpers shared across the program: turning the text typed into
// the metrics window into glyph indices, the OS/2 weight and width classes
// as weight and width words, and the small helpers of the standard-stem
// choice.

#include <cstdint>

#include "model/font.h"

namespace morvane {

// The longest glyph name a '/' token of ParseGlyphText looks up.
constexpr int32_t kGlyphTextTokenLength = 39;

// Turns text into at most maximum glyph indices:
//   a plain byte b is the glyph in slot b; "//" the glyph in slot 47;
//   "/name" a glyph by name, "/#hex" and "/decimal" the glyph in that slot
//   (the token ends at a space, line feed, carriage return, tab or '/');
//   with atValue >= 0, '@' stands for atValue itself and "@@" for the glyph
//   in slot 64.
// What gives no glyph is skipped. positions (when given, maximum + 1
// entries) receives the offset of the text that gave each glyph, and after
// the last one the length of the text. Returns the number of glyphs.
int32_t ParseGlyphText(int32_t* out, int32_t maximum, const char* text, const CFontObject& font,
                       int32_t* positions, int32_t atValue);

// The index into g_WeightNames of an OS/2 weight class (100 steps).
int32_t WeightIndexFromWeightClass(int32_t weightClass);
// OS/2 width classes 1..9 are the indices of g_WidthNames.
int32_t WidthIndexFromWidthClass(int32_t widthClass);

// The smallest |values[i] - v|; 65536 when count is 0.
int32_t MinDistanceToValues(const int32_t* values, int32_t count, int32_t v);

}  // namespace morvane
