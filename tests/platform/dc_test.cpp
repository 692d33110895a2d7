// The device context's pixel rules, each measured on a fresh surface.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/dc.h"

namespace morvane {
namespace {

// Draws through device contexts into small bitmaps in memory and compares the outcome with
// positions, counts and colours worked out by hand. New 32-bit surfaces start white, so Inked
// finds what was drawn; Patterned gives a repeatable background on which inverting and copying can
// be checked pixel by pixel. A context draws into the bitmap selected into it, using its current
// pen, brush, colours, origin and clip, so each test sets what it depends on before drawing. The
// ScaledBitmap tests repeat this on bitmaps that hold two image pixels per pixel in each
// direction. The last test covers the conversion between bytes and text.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// Every pixel of the bitmap that is not white.
std::vector<IntPoint> Inked(const CGdiBitmap& b)
{
    // Goes row by row from the top, left to right. Tests rely on that order when they compare
    // whole lists or take front() and back() as the corners.
    std::vector<IntPoint> out;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.GetPixelColor(x, y) != kWhite)
                out.push_back(IntPoint(x, y));
    return out;
}

// A surface whose every pixel differs from its neighbours.
CGdiBitmap Patterned(int32_t w, int32_t h, int bitsPerPixel = 32)
{
    CGdiBitmap b(w, h, bitsPerPixel);
    // The value depends only on x and y, so a second call yields the same picture and serves as
    // the "before" image. The product wraps in unsigned arithmetic, and the mask keeps the 24
    // colour bits.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, static_cast<uint32_t>((x * 37 + y * 101) * 2654435761u) & 0xFFFFFF);
    return b;
}

bool SamePixels(const CGdiBitmap& a, const CGdiBitmap& b)
{
    // Comes first because the loops below index b with the size of a.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

TEST(DeviceContext, LineLeavesOutItsEndPixel)
{
    CGdiBitmap surface(30, 30, 32);
    CDC dc(&surface);
    dc.MoveTo(5, 5);
    dc.LineTo(15, 5);
    std::vector<IntPoint> expected;
    for (int32_t x = 5; x < 15; ++x)
        expected.push_back(IntPoint(x, 5));
    EXPECT_EQ(Inked(surface), expected);
    // The position moves to the end although that pixel is not drawn. A following line starts
    // there, so a joint is drawn once.
    EXPECT_EQ(dc.GetCurrentPosition(), IntPoint(15, 5));
}

TEST(DeviceContext, LinesInEveryDirectionStopBeforeTheirEnd)
{
    // Four ends lie along the axes and four on slanting lines, so each direction of travel is
    // covered in both x and y.
    const IntPoint ends[] = {{20, 10}, {0, 10}, {10, 20}, {10, 0}, {17, 14}, {3, 6}, {13, 19}, {7, 1}};
    for (IntPoint end : ends) {
        CGdiBitmap surface(21, 21, 32);
        CDC dc(&surface);
        dc.MoveTo(10, 10);
        dc.LineTo(end.x, end.y);
        std::vector<IntPoint> ink = Inked(surface);
        // A line has one pixel per step along its longer axis, the start included and the end not.
        // To (17, 14) that is max(7, 4) = 7 pixels.
        int32_t steps = std::max(std::abs(end.x - 10), std::abs(end.y - 10));
        EXPECT_EQ(static_cast<int32_t>(ink.size()), steps) << end.x << "," << end.y;
        EXPECT_EQ(surface.GetPixelColor(10, 10), kBlack);
        EXPECT_EQ(surface.GetPixelColor(end.x, end.y), kWhite);
    }
}

TEST(DeviceContext, XorPolylineDrawsEachJointOnce)
{
    CGdiBitmap surface(30, 30, 32);
    CDC dc(&surface);
    dc.SetROP2(R2_XORPEN);
    dc.SelectPen(GetStockPen(WHITE_PEN));
    // Each side is 18 steps long and leaves out its end, which the next side draws; the last side
    // leaves (2, 2) to the first. A corner drawn twice would turn white again and be missing from
    // the count.
    const IntPoint points[] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}, {2, 2}};
    dc.Polyline(points, 5);
    // White XOR white is black: every pixel of the closed square is inked
    // exactly once, the corners included.
    EXPECT_EQ(Inked(surface).size(), 4u * 18u);
    EXPECT_EQ(surface.GetPixelColor(20, 2), kBlack);
    EXPECT_EQ(surface.GetPixelColor(2, 2), kBlack);
}

TEST(DeviceContext, RectangleLeavesOutRightAndBottomEdges)
{
    CGdiBitmap surface(30, 30, 32);
    CDC dc(&surface);
    dc.SelectPen(GetStockPen(BLACK_PEN));
    dc.SelectBrush(GetStockBrush(NULL_BRUSH));
    // The outlined box covers 5 to 14 in both directions, so column 15 and row 15 stay white, and
    // so does the inside, because the brush is null.
    dc.Rectangle(5, 5, 15, 15);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            bool inBox = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            bool edge = inBox && (x == 5 || x == 14 || y == 5 || y == 14);
            ASSERT_EQ(surface.GetPixelColor(x, y), edge ? kBlack : kWhite) << x << "," << y;
        }
    }
}

