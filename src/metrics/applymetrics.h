#pragma once
// Matching a metrics snapshot to a font by glyph name: the comparison the
// Open Metrics command shows, and taking widths, side bearings, kerning and
// font-wide values into one master.

#include <cstdint>

#include "model/font.h"
#include "model/metricsinfo.h"

namespace morvane {

// Flags of ApplyMetrics: one width choice, one kerning choice and the
// font-wide values.
enum : int32_t {
    APPLY_WIDTHS_ALL = 0x01,       // every matched glyph takes the imported width
    APPLY_WIDTHS_NARROWER = 0x02,  // only where the imported width is smaller
    APPLY_WIDTHS_WIDER = 0x04,     // only where the imported width is larger
    APPLY_WIDTHS_CLOSE = 0x08,     // only where |imported - current| / current <= tolerance
    APPLY_KERNING_REPLACE = 0x10,  // the master's kerning cleared first
    APPLY_KERNING_ADD = 0x20,      // imported pairs set over the existing ones
    APPLY_KERNING_MARK = 0x40,     // imported pairs set to KERN_VALUE_AUTOKERN
    APPLY_OTHER_VALUES = 0x100,    // family, charset, underline, ForceBold, vertical metrics
};
// The kerning value that automatic kerning later replaces by a computed one.
constexpr int32_t KERN_VALUE_AUTOKERN = 32767;

// A metrics file of the Windows ANSI set names its codes 0xA0 and 0xAD
// uni00A0 and uni00AD; in a font without such a glyph they are the space
// and the hyphen. Their pairs become the pairs of the space and hyphen
// entries (where those have no pair of their own with the same glyph), so
// that the comparison and ApplyMetrics find them.
void TakeAnsiStandIns(CMetricsInfo& info, const CFontObject& font);

// Fills the record (cleared by the caller) with how the snapshot fits the
// font's master: matched glyphs, width differences, pairs.
void CompareWithFont(const CMetricsInfo& info, const CFontObject& font, int32_t master, MetricsComparison& out);

// Takes widths (with the left side bearing), kerning and the font-wide
// values the snapshot holds into one master, each scaled from the
// snapshot's units per em to the font's (APPLY_... flags; tolerance is a
// fraction, at most 1). 0 without doing anything when info is null, the
// low 16 bits of flags are 0 or the master is not one of the font's;
// else 1.
int ApplyMetrics(CFontObject& font, const CMetricsInfo* info, int32_t flags, double tolerance, int32_t master);

}  // namespace morvane
