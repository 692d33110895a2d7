#pragma once
// The runs of automatic spacing over a font: the dialogs' tables, the pairs
// lists of the program folder, and automatic metrics, automatic kerning and
// kerning resets over a sample string, a pairs list or the whole font. The
// metrics window asks for the parameters, announces the changes and shows
// the progress; the work is here.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "base/progress.h"
#include "geometry/autospacing.h"
#include "model/font.h"

namespace morvane {

// Choice 0 .. 4 of the dialogs' white-space (and inflate) combos; choice 5
// takes custom values.
constexpr int32_t kSpacingChoices = 5;
constexpr int32_t kCustomSpacingChoice = 5;
// Metrics side space = base / divisor; kerning white space = base / divisor.
constexpr int32_t kMetricsSpaceDivisors[kSpacingChoices] = {40, 25, 15, 8, 5};
constexpr int32_t kKerningSpaceDivisors[kSpacingChoices] = {25, 17, 10, 7, 5};
constexpr double kInflateChoices[kSpacingChoices] = {0.1, 0.3, 0.55, 0.73, 1.0};

// The base of the spaces: the average capital width, or 500 for a font
// without capitals, so that no space comes out 0.
constexpr int32_t kSpacingBaseWithoutCapitals = 500;
int32_t SpacingBase(int32_t averageCapitalWidth);

// The Shift shortcuts, which run without a dialog: side spaces base / 15 with
// inflate 0.7; kerning to white space base / 10 with minimum value base / 50.
AutoMetricsParams ShortcutMetricsParams(int32_t base);
AutoKerningParams ShortcutKerningParams(int32_t base);

// A pairs list: its name (the file's first line) and full path.
struct PairsList {
    std::string name;
    std::string path;
};

// The longest list name and pairs line kept, and the glyphs a line gives.
constexpr size_t kPairsListNameLength = 254;
constexpr size_t kPairsLineLength = 127;
constexpr int32_t kPairsLineGlyphs = 64;

// Reads one line (without its line end, a carriage return before the line
// feed dropped too) and keeps at most maximum characters of it; the rest of
// a longer line is skipped, so the next call reads the next line. False at
// the end of the stream with nothing read.
bool ReadLineCut(std::istream& in, size_t maximum, std::string& line);

// The pairs lists: every regular file in the folder's "kerning" sub-folder
// whose name ends in ".txt", whatever the case, in name order. What cannot
// be read as a file (a folder, a named pipe, a device) is left out and,
// with passedOver, named there as "path: reason".
std::vector<PairsList> FindPairsLists(const std::string& programFolder,
                                      std::vector<std::string>* passedOver = nullptr);

// Automatic metrics for one glyph (AutoMetricsForGlyph). A glyph whose
// outline moved keeps the kept points of a simple TrueType glyph moved as
// far (keptUnits file units a font unit), so that its instructions still
// fit; other kept TrueType data goes, since an exported font would take the
// old outline back from it.
int32_t AutoSpaceGlyph(CGlyph* glyph, const AutoMetricsParams& params, int32_t master, const GlyphList& glyphs,
                       const SpacingRenderer& render, double keptUnits = 0.0);

// The glyphs of a sample string (glyph indices; -1 or an index naming no
// glyph is skipped where a glyph is needed).
using GlyphIndices = std::vector<int32_t>;
// Hears of each glyph changed by a run (its glyph index).
using GlyphChangedFn = std::function<void(int32_t glyphIndex)>;

// Automatic metrics for every glyph of the string in order; changed is told
// of each glyph (a record naming none is skipped: telling the windows of
// glyph -1 would mean the whole font).
void AutoMetricsForString(CFontObject& font, const GlyphIndices& string, const AutoMetricsParams& params,
                          int32_t master, const SpacingRenderer& render, const GlyphChangedFn& changed);

// Automatic metrics for every glyph of the font. The progress hears the
// range (0, glyph count) and the index of each glyph before it is done; a
// non-zero answer stops the run, the glyphs done so far staying changed.
// Returns the number of glyphs done.
int32_t AutoMetricsForFont(CFontObject& font, const AutoMetricsParams& params, int32_t master,
                           const SpacingRenderer& render, ProgressCallback* progress);

// Automatic kerning of every neighbouring pair of the string (changed is
// told of each left glyph that exists).
void AutoKernString(CFontObject& font, const GlyphIndices& string, const AutoKerningParams& params,
                    int32_t master, const SpacingRenderer& render, const GlyphChangedFn& changed);

// Automatic kerning of the pairs of a list file: its first line (the name)
// is skipped; every further line gives at most 64 glyphs, and each two
// neighbouring ones whose left glyph exists are kerned. The progress hears
// the range (0, file length) and the read position before each line; a
// non-zero answer ends the loop. After the loop, also when the file could
// not be opened or the run was stopped, only the params' maximum pairs
// strongest values of the master are kept and those below its minimum value
// become 0. Returns the number of pairs set.
int32_t AutoKernPairsList(CFontObject& font, const std::string& path, const AutoKerningParams& params,
                          int32_t master, const SpacingRenderer& render, ProgressCallback* progress);
// The same over the list's bytes (a stream that failed to open kerns
// nothing; the clean-up still runs).
int32_t AutoKernPairsList(CFontObject& font, std::istream& in, const AutoKerningParams& params, int32_t master,
                          const SpacingRenderer& render, ProgressCallback* progress);

// Reset Kerning's choices.
enum ResetKerningChoice : int32_t {
    kResetCurrentPair = 0,
    kResetStringPairs = 1,
    kResetStringGlyphs = 2,
    kResetLimitPairs = 3,
    kResetSmallPairs = 4,
    kResetWholeFont = 5,
};

// Choice 1: the pair of every glyph of the string with the next one goes
// (changed is told of each left glyph that exists).
void ResetStringPairs(CFontObject& font, const GlyphIndices& string, int32_t master,
                      const GlyphChangedFn& changed);
// Choice 2: every pair of the string's glyphs goes (changed is told of each
// glyph that had pairs).
void ResetStringGlyphs(CFontObject& font, const GlyphIndices& string, int32_t master,
                       const GlyphChangedFn& changed);
// Choices 3 to 5 over the whole font: keep the pair limit strongest, zero
// those below minimum, or remove every value of the master. False for
// another choice.
bool ResetFontKerning(CFontObject& font, int32_t choice, int32_t pairLimit, int32_t minimum, int32_t master);

}  // namespace morvane
