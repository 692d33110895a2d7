// The transform tool's frame and drags without a window: where the frame and
// its handles lie, what a press hits, and what each drag does to the glyph.

#include "editor/tools/transformframe.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/glyph.h"
#include "model/glyph_helpers.h"

namespace morvane {
namespace {

using testing::AddSquare;
using testing::Nodes;
using testing::Pos;

// View y grows downward: design (x, y) is view (x + 100, 500 - y), one pixel
// per unit.
CViewMapping Mapping(double scale = 1.0)
{
    CViewMapping m;
    m.scaleX = scale;
    m.scaleY = -scale;
    m.offsetX = 100;
    m.offsetY = 500;
    return m;
}

IntPoint View(const CViewMapping& m, int32_t x, int32_t y)
{
    IntPoint out;
    return m.ToView(out, x, y);
}

TransformPoints FrameOf(const CGlyph& glyph, bool* whole = nullptr)
{
    ShortBox box;
    const bool all = TransformBox(glyph, 0, box);
    if (whole != nullptr)
        *whole = all;
    TransformPoints points{};
    FrameFromBox(points, box, false);
    return points;
}

// The square (0, 0)-(100, 100) (or taller): nodes (0,0), (100,0), (100,100), (0,100).
struct Square {
    CGlyph glyph{1};
    CMasterContext context;
    CViewMapping mapping = Mapping();
    explicit Square(int16_t height = 100)
    {
        AddSquare(glyph, 0, 0);
        for (int32_t i : {2, 3})
            glyph.NodeAt(i)->Point(0, 0, 1).y = height;
    }

