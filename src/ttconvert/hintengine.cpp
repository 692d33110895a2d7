// The hint engine's points, zones, stems and their scaling to a size.
#include "ttconvert/hintengine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/font.h"
#include "model/glyph.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// C division of 64-bit values truncates toward zero, as the rules need.
int64_t GridDown(int64_t v) { return v / 64 * 64; }

}  // namespace

// To the grid, ties go away from zero: 95 gives 64, 96 gives 128 and -96 gives -128. Down means
// toward zero, so -70 becomes -64, and up leaves a value already on the grid, since 64 + 63
// truncates back to 64. The half grid gives 96 for 70 and 32 for 0.
int32_t RoundHintValue(int32_t v, int32_t roundType)
{
    if (roundType < 0) return v;
    const int64_t w = v;
    switch (roundType) {
    case ROUND_DOWN_TO_GRID:
        return SaturateHintValue(GridDown(w));
    case ROUND_UP_TO_GRID:
        return SaturateHintValue(GridDown(w >= 0 ? w + 63 : w - 63));
    case ROUND_TO_HALF_GRID:
        return SaturateHintValue(w >= 0 ? GridDown(w) + 32 : GridDown(w) - 32);
    default:
        return SaturateHintValue(GridDown(w >= 0 ? w + 32 : w - 32));
    }
}

// Ties go down here, unlike in RoundHintValue: 96, one and a half pixels, gives 1, where rounding
// to the grid gives 128, two pixels.
int32_t HintValueToPixels(int32_t v) { return RoundHalfDown(v / 64.0); }

int32_t ScaleToHintValue(int32_t v, int32_t ppem, int32_t unitsPerEm)
{
    if (unitsPerEm == 0) return 0;
    return RoundHalfDown(static_cast<double>(v) * 64.0 * ppem / unitsPerEm);
}

bool HintStemMatches(int64_t distance, int64_t stem)
{
    const int64_t a = distance < 0 ? -distance : distance;
    const int64_t b = stem * 64;
    const int64_t diff = a > b ? a - b : b - a;
    // Testing the smaller value against the difference gives the factor of two without a division.
    // For a stem of 80, b is 5120: a distance of 2560 passes, because its difference is also 2560,
    // and 2559 fails. The test on a keeps a zero distance from matching a zero stem.
    return !(std::min(a, b) < diff) && a != 0;
}

CHintEngine::CHintEngine() = default;
CHintEngine::~CHintEngine() = default;

void CHintEngine::Bind(const CFontObject* font, const CGlyph* glyph)
{
    // The font goes first: SetFont drops the glyph binding, and loading the points takes the depth
    // of the phantom points from the font's units per em.
    SetFont(font);
    SetGlyph(glyph);
}

void CHintEngine::SetFont(const CFontObject* font)
{
    font_ = font;
    glyph_ = nullptr;
    if (!font) {
        unitsPerEm_ = 1000;
        return;
    }
    unitsPerEm_ = font->fontInfo.unitsPerEm;
    const MasterParams& master = font->masterParams.masters[0];
    const CFontInfoData& info = font->fontInfo;

    topZones_.SetCount(0);
    bottomZones_.SetCount(0);
    const int32_t blueCount = std::clamp(info.blueValuesCount, 0, kMaxBlueValues) / 2;
    for (int32_t i = 0; i < blueCount; ++i) {
        const int32_t lo = master.blueValues[2 * i], hi = master.blueValues[2 * i + 1];
        // The first pair is a bottom zone and is kept by its upper edge, later ones are top zones
        // kept by their lower edge: -12, 0 is stored as position 0, width 12, and 700, 712 as
        // position 700, width 12. FindZoneAt relies on this difference.
        if (i == 0)
            bottomZones_.AppendValue(HintPair(Low16(hi), Low16Difference(hi, lo)));
        else
            topZones_.AppendValue(HintPair(Low16(lo), Low16Difference(hi, lo)));
    }
    const int32_t otherCount = std::clamp(info.otherBluesCount, 0, kMaxOtherBlues) / 2;
    for (int32_t i = 0; i < otherCount; ++i) {
        const int32_t lo = master.otherBlues[2 * i], hi = master.otherBlues[2 * i + 1];
        bottomZones_.AppendValue(HintPair(Low16(hi), Low16Difference(hi, lo)));
    }

    hStems_.SetCount(0);
    vStems_.SetCount(0);
    const int32_t hCount = std::clamp(info.stemSnapHCount, 0, kMaxStemSnap);
    const int32_t vCount = std::clamp(info.stemSnapVCount, 0, kMaxStemSnap);
    if (hCount) hStems_.Append(master.stemSnapH, hCount);
    if (vCount) vStems_.Append(master.stemSnapV, vCount);

    // These copies stay in font units and are the source for each SetPpem, which overwrites the
    // other four lists; scaling from them keeps rounding from adding up over size changes.
    fontTopZones_.Assign(topZones_);
    fontBottomZones_.Assign(bottomZones_);
    fontHStems_.Assign(hStems_);
    fontVStems_.Assign(vStems_);
}

