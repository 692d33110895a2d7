// The scan converter over every glyph of LiberationSerif-Regular and
// DejaVuSans at 16, 32, 64 and 256 pixels, beside FreeType's monochrome
// FT_Outline_Get_Bitmap on the same unhinted outlines, both with dropout
// control.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "render/scanconvert.h"

namespace morvane {
namespace {

// One glyph outline held in two forms, filled in step by LoadGlyphs. points, tags, x, y and on
// have one entry per point, and ends and ourEnds hold the same inclusive last indices, so entry i
// means the same point in both. w and h are the bitmap size in pixels.
struct Glyph {
    int32_t w = 0, h = 0;
    // FreeType's form: 26.6, y up, origin at the box's bottom left.
    std::vector<FT_Vector> points;
    // 1 marks an on-curve point and 0 a quadratic control point, which are FreeType's own tag
    // values for them.
    std::vector<char> tags;
    std::vector<short> ends;
    // Ours: lattice at pixel centres, y down; contours start on-curve.
    std::vector<int32_t> x, y, ourEnds;
    std::vector<uint8_t> on;
};

// Set up by the first LoadGlyphs call and kept for later ones; BM_FreeTypeMono also renders with
// it.
FT_Library g_library = nullptr;

std::vector<Glyph> LoadGlyphs(int size)
{
    std::vector<Glyph> glyphs;
    // On failure the list is empty, and the benchmark's glyph counter then reads 0.
    if (g_library == nullptr && FT_Init_FreeType(&g_library) != 0)
        return glyphs;
    for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        FT_Face face;
        // A font that is not installed is passed over, so the glyph counter has to be compared
        // before timings from two machines are.
        if (FT_New_Face(g_library, path, 0, &face) != 0)
            continue;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        for (long gi = 0; gi < face->num_glyphs; ++gi) {
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(gi), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
                continue;
            FT_Outline& o = face->glyph->outline;
            if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || o.n_points == 0)
                continue;
            FT_BBox box;
            FT_Outline_Get_CBox(&o, &box);
            // Masking with ~63 rounds down to a whole pixel, for negative values too, so the
            // outline keeps its position within the pixel. With xMin = -70 the shift is +128 and
            // the left edge lands at 58.
            FT_Outline_Translate(&o, -(box.xMin & ~63), -(box.yMin & ~63));
            Glyph g;
            // Uses the box as it was before the shift. With xMin = -70 and xMax = 130 this is 3 -
            // (-2) = 5 pixels, the span from -128 to 192.
            g.w = static_cast<int32_t>(((box.xMax + 63) >> 6) - (box.xMin >> 6));
            g.h = static_cast<int32_t>(((box.yMax + 63) >> 6) - (box.yMin >> 6));
            if (g.w <= 0 || g.h <= 0)
                continue;
            int32_t first = 0;
            for (int32_t k = 0; k < o.n_contours; ++k) {
                int32_t last = o.contours[k], n = last - first + 1, start = 0;
                // Bit 0 of a tag marks an on-curve point. start ends up at the first one, or at n
                // when the contour has none.
                while (start < n && !(o.tags[first + start] & 1))
                    ++start;
                auto add = [&](FT_Vector v, bool onCurve) {
                    g.points.push_back(v);
                    g.tags.push_back(onCurve ? 1 : 0);
                    g.x.push_back(static_cast<int32_t>(v.x - 32));
                    // Flips y and moves the lattice to pixel centres. With h = 10, the centre of
                    // the bottom row, v.y = 32, becomes 576 = 9 * 64, and the centre of the top
                    // row, 608, becomes 0.
                    g.y.push_back(static_cast<int32_t>(g.h * 64 - v.y - 32));
                    g.on.push_back(onCurve ? 1 : 0);
                };
                // A contour of control points alone has an implied on-curve point midway between
                // its last and first points. It is added as the start, so such a contour holds n +
                // 1 points.
                if (start == n) {
                    FT_Vector a = o.points[last], b = o.points[first];
                    add(FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2}, true);
                    start = 0;
                }
                for (int32_t i = 0; i < n; ++i) {
                    // Walks the contour round from start: with n = 5 and start = 2 the order is 2,
                    // 3, 4, 0, 1.
                    int32_t p = first + (start + i) % n;
                    add(o.points[p], o.tags[p] & 1);
                }
                // Taken from the points stored so far, not from o.contours, because an added
                // midpoint shifts every later index.
                g.ends.push_back(static_cast<short>(g.points.size() - 1));
                g.ourEnds.push_back(static_cast<int32_t>(g.points.size() - 1));
                first = last + 1;
            }
            glyphs.push_back(std::move(g));
        }
        FT_Done_Face(face);
    }
    return glyphs;
}

