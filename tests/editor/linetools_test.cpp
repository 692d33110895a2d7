// The line-drag tools, the guide pair, the eraser and the meter through real
// mouse events on the canvas: hint edges with and without SHIFT in one
// master or all, guide slanting in 3-degree steps and its slope limit,
// removal on release outside and on the right button, tracking with its
// undo entry (and the question before other glyphs change), link drops,
// eraser strokes and the CTRL switch at a timer tick, the meter's
// measurements and tangent, and the guide pair at a scrolled view.
#include "editor/tools/linetools.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "editor/tools/edittool.h"
#include "editor/tools/erasetool.h"
#include "editor/tools/guidepairtool.h"
#include "editor/tools/metertool.h"
#include "model/glyph_helpers.h"
#include "model/outline_helpers.h"
#include "model/guideset.h"
#include "model/options.h"
#include "platform/modal.h"
#include "platform/window.h"
#include "shell/messages.h"

#include "editor_helpers.h"

namespace morvane {
namespace {

using testing::Pos;

// The frame side, with the meter's records kept.
class Frame : public test::RecordingFrame {
public:
    // Each update is appended, so records.back() is the measurement after the latest mouse event
    // and the size counts the updates.
    std::vector<MeterRecord> records;
    void OnMeterUpdate(const MeterRecord& record) override { records.push_back(record); }
};

// The options the tools read, put back after each test.
struct OptionsGuard {
    // Copied when the fixture is constructed, before its constructor body writes its own values,
    // and written back after its destructor body has run.
    CProgramOptions saved = g_Options;
    ~OptionsGuard() { g_Options = saved; }
};

// The square (100, 100)..(300, 300) of the canvas fixture (two masters,
// master 1 10 units right) with the Edit tool and the line tools; hints and
// guides shown. 0.5 pixels per unit, y up, the origin at (20, 250).
struct LineFixture : test::CanvasFixture {
    Frame lineFrame;
    OptionsGuard options;

    // The values set here are each test's starting point. A test that needs another option has to
    // assign it after constructing the fixture, or this body overwrites it.
    LineFixture()
    {
        lineFrame.log = &mainFrame;
        canvas->SetFrame(&lineFrame);
        canvas->SetViewFlags(VIEW_NODES | VIEW_HINTS | VIEW_GUIDES);
        // The list of sub-tools is shared by the whole process, so it is emptied before
        // registering. Otherwise entries left by earlier code would be there next to the line
        // tools.
        EditToolSubTools() = EditSubTools{};
        RegisterLineTools();
        canvas->InstallTool(std::make_unique<CEditTool>(canvas.get()));
        g_Options.autoRemoveHints = 1;
        g_Options.trackingMode = 0;
        g_Options.trackingDistance = 50;
        g_Options.horizontalGuideSlope = g_Options.verticalGuideSlope = 0;
        g_Options.eraseSize = 5;
        SetKeyStateForTest(false, false);
    }
    ~LineFixture()
    {
        // The tool goes while lineFrame and the canvas are still alive, because members and the
        // base are destroyed only after this body. Removing a tool can call the frame: the meter
        // closes its panel that way.
        canvas->InstallTool(nullptr);
        EditToolSubTools() = EditSubTools{};
        SetKeyStateForTest(false, false);
    }
    // With the fixture's mapping a point lands at x = 20 + x / 2 and y = 250 - y / 2, so At(500,
    // 100) is the pixel (270, 200). The coordinates are cut to 16 bits, so they must lie within
    // that range.
    QPoint At(int32_t x, int32_t y) const
    {
        const IntPoint p = View(ShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y)));
        return QPoint(p.x, p.y);
    }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(canvas.get(), b, m, p);
    }
    // The event is built by hand so that it carries both the held left button and the modifiers;
    // QTest::mouseMove takes no modifiers. The button argument is NoButton because a move changes
    // no button. It is sent directly, so the tool has handled it when this returns.
    void Move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), canvas->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         m);
        QCoreApplication::sendEvent(canvas.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, m, p);
    }
    // The modifiers at release are separate because a tool can read them anew there: tracking is
    // called off by CTRL at that moment. They default to none even when the press and the move had
    // SHIFT.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier,
              Qt::KeyboardModifiers atRelease = Qt::NoModifier)
    {
        Press(from, m);
        Move(to, m);
        Release(to, atRelease);
    }
    // The tags of the "about to change" notices in the order they were sent. The tests take each
    // as one undo entry, so a tag too many means that one drag would need several undos.
    std::vector<intptr_t> Tags() const
    {
        std::vector<intptr_t> tags;
        for (const test::Message& m : mainFrame.messages)
            if (m.message == WM_GLYPHCHANGING) tags.push_back(m.lParam);
        return tags;
    }
    bool EditToolIsBack() const { return dynamic_cast<CEditTool*>(canvas->Tool()) != nullptr; }
    CHintSet& Hints() { return Glyph()->EnsureHints(); }
    CGuideSet& Guides() { return Glyph()->EnsureGuides(); }
    // A horizontal hint y 100..300 in both masters.
    void AddHint() { Hints().Hints(HINT_AXIS_H).AppendValue(HintPair{100, 200}); }
    // The slope is in ten-thousandths: 10000 is one unit across for each unit along, 500 is 0.05
    // or about 2.9 degrees. The one value given here shows up in both masters.
    void AddGuide(int32_t axis, int16_t position, int16_t slope = 0)
    {
        Guides().Guides(axis).AppendValue(HintPair{position, slope});
    }
    // A row holds one value for each master. Only row 0 is read, so the test must have exactly the
    // hint it means in front.
    HintPair HintAt(int32_t master) { return Hints().Hints(HINT_AXIS_H).Row(0)[master]; }
    HintPair GuideAt(int32_t axis, int32_t master, int32_t row = 0)
    {
        return Guides().Guides(axis).Row(row)[master];
    }
};

