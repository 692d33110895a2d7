// The hint engine: scaling of points, zones and stems, 26.6 rounding, each
// command kind, ordering, delta merging, grid fitting and stored programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/errors.h"
#include "ttconvert/hint_helpers.h"
#include "ttconvert/hintengine.h"

namespace morvane {
namespace {

using testing::AddCommand;
using testing::FontValues;
using testing::Kinds;
using testing::MakeHintFont;
using testing::MakeQuadGlyph;
using testing::StoredProgram;
using testing::TestCommand;

// ---------------------------------------------------------------------------
// Scaling

TEST(HintEngineScaling, PointsAndPhantomPoints)
{
    auto font = MakeHintFont(FontValues{});
    auto glyph = MakeQuadGlyph({{{100, 250}, {300, 250, false}, {300, 0}}}, 500);
    CHintEngine engine;
    engine.Bind(font.get(), glyph.get());
    // Three outline points and the two phantom points, which take the indexes 3 and 4.
    ASSERT_EQ(engine.PointCount(), 5);
    // Font units x 64 before a size is set.
    EXPECT_EQ(engine.Working(0)->x, 6400);
    // The move node gives the first point both flags; later points carry just on-curve or
    // off-curve.
    EXPECT_EQ(engine.Working(0)->flags, POINT_ON_CURVE | POINT_CONTOUR_START);
    EXPECT_EQ(engine.Working(1)->flags, POINT_OFF_CURVE);
    EXPECT_EQ(engine.Working(2)->flags, POINT_ON_CURVE);

    engine.SetPpem(48);
    // ceil(100 x 64 x 48 / 1000 - 0.5) = ceil(306.7) = 307
    EXPECT_EQ(engine.Working(0)->x, 307);
    EXPECT_EQ(engine.Working(0)->y, 768);
    // The reference copy is scaled along with the working copy, so the two agree until a command
    // moves a point.
    EXPECT_EQ(engine.Reference(0)->x, 307);
    // Origin (0, -units per em / 50) and advance (500, -20).
    EXPECT_EQ(engine.Working(3)->x, 0);
    EXPECT_EQ(engine.Working(3)->y, -61);  // -1280 x 48 / 1000 = -61.44
    // 500 x 64 x 48 / 1000 = 1536, which is exactly 24 pixels.
    EXPECT_EQ(engine.Working(4)->x, 1536);
    // Each phantom point opens a contour of its own, so it is not interpolated together with the
    // glyph's last contour.
    EXPECT_EQ(engine.Working(4)->flags, POINT_ON_CURVE | POINT_CONTOUR_START);
}

TEST(HintEngineScaling, GlyphWithoutNodesOrWithoutGlyph)
{
    CHintEngine engine;
    engine.Bind(nullptr, nullptr);
    // Without a font the engine falls back on 1000 units per em, and without a glyph there are not
    // even phantom points.
    EXPECT_EQ(engine.UnitsPerEm(), 1000);
    EXPECT_EQ(engine.PointCount(), 0);

    auto empty = MakeQuadGlyph({}, 600);
    engine.SetGlyph(empty.get());
    // A glyph with no nodes still has an origin and an advance.
    ASSERT_EQ(engine.PointCount(), 2);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(engine.Working(i)->flags, POINT_ON_CURVE | POINT_CONTOUR_START);
    EXPECT_EQ(engine.Working(0)->y, -20 * 64);  // no font: depth 20

    auto font = MakeHintFont(FontValues{}.Upm(2048));
    engine.SetFont(font.get());
    // Setting a font lets go of the glyph, so the glyph has to be set again before any point is
    // read.
    EXPECT_EQ(engine.Glyph(), nullptr);
    engine.SetGlyph(empty.get());
    EXPECT_EQ(engine.Working(0)->y, -40 * 64);  // 2048 / 50
}

TEST(HintEngineScaling, ZonesAtASize)
{
    // Bottom zone from the first BlueValues pair, top zones from the others,
    // bottom zones from OtherBlues.
    auto font = MakeHintFont(FontValues{}.Upm(1000).Blues({-12, 0, 500, 512, 700, 730}).OtherBlues({-212, -200}));
    CHintEngine engine;
    engine.SetFont(font.get());
    ASSERT_EQ(engine.BottomZoneCount(), 2);
    ASSERT_EQ(engine.TopZoneCount(), 2);
    // A zone pair is the flat edge and the height. A top zone's flat edge is the lower value of
    // its pair, a bottom zone's the upper one: -212, -200 becomes -200 and 12.
    EXPECT_EQ(*engine.FontTopZone(0), HintPair(500, 12));
    EXPECT_EQ(*engine.FontBottomZone(0), HintPair(0, 12));
    EXPECT_EQ(*engine.FontBottomZone(1), HintPair(-200, 12));

    struct Case {
        int32_t ppem;
        HintPair top0, top1, bottom0, bottom1;
    };
    // The flat edge is rounded to the nearest pixel, also below the baseline: -200 at 48 ppem lies
    // at -9.6 pixels and gives -10. The height is cut off instead: 30 at 48 ppem is 1.44 and gives
    // 1, and 12 at 100 ppem is 1.2 and gives 1.
    const Case cases[] = {
        // (500 x 48 x 64 + 500) / 1000 = 1536, (1536 + 32) / 64 = 24; 12 x 48 / 1000 = 0
        {48, {24, 0}, {34, 1}, {0, 0}, {-10, 0}},
        {12, {6, 0}, {8, 0}, {0, 0}, {-2, 0}},
        {100, {50, 1}, {70, 3}, {0, 1}, {-20, 1}},
    };
    for (const Case& c : cases) {
        engine.SetPpem(c.ppem);
        SCOPED_TRACE(c.ppem);
        EXPECT_EQ(*engine.TopZone(0), c.top0);
        EXPECT_EQ(*engine.TopZone(1), c.top1);
        EXPECT_EQ(*engine.BottomZone(0), c.bottom0);
        EXPECT_EQ(*engine.BottomZone(1), c.bottom1);
    }
    // -1 keeps the size and rescales from the font-unit copies.
    engine.SetPpem(-1);
    EXPECT_EQ(engine.Ppem(), 100);
    EXPECT_EQ(*engine.TopZone(1), HintPair(70, 3));
}

TEST(HintEngineScaling, StemsWithPpemThresholds)
{
    struct Case {
        int32_t stem;
        // The four numbers are the first sizes at which the stem is 2, 3, 4 and 5 pixels wide.
        // Below the last one the row alone decides; from there on the formula does, but with no
        // less than 5 pixels.
        StemPpemThresholds thresholds;
        int32_t ppem;
        int32_t pixels;
    };
    // With 20, 40, 60, 80 the stem is 1 pixel at 19 ppem, 2 from 20 on and still 4 at 79. A row of
    // zeros counts as no row: stem 80 at 48 ppem keeps the formula's 4 and is not raised to 5.
    const Case cases[] = {
        {80, {{0, 0, 0, 0}}, 48, 4},        // (1000 + 7680) / 2000
        {80, {{20, 40, 60, 80}}, 48, 3},    // 48 < 60
        {80, {{20, 40, 60, 80}}, 19, 1},
        {80, {{20, 40, 60, 80}}, 20, 2},
        {80, {{20, 40, 60, 80}}, 79, 4},
        {80, {{20, 40, 60, 80}}, 80, 6},    // (1000 + 12800) / 2000
        {80, {{5, 6, 7, 8}}, 48, 5},        // formula 4, raised to 5
        {10, {{0, 0, 0, 0}}, 12, 1},        // formula 0, raised to 1
        {0, {{0, 0, 0, 0}}, 72, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stem) + " at " + std::to_string(c.ppem));
        // Both axes get the same stem, but only the H stem gets a row, so the two results differ
        // by the thresholds alone.
        auto font = MakeHintFont(FontValues{}.Upm(1000).StemH({c.stem}).StemV({c.stem}));
        font->ttParams.hStems.SetRows(&c.thresholds, 1);
        CHintEngine engine;
        engine.SetFont(font.get());
        engine.SetPpem(c.ppem);
        EXPECT_EQ(engine.ScaledStem(HintAxis::Y, 0), c.pixels);
        // The V stem has no threshold row: the formula, without growing the
        // font's table.
        const int32_t formula = std::max((1000 + c.stem * c.ppem * 2) / 2000, 1);
        EXPECT_EQ(engine.ScaledStem(HintAxis::X, 0), formula);
        EXPECT_EQ(font->ttParams.vStems.Count(), 0);
    }
}

TEST(HintEngineScaling, UnitsPerEmZeroKeepsOnlyThePpem)
{
    auto font = MakeHintFont(FontValues{}.Upm(0));
    auto glyph = MakeQuadGlyph({{{10, 10}}});
    CHintEngine engine;
    engine.Bind(font.get(), glyph.get());
    engine.SetPpem(30);
    EXPECT_EQ(engine.Ppem(), 30);
    // Scaling would divide by the units per em, so the point keeps its unscaled 10 x 64 = 640.
    EXPECT_EQ(engine.Working(0)->x, 640);
}

TEST(HintEngineRounding, RoundTypes)
{
    struct Case {
        int32_t v, grid, down, up, half;
    };
    // Negative values mirror positive ones: the size of the value is rounded and the sign put
    // back, so -96 goes down to -64 and up to -128. Rounding up leaves a value already on the grid
    // where it is. Half grid takes the middle of the pixel the value lies in, so 64 gives 96 and 0
    // gives 32.
    const Case cases[] = {
        {96, 128, 64, 128, 96},   {-96, -128, -64, -128, -96}, {31, 0, 0, 64, 32}, {32, 64, 0, 64, 32},
        {-32, -64, 0, -64, -32},  {0, 0, 0, 0, 32},            {64, 64, 64, 64, 96}, {-1, 0, 0, -64, -32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RoundHintValue(c.v, ROUND_TO_GRID), c.grid);
        EXPECT_EQ(RoundHintValue(c.v, 7), c.grid);  // above 3: to the grid
        EXPECT_EQ(RoundHintValue(c.v, ROUND_DOWN_TO_GRID), c.down);
        EXPECT_EQ(RoundHintValue(c.v, ROUND_UP_TO_GRID), c.up);
        EXPECT_EQ(RoundHintValue(c.v, ROUND_TO_HALF_GRID), c.half);
        // A negative type means no rounding, which is how the commands' -1 operand leaves a point
        // where it is.
        EXPECT_EQ(RoundHintValue(c.v, -1), c.v);
    }
    // The int32 range saturates instead of wrapping.
    EXPECT_EQ(RoundHintValue(INT32_MAX, ROUND_UP_TO_GRID), INT32_MAX);
    EXPECT_EQ(RoundHintValue(INT32_MIN, ROUND_UP_TO_GRID), INT32_MIN);
    EXPECT_EQ(HintValueToPixels(96), 1);  // ceil(1.5 - 0.5)
    EXPECT_EQ(HintValueToPixels(97), 2);
    // ceil(-1.5 - 0.5) = -2: an exact half goes to the lower pixel on both sides of zero, so this
    // is not the same rounding as ROUND_TO_GRID, which takes 96 to 128.
    EXPECT_EQ(HintValueToPixels(-96), -2);
}

TEST(HintEngineQueries, ZonesAndStems)
{
    auto font = MakeHintFont(FontValues{}.Upm(1000).Blues({-10, 10, 5, 15}).StemV({80, 120}));
    CHintEngine engine;
    engine.SetFont(font.get());
    // y 8 lies in the bottom zone -10..10 and the top zone 5..15.
    EXPECT_EQ(engine.FindZoneAt(8), 0);
    EXPECT_EQ(engine.FindZoneAt(14), 1);
    EXPECT_EQ(engine.FindZoneAt(17), 1);  // 2 units of slack
    EXPECT_EQ(engine.FindZoneAt(18), -1);
    EXPECT_EQ(engine.FindZoneAt(-12), 0);

    // The flag chooses V stems and the first distance, or H stems and the second; the other
    // distance is ignored, as the 999 below shows. The sign does not count, and the nearest stem
    // wins: 85 is 5 away from 80 and 35 from 120.
    EXPECT_EQ(engine.FindStem(true, 85, 0), 0);
    EXPECT_EQ(engine.FindStem(true, -100, 0), 0);  // equal distance: the first
    EXPECT_EQ(engine.FindStem(true, 110, 999), 1);
    // The nearest stem is 120, and 300 is above its limit of 240.
    EXPECT_EQ(engine.FindStem(true, 300, 0), -1);  // more than twice the stem
    EXPECT_EQ(engine.FindStem(true, 0.5, 0), -1);  // truncates to 0
    EXPECT_EQ(engine.FindStem(false, 0, 85), -1);  // no H stems

    auto glyph = MakeQuadGlyph({{{100, 0}, {185, 0}}});
    engine.SetGlyph(glyph.get());
    engine.SetPpem(50);
    // The points lie 85 units apart, which picks stem 80 just as the plain distance did above,
    // although a size has been set in between.
    EXPECT_EQ(engine.FindStemBetween(true, 0, 1), 0);
    // A point number the glyph does not have gives no stem; it is not an error.
    EXPECT_EQ(engine.FindStemBetween(true, 0, 99), -1);
}

// ---------------------------------------------------------------------------
// Commands. At 64 units per em and 1 ppem a font unit is one 26.6 unit, so
// the cases read in 26.6 directly. Zones: bottom (0, 10) is under a pixel;
// top 0 (640, 60) is under a pixel at 10 pixels; top 1 (800, 100) is 13
// pixels with a one-pixel overshoot. Stems: H and V 128 (2 pixels) and 192.

class HintCommandTest : public ::testing::Test {
protected:
    // Binds one font and one glyph for all command tests. The ten nodes are points 0 to 9, so the
    // phantom points are 10 and 11.
    void SetUp() override
    {
        font_ = MakeHintFont(FontValues{}.Upm(64).Blues({-10, 0, 640, 700, 800, 900}).StemH({128, 192}).StemV({128, 192}));
        glyph_ = MakeQuadGlyph({{{100, 100},  // 0
                                 {230, 250},  // 1
                                 {10, 650},   // 2
                                 {400, 810},  // 3
                                 {0, 0},      // 4
                                 {250, 0},    // 5
                                 {270, 0},    // 6
                                 {10, 0},     // 7
                                 {100, 300},  // 8
                                 {1, 1}}});   // 9
        engine_.Bind(font_.get(), glyph_.get());
        engine_.SetPpem(1);
    }
    std::unique_ptr<CFontObject> font_;
    std::unique_ptr<CGlyph> glyph_;
    CHintEngine engine_;
};

TEST_F(HintCommandTest, EachKindsApply)
{
    struct Case {
        const char* what;
        std::vector<TestCommand> commands;
        // Only this point is compared, so a case that moves two points, such as a stem, appears
        // twice, once for each of them.
        int32_t point;
        int32_t x, y;
        // The flag decides whether the later interpolation treats the point as fixed. Rounding
        // with type -1 sets it without moving anything, while final deltas move a point and leave
        // it clear.
        uint16_t touched;
    };
    // Stem 0 is 2 pixels or 128 units. Points 4 and 5 are 250 apart, 122 off the stem, and snap to
    // 128; points 4 and 6 are 270 apart, 142 off, and go to the nearest pixel, 256. For a stem
    // command, 100 would round to 128 (28 units) and 230 to 256 (26 units), so point 1 stays at
    // 256 and point 0 is set 128 below it. A delta step is an eighth of a pixel: amount -3 is -24
    // units, so 100 becomes 76.
    const Case cases[] = {
        {"top zone under a pixel: on its flat edge", {{1, {2, 0}}}, 2, 10, 640, TOUCHED_Y},
        {"top zone with overshoot: rounded", {{1, {3, 1}}}, 3, 400, 832, TOUCHED_Y},
        {"bottom zone", {{2, {0, 0}}}, 0, 100, 0, TOUCHED_Y},
        {"link, no stem: exact distance", {{3, {4, 5, -1, -1}}}, 5, 250, 0, TOUCHED_X},
        {"link, stem within 132", {{3, {4, 5, 0, -1}}}, 5, 128, 0, TOUCHED_X},
        {"link, stem too far: nearest pixel", {{3, {4, 6, 0, -1}}}, 6, 256, 0, TOUCHED_X},
        {"link, one-pixel minimum", {{3, {4, 7, -2, -1}}}, 7, 64, 0, TOUCHED_X},
        {"link, rounded afterwards", {{3, {0, 1, -1, 0}}}, 1, 256, 250, TOUCHED_X},
        {"link from a moved point", {{7, {0, 2}}, {3, {0, 1, -1, -1}}}, 1, 258, 250, TOUCHED_X},
        {"link in y", {{4, {0, 8, -1, -1}}}, 8, 100, 300, TOUCHED_Y},
        {"stem: the point rounding moved less stays", {{5, {0, 1, -1}}}, 0, 128, 100, TOUCHED_X},
        {"stem: other point", {{5, {0, 1, -1}}}, 1, 256, 250, TOUCHED_X},
        {"stem of 3 pixels", {{5, {0, 1, 1}}}, 0, 64, 100, TOUCHED_X},
        {"stem in y", {{6, {0, 8, -1}}}, 8, 100, 320, TOUCHED_Y},
        {"round up", {{7, {0, 2}}}, 0, 128, 100, TOUCHED_X},
        {"round down", {{7, {0, 1}}}, 0, 64, 100, TOUCHED_X},
        {"round to half grid", {{7, {0, 3}}}, 0, 96, 100, TOUCHED_X},
        {"no rounding still touches", {{7, {0, -1}}}, 0, 100, 100, TOUCHED_X},
        {"round y", {{8, {1, 0}}}, 1, 230, 256, TOUCHED_Y},
        {"interpolate between moved references",
         {{7, {0, 2}}, {7, {3, 0}}, {13, {1, 0, 3}}},
         1,
         239,  // 130 / 300 x 256 + 128 = 238.9
         250,
         TOUCHED_X},
        {"interpolate with references at one place", {{7, {8, 2}}, {13, {1, 0, 8}}}, 1, 258, 250, TOUCHED_X},
        {"interpolate beyond the references",  // along the same line: 300 / 130 x 128 + 128
         {{7, {0, 2}}, {7, {1, 0}}, {13, {3, 0, 1}}},
         3,
         423,
         810,
         TOUCHED_X},
        {"interpolate in y", {{8, {0, 2}}, {14, {1, 0, 3}}}, 1, 230, 272, TOUCHED_Y},  // 150 / 710 x 682 + 128
        {"delta in its range", {{20, {0, -3, 1, 1}}}, 0, 76, 100, TOUCHED_X},
        {"delta outside its range", {{20, {0, -3, 2, 5}}}, 0, 100, 100, 0},
        {"delta in y", {{21, {0, 8, 0, 3}}}, 0, 100, 164, TOUCHED_Y},
        {"final delta keeps the flags", {{22, {0, 4, 1, 1}}}, 0, 132, 100, 0},
        {"final delta in y", {{23, {0, -8, 1, 1}}}, 0, 100, 36, 0},
        {"band edge: no fitted bands", {{9, {0, 0}}}, 0, 100, 100, 0},
        {"band map: no fitted bands", {{15, {0, 0}}}, 0, 100, 100, 0},
        {"band kinds without points", {{11, {0, 0}}, {12, {0, 0, -1}}, {16, {0, 1}}, {17, {0, 1}}}, 0, 100, 100, 0},
        {"nothing", {{18, {0, 1, 2}}, {19, {0, 1, 2}}}, 0, 100, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scales the points afresh, which undoes the moves and touch flags of the previous case.
        engine_.SetPpem(1);
        for (const TestCommand& t : c.commands) AddCommand(engine_, t);
        // The commands run directly in the order added. ExecuteCommands would sort them, and cases
        // that need a moved reference depend on their order here.
        for (int32_t i = 0; i < engine_.CommandCount(); ++i) engine_.CommandAt(i)->Apply(engine_);
        const HintPoint* p = engine_.Working(c.point);
        EXPECT_EQ(p->x, c.x);
        EXPECT_EQ(p->y, c.y);
        EXPECT_EQ(p->touched, c.touched);
        engine_.ClearCommands();
    }
}

TEST_F(HintCommandTest, OperandCountsAndAxes)
{
    // Stored programs carry no operand count per command, so these numbers decide how many
    // operands are read after each kind byte; a wrong one would shift everything behind it.
    const int32_t counts[] = {2, 2, 4, 4, 3, 3, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 4, 4, 4, 4};
    for (int32_t kind = 1; kind <= 23; ++kind) {
        auto c = CHintEngine::CreateCommand(kind);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, kind);
        EXPECT_EQ(c->operandCount, counts[kind - 1]);
        const bool x = kind == 3 || kind == 5 || kind == 7 || kind == 9 || kind == 11 || kind == 13 || kind == 15 ||
                       kind == 16 || kind == 18 || kind == 20 || kind == 22;
        EXPECT_EQ(c->IsXDirection(), x) << kind;
        // Kind 15 is the one kind that belongs to both axes; for the others the two answers
        // exclude each other.
        EXPECT_EQ(c->IsYDirection(), !x || kind == 15) << kind;
    }
    EXPECT_EQ(CHintEngine::CreateCommand(0), nullptr);
    EXPECT_EQ(CHintEngine::CreateCommand(24), nullptr);
    EXPECT_EQ(CHintEngine::CreateCommand(-1), nullptr);
}

TEST_F(HintCommandTest, UsesAndReferencePoints)
{
    auto link = CHintEngine::CreateCommand(HINT_LINK_X);
    link->operands[0] = 1;
    link->operands[1] = 2;
    // A link uses the point it places, operand 1. The point it measures from, operand 0, is not
    // counted as used.
    EXPECT_TRUE(link->UsesPoint(2));
    EXPECT_FALSE(link->UsesPoint(1));
    link->ReferencePoint(7);
    // On a link the call writes the given point into operand 0, so the link now measures from 7.
    EXPECT_EQ(link->operands[0], 7);

    auto stem = CHintEngine::CreateCommand(HINT_STEM_Y);
    stem->operands[0] = 3;
    stem->operands[1] = 4;
    // A stem may move either of its points, so both count as used.
    EXPECT_TRUE(stem->UsesPoint(3) && stem->UsesPoint(4));

    auto interpolate = CHintEngine::CreateCommand(HINT_INTERPOLATE_X);
    interpolate->operands[0] = 5;
    interpolate->operands[1] = 6;
    interpolate->operands[2] = 7;
    EXPECT_TRUE(interpolate->UsesPoint(5));
    // For an interpolation the call tells whether the point is one of the two references; 5 is the
    // point being placed and gives false.
    EXPECT_TRUE(interpolate->ReferencePoint(7));
    EXPECT_FALSE(interpolate->ReferencePoint(5));

    auto delta = CHintEngine::CreateCommand(HINT_DELTA_X);
    delta->operands[0] = 5;
    EXPECT_FALSE(delta->UsesPoint(5));  // deltas place nothing
}

TEST_F(HintCommandTest, CheckDropsStemsTheDistanceDoesNotFit)
{
    struct Case {
        TestCommand command;
        // Operand 2 after Check. A stem that does not fit is replaced by -1, and the command
        // itself stays in the list.
        int32_t stemAfter;
    };
    // A stem fits while the distance is no more than twice its width: 270 is above 2 x 128 = 256
    // but below 2 x 192 = 384. The -2 for a one-pixel minimum is not a stem index and has its own
    // test: it survives at 10 and 99 units and is dropped at 1.
    const Case cases[] = {
        {{5, {0, 1, 0}}, 0},     // 130 fits 128
        {{5, {4, 6, 0}}, -1},    // 270 is more than twice 128
        {{5, {4, 6, 1}}, 1},     // 270 fits 192
        {{6, {0, 8, 1}}, 1},     // 200 in y fits 192
        {{3, {4, 7, -2, 0}}, -2},  // 10 units: the one-pixel minimum stays
        {{3, {0, 9, -2, 0}}, -2},
        {{3, {4, 9, -2, 0}}, -1},  // 1 unit apart: dropped
        {{3, {4, 6, 0, 0}}, -1},
        {{7, {0, 5}}, 0},        // not a stem operand
    };
    for (const Case& c : cases) {
        AddCommand(engine_, c.command);
        CHintCommand* cmd = engine_.CommandAt(0);
        cmd->Check(engine_);
        // Kind 7 has just two operands and so no stem to compare; both sides become 0, and the
        // case merely runs Check on such a command.
        EXPECT_EQ(c.command.kind == 7 ? 0 : cmd->operands[2], c.stemAfter) << c.command.kind;
        engine_.ClearCommands();
    }
}

// ---------------------------------------------------------------------------
// Ordering, merging, grid fitting

TEST_F(HintCommandTest, SortByKind)
{
    // Added in mixed order on purpose. Kind 12 gets -1 as its third operand, while the others name
    // point 0 first.
    for (int32_t kind : {23, 1, 7, 22, 12, 4, 21, 3})
        AddCommand(engine_, {kind, kind == 12 ? std::vector<int32_t>{0, 0, -1} : std::vector<int32_t>{0, 1, 0, 0}});
    ASSERT_EQ(engine_.ExecuteCommands(), 0);
    // The x kinds 7 and 3 run before the y kinds 1, 21 and 4. The link 4 measures from point 0, so
    // it waits for the zone and the delta that act on that point. The final deltas 22 and 23 close
    // the list because they belong after the interpolation of untouched points.
    EXPECT_EQ(Kinds(engine_), (std::vector<int32_t>{12, 7, 3, 1, 21, 4, 22, 23}));

    engine_.ClearCommands();
    AddCommand(engine_, {20, {7, 1, 9, 9}});
    AddCommand(engine_, {20, {3, 2, 9, 9}});
    AddCommand(engine_, {20, {3, 1, 9, 9}});
    ASSERT_EQ(engine_.ExecuteCommands(), 0);
    // Commands of one kind are ordered by point first and by amount second: (3, 1), (3, 2), (7,
    // 1).
    EXPECT_EQ(engine_.CommandAt(0)->operands[0], 3);
    EXPECT_EQ(engine_.CommandAt(0)->operands[1], 1);
    EXPECT_EQ(engine_.CommandAt(1)->operands[1], 2);
    EXPECT_EQ(engine_.CommandAt(2)->operands[0], 7);
}

TEST_F(HintCommandTest, OrderFollowsDependencies)
{
    // Placing 5 measures from 2, which a later command places from 7: the
    // link that places 2 comes first. On point 2 a delta comes before its
    // stem; links from it after both.
    AddCommand(engine_, {3, {2, 5, -1, -1}});
    AddCommand(engine_, {3, {7, 2, -1, -1}});
    AddCommand(engine_, {5, {2, 9, -1}});
    AddCommand(engine_, {20, {2, 1, 9, 9}});
    AddCommand(engine_, {7, {0, 0}});
    ASSERT_EQ(engine_.ExecuteCommands(), 0);
    ASSERT_EQ(engine_.CommandCount(), 5);
    EXPECT_EQ(engine_.CommandAt(0)->kind, 7);  // rank 9, outside the run
    EXPECT_EQ(engine_.CommandAt(1)->kind, 3);
    EXPECT_EQ(engine_.CommandAt(1)->operands[1], 2);
    EXPECT_EQ(engine_.CommandAt(2)->kind, 20);
    EXPECT_EQ(engine_.CommandAt(3)->kind, 5);
    EXPECT_EQ(engine_.CommandAt(4)->kind, 3);
    EXPECT_EQ(engine_.CommandAt(4)->operands[1], 5);

    // A cycle: each command is still emitted once.
    engine_.ClearCommands();
    AddCommand(engine_, {4, {1, 2, -1, -1}});
    AddCommand(engine_, {4, {2, 1, -1, -1}});
    // Point 3 is interpolated between 1 and 2, so this command has to follow both links even
    // though they depend on each other.
    AddCommand(engine_, {14, {3, 1, 2}});
    ASSERT_EQ(engine_.ExecuteCommands(), 0);
    EXPECT_EQ(Kinds(engine_), (std::vector<int32_t>{4, 4, 14}));
}

TEST(HintEngineOrdering, LongChainOfLinks)
{
    // Each point is linked from the one before it, the links given from the
    // last to the first; the order places them from the first on. Deep
    // chains must not exhaust the stack.
    constexpr int32_t kPoints = 8000;
    testing::TestContour contour;
    // The remainder keeps the x values well inside int16_t; the order depends on the point
    // numbers, not on the positions.
    for (int32_t i = 0; i < kPoints; ++i) contour.push_back({static_cast<int16_t>(i % 3000), 0});
    auto glyph = MakeQuadGlyph({contour});
    CHintEngine engine;
    engine.Bind(nullptr, glyph.get());
    // Adding the links back to front is the worst case: the first command in the list depends on
    // all the others.
    for (int32_t i = kPoints - 1; i > 0; --i) AddCommand(engine, {3, {i - 1, i, -1, -1}});
    ASSERT_EQ(engine.ExecuteCommands(), 0);
    ASSERT_EQ(engine.CommandCount(), kPoints - 1);
    // 8000 points give 7999 links, and the link at place i has to be the one that places point i +
    // 1.
    for (int32_t i = 0; i < kPoints - 1; ++i) ASSERT_EQ(engine.CommandAt(i)->operands[1], i + 1);
}

TEST_F(HintCommandTest, DeltaMerging)
{
    struct Case {
        const char* what;
        std::vector<TestCommand> commands;
        // The operands of each command left in the list, in order: point, amount, first and last
        // ppem.
        std::vector<std::vector<int32_t>> after;
    };
    // A later delta merges when its whole range lies within the earlier one widened by a ppem on
    // each side. For 12 to 14 that is 11 to 15, so 15 to 15 joins and 15 to 16 stays separate.
    // Amount 0 matches any amount, and the earlier command's amount survives.
    const Case cases[] = {
        {"overlapping ranges", {{20, {4, 2, 12, 14}}, {20, {4, 2, 13, 15}}}, {{4, 2, 12, 15}}},
        {"adjacent range", {{20, {4, 2, 12, 14}}, {20, {4, 2, 15, 15}}}, {{4, 2, 12, 15}}},
        {"beyond one ppem", {{20, {4, 2, 12, 14}}, {20, {4, 2, 15, 16}}}, {{4, 2, 12, 14}, {4, 2, 15, 16}}},
        {"amount 0 merges into any", {{20, {4, 5, 12, 14}}, {20, {4, 0, 12, 13}}}, {{4, 5, 12, 14}}},
        {"other amount", {{20, {4, 5, 12, 14}}, {20, {4, 3, 12, 14}}}, {{4, 5, 12, 14}, {4, 3, 12, 14}}},
        {"other point", {{21, {4, 5, 12, 14}}, {21, {3, 5, 12, 14}}}, {{4, 5, 12, 14}, {3, 5, 12, 14}}},
        {"other kind", {{22, {4, 5, 12, 14}}, {23, {4, 5, 12, 14}}}, {{4, 5, 12, 14}, {4, 5, 12, 14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const TestCommand& t : c.commands) AddCommand(engine_, t);
        // Merging happens here without a sort, so the list keeps the order in which the commands
        // were added.
        engine_.RebuildCommandList();
        ASSERT_EQ(engine_.CommandCount(), static_cast<int32_t>(c.after.size()));
        for (size_t i = 0; i < c.after.size(); ++i) {
            const int32_t* op = engine_.CommandAt(static_cast<int32_t>(i))->operands;
            EXPECT_EQ((std::vector<int32_t>{op[0], op[1], op[2], op[3]}), c.after[i]);
        }
        engine_.ClearCommands();
    }
    AddCommand(engine_, {20, {4, 2, 12, 14}});
    // FindCommand follows the same rule as merging: it gives the index of a command whose range,
    // widened by one ppem on each side, holds 11 to 15, and -1 when there is none.
    EXPECT_EQ(engine_.FindCommand(20, 4, 2, 11, 15), 0);
    EXPECT_EQ(engine_.FindCommand(20, 4, 2, 10, 15), -1);
    EXPECT_EQ(engine_.FindCommand(20, 4, 0, 13, 13), 0);
    EXPECT_EQ(engine_.FindCommand(21, 4, 2, 13, 13), -1);
}

TEST(HintEngineGridFit, InterpolatesUntouchedPoints)
{
    auto font = MakeHintFont(FontValues{}.Upm(64));
    // Contour 0: 100 and 400 are rounded, the others follow. Contour 1 has
    // one touched point. Contour 2 has none.
    auto glyph = MakeQuadGlyph({{{100, 0}, {230, 0}, {400, 0}, {500, 0}, {50, 0}},
                                {{10, 10}, {20, 20}, {30, 30}},
                                {{7, 7}, {9, 9}}});
    struct Case {
        const char* what;
        std::vector<TestCommand> commands;
        std::vector<int32_t> x;
    };
    // Points 0 and 2 move from 100 to 128 and from 400 to 384. Between them 230 becomes 128 + 130
    // / 300 x 256 = 238.9, so 239. Outside them a point takes the shift of the nearer one: 500 -
    // 16 = 484 and 50 + 28 = 78. With a single touched point the contour shifts as a whole: 10 to
    // 64 is 54, so 20 becomes 74. The final delta then takes 64 off point 6 alone, 74 to 10.
    const Case cases[] = {
        {"between and around two touched points",
         {{7, {0, 2}}, {7, {2, 0}}},
         {128, 239, 384, 484, 78, 10, 20, 30, 7, 9}},
        {"one touched point moves its contour", {{7, {5, 2}}}, {100, 230, 400, 500, 50, 64, 74, 84, 7, 9}},
        {"a delta touches", {{20, {8, 8, 1, 1}}}, {100, 230, 400, 500, 50, 10, 20, 30, 71, 73}},
        {"a final delta moves its point alone", {{22, {8, 8, 1, 1}}}, {100, 230, 400, 500, 50, 10, 20, 30, 71, 9}},
        {"a final delta after the interpolation", {{7, {5, 2}}, {22, {6, -8, 1, 1}}},
         {100, 230, 400, 500, 50, 64, 10, 84, 7, 9}},
    };
    CHintEngine engine;
    engine.Bind(font.get(), glyph.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const TestCommand& t : c.commands) AddCommand(engine, t);
        // GridFit scales the points itself before it applies the commands, so no case sees the
        // moves of the one before.
        ASSERT_EQ(engine.GridFit(1, true), 0);
        for (size_t i = 0; i < c.x.size(); ++i) EXPECT_EQ(engine.Working(static_cast<int32_t>(i))->x, c.x[i]) << i;
        engine.ClearCommands();
    }
}

TEST(HintEngineGridFit, PhantomPoints)
{
    auto font = MakeHintFont(FontValues{}.Upm(1000));
    auto glyph = MakeQuadGlyph({{{0, 0}, {100, 0}}}, 500);
    CHintEngine engine;
    engine.Bind(font.get(), glyph.get());
    // The outline has points 0 and 1, so the phantom points follow as 2 and 3.
    const int32_t origin = 2, advance = 3;
    struct Case {
        TestCommand command;
        int32_t touches;
    };
    // Only a command that may move a phantom point in x counts, since that can change the advance
    // width. A y delta on it does not, nor does a link that merely measures from it; a stem counts
    // if either of its points is one.
    const Case cases[] = {
        {{20, {advance, 8, 9, 20}}, 1}, {{22, {advance, 8, 9, 20}}, 1}, {{20, {origin, 8, 9, 20}}, 1},
        {{21, {advance, 8, 9, 20}}, 0}, {{23, {advance, 8, 9, 20}}, 0}, {{3, {0, advance, -1, 0}}, 1},
        {{5, {origin, 1, -1}}, 1},      {{7, {1, 0}}, 0},               {{3, {advance, 1, -1, 0}}, 0},
    };
    for (const Case& c : cases) {
        AddCommand(engine, c.command);
        EXPECT_EQ(engine.TouchesPhantomPoints(), c.touches) << c.command.kind;
        engine.ClearCommands();
    }
    // The hdmx width: an x delta of a pixel on the advance point at 20 ppem.
    AddCommand(engine, {22, {advance, 8, 20, 20}});
    ASSERT_EQ(engine.GridFit(20, false), 0);
    // The unhinted advance is 500 x 20 / 1000 = 10 pixels. The delta of 8 steps adds a full pixel,
    // and the origin stays at 0, hence 11.
    EXPECT_EQ(HintValueToPixels(engine.Working(advance)->x) - HintValueToPixels(engine.Working(origin)->x), 11);
}

// ---------------------------------------------------------------------------
// Stored programs

class StoredProgramTest : public HintCommandTest {
protected:
    // Stores the bytes in the fixture's glyph and loads them from there, replacing the commands
    // and bands of any earlier load.
    IoStatus Load(const std::vector<uint8_t>& bytes)
    {
        glyph_->SetHintCommands(bytes.data(), static_cast<int32_t>(bytes.size()));
        return engine_.LoadGlyphCommands(glyph_.get());
    }
};

TEST_F(StoredProgramTest, ReadsCommandsAndBands)
{
    CHintRecord band;
    band.centerX = 6400;
    band.centerY = -640;
    band.width = 1280;
    band.kind = 9;
    band.extra = 3;
    const std::vector<TestCommand> program = {{1, {2, 0}}, {3, {0, 1, -2, 0}}, {20, {0, -3, 12, 14}}, {13, {1, 0, 3}}};
    IoStatus s = Load(StoredProgram(program, {band, band}));
    ASSERT_TRUE(s.Ok()) << s.Message();
    ASSERT_EQ(Kinds(engine_), (std::vector<int32_t>{1, 3, 20, 13}));  // stored order stays
    EXPECT_EQ(engine_.CommandAt(2)->operands[1], -3);
    EXPECT_EQ(engine_.CommandAt(2)->operands[3], 14);
    ASSERT_EQ(engine_.StoredBandCount(), 2);
    // The second of two equal bands is read, so a record read with the wrong length would show up
    // as shifted values.
    const CHintRecord* b = engine_.StoredBand(1);
    EXPECT_EQ(b->centerX, 6400);
    EXPECT_EQ(b->centerY, -640);
    EXPECT_EQ(b->width, 1280);
    EXPECT_EQ(b->kind, 9);
    EXPECT_EQ(b->extra, 3);
    // Loading fills the list of stored bands only; fitted bands are kept apart and do not come
    // from reading a program.
    EXPECT_EQ(engine_.FittedBandCount(), 0);

    // Loading again starts afresh; a glyph without a program leaves nothing.
    auto bare = MakeQuadGlyph({{{0, 0}}});
    EXPECT_TRUE(engine_.LoadGlyphCommands(bare.get()).Ok());
    EXPECT_EQ(engine_.CommandCount(), 0);
    EXPECT_EQ(engine_.StoredBandCount(), 0);
}

TEST_F(StoredProgramTest, RefusesWhatTheGlyphDoesNotHave)
{
    const int32_t n = engine_.PointCount();  // 10 nodes and 2 phantom points
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The kinds that remain after loading. A refused command does not stop the reading, so
        // good commands behind it are still kept.
        std::vector<int32_t> kept;
        bool ok;
    };
    // Small numbers are stored as one byte, value + 139, while kind bytes are stored as they are.
    // No operand count is known for kind 30, so reading goes on with the next byte, 7, which
    // becomes a round command with operands 1 and 2.
    std::vector<uint8_t> kind30 = {static_cast<uint8_t>(2 + 139), 30, 7, 1 + 139, 2 + 139};
    std::vector<uint8_t> truncated = StoredProgram({{7, {0, 0}}, {3, {0, 1, -1, 0}}});
    // Each operand of the link takes one byte, so this removes its last two and leaves the command
    // before it whole.
    truncated.resize(truncated.size() - 2);
    std::vector<uint8_t> hugeCount = StoredProgram({{7, {0, 0}}});
    hugeCount.erase(hugeCount.begin());
    // 255 announces a four-byte big-endian number, here the largest int32_t, in place of the
    // one-byte count. Reading has to end with the bytes, and ending between two commands is no
    // error, unlike the cut inside a command above.
    const std::vector<uint8_t> count = {255, 0x7F, 0xFF, 0xFF, 0xFF};
    hugeCount.insert(hugeCount.begin(), count.begin(), count.end());
    // Limits are tested on both sides: point n is refused and n - 1, the advance point, accepted.
    // The font has two stems per axis, so index 2 is refused while -1 means no stem and passes.
    // Kind 12 counts its zone over both lists, one bottom and two top zones, so 2 is its last
    // valid index.
    const Case cases[] = {
        {"empty program", StoredProgram({}), {}, true},
        {"kind 30: its bytes read as the next command", kind30, {7}, false},
        {"point past the phantom points", StoredProgram({{7, {n, 0}}, {8, {n - 1, 0}}}), {8}, false},
        {"negative point", StoredProgram({{20, {-1, 1, 9, 9}}}), {}, false},
        {"huge point", StoredProgram({{13, {0, 1, 2000000000}}}), {}, false},
        {"top zone past the list", StoredProgram({{1, {0, 2}}, {1, {0, 1}}}), {1}, false},
        {"bottom zone past the list", StoredProgram({{2, {0, 1}}}), {}, false},
        {"stem past the list", StoredProgram({{5, {0, 1, 2}}, {6, {0, 1, -1}}}), {6}, false},
        {"link stem past the list", StoredProgram({{4, {0, 1, 2, 0}}}), {}, false},
        {"zone of a band alignment past the lists", StoredProgram({{12, {0, 0, 3}}, {12, {0, 0, 2}}}), {12}, false},
        {"band operand negative", StoredProgram({{9, {0, -1}}}), {}, false},
        {"cut short", truncated, {7}, false},
        {"a count far beyond the bytes", hugeCount, {7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IoStatus s = Load(c.bytes);
        EXPECT_EQ(s.Ok(), c.ok) << s.Message();
        EXPECT_EQ(Kinds(engine_), c.kept);
        // Loading must leave the points, zones and stems as they were, whether or not the program
        // was accepted.
        EXPECT_EQ(engine_.PointCount(), n);
        EXPECT_EQ(engine_.TopZoneCount(), 2);
        EXPECT_EQ(engine_.HStemCount(), 2);
        // What was kept orders and applies safely.
        EXPECT_EQ(engine_.GridFit(12, true), 0);
        EXPECT_EQ(engine_.PointCount(), n);
    }
}

TEST_F(StoredProgramTest, StatusNamesTheFirstRefusal)
{
    IoStatus s = Load(StoredProgram({{7, {99, 0}}, {7, {98, 0}}}));
    EXPECT_FALSE(s.Ok());
    EXPECT_NE(s.reason.find("kind 7"), std::string::npos) << s.reason;
    EXPECT_NE(s.reason.find("2 refused"), std::string::npos) << s.reason;
    // The offset is that of the first refused command's kind byte: byte 0 holds the count, so the
    // first command starts at 1. The reason names that command's kind and the number of refusals
    // in all.
    EXPECT_EQ(s.offset, 1);
}

}  // namespace
}  // namespace morvane
