// The string pane: mapping, layout, hit test, drags.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "metricswindow/metrics_helpers.h"
#include "render/gdiresources.h"
#include "render/label_text.h"

namespace morvane::test {
namespace {

// Exercises the string pane from its arithmetic up to whole mouse gestures, checking view pixels
// against design units. The mapping and label tests call free functions directly; the window tests
// put a sample string in a real window, aim the mouse with positions read from the pane's laid-out
// records, then look at the glyph, the value bar and the messages the frame received. A drag is
// measured in view pixels, converted through the pane's mapping and written to the font, after
// which the pane lays out again, so positions taken before a drag may be stale after it.
// PaneRecorder replaces the window for one test and logs the pane's requests in order.
TEST(PaneMappingTest, At128PointsAnd96DpiTheBaselineLiesAt168Pixels)
{
    CViewMapping mapping;
    mapping.offsetX = 33;
    // The scale is 128 points * 96 / 72 = 170.67 pixels per em, divided by 1000 units. An ascender
    // of 900 units is then 153.6 pixels, rounded to 154, and with 14 pixels for the band above it
    // the baseline comes to 168. The final false keeps the horizontal offset of 33, whereas true
    // in the second call sets it back to 0.
    ComputePaneMapping(mapping, 128, 1000, 96, 96, 900, false);
    EXPECT_NEAR(mapping.scaleX, 0.1706666, 1e-6);
    EXPECT_NEAR(mapping.scaleY, -0.1706666, 1e-6);
    EXPECT_EQ(mapping.offsetY, 168);
    EXPECT_EQ(mapping.offsetX, 33);
    ComputePaneMapping(mapping, 128, 0, 96, 96, 900, true);
    EXPECT_EQ(mapping.offsetY, 168) << "no units per em is taken as 1000";
    EXPECT_EQ(mapping.offsetX, 0);
}

TEST_F(MetricsWindowTest, TheWindowShowsTheFontInItsPane)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    const CMetricsStringPane& pane = window->Pane();
    EXPECT_EQ(pane.Baseline(), 168);
    ASSERT_EQ(pane.GlyphCount(), 6);
    EXPECT_EQ(pane.Record(0).glyph, Index("A"));
    EXPECT_EQ(pane.Record(0).left, 50);
    EXPECT_EQ(pane.Record(1).rightSide, 30);
    // The A before it advances 500 units, which is 85.33 pixels, so V starts at pixel 85. Several
    // tests below drag from this origin.
    EXPECT_EQ(pane.Record(1).x, RoundHalfDown(500 * 0.170666667));
}


// The first outline point of a glyph in master m.
ShortPoint FirstPoint(const CGlyph& glyph, int32_t master = 0)
{
    // A node holds one point per master, so the master number indexes the points directly and must
    // be below the font's master count.
    return glyph.NodeAt(0)->Points()[master];
}

// The middle of record i's glyph at half the ascender.
QPoint GlyphPoint(const CMetricsStringPane& pane, int32_t i)
{
    // Halfway between a record's origin and the next one: with V from 85 to 171 this gives 128.
    // That is well clear of the handles, which reach four pixels to either side of an origin, so a
    // press here lands on the glyph itself.
    return QPoint((pane.Record(i).x + pane.NextX(i)) / 2, pane.Baseline() - 40);
}

TEST(HandleLabelsTest, TheRightHandlesSideBearingAndAdvanceLieARowApart)
{
    // A line height of 0 still has to give a rectangle one row high, hence the std::max below.
    // With baseline 168 and line height 12 the side bearing takes rows 192 to 204 and the advance
    // starts at 205; as the bottom is exclusive, row 204 stays blank.
    for (int32_t lineHeight : {0, 6, 7, 8, 12, 13, 16, 24}) {
        for (auto [x, baseline] : {std::pair{0, 0}, std::pair{300, 168}, std::pair{-40, 20}}) {
            const HandleLabelRects r = RightHandleLabelRects(x, baseline, lineHeight);
            SCOPED_TRACE(lineHeight);
            EXPECT_EQ(r.sideBearing.top, baseline + 24);
            EXPECT_EQ(r.sideBearing.bottom - r.sideBearing.top, std::max(lineHeight, 1));
            EXPECT_EQ(r.advance.bottom - r.advance.top, std::max(lineHeight, 1));
            EXPECT_EQ(r.advance.top, r.sideBearing.bottom + 1);
            EXPECT_EQ(r.sideBearing.left, x + 3);
            EXPECT_EQ(r.advance.left, x + 3);
        }
    }
}

// On the pane's surface: the rows of ink right of the right handle form two
// runs, the side bearing's and the advance's, with a blank row between.
TEST_F(MetricsWindowTest, TheRightHandlesValuesAreDrawnWithoutTouching)
{
    Show("A", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    // The handles and their values belong to the current glyph, so it has to be chosen before
    // painting, and UpdateWindow must run before the surface is read.
    pane.SetCurrent(0);
    pane.UpdateWindow();
    const QImage& image = pane.Surface().Image();
    const int scale = pane.Surface().Scale();
    // In view pixels, while the image is in device pixels, so both coordinates are multiplied by
    // the surface's scale when a pixel is looked up.
    const int32_t x = pane.NextX(0);
    std::vector<bool> inked;
    // The scan starts two rows above the first label's top at baseline + 24, so that the first run
    // begins after blank rows. Columns start at x + 8 to stay clear of the handle's own line.
    for (int32_t y = pane.Baseline() + 22; y < pane.Baseline() + 70; ++y) {
        bool ink = false;
        for (int32_t px = x + 8; px < x + 60; ++px)
            ink = ink || image.pixelColor(px * scale, y * scale).lightness() < 128;
        inked.push_back(ink);
    }
    // Counts the rows where ink begins, meaning an inked row that is the first or follows a blank
    // one. Rows 0 1 1 0 1 give 2; labels that touched would merge into a single run and give 1.
    int runs = 0;
    for (size_t i = 0; i < inked.size(); ++i)
        runs += inked[i] && (i == 0 || !inked[i - 1]) ? 1 : 0;
    EXPECT_EQ(runs, 2);
}

// The band's values, measured on the pane's surface at a screen scale of 1
// and of 2, with the program's drawing resources: the band grows to hold a
// line of the desktop's small font, and the values are at least its cap
// height.
TEST_F(MetricsWindowTest, TheBandsValuesAreAtLeastTheSmallFontsCapHeight)
{
    CGdiResourceSet resources;
    g_GdiResources = &resources;
    // Declared after the resources, so it is destroyed before them and the global pointer is
    // cleared while they still exist. A failed ASSERT returns from the test early, and the
    // destructor covers that path too.
    struct Restore {
        ~Restore() { g_GdiResources = nullptr; }
    } restore;
    // The resources must be in place before this and before Show, because the band's height is
    // taken from the small font's line height plus 5, with 14 as the least.
    EXPECT_EQ(BandHeight(), std::max(14, LabelTextExtent("0").y + 5));
    Show("AVATAR", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    // The vertical scale is negative, so subtracting the scaled ascender moves the baseline down
    // from the band's lower edge.
    EXPECT_EQ(pane.Mapping().offsetY, BandHeight() - RoundHalfDown(g_Options.fitAscender * pane.Mapping().scaleY));
    pane.InvalidateRect(nullptr);
    pane.UpdateWindow();
    ASSERT_EQ(pane.Surface().Scale(), TestScale());
    const int32_t cap = SmallFontCapHeight(TestScale());
    ASSERT_GT(cap, 0);
    const IntRect client = pane.ClientRect();
    // Measures inside the band alone, drawn in by a few pixels on each side, so that dark rows
    // outside the values do not count towards their height.
    const IntRect band{client.left + 3, 3, client.right - 3, BandHeight() - 2};
    EXPECT_GE(TextInkRows(pane.Surface(), band, [](uint32_t rgb) { return qGray(static_cast<QRgb>(rgb)) < 128; }),
              cap);
    RunThisTestAtScaleTwo();
}

TEST_F(MetricsWindowTest, HitTestFindsHandlesGlyphsAndNothingBelowTheBaseline)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    const int32_t y = pane.Baseline() + 20;
    // HitTest returns the record's index and writes the kind of hit here; -1 is merely a start
    // value, replaced by the first call.
    int32_t part = -1;
    // Nothing current: the glyph under the point.
    EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(2).x + 5, y), part), 2);
    EXPECT_EQ(part, PANE_HIT_GLYPH);
    // 49 pixels below the baseline and further: outside, whatever lies above.
    EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(2).x + 5, pane.Baseline() + 49), part), -1);
    EXPECT_EQ(part, PANE_HIT_OUTSIDE);
    EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(2).x + 5, pane.Baseline() + 48), part), 2);

    // The first glyph current: its left handle cannot be taken.
    pane.SetCurrent(0);
    // Two pixels from the origin would be within a handle's reach, but the string's first glyph
    // has no glyph before it, so the hit falls through to the glyph.
    EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(0).x + 2, y), part), 0);
    EXPECT_EQ(part, PANE_HIT_GLYPH);
    // This point already lies over the second glyph. The current glyph's handle wins over the
    // neighbour beneath it, and the index returned is the current glyph's, 0.
    EXPECT_EQ(pane.HitTest(IntPoint(pane.NextX(0) + 4, y), part), 0);
    EXPECT_EQ(part, PANE_HIT_RIGHT_HANDLE);
    // The second current: both handles, four pixels either side.
    pane.SetCurrent(1);
    for (int32_t dx : {-4, 0, 4}) {
        EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(1).x + dx, y), part), 1);
        EXPECT_EQ(part, PANE_HIT_LEFT_HANDLE) << dx;
        EXPECT_EQ(pane.HitTest(IntPoint(pane.NextX(1) + dx, y), part), 1);
        EXPECT_EQ(part, PANE_HIT_RIGHT_HANDLE) << dx;
    }
    // One pixel past the handle's reach of four, the point belongs to the glyph before it again,
    // even though record 1 is still current.
    EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(1).x - 5, y), part), 0);
    EXPECT_EQ(part, PANE_HIT_GLYPH);

    // Kerning: the pair's right glyph and the handle at its origin.
    window->SetMode(METRICS_MODE_KERNING, true, false);
    // In Kerning mode the current record is the left glyph of the pair, so 0 stands for records 0
    // and 1. A hit on the handle at the right glyph's origin therefore reports 0, whereas a hit on
    // the right glyph's body reports 1.
    pane.SetCurrent(0);
    EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(1).x, y), part), 0);
    EXPECT_EQ(part, PANE_HIT_RIGHT_HANDLE);
    EXPECT_EQ(pane.HitTest(IntPoint(pane.Record(1).x + 20, y), part), 1);
    EXPECT_EQ(part, PANE_HIT_GLYPH);
}

