// The Reverse and Start Point tools in the glyph window, through its
// commands, real clicks on the canvas, the popup and the Enter and Escape
// keys.
#include "editor/tools/contourpick.h"

#include <gtest/gtest.h>

#include "editor/tools/edittool.h"
#include "editor/window/completeeditframe.h"
#include "geometry/contours.h"
#include "platform/modal.h"

#include "subtool_window.h"

namespace morvane {
namespace {

using testing::Pos;

class ContourPick : public test::SubToolWindow {
protected:
    std::vector<ShortPoint> Points() const
    {
        std::vector<ShortPoint> out;
        for (int32_t i = 0; i < Glyph().NodeCount(); ++i) out.push_back(Pos(Glyph(), i));
        return out;
    }
};

TEST_F(ContourPick, ReversingTwiceRestoresTheContourInOneUndoEntryAndCancelUndoesIt)
{
    ASSERT_TRUE(Enabled(32817));
    const std::vector<ShortPoint> before = Points();
    Key(Qt::Key_I, Qt::ControlModifier);  // Reverse Contours
    auto* tool = Current<CReverseTool>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_REVERSE);
    EXPECT_FALSE(Enabled(32818));
    EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_REVERSE);
    EXPECT_EQ(tool->CursorId(), IDC_REVERSE_TOOL);
    ASSERT_NE(view->ToolPanel(), nullptr);

    Click(At(100, 0));
    const std::vector<ShortPoint> reversed = Points();
    EXPECT_NE(reversed, before);
    // The other contour stays as it was.
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(reversed[i], before[i]);
    Click(At(350, 500));  // on a segment of the same contour
    EXPECT_EQ(Points(), before);
    Click(At(200, 100));  // the inner contour
    EXPECT_EQ(main.tags, std::vector<intptr_t>{REVERSE_CHANGE_TAG});
    EXPECT_EQ(main.changed, 3);
    // A click on nothing does nothing.
    Click(At(50, 300));
    EXPECT_EQ(main.changed, 3);

    Key(Qt::Key_Escape);
    EXPECT_EQ(Points(), before);
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_NONE);
    EXPECT_FALSE(view->CanUndo());
}

TEST_F(ContourPick, TheDirectionArrowsComeBackAsTheUserHadThem)
{
    for (bool arrows : {false, true}) {
        const uint32_t flags = arrows ? (Canvas().ViewFlags() | VIEW_DIRECTION_ARROWS)
                                      : (Canvas().ViewFlags() & ~static_cast<uint32_t>(VIEW_DIRECTION_ARROWS));
        Canvas().SetViewFlags(flags);
        view->Commands().Execute(32817);
        ASSERT_NE(Current<CReverseTool>(), nullptr);
        EXPECT_FALSE(Canvas().ViewFlags() & VIEW_DIRECTION_ARROWS);
        Key(Qt::Key_Return);
        EXPECT_NE(Current<CEditTool>(), nullptr);
        EXPECT_EQ(Canvas().ViewFlags(), flags) << arrows;
    }
    // Nothing was clicked: nothing recorded, nothing announced.
    EXPECT_TRUE(main.tags.empty());
    EXPECT_EQ(main.changed, 0);
}

TEST_F(ContourPick, StartPointClicksSetTheStartOnlyOnANodeThatIsNotTheStart)
{
    const uint32_t user = Canvas().ViewFlags() | VIEW_CONTROL_VECTORS | VIEW_CONNECTIONS;
    Canvas().SetViewFlags(user);
    Key(Qt::Key_T, Qt::ControlModifier);  // Set Startpoint
    auto* tool = Current<CStartpointTool>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_START_POINT);
    const uint32_t shown = Canvas().ViewFlags();
    EXPECT_TRUE(shown & VIEW_NODES);
    EXPECT_FALSE(shown & (VIEW_CONTROL_VECTORS | VIEW_CONNECTIONS));

    // The start itself and a segment change nothing and record nothing.
    Click(At(100, 0));
    Click(At(350, 0));
    EXPECT_TRUE(main.tags.empty());
    EXPECT_EQ(main.changed, 0);

    Click(At(600, 500));
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(600, 500));
    EXPECT_EQ(Glyph().ContourStart(2), 0);
    Click(At(500, 400));  // the inner contour's third node
    EXPECT_EQ(Pos(Glyph(), 4), ShortPoint(500, 400));
    EXPECT_EQ(main.tags, std::vector<intptr_t>{STARTPOINT_CHANGE_TAG});

    Key(Qt::Key_Return);
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Canvas().ViewFlags(), user);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(600, 500));  // OK keeps
    EXPECT_TRUE(view->CanUndo());
}

