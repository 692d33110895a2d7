#pragma once
// The document's road to and from TrueType files: the importer builds a font
// from a .ttf, the exporter writes one.

#include <cstdint>
#include <string>

#include "base/progress.h"
#include "base/status.h"

namespace morvane {

class CFontObject;

// Export flags from the options.
enum : int32_t {
    TTEXPORT_HINT = 0x100,
    TTEXPORT_KEEP = 0x200,
    TTEXPORT_VISUAL = 0x400,
    TTEXPORT_AUTOHINT = 0x800,
};

// Reads the TrueType file into the new, empty font. Code kProgressCancel
// when the progress callback stopped it.
IoStatus ImportTrueTypeFont(const std::string& path, CFontObject& font, ProgressCallback* progress);
// Writes the font as a TrueType file (through the safe save: a failure
// leaves the old file as it was).
IoStatus ExportTrueTypeFont(const std::string& path, CFontObject& font, ProgressCallback* progress, int32_t flags);

}  // namespace morvane