TEST_F(MetricsWindowTest, ClicksBelowTheBaselineDeselectAndClicksOnGlyphsSelect)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    LeftClick(&pane, GlyphPoint(pane, 2));
    EXPECT_EQ(window->Current(), 2);
    EXPECT_TRUE(window->Bar().MetricsGroup()->isVisible());
    EXPECT_EQ(window->Bar().values.leftSide, 50);
    EXPECT_EQ(window->Bar().LeftSideEdit()->value(), 50);
    // 60 pixels below the baseline is beyond the 48 that still count as a hit, so the click lands
    // outside and clears the current glyph, which also hides the metrics group.
    LeftClick(&pane, QPoint(GlyphPoint(pane, 2).x(), pane.Baseline() + 60));
    EXPECT_EQ(window->Current(), -1);
    EXPECT_FALSE(window->Bar().MetricsGroup()->isVisible());
    // Preview takes no clicks.
    window->SetMode(METRICS_MODE_PREVIEW, true, false);
    LeftClick(&pane, GlyphPoint(pane, 2));
    EXPECT_EQ(window->Current(), -1);
}

TEST_F(MetricsWindowTest, DraggingTheLeftHandleShiftsTheOutlineAndWidensTheAdvance)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    LeftClick(&pane, GlyphPoint(pane, 1));
    ASSERT_EQ(window->Current(), 1);
    const int32_t x0 = pane.Record(1).x;
    const int32_t y = pane.Baseline() + 20;
    // The selecting click sent messages of its own; they are dropped so that the counts below
    // belong to the drag.
    frame.messages.clear();
    LeftDrag(&pane, QPoint(x0, y), QPoint(x0 - 17, y));
    // Each end is converted to units by itself and the results are subtracted: pixel 85 is 498 and
    // pixel 68 is 398, which makes 100. Pulling the handle left opens room before the outline, so
    // the outline moves right by 100 and the advance grows by the same 100, leaving the right side
    // bearing at 30.
    const int32_t d = pane.Mapping().XToDesign(x0) - pane.Mapping().XToDesign(x0 - 17);
    EXPECT_EQ(d, 100);
    CGlyph& v = Glyph("V");
    EXPECT_EQ(FirstPoint(v).x, 30 + d);
    EXPECT_EQ(v.Advance(0).x, 500 + d);
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 1);
    EXPECT_EQ(frame.Count(WM_FONTCHANGED), 1);
    // The pane shows what the font now holds.
    EXPECT_EQ(pane.Record(1).left, 30 + d);
    EXPECT_EQ(pane.Record(1).advance, 500 + d);
    EXPECT_EQ(pane.Record(1).rightSide, 30);

    // Dropped where it started: a shift by 0, and both messages all the same.
    frame.messages.clear();
    // V's origin depends on A's advance and not on V's own, so it has not moved; it is read again
    // from the fresh layout all the same.
    const int32_t x1 = pane.Record(1).x;
    LeftDrag(&pane, QPoint(x1, y), QPoint(x1, y), 1);
    EXPECT_EQ(FirstPoint(v).x, 30 + d);
    EXPECT_EQ(v.Advance(0).x, 500 + d);
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 1);
    EXPECT_EQ(frame.Count(WM_FONTCHANGED), 1);
}

