// The drawing context: numbers, arrows, curve culling, the off-screen buffer,
// and the shared resources it draws with.

#include <gtest/gtest.h>

#include <vector>

#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {
namespace {

// Draws through a CDrawContext onto small in-memory bitmaps and checks the resulting pixels, the
// current point and the segment count. The fixture publishes its resource set through the global
// g_GdiResources for the length of one test, because digits and scene pens are fetched from there.
// A context needs a target before it draws: either AttachDC, or a paint record followed by
// BeginOffscreen, with EndOffscreen to bring the buffer back to the window. The last test checks
// the resource set by itself.
class DrawContextTest : public testing::Test {
protected:
    void SetUp() override { g_GdiResources = &m_resources; }
    void TearDown() override { g_GdiResources = nullptr; }
    CGdiResourceSet m_resources;
};

// Anything but white counts as ink, which relies on a new bitmap starting out white.
bool Inked(const CGdiBitmap& b, int32_t x, int32_t y) { return b.GetPixelColor(x, y) != 0xFFFFFF; }

TEST_F(DrawContextTest, NumberDrawsItsDigitsEndingAtX)
{
    CGdiBitmap surface(40, 10, 32);
    CDC dc(&surface);
    CDrawContext context;
    context.AttachDC(&dc);
    context.SetTextColors(0x000000, 0xFFFFFF);
    // Returns the number of characters, the minus sign included. Each takes 5 pixels, so the three
    // start at 30 - 3 * 5 = 15.
    EXPECT_EQ(context.DrawNumber(30, 2, -12, 1, SRCCOPY), 3);
    const CGdiBitmap& digits = *m_resources.Bitmap(GDI_BMP_DIGITS);
    // Cell 10 of the digit bitmap holds the minus sign; cells 0 to 9 hold the digits.
    const int cells[3] = {10, 1, 2};
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            bool expected = false;
            int32_t k = (x - 15) / 5, cx = (x - 15) % 5;
            // Cells are 4 wide with one blank column between characters. For x = 22, k is 1 and cx
            // is 2, so column 1 * 4 + 2 = 6 of the digit bitmap is compared. The range test comes
            // first because k is meaningless outside 15 to 29.
            if (x >= 15 && x < 30 && cx < 4 && y >= 2 && y < 7)
                expected = digits.Pixel(cells[k] * 4 + cx, y - 2) == 0;
            ASSERT_EQ(Inked(surface, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(DrawContextTest, ShortArrowDrawsNothing)
{
    CGdiBitmap surface(20, 20, 32);
    CDC dc(&surface);
    CDrawContext context;
    context.AttachDC(&dc);
    context.MoveTo(5, 5);
    // One pixel is too short for an arrow: the current point must stay put, so the next call still
    // starts from (5, 5).
    context.ArrowLineTo(6, 5, 8);
    EXPECT_EQ(context.CurrentPoint(), IntPoint(5, 5));
    EXPECT_EQ(context.SegmentCount(), 0);
    context.ArrowLineTo(15, 5, 8);
    EXPECT_EQ(context.CurrentPoint(), IntPoint(15, 5));
    EXPECT_EQ(context.SegmentCount(), 3);  // the line and the two strokes of the head
    EXPECT_TRUE(Inked(surface, 10, 5));
    // The head is 8 long: 8 * cos 15 is about 7.7 and 8 * sin 15 about 2.1, so from the tip (15,
    // 5) the outer ends fall near (7, 3) and (7, 7).
    EXPECT_TRUE(Inked(surface, 7, 3));  // the strokes start 15 degrees off the line
    EXPECT_TRUE(Inked(surface, 7, 7));
}

TEST_F(DrawContextTest, CurveOutsideTheClipCountsButDrawsNothing)
{
    CGdiBitmap surface(50, 50, 32);
    CDC dc(&surface);
    dc.IntersectClipRect(0, 0, 20, 20);
    CDrawContext context;
    context.AttachDC(&dc);
    context.BeginContour(40, 40);
    context.MoveTo(40, 40);
    context.CurveTo(45, 35, 48, 45, 44, 48);
    // A culled curve still adds a fixed 3 to the count and moves the current point, so whatever
    // follows starts from the right place.
    EXPECT_EQ(context.SegmentCount(), 3);
    EXPECT_EQ(context.CurrentPoint(), IntPoint(44, 48));
    context.QuadTo(47, 31, 40, 32);
    EXPECT_EQ(context.SegmentCount(), 6);
    dc.SelectClipRect(nullptr);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 50; ++x)
            ASSERT_FALSE(Inked(surface, x, y));
    // Visible, the same curve is drawn through its flattened points.
    context.MoveTo(5, 5);
    context.CurveTo(10, 0, 15, 20, 19, 5);
    // The count runs on from the 6 of the two culled curves, so this asks for at least three more
    // from the visible one.
    EXPECT_GT(context.SegmentCount(), 8);
    EXPECT_TRUE(Inked(surface, 5, 5));
}

// Draws a little scene in window coordinates.
void Scene(CDrawContext& context)
{
    context.SelectPen(g_GdiResources->Pen(GDI_PEN_RED));
    context.MoveTo(0, 0);
    context.LineTo(39, 29);
    context.SelectPen(g_GdiResources->Pen(GDI_PEN_HINT));
    context.DrawHorizontalLine(0, 40, 11);
    // PATINVERT inverts what is already there, so the result depends on the background and on the
    // lines drawn before it.
    context.PatternVerticalLine(0, 30, 13, PATINVERT);
    context.DrawMarker(20, 20, 2);
    context.DrawNumber(35, 3, 47, 1, SRCCOPY);
}

TEST_F(DrawContextTest, OffscreenBufferEqualsDirectDrawing)
{
    IntRect paintRect{7, 5, 33, 27};
    CGdiBitmap buffered(40, 30, 32), direct(40, 30, 32);
    // Both surfaces start with the same uneven pattern, so a pixel touched outside the painted
    // area shows up as a difference.
    for (CGdiBitmap* b : {&buffered, &direct})
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                b->SetPixel(x, y, static_cast<uint32_t>(x * 5 + y * 700));
    {
        CDC paintDc(&buffered);
        CDrawContext context;
        context.paint = PaintRecord{&paintDc, paintRect};
        context.BeginOffscreen();
        ASSERT_TRUE(CDrawContext::OffscreenActive());
        // The buffer is widened to even coordinates: left 7 becomes 6, top 5 becomes 4, right 33
        // becomes 34 and bottom 27 becomes 28.
        EXPECT_EQ(CDrawContext::OffscreenRect(), (IntRect{6, 4, 34, 28}));
        Scene(context);
        context.EndOffscreen();
        EXPECT_FALSE(CDrawContext::OffscreenActive());
    }
    {
        // The same drawing straight onto the window, clipped to what the
        // buffer covers (from the even origin to the paint rectangle's end).
        CDC dc(&direct);
        // The right and bottom ends are those of the paint rectangle, not the buffer's 34 and 28:
        // the extra column and row are not copied back.
        IntRect covered{6, 4, 33, 27};
        dc.SelectClipRect(&covered);
        // Stands in for the buffer's white background; 27 by 23 is 33 - 6 by 27 - 4.
        dc.PatBlt(6, 4, 27, 23, WHITENESS);
        CDrawContext context;
        context.AttachDC(&dc);
        context.SetBkMode(TRANSPARENT);
        Scene(context);
    }
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(buffered.Pixel(x, y), direct.Pixel(x, y)) << x << "," << y;
}

TEST_F(DrawContextTest, FailedBufferPaintsDirectly)
{
    CGdiBitmap surface(40, 30, 32);
    // Starts from black so that the clearing to white can be seen.
    surface.Image().fill(0xFF000000u);
    CDC paintDc(&surface);
    CDrawContext context;
    // A paint rectangle far larger than any buffer the program makes.
    context.paint = PaintRecord{&paintDc, IntRect{0, 0, 30000, 30000}};
    context.BeginOffscreen();
    EXPECT_FALSE(CDrawContext::OffscreenActive());
    // With no buffer, the context draws on the paint DC itself, and callers can keep the same
    // Begin, draw, End sequence.
    EXPECT_EQ(context.DC(), &paintDc);
    EXPECT_EQ(surface.GetPixelColor(10, 10), 0xFFFFFFu);  // cleared to white
    context.SelectPen(GetStockPen(BLACK_PEN));
    context.MoveTo(0, 3);
    context.LineTo(10, 3);
    context.EndOffscreen();
    EXPECT_EQ(surface.GetPixelColor(5, 3), 0u);
}

TEST_F(DrawContextTest, CloseContourAndNodeCircle)
{
    CGdiBitmap surface(30, 30, 32);
    CDC dc(&surface);
    CDrawContext context;
    context.AttachDC(&dc);
    context.BeginContour(2, 2);
    context.MoveTo(2, 2);
    context.LineTo(20, 2);
    context.CloseContour(true, false, -1);  // one segment: nothing
    EXPECT_EQ(context.CurrentPoint(), IntPoint(20, 2));
    context.LineTo(20, 20);
    // With two segments drawn, closing adds the diagonal from (20, 20) back to (2, 2), which
    // passes through (11, 11).
    context.CloseContour(false, false, -1);
    EXPECT_EQ(context.CurrentPoint(), IntPoint(2, 2));
    EXPECT_TRUE(Inked(surface, 11, 11));
    CGdiBitmap before(30, 30, 32);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x)
            before.SetPixel(x, y, surface.Pixel(x, y));
    context.DrawNodeCircle(15, 15, 4);
    EXPECT_NE(surface.Pixel(15, 15), before.Pixel(15, 15));
    // Drawing the circle twice must restore every pixel, so it can be erased without a repaint.
    context.DrawNodeCircle(15, 15, 4);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(surface.Pixel(x, y), before.Pixel(x, y));
}

TEST_F(DrawContextTest, DirectionMarksDrawOnlyTheHead)
{
    CGdiBitmap surface(40, 40, 32);
    CDC dc(&surface);
    CDrawContext context;
    context.AttachDC(&dc);
    context.MoveTo(5, 20);
    context.DirectionMarkLine(6, 20, 8, false);  // shorter than 2: nothing
    EXPECT_EQ(context.CurrentPoint(), IntPoint(5, 20));
    context.DirectionMarkLine(35, 20, 8, false);
    EXPECT_EQ(context.CurrentPoint(), IntPoint(35, 20));
    // The count includes the undrawn line as well as the two strokes of the head.
    EXPECT_EQ(context.SegmentCount(), 3);
    EXPECT_FALSE(Inked(surface, 8, 20));   // the line itself is not drawn
    // The head sits near the middle of the line, x = 20, not at its end; a range is accepted
    // because of rounding.
    EXPECT_TRUE(Inked(surface, 21, 20) || Inked(surface, 22, 20) || Inked(surface, 23, 20));
    context.DirectionMarkCurve(35, 30, 20, 35, 5, 35, 6, true);
    EXPECT_EQ(context.CurrentPoint(), IntPoint(5, 35));
    // The curve adds 5 to the 3 already counted.
    EXPECT_EQ(context.SegmentCount(), 8);
}

TEST_F(DrawContextTest, ResourceSlots)
{
    EXPECT_EQ(m_resources.PenCount(), 26);
    EXPECT_EQ(m_resources.BrushCount(), 11);
    EXPECT_EQ(m_resources.BitmapCount(), 10);
    EXPECT_EQ(m_resources.FontCount(), 3);
    // The guide pen and the cyan pen share a colour and differ only in style, so their slots can't
    // be swapped. A COLORREF has blue in the high byte, which makes 0xFFFF00 cyan.
    EXPECT_EQ(m_resources.Pen(GDI_PEN_FONTGUIDE)->style, PS_DOT);
    EXPECT_EQ(m_resources.Pen(GDI_PEN_FONTGUIDE)->color, 0xFFFF00u);
    EXPECT_EQ(m_resources.Pen(GDI_PEN_CYAN)->style, PS_SOLID);
    EXPECT_EQ(m_resources.Pen(GDI_PEN_CYAN)->color, 0xFFFF00u);
    // Valid slots are 0 to 25; one past the end gives null.
    EXPECT_EQ(m_resources.Pen(26), nullptr);
    EXPECT_EQ(m_resources.greyColour, 0x3F3F3Fu);
    EXPECT_EQ(m_resources.Brush(GDI_BRUSH_HATCH)->color, 0x3F3F3Fu);
    const CGdiBitmap* digits = m_resources.Bitmap(GDI_BMP_DIGITS);
    EXPECT_TRUE(digits->IsMonochrome());
    // Eleven cells of 4 pixels: ten digits and the minus sign, as the number test expects.
    EXPECT_EQ(digits->Width(), 44);
    EXPECT_EQ(digits->Height(), 5);
    const int32_t sizes[10][2] = {{70, 15}, {9, 3}, {89, 16}, {66, 8}, {44, 5},
                                  {14, 14}, {11, 11}, {16, 26}, {35, 7}, {48, 14}};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(m_resources.Bitmap(i)->Width(), sizes[i][0]) << i;
        EXPECT_EQ(m_resources.Bitmap(i)->Height(), sizes[i][1]) << i;
    }
    m_resources.OnSysColorChange();
    // Pens tied to a system colour are refreshed, while the hatch brush keeps its fixed grey.
    EXPECT_EQ(m_resources.Pen(GDI_PEN_FACE)->color, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(m_resources.Brush(GDI_BRUSH_HATCH)->color, 0x3F3F3Fu);
}

}  // namespace
}  // namespace morvane
