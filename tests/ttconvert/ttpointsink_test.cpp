// The TrueType point sink: path-sink calls to TrueType contours.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "geometry/nodeedit.h"
#include "geometry/outlinewalk.h"
#include "model/glyph.h"
#include "ttconvert/fixture_font.h"
#include "ttconvert/ttpointsink.h"

namespace morvane {
namespace {

// Drives the point sink by hand and through glyph walks, and checks the TrueType contours it hands
// back. Collector turns each contour it receives into a list of plain points, so a test can
// compare whole contours at once. The expected side is written out or read from a glyph's nodes by
// NodesOf, while Walk sends the same glyph through the sink.
struct Point {
    int32_t x, y;
    bool on;
    friend bool operator==(const Point&, const Point&) = default;
};
using Contours = std::vector<std::vector<Point>>;

struct Collector {
    Contours contours;
    // The callback holds this, so a Collector must stay where it was built: a copied callback
    // would still fill the first one's contours.
    CTrueTypePointSink sink{[this](std::span<const TTPoint> c) {
        contours.emplace_back();
        for (const TTPoint& p : c) {
            EXPECT_EQ(p.flags & ~1u, 0u);
            contours.back().push_back({p.x, p.y, p.OnCurve()});
        }
    }};
};

TEST(TrueTypePointSink, Calls)
{
    Collector c;
    c.sink.BeginPath();
    c.sink.MoveTo({5, 5});
    c.sink.ClosePath();  // a lone move: nothing
    c.sink.MoveTo({0, 0});
    c.sink.QuadTo({{0, 0}, {-3, 7}, {10, 20}}, 0);  // control only, halved toward zero
    // With 1 the end point is kept too: (21, 41) gives off-curve (10, 20) and (40, 0) gives
    // on-curve (20, 0).
    c.sink.QuadTo({{10, 20}, {21, 41}, {40, 0}}, 1);
    c.sink.CurveTo({{20, 0}, {1, 1}, {2, 2}, {30, -5}});  // end point only
    c.sink.LineSegmentTo({30, -5, 7, 8});
    c.sink.LineTo({-1, -1});  // lines are not halved
    // One point from the move, one and two from the quadratics, then one each from the curve,
    // segment and line: 1 + 1 + 2 + 3 = 7.
    EXPECT_EQ(c.sink.PendingCount(), 7);
    c.sink.ClosePath();
    EXPECT_EQ(c.sink.PendingCount(), 0);
    EXPECT_EQ(c.sink.EndPath(), 0);
    ASSERT_EQ(c.contours.size(), 1u);
    EXPECT_EQ(c.contours[0], (std::vector<Point>{{0, 0, true}, {-1, 3, false}, {10, 20, false}, {20, 0, true},
                                                 {30, -5, true}, {7, 8, true}, {-1, -1, true}}));

    // A contour of more than the 1000 points made ready grows.
    Collector big;
    big.sink.MoveTo({0, 0});
    for (int32_t i = 1; i < 2500; ++i) big.sink.LineTo({i, i % 7});
    big.sink.ClosePath();
    ASSERT_EQ(big.contours.size(), 1u);
    ASSERT_EQ(big.contours[0].size(), 2500u);
    EXPECT_EQ(big.contours[0][2499], (Point{2499, 2499 % 7, true}));
}

Contours NodesOf(const CGlyph& g)
{
    Contours out;
    for (int32_t i = 0; i < g.NodeCount(); ++i) {
        const OutlineNode* n = g.NodeAt(i);
        // A move opens a contour, and out.back() below needs one, so the first node must be a
        // move.
        if (n->IsMove()) out.emplace_back();
        const ShortPoint& p = n->Point(0, 0, g.MasterCount());
        out.back().push_back({p.x, p.y, n->Type() != NODE_QOFFCURVE});
    }
    return out;
}

Contours Walk(const CGlyph& g)
{
    Collector c;
    WalkToPen(g, c.sink, 0);
    return c.contours;
}

TEST(TrueTypePointSink, RealGlyphsComeBackAsTheirPoints)
{
    constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(kFont) || !testing::HaveFontTools())
        GTEST_SKIP() << "needs fonts-dejavu-core and python3-fonttools";
    int32_t upm = 0;
    // Runs of off-curve points with implied on-curve points between them
    // (o, S, g, at), straight glyphs (H, period) and an 852-point glyph.
    const auto glyphs = testing::DumpGlyphs(kFont, {"o", "S", "g", "at", "H", "period", "uni2603"}, upm);
    ASSERT_EQ(glyphs.size(), 7u);
    // Implied on-curve points have no node of their own, so a walk that stored one would give a
    // longer contour than NodesOf.
    for (const auto& g : glyphs) EXPECT_EQ(Walk(*g.glyph), NodesOf(*g.glyph)) << g.name;
}

TEST(TrueTypePointSink, ModelQuadraticConversionComesBackAsItsNodes)
{
    // A cubic circle and a square, converted by the model.
    CGlyph g(1);
    auto add = [&](uint16_t header, std::initializer_list<ShortPoint> points) {
        NodeBuffer b;
        OutlineNode* node = b.Set(header, 1);
        int32_t i = 0;
        for (ShortPoint p : points) node->Points()[i++] = p;
        g.AppendNode(node);
    };
    add(NODE_MOVE, {{500, 0}});
    // The end point comes first, then the controls: from (500, 0) by (776, 0) and (1000, 224) to
    // (1000, 500).
    add(NODE_CURVE, {{1000, 500}, {776, 0}, {1000, 224}});
    add(NODE_CURVE, {{500, 1000}, {1000, 776}, {776, 1000}});
    add(NODE_CURVE, {{0, 500}, {224, 1000}, {0, 776}});
    add(NODE_CURVE, {{500, 0}, {0, 224}, {224, 0}});
    add(NODE_MOVE, {{100, 100}});
    add(NODE_LINE, {{200, 100}});
    add(NODE_LINE, {{200, 200}});
    ASSERT_EQ(ConvertToQuadratic(g), 1);
    ASSERT_TRUE(g.HasQuadraticNodes());
    const Contours nodes = NodesOf(g);
    EXPECT_EQ(Walk(g), nodes);
}

}  // namespace
}  // namespace morvane
