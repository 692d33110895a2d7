// A font's metrics snapshot: its values in 1000 units, and per glyph the
// blended width, the bounding box of the outline and the kerning.

#include "geometry/metricsinfo_font.h"

#include <algorithm>
#include <vector>

#include "geometry/bounds.h"
#include "model/font.h"
#include "model/mastercontext.h"
#include "model/metricsinfo.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Multiplies font values by 1000 over the units per em and rounds to whole units: with 2048 units
// per em, 1024 becomes 500. Zero or negative units per em give the factor 1, so values pass
// through unchanged.
class Scaler {
public:
    explicit Scaler(int32_t unitsPerEm)
        : s_(static_cast<double>(kMetricsUnitsPerEm) / (unitsPerEm > 0 ? unitsPerEm : kMetricsUnitsPerEm))
    {
    }
    double Factor() const { return s_; }
    int32_t operator()(int32_t v) const { return RoundHalfDown(v * s_); }
    int16_t Short(int32_t v) const { return static_cast<int16_t>(Low16((*this)(v))); }
    void Array(int32_t* values, int32_t count, int32_t size) const
    {
        // The count is stored apart from the array, in the font information, so it is held between
        // 0 and the array's size; a negative count scales nothing.
        const int32_t n = std::clamp(count, 0, size);
        for (int32_t i = 0; i < n; ++i) values[i] = (*this)(values[i]);
    }

private:
    double s_;
};

// The array lengths come from info and not from p, so info must already hold the font's
// information when this runs.
void ScaleParams(MasterParams& p, const CFontInfoData& info, const Scaler& scale)
{
    scale.Array(p.blueValues, info.blueValuesCount, kMaxBlueValues);
    scale.Array(p.otherBlues, info.otherBluesCount, kMaxOtherBlues);
    scale.Array(p.familyBlues, info.familyBluesCount, kMaxFamilyBlues);
    scale.Array(p.familyOtherBlues, info.familyOtherBluesCount, kMaxFamilyOtherBlues);
    scale.Array(p.stemSnapH, info.stemSnapHCount, kMaxStemSnap);
    scale.Array(p.stemSnapV, info.stemSnapVCount, kMaxStemSnap);
    for (int32_t* v : {&p.stdHW, &p.stdVW, &p.averageWidth, &p.maxAdvanceWidth, &p.blueShift, &p.blueFuzz,
                       &p.ascender, &p.descender, &p.xHeight, &p.capHeight})
        *v = scale(*v);
    p.blueScale *= scale.Factor();
}

}  // namespace

void ConstructFromFont(CMetricsInfo& info, const CFontObject& font, const WeightVector* weights, int32_t flags)
{
    // FillFromFont replaces the encoding only when the font has one; without this reset an earlier
    // encoding would stay in the snapshot.
    info.Reset();
    FillFromFont(info, font, weights, flags);
}

void FillFromFont(CMetricsInfo& info, const CFontObject& font, const WeightVector* weights, int32_t flags)
{
    const WeightVector w = weights ? *weights : font.fontInfo.defaultWeights;
    const Scaler scale(font.fontInfo.unitsPerEm);

    if (font.encoding) info.encoding.CopyFrom(font.encoding.get());
    info.fontInfo.Assign(font.fontInfo);
    // Every value below is in 1000 units.
    info.fontInfo.unitsPerEm = kMetricsUnitsPerEm;

    // The average and maximum advance measured on a copy: the font keeps its own.
    MasterParamsSet measured = font.masterParams;
    font.MeasureAverageWidth(-1, measured);
    // The masters are blended in the font's own units and scaled afterwards, so each blended value
    // is scaled once, as a whole.
    measured.Blend(info.params, w);
    ScaleParams(info.params, info.fontInfo, scale);

    // Any nonzero flags value switches the instance names on, not just METRICS_INSTANCE_NAMES.
    if (flags) {
        CDesignSpace space = font.designSpace;
        const std::string name = space.InstanceName(font.fontInfo.fontName.Get(), w, "_");
        AssignString(info.fontInfo.fontName, name.c_str());
        AssignString(info.fontInfo.menuName, name.c_str());
        AssignString(info.fontInfo.fullName, space.InstanceName(font.fontInfo.fullName.Get(), w, " ").c_str());
    }
    AssignString(info.fontInfo.weightWord, font.InstanceWeightName(w).c_str());

    // Entries in glyph-index order; entryOf maps a glyph index to its entry.
    const int32_t count = font.GlyphCount();
    const GlyphList list = font.glyphs.List();
    std::vector<int32_t> entryOf(static_cast<size_t>(count), -1);
    info.glyphs.clear();
    info.NamesChanged();
    info.glyphs.reserve(static_cast<size_t>(count));
    // The blended font box is dropped and rebuilt below from the glyph boxes, which are already
    // scaled; ScaleParams leaves this field alone.
    info.params.fontBBox.SetEmpty();
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g) continue;
        // Empty glyph slots get no entry, so entry numbers can fall behind glyph indices: with
        // slot 1 empty, glyphs 0 and 2 become entries 0 and 1 and entryOf holds 0, -1, 1.
        entryOf[static_cast<size_t>(i)] = info.Count();
        CGlyphMetrics& e = info.glyphs.emplace_back();
        e.name = DupTrimmed(g->Name());
        e.width = scale.Short(BlendedAdvance(*g, w));
        if (g->HasContent(GLYPH_HAS_NODES | GLYPH_HAS_COMPONENTS)) {
            // The outline's box, curve extremes and not control points.
            ShortBox b;
            GetInstanceBounds(*g, w, b, list);
            if (!b.IsEmpty()) e.box = {scale.Short(b.xMin), scale.Short(b.yMin), scale.Short(b.xMax), scale.Short(b.yMax)};
        }
        info.params.fontBBox.Union(e.box);
    }

    // Kerning needs a second pass because a pair may name a glyph with a higher index, whose entry
    // number is known only once all entries exist.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = entryOf[static_cast<size_t>(i)];
        const CGlyph* g = font.GlyphAt(i);
        if (left < 0 || !g->KernValues()) continue;
        const CDynArray<int16_t>& values = *g->KernValues();
        const WeightVector wv = WeightsForMasters(w, values.Columns());
        CGlyphMetrics& e = info.glyphs[static_cast<size_t>(left)];
        for (int32_t k = 0; k < g->KernPairCount(); ++k) {
            const int32_t key = g->KernKeys().Get(k);
            // Pairs whose second glyph is out of range or has no entry are dropped.
            if (key < 0 || key >= count || entryOf[static_cast<size_t>(key)] < 0) continue;
            const int16_t* row = values.Row(k);
            const int32_t v = row ? wv.BlendShort(row, sizeof(int16_t)) : 0;
            // The key changes from a glyph index to an entry number. A pair without a value row is
            // still added, with kerning 0.
            e.kerning.AppendValue({entryOf[static_cast<size_t>(key)], scale(v)});
        }
    }
}

}  // namespace morvane