    // A press on a handle (0..6) of the glyph's frame.
    CTransformDrag Grab(int32_t handle)
    {
        const TransformPoints points = FrameOf(glyph);
        CTransformDrag drag;
        drag.Begin(handle, points, HandlesFromPoints(points, mapping)[static_cast<size_t>(handle)], mapping);
        return drag;
    }
    // Drags a handle from its own position to the design point p and
    // applies the drag to the whole glyph.
    CTransformDrag Drag(int32_t handle, IntPoint p, bool shift = false)
    {
        CTransformDrag drag = Grab(handle);
        drag.Move(p, shift, mapping);
        EXPECT_EQ(drag.Apply(glyph, context, true), 0);
        return drag;
    }
    std::vector<ShortPoint> Corners() const
    {
        std::vector<ShortPoint> out;
        for (int32_t i = 0; i < glyph.NodeCount(); ++i)
            out.push_back(Pos(glyph, i));
        return out;
    }
};

TEST(TransformFrame, SurroundsTheSelectionOrTheWholeOutline)
{
    CGlyph glyph(1);
    AddSquare(glyph, -101, -51, 300);  // x -101..199, y -51..249
    bool whole = false;
    TransformPoints p = FrameOf(glyph, &whole);
    EXPECT_TRUE(whole);
    // Halves truncated toward zero: (-101 + 199) / 2 = 49, (-51 + 249) / 2 = 99.
    const TransformPoints expected{IntPoint(-101, 249), IntPoint(199, 249), IntPoint(199, -51), IntPoint(-101, -51),
                                   IntPoint(49, 249),   IntPoint(199, 99),  IntPoint(49, 99)};
    EXPECT_EQ(p, expected);

    // Two nodes selected: the frame is theirs; a negative half truncates
    // toward zero ((-101 + 0) / 2 = -50, not -51).
    CGlyph two(1);
    AddSquare(two, -101, -51, 101);  // nodes (-101,-51), (0,-51), (0,50), (-101,50)
    two.NodeAt(0)->header |= NODE_SELECTED;
    two.NodeAt(2)->header |= NODE_SELECTED;
    p = FrameOf(two, &whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(p[0], IntPoint(-101, 50));
    EXPECT_EQ(p[2], IntPoint(0, -51));
    EXPECT_EQ(p[6], IntPoint(-50, 0));

    // A kept pivot stays where it was.
    p[6] = IntPoint(7, 8);
    ShortBox box;
    TransformBox(two, 0, box);
    FrameFromBox(p, box, true);
    EXPECT_EQ(p[6], IntPoint(7, 8));
}

TEST(TransformFrame, HandlesStandSevenPixelsOutside)
{
    CGlyph glyph(1);
    AddSquare(glyph, 0, 0);
    const CViewMapping m = Mapping(2.0);  // (x, y) -> (100 + 2x, 500 - 2y)
    const TransformPoints h = HandlesFromPoints(FrameOf(glyph), m);
    const TransformPoints expected{IntPoint(93, 293),  IntPoint(307, 293), IntPoint(307, 507), IntPoint(93, 507),
                                   IntPoint(200, 293), IntPoint(307, 400), IntPoint(200, 400)};
    EXPECT_EQ(h, expected);
}

TEST(TransformFrame, HitTestAndAnchors)
{
    CGlyph glyph(1);
    AddSquare(glyph, 0, 0);
    const TransformPoints h = HandlesFromPoints(FrameOf(glyph), Mapping());
    // Handle 0 at (93, 393), handle 1 at (207, 393), handle 2 at (207, 507),
    // handle 5 at (207, 450), the pivot at (150, 450).
    struct Case {
        IntPoint at;
        int32_t hit;
    };
    const Case cases[] = {
        {IntPoint(207, 393), 1}, {IntPoint(210, 390), 1}, {IntPoint(211, 393), -1},  {IntPoint(204, 447), 5},
        {IntPoint(150, 450), 6}, {IntPoint(153, 447), 6}, {IntPoint(120, 420), 7},   {IntPoint(93, 507), 3},
        {IntPoint(93, 450), 7},  {IntPoint(92, 450), -1}, {IntPoint(150, 508), -1},  {IntPoint(150, 507), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestTransformHandles(h, c.at), c.hit) << c.at.x << ", " << c.at.y;
    const int32_t anchors[8] = {2, 3, 0, 1, 6, 6, 6, 6};
    for (int32_t handle = 0; handle < 8; ++handle)
        EXPECT_EQ(TransformAnchorIndex(handle), anchors[handle]) << handle;
}

TEST(TransformFrame, CornerDragsScaleAboutTheOppositeCorner)
{
    // Handle 2 (bottom-right) stands at design (107, -7): the anchor offset
    // from corner 0 (0, 100) is (107, -107).
    {
        Square s;
        CTransformDrag drag = s.Drag(2, IntPoint(214, -114));
        EXPECT_EQ(drag.AnchorOffset(), IntPoint(107, -107));
        EXPECT_DOUBLE_EQ(drag.ScaleX(), 2.0);
        EXPECT_DOUBLE_EQ(drag.ScaleY(), 2.0);
        EXPECT_EQ(s.Corners(), (std::vector<ShortPoint>{ShortPoint(0, -100), ShortPoint(200, -100),
                                                        ShortPoint(200, 100), ShortPoint(0, 100)}));
        EXPECT_TRUE(drag.NewPivotAfterApply());
    }
    // Without SHIFT only the pointer's axes count: x doubles, y is kept.
    {
        Square s;
        CTransformDrag drag = s.Drag(2, IntPoint(214, -7));
        EXPECT_DOUBLE_EQ(drag.ScaleY(), 1.0);
        EXPECT_EQ(Pos(s.glyph, 1), ShortPoint(200, 0));
    }
    // Across the anchor with SHIFT: x -1, y 0.5 become -1 and 1, a mirror.
    {
        Square s;
        CTransformDrag drag = s.Drag(2, IntPoint(-107, 47), true);
        EXPECT_DOUBLE_EQ(drag.ScaleX(), -1.0);
        EXPECT_DOUBLE_EQ(drag.ScaleY(), 1.0);
        EXPECT_EQ(s.Corners(), (std::vector<ShortPoint>{ShortPoint(0, 0), ShortPoint(-100, 0), ShortPoint(-100, 100),
                                                        ShortPoint(0, 100)}));
    }
    // The frame follows the pointer during the drag.
    {
        Square s;
        CTransformDrag drag = s.Grab(0);
        IntPoint origin;
        EXPECT_FALSE(drag.ConstraintOrigin(origin)) << "corners are not constrained";
        EXPECT_FALSE(drag.Move(IntPoint(0, 100), false, s.mapping)) << "on the grabbed corner";
        EXPECT_TRUE(drag.Move(IntPoint(-114, 214), false, s.mapping));
        EXPECT_EQ(drag.Points()[0], IntPoint(-100, 200));
        EXPECT_EQ(drag.Points()[2], IntPoint(100, 0)) << "the anchor stays";
        const IntPoint corner = View(s.mapping, -100, 200);
        EXPECT_EQ(drag.Handles()[0], IntPoint(corner.x - 7, corner.y - 7));
    }
}

TEST(TransformFrame, RotateTurnsAboutThePivotAndKeepsTheLastAngleOnIt)
{
    Square s;
    CTransformDrag drag = s.Grab(5);
    IntPoint origin;
    ASSERT_TRUE(drag.ConstraintOrigin(origin));
    EXPECT_EQ(origin, IntPoint(50, 50));
    // Straight above the pivot: a quarter turn counter-clockwise.
    drag.Move(IntPoint(50, 150), false, s.mapping);
    EXPECT_NEAR(drag.Sine(), 1.0, 1e-12);
    EXPECT_NEAR(drag.Cosine(), 0.0, 1e-12);
    EXPECT_EQ(drag.Points()[5], IntPoint(50, 100));
    // The handles turn the same way on screen: the right middle goes up.
    EXPECT_EQ(drag.Handles()[5], View(s.mapping, 50, 107));
    // The pointer on the pivot gives no angle: the quarter turn stands and
    // the selection does not collapse.
    drag.Move(IntPoint(50, 50), false, s.mapping);
    EXPECT_NEAR(drag.Sine(), 1.0, 1e-12);
    EXPECT_EQ(drag.Points()[5], IntPoint(50, 100));
    ASSERT_EQ(drag.Apply(s.glyph, s.context, true), 0);
    EXPECT_EQ(s.Corners(), (std::vector<ShortPoint>{ShortPoint(100, 0), ShortPoint(100, 100), ShortPoint(0, 100),
                                                    ShortPoint(0, 0)}));
    EXPECT_FALSE(drag.NewPivotAfterApply());
}

TEST(TransformFrame, SlantLeansTowardThePointerAndNotLevelWithTheReference)
{
    // The reference is (50, 50): the top middle's x, the pivot's y.
    struct Case {
        const char* what;
        IntPoint pointer;
        // x of the nodes (0,0) and (0,100) after the slant.
        int16_t bottomLeft, topLeft;
    };
    const Case cases[] = {
        {"45 degrees to the right", IntPoint(100, 100), -50, 50},
        {"45 degrees to the left", IntPoint(0, 100), 50, -50},
        {"straight up", IntPoint(50, 200), 0, 0},
        {"level with the reference", IntPoint(300, 50), 0, 0},
        {"on the reference", IntPoint(50, 50), 0, 0},
        // Nearly level: at most nine units per unit of height.
        {"nearly level", IntPoint(10050, 51), -450, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Square s;
        const TransformPoints points = FrameOf(s.glyph);
        CTransformDrag drag = s.Grab(4);
        IntPoint origin;
        ASSERT_TRUE(drag.ConstraintOrigin(origin));
        EXPECT_EQ(origin, IntPoint(50, 50));
        drag.Move(c.pointer, false, s.mapping);
        ASSERT_EQ(drag.Apply(s.glyph, s.context, true), 0);
        EXPECT_EQ(Pos(s.glyph, 0), ShortPoint(c.bottomLeft, 0));
        EXPECT_EQ(Pos(s.glyph, 3), ShortPoint(c.topLeft, 100));
        // The frame's top-left handle leans as the glyph does.
        const IntPoint before = HandlesFromPoints(points, s.mapping)[0];
        EXPECT_EQ(drag.Handles()[0].x - before.x, c.topLeft * 57 / 50) << "handle 0 stands 57 pixels above";
        EXPECT_EQ(drag.Points(), points) << "the design frame waits for the release";
    }
}

TEST(TransformFrame, MoveAndPivotDrags)
{
    {
        Square s;
        const TransformPoints points = FrameOf(s.glyph);
        CTransformDrag drag;
        drag.Begin(7, points, View(s.mapping, 40, 60), s.mapping);
        EXPECT_EQ(drag.MoveOffset(), IntPoint(40, -40));
        EXPECT_FALSE(drag.Move(IntPoint(40, 60), false, s.mapping));
        EXPECT_TRUE(drag.Move(IntPoint(70, 80), false, s.mapping));
        EXPECT_EQ(drag.Points()[6], IntPoint(80, 70)) << "the pivot moves with the frame";
        ASSERT_EQ(drag.Apply(s.glyph, s.context, true), 0);
        EXPECT_EQ(Pos(s.glyph, 0), ShortPoint(30, 20));
        EXPECT_EQ(Pos(s.glyph, 2), ShortPoint(130, 120));
    }
    {
        Square s;
        const std::vector<testing::NodeValue> before = Nodes(s.glyph);
        const TransformPoints points = FrameOf(s.glyph);
        CTransformDrag drag;
        drag.Begin(6, points, View(s.mapping, 50, 50), s.mapping);
        EXPECT_FALSE(drag.ChangesGlyph());
        EXPECT_FALSE(drag.Move(IntPoint(50, 50), false, s.mapping));
        EXPECT_TRUE(drag.Move(IntPoint(0, 0), false, s.mapping));
        EXPECT_EQ(drag.Points()[6], IntPoint(0, 0));
        EXPECT_EQ(drag.Points()[0], points[0]) << "nothing else moves";
        EXPECT_EQ(drag.Apply(s.glyph, s.context, true), 0);
        EXPECT_EQ(Nodes(s.glyph), before);
    }
}

TEST(TransformFrame, OnlyTheSelectionOfTheContextMasterChanges)
{
    CGlyph glyph(2);
    AddSquare(glyph, 0, 0);  // master 1 lies 10 units to the right
    glyph.NodeAt(1)->header |= NODE_SELECTED;
    glyph.NodeAt(2)->header |= NODE_SELECTED;
    CMasterContext context;
    context.masterIndex = 1;
    const CViewMapping m = Mapping();
    ShortBox box;
    EXPECT_FALSE(TransformBox(glyph, 1, box));
    TransformPoints points{};
    FrameFromBox(points, box, false);
    EXPECT_EQ(points[0], IntPoint(110, 100));
    CTransformDrag drag;
    drag.Begin(7, points, View(m, 110, 50), m);
    drag.Move(IntPoint(120, 50), false, m);
    ASSERT_EQ(drag.Apply(glyph, context, false), 0);
    EXPECT_EQ(Pos(glyph, 1, 1), ShortPoint(120, 0));
    EXPECT_EQ(Pos(glyph, 2, 1), ShortPoint(120, 100));
    EXPECT_EQ(Pos(glyph, 0, 1), ShortPoint(10, 0)) << "not selected";
    const std::vector<ShortPoint> master0{ShortPoint(0, 0), ShortPoint(100, 0), ShortPoint(100, 100),
                                          ShortPoint(0, 100)};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Pos(glyph, i, 0), master0[static_cast<size_t>(i)]) << "master 0, node " << i;
}

TEST(TransformFrame, ResultsStopAtTheDesignLimit)
{
    // A tall box scaled 93 times with SHIFT, rotated far out and moved past
    // the edge: coordinates stop at +-10000 instead of wrapping in 16 bits.
    {
        Square s(1000);
        CTransformDrag drag = s.Drag(2, IntPoint(10000, -7), true);
        EXPECT_EQ(drag.Points()[2], IntPoint(9346, -10000));
        EXPECT_EQ(s.Corners(), (std::vector<ShortPoint>{ShortPoint(0, -10000), ShortPoint(9346, -10000),
                                                        ShortPoint(9346, 1000), ShortPoint(0, 1000)}));
    }
    {
        Square s;
        s.glyph.NodeAt(0)->Point(0, 0, 1) = ShortPoint(-9990, -9990);
        const TransformPoints points = FrameOf(s.glyph);
        CTransformDrag drag = s.Grab(5);
        drag.Move(IntPoint(points[6].x + 10, points[6].y + 10), false, s.mapping);  // an eighth of a turn
        ASSERT_EQ(drag.Apply(s.glyph, s.context, true), 0);
        for (const ShortPoint p : s.Corners()) {
            EXPECT_LE(p.x, 10000);
            EXPECT_GE(p.x, -10000);
            EXPECT_LE(p.y, 10000);
            EXPECT_GE(p.y, -10000);
        }
        EXPECT_EQ(Pos(s.glyph, 0), ShortPoint(-4945, -10000));
    }
    {
        Square s;
        const TransformPoints points = FrameOf(s.glyph);
        CTransformDrag drag;
        drag.Begin(7, points, View(s.mapping, 50, 50), s.mapping);
        drag.Move(IntPoint(50, 30000), false, s.mapping);
        ASSERT_EQ(drag.Apply(s.glyph, s.context, true), 0);
        EXPECT_EQ(Pos(s.glyph, 2), ShortPoint(100, 10000));
        EXPECT_EQ(Pos(s.glyph, 0), ShortPoint(0, 9950));
    }
}

}  // namespace
}  // namespace morvane
