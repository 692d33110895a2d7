/*
 * Drives an edit session through press, move and release against a fake environment instead of a
 * window, and checks both the outline and what the session asked for. The fixture ties a
 * two-master square, a fixed view mapping and a minimal tool together; the tool turns mouse events
 * into session calls, and the session edits the glyph and reports to the environment. The counters
 * there tell a kept drag, which remembers and commits, from a cancelled one, which remembers and
 * drops. Node values copied before the first event are the baseline for both.
 */
#include "editor/editsession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/hittest.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "model/viewflags.h"

namespace morvane {
namespace {

using testing::AddSquare;
using testing::Nodes;
using testing::NodeValue;
using testing::Pos;

// Counts what the session asks of its window.
class FakeEnvironment : public IEditEnvironment {
public:
    CFontObject font;
    int remembered = 0, committed = 0, dropped = 0, modified = 0, wholeView = 0;
    std::vector<IntRect> invalidated;

    CFontObject& Font() override { return font; }
    CGlyph* Glyph(int32_t glyphIndex) override { return font.GlyphAt(glyphIndex); }
    void MarkModified() override { ++modified; }
    void RememberGlyph(int32_t) override { ++remembered; }
    void CommitUndo() override { ++committed; }
    void DropUndo() override { ++dropped; }
    void SetStatusText(const std::string&) override {}
    void SetCursor(int32_t) override {}
    void InvalidateView(const IntRect& rect) override { invalidated.push_back(rect); }
    void InvalidateFont(const ShortBox&) override {}
    void InvalidateAll() override { ++wholeView; }

    // True if some invalidated rectangle covers p. Left and top count as inside, right and bottom
    // do not, so an empty rectangle covers nothing.
    bool Repainted(IntPoint p) const
    {
        for (const IntRect& r : invalidated)
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
        return false;
    }
};

// The smallest node mover: press on a node, drag, release.
class NodeMover : public CEditTool {
public:
    void OnMouseDown(CEditSession& session, IntPoint point, uint32_t) override
    {
        // BeginDrag is called even when the hit test found nothing, so refusing an empty hit is
        // left to the session; the last test depends on that.
        session.BeginDrag(session.HitTest(point, HIT_POINTS | HIT_SEGMENTS), point);
    }
    void OnMouseMove(CEditSession& session, IntPoint point, uint32_t) override { session.DragTo(point); }
    void OnMouseUp(CEditSession& session, IntPoint, uint32_t) override { session.EndDrag(); }
    bool OnKey(CEditSession&, int32_t, uint32_t) override { return false; }
    void OnCancel(CEditSession& session) override { session.CancelDrag(); }
};

struct Fixture {
    FakeEnvironment env;
    int32_t index = -1;
    // Declared after env, so it is destroyed first: the session is built on env and must not
    // outlive it.
    std::unique_ptr<CEditSession> session;
    std::vector<NodeValue> before;

