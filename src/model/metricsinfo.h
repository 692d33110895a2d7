#pragma once
// CMetricsInfo: a one-master snapshot of a whole font at 1000 units per em,
// with per-glyph widths, boxes, names and kerning. The metrics-file writers
// and the metrics window read fonts through it. Taking a snapshot leaves the
// font as it was.

#include <cstdint>
#include <vector>

#include "model/designspace.h"
#include "model/dynarray.h"
#include "model/encoding.h"
#include "model/fontinfo.h"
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

// Flags of CMetricsInfo::FillFromFont.
enum : int32_t {
    METRICS_INSTANCE_NAMES = 0x1,  // font, menu and full names carry the instance's axis values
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
    CDynArray<MetricsKernPair> kerning{1, 8};
};

class CMetricsInfo {
public:
    // The empty snapshot: font-information and master-parameter defaults, no
    // glyphs, the encoding of id 1 (placeholder names when its file is
    // absent), encoding kind 1, 256 slots.
    CMetricsInfo();
    CMetricsInfo(const CMetricsInfo&) = delete;
    CMetricsInfo& operator=(const CMetricsInfo&) = delete;

    // Back to the empty state, then FillFromFont. Both are built in the
    // geometry layer, which measures the glyphs' boxes.
    void ConstructFromFont(const CFontObject& font, const WeightVector* weights, int32_t flags);
    // Fills the snapshot from the font's instance at the weights (the font
    // information's default weights when null), every value scaled to 1000
    // units per em: font information (its units per em 1000, its weight word
    // the instance's), the blended master parameters with the average and
    // maximum advance measured afresh, one entry per glyph in index order
    // (name, width, box at the weights with components) and the kerning
    // between glyphs that have entries.
    void FillFromFont(const CFontObject& font, const WeightVector* weights, int32_t flags);

    int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
    // Entry i, or null outside the snapshot.
    const CGlyphMetrics* Entry(int32_t i) const;

    CFontInfoData fontInfo;
    MasterParams params;
    std::vector<CGlyphMetrics> glyphs;
    CEncodingVector encoding;
    int32_t encodingKind = 1;
    int32_t slotCount = 256;

private:
    void Reset();
};

}  // namespace morvane