TEST(DeviceContext, FiguresWithoutPenFillOnePixelLess)
{
    CGdiBitmap surface(30, 30, 32);
    CDC dc(&surface);
    dc.SelectPen(GetStockPen(NULL_PEN));
    dc.SelectBrush(GetStockBrush(BLACK_BRUSH));
    dc.Rectangle(5, 5, 15, 15);
    // With no pen the fill covers 5 to 13, which is 9 x 9 = 81 pixels: the row and column where
    // the right and bottom outline would run stay empty.
    EXPECT_EQ(Inked(surface).size(), 81u);
    EXPECT_EQ(surface.GetPixelColor(13, 13), kBlack);
    EXPECT_EQ(surface.GetPixelColor(14, 14), kWhite);
    // A polygon fills the pixels whose centres are inside: 5..14.
    CGdiBitmap poly(30, 30, 32);
    CDC pdc(&poly);
    pdc.SelectPen(GetStockPen(NULL_PEN));
    pdc.SelectBrush(GetStockBrush(BLACK_BRUSH));
    const IntPoint square[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    pdc.Polygon(square, 4);
    // The same corners as a polygon give 10 x 10 = 100 pixels, so the two figures are not
    // interchangeable without a pen.
    EXPECT_EQ(Inked(poly).size(), 100u);
    EXPECT_EQ(poly.GetPixelColor(14, 14), kBlack);
}

TEST(DeviceContext, CopiedFiguresGiveTheSamePixelsInsideOneClipRectangleAsAcrossSeveral)
{
    // Inside one clip rectangle a solid copy fills runs of pixels at once
    // (in a monochrome bitmap whole bytes, whiteness and blackness too); the
    // same figures clipped by two rectangles covering the same area go pixel
    // by pixel. Both must agree, pen, dotted gaps and fill alike.
    const IntPoint star[] = {{10, 2}, {34, 30}, {2, 12}, {38, 12}, {6, 36}};
    for (int fill : {ALTERNATE, WINDING}) {
        for (int style : {PS_SOLID, PS_DOT}) {
            for (int bpp : {32, 1}) {
                // Both bitmaps start from the same pattern, so a pixel touched outside the figure
                // shows up as well as one missed inside it.
                CGdiBitmap runs = Patterned(40, 40, bpp), pixels = Patterned(40, 40, bpp);
                CGdiPen pen{style, 0, RGB(200, 30, 90)};
                // In monochrome the fill and the pen's gaps come out white.
                CGdiBrush brush = CGdiBrush::MakeSolid(bpp == 1 ? RGB(250, 240, 200) : RGB(10, 200, 120));
                for (CGdiBitmap* b : {&runs, &pixels}) {
                    CDC dc(b);
                    // The two rectangles meet at row 17 with neither gap nor overlap, so the clip
                    // covers the whole bitmap and only the way of drawing differs.
                    if (b == &pixels) dc.SelectClipRects({IntRect{0, 0, 40, 17}, IntRect{0, 17, 40, 40}});
                    dc.SelectPen(&pen);
                    dc.SelectBrush(&brush);
                    // In opaque mode the gaps of the dotted pen are painted too, in the background
                    // colour.
                    dc.SetBkMode(OPAQUE);
                    dc.SetBkColor(bpp == 1 ? RGB(255, 254, 253) : RGB(1, 2, 3));
                    dc.SetPolyFillMode(fill);
                    dc.Polygon(star, 5);
                    dc.Rectangle(20, 20, 33, 29);
                    // From here on there is no outline, so the ellipse tests the fill alone.
                    dc.SelectPen(GetStockPen(NULL_PEN));
                    dc.Ellipse(1, 25, 15, 39);
                    dc.PatBlt(3, 9, 27, 5, WHITENESS);
                    dc.PatBlt(19, 31, 3, 6, BLACKNESS);
                    dc.PatBlt(25, 3, 9, 2, BLACKNESS);
                }
                EXPECT_TRUE(SamePixels(runs, pixels)) << fill << " " << style << " " << bpp;
                // Without this, two bitmaps on which nothing was drawn would pass as equal.
                EXPECT_FALSE(SamePixels(runs, Patterned(40, 40, bpp)));
            }
        }
    }
}

TEST(DeviceContext, XorFiguresDrawnTwiceRestoreTheImage)
{
    const IntPoint star[] = {{10, 2}, {14, 30}, {2, 12}, {30, 12}, {6, 30}};
    // Both modes undo themselves: applying the same colour twice gives back the old value. With
    // XOR, a channel of 50 drawn with 200 becomes 250, and 250 drawn with 200 is 50 again.
    for (int mode : {R2_NOTXORPEN, R2_XORPEN}) {
        for (int fill : {ALTERNATE, WINDING}) {
            CGdiBitmap surface = Patterned(40, 40);
            CGdiBitmap before = Patterned(40, 40);
            CDC dc(&surface);
            CGdiPen pen{PS_SOLID, 0, RGB(200, 30, 90)};
            CGdiBrush brush = CGdiBrush::MakeSolid(RGB(10, 200, 120));
            dc.SelectPen(&pen);
            dc.SelectBrush(&brush);
            dc.SetROP2(mode);
            dc.SetPolyFillMode(fill);
            auto draw = [&] {
                dc.Polygon(star, 5);
                dc.Ellipse(18, 20, 37, 33);
                dc.Ellipse(3, 3, 8, 8);
            };
            draw();
            // Proves that the first pass changed something, so that the restored image below means
            // more than an idle draw.
            EXPECT_FALSE(SamePixels(surface, before));
            draw();
            EXPECT_TRUE(SamePixels(surface, before)) << mode << " " << fill;
        }
    }
}

TEST(DeviceContext, XorOnWhiteWithWhitePenInverts)
{
    CGdiBitmap surface(10, 10, 32);
    CDC dc(&surface);
    dc.FillSolidRect(IntRect{0, 0, 10, 10}, RGB(0x99, 0x66, 0x33));
    dc.SelectPen(GetStockPen(WHITE_PEN));
    dc.SetROP2(R2_XORPEN);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 0);
    // White has all bits set, so XOR gives the complement of each channel: 0x99 becomes 0x66, 0x66
    // becomes 0x99 and 0x33 becomes 0xCC.
    EXPECT_EQ(surface.GetPixelColor(0, 0), RGB(0x66, 0x99, 0xCC));
}

