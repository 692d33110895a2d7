// Glyph profiles, automatic side bearings and automatic pair kerning on
// rasters made by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/autospacing.h"
#include "geometry/bounds.h"
#include "model/glyph_helpers.h"
#include "model/mastercontext.h"

namespace morvane {
namespace {

using testing::AddSquare;
using testing::TestFont;

// A raster from rows of '#' (ink) and '.' (blank), each w + 1 pixels, with
// one more row below them as the renderer gives it. Padding bits are blank
// unless padInk is set.
SpacingRaster MakeRaster(int16_t xMin, int16_t yMin, const std::vector<std::string>& rows, bool padInk = false)
{
    // The box spans w by n while the bitmap holds w + 1 pixels across and n + 1 rows down. With no
    // rows at all, w is 0.
    SpacingRaster raster;
    const int32_t w = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()) - 1;
    const int32_t n = static_cast<int32_t>(rows.size());
    raster.box = ShortBox{xMin, yMin, static_cast<int16_t>(xMin + w), static_cast<int16_t>(yMin + n)};
    const size_t stride = GlyphProfile::RowBytes(w);
    // Every bit starts as 1, which is blank, and ink clears its bit. The last row has no text
    // behind it and so stays blank, apart from its padding when padInk is set.
    raster.bits.assign(stride * static_cast<size_t>(n + 1), 0xFF);
    for (int32_t r = 0; r <= n; ++r)
        for (int32_t k = 0; k < static_cast<int32_t>(stride) * 8; ++k) {
            // The test of r < n must come before the lookup, since the extra row has no string to
            // read. Pixels beyond w are padding and follow padInk in every row, the extra one
            // included.
            const bool ink = k <= w ? r < n && rows[static_cast<size_t>(r)][static_cast<size_t>(k)] == '#' : padInk;
            // The leftmost pixel sits in the high bit of its byte: pixel 10 is byte 1, mask 0x80
            // >> 2 = 0x20.
            if (ink) raster.bits[static_cast<size_t>(r) * stride + static_cast<size_t>(k / 8)] &= static_cast<uint8_t>(~(0x80u >> (k % 8)));
        }
    return raster;
}

// A row of w + 1 pixels with ink from first to last (none when first > last).
std::string Span(int32_t w, int32_t first, int32_t last)
{
    // One more character than w, because pixels are numbered 0 to w. The right blank of the result
    // is therefore w - last - 1, which is -1 when the ink reaches pixel w.
    std::string row(static_cast<size_t>(w + 1), '.');
    for (int32_t k = first; k <= last; ++k) row[static_cast<size_t>(k)] = '#';
    return row;
}

std::vector<std::string> SameRows(int32_t count, const std::string& row) { return std::vector<std::string>(count, row); }

// Blanks measured pixel by pixel: first ink and w - last ink - 1.
ProfileRow WalkedRow(const std::string& row)
{
    // ProfileRow takes the right blank first and the left blank second, so the braces below read
    // in that order.
    const int32_t w = static_cast<int32_t>(row.size()) - 1;
    const auto first = row.find('#');
    // A row without ink counts as blank from both sides, but the two numbers differ by one: 11
    // blank pixels give w = 10, left 10 and right 9.
    if (first == std::string::npos) return ProfileRow{static_cast<int16_t>(w - 1), static_cast<int16_t>(w)};
    const auto last = row.rfind('#');
    return ProfileRow{static_cast<int16_t>(w - static_cast<int32_t>(last) - 1), static_cast<int16_t>(first)};
}

// Scans a raster of a single row. The check on Attach is an EXPECT because gtest's ASSERT macros
// return without a value and do not compile in a function that returns one.
ProfileRow ScanOne(const std::string& row, bool padInk = false)
{
    SpacingRaster raster = MakeRaster(0, 0, {row}, padInk);
    GlyphProfile profile;
    EXPECT_TRUE(profile.Attach(raster.bits.data(), raster.bits.size(), raster.box));
    profile.ScanAllRows();
    return profile.Row(0);
}

TEST(GlyphProfileTest, ScanRowMeasuresTheBlanksBesideTheInk)
{
    struct Case {
        const char* what;
        std::string row;
        int16_t left, right;
    };
    // 41 pixels make w = 40, hence the left blank of 40 and the right blank of 39 expected below.
    const std::string blank40(41, '.');
    const Case cases[] = {
        {"no ink", "...........", 10, 9},
        {"ink reaches pixel w", "......#####", 6, -1},
        {"ink fills the row", "###########", 0, -1},
        {"ink at pixel 0 only", "#..........", 0, 9},
        {"two runs", "..##...##..", 2, 1},
        {"one pixel wide row with ink", "#", 0, -1},
        {"one pixel wide row without ink", ".", 0, -1},
        {"whole blank bytes skipped", std::string(24, '.') + "#" + std::string(16, '.'), 24, 15},
        {"whole ink bytes skipped", std::string(3, '.') + std::string(30, '#') + "....", 3, 3},
        {"ink ends at a byte edge", std::string(8, '#') + std::string(8, '.') + std::string(8, '#') + ".", 0, 0},
        {"no ink over whole bytes", blank40, 40, 39},
    };
    for (const Case& c : cases) {
        // Both runs must give the same numbers, as padding is not part of the glyph. A row of 11
        // pixels is stored in 16 bits, so five padding bits could be mistaken for ink at its right
        // end.
        for (bool padInk : {false, true}) {
            const ProfileRow got = ScanOne(c.row, padInk);
            EXPECT_EQ(got.leftBlank, c.left) << c.what << (padInk ? " (ink in the padding)" : "");
            EXPECT_EQ(got.rightBlank, c.right) << c.what << (padInk ? " (ink in the padding)" : "");
        }
    }
}

TEST(GlyphProfileTest, ByteSkipsGiveThePixelWalkOnRandomRows)
{
    // The fixed seed gives the same 2000 rows on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int32_t trial = 0; trial < 2000; ++trial) {
        // Widths from 0 to 69 cover the one-pixel row as well as rows of several bytes, with the
        // last pixel at any place within its byte.
        const int32_t w = static_cast<int32_t>(random() % 70);
        std::string row(static_cast<size_t>(w + 1), '.');
        // Long runs so that whole bytes of ink and of paper occur.
        const int32_t runs = static_cast<int32_t>(random() % 4);
        // Runs may overlap or touch, and no run at all leaves a blank row. A run has up to 30
        // pixels and is cut off at w.
        for (int32_t i = 0; i < runs; ++i) {
            const int32_t a = static_cast<int32_t>(random() % static_cast<uint32_t>(w + 1));
            const int32_t b = std::min(w, a + static_cast<int32_t>(random() % 30));
            for (int32_t k = a; k <= b; ++k) row[static_cast<size_t>(k)] = '#';
        }
        const ProfileRow want = WalkedRow(row);
        // Every second trial puts ink in the padding. WalkedRow sees the text alone, so its answer
        // is the same either way.
        const ProfileRow got = ScanOne(row, trial % 2 == 1);
        // ASSERT stops at the first mismatch and prints its row, rather than reporting up to 2000
        // of them.
        ASSERT_EQ(got.leftBlank, want.leftBlank) << row;
        ASSERT_EQ(got.rightBlank, want.rightBlank) << row;
    }
}

