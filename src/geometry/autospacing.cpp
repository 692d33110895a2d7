/*
 * Turns one-bit glyph rasters into side bearings and pair kerning. A MeasuredGlyph renders a
 * glyph, scans each raster row for the blank before the first and after the last ink, and then
 * caps those blanks along a sloping line. AutoMetricsForGlyph weighs the summed blanks against the
 * raster's area to shrink the wanted side spaces, then shifts the outline and sets the advance.
 * Both AutoKernPair forms share KernMeasuredPair and differ only in whether the measured glyphs
 * come from a run's cache or are rendered for the call. Raster pixels are two design units wide,
 * so kerning halves the advance and doubles the result.
 */
#include "geometry/autospacing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "geometry/bounds.h"
#include "geometry/transform.h"
#include "model/mastercontext.h"

namespace morvane {

namespace {

// A side whose blank ratio is above this gets no side space; below it the
// space falls off with the square of the distance to it, scaled so that
// ratio 0 keeps the whole space (1 / 0.3^2).
constexpr double kBlankRatioLimit = 0.3;
constexpr double kBlankRatioFactor = 11.111111111111112;
// The narrowest gap counts only in part.
constexpr double kGapFactor = 0.8;
// The start of the gap search, above any gap two 16-bit profiles can have.
constexpr int32_t kNoGap = 0xFFFF;

// Halves rounded up: ceil(v - 0.5).
double RoundHalfUp(double v) { return std::ceil(v - 0.5); }

// Tested before a value is narrowed to 16 bits, so that an out-of-range result is refused instead
// of wrapping.
bool FitsShort(int64_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

// The side space for a blank ratio; false when it is no number in the
// 16-bit range.
bool SideSpace(int32_t space, double ratio, int64_t& out)
{
    // Ratios above the limit are split off first, because squaring the negative distance would
    // make the space grow again.
    if (ratio > kBlankRatioLimit) {
        out = 0;
        return true;
    }
    const double d = kBlankRatioLimit - ratio;
    // With space 100 and ratio 0.15 the distance is 0.15, its square 0.0225, and the scaled result
    // 25.
    const double v = RoundHalfUp(space * d * d * kBlankRatioFactor);
    // Also catches a ratio that is not a number, which passes the comparison above, and keeps the
    // cast below within range.
    if (!std::isfinite(v) || std::fabs(v) > 0x7FFF) return false;
    out = static_cast<int64_t>(v);
    return true;
}

}  // namespace

// The old state is dropped before any test, so a refused raster leaves no rows from an earlier
// one. The profile keeps only the pointer: the raster must outlive every later scan.
bool GlyphProfile::Attach(const uint8_t* bits, size_t size, const ShortBox& box)
{
    bits_ = nullptr;
    size_ = 0;
    box_.SetEmpty();
    rows_.clear();
    const int32_t w = static_cast<int32_t>(box.xMax) - box.xMin;
    const int32_t n = static_cast<int32_t>(box.yMax) - box.yMin;
    if (w < 0 || n <= 0) {
        // Nothing to scan; the box still tells the caller what came back.
        box_ = box;
        return true;
    }
    if (w > kMaxExtent || n > kMaxExtent) return false;
    // Dividing the size avoids multiplying rows by bytes. A box 20 pixels wide takes 4 bytes per
    // row, so 10 rows need at least 40 bytes.
    if (bits == nullptr || size / RowBytes(w) < static_cast<size_t>(n)) return false;
    bits_ = bits;
    size_ = size;
    box_ = box;
    rows_.assign(static_cast<size_t>(n), ProfileRow{});
    return true;
}

// The profile points into this object's own raster, so the two must stay together. Scanning comes
// before clamping because the caps are computed from the scanned blanks. An empty box still counts
// as measured, with no rows and zero totals.
bool MeasuredGlyph::Measure(const CGlyph& glyph, int32_t master, const GlyphList& glyphs,
                            const SpacingRenderer& render)
{
    if (!render || !render(glyph, master, glyphs, raster)) return false;
    if (!profile.Attach(raster.bits.data(), raster.bits.size(), raster.box)) return false;
    profile.ScanAllRows();
    profile.ClampLeftBlanks(0);
    profile.ClampRightBlanks(0);
    return true;
}

// A failed measurement is stored as null, so it is not rendered again either. The key holds the
// glyph's address and master but not the glyph list, so one cache must serve one list. The
// returned object stays owned by the cache, and its address does not change as more glyphs are
// added.
const MeasuredGlyph* SpacingCache::Measure(const CGlyph& glyph, int32_t master, const GlyphList& glyphs)
{
    const auto key = std::make_pair(&glyph, master);
    const auto found = kept_.find(key);
    if (found != kept_.end()) return found->second.get();
    auto measured = std::make_unique<MeasuredGlyph>();
    if (!measured->Measure(glyph, master, glyphs, render_)) measured.reset();
    return kept_.emplace(key, std::move(measured)).first->second.get();
}

int32_t GlyphProfile::RowCount() const { return static_cast<int32_t>(rows_.size()); }

// Only the first ink pixel and the end of the last ink run count; gaps between runs are ignored.
// With w = 10 and ink in pixels 3 to 6, both blanks are 3.
void GlyphProfile::ScanRow(int32_t r)
{
    if (r < 0 || r >= RowCount()) return;
    const int32_t w = Width();
    const uint8_t* row = bits_ + static_cast<size_t>(r) * RowBytes(w);
    bool inkSeen = false;
    bool inInk = false;
    int32_t first = 0;
    int32_t last = 0;
    // Pixel w itself is read too. A row holds at least w + 1 bits, so this stays inside it.
    for (int32_t k = 0; k <= w; ++k) {
        const uint8_t byte = row[k >> 3];
        // A byte that is all blank outside the ink, or all ink inside it,
        // changes nothing: go on after it.
        if ((k & 7) == 0 && ((byte == 0xFF && !inInk) || (byte == 0x00 && inInk))) {
            // Together with the loop's own step this lands on the first pixel of the next byte.
            k += 7;
            continue;
        }
        const bool blank = (byte >> (7 - (k & 7))) & 1u;
        if (!blank) {
            if (!inInk && !inkSeen) {
                inkSeen = true;
                first = k;
            }
            inInk = true;
        } else if (inInk) {
            inInk = false;
            last = k - 1;
        }
    }
    // The ink ran to the edge, so no blank pixel closed the run. The right blank then becomes -1.
    if (inInk) last = w;
    if (!inkSeen) {
        // A row without ink gets w as its left blank and w - 1 as its right blank, so it counts as
        // almost wholly blank from both sides.
        first = w;
        last = 0;
    }
    ProfileRow& out = rows_[static_cast<size_t>(r)];
    out.leftBlank = static_cast<int16_t>(first);
    out.rightBlank = static_cast<int16_t>(w - last - 1);
}

void GlyphProfile::ScanAllRows()
{
    for (int32_t r = 0; r < RowCount(); ++r) ScanRow(r);
}

int64_t GlyphProfile::Area() const
{
    // Widened to 64 bits before multiplying. The result is 0 for a box of zero width, which
    // callers must check before dividing by it.
    return std::llabs(int64_t{Height()}) * std::llabs(int64_t{Width()});
}

// Limits how much a deep recess in the outline can add to the totals. With 12 rows, offset 0 and
// means of 10 at the first two rows and 34 at the last two, row 6 is capped at 10 + 12 = 22: a
// blank of 30 becomes 22, one of 15 stays.
void GlyphProfile::Clamp(int16_t ProfileRow::*blank, int32_t offset)
{
    const int32_t n = RowCount();
    const int32_t b = n / 6;
    if (b == 0) return;
    int64_t firstSum = 0;
    int64_t lastSum = 0;
    for (int32_t i = 0; i < b; ++i) {
        firstSum += rows_[static_cast<size_t>(i)].*blank;
        lastSum += rows_[static_cast<size_t>(n - b + i)].*blank;
    }
    // Both means are fixed before the loop below starts overwriting the rows they come from.
    const int64_t firstMean = firstSum / b;
    const int64_t lastMean = lastSum / b;
    for (int32_t i = 0; i < n; ++i) {
        const double step = static_cast<double>(i) / n * static_cast<double>(lastMean - firstMean);
        const int64_t ramp = firstMean + offset + static_cast<int64_t>(RoundHalfUp(step));
        // The ramp is compared as an unsigned 16-bit number, so a ramp below
        // 0 caps nothing.
        const auto cap = static_cast<uint16_t>(static_cast<uint64_t>(ramp));
        int16_t& value = rows_[static_cast<size_t>(i)].*blank;
        if (value >= cap) value = static_cast<int16_t>(cap);
    }
}

void GlyphProfile::ClampLeftBlanks(int32_t offset) { Clamp(&ProfileRow::leftBlank, offset); }
void GlyphProfile::ClampRightBlanks(int32_t offset) { Clamp(&ProfileRow::rightBlank, offset); }

double GlyphProfile::Total(int16_t ProfileRow::*blank) const
{
    double sum = 0.0;
    for (const ProfileRow& row : rows_) sum += row.*blank;
    return sum;
}

double GlyphProfile::TotalLeftBlank() const { return Total(&ProfileRow::leftBlank); }
double GlyphProfile::TotalRightBlank() const { return Total(&ProfileRow::rightBlank); }

int32_t AutoMetricsForGlyph(CGlyph* glyph, const AutoMetricsParams& params, int32_t master,
                            const GlyphList& glyphs, const SpacingRenderer& render)
{
    // Nothing to measure counts as done, whereas the master test below reports 0.
    if (glyph == nullptr || glyph->NodeCount() == 0) return 1;
    if (master < 0 || master >= glyph->MasterCount()) return 0;
    CMasterContext context;
    context.masterIndex = master;
    ShortBox bounds;
    ComputeBounds(*glyph, context, bounds, glyphs);
    if (bounds.IsEmpty()) return 1;

    int64_t left = params.leftSpace;
    int64_t right = params.rightSpace;
    // Without a raster the wanted spaces are used uncorrected. Otherwise each ratio is inflate
    // times the side's share of blank area: inflate 1, area 5000 and a left blank total of 500
    // give 0.1, which turns a left space of 90 into 40.
    if (params.inflate > 0.0) {
        MeasuredGlyph measured;
        if (measured.Measure(*glyph, master, glyphs, render)) {
            const int64_t area = measured.profile.Area();
            // A raster one pixel wide or high has no blank area to weigh.
            const double k = area > 0 ? params.inflate / static_cast<double>(area) : 0.0;
            if (!SideSpace(params.leftSpace, k * measured.profile.TotalLeftBlank(), left)) return 0;
            if (!SideSpace(params.rightSpace, k * measured.profile.TotalRightBlank(), right)) return 0;
        }
    }

    // The change is the sum of both side bearing differences relative to the advance. Advance 600,
    // bounds 40 to 540 and wanted spaces of 50 give (10 + 10) / 600, about 0.033, so a tolerance
    // of 0.1 keeps the old metrics. A zero advance gives change 0, so any positive tolerance keeps
    // them.
    const int64_t advance = glyph->Advance(master).x;
    double change = 0.0;
    if (advance != 0)
        change = static_cast<double>(std::llabs(advance - bounds.xMax - right) + std::llabs(left - bounds.xMin)) /
                 static_cast<double>(std::llabs(advance));
    if (params.keepTolerance > change) return 0;

    const int64_t shift = left - bounds.xMin;
    const int64_t newAdvance = left + (int64_t{bounds.xMax} - bounds.xMin) + right;
    // Both numbers are checked before the glyph is touched, and the advance is written only once
    // the shift has succeeded, so a refusal here leaves outline and width as they were.
    if (!FitsShort(shift) || !FitsShort(newAdvance)) return 0;
    if (ShiftMasters(*glyph, master, ShortPoint(static_cast<int16_t>(shift), 0)) != 0) return 0;
    glyph->SetAdvance(master, ShortPoint(static_cast<int16_t>(newAdvance), glyph->Advance(master).y));
    return 1;
}

bool KernValueFromProfiles(const GlyphProfile& left, const GlyphProfile& right, int32_t leftAdvance,
                           int32_t whiteSpace, int64_t& value)
{
    value = 0;
    const ShortBox& l = left.Box();
    const ShortBox& r = right.Box();
    // Only rows both profiles scanned: y min .. y max - 1 of each.
    const int32_t top = std::max<int32_t>(l.yMin, r.yMin);
    // The row counts matter for a profile that has a height but no rows: they push bottom above
    // top in value order, so no row is indexed.
    const int32_t bottom = std::min<int32_t>(std::min<int32_t>(l.yMax - 1, r.yMax - 1),
                                             std::min(l.yMin + left.RowCount(), r.yMin + right.RowCount()) - 1);
    if (top > bottom) return false;
    int32_t minGap = kNoGap;
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t gap = right.Row(y - r.yMin).leftBlank + left.Row(y - l.yMin).rightBlank;
        minGap = std::min(minGap, gap);
    }
    if (minGap == kNoGap) return true;
    // Everything in the bracket is in raster pixels. Advance 600, left x max 280, right x min 15
    // and a narrowest gap of 5 give 4 + 300 - 280 + 15 = 39; a white space of 60 then yields 60 -
    // 78 = -18.
    const int64_t bracket = static_cast<int64_t>(RoundHalfUp(kGapFactor * minGap)) + leftAdvance / 2 -
                            int64_t{l.xMax} + r.xMin;
    value = int64_t{whiteSpace} - 2 * bracket;
    return true;
}

namespace {

// Kerns the pair with measure giving each glyph's measured form (null
// without a raster).
template <typename Measure>
int32_t KernMeasuredPair(CGlyph* left, int32_t right, const AutoKerningParams& params, int32_t master,
                         const GlyphList& glyphs, Measure&& measure)
{
    if (left == nullptr || right < 0 || right >= glyphs.Count()) return 0;
    const CGlyph* rightGlyph = glyphs.At(right);
    if (rightGlyph == nullptr || left->NodeCount() == 0 || rightGlyph->NodeCount() == 0) return 0;
    if (master < 0 || master >= left->MasterCount()) return 0;
    const int32_t advance = left->Advance(master).x;

    int64_t value = 0;
    const MeasuredGlyph* l = measure(*left, 0);
    // The right glyph is measured only if the left one has a raster. When either has none, the
    // value stays 0 and still goes through the tests below, so an existing pair can be set to 0.
    const MeasuredGlyph* r = l != nullptr ? measure(*rightGlyph, 1) : nullptr;
    if (r != nullptr && !KernValueFromProfiles(l->profile, r->profile, advance, params.whiteSpace, value)) return 0;
    if (params.allowPositive == 0 && value > 0) value = 0;
    if (std::llabs(value) < params.minimumValue) value = 0;
    if (!FitsShort(value)) return 0;

    CMasterContext context;
    context.masterIndex = master;
    const int64_t old = left->KernValue(context, right);
    // A pair that does not exist counts as 0, so a new pair is measured
    // against the advance like a changed one.
    double change = 0.0;
    // An old value of -20 and a new one of -50 at advance 600 give 0.05. With a zero advance,
    // infinity lets any real difference pass every finite tolerance.
    if (value != old)
        change = advance != 0 ? static_cast<double>(std::llabs(value - old)) / std::abs(advance)
                              : std::numeric_limits<double>::infinity();
    if (params.keepTolerance > change) return 0;
    left->SetKernValue(right, static_cast<int32_t>(value), master, 0);
    return 1;
}

}  // namespace

int32_t AutoKernPair(CGlyph* left, int32_t right, const AutoKerningParams& params, int32_t master,
                     const GlyphList& glyphs, const SpacingRenderer& render)
{
    // Two slots are needed because both profiles are read at the same time; they live until the
    // pair is done.
    MeasuredGlyph measured[2];
    return KernMeasuredPair(left, right, params, master, glyphs,
                            [&](const CGlyph& glyph, int32_t side) -> const MeasuredGlyph* {
                                MeasuredGlyph& m = measured[side];
                                return m.Measure(glyph, master, glyphs, render) ? &m : nullptr;
                            });
}

int32_t AutoKernPair(CGlyph* left, int32_t right, const AutoKerningParams& params, int32_t master,
                     const GlyphList& glyphs, SpacingCache& cache)
{
    // The side is ignored, since the cache tells the glyphs apart by address; a glyph paired with
    // itself is measured once.
    return KernMeasuredPair(left, right, params, master, glyphs,
                            [&](const CGlyph& glyph, int32_t) { return cache.Measure(glyph, master, glyphs); });
}

}  // namespace morvane