TEST(DeviceContext, HalftonePatternKeepsWindowPhaseThroughEvenOrigin)
{
    // An 8 x 8 checkerboard, rows 0xAAAA and 0x5555.
    uint8_t rows[16];
    // A monochrome row is padded to an even number of bytes, so 8 pixels take two bytes here and
    // the pattern has 16 in all.
    for (int i = 0; i < 8; ++i)
        rows[2 * i] = rows[2 * i + 1] = (i & 1) ? 0x55 : 0xAA;
    CGdiBitmap pattern = CGdiBitmap::MonochromeFromBits(8, 8, rows, sizeof(rows));
    CGdiBrush halftone = CGdiBrush::MakePattern(pattern);

    CGdiBitmap window = Patterned(40, 30);
    CDC wdc(&window);
    wdc.SelectBrush(&halftone);
    wdc.PatBlt(7, 5, 20, 13, PATINVERT);

    // The same drawing into a buffer whose device origin is window (6, 4).
    CGdiBitmap buffer(34, 26, 32);
    // The buffer first receives the window's own pixels, shifted by (6, 4), because the result of
    // an XOR depends on what was there before.
    for (int32_t y = 0; y < 26; ++y)
        for (int32_t x = 0; x < 34; ++x)
            buffer.SetPixel(x, y, Patterned(40, 30).Pixel(x + 6, y + 4));
    CDC bdc(&buffer);
    // Logical (7, 5) now lands on buffer pixel (1, 1), which stands for window pixel (7, 5). Both
    // offsets are even, so the checkerboard keeps its phase; an odd offset in just one direction
    // could swap its black and white cells.
    bdc.SetViewportOrg(-6, -4);
    bdc.SelectBrush(&halftone);
    bdc.PatBlt(7, 5, 20, 13, PATINVERT);

    for (int32_t y = 0; y < 26; ++y)
        for (int32_t x = 0; x < 34; ++x)
            ASSERT_EQ(buffer.Pixel(x, y), window.Pixel(x + 6, y + 4)) << x << "," << y;
    // And the pattern really alternates: half the pixels of the area changed.
    CGdiBitmap original = Patterned(40, 30);
    int changed = 0;
    for (int32_t y = 5; y < 18; ++y)
        for (int32_t x = 7; x < 27; ++x)
            changed += window.Pixel(x, y) != original.Pixel(x, y);
    // White cells of the pattern invert the pixel and black ones leave it. The area has 20 x 13 =
    // 260 pixels, and half of them is 130.
    EXPECT_EQ(changed, 130);
}

TEST(DeviceContext, FocusRectInvertsEveryOtherPixelAndTwiceRestores)
{
    CGdiBitmap surface = Patterned(30, 30);
    CDC dc(&surface);
    IntRect r{4, 6, 20, 17};
    dc.DrawFocusRect(r);
    CGdiBitmap original = Patterned(30, 30);
    int changed = 0;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            // The right and bottom edges are excluded, so the border runs along columns 4 and 19
            // and rows 6 and 16.
            bool border = (x == 4 || x == 19 || y == 6 || y == 16) && x >= 4 && x <= 19 && y >= 6 && y <= 16;
            // Which pixels flip depends on the parity of x + y, not on the distance along the
            // border.
            bool flips = border && ((x + y) & 1) == 0;
            uint32_t expected = flips ? (~original.Pixel(x, y) & 0xFFFFFF) : original.Pixel(x, y);
            ASSERT_EQ(surface.Pixel(x, y), expected) << x << "," << y;
            changed += flips;
        }
    }
    // The border is 16 wide and 11 high, 2 x 16 + 2 x 11 - 4 = 50 pixels, and every other one
    // flips.
    EXPECT_EQ(changed, 25);
    dc.DrawFocusRect(r);
    EXPECT_TRUE(SamePixels(surface, original));
}

