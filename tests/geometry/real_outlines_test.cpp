// The sinks and converters on real glyph outlines from Debian's DejaVu
// (TrueType, quadratic) and URW base 35 (Type 1, cubic) fonts, with
// fontTools as the oracle for the areas and the cu2qu point counts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "curve_distance.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "outline_fixture.h"
#include "printers.h"
#include "model/numeric.h"

namespace morvane {
namespace {

using namespace morvane::testing;

const std::vector<FixtureGlyph>& Glyphs() { return FixtureGlyphs(); }

// The cubics and the on-curve points of a walk.
struct Curves {
    std::vector<CubicSegment> cubics;
    std::vector<IntPoint> onCurve;
};

// Overrides the pen calls that WalkToPen makes and keeps the points in walk order. A quadratic
// adds its end point but no entry to `cubics`, so the loops over `cubics` further down pass over
// quadratic segments.
class CurveCollector : public CPathSink {
public:
    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override { onCurve.push_back(p); }
    // The end point of a quadratic is halved before it is stored, so that it has the same units as
    // the points of the other calls.
    void QuadTo(const QuadSegment& q, int) override { onCurve.push_back(HalvedPoint(q.p2)); }
    void CurveTo(const CubicSegment& c) override
    {
        cubics.push_back(c);
        onCurve.push_back(c.p3);
    }
    void LineTo(const IntPoint& p) override { onCurve.push_back(p); }
    void ClosePath() override {}
    int EndPath() override { return 0; }