TEST(GlyphProfileTest, RowsAreSixteenBitPaddedAndTheLastRowIsNotScanned)
{
    // w = 16 makes rows of 32 bits; the row below the last scanned one
    // is never read, so a raster without it is still taken.
    SpacingRaster raster = MakeRaster(-3, 5, {Span(16, 16, 16), Span(16, 0, 0), Span(16, 4, 9)});
    // 17 pixels need a second 16-bit unit, while 16 pixels just fill one. The argument is w, not
    // the pixel count.
    EXPECT_EQ(GlyphProfile::RowBytes(16), 4u);
    EXPECT_EQ(GlyphProfile::RowBytes(15), 2u);
    GlyphProfile profile;
    // Four bytes are one row at this width, so the size passed covers exactly the three rows that
    // are scanned.
    ASSERT_TRUE(profile.Attach(raster.bits.data(), raster.bits.size() - 4, raster.box));
    profile.ScanAllRows();
    ASSERT_EQ(profile.RowCount(), 3);
    // The single ink pixel is pixel 16, the first bit of the third byte, so a scan that covered
    // only w pixels would miss it and report a blank row.
    EXPECT_EQ(profile.Row(0).leftBlank, 16);
    EXPECT_EQ(profile.Row(0).rightBlank, -1);
    EXPECT_EQ(profile.Row(1).leftBlank, 0);
    EXPECT_EQ(profile.Row(1).rightBlank, 15);
    EXPECT_EQ(profile.Row(2).leftBlank, 4);
    EXPECT_EQ(profile.Row(2).rightBlank, 6);
    // The area is rows times w, not times the w + 1 pixels stored in each row.
    EXPECT_EQ(profile.Area(), 3 * 16);
}