TEST(DeviceContext, DottedPenFillsGapsInOpaqueMode)
{
    CGdiPen dotted{PS_DOT, 0, RGB(255, 0, 0)};
    for (int mode : {OPAQUE, TRANSPARENT}) {
        CGdiBitmap surface(30, 3, 32);
        CDC dc(&surface);
        dc.SelectPen(&dotted);
        dc.SetBkMode(mode);
        dc.SetBkColor(RGB(0, 0, 255));
        dc.MoveTo(0, 1);
        dc.LineTo(24, 1);
        for (int32_t x = 0; x < 30; ++x) {
            // Dots are 3 pixels on and 3 off: 0 to 2 are red, 3 to 5 are a gap, and so on up to
            // 23. The gap takes the background colour in opaque mode and keeps the surface's white
            // in transparent mode.
            COLORREF expected = x >= 24 ? kWhite : ((x / 3) % 2 == 0 ? RGB(255, 0, 0)
                                                                     : (mode == OPAQUE ? RGB(0, 0, 255) : kWhite));
            EXPECT_EQ(surface.GetPixelColor(x, 1), expected) << x << " mode " << mode;
        }
    }
    // Dashes: 18 on, 6 off.
    CGdiPen dashed{PS_DASH, 0, kBlack};
    CGdiBitmap surface(60, 1, 32);
    CDC dc(&surface);
    dc.SelectPen(&dashed);
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 0);
    dc.LineTo(60, 0);
    // The period is 24 pixels, so 0 to 17 are black and 18 to 23 white; the third dash, from 48,
    // is cut off by the end of the line.
    for (int32_t x = 0; x < 60; ++x)
        EXPECT_EQ(surface.GetPixelColor(x, 0), (x % 24) < 18 ? kBlack : kWhite) << x;
}

TEST(DeviceContext, RestoreDcRestoresEverySetting)
{
    CGdiBitmap surface(40, 40, 32);
    CDC dc(&surface);
    CGdiPen red{PS_SOLID, 0, RGB(255, 0, 0)};
    CGdiBrush green = CGdiBrush::MakeSolid(RGB(0, 255, 0));
    CGdiFont font = CGdiFont::FromPointSize(90, "DejaVu Sans");
    dc.SelectPen(&red);
    dc.SelectBrush(&green);
    dc.SelectFont(&font);
    dc.SetROP2(R2_NOTXORPEN);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(RGB(1, 2, 3));
    dc.SetTextColor(RGB(4, 5, 6));
    dc.SetViewportOrg(3, 4);
    dc.IntersectClipRect(0, 0, 10, 10);
    // The first save is level 1, and that number is what leads back here later, whatever is saved
    // in between.
    int level = dc.SaveDC();
    EXPECT_EQ(level, 1);

    // Each setting made above gets a different value, so one that RestoreDC() forgets cannot pass
    // unnoticed.
    dc.SelectPen(GetStockPen(WHITE_PEN));
    dc.SelectBrush(GetStockBrush(NULL_BRUSH));
    dc.SelectFont(GetStockFont(SYSTEM_FONT));
    dc.SetROP2(R2_COPYPEN);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kWhite);
    dc.SetTextColor(kBlack);
    dc.SetViewportOrg(-8, -8);
    dc.SelectClipRect(nullptr);
    dc.SaveDC();
    dc.SetROP2(R2_BLACK);

    // -1 goes back by one save, to the state just before R2_BLACK was set. The older save remains
    // for the call with its level.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_TRUE(dc.RestoreDC(level));
    // The very same objects are selected again, compared by address. The context refers to pens,
    // brushes and fonts instead of copying them, so they have to outlive their selection.
    EXPECT_EQ(dc.GetPen(), &red);
    EXPECT_EQ(dc.GetBrush(), &green);
    EXPECT_EQ(dc.GetFont(), &font);
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetTextColor(), RGB(4, 5, 6));
    EXPECT_EQ(dc.GetViewportOrg(), IntPoint(3, 4));
    // The box is reported relative to the viewport origin, so it reads 0 to 10 again only if clip
    // and origin are both restored.
    EXPECT_EQ(dc.GetClipBox(), (IntRect{0, 0, 10, 10}));
    // Both saves are used up, and a restore with nothing saved reports failure.
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(DeviceContext, ClipAndViewportOrigin)
{
    CGdiBitmap surface(30, 30, 32);
    CDC dc(&surface);
    dc.SetViewportOrg(10, 10);
    // The clip is given in logical coordinates and lands on device pixels 10 to 14.
    dc.IntersectClipRect(0, 0, 5, 5);
    // This rectangle shares just the pixel (4, 4) with the clip. The next one begins at 5, the
    // excluded edge, and so is not visible.
    EXPECT_TRUE(dc.RectVisible(IntRect{4, 4, 8, 8}));
    EXPECT_FALSE(dc.RectVisible(IntRect{5, 5, 8, 8}));
    dc.SelectBrush(GetStockBrush(BLACK_BRUSH));
    // The fill reaches far beyond the surface on all sides; the clip cuts it to 5 x 5 = 25 pixels.
    dc.PatBlt(-20, -20, 100, 100, PATCOPY);
    std::vector<IntPoint> ink = Inked(surface);
    ASSERT_EQ(ink.size(), 25u);
    EXPECT_EQ(ink.front(), IntPoint(10, 10));
    EXPECT_EQ(ink.back(), IntPoint(14, 14));
}

