#pragma once
// Automatic side bearings and pair kerning from glyph profiles. A glyph is
// rendered into a one-bit raster at half the design resolution; for every
// scanline the profile holds the blank distance from the ink to the left and
// to the right edge of the raster's box. Automatic metrics turn the blank
// area into side spaces; automatic kerning moves the right glyph of a pair
// until the narrowest gap between the two approaches a wanted white space.
//
// The rendering is the caller's: it passes a SpacingRenderer that gives the
// raster of a glyph for a master.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/glyph.h"
#include "model/types.h"

namespace morvane {

// Blank distances of one scanline, in raster pixels.
struct ProfileRow {
    int16_t rightBlank = 0;
    int16_t leftBlank = 0;
};

// The profile of one rendered glyph. The raster is read, not owned: a clear
// bit is ink, a set bit is blank; pixel k of a row is bit 7 - (k mod 8) of
// byte k / 8 of the row, and a row is (w / 16 + 1) x 16 bits long, where
// w = x max - x min of the box. Rows 0 .. n - 1 are scanned, n = y max - y min.
class GlyphProfile {
public:
    // The largest width or height a profile takes: its blanks fit in 16 bits.
    static constexpr int32_t kMaxExtent = 0x7FFF;

    GlyphProfile() = default;
    GlyphProfile(const uint8_t* bits, size_t size, const ShortBox& box) { Attach(bits, size, box); }

    // Keeps the raster (size bytes) and its box and makes zeroed rows for
    // it. An empty box gives no rows. Returns false, leaving an empty
    // profile, when the box is wider or taller than kMaxExtent or the raster
    // is too short for the rows scanned.
    bool Attach(const uint8_t* bits, size_t size, const ShortBox& box);

    // Fills row r (0 .. n - 1) from the raster; nothing for another index.
    void ScanRow(int32_t r);
    void ScanAllRows();
    // |n| x |w|.
    int64_t Area() const;
    // Caps every row's left (right) blank by the straight line between the
    // mean blank of the top sixth and that of the bottom sixth of the rows,
    // raised by offset. A profile of fewer than six rows stays as scanned.
    void ClampLeftBlanks(int32_t offset);
    void ClampRightBlanks(int32_t offset);
    // Sums over rows 0 .. n - 1; 0 without rows.
    double TotalLeftBlank() const;
    double TotalRightBlank() const;

    const ShortBox& Box() const { return box_; }
    int32_t Width() const { return static_cast<int32_t>(box_.xMax) - box_.xMin; }
    int32_t Height() const { return static_cast<int32_t>(box_.yMax) - box_.yMin; }
    // The scanned rows (n of them; empty for an empty box).
    int32_t RowCount() const;
    const ProfileRow& Row(int32_t r) const { return rows_[static_cast<size_t>(r)]; }

    // Bytes in one raster row for a box of width w.
    static size_t RowBytes(int32_t w) { return static_cast<size_t>(w / 16 + 1) * 2; }

private:
    void Clamp(int16_t ProfileRow::*blank, int32_t offset);
    double Total(int16_t ProfileRow::*blank) const;

    const uint8_t* bits_ = nullptr;
    size_t size_ = 0;
    ShortBox box_;
    std::vector<ProfileRow> rows_;
};

// Automatic metrics; filled by the dialog or a caller.
struct AutoMetricsParams {
    int32_t leftSpace = 0;        // wanted side spaces, design units, before the profile correction
    int32_t rightSpace = 0;
    double keepTolerance = 0.0;   // relative change below which the old metrics stay (0.1 = 10 %)
    double inflate = 0.0;         // weight of the blank area; 0 or less switches the profile off
    uint16_t scope = 0;           // chosen area; read by the command only
};

struct AutoKerningParams {
    int32_t whiteSpace = 0;       // wanted gap between the two glyphs, design units
    double keepTolerance = 0.0;   // relative change below which the old pair value stays
    uint16_t scope = 0;           // chosen area; read by the command only
    int32_t pairsList = 0;        // chosen pairs list; read by the command only
    int32_t maximumPairs = 0;     // read by the command only
    int32_t allowPositive = 0;    // non-zero allows positive kerning values
    int32_t minimumValue = 0;     // values whose magnitude is below it become 0
};

// A glyph rendered for spacing: one-bit raster as GlyphProfile reads it and
// its box in raster pixels.
struct SpacingRaster {
    std::vector<uint8_t> bits;
    ShortBox box;
};

// Renders glyph (components from glyphs) for master at half the design
// resolution in both axes, mapping offsets 0. Returns false when there is
// no raster.
using SpacingRenderer =
    std::function<bool(const CGlyph& glyph, int32_t master, const GlyphList& glyphs, SpacingRaster& raster)>;

// A glyph measured for spacing: its raster, and the profile read from it,
// scanned and clamped on both sides.
struct MeasuredGlyph {
    SpacingRaster raster;
    GlyphProfile profile;

    MeasuredGlyph() = default;
    MeasuredGlyph(const MeasuredGlyph&) = delete;
    MeasuredGlyph& operator=(const MeasuredGlyph&) = delete;
    // Renders and measures; false when there is no raster or it cannot
    // hold its box.
    bool Measure(const CGlyph& glyph, int32_t master, const GlyphList& glyphs, const SpacingRenderer& render);
};

// The measured glyphs of a run in which no outline changes, kept per glyph
// and master so that each is rendered once.
class SpacingCache {
public:
    explicit SpacingCache(SpacingRenderer render) : render_(std::move(render)) {}
    // Null when the glyph has no raster.
    const MeasuredGlyph* Measure(const CGlyph& glyph, int32_t master, const GlyphList& glyphs);

private:
    SpacingRenderer render_;
    std::map<std::pair<const CGlyph*, int32_t>, std::unique_ptr<MeasuredGlyph>> kept_;
};

// Sets the glyph's side bearings for master from params. Returns 1 when the
// glyph was changed or had nothing to measure (no glyph, no nodes), 0 when
// its metrics were kept: within the keep tolerance, a master it does not
// have, or new metrics that do not fit in 16 bits.
int32_t AutoMetricsForGlyph(CGlyph* glyph, const AutoMetricsParams& params, int32_t master,
                            const GlyphList& glyphs, const SpacingRenderer& render);

// The kerning value (design units) that brings the narrowest gap between
// the scanned and clamped profiles of a pair to whiteSpace; leftAdvance is
// the left glyph's advance. Returns false, value 0, when the two share no
// scanline.
bool KernValueFromProfiles(const GlyphProfile& left, const GlyphProfile& right, int32_t leftAdvance,
                           int32_t whiteSpace, int64_t& value);

// Sets the kerning of left with glyph right for master from params. Returns
// 1 when the pair value was set, 0 when nothing was set: a missing glyph or
// one without nodes, a right index outside the list, rasters sharing no
// scanline, a change within the keep tolerance, or a value that does not fit
// in 16 bits.
int32_t AutoKernPair(CGlyph* left, int32_t right, const AutoKerningParams& params, int32_t master,
                     const GlyphList& glyphs, const SpacingRenderer& render);
// The same with the glyphs measured through a run's cache.
int32_t AutoKernPair(CGlyph* left, int32_t right, const AutoKerningParams& params, int32_t master,
                     const GlyphList& glyphs, SpacingCache& cache);

}  // namespace morvane
