/*
 * Drives a node drag through real Qt mouse and key events and checks the glyph, the undo state,
 * the notices to the main frame and the repainted region. A small tool passes the events on to the
 * canvas, which does the dragging. Undo is asked for when a drag ends with a change, so a
 * cancelled drag or a plain click must leave neither an undo state nor a notice.
 */
#include "editor/canvas/editcanvas.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "geometry/hittest.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "model/viewflags.h"

#include "editor_helpers.h"

namespace morvane {
namespace {

using test::CanvasFixture;
using testing::AddSquare;
using testing::Nodes;
using testing::NodeValue;
using testing::Pos;

// The smallest node mover: press on a node, drag, release.
class NodeMover : public CGlyphTool {
public:
    explicit NodeMover(CEditCanvas* canvas) : CGlyphTool(canvas, nullptr) {}
    void OnLButtonDown(uint32_t, IntPoint point) override
    {
        // The hit is passed on unchecked, so a press on empty ground also reaches StartNodeDrag,
        // which has to decline it.
        Canvas()->StartNodeDrag(Canvas()->HitTest(point, HIT_POINTS | HIT_SEGMENTS), point);
    }
    void OnMouseMove(uint32_t, IntPoint point) override { Canvas()->MoveNodeDrag(point); }
    void OnLButtonUp(uint32_t, IntPoint) override { Canvas()->FinishNodeDrag(); }
    void OnCancel() override { Canvas()->CancelNodeDrag(); }
};

struct Fixture : CanvasFixture {
    std::vector<NodeValue> before;

    Fixture()
    {
        // Half a pixel per design unit, with y pointing up: 25 pixels to the right are 50 units,
        // and 17 pixels up are 34.
        canvas->Mapping() = CViewMapping{20, 300, 0.5, -0.5};
        // Drags move the points of master 1, which is why the tests read positions with master 1.
        canvas->Context().masterIndex = 1;
        canvas->InstallTool(std::make_unique<NodeMover>(canvas.get()));
        mainFrame.undoFont = &font;
        before = Nodes(*Glyph());
        canvas->UpdateWindow();
        // Comes last, so that Repainted() reports what the test itself made dirty and not the
        // first painting.
        canvas->ValidateRect(nullptr);
    }
    bool Repainted(IntPoint p) const { return canvas->InvalidRegion().contains(QPoint(p.x, p.y)); }
};

TEST(CanvasNodeDrag, DragsANodeByTheMappedAmount)
{
    Fixture f;
    ASSERT_NE(f.Glyph(), nullptr);
    const ShortPoint node = Pos(*f.Glyph(), 2, 1);
    ASSERT_EQ(node, ShortPoint(310, 300));
    const IntPoint grab = f.View(node);

    const OutlineHit hit = f.canvas->HitTest(grab, HIT_POINTS | HIT_SEGMENTS);
    EXPECT_EQ(hit.node, 2);
    EXPECT_EQ(hit.part, HIT_PART_NODE);
    EXPECT_EQ(hit.t, 1.0);

    QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(grab.x, grab.y));
    ASSERT_TRUE(f.canvas->NodeDragRunning());
    // A step on the way. Offsets count from the press, so the end gives 25 pixels or 50 units;
    // adding both moves up would give 34 pixels or 68 units.
    QTest::mouseMove(f.canvas.get(), QPoint(grab.x + 9, grab.y - 5));
    const IntPoint end{grab.x + 25, grab.y - 17};
    QTest::mouseMove(f.canvas.get(), QPoint(end.x, end.y));
    QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(end.x, end.y));
    EXPECT_FALSE(f.canvas->NodeDragRunning());

    const CViewMapping& m = f.canvas->Mapping();
    const int32_t dx = m.XToDesign(end.x) - m.XToDesign(grab.x);
    const int32_t dy = m.YToDesign(end.y) - m.YToDesign(grab.y);
    EXPECT_EQ(dx, 50);
    EXPECT_EQ(dy, 34);
    // (310, 300) moved by (50, 34) is (360, 334).
    const ShortPoint moved(static_cast<int16_t>(node.x + dx), static_cast<int16_t>(node.y + dy));
    EXPECT_EQ(Pos(*f.Glyph(), 2, 1), moved);
    // Only that point of that master moved.
    std::vector<NodeValue> expected = f.before;
    expected[2].points[1] = moved;  // point 0, master 1
    EXPECT_EQ(Nodes(*f.Glyph()), expected);

    // One undo state, the glyph before the drag; one change notice.
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGING), 1);
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 1);
    // The ring hands back the saved glyph, which must equal the one before the press and not some
    // step of the drag.
    std::unique_ptr<CGlyph> undone = f.font.undoRing.Undo(f.Glyph(), f.index, 1);
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(Nodes(*undone), f.before);
    EXPECT_TRUE(f.Repainted(grab)) << "the old place";
    EXPECT_TRUE(f.Repainted(f.View(moved))) << "the new place";
}

TEST(CanvasNodeDrag, CancelPutsTheNodeBack)
{
    Fixture f;
    const IntPoint grab = f.View(Pos(*f.Glyph(), 0, 1));
    QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(grab.x, grab.y));
    QTest::mouseMove(f.canvas.get(), QPoint(grab.x - 30, grab.y + 12));
    // Makes sure the drag has already changed the glyph, or the comparison after Escape would
    // prove nothing.
    ASSERT_NE(Nodes(*f.Glyph()), f.before);
    // Clears what the drag made dirty, so the region checked below comes from the cancel alone. It
    // covers the whole canvas of 400 by 300.
    f.canvas->ValidateRect(nullptr);
    QTest::keyClick(f.canvas.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.canvas->NodeDragRunning());
    EXPECT_EQ(Nodes(*f.Glyph()), f.before);
    // Nothing changed: no undo state that an Undo would spend on nothing.
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGING), 0);
    EXPECT_EQ(f.font.undoRing.CanUndo(f.index), 0);
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 0);
    EXPECT_EQ(f.canvas->InvalidRegion(), QRegion(0, 0, 400, 300));
    // A release after the cancel keeps nothing.
    QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(grab.x, grab.y));
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGING), 0);
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 0);
}

TEST(CanvasNodeDrag, AClickOnANodeWithoutMovingRecordsNothing)
{
    Fixture f;
    const IntPoint grab = f.View(Pos(*f.Glyph(), 0, 1));
    QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(grab.x, grab.y));
    ASSERT_TRUE(f.canvas->NodeDragRunning());
    // The pointer ends where it was pressed, so a drag that did start finishes with no distance
    // covered.
    QTest::mouseMove(f.canvas.get(), QPoint(grab.x, grab.y));
    QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(grab.x, grab.y));
    EXPECT_FALSE(f.canvas->NodeDragRunning());
    EXPECT_EQ(Nodes(*f.Glyph()), f.before);
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGING), 0);
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 0);
    EXPECT_EQ(f.font.undoRing.CanUndo(f.index), 0);
}

TEST(CanvasNodeDrag, PressOutsideTheOutlineStartsNoDrag)
{
    Fixture f;
    QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(f.canvas->NodeDragRunning());
    // The release still calls FinishNodeDrag, which must do nothing when no drag is running.
    QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGING), 0);
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 0);
}

}  // namespace
}  // namespace morvane