TEST(DeviceContext, MonochromeBitmapLayout)
{
    CGdiBitmap mono(17, 3, 1);
    // 17 pixels need three bytes, rounded up to an even number gives four, and three rows make 12.
    EXPECT_EQ(mono.Stride(), 4);
    ASSERT_EQ(mono.Bits().size(), 12u);
    CDC dc;
    dc.SelectBitmap(&mono);
    dc.PatBlt(0, 0, 17, 3, WHITENESS);
    dc.SetPixel(0, 0, kBlack);
    dc.SetPixel(16, 2, kBlack);
    dc.SetPixel(9, 1, kBlack);
    // Ink is 0; the padding bits after pixel 16 stay as they were made (0).
    const std::vector<uint8_t> expected = {0x7F, 0xFF, 0x80, 0x00,   // row 0: pixel 0
                                           0xFF, 0xBF, 0x80, 0x00,   // row 1: pixel 9
                                           0xFF, 0xFF, 0x00, 0x00};  // row 2: pixel 16
    // The leftmost pixel is the highest bit of a byte. Ink at pixel 0 turns 0xFF into 0x7F, pixel
    // 9 is the second bit of the second byte and gives 0xBF, and pixel 16 is the top bit of the
    // third byte, turning 0x80 into 0x00.
    EXPECT_EQ(mono.GetBitmapBits(), expected);
    EXPECT_EQ(CGdiBitmap::MonochromeStride(10), 2);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 1);
}

// A 5 x 5 marker: a ring of ink with a white centre.
CGdiBitmap Marker()
{
    CGdiBitmap mono(5, 5, 1);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            mono.SetPixel(x, y, (x == 0 || x == 4 || y == 0 || y == 4) ? 0 : 0xFFFFFF);
    return mono;
}

TEST(DeviceContext, MonochromeCellBlitWithDsxnTwiceRestores)
{
    CGdiBitmap cell = Marker();
    CGdiBitmap surface = Patterned(12, 12);
    CGdiBitmap original = Patterned(12, 12);
    CDC dc(&surface);
    // A monochrome source takes these colours: ink becomes black and the rest white. The operation
    // stores NOT (destination XOR source), so black inverts the destination and white keeps it,
    // which is why only the ring changes.
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
    CDC memory;
    memory.SelectBitmap(&cell);
    dc.BitBlt(3, 4, 5, 5, memory, 0, 0, ROP_DSXN);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            bool ring = x >= 3 && x <= 7 && y >= 4 && y <= 8 && (x == 3 || x == 7 || y == 4 || y == 8);
            uint32_t expected = ring ? (~original.Pixel(x, y) & 0xFFFFFF) : original.Pixel(x, y);
            ASSERT_EQ(surface.Pixel(x, y), expected) << x << "," << y;
        }
    }
    dc.BitBlt(3, 4, 5, 5, memory, 0, 0, ROP_DSXN);
    EXPECT_TRUE(SamePixels(surface, original));
}

TEST(DeviceContext, MaskThenImageDrawsAMarker)
{
    // Mask: 0 where the marker is, 1 around it. Image: the marker's colours
    // where it is, black around it.
    CGdiBitmap mask(3, 3, 1), image(3, 3, 32);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            bool in = x == 1 || y == 1;
            mask.SetPixel(x, y, in ? 0 : 0xFFFFFF);
            // SetPixel() takes a stored pixel value, in which red and blue are the other way round
            // than in a COLORREF; hence the conversion.
            image.SetPixel(x, y, in ? ColorToPixel(RGB(255, 0, 0)) : 0);
        }
    }
    CGdiBitmap surface(5, 5, 32);
    CDC dc(&surface);
    dc.FillSolidRect(IntRect{0, 0, 5, 5}, RGB(0, 0, 200));
    // With these colours the mask is black on the marker and white around it. SRCAND then clears
    // the marker's pixels and keeps the rest, and SRCPAINT adds the image to the cleared ones.
    // Without the first step, red over (0, 0, 200) would come out as (255, 0, 200).
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
    CDC memory;
    memory.SelectBitmap(&mask);
    dc.BitBlt(1, 1, 3, 3, memory, 0, 0, SRCAND);
    memory.SelectBitmap(&image);
    dc.BitBlt(1, 1, 3, 3, memory, 0, 0, SRCPAINT);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            // The 3 x 3 cross is blitted to (1, 1), so its arms lie on column 2 and row 2.
            bool in = (x == 2 && y >= 1 && y <= 3) || (y == 2 && x >= 1 && x <= 3);
            EXPECT_EQ(surface.GetPixelColor(x, y), in ? RGB(255, 0, 0) : RGB(0, 0, 200)) << x << "," << y;
        }
    }
}