TEST_F(MetricsWindowTest, DraggingTheRightHandleSetsTheAdvance)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    LeftClick(&pane, GlyphPoint(pane, 0));
    const int32_t x0 = pane.NextX(0), y = pane.Baseline() + 20;
    LeftDrag(&pane, QPoint(x0, y), QPoint(x0 + 34, y));
    // The advance is the distance from the glyph's origin to where the handle was dropped: pixel
    // 119 is 697 units and the origin is 0, so 697. A's outline ends at 450, which leaves a right
    // side bearing of 247.
    const int32_t w = pane.Mapping().XToDesign(x0 + 34) - pane.Mapping().XToDesign(pane.Record(0).x);
    EXPECT_EQ(Glyph("A").Advance(0).x, w);
    EXPECT_EQ(pane.Record(0).rightSide, w - 450);
    EXPECT_EQ(FirstPoint(Glyph("A")).x, 50) << "the outline stays";
    // Dragged far beyond the design range: held at its end, never wrapped.
    const int32_t x1 = pane.NextX(0);
    LeftDrag(&pane, QPoint(x1, y), QPoint(x1 + 6000, y), 2);
    EXPECT_EQ(Glyph("A").Advance(0).x, kMetricsValueLimit);
}

TEST_F(MetricsWindowTest, MovingTheGlyphTradesOneSideBearingForTheOther)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    LeftClick(&pane, GlyphPoint(pane, 1));
    const QPoint from = GlyphPoint(pane, 1);
    // One move of 17 pixels: round(17 / scale) = 100 units.
    LeftDrag(&pane, from, from + QPoint(17, 0), 1);
    CGlyph& v = Glyph("V");
    EXPECT_EQ(FirstPoint(v).x, 30 + 100);
    EXPECT_EQ(v.Advance(0).x, 500);
    // The advance stays at 500, so the 100 units gained on the left are lost on the right: 30
    // becomes -70. A negative side bearing is accepted as it is.
    EXPECT_EQ(pane.Record(1).rightSide, 30 - 100);
    // Shift drags move it up or down.
    const QPoint again = GlyphPoint(pane, 1);
    // View y grows downwards and design y upwards, so 17 pixels up, -17 in the view, raise the
    // outline by 100 units. The advance does not change.
    LeftDrag(&pane, again, again + QPoint(0, -17), 4, Qt::ShiftModifier);
    EXPECT_EQ(FirstPoint(v).y, 100);
    EXPECT_EQ(v.Advance(0).x, 500);
}

