// Matching a metrics snapshot to a font by glyph name: the comparison the
// Open Metrics command shows, and taking widths, side bearings, kerning and
// font-wide values into one master. Names are found through hash indexes on
// both sides, so both run in time linear in glyphs plus pairs.

#include "metrics/applymetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/transform.h"
#include "metrics/helpers.h"
#include "model/font.h"
#include "model/mastercontext.h"
#include "model/metricsinfo.h"
#include "model/rounding.h"

namespace morvane {

// Matches snapshot entries to font glyphs by name, and either measures how far the two agree or
// copies the snapshot's values into one master. Kerning keys are entry indexes in the snapshot and
// glyph indexes in the font, so they are translated through names before use. The em sizes may
// differ too: CompareWithFont scales font widths to the snapshot's units, ApplyMetrics scales the
// other way. TakeAnsiStandIns changes names and pairs in the snapshot itself, so it has to run
// before the others to affect them.
void TakeAnsiStandIns(CMetricsInfo& info, const CFontObject& font)
{
    for (const char* name : {"uni00A0", "uni00AD"}) {
        const char* standIn = AnsiStandIn(name);
        int32_t from = -1, to = -1;
        if (font.FindGlyph(name) || !font.FindGlyph(standIn) || !info.FindGlyphByName(name, from)) continue;
        if (!info.FindGlyphByName(standIn, to)) {
            // Renaming keeps the entry's index, so pairs that refer to it stay valid. The name
            // lookup has to be told, or it would go on finding the old name.
            AssignString(info.glyphs[static_cast<size_t>(from)].name, standIn);
            info.NamesChanged();
            continue;
        }
        // Pairs from the stand-in, then pairs to it; the pairs of its own
        // entry stay as they are.
        CGlyphMetrics& target = info.glyphs[static_cast<size_t>(to)];
        const CGlyphMetrics& source = info.glyphs[static_cast<size_t>(from)];
        std::unordered_set<int32_t> own;
        for (int32_t k = 0; k < target.kerning.Count(); ++k) own.insert(target.kerning.Get(k).rightKey);
        for (int32_t k = 0; k < source.kerning.Count(); ++k) {
            const MetricsKernPair p = source.kerning.Get(k);
            // insert reports false for a right glyph the target pairs with already, so the
            // target's own value wins.
            if (own.insert(p.rightKey).second) target.SetKernValue(p.rightKey, p.value);
        }
        for (CGlyphMetrics& e : info.glyphs) {
            const int32_t k = e.FindKernIndex(from);
            if (k >= 0 && e.FindKernIndex(to) < 0) e.SetKernValue(to, e.kerning.Get(k).value);
        }
    }
}

// The counters in out are added to, not cleared, so it has to come in fresh.
void CompareWithFont(const CMetricsInfo& info, const CFontObject& font, int32_t master, MetricsComparison& out)
{
    out.entryCount = info.Count();
    const uint16_t fontEm = font.fontInfo.unitsPerEm ? font.fontInfo.unitsPerEm : 1000;
    // Snapshot units per font unit. With 1000 against a font em of 2048, an advance of 1024
    // compares as 500. An em of 0 counts as 1000, which also keeps the divisor from being zero.
    const double scale = static_cast<double>(info.fontInfo.unitsPerEm ? info.fontInfo.unitsPerEm : 1000) / fontEm;
    int64_t sumAbs = 0, sumSigned = 0, sumWidth = 0;
    std::unordered_set<int32_t> keys;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* g = font.GlyphAt(i);
        int32_t entry = -1;
        if (!g || !g->Name() || !info.FindGlyphByName(g->Name(), entry)) continue;
        ++out.matchedCount;
        const CGlyphMetrics& e = info.glyphs[static_cast<size_t>(entry)];
        const int32_t f = RoundHalfDown(g->Advance(master).x * scale);
        const int32_t d = e.width - f;
        sumAbs += std::abs(d);
        sumSigned += d;
        sumWidth += std::abs(f);
        if (d > 0) ++out.widerCount;
        if (d < 0) ++out.narrowerCount;

        keys.clear();
        for (int32_t k = 0; k < g->KernPairCount(); ++k) keys.insert(g->KernKeys().Get(k));
        for (int32_t k = 0; k < e.kerning.Count(); ++k) {
            const CGlyphMetrics* right = info.Entry(e.kerning.Get(k).rightKey);
            int32_t glyph = -1;
            if (!right || !font.FindGlyphIndex(right->name.Get(), glyph)) continue;
            // Counts pairs whose two glyphs are both in the font. A pair is missing when the
            // font's glyph has no key for the right glyph; differing values do not matter.
            ++out.pairCount;
            if (!keys.count(glyph)) ++out.missingPairCount;
        }
    }
    out.equalCount = out.matchedCount - out.widerCount - out.narrowerCount;
    if (out.matchedCount > 0) {
        // Rounds towards zero: a sum of -5 over 2 glyphs gives -2.
        out.averageDifference = static_cast<int32_t>(sumSigned / out.matchedCount);
        // One minus the share of the total width that differs: differences of 50 over widths of
        // 1000 give 0.95. Without any width the result is 1 when nothing differs, else 0.
        double s = sumWidth > 0 ? 1.0 - static_cast<double>(sumAbs) / static_cast<double>(sumWidth)
                                : (sumAbs == 0 ? 1.0 : 0.0);
        out.similarity = std::clamp(s, 0.0, 1.0);
    }
}