void BM_ScanConverter(benchmark::State& state)
{
    std::vector<Glyph> glyphs = LoadGlyphs(static_cast<int>(state.range(0)));
    // 65536 entries of four bytes are the 262144 bytes passed to InitScanConverter; the two
    // numbers must change together.
    std::vector<int32_t> block(65536);
    ScanConverterState converter;
    InitScanConverter(converter, block.data(), 262144);
    SetScanPrecision(converter, 1);
    std::vector<uint8_t> bits;
    for (auto _ : state) {
        for (Glyph& g : glyphs) {
            // Rows are padded to 16 bits: a width of 16 gives 2 bytes, 17 gives 4. BM_FreeTypeMono
            // reaches the same stride by another formula.
            int32_t stride = ((g.w + 15) >> 3) & ~1;
            // Both benchmarks clear the bitmap for every glyph inside the timed loop, so that cost
            // falls on both alike.
            bits.assign(static_cast<size_t>(stride * g.h), 0);
            ScanBitmapDesc desc{g.h, stride, g.w, bits.data(), stride * g.h};
            ScanOutline outline{static_cast<int32_t>(g.ourEnds.size()), g.ourEnds.data(),
                                static_cast<int32_t>(g.x.size()), g.x.data(), g.y.data(), g.on.data()};
            ScanConvertOutline(converter, outline, &desc, 5);
            benchmark::DoNotOptimize(bits.data());
        }
    }
    // The rate is millions of glyphs per second, and inverting it gives microseconds per glyph:
    // 6000 glyphs in a 12 ms pass give 2.
    state.counters["us_per_glyph"] = benchmark::Counter(
        static_cast<double>(glyphs.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
}
BENCHMARK(BM_ScanConverter)->Arg(16)->Arg(32)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_FreeTypeMono(benchmark::State& state)
{
    std::vector<Glyph> glyphs = LoadGlyphs(static_cast<int>(state.range(0)));
    std::vector<uint8_t> bits;
    for (auto _ : state) {
        for (Glyph& g : glyphs) {
            int32_t stride = ((g.w + 15) / 16) * 2;
            bits.assign(static_cast<size_t>(stride * g.h), 0);
            FT_Bitmap bitmap;
            std::memset(&bitmap, 0, sizeof(bitmap));
            bitmap.rows = static_cast<unsigned>(g.h);
            bitmap.width = static_cast<unsigned>(g.w);
            // A positive pitch tells FreeType that the buffer begins with the top row.
            bitmap.pitch = stride;
            bitmap.buffer = bits.data();
            bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
            bitmap.num_grays = 2;
            FT_Outline outline;
            std::memset(&outline, 0, sizeof(outline));
            outline.n_contours = static_cast<short>(g.ends.size());
            outline.n_points = static_cast<short>(g.points.size());
            // The outline borrows the glyph's arrays, which stay owned by g, so it must not be
            // passed to FT_Outline_Done.
            outline.points = g.points.data();
            outline.tags = g.tags.data();
            outline.contours = g.ends.data();
            outline.flags = FT_OUTLINE_HIGH_PRECISION | FT_OUTLINE_SMART_DROPOUTS;
            FT_Outline_Get_Bitmap(g_library, &outline, &bitmap);
            benchmark::DoNotOptimize(bits.data());
        }
    }
    state.counters["us_per_glyph"] = benchmark::Counter(
        static_cast<double>(glyphs.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
}
BENCHMARK(BM_FreeTypeMono)->Arg(16)->Arg(32)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
