#pragma once
// Multiple Master metrics files (".mmm"): names, axes, per-master metrics,
// widths, kerning and instance names of a font of two or more masters.

#include <cstdint>
#include <span>
#include <vector>

#include "base/status.h"
#include "model/font.h"

namespace morvane {

// Flags of ReadMmmFile.
enum : int32_t {
    MMM_READ_KERNING = 0x1,
    MMM_READ_NAMES = 0x8,
};

// Updates every master's font box and average width first, then writes the
// file. Result code -2 without a current encoding vector, 4 when the file
// could not be written (the old file stays).
IoStatus WriteMmmFile(CFontObject& font, const char* path, int32_t flags);
// The bytes WriteMmmFile writes (path gives the base name they hold).
IoStatus MmmBytes(CFontObject& font, const char* path, int32_t flags, std::vector<uint8_t>& out);
// MMM_READ_... flags. Result code -1 when the file cannot be read, is
// empty or holds another master count (the names are taken then); 4 for a
// table or count outside the file (nothing changes).
IoStatus ReadMmmFile(CFontObject& font, const char* path, int32_t flags);
IoStatus ReadMmmBytes(CFontObject& font, std::span<const uint8_t> bytes, int32_t flags);

}  // namespace morvane