TEST_F(MetricsWindowTest, AGlyphWithoutOutlineIsOnlyMadeCurrent)
{
    Show("A V", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    // A blank has no outline to measure, so its record carries this marker in place of a bearing.
    // It must not be used as a distance.
    ASSERT_EQ(pane.Record(1).left, kNoOutlineBearing);
    LeftClick(&pane, GlyphPoint(pane, 1));
    EXPECT_EQ(window->Current(), 1);
    frame.messages.clear();
    LeftDrag(&pane, GlyphPoint(pane, 1), GlyphPoint(pane, 1) + QPoint(20, 0));
    EXPECT_FALSE(pane.IsDragging());
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 0);
    EXPECT_EQ(Glyph("space").Advance(0).x, 250);
}

TEST_F(MetricsWindowTest, DraggingThePairsRightGlyphSetsItsKerning)
{
    Show("AVATAR", METRICS_MODE_KERNING);
    CMetricsStringPane& pane = window->Pane();
    LeftClick(&pane, GlyphPoint(pane, 1));
    ASSERT_EQ(window->Current(), 0) << "a click on V makes A-V the pair";
    EXPECT_TRUE(window->Bar().KerningValueGroup()->isVisible());
    const QPoint from = GlyphPoint(pane, 1);
    frame.messages.clear();
    Mouse(&pane, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(pane.DragType(), PANE_DRAG_KERNING);
    // The right glyph of the pair is the skipped one for as long as the drag lasts; the index goes
    // back to -1 once the button is released.
    EXPECT_EQ(pane.SkipIndex(), 1);
    Mouse(&pane, QEvent::MouseMove, from + QPoint(-10, 0), Qt::NoButton, Qt::LeftButton);
    // Has to be worked out after the move, when the record already stands at the dragged place.
    // Kerning is the distance between the two origins less A's advance of 500: pixel 75 is 439
    // units, so 439 - 0 - 500 = -61.
    const int32_t expected =
        pane.Mapping().XToDesign(pane.Record(1).x) - pane.Mapping().XToDesign(pane.Record(0).x) - 500;
    EXPECT_EQ(pane.Record(0).kern, expected);
    EXPECT_EQ(window->Bar().KerningEdit()->value(), expected);
    Mouse(&pane, QEvent::MouseButtonRelease, from + QPoint(-10, 0), Qt::LeftButton, Qt::NoButton);
    // The expected value comes from the pane's own records, so this makes sure that the glyph
    // moved at all. With no movement the rounding alone would give 498 - 500 = -2.
    EXPECT_LT(expected, -50);
    CMasterContext design;
    EXPECT_EQ(Glyph("A").KernValue(design, Index("V")), expected);
    EXPECT_EQ(pane.SkipIndex(), -1);
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 1);
    EXPECT_EQ(frame.Count(WM_FONTCHANGED), 1);
    EXPECT_EQ(window->Bar().values.pairCount, 1u);
    // Laid out again, the pair keeps its place: V then starts kerned.
    EXPECT_EQ(pane.Record(0).kern, expected);
}

