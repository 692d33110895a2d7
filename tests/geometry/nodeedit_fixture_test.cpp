// Node editing on the real glyph outlines of the fixture (DejaVu quadratic
// and URW cubic glyphs).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/contours.h"
#include "geometry/nodeedit.h"
#include "nodeedit_helpers.h"
#include "outline_fixture.h"

namespace morvane {
namespace {

using namespace morvane::testing;

const std::vector<FixtureGlyph>& Glyphs()
{
    static const std::vector<FixtureGlyph> glyphs =
        LoadOutlineFixture(std::string(MORVANE_TEST_DATA) + "/outlines.txt");
    return glyphs;
}

std::unique_ptr<CGlyph> GlyphOf(const FixtureGlyph& f)
{
    auto g = std::make_unique<CGlyph>(f.outline->MasterCount());
    g->CopyNodes(*f.outline);
    return g;
}

// A node inserted on every segment at a random parameter keeps the glyph's
// shape; deleting what was inserted gives the node count back.
TEST(NodeEditOnRealOutlines, InsertOnEverySegmentThenDelete)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> parameter(0.01, 0.99);
    int32_t inserted = 0;
    for (const FixtureGlyph& f : Glyphs()) {
        const COutline& base = *f.outline;
        const Shape baseShape = ShapeOf(base, 0);
        for (int32_t n = 0; n < base.NodeCount(); ++n) {
            const double t = parameter(random);
            auto g = GlyphOf(f);
            CMasterContext context = Context();
            const int32_t made = InsertNodeOnSegment(*g, context, n, t, 0);
            const std::string where = f.font + " " + f.name + " node " + std::to_string(n) + " t " + std::to_string(t);
            // The segment ending at an on-curve node after a quadratic run
            // is the run's last piece.
            const uint8_t kind = base.NodeAt(n)->Type();
            const int32_t before = NodeBeforeInContour(base, n);
            const bool runEnd = (kind == NODE_LINE || kind == NODE_MOVE) && before >= 0 && before != n &&
                                NodeTypeAt(base, before) == NODE_QOFFCURVE;
            const bool quad = kind == NODE_QOFFCURVE || runEnd;
            const int32_t q = runEnd ? before : n;
            if (made < 0) {
                // Only ends of quadratic pieces at real nodes and one-node
                // contours give nothing.
                const bool quadEnd = quad && (t < kQuadInsertLow || t > kQuadInsertHigh);
                EXPECT_TRUE(quadEnd || (kind == NODE_MOVE && base.ContourEnd(n) == n)) << where;
                EXPECT_EQ(g->NodeCount(), base.NodeCount()) << where;
                continue;
            }
            ++inserted;
            ASSERT_LE(ShapeDeviation(baseShape, ShapeOf(*g, 0), 2.0, ContourIndexOfNode(base, n)), 1.0) << where;
            // The inserted nodes go again, the last first.
            std::vector<int32_t> added = {made};
            if (quad && t >= kQuadInsertLow && t <= kQuadInsertHigh) {
                added = {made, made - 1};
                if (NodeTypeAt(base, q - 1) == NODE_QOFFCURVE) added.push_back(made - 2);
                if (q < base.ContourEnd(q) && NodeTypeAt(base, q + 1) == NODE_QOFFCURVE)
                    added.insert(added.begin(), made + 2);
            }
            ASSERT_EQ(g->NodeCount(), base.NodeCount() + static_cast<int32_t>(added.size())) << where;
            for (int32_t i : added) DeleteNode(*g, context, i, 0);
            ASSERT_EQ(g->NodeCount(), base.NodeCount()) << where;
        }
    }
    EXPECT_GT(inserted, 7000);
}

// Converting to quadratic pieces and back keeps each glyph's area (and its
// shape within the converters' tolerances).
TEST(NodeEditOnRealOutlines, QuadraticAndBackKeepsTheArea)
{
    for (const FixtureGlyph& f : Glyphs()) {
        auto g = GlyphOf(f);
        const double area = AreaOf(*g);
        // An average displacement of a quarter unit along the whole outline
        // (the fixture glyphs stay near a tenth).
        double length = 0.0;
        for (const auto& contour : ShapeOf(*g, 0))
            for (const ShapePiece& piece : contour)
                for (int i = 0; i < 16; ++i)
                    length += std::sqrt(SquaredLength(piece.c.PointAt((i + 1) / 16.0) - piece.c.PointAt(i / 16.0)));
        ASSERT_EQ(ConvertToQuadratic(*g), 1);
        const double quadratic = AreaOf(*g);
        ASSERT_EQ(ConvertToCubic(*g), 1);
        EXPECT_FALSE(g->HasQuadraticNodes());
        const double cubic = AreaOf(*g);
        EXPECT_NEAR(quadratic, area, 0.25 * length) << f.font << " " << f.name;
        EXPECT_NEAR(cubic, area, 0.25 * length) << f.font << " " << f.name;
        EXPECT_NEAR(area, f.area, 1e-6 * std::fabs(f.area) + 1.0) << f.font << " " << f.name;
    }
}

}  // namespace
}  // namespace morvane