TEST(DeviceContext, MonochromeBlitTakesTextAndBackgroundColours)
{
    CGdiBitmap cell = Marker();
    CGdiBitmap surface(5, 5, 32);
    CDC dc(&surface);
    dc.SetTextColor(RGB(10, 20, 30));
    dc.SetBkColor(RGB(200, 100, 50));
    CDC memory;
    memory.SelectBitmap(&cell);
    dc.BitBlt(0, 0, 5, 5, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(surface.GetPixelColor(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(surface.GetPixelColor(2, 2), RGB(200, 100, 50));
    // Colour to monochrome: the source's background colour becomes white.
    CGdiBitmap back(5, 5, 1);
    CDC monoDc;
    monoDc.SelectBitmap(&back);
    CDC colourDc(&surface);
    // It is the source context whose background colour decides. Pixels of exactly this colour
    // become white and others black, so the ring's (10, 20, 30) turns back into ink.
    colourDc.SetBkColor(RGB(200, 100, 50));
    monoDc.BitBlt(0, 0, 5, 5, colourDc, 0, 0, SRCCOPY);
    EXPECT_EQ(back.GetPixelColor(0, 0), kBlack);
    EXPECT_EQ(back.GetPixelColor(2, 2), kWhite);
}

TEST(DeviceContext, StretchBlackOnWhiteKeepsInkWhenShrinking)
{
    CGdiBitmap source(4, 4, 1);
    CDC sdc;
    sdc.SelectBitmap(&source);
    sdc.PatBlt(0, 0, 4, 4, WHITENESS);
    sdc.SetPixel(1, 1, kBlack);  // one ink pixel in the top left quarter
    CGdiBitmap target(2, 2, 32);
    CDC dc(&target);
    // Each target pixel stands for a 2 x 2 block of the source. In the default mode the block is
    // combined so that black wins, and one ink pixel of four is enough to keep it.
    dc.StretchBlt(0, 0, 2, 2, sdc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(target.GetPixelColor(0, 0), kBlack);
    EXPECT_EQ(target.GetPixelColor(1, 1), kWhite);
    dc.SetStretchBltMode(COLORONCOLOR);
    // This mode drops rows and columns instead of combining them, and the ink at (1, 1) is among
    // those dropped.
    dc.StretchBlt(0, 0, 2, 2, sdc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(target.GetPixelColor(0, 0), kWhite);
}

TEST(Region, WindingRingDependsOnInnerDirection)
{
    // Outer square clockwise on screen; the inner one the same way or reversed.
    const IntPoint same[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    const IntPoint reversed[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {5, 15}, {15, 15}, {15, 5}};
    // Splits the flat list of points into two polygons of four corners each.
    const int32_t counts[] = {4, 4};
    // Around (10, 10) two squares in the same direction wind twice, which is not zero and so is
    // inside. Reversed, the turns cancel to 0 and leave a hole. ALTERNATE counts crossings only,
    // so an even number means a hole in either direction.
    CGdiRegion a = CGdiRegion::FromPolyPolygon(same, counts, 2, WINDING);
    CGdiRegion b = CGdiRegion::FromPolyPolygon(reversed, counts, 2, WINDING);
    CGdiRegion c = CGdiRegion::FromPolyPolygon(same, counts, 2, ALTERNATE);
    EXPECT_TRUE(a.PtInRegion(10, 10));
    EXPECT_FALSE(b.PtInRegion(10, 10));
    EXPECT_FALSE(c.PtInRegion(10, 10));
    for (const CGdiRegion* r : {&a, &b, &c}) {
        EXPECT_TRUE(r->PtInRegion(2, 2));
        // Regions leave out their right and bottom edges as well: 19 is the last column and row
        // inside.
        EXPECT_TRUE(r->PtInRegion(19, 19));
        EXPECT_FALSE(r->PtInRegion(20, 20));
        EXPECT_FALSE(r->PtInRegion(-1, 3));
    }
}

TEST(DeviceContext, TextIsDrawnAndMeasured)
{
    CGdiBitmap surface(100, 30, 32);
    CDC dc(&surface);
    CGdiFont font = CGdiFont::FromPointSize(90, "DejaVu Sans");
    dc.SelectFont(&font);
    dc.SetBkMode(TRANSPARENT);
    IntRect rect{0, 0, 100, 30};
    dc.DrawText("Morvane", rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    EXPECT_FALSE(Inked(surface).empty());
    IntPoint extent = dc.GetTextExtent("Morvane");
    // The limits are loose because the exact size depends on the fonts installed.
    EXPECT_GT(extent.x, 20);
    EXPECT_GT(extent.y, 5);
    IntRect calc{0, 0, 0, 0};
    // With DT_CALCRECT the text is measured and not drawn, and the rectangle, empty before,
    // receives the size.
    dc.DrawText("Morvane", calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, extent.x);
}

// A bitmap of two image pixels per pixel whose every image pixel differs
// from its neighbours.
CGdiBitmap ScaledPatterned(int32_t w, int32_t h)
{
    CGdiBitmap b(w, h, 32, 2);
    // The loops run over image pixels, so the four that make up one pixel differ among themselves
    // and lost detail can be seen.
    for (int32_t y = 0; y < 2 * h; ++y)
        for (int32_t x = 0; x < 2 * w; ++x)
            b.SetImagePixel(x, y, static_cast<uint32_t>((x * 37 + y * 101) * 2654435761u) & 0xFFFFFF);
    return b;
}

// Compares the full images, since Pixel() works in whole pixels and cannot tell the four image
// pixels of one apart.
bool SameImagePixels(const CGdiBitmap& a, const CGdiBitmap& b) { return a.Image() == b.Image(); }

TEST(ScaledBitmap, FiguresLinesAndFillsCoverTheSamePixelsAsUnscaled)
{
    CGdiBitmap plain(40, 40, 32), scaled(40, 40, 32, 2);
    // The image doubles to 80 x 80, while Width() and the drawing coordinates stay at 40.
    ASSERT_EQ(scaled.Image().width(), 80);
    ASSERT_EQ(scaled.Image().height(), 80);
    EXPECT_EQ(scaled.Width(), 40);
    const IntPoint star[] = {{10, 2}, {14, 30}, {2, 12}, {30, 12}, {6, 30}};
    for (CGdiBitmap* b : {&plain, &scaled}) {
        CDC dc(b);
        CGdiPen pen{PS_DOT, 0, RGB(200, 30, 90)};
        CGdiBrush brush = CGdiBrush::MakeHatch(HS_DIAGCROSS, RGB(10, 200, 120));
        dc.SelectPen(&pen);
        dc.SelectBrush(&brush);
        dc.SetViewportOrg(1, 2);
        dc.Polygon(star, 5);
        dc.Ellipse(18, 20, 37, 33);
        dc.FillSolidRect(IntRect{30, 1, 36, 9}, RGB(1, 2, 3));
        dc.SetPixel(38, 37, RGB(9, 9, 9));
    }
    EXPECT_TRUE(SamePixels(plain, scaled));
    int32_t split = 0;
    // Each image pixel must equal the pixel it belongs to, for example (79, 79) the pixel (39,
    // 39). No edge, dot or hatch line may therefore run through the middle of a square.
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 80; ++x)
            split += scaled.ImagePixel(x, y) != scaled.Pixel(x / 2, y / 2);
    EXPECT_EQ(split, 0);
}

TEST(ScaledBitmap, XorAndInversionWorkOnEachImagePixel)
{
    const IntPoint star[] = {{10, 2}, {14, 30}, {2, 12}, {30, 12}, {6, 30}};
    using Draw = std::function<void(CDC&)>;
    // Each entry undoes itself when run twice on the same context, so an entry must not leave
    // settings behind that change its second run.
    const Draw draws[] = {
        [&](CDC& dc) {
            CGdiPen pen{PS_SOLID, 0, RGB(200, 30, 90)};
            dc.SelectPen(&pen);
            dc.SelectBrush(GetStockBrush(NULL_BRUSH));
            dc.SetROP2(R2_XORPEN);
            dc.Polygon(star, 5);
            dc.MoveTo(0, 39);
            dc.LineTo(39, 0);
            // The pen is local to this function and the context only refers to it, so a stock pen
            // takes its place before it goes away.
            dc.SelectPen(GetStockPen(BLACK_PEN));
        },
        [](CDC& dc) { dc.InvertRect(IntRect{3, 4, 31, 27}); },
        [](CDC& dc) { dc.DrawFocusRect(IntRect{3, 4, 31, 27}); },
        [](CDC& dc) { dc.PatBlt(5, 5, 20, 9, DSTINVERT); },
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        CGdiBitmap surface = ScaledPatterned(40, 40);
        const CGdiBitmap before = ScaledPatterned(40, 40);
        CDC dc(&surface);
        draws[i](dc);
        EXPECT_FALSE(SameImagePixels(surface, before)) << i;
        draws[i](dc);
        EXPECT_TRUE(SameImagePixels(surface, before)) << i;
    }
    // An inverted square keeps the detail it had.
    CGdiBitmap surface = ScaledPatterned(10, 10);
    CDC dc(&surface);
    dc.InvertRect(IntRect{2, 2, 5, 5});
    const CGdiBitmap before = ScaledPatterned(10, 10);
    // Pixels 2 to 4 are image pixels 4 to 9. Each must be the complement of its own old value, not
    // of one value for the whole square.
    for (int32_t y = 4; y < 10; ++y)
        for (int32_t x = 4; x < 10; ++x)
            EXPECT_EQ(surface.ImagePixel(x, y), ~before.ImagePixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(ScaledBitmap, BlitsCopyImagePixelsAndEnlargeUnscaledSources)
{
    const CGdiBitmap source = ScaledPatterned(20, 20);
    CDC sourceDc;
    // Selecting needs a bitmap that is not const, so this twin is blitted from while the const one
    // supplies the expected values.
    CGdiBitmap sourceCopy = ScaledPatterned(20, 20);
    sourceDc.SelectBitmap(&sourceCopy);
    for (RasterOp rop : {SRCCOPY, SRCINVERT}) {
        CGdiBitmap target(30, 30, 32, 2);
        CDC dc(&target);
        // In image pixels this copies 20 x 16 from (6, 4) to (8, 12), twice each number given
        // here.
        dc.BitBlt(4, 6, 10, 8, sourceDc, 3, 2, rop);
        // The target starts white, and white XOR source is the source's complement, which is what
        // SRCINVERT has to give.
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x)
                EXPECT_EQ(target.ImagePixel(8 + x, 12 + y),
                          rop == SRCCOPY ? source.ImagePixel(6 + x, 4 + y) : ~source.ImagePixel(6 + x, 4 + y) & 0xFFFFFF)
                    << rop << " " << x << "," << y;
        // Image columns 8 to 27 are written, so the columns on either side, 7 and 28, must still
        // be white.
        EXPECT_EQ(target.ImagePixel(7, 12), 0xFFFFFFu);
        EXPECT_EQ(target.ImagePixel(28, 12), 0xFFFFFFu);
    }
    // The context was declared before the bitmap and is destroyed after it, so it lets go of the
    // bitmap here.
    sourceDc.SelectBitmap(nullptr);
    // Unscaled colour and monochrome sources: each pixel becomes a square.
    CGdiBitmap plain = Patterned(8, 8);
    // Each row is one byte of pixels followed by one of padding.
    const uint8_t rows[] = {0xA5, 0, 0x5A, 0, 0xF0, 0, 0x0F, 0};
    CGdiBitmap mono = CGdiBitmap::MonochromeFromBits(8, 4, rows, sizeof(rows));
    for (CGdiBitmap* from : {&plain, &mono}) {
        CDC memory;
        memory.SelectBitmap(from);
        CGdiBitmap target(10, 10, 32, 2);
        CDC dc(&target);
        dc.SetTextColor(RGB(10, 20, 30));
        dc.SetBkColor(RGB(200, 210, 220));
        dc.BitBlt(1, 1, 8, 4, memory, 0, 0, SRCCOPY);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // Set bits take the background colour, (200, 210, 220) or 0xC8D2DC as a stored
                // pixel, and clear bits take the text colour, 0x0A141E.
                const uint32_t expected = from->IsMonochrome()
                                              ? (from->Pixel(x, y) != 0 ? 0xC8D2DCu : 0x0A141Eu)
                                              : from->Pixel(x, y);
                // k counts the four image pixels of a square, k % 2 being the column and k / 2 the
                // row. Source pixel (0, 0) lands on pixel (1, 1), so on image pixels (2, 2), (3,
                // 2), (2, 3) and (3, 3).
                for (int32_t k = 0; k < 4; ++k)
                    EXPECT_EQ(target.ImagePixel(2 * (x + 1) + k % 2, 2 * (y + 1) + k / 2), expected) << x << "," << y;
            }
        memory.SelectBitmap(nullptr);
    }
}

TEST(ScaledBitmap, TextIsDrawnAtTheImageResolution)
{
    CGdiBitmap plain(100, 30, 32), scaled(100, 30, 32, 2);
    for (CGdiBitmap* b : {&plain, &scaled}) {
        CDC dc(b);
        CGdiFont font = CGdiFont::FromPointSize(90, "DejaVu Sans");
        dc.SelectFont(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(4, 4, "0000 Morvane");
    }
    // The ink lies where it lies unscaled; within it, squares of image pixels
    // that are not one colour show detail finer than a pixel.
    int32_t mixed = 0, inkPlain = 0, inkScaled = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const uint32_t p = scaled.ImagePixel(2 * x, 2 * y);
            // Counts the squares whose four image pixels are not all alike. Text drawn small and
            // then enlarged would give none.
            mixed += p != scaled.ImagePixel(2 * x + 1, 2 * y) || p != scaled.ImagePixel(2 * x, 2 * y + 1) ||
                     p != scaled.ImagePixel(2 * x + 1, 2 * y + 1);
            // Both counts look for ink outside the area where the text belongs, left of column 4,
            // above row 2 or below row 24, and have to stay 0.
            inkPlain += plain.Pixel(x, y) != 0xFFFFFF && (x < 4 || y < 2 || y > 24);
            inkScaled += scaled.Pixel(x, y) != 0xFFFFFF && (x < 4 || y < 2 || y > 24);
        }
    EXPECT_GT(mixed, 20);
    EXPECT_EQ(inkPlain, 0);
    EXPECT_EQ(inkScaled, 0);
    EXPECT_FALSE(Inked(plain).empty());
}

TEST(AnsiText, BytesSurviveTheRoundTrip)
{
    std::string bytes;
    // All byte values but zero, including the few to which Windows-1252 assigns no character; they
    // must come back unchanged too.
    for (int b = 1; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    EXPECT_EQ(QStringToAnsi(AnsiToQString(bytes)), bytes);
    // Byte 0x85 is the ellipsis in Windows-1252, whereas Latin-1 would make it a control
    // character.
    EXPECT_EQ(AnsiToQString("\xE9\x85").at(1).unicode(), 0x2026);
    // A character with no byte of its own turns into a question mark, so the round trip holds only
    // when it starts from bytes.
    EXPECT_EQ(QStringToAnsi(QString(QChar(0x4E00))), "?");
}

}  // namespace
}  // namespace morvane