TEST_F(MetricsWindowTest, AKerningDragChangesTheEditedMasterAlone)
{
    CDocumentFont multi(1);
    // The number of masters is set and the slots rebuilt before any glyph is added, so that the
    // glyphs are made for two masters.
    multi.designSpace.masterCount = 2;
    multi.RebuildSlots();
    for (const char* name : {"A", "V"}) {
        const int32_t index = multi.AddNewGlyph(name);
        ASSERT_GE(index, 0);
        AddBox(*multi.GlyphAt(index), 50, 50, 500);
    }
    window->SetFont(&multi);
    window->SetSampleText("AV");
    window->SetMode(METRICS_MODE_KERNING, true, false);
    window->SetMaster(1);
    CMetricsStringPane& pane = window->Pane();
    LeftClick(&pane, GlyphPoint(pane, 1));
    ASSERT_EQ(window->Current(), 0);
    // Worked out before the drag from the place V will reach, because the release lays the string
    // out again.
    const int32_t expected =
        pane.Mapping().XToDesign(pane.Record(1).x - 17) - pane.Mapping().XToDesign(pane.Record(0).x) - 500;
    LeftDrag(&pane, GlyphPoint(pane, 1), GlyphPoint(pane, 1) - QPoint(17, 0));
    const CGlyph& a = *multi.FindGlyph("A");
    ASSERT_EQ(a.KernPairCount(), 1);
    // The arguments are the pair's index and the master. Adding the pair gives master 0 an entry
    // as well, which has to stay 0 while the dragged value goes to master 1.
    EXPECT_EQ(a.KernValueAt(0, 0), 0);
    EXPECT_EQ(a.KernValueAt(0, 1), expected);
    EXPECT_LT(expected, -90);
    // The window outlives this test's local font, so it is given the fixture's font again before
    // the local one is destroyed.
    window->SetFont(font.get());
}

TEST_F(MetricsWindowTest, ARightClickDuringAKerningDragResetsThePair)
{
    // A kerning of -30 beforehand tells a reset, which gives 0, from a cancelled drag, which would
    // give -30 back.
    Glyph("A").SetKernValue(Index("V"), -30, 0, 0);
    Show("AVATAR", METRICS_MODE_KERNING);
    CMetricsStringPane& pane = window->Pane();
    ASSERT_EQ(pane.Record(0).kern, -30);
    LeftClick(&pane, GlyphPoint(pane, 1));
    const QPoint from = GlyphPoint(pane, 1);
    Mouse(&pane, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(&pane, QEvent::MouseMove, from + QPoint(-10, 0), Qt::NoButton, Qt::LeftButton);
    // Cleared between the move and the right press, so the single pair of messages counted below
    // comes from the reset.
    frame.messages.clear();
    Mouse(&pane, QEvent::MouseButtonPress, from + QPoint(-10, 0), Qt::RightButton,
          Qt::LeftButton | Qt::RightButton);
    CMasterContext design;
    EXPECT_EQ(Glyph("A").KernValue(design, Index("V")), 0) << "the pair's kerning went";
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 1);
    EXPECT_EQ(frame.Count(WM_FONTCHANGED), 1);
    EXPECT_EQ(pane.Record(0).kern, 0);
    EXPECT_EQ(window->Bar().values.kerning, 0);
    EXPECT_FALSE(pane.IsDragging());
    EXPECT_EQ(pane.SkipIndex(), -1);
    // The left button comes up after the drag has already ended. The release must find no drag to
    // finish; otherwise it would store the dragged value over the reset and send a second pair of
    // messages.
    Mouse(&pane, QEvent::MouseButtonRelease, from + QPoint(-10, 0), Qt::LeftButton, Qt::RightButton);
    EXPECT_EQ(Glyph("A").KernValue(design, Index("V")), 0) << "the dragged value is not stored";
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 1);
}

