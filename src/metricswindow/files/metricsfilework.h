#pragma once
// The work behind the metrics window's file commands, without any window:
// reading an AFM or PFM file for import, saving the metrics as AFM with INF
// or as PFM, the quick-save snapshot that guards bulk operations and its
// restore, and the automatic kerning of imported pairs. Every failure names
// the file and the reason.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/progress.h"
#include "base/status.h"
#include "geometry/autospacing.h"
#include "model/font.h"
#include "model/metricsinfo.h"

namespace morvane {

// The snapshot and the backup Quick Open makes before it restores.
inline constexpr const char* kQuickSaveName = "~SAVE.AFM";
inline constexpr const char* kQuickBackupName = "~~SAVE.AFM";

// The user's data folder of the program, with a trailing '/':
// $XDG_DATA_HOME/Morvane/, else ~/.local/share/Morvane/. Not created here.
std::string UserDataFolder();

// "2 hours and 5 minutes", "7 minutes", "45 seconds": how long ago the
// quick save was, for seconds >= 0.
std::string ElapsedText(int64_t seconds);
// "It happened 45 seconds ago."
std::string QuickOpenLabel(int64_t seconds);

// True when the name's extension is "pfm", whatever its case.
bool IsPfmPath(std::string_view path);
// The name Save Metrics writes: the chosen one, with ".pfm" (the second
// filter chosen) or ".afm" added when it has no extension.
std::string SaveMetricsPath(std::string_view chosen, int32_t filterIndex);
// True when both name the same file name in the same folder, ignoring
// case (the quick-save file opened through Open Metrics).
bool SamePathIgnoringCase(std::string_view a, std::string_view b);

// The import dialog's three choices as ApplyMetrics flags (indices out of
// range add nothing).
int32_t ImportFlagsFromChoices(int32_t metricsChoice, int32_t kerningChoice, int32_t otherChoice);
// The report the import dialog shows.
std::string ImportReportText(const std::string& path, const MetricsComparison& comparison);

// "cannot read /a/b.afm: line 3: ..." for a failed read or write.
std::string FileFailureText(std::string_view verb, const std::string& path, const IoStatus& status);

// Reads an AFM, or a PFM for a ".pfm" name, into the emptied snapshot.
// On failure the status carries the file name in its message.
IoStatus ReadMetricsFile(CMetricsInfo& info, const std::string& path);

// The weights of one master alone (the first when master is not below the
// font's master count).
WeightVector SingleMasterWeights(const CFontObject& font, int32_t master);

// Writes the snapshot of the font at the weights (instance names) as AFM
// with its INF (one save: both new or both as they were, the INF beside
// the file the AFM lands in), or as PFM for a ".pfm" name. A failure is
// returned with the name of the file that could not be written.
IoStatus SaveMetricsFiles(const CFontObject& font, const WeightVector& weights, const std::string& path);
// Writes the snapshot of the font at the weights as one AFM file.
IoStatus WriteMetricsSnapshot(const CFontObject& font, const WeightVector& weights, const std::string& path);

// What the automatic kerning of marked pairs did.
struct MarkedKerningOutcome {
    int32_t kerned = 0;     // pairs that got a computed value
    int32_t cleared = 0;    // marked pairs that got none and went to 0
    bool cancelled = false;
};

// Kerns every pair of the master whose value is the import marker, glyph
// after glyph (progress reports the glyph index, range 0..glyph count;
// a non-zero answer stops), then sets every marker that remains to 0, so
// that no marker is ever kept or saved, also after a stop.
MarkedKerningOutcome AutokernMarkedPairs(CFontObject& font, int32_t master, const SpacingRenderer& render,
                                         ProgressCallback* progress);
// Sets every pair of the master still holding the marker to 0; answers how
// many there were.
int32_t ClearKerningMarkers(CFontObject& font, int32_t master);

// The parameters Open Metrics kerns imported pairs with.
AutoKerningParams ImportKerningParams(const CFontObject& font, int32_t master);

// Quick Open: with backupFirst, writes the current state (at the weights)
// to the backup in folder and stops with its failure when that did not
// work, changing nothing; then reads the snapshot and, when it reads,
// takes all widths and kerning from it into the master; then, with the
// backup, the backup takes the snapshot's place. applied tells whether the
// font was changed. The status is the first failure (the snapshot's read
// failure does not stop the swap).
IoStatus QuickOpenMetrics(CFontObject& font, int32_t master, const WeightVector& currentWeights, bool backupFirst,
                          const std::string& folder, bool& applied);

}  // namespace morvane
