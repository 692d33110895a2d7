// The baseline, side-bearing and probe tools, started by the Edit tool of
// the glyph window through real presses on the metric lines and the right
// button.
#include "editor/tools/metrictools.h"

#include <gtest/gtest.h>

#include "editor/tools/edittool.h"
#include "geometry/hittest.h"
#include "platform/system.h"

#include "subtool_window.h"

namespace morvane {
namespace {

using testing::Pos;

// Current looks up the canvas's tool at the moment of the call. A press or release can swap that
// tool, so each test asks for it again instead of keeping an earlier pointer across the end of a
// drag.
class MetricTools : public test::SubToolWindow {
protected:
    void SetUp() override
    {
        SubToolWindow::SetUp();
        // With these flags at 0 the tests still expect drags and probes to land on nodes, so the
        // attraction checked here does not depend on them.
        Canvas().Context().snapFlags = 0;
    }
    // The returned mask tells which coordinate counts: a baseline drag gives only y, a
    // side-bearing drag only x, the probe both. The two texts are dropped.
    uint32_t Status(int32_t& x, int32_t& y) const
    {
        std::string tx, ty;
        return Canvas().Tool()->GetStatusValues(x, y, tx, ty);
    }
};

// x = 650 lies between the outer square's right side (600) and the advance line (700), so the
// press at y = 0 meets the baseline and no node. Row 100 becomes the new zero: node 0 goes from y
// = 0 to -100, node 4 from 100 to 0, and the advance stays.
TEST_F(MetricTools, DraggingTheBaselineToANodesRowMovesTheGlyphDownByThatMuch)
{
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(650, 0));
    auto* tool = Current<CBaselineTool>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetPromptId(), IDS_PROMPT_BASELINE);
    EXPECT_EQ(tool->CursorId(), IDC_BASELINE_TOOL);
    // The painter leaves out the line being dragged; the mask must be 0 again once the tool ends,
    // or the line would stay missing.
    EXPECT_EQ(Canvas().Painter().MetricMask(), PAINT_SKIP_BASELINE);
    // The row of the inner contour's lower nodes (y = 100), the pointer
    // well off them horizontally.
    Move(At(650, 100), Qt::LeftButton);
    int32_t x = 0, y = 0;
    EXPECT_EQ(Status(x, y), STATUS_Y_VALID);
    EXPECT_EQ(y, 100);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(650, 100));
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Canvas().Painter().MetricMask(), 0);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, -100));
    EXPECT_EQ(Pos(Glyph(), 4), ShortPoint(200, 0));
    EXPECT_EQ(Glyph().Advance(0), ShortPoint(700, 0));
    // The whole drag records a single tag, so one Ctrl+Z brings the outline back.
    EXPECT_EQ(main.tags, std::vector<intptr_t>{EDIT_TAG_METRICS_TOOL});
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));
}

TEST_F(MetricTools, ARightPressCancelsTheDragAndLeavesNoUndoState)
{
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(650, 0));
    ASSERT_NE(Current<CBaselineTool>(), nullptr);
    Move(At(650, 100), Qt::LeftButton);
    // The left button is still down here. Both releases that follow reach the Edit tool and must
    // change nothing either.
    QTest::mousePress(&Canvas(), Qt::RightButton, Qt::NoModifier, At(650, 100));
    EXPECT_NE(Current<CEditTool>(), nullptr);
    QTest::mouseRelease(&Canvas(), Qt::RightButton, Qt::NoModifier, At(650, 100));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(650, 100));
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));
    EXPECT_EQ(Canvas().Painter().MetricMask(), 0);
    EXPECT_TRUE(main.tags.empty());
    EXPECT_EQ(main.changed, 0);
    EXPECT_FALSE(view->CanUndo());
}

// The advance's y starts at 0, so the second line lies on the baseline and Shift decides which of
// the two is taken. Dragging it to 500 is stored as the advance's y.
TEST_F(MetricTools, ShiftOnTheBaselineDragsTheSecondLineFromZero)
{
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::ShiftModifier, At(650, 0));
    auto* tool = Current<CBaselineTool>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->LineBits() & METRIC_LINE_SECOND, METRIC_LINE_SECOND);
    EXPECT_EQ(Canvas().Painter().MetricMask(), PAINT_SKIP_SECOND);
    Move(At(650, 500), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::ShiftModifier, At(650, 500));
    EXPECT_EQ(Glyph().Advance(0), ShortPoint(700, 500));
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));  // the outline stays
}

