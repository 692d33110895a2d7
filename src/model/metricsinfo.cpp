// The metrics snapshot of a font, and fitting the width axis of an instance
// to a snapshot's widths.

#include "model/metricsinfo.h"

#include <algorithm>

#include "model/font.h"
#include "model/mastercontext.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// The glyph's advance width blended at the weights (16-bit).
int32_t BlendedAdvance(const CGlyph& glyph, const WeightVector& weights)
{
    const int32_t masters = std::clamp(glyph.MasterCount(), 1, static_cast<int32_t>(kMaxMasters));
    int16_t advances[kMaxMasters] = {};
    for (int32_t m = 0; m < masters; ++m) advances[m] = glyph.Advance(m).x;
    return WeightsForMasters(weights, masters).BlendShort(advances, sizeof(int16_t));
}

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
        const int32_t n = std::clamp(count, 0, size);
        for (int32_t i = 0; i < n; ++i) values[i] = (*this)(values[i]);
    }

private:
    double s_;
};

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

// --- CGlyphMetrics --------------------------------------------------------------

int32_t CGlyphMetrics::FindKernIndex(int32_t rightKey) const
{
    for (int32_t i = 0; i < kerning.Count(); ++i)
        if (kerning.Get(i).rightKey == rightKey) return i;
    return -1;
}

void CGlyphMetrics::Reset()
{
    width = 0;
    name = OwnedString();
    kerning.SetCount(0);
}

void CGlyphMetrics::Free()
{
    kerning = CDynArray<MetricsKernPair>(1, 8);
    Reset();
}

void CGlyphMetrics::SetKernValue(int32_t rightKey, int32_t value)
{
    const int32_t i = FindKernIndex(rightKey);
    if (i >= 0) {
        if (value != 0)
            kerning.Get(i).value = value;
        else
            kerning.RemoveRows(i, 1);
    } else if (value != 0) {
        kerning.AppendValue({rightKey, value});
    }
}

// --- CMetricsInfo -----------------------------------------------------------------

CMetricsInfo::CMetricsInfo()
{
    LoadEncodingForKind(1, &encoding, nullptr);
}

void CMetricsInfo::Reset()
{
    fontInfo = CFontInfoData();
    params.SetDefaults();
    glyphs.clear();
    LoadEncodingForKind(1, &encoding, nullptr);
    encodingKind = 1;
    slotCount = kEncodedSlots;
    carried = METRICS_HAS_ALL;
    status = IoStatus::Success();
    NamesChanged();
}

const CGlyphMetrics* CMetricsInfo::Entry(int32_t i) const
{
    return i >= 0 && i < Count() ? &glyphs[static_cast<size_t>(i)] : nullptr;
}

void CMetricsInfo::ConstructFromFont(const CFontObject& font, const WeightVector* weights, int32_t flags)
{
    Reset();
    FillFromFont(font, weights, flags);
}

void CMetricsInfo::FillFromFont(const CFontObject& font, const WeightVector* weights, int32_t flags)
{
    const WeightVector w = weights ? *weights : font.fontInfo.defaultWeights;
    const Scaler scale(font.fontInfo.unitsPerEm);

    if (font.encoding) encoding.CopyFrom(font.encoding.get());
    fontInfo.Assign(font.fontInfo);
    // Every value below is in 1000 units.
    fontInfo.unitsPerEm = kMetricsUnitsPerEm;

    // The average and maximum advance measured on a copy: the font keeps its own.
    MasterParamsSet measured = font.masterParams;
    font.MeasureAverageWidth(-1, measured);
    measured.Blend(params, w);
    ScaleParams(params, fontInfo, scale);

    if (flags) {
        CDesignSpace space = font.designSpace;
        const std::string name = space.InstanceName(font.fontInfo.fontName.Get(), w, "_");
        AssignString(fontInfo.fontName, name.c_str());
        AssignString(fontInfo.menuName, name.c_str());
        AssignString(fontInfo.fullName, space.InstanceName(font.fontInfo.fullName.Get(), w, " ").c_str());
    }
    AssignString(fontInfo.weightWord, font.InstanceWeightName(w).c_str());

    // Entries in glyph-index order; entryOf maps a glyph index to its entry.
    const int32_t count = font.GlyphCount();
    const GlyphList list = font.glyphs.List();
    std::vector<int32_t> entryOf(static_cast<size_t>(count), -1);
    glyphs.clear();
    NamesChanged();
    glyphs.reserve(static_cast<size_t>(count));
    params.fontBBox.SetEmpty();
    CMasterContext context;
    context.masterIndex = -1;
    context.weights = &w;
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g) continue;
        entryOf[static_cast<size_t>(i)] = Count();
        CGlyphMetrics& e = glyphs.emplace_back();
        e.name = DupTrimmed(g->Name());
        e.width = scale.Short(BlendedAdvance(*g, w));
        if (g->HasContent(GLYPH_HAS_NODES | GLYPH_HAS_COMPONENTS)) {
            ShortBox b;
            g->ComputeBounds(context, b, list);
            if (!b.IsEmpty()) e.box = {scale.Short(b.xMin), scale.Short(b.yMin), scale.Short(b.xMax), scale.Short(b.yMax)};
        }
        params.fontBBox.Union(e.box);
    }

    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = entryOf[static_cast<size_t>(i)];
        const CGlyph* g = font.GlyphAt(i);
        if (left < 0 || !g->KernValues()) continue;
        const CDynArray<int16_t>& values = *g->KernValues();
        const WeightVector wv = WeightsForMasters(w, values.Columns());
        CGlyphMetrics& e = glyphs[static_cast<size_t>(left)];
        for (int32_t k = 0; k < g->KernPairCount(); ++k) {
            const int32_t key = g->KernKeys().Get(k);
            if (key < 0 || key >= count || entryOf[static_cast<size_t>(key)] < 0) continue;
            const int16_t* row = values.Row(k);
            const int32_t v = row ? wv.BlendShort(row, sizeof(int16_t)) : 0;
            e.kerning.AppendValue({entryOf[static_cast<size_t>(key)], scale(v)});
        }
    }
}

// --- Fitting the width axis ----------------------------------------------------------

void CFontObject::FitWidthAxis(WeightVector& weights, const CGlyph& glyph, const CMetricsInfo& info,
                               int32_t entry) const
{
    const int32_t axis = designSpace.AxisIndex("width");
    if (axis < 0) return;
    const int32_t points = std::clamp(designSpace.mapPointCounts[axis], 0, kMaxMapPoints);
    const DesignMapPoint* map = designSpace.designMaps[axis];
    double design[kMaxAxes];
    designSpace.DesignFromWeights(weights, design);

    double t = 0.0;
    const CGlyphMetrics* target = info.Entry(entry);
    if (points > 0 && target) {
        WeightVector lo = weights, hi = weights;
        design[axis] = map[0].design;
        designSpace.WeightsFromDesign(design, lo);
        design[axis] = map[points - 1].design;
        designSpace.WeightsFromDesign(design, hi);
        const int32_t advLo = BlendedAdvance(glyph, lo);
        const int32_t advHi = BlendedAdvance(glyph, hi);
        if (advLo != advHi) t = static_cast<double>(target->width - advLo) / (advHi - advLo);
    }
    design[axis] = designSpace.DenormalizeCoordinate(axis, std::clamp(t, 0.0, 1.0));
    designSpace.WeightsFromDesign(design, weights);
}

}  // namespace morvane