// Changes only the font-unit copies, so the lists at the current size follow with the next
// SetPpem. A second call multiplies what the first one left. With 2.048 a stem of 80 becomes
// 163.84 and is stored as 164.
void CHintEngine::ScaleFontValues(double factor)
{
    if (factor == 1.0) return;
    auto scaled = [factor](int32_t v) { return RoundHalfDown(v * factor); };
    for (CDynArray<HintPair>* zones : {&fontTopZones_, &fontBottomZones_})
        for (int32_t i = 0; i < zones->Count(); ++i) {
            HintPair& z = *zones->Row(i);
            z = HintPair(Low16(scaled(z.position)), Low16(scaled(z.width)));
        }
    for (CDynArray<int32_t>* stems : {&fontHStems_, &fontVStems_})
        for (int32_t i = 0; i < stems->Count(); ++i) *stems->Row(i) = scaled(*stems->Row(i));
}

void CHintEngine::SetGlyph(const CGlyph* glyph)
{
    glyph_ = glyph;
    ResetPoints();
}

void CHintEngine::ResetPoints()
{
    reference_.SetCount(0);
    if (glyph_) {
        const int32_t nodes = glyph_->NodeCount();
        const int32_t masters = glyph_->MasterCount();
        reference_.Reserve(nodes + 2);
        // Nodes lie one after the other in the buffer; walking it keeps the
        // load linear whether or not the node index is on.
        const uint8_t* p = glyph_->Buffer();
        for (int32_t n = 0; n < nodes && p; ++n) {
            const auto* node = reinterpret_cast<const OutlineNode*>(p);
            HintPoint pt;
            if (node->PointCount() > 0) {
                const ShortPoint& sp = node->Point(0, 0, masters);
                pt.x = sp.x * 64;
                pt.y = sp.y * 64;
            }
            const uint8_t type = node->Type();
            pt.flags = type == NODE_QOFFCURVE ? POINT_OFF_CURVE : POINT_ON_CURVE;
            if (type == NODE_MOVE) pt.flags |= POINT_CONTOUR_START;
            reference_.AppendValue(pt);
            p += node->SizeBytes(masters);
        }
        // The phantom points lie a fiftieth of the em below the baseline, 20 units at 1000 per em.
        // They must stay the last two entries, origin before advance, because TouchesPhantomPoints
        // counts from the end. The contour start flag makes each a contour of its own, so
        // InterpolateUntouched does not tie them to the glyph's last contour.
        const int32_t depth = (font_ ? static_cast<uint16_t>(unitsPerEm_) : 1000) / 50;
        HintPoint origin;
        origin.x = 0;
        origin.y = -depth * 64;
        origin.flags = POINT_ON_CURVE | POINT_CONTOUR_START;
        HintPoint advance = origin;
        advance.x = glyph_->Advance(0).x * 64;
        reference_.AppendValue(origin);
        reference_.AppendValue(advance);
    }
    working_.Assign(reference_);
}

void CHintEngine::SetPpem(int32_t ppem)
{
    if (ppem >= 0) ppem_ = ppem;
    if (unitsPerEm_ == 0) return;
    ResetPoints();
    const double scaleNum = ppem_, upm = unitsPerEm_;
    for (int32_t i = 0; i < working_.Count(); ++i) {
        HintPoint& p = working_.Get(i);
        p.x = RoundHalfDown(p.x * scaleNum / upm);
        p.y = RoundHalfDown(p.y * scaleNum / upm);
    }
    reference_.Assign(working_);
    ScaleZones(topZones_, fontTopZones_);
    ScaleZones(bottomZones_, fontBottomZones_);
    ScaleStems(hStems_, fontHStems_, true);
    ScaleStems(vStems_, fontVStems_, false);
}

