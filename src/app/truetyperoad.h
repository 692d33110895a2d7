#pragma once
// The document's road to and from TrueType files: the importer builds a font
// from a .ttf, the exporter writes one with the export flags of the options.

#include <memory>
#include <string>

#include "base/progress.h"
#include "base/status.h"

namespace morvane {

class CDocumentFont;
class CFontObject;

// Reads the TrueType file into a new document font, set only on success.
// Code kProgressCancel when the progress callback stopped it.
IoStatus ImportTrueTypeFont(const std::string& path, std::unique_ptr<CDocumentFont>& font, ProgressCallback* progress);
// Writes the font as a TrueType file (a failure or a cancel leaves the file
// that was there as it was). Code kProgressCancel when cancelled.
IoStatus ExportTrueTypeFont(const std::string& path, const CFontObject& font, ProgressCallback* progress);

}  // namespace morvane