TEST_F(ContourPick, ViewFlagsTheUserChangedMeanwhileStay)
{
    view->Commands().Execute(32818);
    const uint32_t changed = Canvas().ViewFlags() | VIEW_GRID | VIEW_CONNECTIONS;
    Canvas().SetViewFlags(changed);
    Key(Qt::Key_Return);
    EXPECT_EQ(Canvas().ViewFlags(), changed);
}

TEST_F(ContourPick, ThePopupMovesTheClickedContourAndItsItemsFollowThePlace)
{
    CScriptedModalUi ui;
    view->Commands().Execute(32818);
    auto* tool = Current<CStartpointTool>();
    ASSERT_NE(tool, nullptr);

    // Only opening the popup (nothing chosen) is no change.
    ui.popups.push_back(0);
    Click(At(200, 100), Qt::RightButton);
    EXPECT_EQ(ui.popupsRun, 1);
    EXPECT_EQ(main.changed, 0);
    EXPECT_TRUE(main.tags.empty());
    EXPECT_EQ(tool->HighlightFirst(), -1);  // the highlight goes with the popup

    // "Move contour down" on the last contour is disabled: the router
    // refuses it.
    ui.popups.push_back(ID_CONTOUR_MOVE_DOWN);
    Click(At(200, 100), Qt::RightButton);
    EXPECT_EQ(Pos(Glyph(), 4), ShortPoint(200, 100));
    EXPECT_TRUE(main.tags.empty());

    ui.popups.push_back(ID_CONTOUR_MAKE_FIRST);
    Click(At(200, 100), Qt::RightButton);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(200, 100));
    EXPECT_EQ(Pos(Glyph(), 4), ShortPoint(100, 0));
    EXPECT_EQ(main.tags, std::vector<intptr_t>{STARTPOINT_CHANGE_TAG});

    // "Move contour up" on the first contour is disabled now.
    ui.popups.push_back(ID_CONTOUR_MOVE_UP);
    Click(At(200, 100), Qt::RightButton);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(200, 100));

    ui.popups.push_back(ID_CONTOUR_MOVE_DOWN);
    Click(At(200, 100), Qt::RightButton);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));
    EXPECT_EQ(main.tags.size(), 1u);

    // Cancel undoes both moves at once.
    ui.popups.push_back(ID_CONTOUR_MAKE_LAST);
    Click(At(100, 0), Qt::RightButton);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(200, 100));
    Key(Qt::Key_Escape);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));
    EXPECT_NE(Current<CEditTool>(), nullptr);
}

TEST(ContourPickItems, MoveItemsAreEnabledByTheContoursPlace)
{
    struct Case {
        uint32_t id;
        int32_t contour, last;
        bool enabled;
        int32_t target;
    };
    const Case cases[] = {
        {ID_CONTOUR_MOVE_UP, 0, 2, false, -1},    {ID_CONTOUR_MOVE_UP, 1, 2, true, 0},
        {ID_CONTOUR_MAKE_FIRST, 0, 2, false, 0},  {ID_CONTOUR_MAKE_FIRST, 2, 2, true, 0},
        {ID_CONTOUR_MOVE_DOWN, 2, 2, false, 3},   {ID_CONTOUR_MOVE_DOWN, 1, 2, true, 2},
        {ID_CONTOUR_MAKE_LAST, 2, 2, false, -1},  {ID_CONTOUR_MAKE_LAST, 0, 2, true, -1},
        {ID_CONTOUR_MAKE_LAST, 0, 0, false, -1},  {40105, 0, 2, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContourMoveEnabled(c.id, c.contour, c.last), c.enabled) << c.id << " " << c.contour;
        if (c.enabled) {
            EXPECT_EQ(ContourMoveTarget(c.id, c.contour), c.target) << c.id;
        }
    }
}

}  // namespace
}  // namespace morvane
