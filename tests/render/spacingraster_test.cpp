// Automatic spacing on glyphs rendered through the polygon fill.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "model/mastercontext.h"
#include "render/glyph_fixture.h"
#include "render/spacingraster.h"

namespace morvane {
namespace {

using fixture::AddNode;

// A polygon glyph with the given advance.
std::unique_ptr<CGlyph> Polygon(std::initializer_list<ShortPoint> points, int16_t advance)
{
    auto glyph = std::make_unique<CGlyph>();
    bool first = true;
    for (ShortPoint p : points) {
        AddNode(*glyph, first ? NODE_MOVE : NODE_LINE, {p});
        first = false;
    }
    glyph->SetAdvance(0, ShortPoint(advance, 0));
    return glyph;
}

ShortBox Bounds(const CGlyph& glyph)
{
    ShortBox box;
    glyph.ComputeBounds(CMasterContext(), box, GlyphList());
    return box;
}

TEST(SpacingRasterTest, SquareIsRenderedAtHalfScaleWithInkToItsEdges)
{
    auto square = Polygon({ShortPoint(100, 0), ShortPoint(300, 0), ShortPoint(300, 400), ShortPoint(100, 400)}, 500);
    SpacingRaster raster;
    ASSERT_TRUE(PolygonSpacingRenderer()(*square, 0, GlyphList(), raster));
    EXPECT_EQ(raster.box, (ShortBox{50, 0, 150, 200}));
    GlyphProfile profile;
    ASSERT_TRUE(profile.Attach(raster.bits.data(), raster.bits.size(), raster.box));
    profile.ScanAllRows();
    ASSERT_EQ(profile.RowCount(), 200);
    for (int32_t r = 0; r < profile.RowCount(); ++r) {
        EXPECT_LE(std::abs(profile.Row(r).leftBlank), 1) << r;
        EXPECT_LE(std::abs(profile.Row(r).rightBlank), 1) << r;
    }
}

TEST(SpacingRasterTest, AutoMetricsOnRenderedGlyphs)
{
    AutoMetricsParams params;
    params.leftSpace = 60;
    params.rightSpace = 100;
    params.inflate = 0.3;
    // A square has no blank beside its ink: the spaces stay whole.
    auto square = Polygon({ShortPoint(100, 0), ShortPoint(300, 0), ShortPoint(300, 400), ShortPoint(100, 400)}, 500);
    EXPECT_EQ(AutoMetricsForGlyph(square.get(), params, 0, GlyphList(), PolygonSpacingRenderer()), 1);
    EXPECT_NEAR(Bounds(*square).xMin, 60, 1);
    EXPECT_NEAR(square->Advance(0).x, 60 + 200 + 100, 2);
    // A right triangle leaves half its box blank on the slanted side: ratio
    // 0.15 there gives a quarter of the space, a little more as the raster's
    // rows measure one pixel less blank than the box; the upright side keeps
    // its space.
    auto wedge = Polygon({ShortPoint(0, 0), ShortPoint(400, 0), ShortPoint(0, 400)}, 500);
    EXPECT_EQ(AutoMetricsForGlyph(wedge.get(), params, 0, GlyphList(), PolygonSpacingRenderer()), 1);
    const ShortBox box = Bounds(*wedge);
    EXPECT_NEAR(box.xMin, 60, 1);
    EXPECT_GE(wedge->Advance(0).x - box.xMax, 25);
    EXPECT_LE(wedge->Advance(0).x - box.xMax, 30);
}

TEST(SpacingRasterTest, AutoKerningOnRenderedGlyphs)
{
    // Squares 200 units apart across the pair: kerning to a white space
    // of 120 closes the gap by about 80.
    std::vector<std::unique_ptr<CGlyph>> owned;
    owned.push_back(Polygon({ShortPoint(100, 0), ShortPoint(300, 0), ShortPoint(300, 400), ShortPoint(100, 400)}, 400));
    owned.push_back(Polygon({ShortPoint(100, 0), ShortPoint(300, 0), ShortPoint(300, 400), ShortPoint(100, 400)}, 400));
    // A wedge whose slanted side faces the next glyph: its narrowest gap
    // is at the bottom row, so it kerns like the square.
    owned.push_back(Polygon({ShortPoint(0, 0), ShortPoint(300, 0), ShortPoint(0, 400)}, 400));
    std::vector<CGlyph*> pointers{owned[0].get(), owned[1].get(), owned[2].get()};
    const GlyphList glyphs(pointers);
    AutoKerningParams params;
    params.whiteSpace = 120;
    SpacingCache cache(PolygonSpacingRenderer());
    ASSERT_EQ(AutoKernPair(owned[0].get(), 1, params, 0, glyphs, cache), 1);
    EXPECT_NEAR(owned[0]->KernValue(CMasterContext(), 1), -80, 4);
    ASSERT_EQ(AutoKernPair(owned[2].get(), 1, params, 0, glyphs, PolygonSpacingRenderer()), 1);
    EXPECT_NEAR(owned[2]->KernValue(CMasterContext(), 1), -80, 4);
}

}  // namespace
}  // namespace morvane
