#include "editor/window/framemath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/memory_profile.h"
#include "model/profile.h"
#include "platform/scrollbar.h"

namespace morvane {
namespace {

CViewMapping Mapping(double scale, int32_t offsetX = 0, int32_t offsetY = 0)
{
    CViewMapping m;
    m.scaleX = scale;
    m.scaleY = -scale;
    m.offsetX = offsetX;
    m.offsetY = offsetY;
    return m;
}

// Tick and label steps (tens of units) of both rulers at several zooms.
TEST(RulerSpacing, StepsFollowTheZoom)
{
    struct Case {
        double scale;
        int32_t hTick, hLabel, vTick, vLabel;
    } cases[] = {
        {1.0, 1, 10, 1, 10},    // 100 units = 100 px: a tick every 10 units, a label every 100
        {0.31, 1, 10, 1, 10},   // 31 px
        {0.25, 2, 10, 2, 10},   // 25 px: over 23 and 16
        {0.2, 3, 30, 2, 10},    // 20 px: the vertical ruler still keeps the 100-unit labels
        {0.1, 4, 40, 3, 30},
        {0.01, 48, 240, 34, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        CViewMapping m = Mapping(c.scale);
        RulerSpacing h = ComputeRulerSpacing(m, true);
        RulerSpacing v = ComputeRulerSpacing(m, false);
        EXPECT_EQ(h.tick, c.hTick);
        EXPECT_EQ(h.label, c.hLabel);
        EXPECT_EQ(v.tick, c.vTick);
        EXPECT_EQ(v.label, c.vLabel);
    }
}

// Zoomed out, labels keep about 23 (horizontal) and 16 (vertical) pixels
// apart, with steps of whole hundreds of units.
TEST(RulerSpacing, LabelsStayApartWhenZoomedOut)
{
    for (double scale = 0.005; scale < 0.3; scale *= 1.13) {
        SCOPED_TRACE(scale);
        CViewMapping m = Mapping(scale);
        RulerSpacing h = ComputeRulerSpacing(m, true);
        RulerSpacing v = ComputeRulerSpacing(m, false);
        EXPECT_EQ(h.label % 10, 0);
        EXPECT_EQ(v.label % 10, 0);
        EXPECT_GE(std::abs(m.XToView(h.label * 10)), 22);
        EXPECT_GE(std::abs(m.YToView(v.label * 10)), 15);
        EXPECT_EQ(h.label % h.tick, 0);
        EXPECT_EQ(v.label % v.tick, 0);
    }
}

std::map<int32_t, int32_t> KindsByValue(const std::vector<RulerTick>& ticks)
{
    std::map<int32_t, int32_t> kinds;
    for (const RulerTick& t : ticks) kinds[t.index * 10] = t.kind;
    return kinds;
}

TEST(RulerTicks, HorizontalCoversTheBandWithKindsOnBothSidesOfZero)
{
    // Design x -200 at the left edge, scale 1.
    CViewMapping m = Mapping(1.0, 200, 500);
    auto ticks = HorizontalRulerTicks(m, 2, 398);
    ASSERT_FALSE(ticks.empty());
    EXPECT_LE(ticks.front().pos, 2);
    EXPECT_GE(ticks.back().pos, 398);
    auto kinds = KindsByValue(ticks);
    for (int32_t value : {-100, 0, 100}) EXPECT_EQ(kinds[value], RULER_TICK_LABEL) << value;
    for (int32_t value : {-150, -50, 50, 150}) EXPECT_EQ(kinds[value], RULER_TICK_HALF) << value;
    for (int32_t value : {-190, -10, 10, 190}) EXPECT_EQ(kinds[value], RULER_TICK_MINOR) << value;
    // A label spans to the next label's place.
    for (const RulerTick& t : ticks) {
        EXPECT_EQ(t.pos, m.XToView(t.index * 10));
        if (t.kind == RULER_TICK_LABEL) {
            EXPECT_EQ(t.nextLabel - t.pos, 100);
        }
    }
}

TEST(RulerTicks, VerticalRunsDownwardsThroughNegativeValues)
{
    // Design y 100 at the top, scale 0.25 (a tick every 20 units).
    CViewMapping m = Mapping(0.25, 0, 25);
    auto ticks = VerticalRulerTicks(m, 2, 198);
    ASSERT_GE(ticks.size(), 2u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i - 1].index - ticks[i].index, 2);
    EXPECT_LE(ticks.front().pos, 2);
    EXPECT_GE(ticks.back().pos, 198);
    auto kinds = KindsByValue(ticks);
    EXPECT_EQ(kinds.at(0), RULER_TICK_LABEL);
    EXPECT_EQ(kinds.at(-500), RULER_TICK_LABEL);
    EXPECT_EQ(kinds.at(-20), RULER_TICK_MINOR);
    // With a step of 20 units the half ticks (x50) fall between ticks.
    EXPECT_EQ(kinds.count(-50), 0u);
}

TEST(RulerTicks, AUselessMappingDrawsNoTicks)
{
    CViewMapping m;
    m.scaleX = 0.0;
    EXPECT_TRUE(HorizontalRulerTicks(m, 0, 100).empty());
    EXPECT_TRUE(VerticalRulerTicks(m, 0, 100).empty());
}

TEST(FrameLayout, SixChildrenAroundTheCanvas)
{
    FrameLayout l = ComputeFrameLayout(400, 300, 16, 17, 15, 14, 30);
    EXPECT_EQ(l.canvas, (ChildPlace{16, 47, 369, 239}));
    EXPECT_EQ(l.hRuler, (ChildPlace{16, 30, 385, 17}));
    EXPECT_EQ(l.vRuler, (ChildPlace{0, 47, 16, 253}));
    EXPECT_EQ(l.corner, (ChildPlace{0, 30, 16, 17}));
    EXPECT_EQ(l.hScroll, (ChildPlace{16, 286, 370, 14}));
    EXPECT_EQ(l.vScroll, (ChildPlace{385, 47, 15, 240}));
    // The rulers share the canvas's origin along them.
    EXPECT_EQ(l.hRuler.x, l.canvas.x);
    EXPECT_EQ(l.vRuler.y, l.canvas.y);
}

TEST(ScrollAxes, RangesStepsAndPositions)
{
    ShortBox box;
    box.xMin = 0;
    box.yMin = -200;
    box.xMax = 500;
    box.yMax = 700;
    CViewMapping m = Mapping(0.5, 20, 200);
    ScrollAxis h, v;
    ComputeScrollAxes(&box, 400, 300, m, h, v);
    EXPECT_TRUE(h.enabled);
    EXPECT_EQ(h.min, -800);
    EXPECT_EQ(h.max, 500);
    EXPECT_EQ(h.line, 13);
    EXPECT_EQ(h.page, 130);
    EXPECT_EQ(h.pos, -40);  // design x -40 at the left edge
    EXPECT_TRUE(v.enabled);
    EXPECT_EQ(v.min, -600);
    EXPECT_EQ(v.max, 900);
    EXPECT_EQ(v.line, 15);
    EXPECT_EQ(v.page, 150);
    EXPECT_EQ(v.pos, 300);  // design y 400 at the top edge, 300 below the glyph's top
}

// The ends of the vertical range show the glyph's top at the bottom edge and
// its foot (a descender too) at the top edge.
TEST(ScrollAxes, VerticalEndsReachBothEndsOfTheGlyph)
{
    ShortBox box;
    box.xMin = 0;
    box.yMin = -250;
    box.xMax = 500;
    box.yMax = 700;
    CViewMapping m = Mapping(0.5, 0, 0);
    ScrollAxis h, v;
    ComputeScrollAxes(&box, 400, 300, m, h, v);
    auto topAt = [&](int32_t pos) { return box.yMax - pos; };  // design y at the top edge
    EXPECT_EQ(topAt(v.max), box.yMin);
    EXPECT_EQ(topAt(v.min) - 300 * 2, box.yMax);
}

TEST(ScrollAxes, NoGlyphDisablesBoth)
{
    ScrollAxis h, v;
    ComputeScrollAxes(nullptr, 400, 300, CViewMapping{}, h, v);
    EXPECT_FALSE(h.enabled);
    EXPECT_FALSE(v.enabled);
    EXPECT_EQ(h.min, 0);
    EXPECT_EQ(h.max, 0);
    EXPECT_EQ(v.min, 0);
    EXPECT_EQ(v.max, 0);
}

TEST(ScrollTarget, CodesMoveAsTheBarSays)
{
    ScrollAxis a;
    a.min = -100;
    a.max = 400;
    a.line = 5;
    a.page = 50;
    struct Case {
        int32_t code, old, expected;
    } cases[] = {
        {SB_LINEUP, 0, -5},   {SB_LINEUP, -100, -100},  // at the minimum: no move
        {SB_LINEDOWN, 0, 5},  {SB_LINEDOWN, 400, 400},
        {SB_PAGEUP, -90, -140},  // a page beyond the range still moves a full page
        {SB_PAGEDOWN, 390, 440},  {SB_TOP, 10, -100}, {SB_BOTTOM, 10, 400},
        {SB_THUMBTRACK, 10, 77},  {SB_THUMBPOSITION, 10, 77}, {SB_ENDSCROLL, 10, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrollTarget(c.code, c.old, a, 77), c.expected) << c.code << " " << c.old;
}

TEST(Zoom, PresetsAndChoices)
{
    const int32_t percents[] = {-1, 0, 25, 50, 75, 100, 150, 200, -1};
    for (int32_t p = 0; p <= 8; ++p) EXPECT_EQ(ZoomPresetPercent(p), percents[p]) << p;
    EXPECT_STREQ(ZoomChoiceText(0), "Custom");
    EXPECT_STREQ(ZoomChoiceText(1), "Fit");
    EXPECT_STREQ(ZoomChoiceText(kDefaultZoomPreset), "100%");
    EXPECT_EQ(ZoomChoiceText(8), nullptr);
}

TEST(Zoom, TheWheelsStepsGoThroughThePresetsScales)
{
    // Presets 2 to 7 (25% to 200%) of a view whose 100% is scale 1.0, and of
    // one whose glyph fits at 0.6 from 75% on (larger presets give the fit).
    const std::array<double, kZoomChoiceCount> linear = {0, 0, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0};
    const std::array<double, kZoomChoiceCount> fitted = {0, 0, 0.25, 0.5, 0.6, 0.6, 0.6, 0.6};
    const struct {
        const std::array<double, kZoomChoiceCount>* scales;
        double scale;
        bool in;
        int32_t preset;
    } cases[] = {
        {&linear, 1.0, true, 6},  {&linear, 1.0, false, 4},  {&linear, 1.005, true, 6}, {&linear, 0.995, false, 4},
        {&linear, 1.2, true, 6},  {&linear, 1.2, false, 5},  {&linear, 0.1, true, 2},   {&linear, 0.1, false, 0},
        {&linear, 0.25, false, 0}, {&linear, 2.0, true, 0},  {&linear, 5.0, false, 7},  {&fitted, 0.6, true, 0},
        {&fitted, 0.6, false, 3}, {&fitted, 0.5, true, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextZoomStep(c.scale, *c.scales, c.in), c.preset) << c.scale << (c.in ? " in" : " out");
}

TEST(ViewWord, DefaultsAndTheTransientBitOnSaveAndLoad)
{
    testing::MemoryProfile profile;
    profile.values["Options/SnapStyle"] = std::to_string(0x150051);
    EXPECT_EQ(LoadViewWord(profile), 0xC0051u);

    SaveViewWord(profile, 0xC0051u | VIEW_NO_LINKS | VIEW_HINTS);
    EXPECT_EQ(profile.values["GlyphEdit/ViewOptions"], std::to_string(0xC0051 | VIEW_HINTS));
    EXPECT_EQ(LoadViewWord(profile), 0xC0051u | VIEW_HINTS);

    // A word stored by an older run with the bit set comes back without it.
    profile.values["GlyphEdit/ViewOptions"] = std::to_string(0x2000000 | VIEW_NODES);
    EXPECT_EQ(LoadViewWord(profile), static_cast<uint32_t>(VIEW_NODES));
}

class GlyphTitle : public testing::ShippedEncodings {};

TEST_F(GlyphTitle, NamesTheCodeTheGlyphAndTheFont)
{
    CFontObject font(1);
    testing::Fill(font, {"A", "B"});
    AssignString(font.fontInfo.fullName, "Times Roman");
    int32_t index = font.GlyphIndexAtSlot(65);
    ASSERT_GE(index, 0);
    const CGlyph* a = font.GlyphAt(index);
    std::string title = ComposeGlyphTitle("Glyph", &font, 65, a);
    EXPECT_EQ(title, "Glyph - [65] A from Times Roman");
    // Retitling starts again from the first word.
    EXPECT_EQ(ComposeGlyphTitle(title, &font, 66, font.GlyphAtSlot(66)), "Glyph - [66] B from Times Roman");
    // An empty slot is named by the encoding.
    EXPECT_EQ(ComposeGlyphTitle(title, &font, 67, nullptr), "Glyph - [67] C from Times Roman");
    // Without a font or code the first word stands alone.
    EXPECT_EQ(ComposeGlyphTitle(title, &font, -1, nullptr), "Glyph");
    EXPECT_EQ(ComposeGlyphTitle(title, nullptr, 65, a), "Glyph");
    // No name at all.
    CFontObject unnamed(1);
    testing::Fill(unnamed, {"A"});
    EXPECT_EQ(ComposeGlyphTitle("Glyph", &unnamed, 65, unnamed.GlyphAtSlot(65)), "Glyph - [65] A from unnamed font");
}

}  // namespace
}  // namespace morvane
