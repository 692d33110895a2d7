// Clipping of figures before they go to a printer's painter: segments keep
// their line, polygons keep the winding number of every point inside the
// clip rectangle, whatever the coordinates' size.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/dcpainter.h"

namespace morvane {
namespace {

// The winding number of the closed polygon round p.
int Winding(const std::vector<QPointF>& polygon, QPointF p)
{
    // Half-open test in y: an upward edge counts when a.y <= p.y < b.y, a downward one when b.y <=
    // p.y < a.y, so a corner level with p is not counted twice and level edges add nothing. For
    // the square (0,0), (10,0), (10,10), (0,10) and p (5,5), only the edge at x = 10 counts, with
    // side 50, giving 1. An empty polygon gives 0, which is what a figure clipped away entirely
    // has to match.
    int w = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const double side = (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y());
        if (a.y() <= p.y()) {
            if (b.y() > p.y() && side > 0)
                ++w;
        } else if (b.y() <= p.y() && side < 0) {
            --w;
        }
    }
    return w;
}

TEST(PrinterClip, PolygonsKeepTheirWindingInsideTheRectangle)
{
    // The last two arguments are width and height, so the rectangle ends at x = 10021 and y =
    // 14131.
    const QRectF rect(-100.0, -100.0, 10121.0, 14231.0);
    std::mt19937 random(7);
    // Corners near the page and corners up to two thousand million pixels
    // away, with self-crossings and repeated turns.
    for (double reach : {2.0e4, 1.0e6, 2.0e9}) {
        std::uniform_real_distribution<double> coordinate(-reach, reach);
        for (int round = 0; round < 40; ++round) {
            std::vector<QPointF> polygon;
            // Gives 3 to 11 corners; 40 rounds run through each size at least four times.
            const int n = 3 + round % 9;
            for (int i = 0; i < n; ++i)
                polygon.emplace_back(5000.0 + coordinate(random), 7000.0 + coordinate(random));
            const std::vector<QPointF> clipped = ClipPolygon(polygon, rect);
            for (const QPointF& p : clipped) {
                EXPECT_GE(p.x(), rect.left() - 1e-6);
                EXPECT_LE(p.x(), rect.right() + 1e-6);
                EXPECT_GE(p.y(), rect.top() - 1e-6);
                EXPECT_LE(p.y(), rect.bottom() + 1e-6);
            }
            std::uniform_real_distribution<double> x(rect.left() + 1, rect.right() - 1);
            std::uniform_real_distribution<double> y(rect.top() + 1, rect.bottom() - 1);
            int differing = 0;
            for (int k = 0; k < 200; ++k) {
                // Rounding down to whole pixels and adding a fraction still leaves the probe
                // inside the rectangle, because x and y are drawn one pixel in from its sides.
                const QPointF p(std::floor(x(random)) + 0.25, std::floor(y(random)) + 0.75);
                differing += Winding(polygon, p) != Winding(clipped, p);
            }
            EXPECT_EQ(differing, 0) << "reach " << reach << ", round " << round;
        }
    }
}

TEST(PrinterClip, SegmentsKeepTheirLine)
{
    const QRectF rect(0.0, 0.0, 1000.0, 1000.0);
    struct Case {
        QPointF a, b;
        bool visible;
        QPointF clippedA, clippedB;
    };
    // The third row lies on y = x + 200: it enters at x = 0 with y = 200 and leaves at y = 1000
    // with x = 800. The last row has no length, yet counts as visible because its point is inside.
    const Case cases[] = {
        {{100, 100}, {900, 900}, true, {100, 100}, {900, 900}},
        {{-1.0e9, 500}, {1.0e9, 500}, true, {0, 500}, {1000, 500}},
        {{-1.0e9, -1.0e9 + 200}, {1.0e9, 1.0e9 + 200}, true, {0, 200}, {800, 1000}},
        {{-5000, -10}, {5000, -10}, false, {}, {}},
        {{2000, 0}, {3000, 1000}, false, {}, {}},
        {{500, 500}, {500, 500}, true, {500, 500}, {500, 500}},
    };
    for (const Case& c : cases) {
        // ClipSegment writes the clipped ends back into its arguments, so it works on copies of
        // the row.
        QPointF a = c.a, b = c.b;
        ASSERT_EQ(ClipSegment(a, b, rect), c.visible) << c.a.x() << "," << c.a.y();
        if (!c.visible)
            continue;
        EXPECT_NEAR(a.x(), c.clippedA.x(), 1e-3);
        EXPECT_NEAR(a.y(), c.clippedA.y(), 1e-3);
        EXPECT_NEAR(b.x(), c.clippedB.x(), 1e-3);
        EXPECT_NEAR(b.y(), c.clippedB.y(), 1e-3);
    }
}

}  // namespace
}  // namespace morvane