void CHintEngine::ScaleZones(CDynArray<HintPair>& zones, const CDynArray<HintPair>& fontZones) const
{
    zones.Assign(fontZones);
    const int64_t upm = unitsPerEm_;
    for (int32_t i = 0; i < zones.Count(); ++i) {
        HintPair& z = zones.Get(i);
        // The position is rounded to 26.6 and then to pixels, on its magnitude so that negative
        // zones mirror positive ones: 700 at 12 ppem and 1000 units per em gives 538, then 8. The
        // height is cut off instead, so an overshoot of 12 units stays 0 until 84 ppem, where it
        // becomes 1.
        const int64_t c = (std::abs(static_cast<int64_t>(z.position)) * ppem_ * 64 + upm / 2) / upm;
        int64_t position = (c + 32) / 64;
        if (z.position < 0) position = -position;
        const int64_t height = std::abs(static_cast<int64_t>(z.width)) * ppem_ / upm;
        z.position = Low16(SaturateHintValue(position));
        z.width = Low16(SaturateHintValue(height));
    }
}

void CHintEngine::ScaleStems(CDynArray<int32_t>& stems, const CDynArray<int32_t>& fontStems, bool horizontal) const
{
    stems.Assign(fontStems);
    const int64_t upm = unitsPerEm_;
    const StemThresholdTable* table = font_ ? (horizontal ? &font_->ttParams.hStems : &font_->ttParams.vStems) : nullptr;
    for (int32_t i = 0; i < stems.Count(); ++i) {
        int32_t& stem = stems.Get(i);
        // A stem without a threshold row reads as the default row 0, 0, 0, 0;
        // the font's table is not grown for it.
        StemPpemThresholds t;
        if (table)
            if (const StemPpemThresholds* row = table->Row(i)) t = *row;
        const int64_t formula = (upm + static_cast<int64_t>(stem) * ppem_ * 2) / (2 * upm);
        int64_t width;
        // A row starting with two zeros sets no thresholds. Otherwise the first entry above the
        // ppem decides: with 10, 20, 30, 40 a size of 25 gives 3 pixels, and from 40 on the
        // formula takes over with at least 5.
        if (t.ppem[0] == 0 && t.ppem[1] == 0)
            width = std::max<int64_t>(formula, 1);
        else if (ppem_ < t.ppem[0])
            width = 1;
        else if (ppem_ < t.ppem[1])
            width = 2;
        else if (ppem_ < t.ppem[2])
            width = 3;
        else if (ppem_ < t.ppem[3])
            width = 4;
        else
            width = std::max<int64_t>(formula, 5);
        stem = SaturateHintValue(width);
    }
}

int32_t CHintEngine::ScaledStem(HintAxis axis, int32_t i) const
{
    const int32_t* s = Stems(axis).Row(i);
    return s ? *s : 0;
}

int32_t CHintEngine::FontStem(HintAxis axis, int32_t i) const
{
    const int32_t* s = (axis == HintAxis::X ? fontVStems_ : fontHStems_).Row(i);
    return s ? *s : 0;
}

int32_t CHintEngine::FindZoneAt(int32_t y) const
{
    // Two units of slack on both sides, so a bottom zone at 0 of width 12 takes -14 to 2; min and
    // max allow for a negative width.
    auto inside = [y](int32_t lo, int32_t hi) { return std::min(lo, hi) - 2 <= y && y <= std::max(lo, hi) + 2; };
    for (int32_t i = 0; i < fontBottomZones_.Count(); ++i) {
        const HintPair& z = fontBottomZones_.Get(i);
        if (inside(z.position - z.width, z.position)) return i;
    }
    for (int32_t j = 0; j < fontTopZones_.Count(); ++j) {
        const HintPair& z = fontTopZones_.Get(j);
        if (inside(z.position, z.position + z.width)) return fontBottomZones_.Count() + j;
    }
    return -1;
}

int32_t CHintEngine::FindStem(bool vertical, double dx, double dy) const
{
    const double a = std::fabs(vertical ? dx : dy);
    const CDynArray<int32_t>& stems = vertical ? fontVStems_ : fontHStems_;
    int32_t best = -1;
    double bestDiff = 1e10;
    for (int32_t i = 0; i < stems.Count(); ++i) {
        const double diff = std::fabs(a - stems.Get(i));
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    if (best < 0) return -1;
    // Only the nearest stem is tested for fit, and among equally near ones the lower index was
    // kept. The distance loses its fraction first: against a stem of 80, 40.9 counts as 40 and
    // fits, 39.9 counts as 39 and does not.
    return HintStemMatches(static_cast<int64_t>(TruncToInt(a)) * 64, stems.Get(best)) ? best : -1;
}

int32_t CHintEngine::FindStemBetween(bool vertical, int32_t a, int32_t b) const
{
    const HintPoint* pa = Reference(a);
    const HintPoint* pb = Reference(b);
    if (!pa || !pb || ppem_ <= 0) return -1;
    const double factor = static_cast<double>(unitsPerEm_) / ppem_;
    return FindStem(vertical, (pb->x - pa->x) / 64.0 * factor, (pb->y - pa->y) / 64.0 * factor);
}

}  // namespace morvane
