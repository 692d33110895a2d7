// The string pane: mapping, layout, hit test, drags.

#include <gtest/gtest.h>

#include "metricswindow/metrics_helpers.h"

namespace morvane::test {
namespace {

TEST(PaneMappingTest, At128PointsAnd96DpiTheBaselineLiesAt168Pixels)
{
    CViewMapping mapping;
    mapping.offsetX = 33;
    ComputePaneMapping(mapping, 128, 1000, 96, 96, 900, false);
    EXPECT_NEAR(mapping.scaleX, 0.1706666, 1e-6);
    EXPECT_NEAR(mapping.scaleY, -0.1706666, 1e-6);
    EXPECT_EQ(mapping.offsetY, 168);
    EXPECT_EQ(mapping.offsetX, 33);
    ComputePaneMapping(mapping, 128, 0, 96, 96, 900, true);
    EXPECT_EQ(mapping.offsetY, 168) << "no units per em is taken as 1000";
    EXPECT_EQ(mapping.offsetX, 0);
    // round() is ceil(v - 0.5): halves go down.
    EXPECT_EQ(RoundHalfDown(2.5), 2);
    EXPECT_EQ(RoundHalfDown(-2.5), -3);
    EXPECT_EQ(RoundHalfDown(2.51), 3);
}

TEST_F(MetricsWindowTest, TheWindowShowsTheFontInItsPane)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    const CMetricsStringPane& pane = window->Pane();
    EXPECT_EQ(pane.Baseline(), 168);
    ASSERT_EQ(pane.GlyphCount(), 6);
    EXPECT_EQ(pane.Record(0).glyph, Index("A"));
    EXPECT_EQ(pane.Record(0).left, 50);
    EXPECT_EQ(pane.Record(1).rightSide, 30);
    EXPECT_EQ(pane.Record(1).x, RoundHalfDown(500 * 0.170666667));
}

}  // namespace
}  // namespace morvane::test
