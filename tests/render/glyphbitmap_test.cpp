// Glyph images through the scan converter: layout, components, odd node
// lists and failures.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "geometry/bounds.h"
#include "render/glyph_fixture.h"
#include "render/glyphpainter.h"
#include "render/scanconvert.h"

namespace morvane {
namespace {

using fixture::AddNode;

// Builds glyphs node by node, turns them into one-bit images and checks the ink, where a clear bit
// is ink and a set bit is paper. CGlyphPainter feeds the outline to a scan converter, which needs
// a work block: the fixture sets up the program's shared one around each test, while the thread
// test gives each thread its own. Failures are reported through the ok flag, an empty cached image
// or the converter's error code. The last test compares the converter with the polygon fill used
// by RenderBitmapGdi.
void AddSquare(CGlyph& glyph, int16_t l, int16_t b, int16_t r, int16_t t, bool withMove = true)
{
    // Without a move, the contour opens with a line node, which gives the odd node list one test
    // needs. No node returns to the start: the fourth side is left to the converter.
    AddNode(glyph, withMove ? NODE_MOVE : NODE_LINE, {ShortPoint(l, b)});
    AddNode(glyph, NODE_LINE, {ShortPoint(r, b)});
    AddNode(glyph, NODE_LINE, {ShortPoint(r, t)});
    AddNode(glyph, NODE_LINE, {ShortPoint(l, t)});
}

// Counts clear bits, the leftmost pixel being the highest bit of its byte: column 10 is in byte 1,
// bit 7 - 2 = 5. Columns past the width are skipped, so row padding never counts.
int Ink(const std::vector<uint8_t>& image, int32_t width, int32_t height)
{
    int n = 0;
    int32_t stride = GlyphImageStride(width);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            n += !((image[static_cast<size_t>(r * stride + (c >> 3))] >> (7 - (c & 7))) & 1);
    return n;
}

class GlyphBitmapTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartScanConverter()); }
    // Also runs after the test that has already stopped the converter, so a second stop must do no
    // harm.
    void TearDown() override { StopScanConverter(); }
};

TEST_F(GlyphBitmapTest, EmptyGlyphIsAllPaperInWordRows)
{
    CGlyph glyph;
    CGlyphPainter painter(&glyph, 1);
    struct Case {
        int16_t w, h;
        size_t bytes;
    };
    // Rows are padded to 16 bits: 10 pixels take 2 bytes, times 10 rows is 20; 17 pixels take 4
    // bytes, times 3 rows is 12. The padding bits must be set as well, since whole bytes are
    // compared with 0xFF.
    for (Case c : {Case{10, 10, 20}, Case{17, 3, 12}, Case{16, 1, 2}}) {
        std::vector<uint8_t> image = painter.ScanConvert(ProgramScanConverter(), ShortPoint(c.w, c.h), GlyphList(), 1000);
        ASSERT_EQ(image.size(), c.bytes) << c.w;
        for (uint8_t b : image)
            EXPECT_EQ(b, 0xFF);
    }
}

TEST_F(GlyphBitmapTest, SquareIsInkedAndCentred)
{
    CGlyph glyph;
    AddSquare(glyph, 100, 0, 500, 700);
    // With an advance of 600 the square from 100 to 500 has equal margins of 100, so the outline
    // is symmetric in its cell.
    glyph.SetAdvance(0, ShortPoint(600, 0));
    CGlyphPainter painter(&glyph, 1);
    std::vector<uint8_t> image = painter.ScanConvert(ProgramScanConverter(), ShortPoint(32, 32), GlyphList(), 1000);
    int ink = Ink(image, 32, 32);
    EXPECT_GT(ink, 100);
    EXPECT_LT(ink, 32 * 32 / 2);
    // Centred: as much ink left of the middle as right of it.
    int left = 0, right = 0;
    for (int32_t r = 0; r < 32; ++r)
        for (int32_t c = 0; c < 32; ++c) {
            bool inked = !((image[static_cast<size_t>(r * 4 + (c >> 3))] >> (7 - (c & 7))) & 1);
            (c < 16 ? left : right) += inked;
        }
    // The tolerance of 32 amounts to one pixel per row, enough for a half-pixel shift of the
    // edges.
    EXPECT_NEAR(left, right, 32);
}