// The pointer is at x 500, right of the square, so that a press finds the hint's edge there and
// not a node or the outline.
TEST(HintTool, EachEdgeWithAndWithoutShiftInTheCurrentMasterOnly)
{
    // Without SHIFT the whole hint moves, whichever edge is held. With SHIFT the other edge stays:
    // the lower edge at 140 leaves 300 - 140 = 160 of width, the upper one at 340 gives 340 - 100
    // = 240.
    struct Case {
        int32_t grabY;
        int32_t toY;
        Qt::KeyboardModifiers keys;
        HintPair expected;
    } cases[] = {
        {100, 140, Qt::NoModifier, {140, 200}},
        {100, 140, Qt::ShiftModifier, {140, 160}},
        {300, 340, Qt::NoModifier, {140, 200}},
        {300, 340, Qt::ShiftModifier, {100, 240}},
    };
    for (const Case& c : cases) {
        LineFixture f;
        f.AddHint();
        f.Press(f.At(500, c.grabY), c.keys);
        auto* tool = dynamic_cast<CHHintTool*>(f.canvas->Tool());
        ASSERT_NE(tool, nullptr) << c.grabY;
        EXPECT_EQ(tool->Edge(), c.grabY == 100 ? 0 : 1);
        EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_HINT);
        EXPECT_EQ(tool->CursorId(), IDC_HLINE_TOOL);
        // The index of the hint being dragged, set as soon as the button is down. It has to be -1
        // again after the release.
        EXPECT_EQ(f.Hints().EditedHint(HINT_AXIS_H), 0);
        f.Move(f.At(500, c.toY), c.keys);
        int32_t x = 0, y = 0;
        std::string tx, ty;
        // The tool fills the two strings and says so with the TEXT flags; x and y are not used
        // then. The numbers are those of the hint during the drag, before the release.
        EXPECT_EQ(tool->GetStatusValues(x, y, tx, ty), STATUS_X_TEXT | STATUS_Y_TEXT);
        EXPECT_EQ(tx, "Y: " + std::to_string(c.expected.position));
        EXPECT_EQ(ty, "H: " + std::to_string(c.expected.width));
        f.Release(f.At(500, c.toY), c.keys);
        EXPECT_TRUE(f.EditToolIsBack());
        EXPECT_EQ(f.HintAt(0), c.expected) << c.grabY << " shift " << (c.keys != Qt::NoModifier);
        // An existing hint is edited in the current master alone, unlike one pulled from the
        // ruler.
        EXPECT_EQ(f.HintAt(1), (HintPair{100, 200}));
        EXPECT_EQ(f.Hints().EditedHint(HINT_AXIS_H), -1);
        EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_HINT_TOOL});
        EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 1);
    }
}

TEST(HintTool, AVerticalHintFollowsItsEdgeInX)
{
    LineFixture f;
    // x 100..300 in both masters; grabbed at its right edge with SHIFT.
    f.Hints().Hints(HINT_AXIS_V).AppendValue(HintPair{100, 200});
    // At y 450 the pointer is above the square, whose top is at 300, so the hint's right edge at x
    // 300 is hit and not the outline.
    f.Press(f.At(300, 450), Qt::ShiftModifier);
    auto* tool = dynamic_cast<CVHintTool*>(f.canvas->Tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->CursorId(), IDC_VLINE_TOOL);
    f.Move(f.At(360, 450), Qt::ShiftModifier);
    int32_t x = 0, y = 0;
    std::string tx, ty;
    tool->GetStatusValues(x, y, tx, ty);
    EXPECT_EQ(tx, "X: 100");
    EXPECT_EQ(ty, "W: 260");
    f.Release(f.At(360, 450), Qt::ShiftModifier);
    EXPECT_EQ(f.Hints().Hints(HINT_AXIS_V).Row(0)[0], (HintPair{100, 260}));
    EXPECT_EQ(f.Hints().Hints(HINT_AXIS_V).Row(0)[1], (HintPair{100, 200}));
    // One ruler notice for the drag. The value is 2 for the vertical axis, 1 for the horizontal
    // one and 3 when the guide pair moves on both.
    EXPECT_EQ(f.lineFrame.rulers, std::vector<int32_t>{2});
}

