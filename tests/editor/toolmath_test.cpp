// The tools' shared arithmetic without a window, and automatic scrolling
// on a shown canvas: what moves, what is painted again, what the rulers
// hear.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/toolmath.h"
#include "editor_helpers.h"

namespace morvane {
namespace {

using test::CanvasFixture;

constexpr double kDegree = std::numbers::pi / 180.0;

TEST(ConstrainToAngle, SnapsOntoTheOriginTheAxesOrTheAngleSteps)
{
    struct Case {
        const char* name;
        double scale;
        ShortPoint moving;
        ShortPoint expected;
    };
    // Origin (100, 100), 15-degree steps. At 0.5 pixels per unit the
    // tolerance is 6 units (3 pixels), the axis zone reaches 30.
    const ShortPoint o(100, 100);
    const Case cases[] = {
        {"on the origin", 0.5, o, o},
        {"at the tolerance", 0.5, {106, 100}, o},
        {"inside the tolerance, slanted", 0.5, {104, 104}, o},
        {"just beyond the tolerance: an axis", 0.5, {107, 101}, {107, 100}},
        {"a tie is vertical", 0.5, {110, 110}, {100, 110}},
        {"a tie below left is vertical", 0.5, {90, 90}, {100, 90}},
        {"exactly 5t (18, 24) is still an axis", 0.5, {118, 124}, {100, 124}},
        {"exactly 5t (-24, 18)", 0.5, {76, 118}, {76, 100}},
        // (40, 30): r = 50 at 53.13 degrees from the y axis, quantised to 60:
        // (50 sin 60, 50 cos 60) = (43.30, 25.00).
        {"beyond 5t to 60 degrees", 0.5, {140, 130}, {143, 125}},
        // (-30, 1): r = 30.017 at -88.09 degrees, quantised to -90.
        {"beyond 5t to -90 degrees", 0.5, {70, 101}, {70, 100}},
        // (20, -30): r = 36.06 at 146.31 degrees, quantised to 150:
        // (36.06 sin 150, 36.06 cos 150) = (18.03, -31.22).
        {"beyond 5t below", 0.5, {120, 70}, {118, 69}},
        // Four pixels per unit: 3 / 4 would be under one unit; the
        // tolerance stays 1, so one unit off still snaps onto the origin.
        {"never under one unit", 4.0, {101, 100}, o},
        {"one unit diagonal is beyond it", 4.0, {101, 101}, {100, 101}},
        {"and 5 units the axis zone", 4.0, {103, 104}, {100, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConstrainToAngle(o, c.moving, 15 * kDegree, c.scale), c.expected);
    }
}

TEST(ClampToDesignSpace, OnlyAnAxisBeyondTheLimitIsRewritten)
{
    // Three pixels per unit: a pixel taken to units and back is not always
    // the same pixel, so an axis inside the limit must be left alone.
    const CViewMapping m{20, 250, 3.0, -3.0};
    struct Case {
        const char* name;
        IntPoint in;
        IntPoint out;
    };
    const Case cases[] = {
        {"inside, kept to the pixel", {7, 5}, {7, 5}},
        {"x beyond +10000", {40000, 5}, {m.XToView(10000), 5}},
        {"x beyond -10000", {-40000, 5}, {m.XToView(-10000), 5}},
        {"y beyond +10000 (up, so negative pixels)", {7, -40000}, {7, m.YToView(10000)}},
        {"both", {40000, 40000}, {m.XToView(10000), m.YToView(-10000)}},
        {"exactly at the limit", {m.XToView(10000), 5}, {m.XToView(10000), 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClampToDesignSpace(c.in, m), c.out);
    }
    EXPECT_EQ(m.XToView(10000), 30020);
}

TEST(AutoScroll, AmountsAtAndBeyondTheEdges)
{
    const IntRect client{0, 0, 400, 300};
    struct Case {
        IntPoint p;
        ScrollAmount amount;
        int32_t rulers;
    };
    const Case cases[] = {
        {{200, 150}, {0, 0}, 0},
        {{0, 0}, {0, 0}, 0},
        {{399, 299}, {0, 0}, 0},
        // Right and bottom are the first pixels outside, yet no step there.
        {{400, 150}, {0, 0}, 0},
        {{401, 150}, {-8, 0}, 5},
        {{416, 150}, {-8, 0}, 5},
        {{417, 150}, {-8, 0}, 5},
        {{420, 150}, {-10, 0}, 5},
        {{440, 150}, {-20, 0}, 5},
        {{441, 150}, {-20, 0}, 5},
        {{446, 150}, {-22, 0}, 5},  // half of 46 is 23, made even toward zero
        {{-1, 150}, {8, 0}, 5},
        {{-41, 150}, {20, 0}, 5},
        {{200, 300}, {0, 0}, 0},
        {{200, 301}, {0, -8}, 6},
        {{200, 340}, {0, -20}, 6},
        {{200, 341}, {0, -20}, 6},
        {{200, -1}, {0, 8}, 6},
        {{441, -41}, {-20, 20}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(AutoScrollAmount(c.p, client), c.amount);
        EXPECT_EQ(AutoScrollRulerCode(AutoScrollAmount(c.p, client)), c.rulers);
    }
    const AutoScrollArea area = AutoScrollBands(client);
    EXPECT_EQ(area.scrolled, (IntRect{25, 8, 375, 292}));
    EXPECT_EQ(area.bands[0], (IntRect{0, 0, 400, 8}));
    EXPECT_EQ(area.bands[1], (IntRect{0, 292, 400, 300}));
    EXPECT_EQ(area.bands[2], (IntRect{0, 0, 25, 300}));
    EXPECT_EQ(area.bands[3], (IntRect{375, 0, 400, 300}));
}

TEST(AutoScroll, TheCanvasScrollsInsideTheBandsAndPaintsThemAgain)
{
    CanvasFixture f;
    f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
    CGlyphTool* tool = f.canvas->Tool();
    f.Paint();
    // A mark inside the scrolled area, to see it move.
    f.canvas->Surface().SetPixel(200, 150, 0xFF0000);
    const CViewMapping before = f.canvas->Mapping();

    EXPECT_FALSE(tool->AutoScroll(IntPoint(400, 150), false, false));
    EXPECT_TRUE(f.frame.rulers.empty());
    EXPECT_FALSE(f.canvas->HasInvalidArea());

    EXPECT_TRUE(tool->AutoScroll(IntPoint(440, 310), false, false));
    EXPECT_EQ(f.canvas->Mapping().offsetX, before.offsetX - 20);
    EXPECT_EQ(f.canvas->Mapping().offsetY, before.offsetY - 8);
    EXPECT_EQ(f.frame.rulers, std::vector<int32_t>{4});
    EXPECT_EQ(f.canvas->Surface().Pixel(180, 142), 0xFF0000u);
    const QRegion invalid = f.canvas->InvalidRegion();
    for (QPoint band : {QPoint(200, 3), QPoint(200, 296), QPoint(10, 150), QPoint(390, 150)})
        EXPECT_TRUE(invalid.contains(band)) << band.x() << "," << band.y();
    // The strips the move uncovered inside the scrolled area.
    EXPECT_TRUE(invalid.contains(QPoint(360, 150)));
    EXPECT_TRUE(invalid.contains(QPoint(200, 287)));
    EXPECT_FALSE(invalid.contains(QPoint(200, 150)));
    // With update now the canvas is painted at once.
    EXPECT_TRUE(tool->AutoScroll(IntPoint(-1, 150), false, true));
    EXPECT_FALSE(f.canvas->HasInvalidArea());
    EXPECT_EQ(f.frame.rulers.back(), 5);
}

TEST(LerpRounded, TheLineThroughTwoValuesRoundedHalfDown)
{
    struct Case {
        int32_t a, b, c, d, e, expected;
    };
    const Case cases[] = {
        {7, 0, 7, 10, 123, 7},     // a = c: a, wherever e is
        {10, 0, 20, 10, 0, 10},    // e = b gives a
        {10, 0, 20, 10, 10, 20},   // e = d gives c
        {10, 0, 20, 10, 5, 15},
        {10, 0, 20, 10, 30, 40},   // beyond the second position
        {0, 0, 1, 2, 1, 0},        // 0.5 goes down
        {0, 0, -1, 2, 1, -1},      // -0.5 goes down too
        {100, 50, 200, 150, 75, 125},
        {5, 3, 9, 3, 3, 5},        // two equal positions: the first value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " +
                     std::to_string(c.d) + " " + std::to_string(c.e));
        EXPECT_EQ(LerpRounded(c.a, c.b, c.c, c.d, c.e), c.expected);
    }
}

TEST(StripBlanks, KeepsOnlyPrintableAsciiWithoutSpaces)
{
    std::string text = " Times\tNew Roman\x80\xE9-\x7F!\x01";
    StripBlanks(text);
    EXPECT_EQ(text, "TimesNewRoman-\x7F!");
    std::string empty = " \t ";
    StripBlanks(empty);
    EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace morvane
