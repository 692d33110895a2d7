#pragma once
// Adobe StandardEncoding: the character codes that the seac operator of a
// Type 1 charstring names its base and accent glyphs by. The codes are fixed
// by the Type 1 format, so the table is part of the program.

#include <cstdint>
#include <string_view>

namespace morvane {

// The glyph name of a code of StandardEncoding; empty for an unused code or
// a code outside 0..255.
std::string_view StandardEncodingName(int32_t code);
// The code of a glyph name in StandardEncoding, or -1.
int32_t StandardEncodingCode(std::string_view name);

}  // namespace morvane