TEST(HintTool, AHintFromTheRulerIsWrittenInEveryMaster)
{
    LineFixture f;
    // The pointer is put on the window's top row first. The start point below is at view y -5,
    // which would be design y 510, yet the new hint's upper edge is at 500, which is view y 0.
    f.Move(QPoint(100, 0));
    ASSERT_TRUE(StartRulerLine(f.canvas.get(), HINT_AXIS_H, true, IntPoint(100, -5)));
    auto* tool = dynamic_cast<CHHintTool*>(f.canvas->Tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->AllMasters());
    EXPECT_EQ(tool->Edge(), 1);
    // Made at the window's top edge (design y 500), one undo step before it.
    EXPECT_EQ(f.HintAt(0), (HintPair{479, 21}));
    // The entry is already there before the first move, so undoing goes back to a glyph without
    // the hint. The check is made here because after the release it could not tell when the entry
    // was made.
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_HINT_TOOL});
    f.Move(f.At(500, 400));
    f.Release(f.At(500, 400));
    // The upper edge follows the pointer and the width stays: 379 + 21 = 400.
    EXPECT_EQ(f.HintAt(0), (HintPair{379, 21}));
    EXPECT_EQ(f.HintAt(1), (HintPair{379, 21}));
    EXPECT_EQ(f.lineFrame.rulers, std::vector<int32_t>{1});
}

TEST(HintTool, LeavingTheGlyphMidDragKeepsTheLineWithoutTrackingAndEndsTheTool)
{
    LineFixture f;
    // Tracking is switched on so that the unmoved node below proves something: a normal release
    // after the same move from 100 to 120 would carry the nodes along.
    g_Options.trackingMode = TRACK_HINTS;
    f.AddHint();
    f.Press(f.At(500, 100));
    f.Move(f.At(500, 120));
    CGlyphTool* tool = f.canvas->Tool();
    // No timer: a tick could not move the line to a stale pointer.
    EXPECT_FALSE(tool->ScrollTimerRunning());
    // Called directly in place of a release, as when another glyph is opened during the drag. The
    // tool pointer is not used after this, since the call gives the canvas back to the Edit tool.
    tool->OnGlyphLeaving(f.index);
    EXPECT_TRUE(f.EditToolIsBack());
    EXPECT_EQ(f.HintAt(0), (HintPair{120, 200}));
    EXPECT_EQ(f.Hints().EditedHint(HINT_AXIS_H), -1);
    EXPECT_EQ(Pos(*f.Glyph(), 0), ShortPoint(100, 100));
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_HINT_TOOL});
}

