#pragma once
// The gasp ranges of a read font as (maximum ppem, behaviour) pairs.

#include <cstdint>
#include <utility>
#include <vector>

namespace morvane {

class TTF;

// False (ranges unchanged) when the font has no gasp table read from its file.
bool ReadGaspForImport(const TTF& ttf, std::vector<std::pair<uint16_t, uint16_t>>& ranges);

}  // namespace morvane