TEST_F(MetricTools, SideBearingDragsMoveTheGlyphOrSetTheAdvance)
{
    struct Case {
        int16_t lineX;
        int16_t toX;  // a column of nodes: the drag snaps to it
        uint32_t prompt;
        ShortPoint firstNode;
        int16_t advance;
    };
    // The origin dragged to x = 100: the glyph moves 100 left and the width
    // loses 100, so the right side bearing stays. The advance line dragged
    // onto the outer square's right side.
    const Case cases[] = {
        {0, 100, IDS_PROMPT_LEFT_SIDEBEARING, ShortPoint(0, 0), 600},
        {700, 600, IDS_PROMPT_RIGHT_SIDEBEARING, ShortPoint(100, 0), 600},
    };
    for (const Case& c : cases) {
        // y = 250 is halfway up the outer square's sides, away from its corners, so the press
        // takes the vertical line.
        QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(c.lineX, 250));
        auto* tool = Current<CSidebearingTool>();
        ASSERT_NE(tool, nullptr) << c.lineX;
        EXPECT_EQ(tool->GetPromptId(), c.prompt);
        Move(At(c.toX, 250), Qt::LeftButton);
        int32_t x = 0, y = 0;
        EXPECT_EQ(Status(x, y), STATUS_X_VALID);
        EXPECT_EQ(x, c.toX);
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(c.toX, 250));
        EXPECT_NE(Current<CEditTool>(), nullptr);
        EXPECT_EQ(Pos(Glyph(), 0), c.firstNode) << c.lineX;
        EXPECT_EQ(Glyph().Advance(0).x, c.advance) << c.lineX;
        // The undo also restores the start for the next case, which counts on node 0 at x = 100
        // and an advance of 700.
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));
        EXPECT_EQ(Glyph().Advance(0).x, 700);
    }
}

// SnapMetricLine takes a view coordinate and returns a design one; the flag picks columns (true)
// or rows (false). The square spans x 100 to 600 and y 0 to 500.
TEST(MetricLineSnap, ARowOrColumnOfANodeGivesThatNodesPositionElseTheMappedOne)
{
    CGlyph glyph(1);
    testing::AddSquare(glyph, 100, 0, 500);
    CViewMapping mapping{20, 250, 0.3, -0.3};
    CMasterContext context;
    // The context holds only a pointer, so the mapping has to outlive it.
    context.mapping = &mapping;
    EXPECT_EQ(SnapMetricLine(glyph, context, 0, false, context.MapY(500)), 500);
    EXPECT_EQ(SnapMetricLine(glyph, context, 0, true, context.MapX(600)), 600);
    const int32_t row = context.MapY(250);
    // No node lies at y = 250. The expected value is mapped back from the pixel row, as one pixel
    // covers more than three units at this scale.
    EXPECT_EQ(SnapMetricLine(glyph, context, 0, false, row), mapping.YToDesign(row));
}

TEST_F(MetricTools, TheProbeShowsTheSnappedPointWithThePointerHiddenUntilItEnds)
{
    // The count is compared with its value before the press, so the test needs no particular
    // starting level.
    const int32_t shown = PointerShowCount();
    QTest::mousePress(&Canvas(), Qt::RightButton, Qt::ControlModifier, At(598, 498));
    auto* probe = Current<CProbeTool>();
    ASSERT_NE(probe, nullptr);
    EXPECT_LT(PointerShowCount(), shown);
    int32_t x = 0, y = 0;
    EXPECT_EQ(Status(x, y), STATUS_X_VALID | STATUS_Y_VALID);
    // The outline attracts the probe: the node (600, 500).
    EXPECT_EQ(probe->ProbePoint(), ShortPoint(600, 500));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 500);
    Move(At(200, 102), Qt::RightButton);
    EXPECT_EQ(probe->ProbePoint(), ShortPoint(200, 100));
    // Control is already up at this release: the button alone ends the probe.
    QTest::mouseRelease(&Canvas(), Qt::RightButton, Qt::NoModifier, At(200, 102));
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(PointerShowCount(), shown);
    // Probing only reads the glyph, so no undo tag is recorded.
    EXPECT_TRUE(main.tags.empty());
}

TEST_F(MetricTools, ALeftClickEndsTheProbeAndReachesTheEditTool)
{
    const int32_t shown = PointerShowCount();
    QTest::mousePress(&Canvas(), Qt::RightButton, Qt::ControlModifier, At(300, 300));
    ASSERT_NE(Current<CProbeTool>(), nullptr);
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(100, 0));
    EXPECT_EQ(PointerShowCount(), shown);
    // The forwarded click may still be waiting in the event queue, so the queue is run before the
    // Edit tool's state is read.
    QCoreApplication::processEvents();
    auto* edit = Current<CEditTool>();
    ASSERT_NE(edit, nullptr);
    // The click arrived as a new press on the node: its drag runs.
    EXPECT_TRUE(edit->IsDragging());
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(100, 0));
    EXPECT_FALSE(edit->IsDragging());
}

TEST_F(MetricTools, TheProbeEndedByAnotherToolShowsThePointerAgain)
{
    const int32_t shown = PointerShowCount();
    QTest::mousePress(&Canvas(), Qt::RightButton, Qt::ControlModifier, At(300, 300));
    ASSERT_NE(Current<CProbeTool>(), nullptr);
    EXPECT_LT(PointerShowCount(), shown);
    // The tool is replaced while the right button is held, so the probe never gets its release;
    // its hiding of the pointer has to be undone by the switch itself.
    view->SelectEditTool();
    EXPECT_EQ(PointerShowCount(), shown);
    QTest::mouseRelease(&Canvas(), Qt::RightButton, Qt::NoModifier, At(300, 300));
}

}  // namespace
}  // namespace morvane
