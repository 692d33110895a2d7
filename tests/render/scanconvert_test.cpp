// The scan converter on small hand-made outlines, and on real glyphs beside
// FreeType's monochrome rasteriser.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "render/scanconvert.h"

namespace morvane {
namespace {

// An outline under construction, in 1/64 pixel.
struct Shape {
    std::vector<int32_t> x, y, ends;
    std::vector<uint8_t> on;

    Shape& Point(int32_t px, int32_t py, bool onCurve = true)
    {
        x.push_back(px);
        y.push_back(py);
        on.push_back(onCurve ? 1 : 0);
        return *this;
    }
    Shape& End()
    {
        ends.push_back(static_cast<int32_t>(x.size()) - 1);
        return *this;
    }
    // A rectangle in pixels, clockwise on screen.
    Shape& Rect(double l, double t, double r, double b)
    {
        auto u = [](double v) { return static_cast<int32_t>(v * 64); };
        return Point(u(l), u(t)).Point(u(r), u(t)).Point(u(r), u(b)).Point(u(l), u(b)).End();
    }
    ScanOutline Outline() const
    {
        return ScanOutline{static_cast<int32_t>(ends.size()), ends.data(), static_cast<int32_t>(x.size()), x.data(),
                           y.data(), on.data()};
    }
};

struct Image {
    int32_t w, h, stride;
    std::vector<uint8_t> bits;
    Image(int32_t width, int32_t height)
        : w(width), h(height), stride(((width + 15) >> 3) & ~1), bits(static_cast<size_t>(stride * height), 0)
    {
    }
    bool At(int32_t c, int32_t r) const { return (bits[static_cast<size_t>(r * stride + (c >> 3))] >> (7 - (c & 7))) & 1; }
    ScanBitmapDesc Desc() { return ScanBitmapDesc{h, stride, w, bits.data(), stride * h}; }
    int Count() const
    {
        int n = 0;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                n += At(c, r);
        return n;
    }
};

class ScanConverterTest : public testing::Test {
protected:
    void SetUp() override { Init(262144); }
    void Init(int32_t bytes)
    {
        m_block.assign(static_cast<size_t>(bytes) / 4, 0);
        ASSERT_EQ(InitScanConverter(m_state, m_block.data(), bytes), 1);
    }
    int Convert(const Shape& s, Image& image, int precision, int mode = 5)
    {
        SetScanPrecision(m_state, precision);
        ScanOutline o = s.Outline();
        ScanBitmapDesc d = image.Desc();
        return ScanConvertOutline(m_state, o, &d, mode);
    }
    ScanConverterState m_state;
    std::vector<int32_t> m_block;
};

TEST_F(ScanConverterTest, SquareFillsExactlyItsPixels)
{
    for (int precision : {0, 1}) {
        Image image(16, 16);
        Shape s;
        s.Rect(1.5, 1.5, 11.5, 11.5);
        ASSERT_EQ(Convert(s, image, precision), 1);
        for (int32_t r = 0; r < 16; ++r)
            for (int32_t c = 0; c < 16; ++c)
                ASSERT_EQ(image.At(c, r), c >= 2 && c <= 11 && r >= 2 && r <= 11) << c << "," << r;
    }
}

TEST_F(ScanConverterTest, EitherDirectionAndQuadraticsFill)
{
    // The square anticlockwise, and a circle of quadratic arcs.
    Image a(16, 16), b(16, 16);
    Shape s;
    s.Point(96, 96).Point(96, 736).Point(736, 736).Point(736, 96).End();
    ASSERT_EQ(Convert(s, a, 0), 1);
    EXPECT_EQ(a.Count(), 100);
    Shape circle;  // centre (8, 8) pixels, radius 6, eight off-curve points
    const int32_t c = 512, r = 384, k = 384 * 414 / 1000;
    circle.Point(c + r, c).Point(c + r, c + k, false).Point(c + k, c + r, false).Point(c - k, c + r, false)
        .Point(c - r, c + k, false).Point(c - r, c - k, false).Point(c - k, c - r, false).Point(c + k, c - r, false)
        .Point(c + r, c - k, false).End();
    ASSERT_EQ(Convert(circle, b, 1), 1);
    EXPECT_NEAR(b.Count(), 113, 12);  // pi * 6^2
    EXPECT_TRUE(b.At(8, 8));
    EXPECT_FALSE(b.At(1, 1));
}

TEST_F(ScanConverterTest, HorizontalEdgesFillNothing)
{
    // On a row line and between row lines. (With dropout control the column
    // pass sees such a contour as a hairline of zero width.)
    Image a(16, 16), b(16, 16);
    Shape onLine, between;
    onLine.Point(64, 320).Point(640, 320).Point(320, 320).End();
    between.Point(64, 352).Point(640, 352).Point(320, 352).End();
    ASSERT_EQ(Convert(onLine, a, 0), 1);
    EXPECT_EQ(a.Count(), 0);
    ASSERT_EQ(Convert(between, b, 0), 1);
    EXPECT_EQ(b.Count(), 0);
}

TEST_F(ScanConverterTest, HairlineGetsDropoutPixelsOnlyWithDropoutControl)
{
    // Between row lines 3 and 4, from column 2.5 to 10.5.
    Shape s;
    s.Rect(2.5, 3.2, 10.5, 3.6);
    Image without(16, 8), mode5(16, 8), mode3(16, 8);
    ASSERT_EQ(Convert(s, without, 0), 1);
    EXPECT_EQ(without.Count(), 0);
    ASSERT_EQ(Convert(s, mode3, 1, 3), 1);
    EXPECT_EQ(mode3.Count(), 0);
    ASSERT_EQ(Convert(s, mode5, 1, 5), 1);
    // One pixel per column in the lower row; columns 3 and 10 lie next to
    // the turns of the contour (stubs) and get none.
    for (int32_t c = 0; c < 16; ++c)
        for (int32_t r = 0; r < 8; ++r)
            EXPECT_EQ(mode5.At(c, r), r == 4 && c >= 4 && c <= 9) << c << "," << r;
}

TEST_F(ScanConverterTest, BandSplitEqualsWholeImage)
{
    // Many thin bars: every row crosses 2 x 30 edges.
    Shape s;
    for (int i = 0; i < 30; ++i)
        s.Rect(1 + i * 4, 0.5 + i * 0.3, 3.4 + i * 4, 90.7 - i * 0.2);
    Image whole(128, 96), split(128, 96);
    for (int precision : {0, 1}) {
        std::fill(whole.bits.begin(), whole.bits.end(), 0);
        std::fill(split.bits.begin(), split.bits.end(), 0);
        Init(262144);
        ASSERT_EQ(Convert(s, whole, precision), 1);
        Init(4096);  // about 1000 cells: several halvings
        ASSERT_EQ(Convert(s, split, precision), 1) << ScanConverterError(m_state);
        EXPECT_EQ(whole.bits, split.bits);
        EXPECT_GT(whole.Count(), 30 * 2 * 80);
    }
}

TEST_F(ScanConverterTest, TooManyCrossingsFailKeepingFinishedBands)
{
    // Thirty bars over the top rows, one over all rows: the bottom bands fit
    // after a few halvings, the top ones not even after seven.
    Shape s;
    for (int i = 0; i < 30; ++i)
        s.Rect(1 + i * 4, 0.5, 3.4 + i * 4, 100.5);
    s.Rect(122, 0.5, 126, 255.5);
    Image image(128, 256);
    Init(600);  // 142 cells
    EXPECT_EQ(Convert(s, image, 0), 0);
    EXPECT_EQ(ScanConverterError(m_state), SCAN_CANNOT_SPLIT);
    // The bands done before the failure lie at the bottom of the image.
    int lastRowInk = 0, firstRowInk = 0;
    for (int32_t c = 0; c < 120; ++c)
        EXPECT_FALSE(image.At(c, 1));
    for (int32_t c = 0; c < 128; ++c) {
        lastRowInk += image.At(c, 255);
        firstRowInk += image.At(c, 1);
    }
    EXPECT_GT(lastRowInk, 0);
    EXPECT_EQ(firstRowInk, 0);
}

TEST_F(ScanConverterTest, FarCoordinatesNeedWideProducts)
{
    // A triangle and a curve reaching millions of pixels out: the products
    // of the edge arithmetic need more than 32 bits with 10 fraction bits.
    for (int precision : {0, 1}) {
        Image tri(16, 16), curve(16, 16);
        Shape t;
        t.Point(-64 * 1000000, -64 * 100).Point(64 * 1000000, -64 * 100).Point(512, 64 * 1000000).End();
        ASSERT_EQ(Convert(t, tri, precision), 1);
        EXPECT_EQ(tri.Count(), 256);
        Shape c;
        c.Point(-64 * 10, -64 * 10).Point(64 * 2000000, -64 * 10, false).Point(64 * 30, 64 * 30).Point(-64 * 10, 64 * 30)
            .End();
        ASSERT_EQ(Convert(c, curve, precision), 1);
        EXPECT_GT(curve.Count(), 128);
    }
}

TEST(ScanConverter, WithoutMemoryFails)
{
    ScanConverterState state;
    EXPECT_EQ(InitScanConverter(state, nullptr, 100), 0);
    int32_t cell[4];
    EXPECT_EQ(InitScanConverter(state, cell, -1), 0);
}

// Real glyphs: our image against FreeType's monochrome rendering of the same
// unhinted outline, without and with dropout control.
class GlyphOracle {
public:
    explicit GlyphOracle(const char* path)
    {
        if (FT_Init_FreeType(&m_library) != 0)
            return;
        if (FT_New_Face(m_library, path, 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~GlyphOracle()
    {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    bool Ok() const { return m_face != nullptr; }
    FT_Face Face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

struct Comparison {
    long glyphs = 0, pixels = 0, plainDiffs = 0, dropoutDiffs = 0, outsideDropout = 0;
};

// A glyph outline in 26.6 pixels, y up, each contour starting on an on-curve
// point, as FreeType and the scan converter both take it.
struct GlyphPoints {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;

    void Add(FT_Vector v, bool on)
    {
        points.push_back(v);
        tags.push_back(on ? 1 : 0);
    }
    void End() { ends.push_back(static_cast<short>(points.size() - 1)); }
};

GlyphPoints FromSlot(const FT_Outline& outline)
{
    GlyphPoints g;
    int32_t first = 0;
    for (int32_t k = 0; k < outline.n_contours; ++k) {
        int32_t last = outline.contours[k];
        int32_t n = last - first + 1;
        int32_t start = 0;
        while (start < n && !(outline.tags[first + start] & 1))
            ++start;
        if (start == n) {
            FT_Vector a = outline.points[last], b = outline.points[first];
            g.Add(FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2}, true);
            start = 0;
        }
        for (int32_t i = 0; i < n; ++i) {
            int32_t p = first + (start + i) % n;
            g.Add(outline.points[p], outline.tags[p] & 1);
        }
        g.End();
        first = last + 1;
    }
    return g;
}

// The same outline with every quadratic piece replaced by 8 straight lines
// (points rounded to 1/64 pixel): both rasterisers then see one polygon.
GlyphPoints Polygonal(const GlyphPoints& g)
{
    GlyphPoints out;
    size_t first = 0;
    for (short endIndex : g.ends) {
        size_t last = static_cast<size_t>(endIndex);
        size_t n = last - first + 1;
        FT_Vector cur = g.points[first];
        out.Add(cur, true);
        auto quad = [&](FT_Vector c, FT_Vector e) {
            for (int i = 1; i <= 8; ++i) {
                double t = i / 8.0, u = 1 - t;
                out.Add(FT_Vector{static_cast<FT_Pos>(std::lround(u * u * cur.x + 2 * u * t * c.x + t * t * e.x)),
                                  static_cast<FT_Pos>(std::lround(u * u * cur.y + 2 * u * t * c.y + t * t * e.y))},
                        true);
            }
            cur = e;
        };
        for (size_t i = 1; i <= n; ++i) {
            size_t p = first + i % n;
            if (g.tags[p] & 1) {
                if (i < n)
                    out.Add(g.points[p], true);
                cur = g.points[p];
                continue;
            }
            // A run of off-curve points up to the next on-curve one.
            FT_Vector c = g.points[p];
            size_t q = first + (i + 1) % n;
            FT_Vector e = (g.tags[q] & 1) ? g.points[q]
                                          : FT_Vector{(c.x + g.points[q].x) / 2, (c.y + g.points[q].y) / 2};
            quad(c, e);
            if (g.tags[q] & 1)
                ++i;
        }
        // The last piece ended on the contour's start: drop that copy (never
        // the start itself).
        size_t contourStart = out.ends.empty() ? 0 : static_cast<size_t>(out.ends.back()) + 1;
        if (out.points.size() > contourStart + 1 && out.points.back().x == g.points[first].x &&
            out.points.back().y == g.points[first].y) {
            out.points.pop_back();
            out.tags.pop_back();
        }
        out.End();
        first = last + 1;
    }
    return out;
}

// FreeType's monochrome image of the outline in a w x h box whose bottom left
// is the origin, with 16-bit padded rows.
std::vector<uint8_t> FreeTypeImage(FT_Library library, GlyphPoints g, int32_t w, int32_t h, bool dropouts)
{
    int32_t stride = ((w + 15) / 16) * 2;
    std::vector<uint8_t> buffer(static_cast<size_t>(stride * h), 0);
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof(bitmap));
    bitmap.rows = static_cast<unsigned>(h);
    bitmap.width = static_cast<unsigned>(w);
    bitmap.pitch = stride;
    bitmap.buffer = buffer.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    FT_Outline outline;
    std::memset(&outline, 0, sizeof(outline));
    outline.n_contours = static_cast<short>(g.ends.size());
    outline.n_points = static_cast<short>(g.points.size());
    outline.points = g.points.data();
    outline.tags = g.tags.data();
    outline.contours = g.ends.data();
    // High precision: 1/4096 pixel inside FreeType, and fine curve steps.
    outline.flags = FT_OUTLINE_HIGH_PRECISION | (dropouts ? FT_OUTLINE_SMART_DROPOUTS : FT_OUTLINE_IGNORE_DROPOUTS);
    FT_Outline_Get_Bitmap(library, &outline, &bitmap);
    return buffer;
}

// Our image of the same outline: pixel centres of FreeType's image are our
// lattice points, so the outline moves by half a pixel; y turns downward.
Image OurImage(ScanConverterState& state, const GlyphPoints& g, int32_t w, int32_t h, int mode)
{
    Shape s;
    size_t k = 0;
    for (size_t i = 0; i < g.points.size(); ++i) {
        s.Point(static_cast<int32_t>(g.points[i].x - 32), static_cast<int32_t>(h * 64 - g.points[i].y - 32),
                g.tags[i] & 1);
        if (k < g.ends.size() && static_cast<size_t>(g.ends[k]) == i) {
            s.End();
            ++k;
        }
    }
    Image image(w, h);
    SetScanPrecision(state, 1);
    ScanOutline o = s.Outline();
    ScanBitmapDesc d = image.Desc();
    ScanConvertOutline(state, o, &d, mode);
    return image;
}

void Compare(ScanConverterState& state, FT_Library library, const GlyphPoints& g, int32_t w, int32_t h,
             Comparison& result)
{
    Image plain = OurImage(state, g, w, h, 3), dropout = OurImage(state, g, w, h, 5);
    std::vector<uint8_t> ftPlain = FreeTypeImage(library, g, w, h, false);
    std::vector<uint8_t> ftDropout = FreeTypeImage(library, g, w, h, true);
    ++result.glyphs;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            size_t at = static_cast<size_t>(r * plain.stride + (c >> 3));
            bool fp = (ftPlain[at] >> (7 - (c & 7))) & 1, fd = (ftDropout[at] >> (7 - (c & 7))) & 1;
            bool op = plain.At(c, r), od = dropout.At(c, r);
            ++result.pixels;
            result.plainDiffs += op != fp;
            result.dropoutDiffs += od != fd;
            // A difference with dropout control must be a pixel that dropout
            // control added on one side.
            if (od != fd && od == op && fd == fp)
                ++result.outsideDropout;
        }
    }
}

TEST(ScanConverterGlyphs, AgreeWithFreeType)
{
    const char* fonts[] = {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    std::vector<int32_t> block(65536);
    ScanConverterState state;
    ASSERT_EQ(InitScanConverter(state, block.data(), 262144), 1);
    for (const char* path : fonts) {
        GlyphOracle oracle(path);
        if (!oracle.Ok())
            GTEST_SKIP() << "font missing: " << path;
        FT_Face face = oracle.Face();
        for (int size : {16, 32, 64, 256}) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
            Comparison curves, polygons;
            // A sample of the glyphs keeps the test short under the sanitizers.
            long step = size >= 256 ? 97 : 13;
            for (long gi = 0; gi < face->num_glyphs; gi += step) {
                if (FT_Load_Glyph(face, static_cast<FT_UInt>(gi), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                    face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
                    continue;
                FT_BBox box;
                FT_Outline_Get_CBox(&face->glyph->outline, &box);
                FT_Outline_Translate(&face->glyph->outline, -(box.xMin & ~63), -(box.yMin & ~63));
                int32_t w = static_cast<int32_t>(((box.xMax + 63) >> 6) - (box.xMin >> 6));
                int32_t h = static_cast<int32_t>(((box.yMax + 63) >> 6) - (box.yMin >> 6));
                if (w <= 0 || h <= 0)
                    continue;
                GlyphPoints g = FromSlot(face->glyph->outline);
                Compare(state, face->glyph->library, g, w, h, curves);
                Compare(state, face->glyph->library, Polygonal(g), w, h, polygons);
            }
            std::printf("%s %d px, %ld glyphs, %ld pixels: curves %ld differ (%ld with dropout control, %ld outside "
                        "dropout pixels); as polygons %ld differ (%ld, %ld)\n",
                        std::strrchr(path, '/') + 1, size, curves.glyphs, curves.pixels, curves.plainDiffs,
                        curves.dropoutDiffs, curves.outsideDropout, polygons.plainDiffs, polygons.dropoutDiffs,
                        polygons.outsideDropout);
            EXPECT_GT(curves.glyphs, 10);
            // Single pixels differ where a lattice point lies within a unit
            // of an edge (the two round crossings differently) and at the
            // extremes of curves (different flattening): a few in ten
            // thousand. Everything else that differs is a dropout pixel.
            for (const Comparison* c : {&curves, &polygons}) {
                EXPECT_LE(c->plainDiffs * 500, c->pixels);
                EXPECT_LE(c->outsideDropout * 500, c->pixels);
            }
        }
    }
}

}  // namespace
}  // namespace morvane