// The loop covers both settings for a release above the window; the part after it covers the right
// button inside the window.
TEST(HintTool, ReleasedOutsideGoesOnlyWithAutoRemoveAndTheRightButtonAlwaysRemoves)
{
    for (int32_t autoRemove : {1, 0}) {
        LineFixture f;
        // Assigned after the fixture, whose constructor sets it to 1.
        g_Options.autoRemoveHints = autoRemove;
        f.AddHint();
        f.Press(f.At(500, 100));
        // Above the window: the hint's lower edge at view y -10.
        f.Move(QPoint(270, -10));
        f.Release(QPoint(270, -10));
        EXPECT_TRUE(f.EditToolIsBack());
        if (autoRemove) {
            EXPECT_EQ(f.Hints().Hints(HINT_AXIS_H).Count(), 0);
        } else {
            ASSERT_EQ(f.Hints().Hints(HINT_AXIS_H).Count(), 1);
            // The hint is kept where it was dropped, not clamped to the window: view y -10 is
            // design y (250 + 10) / 0.5 = 520.
            EXPECT_EQ(f.HintAt(0).position, f.canvas->Mapping().YToDesign(-10));
        }
    }
    LineFixture f;
    f.AddHint();
    f.Press(f.At(500, 100));
    f.Move(f.At(500, 150));
    // Pressed at y 150, well inside the window and with the left button still down. A release
    // there would keep the hint, so its removal can only come from the right button.
    f.Press(f.At(500, 150), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(f.EditToolIsBack());
    EXPECT_EQ(f.Hints().Hints(HINT_AXIS_H).Count(), 0);
    EXPECT_EQ(f.Hints().EditedHint(HINT_AXIS_H), -1);
}

// The hint's edges lie on the square's lower and upper nodes, at y 100 and 300. Without SHIFT both
// edges move by the same amount, so tracked nodes shift by it as well, at 120 from 100 to 120 and
// from 300 to 320.
TEST(HintTool, TrackingMovesTheNodesOnTheEdgesAsOneMoreUndoEntry)
{
    struct Case {
        uint16_t mode;
        int32_t toY;
        Qt::KeyboardModifiers atRelease;
        bool tracked;
    } cases[] = {
        {TRACK_HINTS, 120, Qt::NoModifier, true},
        {TRACK_HINTS, 150, Qt::NoModifier, true},       // 50: the tolerance itself
        {TRACK_HINTS, 160, Qt::NoModifier, false},      // beyond it
        {TRACK_HINTS, 120, Qt::ControlModifier, false},  // CTRL at release
        {TRACK_GUIDES, 120, Qt::NoModifier, false},     // guides only
    };
    for (const Case& c : cases) {
        LineFixture f;
        // Replaces the 0 of the fixture's constructor; the tolerance of 50 set there stays in
        // force for all the cases.
        g_Options.trackingMode = c.mode;
        f.AddHint();
        f.Drag(f.At(500, 100), f.At(500, c.toY), Qt::NoModifier, c.atRelease);
        const int16_t d = static_cast<int16_t>(c.toY - 100);
        // The hint itself moves in every case. Only the nodes depend on the mode, the distance and
        // CTRL.
        EXPECT_EQ(f.HintAt(0), (HintPair{static_cast<int16_t>(c.toY), 200}));
        const ShortPoint bottom = c.tracked ? ShortPoint(100, static_cast<int16_t>(100 + d)) : ShortPoint(100, 100);
        const ShortPoint top = c.tracked ? ShortPoint(300, static_cast<int16_t>(300 + d)) : ShortPoint(300, 300);
        EXPECT_EQ(Pos(*f.Glyph(), 0), bottom) << c.toY;
        EXPECT_EQ(Pos(*f.Glyph(), 2), top) << c.toY;
        EXPECT_EQ(Pos(*f.Glyph(), 0, 1), ShortPoint(110, 100));  // the other master stays
        // The order matters for undo: the tracking entry comes second, so the first undo puts the
        // nodes back and the next one the hint.
        const std::vector<intptr_t> tags =
            c.tracked ? std::vector<intptr_t>{EDIT_TAG_HINT_TOOL, LINE_TAG_TRACKING}
                      : std::vector<intptr_t>{EDIT_TAG_HINT_TOOL};
        EXPECT_EQ(f.Tags(), tags) << c.toY;
    }
}

TEST(GuideTool, GrabbedNearTheLeftEdgeItSlantsAboutTheRightEnd)
{
    LineFixture f;
    // The window spans design x -40 to 760 here, 800 units over 400 pixels. The slants below are
    // worked out between these two ends.
    f.AddGuide(HINT_AXIS_H, 200);
    // View x 10 (design -20) is within 15 pixels of the left edge.
    f.Press(QPoint(10, f.At(0, 200).y()));
    auto* tool = dynamic_cast<CHGuideTool*>(f.canvas->Tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Mode(), 1);
    EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_GUIDE_SLANT);
    EXPECT_EQ(tool->CursorId(), IDC_GUIDE_SLANT_LEFT);
    f.Move(QPoint(10, f.At(0, 240).y()));
    // The left end (design x -40) at 240, the right end (x 760) stays at 200.
    EXPECT_EQ(f.GuideAt(HINT_AXIS_H, 0), (HintPair{238, -500}));
    // The position is the guide's y at x 0. The slope is (200 - 240) / 800 = -0.05, stored as
    // -500, so y at x 0 is 240 - 0.05 * 40 = 238 and at x 760 it is 238 - 38 = 200.
    EXPECT_EQ(GuidePositionAt(f.GuideAt(HINT_AXIS_H, 0), 760), 200);
    int32_t x = 0, y = 0;
    std::string tx, ty;
    EXPECT_EQ(tool->GetStatusValues(x, y, tx, ty), STATUS_X_TEXT | STATUS_Y_TEXT);
    EXPECT_EQ(tx, "Y: 238");
    EXPECT_EQ(ty, "A: -2.9");
    // With SHIFT the angle takes 3-degree steps.
    f.Move(QPoint(10, f.At(0, 250).y()), Qt::ShiftModifier);
    // Free, the slope would be -50 / 800, or -3.6 degrees, and the nearest step is -3. The next
    // move, to 330, would give -130 / 800, or -9.2 degrees, and goes to -9.
    const double angle = GuideAngle(f.GuideAt(HINT_AXIS_H, 0).width);
    EXPECT_NEAR(angle, -3.0, 0.15);
    f.Move(QPoint(10, f.At(0, 330).y()), Qt::ShiftModifier);
    EXPECT_NEAR(GuideAngle(f.GuideAt(HINT_AXIS_H, 0).width), -9.0, 0.15);
    // Far up, the slope stops at one to one.
    f.Move(QPoint(10, -4000));
    // View y -4000 is design y 8500, which would be a slope of more than ten to one. The stored
    // slope is held at -10000.
    EXPECT_EQ(f.GuideAt(HINT_AXIS_H, 0).width, -10000);
    // Back to an earlier pointer position before the release. The slope of -500 returns, so each
    // move is computed from the pointer and the fixed end, and neither the steps nor the limit
    // leave anything behind.
    f.Move(QPoint(10, f.At(0, 240).y()));
    f.Release(QPoint(10, f.At(0, 240).y()));
    EXPECT_TRUE(f.EditToolIsBack());
    EXPECT_EQ(f.GuideAt(HINT_AXIS_H, 1), (HintPair{200, 0}));  // the other master stays
    EXPECT_EQ(g_Options.horizontalGuideSlope, -500);            // the next ruler guide's slope
    // One entry, although the guide was moved several times within the drag.
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_GUIDE_TOOL});
}