// What the pane asks of its window, kept with no window at all: the calls in
// order (the prompts apart); the undo states go to the font's undo ring,
// where the glyph window puts them.
class PaneRecorder : public IMetricsPaneFrame {
public:
    explicit PaneRecorder(CFontObject& font) : m_font(font) {}
    std::vector<std::string> calls;
    // Kept out of the calls because a mere mouse move can bring a prompt, which would clutter the
    // exact sequences compared below.
    std::vector<uint32_t> prompts;

    void UpdateMetricsBar(uint32_t bits) override { calls.push_back("bar " + std::to_string(bits)); }
    void FocusValueField(int32_t mode) override { calls.push_back("focus " + std::to_string(mode)); }
    void EditGlyph(int32_t glyphIndex) override { calls.push_back("edit " + std::to_string(glyphIndex)); }
    void ResetPairKerning() override { calls.push_back("reset"); }
    void ShowContextMenu(int32_t mode, IntPoint) override { calls.push_back("menu " + std::to_string(mode)); }
    void ShowPrompt(uint32_t promptId) override { prompts.push_back(promptId); }
    void NotifyGlyphChanging(int32_t glyphIndex) override
    {
        calls.push_back("changing " + std::to_string(glyphIndex));
        // The pane calls this before it changes the glyph, so the state pushed here still has the
        // old values. Called after the change, undo would bring back the dragged advance instead
        // of 500.
        m_font.undoRing.Push(m_font.GlyphAt(glyphIndex), glyphIndex, 0);
    }
    void NotifyFontChanged(int32_t glyphIndex) override { calls.push_back("changed " + std::to_string(glyphIndex)); }
    intptr_t OnDragMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }

private:
    // Not owned; the font has to outlive the recorder.
    CFontObject& m_font;
};

// Brings no window and no frame, so the test builds the font, the recorder and the pane itself.
class PaneAloneTest : public testing::ShippedEncodings {};