// Attach has to compare the box with the buffer size before anything is read. A refusal leaves the
// profile without rows, and the same object can be attached again afterwards.
TEST(GlyphProfileTest, AttachRefusesRastersThatCannotHoldTheBox)
{
    SpacingRaster raster = MakeRaster(0, 0, SameRows(4, Span(20, 2, 5)));
    GlyphProfile profile;
    // Three rows of four bytes where four are scanned.
    EXPECT_FALSE(profile.Attach(raster.bits.data(), 4 * 3, raster.box));
    EXPECT_EQ(profile.RowCount(), 0);
    EXPECT_FALSE(profile.Attach(nullptr, 0, raster.box));
    // Each side fits in 16 bits but the width of 40000 does not fit in a signed 16-bit number.
    // Four such rows would also need about 20000 bytes, and the buffer has 20.
    const ShortBox huge{-20000, 0, 20000, 4};
    EXPECT_FALSE(profile.Attach(raster.bits.data(), raster.bits.size(), huge));
    // An empty box has no rows and nothing to read.
    EXPECT_TRUE(profile.Attach(nullptr, 0, ShortBox{}));
    EXPECT_EQ(profile.RowCount(), 0);
    EXPECT_EQ(profile.TotalLeftBlank(), 0.0);
    EXPECT_EQ(profile.TotalRightBlank(), 0.0);
}

// Builds one row for each requested blank, with ink from pixel b through pixel 40. The scan then
// finds exactly b on the left, and what comes back differs from the input only where the clamp
// lowered it.
std::vector<int16_t> ClampedLeftBlanks(const std::vector<int32_t>& blanks)
{
    std::vector<std::string> rows;
    for (int32_t b : blanks) rows.push_back(Span(40, b, 40));
    SpacingRaster raster = MakeRaster(0, 0, rows);
    GlyphProfile profile;
    EXPECT_TRUE(profile.Attach(raster.bits.data(), raster.bits.size(), raster.box));
    profile.ScanAllRows();
    profile.ClampLeftBlanks(0);
    std::vector<int16_t> out;
    for (int32_t r = 0; r < profile.RowCount(); ++r) out.push_back(profile.Row(r).leftBlank);
    return out;
}

// The ramp is an upper limit: a row above it is lowered to it and a row below it keeps its own
// blank. In the twelve-row case row 3 has the limit 10 - 6 x 3 / 11 = 8.4, so 20 becomes 8, while
// the 5 in row 2 stays. Rows of the outer sixths are capped too, as row 1 shows by going from 10
// to 9.
TEST(GlyphProfileTest, RampClampCapsBlanksByTheLineBetweenTheOuterSixths)
{
    struct Case {
        const char* what;
        std::vector<int32_t> scanned;
        std::vector<int16_t> clamped;
    };
    const Case cases[] = {
        // b = 2: top mean 10, bottom mean 4; the line runs 10 .. 4 with
        // halves rounded up.
        {"twelve rows", {10, 10, 5, 20, 3, 30, 8, 8, 8, 8, 4, 4}, {10, 9, 5, 8, 3, 7, 7, 6, 6, 5, 4, 4}},
        // b = 1; a bowl gets its inside capped at the rim's line.
        {"six rows", {2, 30, 30, 30, 30, 2}, {2, 2, 2, 2, 2, 2}},
        // Fewer than six rows give no sixth: left as scanned.
        {"five rows", {2, 30, 30, 30, 2}, {2, 30, 30, 30, 2}},
        {"one row", {17}, {17}},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampedLeftBlanks(c.scanned), c.clamped) << c.what;
}