// Mode 0 moves the whole guide. Modes 1 and 2 slant it, 1 when grabbed near the left or top edge
// of the window and 2 near the right or bottom edge; x 390, for instance, is 10 pixels from the
// right edge at 400.
TEST(GuideTool, GrabModesAlongBothAxes)
{
    struct Case {
        int32_t axis;
        QPoint grab;
        int32_t mode;
        uint32_t cursor;
    } cases[] = {
        {HINT_AXIS_H, QPoint(200, 150), 0, IDC_HLINE_TOOL},
        {HINT_AXIS_H, QPoint(390, 150), 2, IDC_GUIDE_SLANT_RIGHT},
        {HINT_AXIS_V, QPoint(120, 10), 1, IDC_GUIDE_SLANT_TOP},
        {HINT_AXIS_V, QPoint(120, 290), 2, IDC_GUIDE_SLANT_BOTTOM},
        {HINT_AXIS_V, QPoint(120, 150), 0, IDC_VLINE_TOOL},
    };
    for (const Case& c : cases) {
        LineFixture f;
        // The horizontal guide at view y 150 (design 200), the vertical at
        // view x 120 (design 200).
        f.AddGuide(c.axis, 200);
        f.Press(c.grab);
        CGlyphTool* tool = f.canvas->Tool();
        // Each axis has its own tool class, so the cast depends on the case. Casting to a
        // reference throws std::bad_cast if another tool was started, which fails the test instead
        // of reading through a null pointer.
        const int32_t mode = c.axis == HINT_AXIS_H ? dynamic_cast<CHGuideTool&>(*tool).Mode()
                                                   : dynamic_cast<CVGuideTool&>(*tool).Mode();
        EXPECT_EQ(mode, c.mode) << c.grab.x() << "," << c.grab.y();
        EXPECT_EQ(tool->CursorId(), c.cursor);
        f.Release(c.grab);
        // Not moved: unchanged.
        EXPECT_EQ(f.GuideAt(c.axis, 0), (HintPair{200, 0}));
    }
    // A vertical guide moved keeps its slope and follows the pointer.
    LineFixture f;
    // The slope of 1000 is 0.1, so at y 200 this guide is at x 200 + 20 = 220 and not at its
    // stored position.
    f.AddGuide(HINT_AXIS_V, 200, 1000);
    // The grab point is therefore view x 130. Dragging by 30 pixels is 60 units, and the stored
    // position goes from 200 to 260.
    const QPoint grab(f.canvas->Mapping().XToView(GuidePositionAt(HintPair{200, 1000}, 200)), f.At(0, 200).y());
    f.Drag(grab, grab + QPoint(30, 0));
    EXPECT_EQ(f.GuideAt(HINT_AXIS_V, 0), (HintPair{260, 1000}));
}

TEST(GuideTool, FontGuideTrackingAsksBeforeOtherGlyphsChange)
{
    for (bool agree : {false, true}) {
        LineFixture f;
        g_Options.trackingMode = TRACK_GUIDES | TRACK_FONT_WIDE;
        // A second glyph with the same square, so its lower nodes lie on the same font guide. It
        // is not open in the canvas, and changing it is what the question is about.
        auto other = std::make_unique<CGlyph>(2);
        testing::AddSquare(*other, 100, 100, 200);
        const int32_t second = f.font.AddGlyph(std::move(other), 1);
        f.font.fontGuides = std::make_unique<CGuideSet>(2);
        // The guide belongs to the font, not to the glyph, and runs along the lower edge of both
        // squares.
        f.font.fontGuides->Guides(HINT_AXIS_H).AppendValue(HintPair{100, 0});
        CScriptedModalUi modal;
        // The scripted answer stands in for the user. The flag is captured by value, and the count
        // below proves that exactly one question came up.
        modal.dialogs.push_back([agree](QDialog&) { return agree ? QMessageBox::Yes : QMessageBox::No; });
        f.Drag(f.At(500, 100), f.At(500, 120));
        EXPECT_EQ(modal.dialogsRun, 1);
        // The edited glyph follows with its own undo entry either way.
        EXPECT_EQ(Pos(*f.Glyph(), 0), ShortPoint(100, 120));
        EXPECT_EQ(f.Tags(), (std::vector<intptr_t>{EDIT_TAG_GUIDE_TOOL, LINE_TAG_TRACKING}));
        // Only this glyph depends on the answer: with Yes its node follows by 20 to y 120, with No
        // it stays at 100.
        EXPECT_EQ(Pos(*f.font.GlyphAt(second), 0), ShortPoint(100, agree ? 120 : 100));
        int fontChanged = 0;
        for (const test::Message& m : f.mainFrame.messages)
            if (m.message == WM_FONTCHANGED) {
                ++fontChanged;
                // The notice names the changed glyph by its index. The edited glyph is not
                // reported this way; it has its own entries above.
                EXPECT_EQ(static_cast<int32_t>(m.wParam), second);
            }
        EXPECT_EQ(fontChanged, agree ? 1 : 0);
    }
}

