// The composite tool: its box arithmetic as free functions, and in the glyph
// window through real drags of the box's corners and inside, the panel, the
// popup, Enter and Escape.
#include "editor/tools/compositetool.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "editor/tools/edittool.h"
#include "platform/modal.h"
#include "platform/toolpanel.h"

#include "subtool_window.h"

namespace morvane {
namespace {

// The bounds of the "O" of the window fixture.
constexpr ShortBox kBounds{100, 0, 600, 500};

TEST(CompositeBox, BoxAndPlacementAreInverse)
{
    struct Case {
        ShortPoint offset;
        ScalePair scale;
        ComponentBox box;
    };
    const Case cases[] = {
        {{50, 0}, {1.0, 1.0}, {150, 0, 650, 500}},
        {{-50, 0}, {2.0, 2.0}, {150, 0, 1150, 1000}},
        {{0, 10}, {0.5, -1.0}, {50, 10, 300, -490}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxOfComponent(c.offset, c.scale, kBounds), c.box);
        ShortPoint offset;
        ScalePair scale;
        PlacementOfBox(c.box, kBounds, offset, scale);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(scale, c.scale);
    }
    // An axis of no extent keeps the scale 1.
    ShortPoint offset;
    ScalePair scale;
    PlacementOfBox(ComponentBox{10, 0, 10, 300}, ShortBox{0, 0, 0, 100}, offset, scale);
    EXPECT_EQ(scale, (ScalePair{1.0, 3.0}));
    EXPECT_EQ(offset, ShortPoint(10, 0));
    EXPECT_EQ(RoundHalfDown(2.5), 2);
    EXPECT_EQ(RoundHalfDown(-2.5), -3);
    EXPECT_EQ(RoundHalfDown(2.6), 3);
}

TEST(CompositeBox, CornerDragsScaleFreelyProportionallyOrAboutTheCentre)
{
    const ComponentBox box{150, 0, 650, 500};
    struct Case {
        int32_t handle;
        IntPoint p;
        bool shift, ctrl;
        ComponentBox expected;
    };
    const Case cases[] = {
        // Free: the corner takes the point.
        {COMPOSITE_HANDLE_X1Y1, {900, 600}, false, false, {150, 0, 900, 600}},
        {COMPOSITE_HANDLE_X0Y0, {100, -20}, false, false, {100, -20, 650, 500}},
        // SHIFT: the larger factor (x: 1.5) wins.
        {COMPOSITE_HANDLE_X1Y1, {900, 700}, true, false, {150, 0, 900, 750}},
        // Across the opposite corner: x is -1, y 0.5; y wins and x keeps its
        // sign, so the box is mirrored at half size.
        {COMPOSITE_HANDLE_X1Y1, {-350, 250}, true, false, {150, 0, -100, 250}},
        // Both negative: the smaller magnitude (-1) wins.
        {COMPOSITE_HANDLE_X1Y1, {-350, -1000}, true, false, {150, 0, -350, -500}},
        // SHIFT on the lower-left corner: factors from the upper-right one.
        {COMPOSITE_HANDLE_X0Y0, {400, 300}, true, false, {400, 250, 650, 500}},
        // CTRL: the opposite corner mirrors the point about the centre (400, 250).
        {COMPOSITE_HANDLE_X1Y1, {700, 550}, false, true, {100, -50, 700, 550}},
        {COMPOSITE_HANDLE_X0Y1, {100, 600}, false, true, {100, -100, 700, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragComponentBox(box, kBounds, c.handle, c.p, c.shift, c.ctrl, IntPoint()), c.expected)
            << c.handle << " " << c.p.x << "," << c.p.y;
    // The inside: the centre goes to the point less the grab offset.
    EXPECT_EQ(DragComponentBox(box, kBounds, COMPOSITE_HANDLE_MOVE, IntPoint(500, 250), false, false, IntPoint(10, 0)),
              (ComponentBox{240, 0, 740, 500}));
}

class CompositeWindow : public test::SubToolWindow {
protected:
    void SetUp() override
    {
        SubToolWindow::SetUp();
        Open(1);
        Canvas().Context().snapFlags = 0;
    }
    const CGlyphComponent& Component() const { return Glyph().Components()->Get(0); }
    // A press on the component's left edge starts the tool.
    CCompositeTool* Start()
    {
        Click(At(150, 250));
        return Current<CCompositeTool>();
    }
    QPoint ViewCorner(int32_t x, int32_t y) const { return At(x, y); }
};

TEST_F(CompositeWindow, AShiftCornerDragScalesProportionallyAndCancelUndoesEveryDrag)
{
    CCompositeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_COMPOSITE);
    EXPECT_EQ(tool->Box(), (ComponentBox{150, 0, 650, 500}));
    ASSERT_NE(view->ToolPanel(), nullptr);
    EXPECT_TRUE(main.tags.empty());

    Drag(At(650, 500), At(900, 700), Qt::ShiftModifier);
    const ScalePair scaled = Component().scales[0];
    EXPECT_GT(scaled.x, 1.4);
    EXPECT_EQ(scaled.x, scaled.y);
    EXPECT_EQ(Component().offsets[0].x, 150 - RoundHalfDown(scaled.x * 100));
    EXPECT_EQ(main.tags, std::vector<intptr_t>{COMPOSITE_CHANGE_TAG});

    // A move of the inside, then Cancel: one undo entry undoes both.
    const ComponentBox box = tool->Box();
    const QPoint inside = At((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    Drag(inside, inside + QPoint(30, 0));
    EXPECT_GT(Component().offsets[0].x, 150 - RoundHalfDown(scaled.x * 100));
    EXPECT_EQ(Component().scales[0], scaled);
    EXPECT_EQ(main.tags.size(), 1u);

    Key(Qt::Key_Escape);
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Component().offsets[0], ShortPoint(50, 0));
    EXPECT_EQ(Component().scales[0], ScalePair{});
}

TEST_F(CompositeWindow, ACtrlDragScalesAboutTheCentreAndScale100KeepsTheLowerLeftCorner)
{
    CCompositeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    Drag(At(650, 500), At(750, 600), Qt::ControlModifier);
    const ComponentBox box = tool->Box();
    EXPECT_EQ(box.x0 + box.x1, 800);
    EXPECT_EQ(box.y0 + box.y1, 500);
    EXPECT_NE(Component().scales[0], ScalePair{});

    auto* button = view->ToolPanel()->findChild<QPushButton*>(QString::number(ID_COMPOSITE_SCALE_100));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(Component().scales[0], ScalePair{});
    EXPECT_EQ(tool->Box().x0, box.x0);
    EXPECT_EQ(tool->Box().y0, box.y0);
    EXPECT_EQ(Component().offsets[0], ShortPoint(static_cast<int16_t>(box.x0 - 100), static_cast<int16_t>(box.y0)));
    EXPECT_EQ(main.tags.size(), 1u);

    // At 100% the popup's item is disabled and Scale 100% changes nothing.
    bool enabled = true, checked = true;
    tool->GetPopupItemState(ID_COMPOSITE_SET_SCALE_100, enabled, checked);
    EXPECT_FALSE(enabled);
    const int changes = main.changed;
    button->click();
    EXPECT_EQ(main.changed, changes);

    Key(Qt::Key_Return);
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Component().scales[0], ScalePair{});  // OK keeps
}

TEST_F(CompositeWindow, CancelWithoutChangesOnlyEndsTheTool)
{
    ASSERT_NE(Start(), nullptr);
    Click(At(400, 250));  // a click inside without moving
    Key(Qt::Key_Escape);
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_TRUE(main.tags.empty());
    EXPECT_EQ(main.changed, 0);
    EXPECT_FALSE(view->CanUndo());
}

TEST_F(CompositeWindow, DeletingTheOnlyComponentLeavesNoComponentArrayAndUndoBringsItBack)
{
    CScriptedModalUi ui;
    ASSERT_NE(Start(), nullptr);
    ui.popups.push_back(ID_COMPOSITE_DELETE);
    Click(At(400, 250), Qt::RightButton);
    EXPECT_EQ(ui.popupsRun, 1);
    EXPECT_EQ(Glyph().Components(), nullptr);
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(main.tags, std::vector<intptr_t>{COMPOSITE_CHANGE_TAG});
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Glyph().ComponentCount(), 1);
    EXPECT_EQ(Component().offsets[0], ShortPoint(50, 0));
}

TEST_F(CompositeWindow, DecomposeTurnsTheComponentIntoOutline)
{
    CScriptedModalUi ui;
    ASSERT_NE(Start(), nullptr);
    ui.popups.push_back(ID_COMPOSITE_DECOMPOSE);
    Click(At(400, 250), Qt::RightButton);
    EXPECT_EQ(Glyph().ComponentCount(), 0);
    EXPECT_EQ(Glyph().NodeCount(), 8);
    EXPECT_EQ(testing::Pos(Glyph(), 0), ShortPoint(150, 0));
    EXPECT_NE(Current<CEditTool>(), nullptr);
}

TEST_F(CompositeWindow, AComponentOfAMissingGlyphGetsNoTool)
{
    Open(2);
    EXPECT_EQ(MakeCompositeTool(&Canvas(), Canvas().Tool(), 0), nullptr);
    Click(At(50, 0));
    EXPECT_EQ(Current<CCompositeTool>(), nullptr);
    ASSERT_EQ(Glyph().ComponentCount(), 1);
    EXPECT_EQ(Component().scales[0], ScalePair{});
    EXPECT_TRUE(main.tags.empty());
}

}  // namespace
}  // namespace morvane
