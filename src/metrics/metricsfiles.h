#pragma once
// The metrics files that travel with a Type 1 font: written beside it after
// a save, and found beside it, or in its "pfm" folder, after an open.

#include <cstdint>
#include <vector>

#include "base/status.h"
#include "model/font.h"

namespace morvane {

// Flags of ExportMetricsFiles: the upper half chooses the files, the lower
// half goes to each writer.
enum : int32_t {
    METRICS_EXPORT_PFM = 0x10000,
    METRICS_EXPORT_AFM = 0x20000,     // the AFM, then (when it worked) the INF
    METRICS_EXPORT_NO_MMM = 0x40000,  // a Multiple Master font writes the instance's files instead of the MMM
};

// Writes the metrics files beside the font file at path (the document
// path for null): the AFM and INF (as one save) and/or the PFM of one
// master (negative: the default instance), or only the MMM of a font of
// two or more masters. Result code -1 when nothing was to be written; else
// the last writer's status, or the failure of an earlier one.
IoStatus ExportMetricsFiles(CFontObject& font, const char* path, int32_t flags, int32_t master);
// Finds the AFM or PFM beside the font file (or in its "pfm" folder),
// whatever the case of the names, and applies its kerning and font-wide
// values to master; a negative master of a Multiple Master font asks
// for the MMM file. Result code -1 when no file was found; else the
// reader's status (the font is changed only on success). Values the
// reader passed over are appended to skipped.
IoStatus ImportMetricsFiles(CFontObject& font, const char* path, int32_t master,
                            std::vector<IoStatus>* skipped = nullptr);

}  // namespace morvane