// In these cases a loose end becomes -1 when dropped above the node that remains and -2 when
// dropped below it. If end 0 is pulled loose from {0, 3}, node 3 moves to the front: {3, -1}. The
// last link has no second node, so pulling its only node loose leaves nothing to hold it and it is
// removed.
TEST(LinkTool, DropsMakeNodesGhostsOrRemoveTheLink)
{
    struct Case {
        HintLink link;
        int32_t end;
        int32_t grabY;
        ShortPoint drop;
        bool kept;
        HintLink expected;
    } cases[] = {
        {{0, 3}, 1, 300, {500, 400}, true, {0, -1}},  // band width 300 > 0
        {{0, 3}, 1, 300, {500, 50}, true, {0, -2}},   // width -50
        {{0, 3}, 1, 300, {300, 300}, true, {0, 2}},   // onto node 2
        {{0, 3}, 0, 100, {500, 400}, true, {3, -1}},  // width -100
        {{0, -1}, 0, 100, {500, 400}, false, {}},
    };
    for (const Case& c : cases) {
        LineFixture f;
        f.Hints().EnsureLinks(HINT_AXIS_H).AppendValue(c.link);
        // The Edit tool starts the link tool at the pointer on the link's end.
        f.Move(f.At(500, c.grabY));
        // The tool takes its start from the pointer, so the move onto the end's height has to come
        // first. The last two arguments are the link's row and the end to drag.
        f.canvas->StartSubTool(std::make_unique<CHLinkTool>(f.canvas.get(), f.canvas->Tool(), 0, c.end));
        auto* tool = dynamic_cast<CHLinkTool*>(f.canvas->Tool());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_LINK);
        EXPECT_EQ(f.Hints().EditedLink(HINT_AXIS_H), 0);
        f.Move(f.At(c.drop.x, c.drop.y));
        // The cursor shows before the release whether the drop would take a node; only the third
        // case ends on one.
        EXPECT_EQ(tool->CursorId(), c.drop == ShortPoint(300, 300) ? IDC_LINK_TARGET : IDC_LINK_FREE);
        f.Release(f.At(c.drop.x, c.drop.y));
        EXPECT_TRUE(f.EditToolIsBack());
        const CDynArray<HintLink>* links = f.Hints().Links(HINT_AXIS_H);
        ASSERT_NE(links, nullptr);
        if (c.kept) {
            ASSERT_EQ(links->Count(), 1);
            EXPECT_EQ(*links->Row(0), c.expected) << c.end << " " << c.drop.x << "," << c.drop.y;
        } else {
            EXPECT_EQ(links->Count(), 0);
        }
        EXPECT_EQ(f.Hints().EditedLink(HINT_AXIS_H), -1);
        // The finish notice is posted, not sent, so it is counted only after the posted messages
        // have run.
        test::CanvasFixture::RunPosted();
        EXPECT_EQ(f.mainFrame.Count(WM_TOOLFINISHED), 1);
    }
}

// The previous test builds the link tool itself; here a press has to find the link and choose the
// end.
TEST(LinkTool, TheEditToolHandsALinkHitToItAndItsDropOnANodeTakesIt)
{
    LineFixture f;
    f.Hints().EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{0, 3});
    // The band's upper edge (y 300) away from the outline: its second end.
    f.Press(f.At(500, 300));
    auto* tool = dynamic_cast<CHLinkTool*>(f.canvas->Tool());
    ASSERT_NE(tool, nullptr);
    // Position and width of the band between nodes 0 and 3: from y 100 up by 200 to 300.
    EXPECT_EQ(tool->Band(), (HintPair{100, 200}));
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_HINT_TOOL});
    f.Move(f.At(300, 300));
    EXPECT_EQ(tool->NodeUnderPointer(), 2);
    f.Release(f.At(300, 300));
    // Nodes 2 and 3 are both at y 300, so only the index shows that the link took the node under
    // the pointer.
    EXPECT_EQ(*f.Hints().Links(HINT_AXIS_H)->Row(0), (HintLink{0, 2}));
}

TEST(EraseTool, TheSquareReachesFivePixelsAndEachStrokeIsOneUndoEntry)
{
    LineFixture f;
    f.canvas->InstallTool(std::make_unique<CEraseTool>(f.canvas.get()));
    // The timer runs with no button down, because CTRL has to be noticed even when the mouse does
    // not move. It is checked again at the end, as a stroke must not stop it.
    EXPECT_TRUE(f.canvas->Tool()->ScrollTimerRunning());
    EXPECT_EQ(f.canvas->Tool()->CursorId(), IDC_ERASE_TOOL);
    const QPoint node0 = f.At(100, 100);
    // Six pixels off: node 0 stays.
    f.Press(node0 + QPoint(6, 0));
    f.Release(node0 + QPoint(6, 0));
    EXPECT_EQ(f.Glyph()->NodeCount(), 4);
    // Five pixels off both ways: gone.
    f.Press(node0 + QPoint(5, -5));
    f.Release(node0 + QPoint(5, -5));
    // The pointer is about 7 pixels from the node in a straight line, so a circle of radius 5
    // would have missed it. The reach is measured along x and y separately.
    EXPECT_EQ(f.Glyph()->NodeCount(), 3);
    // A stroke across two nodes: one entry.
    f.Press(f.At(300, 100));
    f.Move(f.At(300, 200));
    f.Move(f.At(300, 300));
    f.Release(f.At(300, 300));
    EXPECT_EQ(f.Glyph()->NodeCount(), 1);
    // Three strokes, three entries. The first one counts too, although it removed no node.
    EXPECT_EQ(f.Tags(), (std::vector<intptr_t>{ERASE_TAG_STROKE, ERASE_TAG_STROKE, ERASE_TAG_STROKE}));
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 3);
    EXPECT_TRUE(f.canvas->Tool()->ScrollTimerRunning());
}