TEST_F(GlyphBitmapTest, ComponentsAreRasterisedWithTheGlyph)
{
    std::vector<CGlyph*> glyphs;
    CGlyph base, composite;
    AddSquare(base, 100, 0, 300, 600);
    glyphs = {&base, &composite};
    CGlyphComponent c;
    // An index into the glyph list handed to ScanConvert, where entry 0 is base.
    c.glyphIndex = 0;
    // Moves the base square from 100..300 to 400..600, clear of the composite's own 100..200, so
    // the component's ink adds to the total.
    c.offsets[0] = ShortPoint(300, 0);
    composite.EnsureComponents().AppendValue(c);
    AddSquare(composite, 100, 0, 200, 600);
    CGlyphPainter painter(&composite, 1);
    std::vector<uint8_t> with =
        painter.ScanConvert(ProgramScanConverter(), ShortPoint(48, 48), GlyphList(glyphs), 1000);
    // With an empty list the component can't be looked up; the glyph's own outline must still
    // convert.
    std::vector<uint8_t> without = painter.ScanConvert(ProgramScanConverter(), ShortPoint(48, 48), GlyphList(), 1000);
    EXPECT_GT(Ink(with, 48, 48), Ink(without, 48, 48) + 50);
}

TEST_F(GlyphBitmapTest, NodeListWithoutMoveStillConverts)
{
    CGlyph glyph;
    AddSquare(glyph, 100, 0, 500, 700, false);
    AddSquare(glyph, 600, 0, 700, 700);
    CGlyphPainter painter(&glyph, 1);
    bool ok = false;
    std::vector<uint8_t> image = painter.ScanConvert(ProgramScanConverter(), ShortPoint(32, 32), GlyphList(), 1000, &ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(Ink(image, 32, 32), 100);
}

TEST_F(GlyphBitmapTest, LargeImagesKeepTheirCoordinates)
{
    // At 1024 pixels the coordinates in 1/64 pixel go far beyond 16 bits.
    CGlyph glyph;
    AddSquare(glyph, 0, -200, 1000, 900);
    CGlyphPainter painter(&glyph, 1);
    // 1024 * 64 = 65536 is already past the 16-bit range. Wrapped coordinates would lose much of
    // the shape, hence the high ink count asked for below.
    std::vector<uint8_t> image = painter.ScanConvert(ProgramScanConverter(), ShortPoint(1024, 1024), GlyphList(), 1000);
    int ink = Ink(image, 1024, 1024);
    EXPECT_GT(ink, 1024 * 900);
}

TEST_F(GlyphBitmapTest, FailedConversionCachesNoImage)
{
    CGlyph glyph;
    // Forty separate bars make a row cross 80 edges, many more than a simple shape would.
    for (int i = 0; i < 40; ++i)
        AddSquare(glyph, static_cast<int16_t>(i * 25), 0, static_cast<int16_t>(i * 25 + 10), 800);
    CGlyphPainter painter(&glyph, 1);
    // Succeeds with the full work block, so the failure below is due to the small block and not to
    // the glyph.
    EXPECT_FALSE(painter.BuildCachedImage(ProgramScanConverter(), ShortPoint(64, 64), GlyphList(), 1000).empty());
    // A block far too small for the crossings of one row.
    std::vector<int32_t> tiny(64);
    // The size is in bytes: 64 values of 4 bytes make 256.
    InitScanConverter(ProgramScanConverter(), tiny.data(), 256);
    EXPECT_TRUE(painter.BuildCachedImage(ProgramScanConverter(), ShortPoint(64, 64), GlyphList(), 1000).empty());
    // A failed build must leave the width at zero, so that the earlier image isn't taken for a
    // current one.
    EXPECT_EQ(glyph.ChartImageWidth(), 0);
}

TEST_F(GlyphBitmapTest, ConversionAfterStopFails)
{
    StopScanConverter();
    CGlyph glyph;
    AddSquare(glyph, 100, 0, 500, 700);
    // Starts as true, so only the call itself can make the check below pass.
    bool ok = true;
    CGlyphPainter(&glyph, 1).ScanConvert(ProgramScanConverter(), ShortPoint(16, 16), GlyphList(), 1000, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ScanConverterError(ProgramScanConverter()), SCAN_NO_MEMORY);
}

// Each thread renders with a converter and work block of its own, as a
// chart worker would.
struct ThreadConverter {
    // The size constant is in bytes, hence the division by 4. The state works in this storage, so
    // the vector must not be resized after construction.
    std::vector<int32_t> block = std::vector<int32_t>(kScanWorkBlockSize / 4);
    ScanConverterState state;
    ThreadConverter() { InitScanConverter(state, block.data(), kScanWorkBlockSize); }
};

// The images of one glyph at a run of sizes.
std::vector<std::vector<uint8_t>> RenderSizes(ScanConverterState& converter, CGlyph& glyph)
{
    std::vector<std::vector<uint8_t>> images;
    CGlyphPainter painter(&glyph, 1);
    // Sizes 8, 11, 14 and so on up to 200 give 65 images, which exercise many row widths and reuse
    // the converter's work block each time.
    for (int16_t size = 8; size <= 200; size += 3) {
        bool ok = false;
        images.push_back(painter.ScanConvert(converter, ShortPoint(size, size), GlyphList(), 1000, &ok));
        EXPECT_TRUE(ok) << size;
    }
    return images;
}

TEST(GlyphBitmapThreads, TwoGlyphsOnTwoThreadsMatchOneAfterTheOther)
{
    // Two different glyphs: bars with a curve, and a ring of quadratic runs.
    CGlyph bars, ring;
    for (int i = 0; i < 12; ++i)
        AddSquare(bars, static_cast<int16_t>(i * 80), static_cast<int16_t>(i * 20), static_cast<int16_t>(i * 80 + 30),
                  800);
    AddNode(bars, NODE_MOVE, {ShortPoint(0, -100)});
    AddNode(bars, NODE_CURVE, {ShortPoint(900, -100), ShortPoint(300, -300), ShortPoint(600, 100)});
    AddNode(ring, NODE_MOVE, {ShortPoint(500, 0)});
    AddNode(ring, NODE_QOFFCURVE, {ShortPoint(900, 0)});
    AddNode(ring, NODE_QOFFCURVE, {ShortPoint(900, 700)});
    AddNode(ring, NODE_LINE, {ShortPoint(500, 700)});
    AddNode(ring, NODE_QOFFCURVE, {ShortPoint(100, 700)});
    AddNode(ring, NODE_QOFFCURVE, {ShortPoint(100, 0)});
    AddSquare(ring, 400, 200, 600, 500);

    ThreadConverter first, second;
    // The reference images are made one after the other, both on the first converter. The ring is
    // later rendered on the second, so a match also shows that the result doesn't depend on which
    // converter is used.
    const std::vector<std::vector<uint8_t>> barsAlone = RenderSizes(first.state, bars);
    const std::vector<std::vector<uint8_t>> ringAlone = RenderSizes(first.state, ring);
    // If the two sets were equal, a mix-up between the threads would go unnoticed.
    ASSERT_NE(barsAlone, ringAlone);

    std::vector<std::vector<uint8_t>> barsThreaded, ringThreaded;
    // Each thread has its own converter, glyph and result vector, so nothing written here is
    // shared and no lock is needed.
    std::thread a([&] { barsThreaded = RenderSizes(first.state, bars); });
    std::thread b([&] { ringThreaded = RenderSizes(second.state, ring); });
    // Both joins must come before the results are read; until then the vectors may still be
    // growing.
    a.join();
    b.join();
    EXPECT_EQ(barsThreaded, barsAlone);
    EXPECT_EQ(ringThreaded, ringAlone);
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// The two methods may round edge pixels differently, so only pixels well inside one image are
// required to be inked in the other.
TEST_F(GlyphBitmapTest, PolygonFillAgreesWithScanConverterInside)
{
    // A glyph with a hole, a curve and a quadratic run.
    CGlyph glyph;
    AddNode(glyph, NODE_MOVE, {ShortPoint(100, 0)});
    AddNode(glyph, NODE_LINE, {ShortPoint(600, 0)});
    AddNode(glyph, NODE_CURVE, {ShortPoint(600, 700), ShortPoint(800, 200), ShortPoint(800, 600)});
    AddNode(glyph, NODE_QOFFCURVE, {ShortPoint(300, 800)});
    AddNode(glyph, NODE_LINE, {ShortPoint(100, 700)});
    // The hole runs the other way round.
    AddNode(glyph, NODE_MOVE, {ShortPoint(250, 200)});
    // The outer contour first goes right and then up, the hole first up and then right, so their
    // windings oppose and cancel inside the hole.
    AddNode(glyph, NODE_LINE, {ShortPoint(250, 450)});
    AddNode(glyph, NODE_LINE, {ShortPoint(450, 450)});
    AddNode(glyph, NODE_LINE, {ShortPoint(450, 200)});
    CGlyphPainter painter(&glyph, 1);
    const int32_t w = 64, h = 64;
    std::vector<uint8_t> scan = painter.ScanConvert(ProgramScanConverter(), ShortPoint(w, h), GlyphList(), 1000);

    // The same fit as ScanConvert's, in whole pixels.
    WeightVector weights = WeightVector::ConstructWithCount(1);
    CViewMapping mapping;
    CMasterContext context;
    context.masterIndex = -1;
    context.weights = &weights;
    // The context holds only pointers, so weights and mapping must outlive it. The mapping is
    // still unset here; ComputeDisplayExtent fills it before the context is used for rendering.
    context.mapping = &mapping;
    ComputeDisplayExtent(glyph, context, mapping, 100, IntBox{0, 0, w, h}, GlyphList(), false, 1000, 900, -200);
    ShortBox box;
    box.xMin = 0;
    box.yMin = 0;
    box.xMax = w;
    box.yMax = h;
    std::vector<uint8_t> gdi = painter.RenderBitmapGdi(context, box, true, GlyphList());
    // Equal sizes let the same stride and bit arithmetic read both images below.
    ASSERT_EQ(gdi.size(), scan.size());

    auto ink = [&](const std::vector<uint8_t>& image, int32_t c, int32_t r) {
        // Pixels outside the image count as paper, so border pixels are never interior and the
        // neighbour test can't read out of bounds.
        if (c < 0 || r < 0 || c >= w || r >= h)
            return false;
        return !((image[static_cast<size_t>(r * GlyphImageStride(w) + (c >> 3))] >> (7 - (c & 7))) & 1);
    };
    // Interior: the pixel and its eight neighbours inked (one pixel of
    // margin covers the half-pixel sampling offset and the rounding of the
    // points to whole pixels).
    auto interior = [&](const std::vector<uint8_t>& image, int32_t c, int32_t r) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (!ink(image, c + dx, r + dy))
                    return false;
        return true;
    };
    int checked = 0;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            if (interior(scan, c, r)) {
                EXPECT_TRUE(ink(gdi, c, r)) << c << "," << r;
                ++checked;
            }
            // The reverse check is needed too: the first alone would accept a polygon fill that
            // inked far too much.
            if (interior(gdi, c, r)) {
                EXPECT_TRUE(ink(scan, c, r)) << c << "," << r;
            }
        }
    }
    // Guards against an empty comparison, since two blank images would pass every check above.
    EXPECT_GT(checked, 300);
    // The hole is paper in both.
    int32_t hx = mapping.XToView(350), hy = mapping.YToView(325);
    EXPECT_FALSE(ink(scan, hx, hy));
    EXPECT_FALSE(ink(gdi, hx, hy));
}

}  // namespace
}  // namespace morvane
