// Real glyph outlines (tests/data/bounds_fixture.txt, written by
// tools/gen_bounds_fixture.py from fonts-urw-base35 and fonts-dejavu-core)
// against fontTools' bounds pens, and transformation round trips on them.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/hittest.h"
#include "geometry/transform.h"
#include "model/glyph_helpers.h"
#include "model/mastercontext.h"
#include "model/rounding.h"

namespace morvane {
namespace {

using testing::Nodes;

constexpr double kPi = 3.14159265358979323846;

// Both boxes are stored as xMin, yMin, xMax, yMax. The control box is whole units, while the tight
// one may have fractions where a curve peaks between its points. The owned glyph makes the struct
// move-only.
struct FixtureGlyph {
    std::string label;
    bool cubic = true;
    double tight[4] = {};  // fontTools BoundsPen
    int32_t control[4] = {};  // fontTools ControlBoundsPen
    std::unique_ptr<CGlyph> glyph;
};

// Reads one glyph per line: font, name, kind, four tight bounds, four control bounds, a node
// count, then for each node a letter and its coordinate pairs. The extraction order below is the
// file format, so both must change together.
std::vector<FixtureGlyph> LoadFixture()
{
    std::vector<FixtureGlyph> glyphs;
    // If the file cannot be opened, the loop ends at once and the list stays empty.
    std::ifstream in(MORVANE_TEST_DATA "/bounds_fixture.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        FixtureGlyph g;
        std::string font, name, kind;
        int32_t count = 0;
        s >> font >> name >> kind;
        for (double& v : g.tight) s >> v;
        for (int32_t& v : g.control) s >> v;
        s >> count;
        g.label = font + " " + name;
        g.cubic = kind == "C";
        g.glyph = std::make_unique<CGlyph>();
        for (int32_t i = 0; i < count; ++i) {
            std::string op;
            s >> op;
            const uint16_t header = op == "M" ? NODE_MOVE : op == "L" ? NODE_LINE : op == "C" ? NODE_CURVE : NODE_QOFFCURVE;
            NodeBuffer b;
            OutlineNode* node = b.Set(header, 1);
            // The header set above decides how many pairs follow: one for a move, line or
            // off-curve node, three for a curve, its end point first and then its two control
            // points.
            for (int32_t j = 0; j < node->PointCount(); ++j) {
                int32_t x = 0, y = 0;
                s >> x >> y;
                node->Point(j, 0, 1) = ShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
            }
            g.glyph->AppendNode(node);
        }
        // A failed read leaves the stream failed, so this one check covers every field of the
        // line. The failure is not fatal and the remaining lines still load.
        if (!s) ADD_FAILURE() << "malformed fixture line: " << g.label;
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

const std::vector<FixtureGlyph>& Fixture()
{
    // Parsed on the first call and then shared by the tests, so a test that transforms a glyph
    // must work on a copy.
    static const std::vector<FixtureGlyph> glyphs = LoadFixture();
    return glyphs;
}

// The integral box enclosing a real extent: lo is floor(v), hi is ceil(v)
// (with room for the last bits of two different computations).
bool IsFloor(int32_t lo, double v) { return lo <= v + 1e-7 && lo > v - 1.0 - 1e-7; }
// For v = 10.2 only 11 passes. For v = 10.0 both 10 and 11 pass, because of the slack at the upper
// end.
bool IsCeil(int32_t hi, double v) { return hi >= v - 1e-7 && hi < v + 1.0 + 1e-7; }

// The other tests loop over the fixture and would pass on an empty list; these minimums make a
// missing or truncated file fail.
TEST(BoundsFixture, HasCubicAndQuadraticGlyphs)
{
    int32_t cubic = 0, quadratic = 0;
    for (const FixtureGlyph& g : Fixture()) (g.cubic ? cubic : quadratic) += 1;
    EXPECT_GE(cubic, 100);
    EXPECT_GE(quadratic, 100);
}

TEST(BoundsFixture, MasterBoundsMatchFontTools)
{
    for (const FixtureGlyph& g : Fixture()) {
        ShortBox box;
        GetMasterBounds(*g.glyph, 0, box);
        if (g.cubic) {
            // The exact extent of the curves, rounded outwards.
            EXPECT_TRUE(IsFloor(box.xMin, g.tight[0]) && IsFloor(box.yMin, g.tight[1]) &&
                        IsCeil(box.xMax, g.tight[2]) && IsCeil(box.yMax, g.tight[3]))
                << g.label << ": " << box.xMin << " " << box.yMin << " " << box.xMax << " " << box.yMax;
        } else {
            // Quadratic runs count with their control polygon.
            EXPECT_EQ(box, (ShortBox{Low16(g.control[0]), Low16(g.control[1]), Low16(g.control[2]), Low16(g.control[3])}))
                << g.label;
        }
        // Here cubic glyphs are held to their control polygon too, unlike the tight box above.
        CMasterContext context;
        ComputeContextBounds(*g.glyph, context, box);
        EXPECT_EQ(box, (ShortBox{Low16(g.control[0]), Low16(g.control[1]), Low16(g.control[2]), Low16(g.control[3])}))
            << g.label;
    }
}

TEST(BoundsFixture, QuarterTurnTurnsTheBounds)
{
    const double s = std::sin(kPi / 2), c = std::cos(kPi / 2);
    const ShortPoint pivot(250, 300);
    for (const FixtureGlyph& g : Fixture()) {
        // The tight extent is compared only for cubics, since quadratic bounds follow the control
        // polygon.
        if (!g.cubic) continue;
        std::unique_ptr<CGlyph> turned = CGlyph::ConstructCopy(g.glyph.get());
        ASSERT_EQ(TransformMaster(*turned, 0, RotatePoint, s, c, pivot, 0), 0) << g.label;
        // (x, y) goes to (550 - y, x + 50).
        ShortBox box;
        // The turn gives x = 250 - (y - 300) and y = 300 + (x - 250). The largest y therefore
        // becomes the smallest x: a tight box 0, 0, 500, 700 turns into -150, 50, 550, 550.
        GetMasterBounds(*turned, 0, box);
        EXPECT_TRUE(IsFloor(box.xMin, 550 - g.tight[3]) && IsCeil(box.xMax, 550 - g.tight[1]) &&
                    IsFloor(box.yMin, g.tight[0] + 50) && IsCeil(box.yMax, g.tight[2] + 50))
            << g.label;
    }
}

TEST(BoundsFixture, TransformationRoundTrips)
{
    struct Step {
        PointTransform f;
        double p, q;
    };
    const double s = std::sin(kPi / 2), c = std::cos(kPi / 2);
    // Each trip multiplies out to the identity: four quarter turns, 2 by 0.5, 3 by 1/3 with a
    // double mirroring, and a slant undone by its negative sine, where 0.04 + 0.96 = 1.
    const std::vector<std::vector<Step>> trips = {
        {{RotatePoint, s, c}, {RotatePoint, s, c}, {RotatePoint, s, c}, {RotatePoint, s, c}},
        {{ScalePoint, 2.0, 2.0}, {ScalePoint, 0.5, 0.5}},
        {{ScalePoint, 3.0, -1.0}, {ScalePoint, 1.0 / 3.0, -1.0}},
        {{SlantPoint, 0.2, std::sqrt(0.96)}, {SlantPoint, -0.2, std::sqrt(0.96)}},
    };
    for (const FixtureGlyph& g : Fixture()) {
        // All steps of a trip must share one pivot to cancel out. The middle of the control box
        // also keeps the tripled coordinates small enough for 16 bits.
        const ShortPoint pivot(Low16((g.control[0] + g.control[2]) / 2), Low16((g.control[1] + g.control[3]) / 2));
        for (size_t trip = 0; trip < trips.size(); ++trip) {
            std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(g.glyph.get());
            for (const Step& step : trips[trip])
                ASSERT_EQ(TransformMaster(*copy, 0, step.f, step.p, step.q, pivot, 0), 0) << g.label;
            const auto before = Nodes(*g.glyph), after = Nodes(*copy);
            ASSERT_EQ(before.size(), after.size());
            for (size_t i = 0; i < before.size(); ++i)
                for (size_t j = 0; j < before[i].points.size(); ++j) {
                    // Every step stores whole units, so rounding may leave a point one unit away.
                    EXPECT_LE(std::abs(before[i].points[j].x - after[i].points[j].x), 1) << g.label << " trip " << trip;
                    EXPECT_LE(std::abs(before[i].points[j].y - after[i].points[j].y), 1) << g.label << " trip " << trip;
                }
        }
    }
}

}  // namespace
}  // namespace morvane