TEST_F(PaneAloneTest, DragsAHandleAndAPairWithNoWindowShown)
{
    const std::unique_ptr<CDocumentFont> font = MakeBoxFont();
    int32_t a = -1, v = -1;
    ASSERT_TRUE(font->FindGlyphIndex("A", a));
    ASSERT_TRUE(font->FindGlyphIndex("V", v));
    PaneRecorder frame(*font);
    CMetricsStringPane pane(&frame);
    pane.resize(900, 300);
    pane.SetResolution(96, 96);
    // With no window to do it, the pane is set up by hand: the font, mode and text come first,
    // then the mapping, and Layout last, since it fills the records that GlyphPoint and NextX
    // read.
    pane.font = font.get();
    pane.mode = METRICS_MODE_METRICS;
    pane.SetText("AVA");
    pane.UpdateMapping(true);
    pane.Layout();
    ASSERT_FALSE(pane.isVisible());
    const auto bar = [](uint32_t bits) { return "bar " + std::to_string(bits); };
    const uint32_t selected = METRICSBAR_LEFT | METRICSBAR_RIGHT | METRICSBAR_SELECT_TEXT;

    // V made current, its right handle dragged 34 pixels right.
    LeftClick(&pane, GlyphPoint(pane, 1));
    ASSERT_EQ(pane.Current(), 1);
    const int32_t y = pane.Baseline() + 20, x0 = pane.NextX(1);
    LeftDrag(&pane, QPoint(x0, y), QPoint(x0 + 34, y), 2);
    const int32_t w = pane.Mapping().XToDesign(x0 + 34) - pane.Mapping().XToDesign(pane.Record(1).x);
    EXPECT_GT(w, 500);
    EXPECT_EQ(font->GlyphAt(v)->Advance(0).x, w);
    EXPECT_EQ(pane.Record(1).advance, w);
    const std::string changing = "changing " + std::to_string(v), changed = "changed " + std::to_string(v);
    // The first two calls come from the click that selects V. Each of the drag's two moves then
    // refreshes the right side value, and the font is changed once, on release, between the
    // changing and changed calls.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{bar(selected), bar(METRICSBAR_GROUPS), bar(METRICSBAR_RIGHT),
                                                     bar(METRICSBAR_RIGHT), changing, changed}));
    EXPECT_FALSE(frame.prompts.empty());
    EXPECT_EQ(frame.prompts.back(), static_cast<uint32_t>(IDS_METRICS_PROMPT_RIGHT_HANDLE));
    // The undo state is V before the drag.
    std::unique_ptr<CGlyph> undone = font->undoRing.Undo(font->GlyphAt(v), v, 1);
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->Advance(0).x, 500);

    // In the Kerning mode, V dragged 17 pixels towards A: the pair's kerning.
    pane.mode = METRICS_MODE_KERNING;
    // The mode was assigned directly, so the old selection, which meant a single glyph, is cleared
    // and the string laid out again before the next click.
    pane.SetCurrent(-1);
    pane.Layout();
    frame.calls.clear();
    LeftClick(&pane, GlyphPoint(pane, 1));
    ASSERT_EQ(pane.Current(), 0);
    const QPoint from = GlyphPoint(pane, 1);
    const int32_t expected =
        pane.Mapping().XToDesign(pane.Record(1).x - 17) - pane.Mapping().XToDesign(pane.Record(0).x) - 500;
    LeftDrag(&pane, from, from - QPoint(17, 0), 1);
    CMasterContext design;
    EXPECT_EQ(font->GlyphAt(a)->KernValue(design, v), expected);
    EXPECT_LT(expected, -90);
    // One move gives one kerning refresh. The left glyph, A, is the one reported as changed,
    // because it stores the pair, and the pair list is refreshed last, when the font already holds
    // the new pair.
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{bar(METRICSBAR_KERNING | METRICSBAR_SELECT_TEXT), bar(METRICSBAR_GROUPS),
                                        bar(METRICSBAR_KERNING),
                                        "changing " + std::to_string(a), "changed " + std::to_string(a),
                                        bar(METRICSBAR_PAIRS)}));

    // A right click during the next kerning drag asks for the pair's reset
    // and stores nothing itself; a double click asks to edit the glyph.
    frame.calls.clear();
    const QPoint at = GlyphPoint(pane, 1);
    Mouse(&pane, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(&pane, QEvent::MouseMove, at + QPoint(-5, 0), Qt::NoButton, Qt::LeftButton);
    // The recorder only notes the reset and leaves the font alone, so the kerning still found
    // afterwards is that of the previous drag. Had the pane stored anything here, the value would
    // differ by the five pixels dragged.
    Mouse(&pane, QEvent::MouseButtonPress, at + QPoint(-5, 0), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    Mouse(&pane, QEvent::MouseButtonRelease, at + QPoint(-5, 0), Qt::LeftButton, Qt::RightButton);
    Mouse(&pane, QEvent::MouseButtonRelease, at + QPoint(-5, 0), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(pane.IsDragging());
    EXPECT_EQ(font->GlyphAt(a)->KernValue(design, v), expected);
    Mouse(&pane, QEvent::MouseButtonDblClick, GlyphPoint(pane, 2), Qt::LeftButton, Qt::LeftButton);
    // Besides the reset, this shows that the right button's release after a drag opens no context
    // menu, and that pressing on the pair that is already current sends no selection call.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{bar(METRICSBAR_KERNING), "reset", "edit " + std::to_string(a)}));
    EXPECT_FALSE(pane.isVisible());
}

TEST_F(MetricsWindowTest, TwoHundredFiftyFiveGlyphsAreLaidOutWithTheirEndPosition)
{
    // 400 letters are cut to 255. At 24 points an em is 32 pixels and an A 16, so with no
    // scrolling the last one starts at 4064 and the string ends at 4080.
    Show(std::string(400, 'A'), METRICS_MODE_PREVIEW, 24);
    const CMetricsStringPane& pane = window->Pane();
    EXPECT_EQ(window->SampleText().size(), 255u);
    ASSERT_EQ(pane.GlyphCount(), 255);
    EXPECT_EQ(pane.RecordCount(), 255);
    const CViewMapping& m = pane.Mapping();
    // Positions come from the summed advance in units, 254 * 500 = 127000, converted once, so
    // rounding errors do not build up along the string. That sum does not fit in 16 bits.
    EXPECT_EQ(pane.Record(254).x, m.XToView(254 * 500));
    EXPECT_EQ(pane.EndX(), m.XToView(255 * 500));
    // The last record has no successor to take an origin from, so its right edge is the stored end
    // position.
    EXPECT_EQ(pane.NextX(254), pane.EndX());
    // The horizontal bar reaches the end.
    ASSERT_TRUE(pane.HorizontalBar()->isVisible());
    EXPECT_EQ(pane.HorizontalBar()->maximum(), pane.EndX());
    // Expects nothing further; it runs the drawing code over a string of full length.
    window->Pane().repaint();
}

TEST_F(MetricsWindowTest, ACurrentGlyphOutsideThePaneIsScrolledIntoView)
{
    Show(std::string(40, 'A'), METRICS_MODE_METRICS, 96);
    CMetricsStringPane& pane = window->Pane();
    ASSERT_TRUE(pane.HorizontalBar()->isVisible());
    EXPECT_GT(pane.EndX(), pane.PaneRect().right);
    pane.SetCurrent(39);
    // Records hold view positions, so scrolling moves them. The glyph has to be visible whole,
    // with at least 21 pixels free to the left of its origin.
    EXPECT_GE(pane.Record(39).x - 21, pane.PaneRect().left);
    EXPECT_LE(pane.NextX(39), pane.PaneRect().right);
    EXPECT_EQ(pane.HorizontalBar()->value(), -pane.Mapping().offsetX);
    // The bar scrolls the string back.
    pane.HorizontalBar()->setValue(0);
    // Setting the bar's value scrolls at once: the offset is the negated value, and the records
    // are already at their new places when read here.
    EXPECT_EQ(pane.Mapping().offsetX, 0);
    EXPECT_EQ(pane.Record(0).x, 0);
}

TEST_F(MetricsWindowTest, ACtrlClickPutsTheFocusOnTheLeftSideBearing)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    CMetricsStringPane& pane = window->Pane();
    // Qt gives a widget the keyboard focus only in the active window, so without this hasFocus
    // would be false even after a correct click.
    window->activateWindow();
    LeftClick(&pane, GlyphPoint(pane, 2), Qt::ControlModifier);
    EXPECT_EQ(window->Current(), 2);
    EXPECT_TRUE(window->Bar().LeftSideEdit()->hasFocus());
}

TEST_F(MetricsWindowTest, PromptsFollowTheModeTheCurrentRecordAndTheDrag)
{
    Show("AVATAR", METRICS_MODE_PREVIEW);
    CMetricsStringPane& pane = window->Pane();
    Mouse(&pane, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    ASSERT_FALSE(frame.messages.empty());
    EXPECT_EQ(frame.messages.back().message, static_cast<uint32_t>(WM_SHOWTOOLPROMPT));
    // The last message is the prompt, with the prompt's number in wParam. No button is down:
    // moving over the pane is enough to send it.
    EXPECT_EQ(frame.messages.back().wParam, IDS_METRICS_PROMPT_PREVIEW);
    window->SetMode(METRICS_MODE_METRICS, true, false);
    EXPECT_EQ(pane.GetPromptId(), IDS_METRICS_PROMPT_METRICS);
    LeftClick(&pane, GlyphPoint(pane, 1));
    EXPECT_EQ(pane.GetPromptId(), IDS_METRICS_PROMPT_METRICS_CURRENT);
    // The press alone starts the handle drag and changes the prompt, without any move. The release
    // further down ends that drag before the mode is switched.
    Mouse(&pane, QEvent::MouseButtonPress, QPoint(pane.Record(1).x, pane.Baseline() + 20), Qt::LeftButton,
          Qt::LeftButton);
    EXPECT_EQ(pane.GetPromptId(), IDS_METRICS_PROMPT_LEFT_HANDLE);
    EXPECT_STREQ(MetricsPromptText(pane.GetPromptId()), "Drag handle to change left sidebearing");
    Mouse(&pane, QEvent::MouseButtonRelease, QPoint(pane.Record(1).x, pane.Baseline() + 20), Qt::LeftButton,
          Qt::NoButton);
    window->SetMode(METRICS_MODE_KERNING, true, false);
    EXPECT_EQ(pane.GetPromptId(), IDS_METRICS_PROMPT_KERNING);
}

TEST_F(MetricsWindowTest, ADoubleClickOpensTheGlyph)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    int32_t opened = -1;
    window->hooks.editGlyph = [&opened](int32_t glyph) { opened = glyph; };
    // The hook is set before the double click and receives the glyph's index in the font, not its
    // place in the string: record 1 is V.
    QTest::mouseDClick(&window->Pane(), Qt::LeftButton, Qt::NoModifier, GlyphPoint(window->Pane(), 1));
    EXPECT_EQ(opened, Index("V"));
}

}  // namespace
}  // namespace morvane::test