TEST(GlyphProfileTest, RampBelowZeroCapsNothing)
{
    // The right blanks are -1 (ink to pixel w) at top and bottom, so the
    // ramp is -1, which as an unsigned 16-bit number caps no row.
    std::vector<std::string> rows = SameRows(12, Span(30, 0, 30));
    // Ink up to pixel 20 leaves 30 - 20 - 1 = 9 blank pixels. A signed comparison with the ramp of
    // -1 would pull this row down to -1.
    rows[5] = Span(30, 0, 20);
    SpacingRaster raster = MakeRaster(0, 0, rows);
    GlyphProfile profile;
    ASSERT_TRUE(profile.Attach(raster.bits.data(), raster.bits.size(), raster.box));
    profile.ScanAllRows();
    profile.ClampRightBlanks(0);
    EXPECT_EQ(profile.Row(5).rightBlank, 9);
    EXPECT_EQ(profile.Row(0).rightBlank, -1);
    // Negative blanks count in the sum: one row of 9 and eleven rows of -1 make -2.
    EXPECT_EQ(profile.TotalRightBlank(), 9.0 - 11.0);
}

// Renders from a table of rasters by glyph; a glyph without one has no raster.
struct TableRenderer {
    // The key is the glyph's address, so an entry must be made after the glyph has reached its
    // final place.
    std::map<const CGlyph*, SpacingRaster> rasters;
    // Counts each request, also one that finds no raster, so tests can tell whether and how often
    // a glyph was rendered.
    int32_t calls = 0;

    // The returned function holds a pointer to this table, which must outlive it and stay where it
    // is. Rasters changed or erased later are seen by the next call.
    SpacingRenderer Renderer()
    {
        return [this](const CGlyph& glyph, int32_t, const GlyphList&, SpacingRaster& out) {
            ++calls;
            const auto it = rasters.find(&glyph);
            if (it == rasters.end()) return false;
            // A copy goes out, so the same entry can serve any number of calls.
            out = it->second;
            return true;
        };
    }
};

// A square from x 50 to 150 with advance 300.
std::unique_ptr<CGlyph> SquareGlyph(int16_t advance = 300)
{
    auto glyph = std::make_unique<CGlyph>();
    AddSquare(*glyph, 50, 0);
    glyph->SetAdvance(0, ShortPoint(advance, 0));
    return glyph;
}

// Measures the outline afresh after a call, with a new context and an empty glyph list.
ShortBox Bounds(const CGlyph& glyph)
{
    CMasterContext context;
    ShortBox box;
    ComputeBounds(glyph, context, box, GlyphList());
    return box;
}

// The expected spaces fit the factor (1 - ratio / 0.3) squared, rounded to a whole unit. A blank
// of 3 gives 0.15 and the factor 0.25. A blank of -1 gives -0.05 and 1.36, hence 136 from 100.
// Past 0.3 the factor has to be held at 0, because the square would grow again: 0.35 would give 3
// instead of 0.
TEST(AutoMetricsTest, SideSpacesFollowTheBlankRatio)
{
    // Twelve equal rows of 11 pixels (area 12 x 10): a left blank of a
    // pixels gives a left ratio of inflate x a / 10, and likewise right.
    struct Case {
        const char* what;
        double inflate;
        std::vector<std::string> rows;  // empty: no raster
        int32_t leftSpace, rightSpace;
        int32_t left, right;
    };
    const Case cases[] = {
        {"inflate 0 keeps the spaces", 0.0, SameRows(12, Span(10, 7, 8)), 60, 40, 60, 40},
        {"ratio 0 keeps the spaces", 0.5, SameRows(12, Span(10, 0, 9)), 60, 40, 60, 40},
        {"ratio 0.15 gives a quarter", 0.5, SameRows(12, Span(10, 3, 6)), 100, 40, 25, 10},
        {"ratio above 0.3 gives 0", 0.5, SameRows(12, Span(10, 7, 8)), 100, 100, 0, 69},
        {"ink to pixel w widens the right side", 0.5, SameRows(12, Span(10, 3, 10)), 100, 100, 25, 136},
        {"no raster keeps the spaces", 0.5, {}, 70, 30, 70, 30},
        {"a raster one pixel wide keeps the spaces", 0.5, SameRows(12, "#"), 70, 30, 70, 30},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CGlyph> glyph = SquareGlyph();
        TableRenderer table;
        // The raster is not a picture of the square. It supplies the blanks for the ratio, while
        // the square supplies the outline that is moved.
        if (!c.rows.empty()) table.rasters[glyph.get()] = MakeRaster(25, 0, c.rows);
        const AutoMetricsParams params{c.leftSpace, c.rightSpace, 0.0, c.inflate, 0};
        // The result is 1 even when no raster can be had; the spaces are then applied as given.
        EXPECT_EQ(AutoMetricsForGlyph(glyph.get(), params, 0, GlyphList(), table.Renderer()), 1) << c.what;
        const ShortBox box = Bounds(*glyph);
        EXPECT_EQ(box.xMin, c.left) << c.what;
        // The outline is shifted, not scaled, so its width of 100 stays.
        EXPECT_EQ(box.xMax - box.xMin, 100) << c.what;
        EXPECT_EQ(glyph->Advance(0).x, c.left + 100 + c.right) << c.what;
        // With an inflate value of 0 no ratio is needed and the renderer is not called at all.
        // This is why other tests here can pass nullptr as the renderer.
        EXPECT_EQ(table.calls, c.inflate > 0 ? 1 : 0) << c.what;
    }
}