    Fixture()
    {
        // A square from (100, 100) to (300, 300); master 1 lies 10 units right.
        auto glyph = std::make_unique<CGlyph>(2);
        AddSquare(*glyph, 100, 100, 200);
        index = env.font.AddGlyph(std::move(glyph), 0);
        session = std::make_unique<CEditSession>(env, index);
        // Offsets 20 and 500, half a pixel per unit, y up: design (310, 300) is at view 20 + 155 =
        // 175 and 500 - 150 = 350.
        session->Mapping() = CViewMapping{20, 500, 0.5, -0.5};
        session->Context().masterIndex = 1;
        session->SetViewFlags(VIEW_NODES);
        session->SetTool(std::make_unique<NodeMover>());
        before = Nodes(*Glyph());
    }
    CGlyph* Glyph() { return env.Glyph(index); }
    IntPoint View(ShortPoint p) const { return {session->Mapping().XToView(p.x), session->Mapping().YToView(p.y)}; }
};

TEST(EditSession, DragsANodeByTheMappedAmount)
{
    Fixture f;
    ASSERT_NE(f.Glyph(), nullptr);
    const ShortPoint node = Pos(*f.Glyph(), 2, 1);
    ASSERT_EQ(node, ShortPoint(310, 300));
    const IntPoint grab = f.View(node);

    const OutlineHit hit = f.session->HitTest(grab, HIT_POINTS | HIT_SEGMENTS);
    EXPECT_EQ(hit.node, 2);
    EXPECT_EQ(hit.part, HIT_PART_NODE);
    EXPECT_EQ(hit.t, 1.0);

    f.session->MouseDown(grab, 0);
    ASSERT_TRUE(f.session->Dragging());
    f.session->MouseMove({grab.x + 9, grab.y - 5}, 0);
    // 25 pixels right and 17 up at half a pixel per unit are 50 and 34 units, so the node goes
    // from (310, 300) to (360, 334). The earlier move by (9, -5) must leave no trace in the sum.
    const IntPoint end{grab.x + 25, grab.y - 17};
    f.session->MouseMove(end, 0);
    f.session->MouseUp(end, 0);
    EXPECT_FALSE(f.session->Dragging());

    const CViewMapping& m = f.session->Mapping();
    const int32_t dx = m.XToDesign(end.x) - m.XToDesign(grab.x);
    const int32_t dy = m.YToDesign(end.y) - m.YToDesign(grab.y);
    EXPECT_EQ(dx, 50);
    EXPECT_EQ(dy, 34);
    const ShortPoint moved(static_cast<int16_t>(node.x + dx), static_cast<int16_t>(node.y + dy));
    EXPECT_EQ(Pos(*f.Glyph(), 2, 1), moved);
    // Only that point of that master moved.
    std::vector<NodeValue> expected = f.before;
    expected[2].points[1] = moved;  // point 0, master 1
    EXPECT_EQ(Nodes(*f.Glyph()), expected);

    // Two moves still make one remembered glyph, one commit and one modified mark, because these
    // belong to the drag and not to its steps.
    EXPECT_EQ(f.env.remembered, 1);
    EXPECT_EQ(f.env.committed, 1);
    EXPECT_EQ(f.env.modified, 1);
    EXPECT_EQ(f.env.dropped, 0);
    EXPECT_TRUE(f.env.Repainted(grab)) << "the old place";
    EXPECT_TRUE(f.env.Repainted(f.View(moved))) << "the new place";
}

TEST(EditSession, CancelPutsTheNodeBack)
{
    Fixture f;
    const IntPoint grab = f.View(Pos(*f.Glyph(), 0, 1));
    f.session->MouseDown(grab, 0);
    f.session->MouseMove({grab.x - 30, grab.y + 12}, 0);
    ASSERT_NE(Nodes(*f.Glyph()), f.before);
    f.session->Cancel();
    EXPECT_FALSE(f.session->Dragging());
    EXPECT_EQ(Nodes(*f.Glyph()), f.before);
    EXPECT_EQ(f.env.remembered, 1);
    EXPECT_EQ(f.env.dropped, 1);
    EXPECT_EQ(f.env.committed, 0);
    EXPECT_EQ(f.env.modified, 0);
    EXPECT_EQ(f.env.wholeView, 1);
    // A release after the cancel keeps nothing.
    f.session->MouseUp(grab, 0);
    EXPECT_EQ(f.env.committed, 0);
}

TEST(EditSession, PressOutsideTheOutlineStartsNoDrag)
{
    Fixture f;
    // View (0, 0) is design (-40, 1000), far from the square.
    f.session->MouseDown({0, 0}, 0);
    EXPECT_FALSE(f.session->Dragging());
    f.session->MouseUp({0, 0}, 0);
    EXPECT_EQ(f.env.remembered, 0);
    EXPECT_EQ(f.env.committed, 0);
    EXPECT_EQ(f.env.modified, 0);
}

}  // namespace
}  // namespace morvane