TEST(EraseTool, CtrlSwitchesToTheRectangleAtTheNextTickWithoutMoving)
{
    LineFixture f;
    f.canvas->InstallTool(std::make_unique<CEraseTool>(f.canvas.get()));
    auto* tool = dynamic_cast<CEraseTool*>(f.canvas->Tool());
    const QPoint start = f.At(50, 50);
    f.Press(start);
    EXPECT_FALSE(tool->RectangleMode());
    // The second argument is CTRL, the first SHIFT. The key state is set without any mouse event,
    // so the tick alone has to pick it up.
    SetKeyStateForTest(false, true);
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    EXPECT_TRUE(tool->RectangleMode());
    EXPECT_EQ(tool->CursorId(), IDC_ERASE_RECT);
    // Switching back works in the middle of the same stroke too.
    SetKeyStateForTest(false, false);
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    EXPECT_FALSE(tool->RectangleMode());
    EXPECT_EQ(tool->CursorId(), IDC_ERASE_TOOL);
    SetKeyStateForTest(false, true);
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    EXPECT_TRUE(tool->RectangleMode());
    // The rectangle from here over the two lower nodes.
    f.Move(f.At(350, 150), Qt::ControlModifier);
    // The corner is still the point of the press, (50, 50), after the mode has changed three
    // times. The rectangle takes in the nodes at (100, 100) and (300, 100).
    EXPECT_EQ(tool->Marquee(), (IntRect{50, 50, 350, 150}));
    f.Release(f.At(350, 150), Qt::ControlModifier);
    EXPECT_EQ(f.Glyph()->NodeCount(), 2);
    // The remaining nodes move down in the list: what was node 2 is now node 0.
    EXPECT_EQ(Pos(*f.Glyph(), 0), ShortPoint(300, 300));
    // Still one entry, though the stroke changed between the square and the rectangle.
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{ERASE_TAG_STROKE});
    // Not dragging, the mode follows CTRL at once.
    SetKeyStateForTest(false, false);
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    EXPECT_FALSE(tool->RectangleMode());
}

TEST(MeterTool, AnglesDistancesAndThePanel)
{
    LineFixture f;
    f.canvas->InstallTool(std::make_unique<CMeterTool>(f.canvas.get()));
    EXPECT_EQ(f.lineFrame.openPanels, 1);
    auto* tool = dynamic_cast<CMeterTool*>(f.canvas->Tool());
    EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_METER);
    f.Press(f.At(500, 0));
    ASSERT_EQ(f.lineFrame.records.size(), 1u);
    // With no horizontal distance the angle is not a quotient: it is 90 when dy is above zero and
    // -90 otherwise. A press without a move has dy 0 and so reads -90, like a line straight down.
    EXPECT_DOUBLE_EQ(f.lineFrame.records.back().angle, -90.0);
    EXPECT_DOUBLE_EQ(f.lineFrame.records.back().distance, 0.0);
    f.Move(f.At(500, 100));
    EXPECT_EQ(f.lineFrame.records.back().dx, 0);
    EXPECT_EQ(f.lineFrame.records.back().dy, 100);
    EXPECT_DOUBLE_EQ(f.lineFrame.records.back().angle, 90.0);
    EXPECT_DOUBLE_EQ(f.lineFrame.records.back().distance, 100.0);
    f.Move(f.At(500, -60));
    EXPECT_DOUBLE_EQ(f.lineFrame.records.back().angle, -90.0);
    f.Move(f.At(560, 80));
    // 60 across and 80 up is a 3-4-5 triangle: the distance is 100 and the angle is the arctangent
    // of 80 / 60.
    EXPECT_NEAR(f.lineFrame.records.back().angle, 53.130102, 1e-6);
    EXPECT_DOUBLE_EQ(f.lineFrame.records.back().distance, 100.0);
    f.Release(f.At(560, 80));
    EXPECT_FALSE(tool->IsDragging());
    // A right click is the frame's own menu.
    const size_t menus = f.lineFrame.menus.size();
    QTest::mousePress(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(500, 0));
    EXPECT_EQ(f.lineFrame.menus.size(), menus + 1);
    f.canvas->InstallTool(nullptr);
    EXPECT_EQ(f.lineFrame.openPanels, 0);
}

TEST(MeterTool, ShiftKeepsAMeasurementFromACurveOnItsTangentAndOffItOnFifteenDegreeRays)
{
    LineFixture f;
    // A curve from (100, 100) to (300, 100) bulging down: its tangent at the
    // start of the measurement is not level.
    CGlyph& glyph = *f.Glyph();
    // The square is taken out first so that the curve is the only segment the meter can catch. In
    // the new nodes each point is given twice, once for each master, the second one 10 units to
    // the right.
    glyph.DeleteNodes(0, glyph.NodeCount());
    testing::AddNode(glyph, NODE_MOVE, {{100, 100}, {110, 100}});
    testing::AddNode(glyph, NODE_CURVE, {{300, 100}, {310, 100}, {100, 0}, {110, 0}, {300, 0}, {310, 0}});
    f.canvas->BindGlyph(&f.font, f.index);
    // The fixture's own mapping, set after the bind so that At() gives the same pixels as before.
    f.canvas->Mapping() = CViewMapping{20, 250, 0.5, -0.5};
    f.canvas->InstallTool(std::make_unique<CMeterTool>(f.canvas.get()));
    auto* tool = dynamic_cast<CMeterTool*>(f.canvas->Tool());
    // Halfway along the curve: y is (100 + 3 * 0 + 3 * 0 + 100) / 8 = 25 and x is 200.
    f.Press(f.At(200, 25));
    ASSERT_TRUE(tool->OnSegment());
    const ShortPoint start = tool->StartPoint();
    // The pointer goes 100 right and 60 up. With SHIFT the end slides along the tangent, so the 60
    // upwards is dropped.
    f.Move(f.At(start.x + 100, start.y + 60), Qt::ShiftModifier);
    const ShortPoint end = tool->CurrentPoint();
    // At the curve's lowest point the tangent is level.
    EXPECT_NEAR(end.y, start.y, 1);
    EXPECT_NE(end.x, start.x);
    f.Release(f.At(start.x + 100, start.y + 60));
    // Off the curve SHIFT gives 15-degree rays.
    f.Press(f.At(500, 0));
    ASSERT_FALSE(tool->OnSegment());
    f.Move(f.At(600, 20), Qt::ShiftModifier);
    const double angle = f.lineFrame.records.back().angle;
    // The free angle would be about 11.3 degrees. The check asks for a multiple of 15 to within
    // 0.05 * 15 = 0.75 degrees, because the end point has whole coordinates and can't lie exactly
    // on a ray.
    EXPECT_NEAR(angle / 15.0, std::round(angle / 15.0), 0.05) << angle;
    f.Release(f.At(600, 20));
}