// Returns 0 with the font untouched for a null snapshot, no flag in the low 16 bits or a master
// out of range. Otherwise returns 1, even if no glyph matched.
int ApplyMetrics(CFontObject& font, const CMetricsInfo* info, int32_t flags, double tolerance, int32_t master)
{
    if (!info || (flags & 0xFFFF) == 0) return 0;
    if (master < 0 || master >= std::max<int32_t>(1, font.MasterCount()) || master >= kMaxMasters) return 0;
    // Font units per snapshot unit: 2048 over 1000 turns a width of 500 into 1024.
    const double q = static_cast<double>(font.fontInfo.unitsPerEm ? font.fontInfo.unitsPerEm : 1000) /
                     (info->fontInfo.unitsPerEm ? info->fontInfo.unitsPerEm : 1000);
    auto scaled = [q](double v) { return RoundHalfDown(v * q); };
    tolerance = std::min(tolerance, 1.0);

    if (flags & APPLY_OTHER_VALUES) {
        const CFontInfoData& from = info->fontInfo;
        // Values the snapshot's source did not state have no flag here, and the font keeps its
        // own.
        const uint32_t has = info->carried;
        if (has & METRICS_HAS_FAMILY_KIND) font.fontInfo.windowsFamily = from.windowsFamily;
        if (has & METRICS_HAS_FAMILY_RECORD) {
            font.fontInfo.metricsValueA = from.metricsValueA;
            font.fontInfo.metricsValueB = from.metricsValueB;
            font.fontInfo.metricsText = from.metricsText;
        }
        if (has & METRICS_HAS_CHARSET) font.fontInfo.charsetKind = from.charsetKind;
        if (has & METRICS_HAS_UNDERLINE) {
            font.fontInfo.underlinePosition = Low16(scaled(from.underlinePosition));
            font.fontInfo.underlineThickness = Low16(scaled(from.underlineThickness));
        }
        MasterParams& p = font.masterParams.masters[master];
        if (has & METRICS_HAS_FORCE_BOLD) p.forceBold = info->params.forceBold;
        if (has & METRICS_HAS_ASCENDER) p.ascender = scaled(info->params.ascender);
        if (has & METRICS_HAS_DESCENDER) p.descender = scaled(info->params.descender);
        if (has & METRICS_HAS_X_HEIGHT) p.xHeight = scaled(info->params.xHeight);
        if (has & METRICS_HAS_CAP_HEIGHT) p.capHeight = scaled(info->params.capHeight);
    }

    // Glyph -> entry, and entry -> the last glyph of its name.
    const int32_t count = font.GlyphCount();
    std::vector<int32_t> entryOfGlyph(static_cast<size_t>(count), -1);
    std::vector<int32_t> glyphOfEntry(static_cast<size_t>(info->Count()), -1);
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* g = font.GlyphAt(i);
        int32_t entry = -1;
        if (!g || !g->Name() || !info->FindGlyphByName(g->Name(), entry)) continue;
        entryOfGlyph[static_cast<size_t>(i)] = entry;
        // When several glyphs share a name, each takes the entry's metrics, but pairs to that name
        // go to the last one.
        glyphOfEntry[static_cast<size_t>(entry)] = i;
    }

    const bool kerning = (flags & (APPLY_KERNING_REPLACE | APPLY_KERNING_ADD | APPLY_KERNING_MARK)) != 0;
    const GlyphList list = font.glyphs.List();
    std::unordered_set<int32_t> keys;
    for (int32_t i = 0; i < count; ++i) {
        CGlyph* g = font.GlyphAt(i);
        if (!g) continue;
        // Stands before the match tests, so glyphs the snapshot lacks lose their old kerning in
        // this master too.
        if (flags & APPLY_KERNING_REPLACE) g->ClearKerningMaster(master);
        if (master >= g->MasterCount()) continue;
        const int32_t entry = entryOfGlyph[static_cast<size_t>(i)];
        if (entry < 0) continue;
        const CGlyphMetrics& e = info->glyphs[static_cast<size_t>(entry)];

        const int32_t w = scaled(e.width);
        const int32_t cur = g->Advance(master).x;
        bool replace = (flags & APPLY_WIDTHS_ALL) != 0;
        if ((flags & APPLY_WIDTHS_NARROWER) && w < cur) replace = true;
        if ((flags & APPLY_WIDTHS_WIDER) && w > cur) replace = true;
        if (flags & APPLY_WIDTHS_CLOSE) {
            // The change as a share of the current advance: from 500 to 510 is 0.02 and passes a
            // tolerance of 0.03. An advance of 0 cannot be divided by and accepts only a width of
            // 0.
            if (cur != 0 ? std::abs(w - cur) / std::abs(static_cast<double>(cur)) <= tolerance : w == 0) replace = true;
        }
        if (replace) {
            // Read whole so that the y part goes back unchanged.
            ShortPoint advance = g->Advance(master);
            advance.x = Low16(w);
            g->SetAdvance(master, advance);
            // An inverted box, or one shrunk to a single point, counts as not given, and the
            // outline stays in place.
            const bool hasBox = e.box.xMin <= e.box.xMax && !(e.box.xMin == e.box.xMax && e.box.yMin == e.box.yMax);
            if (hasBox && g->HasContent(GLYPH_HAS_NODES | GLYPH_HAS_COMPONENTS)) {
                // The outline's box, as a metrics file gives it.
                ShortBox box;
                GetMasterBounds(*g, master, box, list);
                // Moves the outline's left edge to where the snapshot has it: a scaled xMin of 50
                // against 42 shifts by 8.
                const int32_t dx = scaled(e.box.xMin) - box.xMin;
                if (!box.IsEmpty() && dx != 0) ShiftMasters(*g, master, ShortPoint(Low16(dx), 0));
            }
        }

        if (!kerning || e.kerning.Count() == 0) continue;
        // New pairs are appended directly; only pairs the glyph has already
        // are looked up.
        keys.clear();
        for (int32_t k = 0; k < g->KernPairCount(); ++k) keys.insert(g->KernKeys().Get(k));
        for (int32_t k = 0; k < e.kerning.Count(); ++k) {
            const MetricsKernPair& p = e.kerning.Get(k);
            if (p.rightKey < 0 || p.rightKey >= info->Count()) continue;
            const int32_t right = glyphOfEntry[static_cast<size_t>(p.rightKey)];
            if (right < 0) continue;
            auto set = [&](int32_t value) {
                // A new pair has the value in this master and 0 in the others. Adding its key
                // afterwards sends a second pair to the same glyph through SetKernValue instead of
                // appending a duplicate.
                if (!keys.count(right) && Low16(value) != 0) {
                    int16_t values[kMaxMasters] = {};
                    values[master] = Low16(value);
                    g->AppendKernPair(right, values);
                    keys.insert(right);
                } else {
                    g->SetKernValue(right, value, master, 0);
                }
            };
            if (flags & (APPLY_KERNING_REPLACE | APPLY_KERNING_ADD)) set(scaled(p.value));
            // Set after the scaled value, so the mark is written last when both kinds of flag are
            // given. It is no distance and is not scaled.
            if (flags & APPLY_KERNING_MARK) set(KERN_VALUE_AUTOKERN);
        }
    }
    return 1;
}

}  // namespace morvane
