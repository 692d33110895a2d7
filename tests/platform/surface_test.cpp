// The retained surface of a window: painting the invalid area, drawing
// outside painting, scrolling.

#include <gtest/gtest.h>

#include <vector>

#include "platform/surface.h"

namespace morvane {
namespace {

// Checks that a window keeps its pixels between paints and repaints only what is invalid. The
// window used here records each paint rectangle and fills far beyond its edges with black, so the
// pixels that turn black show the clipping. The tests first update once to use up the initial
// invalid area, then change the surface, invalidate or scroll, and update again.
class RecordingWindow : public CSurfaceWindow {
public:
    std::vector<IntRect> painted;

protected:
    void OnPaint(CDC& dc, const IntRect& paintRect) override
    {
        painted.push_back(paintRect);
        dc.SelectBrush(GetStockBrush(BLACK_BRUSH));
        dc.PatBlt(0, 0, 1000, 1000, PATCOPY);
    }
};

TEST(SurfaceWindow, PaintsOnlyTheInvalidArea)
{
    RecordingWindow window;
    window.resize(40, 30);
    window.UpdateWindow();  // the first paint covers the new client area
    ASSERT_EQ(window.painted.size(), 1u);
    EXPECT_EQ(window.painted[0], (IntRect{0, 0, 40, 30}));
    // White makes the black of the next paint countable; part spans 5 columns and 6 rows, so 30
    // pixels.
    window.Surface().Image().fill(0xFFFFFFFFu);
    IntRect part{5, 6, 10, 12};
    window.InvalidateRect(&part);
    window.UpdateWindow();
    ASSERT_EQ(window.painted.size(), 2u);
    EXPECT_EQ(window.painted[1], part);
    int black = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            black += window.Surface().GetPixelColor(x, y) == 0;
    EXPECT_EQ(black, 5 * 6);
    window.UpdateWindow();  // nothing invalid: no paint
    EXPECT_EQ(window.painted.size(), 2u);
}

TEST(SurfaceWindow, ClientContextDrawsOnTheSurface)
{
    RecordingWindow window;
    window.resize(20, 20);
    window.UpdateWindow();
    {
        CClientDC dc(window);
        dc.SetROP2(R2_NOT);
        dc.MoveTo(0, 3);
        // Inverting turns black into white. The line leaves out its end point, so column 9 changes
        // and column 10 does not.
        dc.LineTo(10, 3);
    }
    EXPECT_EQ(window.Surface().GetPixelColor(9, 3), 0xFFFFFFu);
    EXPECT_EQ(window.Surface().GetPixelColor(10, 3), 0u);
}

TEST(SurfaceWindow, ScrollMovesPixelsAndInvalidatesTheStrip)
{
    RecordingWindow window;
    window.resize(20, 20);
    window.UpdateWindow();
    window.Surface().Image().fill(0xFFFFFFFFu);
    window.Surface().SetPixel(5, 5, 0x123456);
    window.ScrollWindow(3, 0);
    EXPECT_EQ(window.Surface().Pixel(8, 5), 0x123456u);
    window.UpdateWindow();
    ASSERT_EQ(window.painted.size(), 2u);
    // Moving 3 to the right uncovers columns 0 to 2. The black fill is clipped to them, so the
    // moved pixel survives.
    EXPECT_EQ(window.painted[1], (IntRect{0, 0, 3, 20}));
    EXPECT_EQ(window.Surface().Pixel(8, 5), 0x123456u);
}

}  // namespace
}  // namespace morvane
