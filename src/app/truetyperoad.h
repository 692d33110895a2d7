#pragma once
// The document's road to and from TrueType files: the importer builds a font
// from a .ttf, the exporter writes one with the export flags of the options.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/progress.h"
#include "base/status.h"

namespace morvane {

class CDocumentFont;
class CFontObject;

// What a TrueType import could not carry into the font.
struct TrueTypeImportReport {
    std::vector<std::string> uncarried;  // tables and character map subtables
    uint32_t uncarriedMappings = 0;      // characters beyond U+FFFF
    bool hasOutlines = true;
    std::vector<std::string> bitmaps;    // tables of embedded bitmaps, by tag
};

// Reads the TrueType file into a new document font, set only on success.
// IsCancelled() when the progress callback stopped it. report, when
// given, receives what the font could not carry.
IoStatus ImportTrueTypeFont(const std::string& path, std::unique_ptr<CDocumentFont>& font, ProgressCallback* progress,
                            TrueTypeImportReport* report = nullptr);
// The message that tells the user what the font at path lost on opening:
// IDS_NO_OUTLINES for a font without outlines, IDS_BITMAPS_LEFT_OUT for one
// with embedded bitmaps beside them, else IDS_NOT_CARRIED, else (nothing
// lost) empty.
std::string UncarriedNotice(const std::string& path, const TrueTypeImportReport& report);
// Whether that message asks to be seen (a message box) rather than shown on
// the status bar: the font's glyphs are bitmaps, wholly or in part.
bool NoticeNeedsAttention(const TrueTypeImportReport& report);
// Writes the font as a TrueType file (a failure or a cancel leaves the file
// that was there as it was). IsCancelled() when cancelled.
IoStatus ExportTrueTypeFont(const std::string& path, const CFontObject& font, ProgressCallback* progress);

}  // namespace morvane
