// The metrics snapshot of a font, and fitting the width axis of an instance
// to a snapshot's widths.

#include "model/metricsinfo.h"

#include <algorithm>

#include "model/font.h"
#include "model/mastercontext.h"
#include "model/rounding.h"

namespace morvane {

int32_t BlendedAdvance(const CGlyph& glyph, const WeightVector& weights)
{
    // At least one master is read, and no more than the advances array has room for.
    const int32_t masters = std::clamp(glyph.MasterCount(), 1, static_cast<int32_t>(kMaxMasters));
    int16_t advances[kMaxMasters] = {};
    for (int32_t m = 0; m < masters; ++m) advances[m] = glyph.Advance(m).x;
    // The advances were gathered into a plain array, so the step between masters is the size of
    // one short. The weights are fitted to the same master count first.
    return WeightsForMasters(weights, masters).BlendShort(advances, sizeof(int16_t));
}

// --- CGlyphMetrics --------------------------------------------------------------

int32_t CGlyphMetrics::FindKernIndex(int32_t rightKey) const
{
    // A plain scan from the front, so of several pairs with the same key the first is found. It
    // does not use or update kernIndex_.
    for (int32_t i = 0; i < kerning.Count(); ++i)
        if (kerning.Get(i).rightKey == rightKey) return i;
    return -1;
}

void CGlyphMetrics::Reset()
{
    width = 0;
    name = OwnedString();
    kerning.SetCount(0);
    // The index refers to rows by number, so it has to go when the rows do.
    kernIndex_.Drop();
}

void CGlyphMetrics::Free()
{
    // SetCount(0) in Reset would keep the storage, so the array is replaced by a new one to
    // release it.
    kerning = CDynArray<MetricsKernPair>(1, 8);
    Reset();
}

void CGlyphMetrics::SetKernValue(int32_t rightKey, int32_t value)
{
    // The index is handed the current pair count and a way to read each key, since pairs may have
    // been appended to kerning directly.
    const int32_t i = kernIndex_.Find(rightKey, kerning.Count(), [this](int32_t row) { return kerning.Get(row).rightKey; });
    if (i >= 0) {
        if (value != 0) {
            kerning.Get(i).value = value;
        } else {
            kerning.RemoveRows(i, 1);
            // Removing a row moves the later ones down by one, which makes the remembered row
            // numbers wrong. Changing a value or appending a pair moves no row.
            kernIndex_.Drop();
        }
    } else if (value != 0) {
        // A long list doubles its room when full, so that its rows are
        // copied a bounded number of times.
        if (kerning.Count() >= CFirstRowIndex::kIndexFrom && kerning.Count() >= kerning.Capacity())
            kerning.Reserve(kerning.Count());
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
    // Without this, a refilled list at least as long as the old one would look as if entries had
    // only been appended, and old names would still be found.
    NamesChanged();
}

const CGlyphMetrics* CMetricsInfo::Entry(int32_t i) const
{
    return i >= 0 && i < Count() ? &glyphs[static_cast<size_t>(i)] : nullptr;
}

int CMetricsInfo::FindGlyphByName(const char* name, int32_t& index) const
{
    index = -1;
    if (!name) return 0;
    // The name index starts afresh after NamesChanged, which sets the count to -1, or when the
    // list has become shorter than the indexed part.
    if (indexedCount_ < 0 || indexedCount_ > Count()) {
        nameIndex_.clear();
        indexedCount_ = 0;
    }
    // Only entries added since the last lookup are indexed. emplace keeps a key that is already
    // there, so for the names a, b, a the lookup of a gives 0. This changes mutable members in a
    // const method, so lookups on one snapshot must not run at the same time.
    for (; indexedCount_ < Count(); ++indexedCount_) {
        const char* n = glyphs[static_cast<size_t>(indexedCount_)].name.Get();
        if (n) nameIndex_.emplace(n, indexedCount_);
    }
    const auto it = nameIndex_.find(name);
    if (it == nameIndex_.end()) return 0;
    index = it->second;
    return 1;
}

// --- Fitting the width axis ----------------------------------------------------------

void CFontObject::FitWidthAxis(WeightVector& weights, const CGlyph& glyph, const CMetricsInfo& info,
                               int32_t entry) const
{
    const int32_t axis = designSpace.AxisIndex("width");
    // A design space without a width axis leaves the weights untouched.
    if (axis < 0) return;
    const int32_t points = std::clamp(designSpace.mapPointCounts[axis], 0, kMaxMapPoints);
    const DesignMapPoint* map = designSpace.designMaps[axis];
    double design[kMaxAxes];
    designSpace.DesignFromWeights(weights, design);

    // The axis start is used when there is no target entry, no map point, or no difference in
    // advance between the two ends.
    double t = 0.0;
    const CGlyphMetrics* target = info.Entry(entry);
    if (points > 0 && target) {
        // The glyph is measured at both ends of the width axis while the other axes keep their
        // design coordinates. lo and hi are copies, so weights stays unchanged until the last
        // step.
        WeightVector lo = weights, hi = weights;
        design[axis] = map[0].design;
        designSpace.WeightsFromDesign(design, lo);
        design[axis] = map[points - 1].design;
        designSpace.WeightsFromDesign(design, hi);
        const int32_t advLo = BlendedAdvance(glyph, lo);
        const int32_t advHi = BlendedAdvance(glyph, hi);
        // Linear interpolation between the two advances: from 400 to 800, a target of 500 gives
        // 100 / 400 = 0.25. The signs also work out when the advance shrinks along the axis: from
        // 800 to 400, it gives -300 / -400 = 0.75.
        if (advLo != advHi) t = static_cast<double>(target->width - advLo) / (advHi - advLo);
    }
    // A target beyond the reach of the axis stops at its nearer end. The normalized position is
    // turned back into a design coordinate before the weights are computed.
    design[axis] = designSpace.DenormalizeCoordinate(axis, std::clamp(t, 0.0, 1.0));
    designSpace.WeightsFromDesign(design, weights);
}

}  // namespace morvane
