/*
 * Checks two conversions that run in opposite directions: CQuadraticConverter turns a cubic into
 * quadratic points, which it hands to the virtual EmitPoint, and CubicCurveBuilder turns on-curve
 * and off-curve points into line and cubic calls on a sink. RecordingConverter keeps the emitted
 * points twice, as text for exact comparison and as a chain that can be measured against the cubic
 * or fed back into the builder. The converter has a current point, so its output depends on where
 * the pen stood before.
 */
#include "geometry/quadconvert.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "curve_distance.h"
#include "model/errors.h"
#include "sink_helpers.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using Calls = std::vector<std::string>;

// Records the converter's points as "(x,y)" (on-curve) and "[x,y]" (off-curve).
class RecordingConverter : public CQuadraticConverter {
public:
    void EmitPoint(const IntPoint& p, int onCurve) override
    {
        const std::string xy = Cat({std::to_string(p.x), ",", std::to_string(p.y)});
        text.push_back(onCurve ? Cat({"(", xy, ")"}) : Cat({"[", xy, "]"}));
        chain.push_back({p, onCurve != 0});
    }
    // Lets a test choose the pen position. When it differs from the cubic's start, Convert emits
    // the start point first.
    void SetCurrent(IntPoint p) { current_ = p; }

    std::vector<std::string> text;
    std::vector<ChainPoint> chain;
};

std::vector<std::string> Converted(const CubicSegment& c, IntPoint current)
{
    RecordingConverter conv;
    conv.SetCurrent(current);
    conv.Convert(c);
    return conv.text;
}

using Text = std::vector<std::string>;

