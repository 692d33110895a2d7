// The Contour tool's pens. The freehand pen hit-tests the outline on every
// mouse move: HitTestOutline on a 1000-node glyph (100 contours of lines and
// cubics, the whole glyph in view) at 1000 pointer positions per iteration,
// beside QPainterPath::intersects with the 7 x 7 pixel square around each
// position on the same outline. The text pen reads system-font outlines:
// CaptureSystemGlyphOutline for 100 characters beside FreeType's own
// unhinted load of the same glyphs from the same face.
#include <benchmark/benchmark.h>

#include "bench_helpers.h"

#include <QPainterPath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <random>
#include <vector>

#include "editor/pens/systemglyph.h"
#include "geometry/hittest.h"
#include "geometry/sinks.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"
#include "platform/systemfont.h"

using namespace morvane;

namespace {

// The pitch of 400 is wider than a contour's 300 units (a control point reaches 320), so
// neighbouring contours never touch. Ten rows of ten contours with ten nodes each give the 1000
// nodes, and the largest coordinate is 9 * 400 + 320 = 3920, well inside int16_t.
constexpr int32_t kColumns = 10, kRows = 10, kCell = 400;

ShortPoint S(int32_t x, int32_t y) { return ShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

// Ten nodes per contour: a rounded cell.
void AddContour(COutline& o, int32_t x0, int32_t y0)
{
    // Each list gives the node's end point first and then, for a curve, its two control points.
    // HitSetup relies on that order when it reads Point(0) as the end and Point(1) and Point(2) as
    // the controls.
    bench::AddNode(o, NODE_MOVE, {S(x0 + 50, y0)});
    bench::AddNode(o, NODE_LINE, {S(x0 + 250, y0)});
    bench::AddNode(o, NODE_CURVE, {S(x0 + 300, y0 + 50), S(x0 + 280, y0), S(x0 + 300, y0 + 20)});
    // The controls lie on opposite sides of x0 + 300, which makes this piece an S instead of a
    // plain arc.
    bench::AddNode(o, NODE_CURVE, {S(x0 + 300, y0 + 150), S(x0 + 320, y0 + 80), S(x0 + 280, y0 + 120)});
    bench::AddNode(o, NODE_LINE, {S(x0 + 300, y0 + 250)});
    bench::AddNode(o, NODE_CURVE, {S(x0 + 250, y0 + 300), S(x0 + 300, y0 + 280), S(x0 + 280, y0 + 300)});
    bench::AddNode(o, NODE_LINE, {S(x0 + 50, y0 + 300)});
    bench::AddNode(o, NODE_CURVE, {S(x0, y0 + 250), S(x0 + 20, y0 + 300), S(x0, y0 + 280)});
    bench::AddNode(o, NODE_LINE, {S(x0, y0 + 100)});
    // Ends exactly on the move point (x0 + 50, y0), so closing the contour adds no visible line.
    bench::AddNode(o, NODE_CURVE, {S(x0 + 50, y0), S(x0, y0 + 20), S(x0 + 20, y0)});
}

struct HitSetup {
    CGlyph glyph{1};
    CViewMapping mapping{20, 820, 0.2, -0.2};
    CMasterContext context;
    QPainterPath path;
    std::vector<ShortPoint> positions;

    // The context keeps the address of this object's own mapping, so a HitSetup has to stay where
    // it was built: a copy's context would still point into the original.
    HitSetup()
    {
        for (int32_t r = 0; r < kRows; ++r)
            for (int32_t c = 0; c < kColumns; ++c) AddContour(glyph, c * kCell, r * kCell);
        context.viewFlags = VIEW_NODES;
        context.mapping = &mapping;
        // The same outline in view pixels for the peer.
        auto v = [&](ShortPoint p) { return QPointF(mapping.XToView(p.x), mapping.YToView(p.y)); };
        for (int32_t i = 0; i < glyph.NodeCount(); ++i) {
            // The last argument of Point is the master count. It has to stay 1 as long as the
            // glyph is built with one master.
            const OutlineNode* n = glyph.NodeAt(i);
            if (n->IsMove()) {
                // A move ends the contour before it, except at the first node, where nothing is
                // open yet. The last contour has no move after it and is closed below the loop.
                if (i > 0) path.closeSubpath();
                path.moveTo(v(n->Point(0, 0, 1)));
            } else if (n->Type() == NODE_CURVE) {
                path.cubicTo(v(n->Point(1, 0, 1)), v(n->Point(2, 0, 1)), v(n->Point(0, 0, 1)));
            } else {
                path.lineTo(v(n->Point(0, 0, 1)));
            }
        }
        path.closeSubpath();
        // The fixed seed gives both hit-test benchmarks the same 1000 positions, so their times
        // and hit counters can be set side by side.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int32_t> x(0, 820), y(0, 840);
        for (int32_t i = 0; i < 1000; ++i) positions.push_back(S(x(rng), y(rng)));
    }
};

void BM_FreehandHitTestOutline(benchmark::State& state)
{
    HitSetup s;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const ShortPoint at : s.positions) {
            // Both are set afresh for each position, so nothing from the previous test carries
            // over into the next.
            int32_t part = 0;
            double t = 1.0;
            // The comparison binds tighter than +=, so each position adds 0 or 1, and a result of
            // 0 counts as a hit.
            hits += HitTestOutline(s.glyph, s.context, 3, at, HIT_POINTS | HIT_SEGMENTS, part, t) >= 0;
            benchmark::DoNotOptimize(t);
        }
    }
    // The hits pile up over all iterations, so they are divided by the iteration count. With 9000
    // hits in 50 iterations the counter reads 180, out of the 1000 positions of one pass.
    state.counters["hits/1000"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FreehandHitTestOutline)->Unit(benchmark::kMicrosecond);

void BM_QPainterPathIntersects(benchmark::State& state)
{
    HitSetup s;
    int64_t hits = 0;
    for (auto _ : state) {
        // The square runs from 3 before the position to 4 after it: x = 100 covers 97 to 104, the
        // pixels 97 to 103. QPainterPath::intersects also accepts a rectangle lying wholly inside
        // the filled area, so positions deep within a contour count here too.
        for (const ShortPoint at : s.positions) hits += s.path.intersects(QRectF(at.x - 3, at.y - 3, 7, 7));
    }
    state.counters["hits/1000"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QPainterPathIntersects)->Unit(benchmark::kMicrosecond);

// Both text benchmarks get their face here, which keeps them on the same font and size. The status
// is dropped, so a null pointer is what tells the caller of a failure.
std::unique_ptr<CSystemFont> OpenSans()
{
    CGdiFont request;
    request.faceName = "DejaVu Sans";
    request.height = 300;
    IoStatus status;
    return CSystemFont::Create(request, status);
}

void BM_CaptureSystemGlyphOutline(benchmark::State& state)
{
    std::unique_ptr<CSystemFont> face = OpenSans();
    if (!face) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    for (auto _ : state) {
        // A fresh outline for every iteration keeps the nodes of earlier passes from piling up.
        // Building and freeing it is part of the measured time.
        COutline outline(1);
        COutlineBuilderSink sink(&outline);
        sink.BeginPath();
        int32_t x = 0;
        // Codes 33 to 132 are the 100 characters. The returned value moves x on, so each glyph is
        // placed after the one before.
        for (int c = 33; c < 133; ++c) x += CaptureSystemGlyphOutline(sink, *face, static_cast<uint8_t>(c), x, 0);
        sink.EndPath();
        benchmark::DoNotOptimize(outline.NodeCount());
    }
}
BENCHMARK(BM_CaptureSystemGlyphOutline)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeLoadGlyph(benchmark::State& state)
{
    std::unique_ptr<CSystemFont> face = OpenSans();
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    // The order matters: the face is tested before its path is read, and the library is set up
    // before a face is opened in it. Any failure ends in the same skip, which frees the library if
    // there is one.
    if (!face || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, face->FilePath().c_str(), face->FaceIndex(), &ft) != 0) {
        state.SkipWithError("no DejaVu Sans");
        if (library) FT_Done_FreeType(library);
        return;
    }
    // At 72 dpi a point is a pixel, so the em size goes in unscaled: 19200 in 26.6 units is 300
    // points and also 300 pixels.
    FT_Set_Char_Size(ft, face->EmSize26_6(), face->EmSize26_6(), 72, 72);
    for (auto _ : state) {
        int64_t points = 0;
        for (int c = 33; c < 133; ++c) {
            // A character that fails to load adds no points and does not stop the run.
            if (FT_Load_Char(ft, AnsiCharacterToUnicode(static_cast<uint8_t>(c)), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                points += ft->glyph->outline.n_points;
        }
        benchmark::DoNotOptimize(points);
    }
    // The face goes first, because FT_Done_FreeType also destroys the faces still open in its
    // library.
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadGlyph)->Unit(benchmark::kMicrosecond);

}  // namespace