    std::vector<CubicSegment> cubics;
    std::vector<IntPoint> onCurve;
};

Curves Collect(const COutline& outline)
{
    CurveCollector c;
    WalkToPen(outline, c, 0);
    return {c.cubics, c.onCurve};
}

// Keeps what a converter emits instead of building nodes, so one cubic can be measured on its own.
// The chain grows with each call, so a new curve needs a new recorder.
class ChainRecorder : public CQuadraticConverter {
public:
    void EmitPoint(const IntPoint& p, int onCurve) override { chain.push_back({p, onCurve != 0}); }
    std::vector<ChainPoint> chain;
};

int32_t CountNodes(const COutline& outline, uint8_t type)
{
    int32_t n = 0;
    for (int32_t i = 0; i < outline.NodeCount(); ++i) n += outline.NodeAt(i)->Type() == type ? 1 : 0;
    return n;
}

TEST(RealOutlines, WalkAreasMatchFontTools)
{
    // Without this floor, an empty fixture list would let the loop pass with nothing compared.
    ASSERT_GT(Glyphs().size(), 300u);
    // The tolerance is relative plus a small constant: an area of 500000 allows 0.501, and an area
    // near zero still allows 0.001.
    for (const FixtureGlyph& g : Glyphs())
        EXPECT_NEAR(AreaOf(*g.outline), g.area, 1e-6 * std::fabs(g.area) + 1e-3) << g.font << " " << g.name;
}

TEST(RealOutlines, TheBuilderGivesTheOutlineBack)
{
    for (const FixtureGlyph& g : Glyphs()) {
        COutline rebuilt;
        // The walk feeds the builder with no filter, so the two dumps must be equal, not just
        // close.
        RebuildOutline(*g.outline, 0, OutlineFilter::kNone, rebuilt);
        EXPECT_EQ(Dump(rebuilt), Dump(*g.outline)) << g.font << " " << g.name;
    }
}

TEST(RealOutlines, NodesAtExtremesKeepTheAreaAndMarkEveryExtreme)
{
    int32_t changed = 0;
    for (const FixtureGlyph& g : Glyphs()) {
        COutline outline;
        // The nodes are added in place, so the work is done on a copy and the fixture stays usable
        // as the reference below.
        outline.CopyNodes(*g.outline);
        changed += AddNodesAtExtremes(outline, 0);
        EXPECT_NEAR(AreaOf(outline), g.area, 0.005 * std::fabs(g.area)) << g.font << " " << g.name;

        const Curves after = Collect(outline);
        // No curve reaches more than a unit beyond its end points.
        for (const CubicSegment& c : after.cubics) {
            const IntBox box = c.TightBounds();
            EXPECT_GE(box.xMin, std::min(c.p0.x, c.p3.x) - 1) << g.name;
            EXPECT_LE(box.xMax, std::max(c.p0.x, c.p3.x) + 1) << g.name;
            EXPECT_GE(box.yMin, std::min(c.p0.y, c.p3.y) - 1) << g.name;
            EXPECT_LE(box.yMax, std::max(c.p0.y, c.p3.y) + 1) << g.name;
        }
        // Every extreme of the old curves is a node now.
        for (const CubicSegment& c : Collect(*g.outline).cubics) {
            const RealCubic rc(c);
            // Solves C'(t) = 0 for one axis, with the common factor 3 left out since it does not
            // move the roots. For the values 0, 100, 100, 0 this gives qa = 0, qb = -200, qc =
            // 100, hence t = 0.5.
            auto extremes = [&](double a, double b, double e, double d) {
                double roots[2];
                const double qa = d - 3.0 * e + 3.0 * b - a, qb = 2.0 * ((e - b) - (b - a)), qc = b - a;
                const int n = QuadraticRootsInUnitRange(roots, qa, qb, qc);
                for (int i = 0; i < n; ++i) {
                    const RealPoint p = rc.PointAt(roots[i]);
                    double nearest = 1e300;
                    // Squared distances are enough to find the nearest node; the root is taken
                    // once, afterwards.
                    for (const IntPoint& q : after.onCurve) nearest = std::min(nearest, SquaredLength(RealPoint(q) - p));
                    EXPECT_LE(std::sqrt(nearest), 1.0) << g.name << " at t " << roots[i];
                }
            };
            extremes(c.p0.x, c.p1.x, c.p2.x, c.p3.x);
            extremes(c.p0.y, c.p1.y, c.p2.y, c.p3.y);
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(RealOutlines, QuadraticConversionStaysWithinAUnitWithAboutAsManyPointsAsCu2qu)
{
    int64_t ours = 0, theirs = 0;
    for (const FixtureGlyph& g : Glyphs()) {
        if (!g.cubic) continue;
        int32_t glyphPoints = 0;
        for (const CubicSegment& c : Collect(*g.outline).cubics) {
            ChainRecorder conv;
            conv.StartAt(c);
            conv.Convert(c);
            // The deviation is checked curve by curve, so a bad piece cannot hide behind good ones
            // in a total.
            EXPECT_LE(ChainDeviation(c, conv.chain, 32), 1.0) << g.name;
            for (const ChainPoint& p : conv.chain) glyphPoints += p.onCurve ? 0 : 1;
        }
        // The rebuilt outline holds the same off-curve points.
        COutline quadratic;
        RebuildOutline(*g.outline, 0, OutlineFilter::kQuadratic, quadratic);
        EXPECT_EQ(CountNodes(quadratic, NODE_QOFFCURVE), glyphPoints) << g.name;
        EXPECT_EQ(CountNodes(quadratic, NODE_CURVE), 0) << g.name;
        ours += glyphPoints;
        theirs += g.cu2qu;
    }
    ASSERT_GT(theirs, 0);
    std::printf("off-curve points: %lld here, %lld by cu2qu\n", static_cast<long long>(ours), static_cast<long long>(theirs));
    // The difference counts both ways: with 10000 points by cu2qu, anything from 8500 to 11500
    // passes.
    EXPECT_LE(std::fabs(static_cast<double>(ours - theirs)), 0.15 * static_cast<double>(theirs))
        << "ours " << ours << ", cu2qu " << theirs;
}

TEST(RealOutlines, QuadraticsAndCubicsConvertBothWays)
{
    for (const FixtureGlyph& g : Glyphs()) {
        COutline there, back;
        // The first pass converts away from the glyph's own curve type and the second converts
        // back. Both areas are compared with the fixture's, so the errors of the two passes
        // together must stay within 0.5 percent.
        RebuildOutline(*g.outline, 0, g.cubic ? OutlineFilter::kQuadratic : OutlineFilter::kCubic, there);
        RebuildOutline(there, 0, g.cubic ? OutlineFilter::kCubic : OutlineFilter::kQuadratic, back);
        EXPECT_EQ(CountNodes(there, g.cubic ? NODE_CURVE : NODE_QOFFCURVE), 0) << g.name;
        EXPECT_NEAR(AreaOf(there), g.area, 0.005 * std::fabs(g.area)) << g.font << " " << g.name;
        EXPECT_NEAR(AreaOf(back), g.area, 0.005 * std::fabs(g.area)) << g.font << " " << g.name;
    }
}

}  // namespace
}  // namespace morvane
