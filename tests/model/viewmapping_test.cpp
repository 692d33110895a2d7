#include "model/viewmapping.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(ViewMapping, RoundsHalvesDown)
{
    CViewMapping m;
    struct Case {
        double scale;
        int32_t design, view;
    } cases[] = {{2.5, 1, 2}, {2.6, 1, 3}, {-2.5, 1, -3}, {0.5, 5, 2}, {0.5, -5, -3}, {1.0, -7, -7}};
    for (auto c : cases) {
        m.scaleX = m.scaleY = c.scale;
        EXPECT_EQ(m.XToView(c.design), c.view) << c.scale << " " << c.design;
        EXPECT_EQ(m.YToView(c.design), c.view);
    }
    m.scaleX = 2.0;
    m.offsetX = 10;
    EXPECT_EQ(m.XToView(3), 16);
    EXPECT_EQ(m.XToDesign(15), 2);  // 2.5 rounds down
    EXPECT_EQ(m.XToDesign(17), 3);  // 3.5 rounds down
    IntPoint p;
    EXPECT_EQ(m.ToView(p, 3, 4), IntPoint(16, m.YToView(4)));
}

TEST(ViewMapping, PackedPointsStayIn16Bits)
{
    CViewMapping m;
    m.scaleX = 2.0;
    m.scaleY = -1.0;
    m.offsetY = 100;
    uint32_t out;
    m.PackedToView(out, ShortPoint(-3, 10).Packed());
    EXPECT_EQ(ShortPoint::FromPacked(out), ShortPoint(-6, 90));
    m.PackedToView(out, ShortPoint(20000, 0).Packed());
    EXPECT_EQ(ShortPoint::FromPacked(out).x, static_cast<int16_t>(40000 - 65536));
    m.PackedToDesign(out, ShortPoint(-6, 90).Packed());
    EXPECT_EQ(ShortPoint::FromPacked(out), ShortPoint(-3, 10));

    uint32_t pts[] = {ShortPoint(1, 1).Packed(), ShortPoint(2, 2).Packed()};
    m.PackedArrayToView(pts, 2);
    EXPECT_EQ(ShortPoint::FromPacked(pts[1]), ShortPoint(4, 98));
    m.PackedArrayToView(pts, 0);
    EXPECT_EQ(ShortPoint::FromPacked(pts[1]), ShortPoint(4, 98));
}

TEST(ViewMapping, FitRect)
{
    CViewMapping m;
    // A 1000-unit-high design into a 140-pixel view, centred and flipped.
    IntRect view{0, 0, 200, 140}, design{0, -200, 500, 800};
    m.FitRect(view, design, false, FIT_ALIGN_CENTRE, true, true, 1.0);
    EXPECT_DOUBLE_EQ(m.scaleX, 0.14);
    EXPECT_DOUBLE_EQ(m.scaleY, -0.14);
    EXPECT_EQ(m.XToView(250), 100);
    EXPECT_EQ(m.YToView(300), 70);
    EXPECT_EQ(m.YToView(800), 0);
    EXPECT_EQ(m.YToView(-200), 140);

    // Scales are clamped into [0.005, 7]; an empty design side gives 7.
    m.FitRect(IntRect{0, 0, 100, 100}, IntRect{0, 0, 100000, 100000}, false, 0, false, false, 1.0);
    EXPECT_DOUBLE_EQ(m.scaleY, 0.005);
    m.FitRect(IntRect{0, 0, 100, 100}, IntRect{0, 0, 0, 2}, false, 0, false, false, 1.0);
    EXPECT_DOUBLE_EQ(m.scaleX, 7.0);
    EXPECT_DOUBLE_EQ(m.scaleY, 7.0);
    m.FitRect(IntRect{0, 100, 100, 0}, IntRect{0, 0, 10, 10}, false, 0, false, false, 1.0);
    EXPECT_DOUBLE_EQ(m.scaleY, 0.005);  // a negative ratio

    // Same scale takes the smaller one; the zoom multiplies it; align 0 puts
    // the design minimum on the view's left and top.
    m.FitRect(IntRect{10, 20, 110, 220}, IntRect{-50, 0, 150, 100}, true, 0, false, false, 2.0);
    EXPECT_DOUBLE_EQ(m.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(m.scaleY, 1.0);
    EXPECT_EQ(m.XToView(-50), 10);
    EXPECT_EQ(m.YToView(0), 20);

    // Right and bottom alignment.
    m.FitRect(IntRect{0, 0, 100, 100}, IntRect{0, 0, 50, 50}, true, FIT_ALIGN_RIGHT | FIT_ALIGN_BOTTOM, false, false, 1.0);
    EXPECT_EQ(m.XToView(50), 100);
    EXPECT_EQ(m.YToView(50), 100);
}

TEST(ViewMapping, FarFromTheOriginAtHighZoom)
{
    // Offsets of a strongly zoomed view far from the design origin do not wrap.
    CViewMapping m;
    m.FitRect(IntRect{0, 0, 700, 700}, IntRect{10000, 10000, 10100, 10100}, true, FIT_ALIGN_CENTRE, true, false, 1.0);
    EXPECT_DOUBLE_EQ(m.scaleX, 7.0);
    EXPECT_EQ(m.XToView(10050), 350);
    EXPECT_EQ(m.YToView(10050), 350);
}

}  // namespace
}  // namespace morvane