// The changes of both side bearings are added without their signs and compared with the advance.
// Spaces of 70 and 130 move each side by 20, which would cancel out with signs but counts as 40 of
// 300, or 13 %. The comparison is strict, so exactly 10 % is applied.
TEST(AutoMetricsTest, KeepToleranceLeavesSmallChanges)
{
    // The square has side bearings 50 and 150 in an advance of 300.
    struct Case {
        const char* what;
        int16_t advance;
        double tolerance;
        int32_t leftSpace, rightSpace;
        int32_t result;
    };
    const Case cases[] = {
        {"5 of 300 is under 10 %", 300, 0.1, 55, 150, 0},
        {"30 of 300 is 10 %, not under it", 300, 0.1, 80, 150, 1},
        {"50 of 300 is over 10 %", 300, 0.1, 100, 150, 1},
        {"both sides add up", 300, 0.1, 70, 130, 1},
        {"tolerance 0 always applies", 300, 0.0, 50, 150, 1},
        {"advance 0 stays with a tolerance", 0, 0.1, 10, 10, 0},
        {"advance 0 changes without one", 0, 0.0, 10, 10, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CGlyph> glyph = SquareGlyph(c.advance);
        const AutoMetricsParams params{c.leftSpace, c.rightSpace, c.tolerance, 0.0, 0};
        // The result 1 means that the spaces were applied, not that they differ: with tolerance 0,
        // spaces equal to the present bearings also give 1.
        EXPECT_EQ(AutoMetricsForGlyph(glyph.get(), params, 0, GlyphList(), nullptr), c.result) << c.what;
        const ShortBox box = Bounds(*glyph);
        if (c.result == 1) {
            EXPECT_EQ(box.xMin, c.leftSpace) << c.what;
            EXPECT_EQ(glyph->Advance(0).x, c.leftSpace + 100 + c.rightSpace) << c.what;
        } else {
            EXPECT_EQ(box.xMin, 50) << c.what;
            EXPECT_EQ(glyph->Advance(0).x, c.advance) << c.what;
        }
    }
}

// Two outcomes are kept apart: a null or empty glyph has nothing to do and reports 1, while a
// missing master or an advance that does not fit reports 0.
TEST(AutoMetricsTest, GlyphsWithNothingToMeasureOrNoRoomStayAsTheyAre)
{
    const AutoMetricsParams params{40, 40, 0.0, 0.0, 0};
    CGlyph empty;
    empty.SetAdvance(0, ShortPoint(300, 0));
    EXPECT_EQ(AutoMetricsForGlyph(nullptr, params, 0, GlyphList(), nullptr), 1);
    EXPECT_EQ(AutoMetricsForGlyph(&empty, params, 0, GlyphList(), nullptr), 1);
    EXPECT_EQ(empty.Advance(0).x, 300);

    std::unique_ptr<CGlyph> glyph = SquareGlyph();
    EXPECT_EQ(AutoMetricsForGlyph(glyph.get(), params, 1, GlyphList(), nullptr), 0) << "a master it lacks";
    // An advance past 16 bits is not made.
    const AutoMetricsParams wide{30000, 30000, 0.0, 0.0, 0};
    EXPECT_EQ(AutoMetricsForGlyph(glyph.get(), wide, 0, GlyphList(), nullptr), 0);
    // The outline must be untouched as well, so the range has to be checked before the points are
    // moved.
    EXPECT_EQ(Bounds(*glyph).xMin, 50);
    EXPECT_EQ(glyph->Advance(0).x, 300);
}

// Master 1 starts at x 60, so a left space of 20 moves it by -40, and its advance becomes 20 + 100
// + 30 = 150. Points and advance of master 0 must not follow.
TEST(AutoMetricsTest, OneMasterOfSeveralChanges)
{
    auto glyph = std::make_unique<CGlyph>(2);
    AddSquare(*glyph, 50, 0);  // master 1 sits 10 further right
    glyph->SetAdvance(0, ShortPoint(300, 0));
    glyph->SetAdvance(1, ShortPoint(320, 0));
    const AutoMetricsParams params{20, 30, 0.0, 0.0, 0};
    EXPECT_EQ(AutoMetricsForGlyph(glyph.get(), params, 1, GlyphList(), nullptr), 1);
    EXPECT_EQ(testing::Pos(*glyph, 0, 0).x, 50);
    EXPECT_EQ(testing::Pos(*glyph, 0, 1).x, 20);
    EXPECT_EQ(glyph->Advance(0).x, 300);
    EXPECT_EQ(glyph->Advance(1).x, 150);
}

// Two glyphs for kerning: left glyph 0 and right glyph 1, both with ten
// scanned rows. The left raster is 21 pixels wide with right blank e, the
// right one has left blank f; the left advance 50 is 25 raster pixels, so
// the bracket is round(0.8 (e + f)) + 25 - 20 + 0.
struct KernPair {
    TestFont font{2};
    TableRenderer table;

    KernPair(int32_t e, int32_t f, int16_t rightTop = 0)
    {
        // The glyphs are put in place before the rasters are entered, because the table is keyed
        // by their addresses.
        font.Replace(0, SquareGlyph(50));
        font.Replace(1, SquareGlyph(50));
        // Ink ends at pixel 20 - e - 1, which leaves a right blank of 20 - (20 - e - 1) - 1 = e.
        table.rasters[&font[0]] = MakeRaster(0, 0, SameRows(10, Span(20, 0, 20 - e - 1)));
        // Raising rightTop moves the right box along y and so reduces the rows the two glyphs
        // share: ten at 0, six at 4, one at 9 and none at 10.
        table.rasters[&font[1]] = MakeRaster(0, rightTop, SameRows(10, Span(20, f, 20)));
    }
    int32_t Run(const AutoKerningParams& params) { return AutoKernPair(&font[0], 1, params, 0, font.List(), table.Renderer()); }
    // A missing pair reads as 0, so tests that care whether a pair is stored also look at
    // KernPairCount.
    int32_t Value() const
    {
        CMasterContext context;
        return font.glyphs[0]->KernValue(context, 1);
    }
};

AutoKerningParams Kerning(int32_t whiteSpace, double tolerance = 0.0, int32_t allowPositive = 0, int32_t minimum = 0)
{
    AutoKerningParams p;
    p.whiteSpace = whiteSpace;
    p.keepTolerance = tolerance;
    p.allowPositive = allowPositive;
    p.minimumValue = minimum;
    return p;
}

// The value is whiteSpace minus twice the bracket, as a raster pixel is two font units. The
// minimum applies to the size of the value: 11 - 18 = -7 is dropped under a minimum of 10, while 8
// - 18 = -10 is kept. The tolerance is a share of the left advance of 50, so going from -9 to -8
// is 2 % and from -20 to -8 is 24 %.
TEST(AutoKernPairTest, ValueBringsTheNarrowestGapToTheWhiteSpace)
{
    struct Case {
        const char* what;
        int32_t e, f;
        int32_t existing;
        AutoKerningParams params;
        int32_t result;
        int32_t value;
        int32_t pairs;
    };
    const Case cases[] = {
        // gap 5: 10 - 2 (4 + 5) = -8
        {"a new pair", 3, 2, 0, Kerning(10), 1, -8, 1},
        {"gap 0", 0, 0, 0, Kerning(10), 1, 0, 0},
        // gap 7: round(5.6) = 6; 40 - 2 (6 + 5) = 18
        {"positive values allowed", 4, 3, 0, Kerning(40, 0.0, 1), 1, 18, 1},
        {"a positive value removes the pair", 4, 3, 30, Kerning(40), 1, 0, 0},
        {"a value under the minimum becomes 0", 3, 2, 0, Kerning(11, 0.0, 0, 10), 1, 0, 0},
        {"a value at the minimum stays", 3, 2, 0, Kerning(8, 0.0, 0, 10), 1, -10, 1},
        {"within the tolerance the old value stays", 3, 2, -9, Kerning(10, 0.1), 0, -9, 1},
        {"beyond the tolerance the value changes", 3, 2, -20, Kerning(10, 0.1), 1, -8, 1},
        // A missing pair counts as 0: 8 of 50 is over 10 %.
        {"a new pair beyond the tolerance is made", 3, 2, 0, Kerning(10, 0.1), 1, -8, 1},
        {"a new pair within the tolerance is not", 3, 2, 0, Kerning(15, 0.1), 0, 0, 0},
    };
    for (const Case& c : cases) {
        KernPair pair(c.e, c.f);
        // An existing value of 0 stands for no pair, so none is stored beforehand.
        if (c.existing != 0) pair.font[0].SetKernValue(1, c.existing, 0, 0);
        EXPECT_EQ(pair.Run(c.params), c.result) << c.what;
        EXPECT_EQ(pair.Value(), c.value) << c.what;
        // A result of 0 is not kept as a pair with value 0: an old pair is removed and a new one
        // is not made.
        EXPECT_EQ(pair.font[0].KernPairCount(), c.pairs) << c.what;
        // Both glyphs are rendered even when the old value stays, since the tolerance can be
        // checked only once the new value is known.
        EXPECT_EQ(pair.table.calls, 2) << c.what;
    }
}

TEST(AutoKernPairTest, NarrowestGapIsTakenOverTheSharedRowsOnly)
{
    KernPair pair(3, 2, 4);
    // The right glyph's rows 0..5 share the left glyph's rows 4..9; a
    // narrower gap in the left glyph's row 0 lies outside them.
    pair.table.rasters[&pair.font[0]] = MakeRaster(0, 0, [] {
        std::vector<std::string> rows = SameRows(10, Span(20, 0, 16));
        rows[0] = Span(20, 0, 20);
        rows[6] = Span(20, 0, 18);  // right blank 1: gap 3, round(2.4) = 2
        return rows;
    }());
    EXPECT_EQ(pair.Run(Kerning(0)), 1);
    // The three possible answers differ, so the test shows which row was used: -14 from row 6, -12
    // if row 0 were counted, and -18 if only the ordinary rows were.
    EXPECT_EQ(pair.Value(), -2 * (2 + 25 - 20));
}

TEST(AutoKernPairTest, NothingIsSetWithoutASharedScanlineOrAGlyph)
{
    {
        // Boxes 0..10 and 10..20: the last row of each box is not scanned.
        KernPair pair(3, 2, 10);
        // The old pair is there to show that it survives: without a shared row the function
        // reports 0 and leaves the kerning alone.
        pair.font[0].SetKernValue(1, -40, 0, 0);
        EXPECT_EQ(pair.Run(Kerning(10)), 0);
        EXPECT_EQ(pair.Value(), -40);
    }
    {
        KernPair pair(3, 2, 9);
        EXPECT_EQ(pair.Run(Kerning(10)), 1) << "one shared row";
    }
    // This pair starts without kerning and with a call count of 0, so the two checks at the end
    // cover all the refused calls together.
    KernPair pair(3, 2);
    const AutoKerningParams params = Kerning(10);
    const GlyphList list = pair.font.List();
    const SpacingRenderer render = pair.table.Renderer();
    EXPECT_EQ(AutoKernPair(nullptr, 1, params, 0, list, render), 0);
    EXPECT_EQ(AutoKernPair(&pair.font[0], -1, params, 0, list, render), 0);
    // The list has two glyphs, so index 2 is the first one past its end.
    EXPECT_EQ(AutoKernPair(&pair.font[0], 2, params, 0, list, render), 0);
    EXPECT_EQ(AutoKernPair(&pair.font[0], 1, params, 1, list, render), 0) << "a master it lacks";
    CGlyph* null[] = {&pair.font[0], nullptr};
    EXPECT_EQ(AutoKernPair(&pair.font[0], 1, params, 0, GlyphList(null, 2), render), 0);
    CGlyph empty;
    CGlyph* withEmpty[] = {&pair.font[0], &empty};
    EXPECT_EQ(AutoKernPair(&pair.font[0], 1, params, 0, GlyphList(withEmpty, 2), render), 0);
    // Each refusal happens before a raster is asked for.
    EXPECT_EQ(pair.table.calls, 0);
    EXPECT_EQ(pair.font[0].KernPairCount(), 0);
}

// Unlike boxes without a shared row, a raster that cannot be had or read makes the value 0. The
// call reports 1 and the old pair is removed.
TEST(AutoKernPairTest, MissingOrUnreadableRasterGivesValueZero)
{
    {
        KernPair pair(3, 2);
        pair.font[0].SetKernValue(1, -40, 0, 0);
        pair.table.rasters.erase(&pair.font[1]);
        EXPECT_EQ(pair.Run(Kerning(10)), 1);
        EXPECT_EQ(pair.font[0].KernPairCount(), 0);
    }
    {
        KernPair pair(3, 2);
        pair.font[0].SetKernValue(1, -40, 0, 0);
        // Ten rows of four bytes need 40 bytes, so 8 bytes cannot hold the box.
        pair.table.rasters[&pair.font[1]].bits.resize(8);
        EXPECT_EQ(pair.Run(Kerning(10)), 1);
        EXPECT_EQ(pair.font[0].KernPairCount(), 0);
    }
    {
        // A value past 16 bits is not stored.
        KernPair pair(3, 2);
        // -70000 - 18 = -70018 lies far below -32768. The call reports 0 instead of storing a
        // value cut to 16 bits.
        EXPECT_EQ(pair.Run(Kerning(-70000)), 0);
        EXPECT_EQ(pair.font[0].KernPairCount(), 0);
    }
}

TEST(AutoKernPairTest, RunCacheGivesTheSameValuesAndRendersEachGlyphOnce)
{
    // Four glyphs with different blanks, kerned every way round.
    TestFont font(4);
    TableRenderer table;
    for (int32_t i = 0; i < 4; ++i) {
        font.Replace(i, SquareGlyph(static_cast<int16_t>(40 + 10 * i)));
        std::vector<std::string> rows;
        // The left blank runs within 0 to 6 and the right blank within -1 to 3, in a different
        // rhythm for each glyph. The first ink pixel is at most 6 and the last at least 16, so
        // every row has ink.
        for (int32_t r = 0; r < 12; ++r) rows.push_back(Span(20, (r * (i + 1)) % 7, 20 - (r + i) % 5));
        table.rasters[&font[i]] = MakeRaster(static_cast<int16_t>(i - 2), static_cast<int16_t>(i), rows);
    }
    // Positive values are allowed here so that they are compared as they are, instead of all
    // turning into 0.
    const AutoKerningParams params = Kerning(30, 0.0, 1);
    std::vector<int32_t> plain;
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) {
            EXPECT_EQ(AutoKernPair(&font[a], b, params, 0, font.List(), table.Renderer()), 1);
            plain.push_back(font[a].KernValue(CMasterContext(), b));
            // Each pair is removed again, so the run with the cache starts from glyphs without
            // kerning, as this one did.
            font[a].ClearKerning();
        }
    // 16 pairs with two renderings each; a glyph kerned with itself is rendered twice as well.
    EXPECT_EQ(table.calls, 32);
    table.calls = 0;
    // The cache wraps the same counting renderer and lives through all 16 pairs, so a glyph's
    // raster is asked for at its first use alone.
    SpacingCache cache(table.Renderer());
    std::vector<int32_t> cached;
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) {
            EXPECT_EQ(AutoKernPair(&font[a], b, params, 0, font.List(), cache), 1);
            cached.push_back(font[a].KernValue(CMasterContext(), b));
        }
    EXPECT_EQ(cached, plain);
    EXPECT_EQ(table.calls, 4);
    // If all 16 values were equal, a cache that mixed up its glyphs would still pass the
    // comparison above.
    EXPECT_NE(std::count(plain.begin(), plain.end(), plain[0]), 16) << "the values differ";
}

}  // namespace
}  // namespace morvane
