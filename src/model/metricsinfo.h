#pragma once
// CMetricsInfo: a one-master snapshot of a whole font at 1000 units per em,
// with per-glyph widths, boxes, names and kerning. The metrics-file writers
// and the metrics window read fonts through it. Taking a snapshot leaves the
// font as it was.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/status.h"

#include "model/designspace.h"
#include "model/dynarray.h"
#include "model/encoding.h"
#include "model/fontinfo.h"
#include "model/keyindex.h"
#include "model/masterparams.h"
#include "model/ownedstring.h"
#include "model/types.h"

namespace morvane {

class CFontObject;
class CGlyph;

// The glyph's advance width blended at the weights (16-bit).
int32_t BlendedAdvance(const CGlyph& glyph, const WeightVector& weights);

// The em of every value in a snapshot.
constexpr int32_t kMetricsUnitsPerEm = 1000;

// The font-wide values a snapshot holds for real (ApplyMetrics
// takes only these). A snapshot taken from a font holds them all; a metrics
// file holds those it states.
enum : uint32_t {
    METRICS_HAS_ASCENDER = 0x001,
    METRICS_HAS_DESCENDER = 0x002,
    METRICS_HAS_X_HEIGHT = 0x004,
    METRICS_HAS_CAP_HEIGHT = 0x008,
    METRICS_HAS_UNDERLINE = 0x010,
    METRICS_HAS_FORCE_BOLD = 0x020,
    METRICS_HAS_CHARSET = 0x040,
    METRICS_HAS_FAMILY_KIND = 0x080,
    METRICS_HAS_FAMILY_RECORD = 0x100,  // the two metrics values and the metrics text
    METRICS_HAS_ALL = 0x1FF,
};

// How well a snapshot's widths and kerning fit a font (CompareWithFont).
struct MetricsComparison {
    int32_t entryCount = 0;
    int32_t matchedCount = 0;        // font glyphs whose name some entry has
    double similarity = 0.0;         // 1 - sum |width difference| / sum |font width|, in 0..1
    int32_t averageDifference = 0;   // sum of (entry width - font width) / matchedCount
    int32_t widerCount = 0;
    int32_t narrowerCount = 0;
    int32_t equalCount = 0;
    int32_t pairCount = 0;           // pairs of matched entries whose right glyph is in the font
    int32_t missingPairCount = 0;    // of those, pairs the font glyph does not have

    MetricsComparison& Clear()
    {
        *this = MetricsComparison();
        return *this;
    }
};

struct MetricsKernPair {
    int32_t rightKey = 0;  // the right glyph's entry index in the snapshot
    int32_t value = 0;
};

// One glyph of a snapshot.
class CGlyphMetrics {
public:
    CGlyphMetrics() = default;
    CGlyphMetrics(CGlyphMetrics&&) noexcept = default;
    CGlyphMetrics& operator=(CGlyphMetrics&&) noexcept = default;

    // The position of the pair with that right key, -1 when absent.
    int32_t FindKernIndex(int32_t rightKey) const;
    // Width 0, no name, no pairs (the pair storage is kept).
    void Reset();
    // Gives back the name and the pair storage, then Reset.
    void Free();
    // An existing pair takes a non-zero value, or goes for 0 (later pairs
    // move down); a new pair is appended for a non-zero value only.
    void SetKernValue(int32_t rightKey, int32_t value);

    ShortBox box{0, 0, 0, 0};
    int16_t width = 0;
    OwnedString name;
    // Pairs may be appended here directly; whoever removes or reorders
    // pairs other than through SetKernValue calls Reset or Free.
    CDynArray<MetricsKernPair> kerning{1, 8};

private:
    CFirstRowIndex kernIndex_;  // for SetKernValue
};

class CMetricsInfo {
public:
    // The empty snapshot: font-information and master-parameter defaults, no
    // glyphs, the encoding of id 1 (placeholder names when its file is
    // absent), encoding kind 1, 256 slots.
    CMetricsInfo();
    CMetricsInfo(const CMetricsInfo&) = delete;
    CMetricsInfo& operator=(const CMetricsInfo&) = delete;

    // Back to the empty state. A snapshot of a font is taken by
    // ConstructFromFont (geometry/metricsinfo_font.h), which measures the
    // glyphs' boxes.
    void Reset();

    int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
    // Entry i, or null outside the snapshot.
    const CGlyphMetrics* Entry(int32_t i) const;

    // --- Lookup ----------------------------------------------------------------------
    // 1 and the first entry, in array order, whose name is exactly name; else
    // 0 and -1. Entries without a name never match. Found through an index
    // that follows appended entries; code that renames entries in place
    // calls NamesChanged() afterwards.
    int FindGlyphByName(const char* name, int32_t& index) const;
    void NamesChanged() const { indexedCount_ = -1; }

    CFontInfoData fontInfo;
    MasterParams params;
    std::vector<CGlyphMetrics> glyphs;
    CEncodingVector encoding;
    int32_t encodingKind = 1;
    int32_t slotCount = 256;
    // METRICS_HAS_... bits: the font-wide values the snapshot holds for real.
    uint32_t carried = METRICS_HAS_ALL;
    // Values the last read passed over because they did not read, each with
    // its reason and offset; the read still succeeded.
    std::vector<IoStatus> skipped;

private:
    mutable std::unordered_map<std::string, int32_t> nameIndex_;
    mutable int32_t indexedCount_ = 0;
};

}  // namespace morvane