TEST(QuadraticConverter, Examples)
{
    // Neighbouring off-curve points stand for pieces joined at implied midpoints, so no on-curve
    // point is listed between them. The control (30,60) is found again because the cubic is that
    // quadratic raised: (0,0) + 2/3 * (30,60) = (20,40), and likewise (40,40) from the other end.
    struct Case {
        const char* what;
        CubicSegment cubic;
        IntPoint current;
        Text points;
    } const cases[] = {
        {"straight", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {0, 0}, {"(30,0)"}},
        {"straight, from elsewhere", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {5, 5}, {"(0,0)", "(30,0)"}},
        {"the raised quadratic of control (30,60)", {{0, 0}, {20, 40}, {40, 40}, {60, 0}}, {0, 0}, {"[30,60]", "(60,0)"}},
        // Coordinates of 16384 and more are converted like any others.
        {"the same quadratic, scaled by 300",
         {{0, 0}, {6000, 12000}, {12000, 12000}, {18000, 0}}, {0, 0}, {"[9000,18000]", "(18000,0)"}},
        {"beyond 2^29 only the end point", {{0, 0}, {0, 0x20000000}, {100, 100}, {200, 0}}, {0, 0}, {"(200,0)"}},
        // Odd piece counts where an end handle is missing: the first control
        // from p2 with the factor 1/27, or from p1 with (3n^2 - 1) / (2n^3).
        {"three pieces, p0 = p1", {{0, 0}, {0, 0}, {48, 40}, {166, 44}}, {0, 0}, {"[2,1]", "[32,20]", "[109,42]", "(166,44)"}},
        {"three pieces, p2 = p3", {{0, 0}, {-20, -15}, {40, 0}, {40, 0}}, {0, 0}, {"[-10,-7]", "[13,-6]", "[38,-1]", "(40,0)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Converted(c.cubic, c.current), c.points) << c.what;
}

TEST(QuadraticConverter, Trials)
{
    // Parallel end tangents: one quadratic cannot do.
    const CubicSegment s({0, 0}, {0, 100}, {100, 0}, {100, 100});
    RecordingConverter conv;
    // The end tangents lie on the lines x = 0 and x = 100, which never meet, so there is no place
    // for a single control.
    EXPECT_FALSE(conv.TryOneQuadratic(RealCubic(s), s.p0, s.p3));
    // Three pieces need a missing end handle.
    const CubicSegment arch({0, 0}, {10, 40}, {50, 40}, {60, 0});
    EXPECT_FALSE(conv.TryPieces(RealCubic(arch), 3, arch.p0, arch.p3));
    // A refused try must emit nothing, or its points would mix with those of the next try.
    EXPECT_TRUE(conv.text.empty());
    EXPECT_TRUE(conv.TryPieces(RealCubic(arch), 4, arch.p0, arch.p3));
    // One control per piece; the end point is not among them, so a caller has to add it.
    EXPECT_EQ(conv.text.size(), 4u);
}

TEST(QuadraticConverter, StaysWithinOneUnitOfWildCubics)
{
    // Loops and sharp S shapes that ten pieces do not follow: the cubic is
    // halved until every piece passes the check.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-6000, 6000);
    bool halved = false;
    for (int i = 0; i < 8; ++i) {
        const CubicSegment c({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                             {coord(rng), coord(rng)});
        RecordingConverter conv;
        conv.StartAt(c);
        conv.Convert(c);
        EXPECT_LE(ChainDeviation(c, conv.chain, 1024), 1.0) << i;
        EXPECT_EQ(conv.chain.back().p, c.p3);
        EXPECT_TRUE(conv.chain.back().onCurve);
        // Pieces of one run join at implied midpoints, so an on-curve point between the first and
        // the last one shows that the cubic was cut.
        for (size_t k = 1; k + 1 < conv.chain.size(); ++k) halved = halved || conv.chain[k].onCurve;
    }
    EXPECT_TRUE(halved);
}

TEST(QuadraticConverter, PassesOnExceptionsOfItsReceiver)
{
    struct Throwing : CQuadraticConverter {
        void EmitPoint(const IntPoint&, int onCurve) override
        {
            // This cubic yields one control and then its end point, so the exception leaves
            // EmitPoint at the very first point.
            if (!onCurve) throw std::runtime_error("receiver failure");
        }
    } conv;
    EXPECT_THROW(conv.Convert(CubicSegment({0, 0}, {20, 40}, {40, 40}, {60, 0})), std::runtime_error);
}

Calls Built(const std::function<void(CubicCurveBuilder&)>& feed)
{
    RecordingSink sink;
    CubicCurveBuilder builder(sink);
    feed(builder);
    return sink.calls;
}

TEST(CubicCurveBuilder, Examples)
{
    // The repeated point must not add a line of zero length.
    EXPECT_EQ(Built([](CubicCurveBuilder& b) {
                  b.Start({1, 2});
                  b.AddPoint({5, 6}, 1);
                  b.AddPoint({5, 6}, 1);
              }),
              (Calls{"MoveTo(1,2)", "LineTo(5,6)"}));
    EXPECT_EQ(Built([](CubicCurveBuilder& b) {
                  b.Start({0, 0});
                  b.AddPoint({30, 60}, 0);
                  b.AddPoint({60, 0}, 1);
              }),
              (Calls{"MoveTo(0,0)", "CurveTo((0,0)(20,40)(40,40)(60,0))"}));
    // Pending off-curve points close on the start point.
    EXPECT_EQ(Built([](CubicCurveBuilder& b) {
                  b.Start({0, 0});
                  b.AddPoint({30, 60}, 0);
                  b.Close();
              }),
              (Calls{"MoveTo(0,0)", "CurveTo((0,0)(20,40)(20,40)(0,0))", "ClosePath"}));
    EXPECT_EQ(Built([](CubicCurveBuilder& b) {
                  b.Start({0, 0});
                  b.AddPoint({10, 0}, 1);
                  b.Close();
              }),
              (Calls{"MoveTo(0,0)", "LineTo(10,0)", "ClosePath"}));
    // Two controls that no cubic follows: cut at their midpoint (truncated)
    // and raised piece by piece.
    EXPECT_EQ(Built([](CubicCurveBuilder& b) {
                  b.Start({0, 0});
                  b.AddPoint({100, 0}, 0);
                  b.AddPoint({101, 100}, 0);
                  b.AddPoint({0, 100}, 1);
              }),
              (Calls{"MoveTo(0,0)", "CurveTo((0,0)(67,0)(100,17)(100,50))", "CurveTo((100,50)(101,83)(67,100)(0,100))"}));
}

TEST(CubicCurveBuilder, FitsOneCubicToTheQuadraticsOfACubic)
{
    // The quadratic points the converter makes for a cubic go back to one cubic.
    const CubicSegment cubics[] = {
        {{0, 0}, {0, 400}, {300, 700}, {700, 700}},
        {{0, 0}, {100, 300}, {400, 300}, {500, 0}},
        {{-300, 200}, {-300, 900}, {600, 1100}, {900, 500}},
    };
    for (const CubicSegment& c : cubics) {
        int tried = 0;
        // Not every count works for every cubic; refused ones are skipped, and the check on tried
        // makes sure that at least one was fitted.
        for (int n : {2, 4, 6, 8}) {
            RecordingConverter conv;
            if (!conv.TryPieces(RealCubic(c), n, c.p0, c.p3)) continue;
            ++tried;
            RecordingSink sink;
            CubicCurveBuilder builder(sink);
            builder.Start(c.p0);
            for (const ChainPoint& p : conv.chain) builder.AddPoint(p.p, 0);
            builder.AddPoint(c.p3, 1);
            // One MoveTo and a single CurveTo: more calls would mean that the points were raised
            // piece by piece.
            ASSERT_EQ(sink.calls.size(), 2u) << n;
        }
        EXPECT_GE(tried, 1);
    }
}

TEST(CubicCurveBuilder, BufferGrowsInStepsAndShrinksOnClose)
{
    RecordingSink sink;
    CubicCurveBuilder builder(sink);
    EXPECT_EQ(builder.Capacity(), 256);
    builder.Start({0, 0});
    // The start point takes a place too, so the 256th added point is number 257 and forces the
    // next step.
    for (int i = 1; i <= 256; ++i) builder.AddPoint({i * 10, (i % 2) * 10}, 0);
    EXPECT_EQ(builder.Count(), 257);
    EXPECT_EQ(builder.Capacity(), 512);
    builder.Close();
    EXPECT_EQ(builder.Capacity(), 256);
    EXPECT_EQ(sink.calls.back(), "ClosePath");

    // At the limit the builder refuses with the buffer unchanged.
    CubicCurveBuilder limited(sink);
    limited.SetPointLimit(300);
    limited.Start({0, 0});
    // Together with the start point this fills the buffer to exactly 300. The step from 256 stops
    // at the limit instead of going on to 512.
    for (int i = 1; i < 300; ++i) limited.AddPoint({i, 0}, 0);
    try {
        limited.AddPoint({1, 1}, 0);
        ADD_FAILURE() << "no exception";
    } catch (const GeomError& e) {
        EXPECT_EQ(e.Code(), GEOM_ERR_TOO_MANY_POINTS);
    }
    EXPECT_EQ(limited.Capacity(), 300);
    EXPECT_EQ(limited.Count(), 300);
}

}  // namespace
}  // namespace morvane