TEST(GuidePairTool, StartsAtTheWindowsCornerOfAScrolledViewAsOneUndoStep)
{
    LineFixture f;
    // The window's corner is now design x (0 + 100) / 0.5 = 200 and y 400 / 0.5 = 800. A pair made
    // at the design origin or with the old mapping would show up in the numbers below.
    f.canvas->Mapping() = CViewMapping{-100, 400, 0.5, -0.5};
    f.Move(QPoint(0, 0));
    f.canvas->StartSubTool(std::make_unique<CGuidePairTool>(f.canvas.get(), f.canvas->Tool(), nullptr));
    auto* tool = dynamic_cast<CGuidePairTool*>(f.canvas->Tool());
    ASSERT_NE(tool, nullptr);
    // Made at the start and still the one entry for both guides, before the pointer has moved.
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_GUIDE_TOOL});
    for (int32_t m : {0, 1}) {
        EXPECT_EQ(f.GuideAt(HINT_AXIS_H, m), (HintPair{800, 0}));
        EXPECT_EQ(f.GuideAt(HINT_AXIS_V, m), (HintPair{200, 0}));
    }
    // Both axes have a guide being edited at the same time, each in row 0 of its own list.
    EXPECT_EQ(f.Guides().Edited(HINT_AXIS_H), 0);
    EXPECT_EQ(f.Guides().Edited(HINT_AXIS_V), 0);
    EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_GUIDE_PAIR);
    f.Move(QPoint(150, 100));
    int32_t x = 0, y = 0;
    std::string tx, ty;
    // The pair reports plain numbers through x and y, where the single line tools report text.
    // View (150, 100) is x 250 / 0.5 = 500 and y 300 / 0.5 = 600.
    EXPECT_EQ(tool->GetStatusValues(x, y, tx, ty), STATUS_X_VALID | STATUS_Y_VALID);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 600);
    f.Release(QPoint(150, 100));
    EXPECT_TRUE(f.EditToolIsBack());
    for (int32_t m : {0, 1}) {
        EXPECT_EQ(f.GuideAt(HINT_AXIS_H, m), (HintPair{600, 0}));
        EXPECT_EQ(f.GuideAt(HINT_AXIS_V, m), (HintPair{500, 0}));
    }
    EXPECT_EQ(f.Guides().Edited(HINT_AXIS_H), -1);
    EXPECT_EQ(f.lineFrame.rulers, std::vector<int32_t>{3});
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 1);
}

TEST(GuidePairTool, SnapsToNodesAndARightClickRemovesBoth)
{
    LineFixture f;
    // A guide that was there before. It takes row 0, so the pair's horizontal guide comes after
    // it, and the removal must hit the right one.
    f.AddGuide(HINT_AXIS_H, 50);
    f.canvas->StartSubTool(std::make_unique<CGuidePairTool>(f.canvas.get(), f.canvas->Tool(), f.Glyph()->Guides()));
    // One pixel is two units: a pointer on node 2's view column and row
    // snaps onto its exact coordinates.
    const IntPoint node = f.View(ShortPoint(300, 300));
    f.Move(QPoint(node.x, node.y));
    auto* tool = dynamic_cast<CGuidePairTool*>(f.canvas->Tool());
    ASSERT_NE(tool, nullptr);
    // Node 2 is at view (170, 100), and the pair's point is read before the button is pressed.
    EXPECT_EQ(tool->CurrentPoint(), ShortPoint(300, 300));
    f.Press(QPoint(node.x, node.y), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(f.EditToolIsBack());
    // The count goes back to the one earlier guide, not to zero; the vertical list had none before
    // and is empty again.
    EXPECT_EQ(f.Guides().Guides(HINT_AXIS_H).Count(), 1);
    EXPECT_EQ(f.Guides().Guides(HINT_AXIS_V).Count(), 0);
    EXPECT_EQ(f.GuideAt(HINT_AXIS_H, 0), (HintPair{50, 0}));
    EXPECT_EQ(f.lineFrame.rulers, std::vector<int32_t>{3});
}

}  // namespace
}  // namespace morvane
