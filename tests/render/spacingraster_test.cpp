// Automatic spacing on glyphs rendered through the polygon fill.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "geometry/bounds.h"
#include "model/font.h"
#include "model/mastercontext.h"
#include "render/glyph_fixture.h"
#include "render/spacingraster.h"
#include "type1/type1reader.h"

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
    ComputeBounds(glyph, CMasterContext(), box, GlyphList());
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

TEST(SpacingRasterTest, ProfilesOfRealGlyphsFollowFreeTypesMonochromeRendering)
{
    // NimbusSans-Regular (1000 units per em) against FreeType's unhinted
    // monochrome rendering at 500 pixels per em, the same half scale. The
    // ink of nearly every row starts and ends within a pixel of FreeType's;
    // where the outline runs nearly level (the top and bottom of a round)
    // the two samplings differ by a few pixels. The raster runs upward from
    // the glyph's y min, FreeType's bitmap downward.
    const char* path = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "needs fonts-urw-base35";
    CType1Reader reader;
    CFontObject font;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_EQ(reader.ReadFont(font, nullptr), 1);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 500), 0);
    for (const char* name : {"O", "A", "V", "g", "period", "quoteright"}) {
        const CGlyph* glyph = font.FindGlyph(name);
        ASSERT_NE(glyph, nullptr) << name;
        SpacingRaster raster;
        ASSERT_TRUE(PolygonSpacingRenderer()(*glyph, 0, font.glyphs.List(), raster)) << name;
        GlyphProfile profile;
        ASSERT_TRUE(profile.Attach(raster.bits.data(), raster.bits.size(), raster.box)) << name;
        profile.ScanAllRows();
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Name_Index(face, name),
                                FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP),
                  0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // FreeType's first and last ink of the row at pixel height y, in
        // pixels from the origin; false for a row outside or without ink.
        auto ftSpan = [&](int32_t y, int32_t& first, int32_t& last) {
            const int32_t j = face->glyph->bitmap_top - 1 - y;
            if (j < 0 || j >= static_cast<int32_t>(bitmap.rows)) return false;
            first = -1;
            for (int32_t k = 0; k < static_cast<int32_t>(bitmap.width); ++k)
                if ((bitmap.buffer[j * bitmap.pitch + k / 8] >> (7 - k % 8)) & 1) {
                    if (first < 0) first = k;
                    last = k;
                }
            first += face->glyph->bitmap_left;
            last += face->glyph->bitmap_left;
            return first >= face->glyph->bitmap_left;
        };
        int32_t compared = 0;
        int32_t close = 0;
        for (int32_t r = 0; r < profile.RowCount(); ++r) {
            const ProfileRow& row = profile.Row(r);
            if (row.leftBlank == profile.Width()) continue;  // no ink
            const int32_t first = raster.box.xMin + row.leftBlank;
            const int32_t last = raster.box.xMax - row.rightBlank - 1;
            // The row's pixel height is y min + r; a pixel of slack either way.
            int32_t bestFirst = 1 << 20, bestLast = 1 << 20;
            for (int32_t y = raster.box.yMin + r - 1; y <= raster.box.yMin + r + 1; ++y) {
                int32_t f = 0, l = 0;
                if (!ftSpan(y, f, l)) continue;
                bestFirst = std::min(bestFirst, std::abs(f - first));
                bestLast = std::min(bestLast, std::abs(l - last));
            }
            if (bestFirst == (1 << 20)) continue;
            EXPECT_LE(bestFirst, 4) << name << " row " << r;
            EXPECT_LE(bestLast, 4) << name << " row " << r;
            close += bestFirst <= 1 && bestLast <= 1;
            ++compared;
        }
        EXPECT_GT(compared, profile.RowCount() * 9 / 10) << name;
        EXPECT_GE(close, compared * 95 / 100) << name;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace morvane
