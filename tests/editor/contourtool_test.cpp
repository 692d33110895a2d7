// The Contour tool and the pens it owns: freehand splices worked out on
// glyphs (forwards, backwards, within one segment, onto another contour),
// new contours and clicks drawn through the real tool with Qt events, the
// start test of MERGE_BY_START, the tool's commands and settings, the
// Bezier path pen, the lasso split, and text set from an installed font.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/canvas/glyphcanvas.h"
#include "editor/commands/glyphcommands.h"
#include "editor/pens/bezierpen.h"
#include "editor/pens/freehandpen.h"
#include "editor/pens/freehandsplice.h"
#include "editor/pens/systemglyph.h"
#include "editor/pens/textpen.h"
#include "editor/tools/contourtool.h"
#include "geometry/boolean.h"
#include "geometry/sinks.h"
#include "model/glyph_helpers.h"
#include "model/options.h"
#include "model/outline_helpers.h"
#include "platform/modal.h"
#include "platform/systemfont.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

#include "editor_helpers.h"

namespace morvane {
namespace {

using testing::AddNode;

// Both casts narrow to 16 bits without a check, so callers must stay within -32768..32767.
ShortPoint P(int x, int y) { return ShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y)); }
// Point index 0 is a node's end point; a curve's two control points are 1 and 2. The node pointer
// is used unchecked, so n has to be a valid index.
ShortPoint At(const COutline& o, int32_t n, int32_t master = 0) { return o.NodeAt(n)->Point(0, master, o.MasterCount()); }

// One contour of ten line nodes along the bottom edge y = 0 (x = 0, 100, ...,
// 900), closed by the outline model, for every master (master k 10k higher).
std::unique_ptr<CGlyph> Comb(int32_t masters = 1)
{
    // Node i lies at x = 100 * i, so the tests can turn an index into a position and back. Node 3
    // of master 1, for example, is (300, 10).
    auto glyph = std::make_unique<CGlyph>(masters);
    for (int i = 0; i < 10; ++i) {
        NodeBuffer b;
        OutlineNode* n = b.Set(i == 0 ? NODE_MOVE : NODE_LINE, masters);
        for (int32_t k = 0; k < masters; ++k) n->Point(0, k, masters) = P(i * 100, 10 * k);
        glyph->AppendNode(n);
    }
    return glyph;
}

// An arc above the bottom edge from a to b, peaking 100 units up.
std::vector<ShortPoint> Arc(ShortPoint a, ShortPoint b, int steps = 20)
{
    // Gives steps + 1 points with both ends exact, because the sine term rounds to 0 at s = 0 and
    // s = 1. From (300, 0) to (700, 0) the middle point, i = 10, is (500, 100).
    std::vector<ShortPoint> points;
    for (int i = 0; i <= steps; ++i) {
        const double s = static_cast<double>(i) / steps;
        points.push_back(P(static_cast<int>(std::lround(a.x + (b.x - a.x) * s)),
                           static_cast<int>(std::lround(a.y + (b.y - a.y) * s + 100 * std::sin(s * M_PI)))));
    }
    return points;
}

// The splice tests call the functions directly and have no canvas whose Context() they could pass,
// so they use a default-constructed one.
CMasterContext FontUnits() { return CMasterContext{}; }

TEST(FreehandSplice, NodeToLaterNodeReplacesTheStretchBetweenThem)
{
    // An end in FreehandEnds is a node index with a position along the segment that ends at that
    // node: 1.0 is the node itself, 0.5 the middle of the segment. {3, 1.0, 7, 1.0} therefore goes
    // from node 3 to node 7.
    auto glyph = Comb();
    CMasterContext context = FontUnits();
    ASSERT_TRUE(ApplyFreehandDrag(*glyph, context, Arc(P(300, 0), P(700, 0)), FreehandEnds{3, 1.0, 7, 1.0}, false));
    // Nodes 0..3 stay, then the fitted piece ending where node 7 was, then the old 8 and 9.
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(At(*glyph, i), P(i * 100, 0));
    // How many nodes the fit yields is not fixed, so what follows the piece is found by counting
    // back from the end: n - 1 and n - 2 are the old nodes 9 and 8, n - 3 is the last node of the
    // piece.
    const int32_t n = glyph->NodeCount();
    EXPECT_EQ(At(*glyph, n - 1), P(900, 0));
    EXPECT_EQ(At(*glyph, n - 2), P(800, 0));
    EXPECT_EQ(At(*glyph, n - 3), P(700, 0));
    // Runs over the fitted nodes 4..n - 3, the last one included. The drawn points span x 300..700
    // and the fitted end points must not leave that range.
    for (int32_t i = 4; i < n - 2; ++i) {
        EXPECT_EQ(glyph->NodeAt(i)->Type(), NODE_CURVE) << i;
        EXPECT_GE(At(*glyph, i).x, 300);
        EXPECT_LE(At(*glyph, i).x, 700);
    }
}

TEST(FreehandSplice, ReleaseBeforePressGivesTheSameAsTheReversedDrag)
{
    // The contour keeps its own direction whichever way the mouse went, so the drawn points and
    // the two ends are swapped together and the outlines must then be equal node for node, not
    // just similar.
    auto forward = Comb(), backward = Comb();
    CMasterContext context = FontUnits();
    std::vector<ShortPoint> points = Arc(P(300, 0), P(700, 0));
    ASSERT_TRUE(ApplyFreehandDrag(*forward, context, points, FreehandEnds{3, 1.0, 7, 1.0}, false));
    std::vector<ShortPoint> reversed(points.rbegin(), points.rend());
    ASSERT_TRUE(ApplyFreehandDrag(*backward, context, reversed, FreehandEnds{7, 1.0, 3, 1.0}, false));
    EXPECT_EQ(testing::Nodes(*forward), testing::Nodes(*backward));
}

TEST(FreehandSplice, FromTheMiddleOfASegmentInsertsANodeThere)
{
    auto glyph = Comb();
    CMasterContext context = FontUnits();
    // Node 4 ends the segment from x = 300 to 400, so 0.5 is x = 350. The call updates the ends in
    // place, because inserting shifts the indices behind the new node.
    FreehandEnds ends{4, 0.5, 7, 1.0};
    ASSERT_TRUE(InsertFreehandEndNodes(*glyph, context, ends));
    // The new node takes index 4 and pushes the old node 4 to 5, so the start index stays while
    // the end index goes from 7 to 8.
    EXPECT_EQ(ends.startNode, 4);
    EXPECT_EQ(ends.endNode, 8);
    EXPECT_EQ(At(*glyph, 4), P(350, 0));
    EXPECT_EQ(At(*glyph, 8), P(700, 0));
}

// Both ends on one segment (the one ending at node 5, from x 400 to 500).
struct SameSegmentCase {
    // Fractions of the segment from x = 400 to 500 as it was before any insertion: 0.25 is x = 425
    // and 0.75 is x = 475.
    double press, release;
    int32_t start, end;  // the ends afterwards
    int16_t startX, endX;
};

TEST(FreehandSplice, BothEndsOnOneSegmentInsertTwoNodesAndKeepTheirOrder)
{
    // In both cases the node at 425 ends up at index 5, the one at 475 at index 6, and the old
    // node 5 moves to 7. Only which of the two is the start differs.
    const SameSegmentCase cases[] = {
        {0.25, 0.75, 5, 6, 425, 475},  // forwards
        {0.75, 0.25, 6, 5, 475, 425},  // backwards: the start follows the end inserted before it
    };
    for (const SameSegmentCase& c : cases) {
        auto glyph = Comb();
        CMasterContext context = FontUnits();
        // The second insertion has to allow for the first. Applying 0.75 to the rest of the
        // segment, 425..500, would land near 481 instead of 475.
        FreehandEnds ends{5, c.press, 5, c.release};
        ASSERT_TRUE(InsertFreehandEndNodes(*glyph, context, ends));
        EXPECT_EQ(ends.startNode, c.start) << c.press;
        EXPECT_EQ(ends.endNode, c.end) << c.press;
        EXPECT_EQ(At(*glyph, ends.startNode).x, c.startX) << c.press;
        EXPECT_EQ(At(*glyph, ends.endNode).x, c.endX) << c.press;
        // The ten nodes of the comb and the two inserted ones; nothing is removed at this stage.
        EXPECT_EQ(glyph->NodeCount(), 12);
    }
}

TEST(FreehandSplice, BackwardsOnOneSegmentReplacesOnlyTheStretchBetween)
{
    // The risk here is going round the contour the long way: from 475 on to 425 would replace
    // nearly the whole comb. Only the 50 units between the two points may be replaced.
    auto glyph = Comb();
    CMasterContext context = FontUnits();
    // Pressed at 475, released at 425, on the segment from 400 to 500.
    ASSERT_TRUE(ApplyFreehandDrag(*glyph, context, Arc(P(475, 0), P(425, 0), 10), FreehandEnds{5, 0.75, 5, 0.25},
                                  false));
    // 0..4 as before, the end point at 425, the piece ending at 475, then 500..900.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(At(*glyph, i), P(i * 100, 0));
    EXPECT_EQ(At(*glyph, 5), P(425, 0));
    // The old nodes 5..9 are the last five, so old node i is now at n - 10 + i, and n - 6 just
    // before them is the inserted node at 475.
    const int32_t n = glyph->NodeCount();
    for (int i = 5; i <= 9; ++i) EXPECT_EQ(At(*glyph, n - 10 + i), P(i * 100, 0)) << i;
    EXPECT_EQ(At(*glyph, n - 6), P(475, 0));
    // Covers the fitted nodes only, from behind the one at 425 up to the one at 475.
    for (int32_t i = 6; i < n - 5; ++i) {
        EXPECT_GE(At(*glyph, i).x, 425) << i;
        EXPECT_LE(At(*glyph, i).x, 475) << i;
    }
}

TEST(FreehandSplice, WithoutAnEndThePieceIsInsertedAfterTheStart)
{
    auto glyph = Comb();
    CMasterContext context = FontUnits();
    // An end node of -1 means that the drag was released on no part of the outline. There is no
    // stretch to replace, so the old nodes must survive and the piece is added between nodes 3 and
    // 4.
    ASSERT_TRUE(ApplyFreehandDrag(*glyph, context, Arc(P(300, 0), P(350, 400)), FreehandEnds{3, 1.0, -1, 1.0}, false));
    EXPECT_GT(glyph->NodeCount(), 10);
    // The old nodes 4..9 are now the last six, which puts the last fitted node, the release point
    // (350, 400), at n - 7.
    const int32_t n = glyph->NodeCount();
    for (int i = 4; i <= 9; ++i) EXPECT_EQ(At(*glyph, n - 10 + i), P(i * 100, 0));
    EXPECT_EQ(At(*glyph, n - 7), P(350, 400));
}

TEST(FreehandSplice, TheSplicedPieceFollowsTheStartInEveryMaster)
{
    // Only one set of points is drawn. Master 1 of the comb lies 10 units higher, so its copy of
    // the piece has to be shifted by (0, 10) to join the start node there too.
    auto glyph = Comb(2);
    CMasterContext context = FontUnits();
    ASSERT_TRUE(
        ApplyFreehandDrag(*glyph, context, Arc(P(300, 0), P(700, 0)), FreehandEnds{3, 1.0, 7, 1.0}, false));
    const int32_t n = glyph->NodeCount();
    // The last index checked, n - 3, is the end of the piece: (700, 0) in master 0 and (700, 10)
    // in master 1, which is where the old node 7 was in both.
    for (int32_t i = 4; i < n - 2; ++i) {
        const ShortPoint a = At(*glyph, i, 0), b = At(*glyph, i, 1);
        EXPECT_EQ(b.x, a.x) << i;
        EXPECT_EQ(b.y, a.y + 10) << i;
    }
}

TEST(FreehandSplice, ShiftMakesThePieceOneCubicAndAClickChangesNothing)
{
    auto glyph = Comb();
    CMasterContext context = FontUnits();
    ASSERT_TRUE(ApplyFreehandDrag(*glyph, context, Arc(P(300, 0), P(700, 0)), FreehandEnds{3, 1.0, 7, 1.0}, true));
    // Nodes 0..3, the one curve and the old nodes 8 and 9 make 7.
    EXPECT_EQ(glyph->NodeCount(), 7);
    EXPECT_EQ(glyph->NodeAt(4)->Type(), NODE_CURVE);
    EXPECT_EQ(At(*glyph, 4), P(700, 0));

    auto clicked = Comb();
    const auto before = testing::Nodes(*clicked);
    // A single point is a click. The call must return false before it inserts end nodes, or a mere
    // click at x = 450 would leave an extra node on the segment.
    EXPECT_FALSE(ApplyFreehandDrag(*clicked, context, {P(450, 0)}, FreehandEnds{5, 0.5, 5, 0.5}, false));
    EXPECT_EQ(testing::Nodes(*clicked), before);
}

// ---- Through the real tool -----------------------------------------------------------

class Frame : public test::RecordingFrame {};

// A shown 400 x 300 canvas at one unit per pixel, y up, origin at the
// bottom left (view (x, 300 - y)), the Contour tool installed.
struct ToolFixture {
    // Has to outlive the canvas: g_GdiResources points to it from the start of the constructor
    // until the end of the destructor.
    CGdiResourceSet resources;
    test::RecordingMainFrame mainFrame;
    Frame frame;
    CFontObject font{0};
    int32_t index = -1;
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    // Also a Qt child of top, so it would be deleted twice if top went first. It is declared after
    // top, and the destructor resets it explicitly before any member goes.
    std::unique_ptr<CGlyphCanvas> canvas;
    std::vector<std::string> shown;
    // Answers popups and dialogs from queues that a test fills before the click or command that
    // opens them. A dialog with no script left counts as cancelled.
    CScriptedModalUi ui;
    // Copied before the constructor's body runs and put back by the destructor. Tests must
    // therefore change g_Options only after creating the fixture, and they set pen options before
    // the first Tool() call so that the tool starts with them.
    CProgramOptions saved = g_Options;

    explicit ToolFixture(std::unique_ptr<CGlyph> glyph)
    {
        // Set before the canvas is created, so that the resources are in place for whatever it
        // draws.
        g_GdiResources = &resources;
        index = font.AddGlyph(std::move(glyph), 0);
        top->resize(500, 400);
        // Messages sent to the frame and to the main frame land in one log, which Changing() and
        // Changed() count.
        frame.log = &mainFrame;
        canvas = std::make_unique<CGlyphCanvas>(&frame, &mainFrame, top.get());
        canvas->setGeometry(50, 50, 400, 300);
        top->show();
        canvas->BindGlyph(&font, index);
        // Set after the glyph is bound, so that this mapping is the one in force: scale 1 with y
        // turned over and the origin at view y = 300. The font point (100, 50) lies at view (100,
        // 250).
        canvas->Mapping() = CViewMapping{0, 300, 1.0, -1.0};
        canvas->SetViewFlags(VIEW_NODES);
        // The callback captures this fixture, so the destructor has to unhook it. When two
        // fixtures exist at once, the later one receives the messages.
        SetCommandMessageBox([this](QWidget*, const std::string& text) { shown.push_back(text); });
    }
    ~ToolFixture()
    {
        // The tool goes first because it was built with a pointer to the canvas. The options are
        // restored only after both are gone, so nothing stored in them during teardown reaches the
        // next test.
        canvas->InstallTool(nullptr);
        canvas.reset();
        SetCommandMessageBox(nullptr);
        g_Options = saved;
        g_GdiResources = nullptr;
    }
    CContourTool& Tool()
    {
        // Built on the first call and returned again afterwards, which is why some tests call
        // Tool() without using the result: a drawing needs the tool installed. The cast below
        // relies on no other kind of tool being installed on this canvas.
        if (canvas->Tool() == nullptr) canvas->InstallTool(std::make_unique<CContourTool>(canvas.get(), nullptr));
        return *static_cast<CContourTool*>(canvas->Tool());
    }
    CGlyph& Glyph() { return *font.GlyphAt(index); }
    // The inverse of the fixture's mapping for scale 1 only. Tests that change the mapping need
    // their own conversion.
    static QPoint V(int x, int y) { return QPoint(x, 300 - y); }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(canvas.get(), b, m, p);
    }
    void Move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton)
    {
        // Built by hand because QTest::mouseMove takes neither held buttons nor modifiers. A drag
        // needs the left button in held; passing Qt::NoButton instead makes a hover, as between
        // the clicks of a path.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), canvas->mapToGlobal(QPointF(p)), Qt::NoButton, held, m);
        // sendEvent delivers at once, so the effect of the move can be checked on the next line.
        QCoreApplication::sendEvent(canvas.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, m, p);
    }
    void Click(QPoint p) { Press(p), Release(p); }
    void RightClick(QPoint p) { QTest::mouseClick(canvas.get(), Qt::RightButton, Qt::NoModifier, p); }
    void Draw(const std::vector<QPoint>& path, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The path must not be empty. The last point is sent as a move and again as the release,
        // so a path of two points gives a press, one move and a release.
        Press(path.front(), m);
        for (size_t i = 1; i < path.size(); ++i) Move(path[i], m);
        Release(path.back(), m);
    }
    // The announcement that precedes an edit. The tests read a count of 0 as no undo state
    // recorded, and 1 as a single undo step for the whole action.
    int Changing() const { return mainFrame.Count(WM_GLYPHCHANGING); }
    int Changed() const { return mainFrame.Count(WM_GLYPHCHANGED); }
};

std::unique_ptr<CGlyph> Square(int32_t masters = 1)
{
    auto glyph = std::make_unique<CGlyph>(masters);
    // The corners are (100, 100), (200, 100), (200, 200) and (100, 200), as nodes 0..3. With two
    // masters the second square lies 10 units further right.
    testing::AddSquare(*glyph, 100, 100, 100);
    return glyph;
}

TEST(ContourTool, FreehandFromEmptySpaceMakesANewSelectedContour)
{
    ToolFixture f(Square());
    ASSERT_EQ(f.Tool().PenKind(), PEN_FREEHAND);
    // With everything selected beforehand, the check on the selection also proves that the old
    // nodes lose theirs.
    f.Glyph().SelectAllNodes();
    // Starts 50 units right of and below the square, away from any node or segment, so there is
    // nothing to splice into.
    f.Draw({ToolFixture::V(250, 50), ToolFixture::V(280, 80), ToolFixture::V(300, 120), ToolFixture::V(320, 60)});
    CGlyph& g = f.Glyph();
    ASSERT_GT(g.NodeCount(), 4);
    EXPECT_EQ(g.NodeAt(4)->Type(), NODE_MOVE);
    EXPECT_EQ(At(g, 4), P(250, 50));
    EXPECT_EQ(At(g, g.NodeCount() - 1), P(320, 60));
    for (int32_t i = 0; i < g.NodeCount(); ++i) EXPECT_EQ(g.NodeAt(i)->IsSelected(), i >= 4) << i;
    // The three moves of the drag must not be announced one by one.
    EXPECT_EQ(f.Changing(), 1);
    EXPECT_EQ(f.Changed(), 1);
}

TEST(ContourTool, FreehandFromANodeSplicesAndControlMakesANewContour)
{
    {
        ToolFixture f(Square());
        f.Tool();
        // From the node (200, 100) out and back to the node (200, 200).
        f.Draw({ToolFixture::V(200, 100), ToolFixture::V(260, 120), ToolFixture::V(280, 150), ToolFixture::V(260, 180),
                ToolFixture::V(200, 200)});
        CGlyph& g = f.Glyph();
        // Nodes 1 and 2 of the square are the ends, so only the right edge between them is
        // replaced. Node 1 keeps its index, and the old nodes 2 and 3 become the last two.
        EXPECT_EQ(g.ContourEnd(0), g.NodeCount() - 1);  // still one contour
        EXPECT_EQ(At(g, 1), P(200, 100));
        EXPECT_EQ(At(g, g.NodeCount() - 2), P(200, 200));
        EXPECT_EQ(At(g, g.NodeCount() - 1), P(100, 200));
        int32_t right = 0;
        for (int32_t i = 0; i < g.NodeCount(); ++i) right = std::max<int32_t>(right, At(g, i).x);
        // The edge was at x = 200 and the drawing goes out to 280. A value above 250 shows that
        // the drawn shape replaced the straight edge.
        EXPECT_GT(right, 250);
    }
    {
        ToolFixture f(Square());
        f.Tool();
        // The press is on the same node as before, but with CTRL it must not splice: the four
        // nodes of the square stay in front of the new contour.
        f.Draw({ToolFixture::V(200, 100), ToolFixture::V(260, 120), ToolFixture::V(280, 150)}, Qt::ControlModifier);
        EXPECT_EQ(f.Glyph().NodeAt(4)->Type(), NODE_MOVE);
        EXPECT_EQ(At(f.Glyph(), 4), P(200, 100));
    }
}

TEST(ContourTool, FreehandFromAControlPointMakesANewContour)
{
    auto glyph = std::make_unique<CGlyph>(1);
    AddNode(*glyph, NODE_MOVE, {P(100, 100)});
    // The end point comes first, then the two control points. The drag below starts exactly on the
    // first of them, (130, 200), which is not a place on the outline where a piece could be
    // joined.
    AddNode(*glyph, NODE_CURVE, {P(200, 100), P(130, 200), P(170, 200)});
    ToolFixture f(std::move(glyph));
    f.Tool();
    f.Draw({ToolFixture::V(130, 200), ToolFixture::V(160, 240), ToolFixture::V(200, 250)});
    CGlyph& g = f.Glyph();
    ASSERT_GT(g.NodeCount(), 2);
    EXPECT_EQ(g.NodeAt(2)->Type(), NODE_MOVE);
    EXPECT_EQ(At(g, 2), P(130, 200));
}

TEST(ContourTool, FreehandOntoAnotherContourInsertsWithoutDeleting)
{
    auto glyph = Square();
    testing::AddSquare(*glyph, 250, 100, 50);
    ToolFixture f(std::move(glyph));
    f.Tool();
    // From the middle of the first square's right edge to the corner (250, 150) of the second.
    // There is no stretch between two different contours, so the piece is only inserted into the
    // first.
    f.Draw({ToolFixture::V(200, 150), ToolFixture::V(220, 170), ToolFixture::V(250, 150)});
    CGlyph& g = f.Glyph();
    EXPECT_GE(g.NodeCount(), 9);
    // The second square's four nodes are still the last ones and still begin with their NODE_MOVE,
    // which shows that the insertion did not touch them.
    EXPECT_EQ(g.NodeAt(g.NodeCount() - 4)->Type(), NODE_MOVE);
    EXPECT_EQ(At(g, g.NodeCount() - 4), P(250, 100));
}

TEST(ContourTool, AClickOnASegmentInsertsNothingAndRecordsNothing)
{
    ToolFixture f(Square());
    f.Tool();
    // The middle of the bottom edge, where a real drag would insert a node. A click must not, and
    // it must not leave an empty undo step either.
    f.Click(ToolFixture::V(150, 100));
    EXPECT_EQ(f.Glyph().NodeCount(), 4);
    EXPECT_EQ(f.Changing(), 0);
    EXPECT_EQ(f.Changed(), 0);
}

TEST(ContourTool, StartTestAddsInsideTheFillAndCutsInACounter)
{
    auto ring = std::make_unique<CGlyph>(1);
    testing::AddSquare(*ring, 0, 0, 300);
    // The counter, running the other way.
    AddNode(*ring, NODE_MOVE, {P(100, 100)});
    // Goes up first, so the counter is clockwise while the square around it is counter-clockwise.
    // That opposite direction is what makes the inside of the counter unfilled.
    AddNode(*ring, NODE_LINE, {P(100, 200)});
    AddNode(*ring, NODE_LINE, {P(200, 200)});
    AddNode(*ring, NODE_LINE, {P(200, 100)});
    ToolFixture f(std::move(ring));
    const CMasterContext& context = f.canvas->Context();
    EXPECT_EQ(MergeModeAtStart(f.Glyph(), context, {50, 250}), MERGE_UNION);      // on the ring
    EXPECT_EQ(MergeModeAtStart(f.Glyph(), context, {150, 150}), MERGE_SUBTRACT);  // in the counter
    EXPECT_EQ(MergeModeAtStart(f.Glyph(), context, {350, 150}), MERGE_SUBTRACT);  // outside
    CGlyph empty(1);
    // In an empty glyph the point is outside the fill as well, but there is nothing to cut from,
    // so the drawing is added.
    EXPECT_EQ(MergeModeAtStart(empty, context, {150, 150}), MERGE_UNION);

    // The tool keeps MERGE_BY_START and sets the pen's mode per drawing.
    g_Options.contourMergeMode = MERGE_BY_START;
    g_Options.contourPenKind = PEN_RECTANGLE;
    CContourTool& tool = f.Tool();
    // Starts at (120, 120) in the counter and so cuts; the next drawing starts at (20, 20) on the
    // ring and so adds. If the tool overwrote its own setting with the first result, the second
    // would not be tested afresh.
    f.Draw({ToolFixture::V(120, 120), ToolFixture::V(180, 180)});
    EXPECT_EQ(tool.Pen()->MergeMode(), MERGE_SUBTRACT);
    f.Draw({ToolFixture::V(20, 20), ToolFixture::V(60, 60)});
    EXPECT_EQ(tool.Pen()->MergeMode(), MERGE_UNION);
    EXPECT_EQ(tool.Settings().mergeMode, MERGE_BY_START);
}

TEST(ContourTool, DefaultsCommandsAndSettingsCarriedToTheNextTool)
{
    ToolFixture f(Square());
    CContourTool& tool = f.Tool();
    const ContourPenSettings& s = tool.Settings();
    EXPECT_EQ(s.penKind, PEN_FREEHAND);
    EXPECT_EQ(s.nibWidth, 40);
    EXPECT_EQ(s.mergeMode, MERGE_ADD);
    EXPECT_EQ(NibAngleDegrees(s.nibSine, s.nibCosine), 56);
    EXPECT_EQ(s.nibShape, NIB_ROUND);
    EXPECT_EQ(s.capStyle, 3);
    EXPECT_EQ(s.joinStyle, 1);
    EXPECT_EQ(s.pathMode, 0);
    EXPECT_EQ(f.Tool().GetPromptId(), 22018u);

    struct Step {
        uint32_t id;
        int32_t kind;
    };
    // The order matters, because some commands change only half of the kind. ID_PEN_NIB_LINE keeps
    // the broad shape and gives PEN_BROAD_LINE, then ID_PEN_NIB_ROUND keeps the line and gives
    // PEN_ROUND_LINE. The final ID_PEN_NIB returns to PEN_ROUND_NIB, which the checks after the
    // loop start from.
    const Step steps[] = {{ID_PEN_NIB, PEN_ROUND_NIB},       {ID_PEN_NIB_BROAD, PEN_BROAD_NIB},
                          {ID_PEN_NIB_LINE, PEN_BROAD_LINE}, {ID_PEN_NIB_ROUND, PEN_ROUND_LINE},
                          {ID_PEN_BEZIER, PEN_BEZIER},       {ID_PEN_LASSO, PEN_LASSO_SPLIT},
                          {ID_PEN_TEXT, PEN_TEXT},           {ID_PEN_ELLIPSE, PEN_ELLIPSE},
                          {ID_PEN_RECTANGLE, PEN_RECTANGLE}, {ID_PEN_NIB, PEN_ROUND_NIB}};
    for (const Step& step : steps) {
        tool.OnPanelCommand(step.id);
        EXPECT_EQ(tool.PenKind(), step.kind) << step.id;
        // Both begin as false, so the call itself has to set them.
        bool enabled = false, checked = false;
        tool.GetCommandState(step.id, enabled, checked);
        EXPECT_TRUE(enabled && checked) << step.id;
    }
    // The same kind again keeps the pen.
    CDrawPen* pen = tool.Pen();
    tool.OnPanelCommand(ID_PEN_NIB);
    // On a round nib this asks for the shape it already has. In the table above the same command
    // followed a broad line and did change the kind.
    tool.OnPanelCommand(ID_PEN_NIB_ROUND);
    // Equal addresses show that the pen object was kept and not replaced by a new one of the same
    // kind.
    EXPECT_EQ(tool.Pen(), pen);
    tool.OnPanelCommand(ID_PEN_WIDTH_80);
    tool.OnPanelCommand(ID_PEN_MERGE_SUBTRACT);
    // The width has to reach the pen in use, not just the settings. The cast holds because the
    // current kind is PEN_ROUND_NIB.
    EXPECT_EQ(static_cast<CStrokePen*>(tool.Pen())->NibWidth(), 80);
    EXPECT_EQ(tool.Pen()->MergeMode(), MERGE_SUBTRACT);
    // Enabled begins as true here, so the call has to clear it for this id.
    bool enabled = true, checked = false;
    tool.GetCommandState(40090, enabled, checked);
    EXPECT_FALSE(enabled);

    // Replaced and made again: the settings come back.
    f.canvas->InstallTool(nullptr);
    // The canvas has no tool now, so Tool() builds another one. The references to the old tool and
    // its pen must not be used from here on.
    CContourTool& next = f.Tool();
    EXPECT_EQ(next.PenKind(), PEN_ROUND_NIB);
    EXPECT_EQ(next.Settings().nibWidth, 80);
    EXPECT_EQ(next.Settings().mergeMode, MERGE_SUBTRACT);
}

TEST(ContourTool, RightClickOffersThePenMenuAndTheSettingsDialog)
{
    ToolFixture f(Square());
    CContourTool& tool = f.Tool();
    // The answer is queued before the click, because the popup runs inside the handling of the
    // click.
    f.ui.popups.push_back(ID_PEN_BEZIER);
    f.RightClick(ToolFixture::V(300, 250));
    EXPECT_EQ(f.ui.popupsRun, 1);
    EXPECT_EQ(tool.PenKind(), PEN_BEZIER);
    // Two answers for two right clicks, taken in order: the first click gives the round nib, the
    // second the broad one.
    f.ui.popups.push_back(ID_PEN_NIB_ROUND);  // outside the frame's tool range, still reached
    f.ui.popups.push_back(ID_PEN_NIB_BROAD);
    f.RightClick(ToolFixture::V(300, 250));
    EXPECT_EQ(tool.Settings().nibShape, NIB_ROUND);
    f.RightClick(ToolFixture::V(300, 250));
    EXPECT_EQ(tool.Settings().nibShape, NIB_BROAD);

    // The settings dialog: OK takes the entries, Cancel nothing.
    f.ui.dialogs.push_back([](QDialog& d) {
        // The entries are found by control ids used as object names. 1001 takes the nib width and
        // 1002 the angle in degrees, which the tool keeps as a sine and a cosine.
        d.findChild<QLineEdit*>("1001")->setText("60");
        d.findChild<QLineEdit*>("1002")->setText("30");
        d.findChild<QRadioButton*>("1150")->setChecked(true);
        d.findChild<QRadioButton*>("1140")->setChecked(true);
        d.findChild<QCheckBox*>("1267")->setChecked(true);
        d.accept();
        return d.result();
    });
    tool.OnPanelCommand(ID_PEN_SETTINGS);
    EXPECT_EQ(tool.Settings().nibWidth, 60);
    EXPECT_EQ(NibAngleDegrees(tool.Settings().nibSine, tool.Settings().nibCosine), 30);
    EXPECT_EQ(tool.Settings().joinStyle, 3);
    EXPECT_EQ(tool.Settings().pathMode, 1);
    EXPECT_EQ(g_Options.paintAutoTransform, 1);
    // The cast is valid because the pen is still the Bezier pen chosen from the first popup: the
    // two nib commands after it changed only the nib shape.
    EXPECT_EQ(static_cast<CBezierPen*>(tool.Pen())->PathMode(), 1);
    tool.OnPanelCommand(ID_PEN_SETTINGS);  // no script: cancelled
    EXPECT_EQ(tool.Settings().nibWidth, 60);
    // A nib wider than the design space is refused and the dialog stays.
    f.ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>("1001")->setText("70000");
        d.accept();
        // If the dialog refused the entry, it is still open or not accepted, and the script then
        // ends it as cancelled. Only an accepted dialog would pass its result on and let 70000
        // through.
        return d.isVisible() || d.result() != QDialog::Accepted ? int{QDialog::Rejected} : d.result();
    });
    tool.OnPanelCommand(ID_PEN_SETTINGS);
    EXPECT_EQ(tool.Settings().nibWidth, 60);
    ASSERT_EQ(f.shown.size(), 1u);
    // The message has to tell the user the limit, not just that the entry is wrong.
    EXPECT_NE(f.shown[0].find("10000"), std::string::npos);
}

// ---- Bezier path pen -------------------------------------------------------------------

TEST(BezierPen, ThreeClicksAndARightClickAddATriangle)
{
    ToolFixture f(Square());
    f.Tool().OnPanelCommand(ID_PEN_BEZIER);
    f.Click(ToolFixture::V(250, 50));
    f.Click(ToolFixture::V(350, 50));
    f.Click(ToolFixture::V(300, 150));
    // The path stays open between clicks although no button is held, so dragging here means an
    // unfinished path.
    EXPECT_TRUE(f.Tool().IsDragging());
    // The right click only ends the path and adds no node at (10, 10): 4 nodes of the square and 3
    // clicked ones make 7.
    f.RightClick(ToolFixture::V(10, 10));
    EXPECT_FALSE(f.Tool().IsDragging());
    CGlyph& g = f.Glyph();
    ASSERT_EQ(g.NodeCount(), 7);
    EXPECT_EQ(g.NodeAt(4)->Type(), NODE_MOVE);
    EXPECT_EQ(At(g, 4), P(250, 50));
    EXPECT_EQ(At(g, 5), P(350, 50));
    EXPECT_EQ(At(g, 6), P(300, 150));
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(g.NodeAt(i)->IsSelected(), i >= 4);
    EXPECT_EQ(f.Changing(), 1);
}

TEST(BezierPen, DragPullsASmoothCurveAndTabSwitchesTheNextSegment)
{
    ToolFixture f(Square());
    f.Tool().OnPanelCommand(ID_PEN_BEZIER);
    auto* pen = static_cast<CBezierPen*>(f.Tool().Pen());
    f.Click(ToolFixture::V(0, 0));
    // The press sets the node at (100, 0), and the move with the button held pulls its handle
    // while the node stays.
    f.Press(ToolFixture::V(100, 0));
    f.Move(ToolFixture::V(150, 50));
    f.Release(ToolFixture::V(150, 50));
    const COutline& path = pen->Path();
    ASSERT_EQ(path.NodeCount(), 2);
    const OutlineNode* curve = path.NodeAt(1);
    ASSERT_EQ(curve->Type(), NODE_CURVE);
    // The first node is (0, 0) and the new one (100, 0), so 30% of the way is (30, 0). Mirroring
    // the mouse (150, 50) through (100, 0) gives 2 * 100 - 150 = 50 and 0 - 50 = -50.
    EXPECT_EQ(curve->Point(1, 0, 1), P(30, 0));   // 30% of the way from the first node
    EXPECT_EQ(curve->Point(2, 0, 1), P(50, -50));  // the mouse mirrored through the node
    // The next segment leaves smoothly.
    EXPECT_EQ(pen->Pending().kind, NODE_CURVE);
    // The outgoing handle is the mouse position itself, in line with the incoming handle (50, -50)
    // through the node, and that makes the join smooth.
    EXPECT_EQ(pen->Pending().c1, IntPoint(150, 50));
    QTest::keyClick(f.canvas.get(), Qt::Key_Tab);
    EXPECT_EQ(pen->Pending().kind, NODE_LINE);
    QTest::keyClick(f.canvas.get(), Qt::Key_Tab);
    EXPECT_EQ(pen->Pending().kind, NODE_CURVE);
    // Switching to a line and back must not lose the smooth handle.
    EXPECT_EQ(pen->Pending().c1, IntPoint(150, 50));
    // Back to a line first, so that CTRL+Tab starts from there and has to produce the free curve
    // itself.
    QTest::keyClick(f.canvas.get(), Qt::Key_Tab);
    QTest::keyClick(f.canvas.get(), Qt::Key_Tab, Qt::ControlModifier);
    // Free: 30% of the way from the node towards the pending end (150, 50).
    EXPECT_EQ(pen->Pending().c1, IntPoint(115, 15));
    f.RightClick(ToolFixture::V(10, 10));
    EXPECT_EQ(f.Glyph().NodeCount(), 6);
}

TEST(BezierPen, TheOpenPathAndTheLassoAreDrawnOverTheGlyph)
{
    ToolFixture f(Square());
    auto paint = [&](const char* name) {
        // Invalidates everything before the repaint, so that no trace of a dropped path is left
        // from an earlier picture and the comparison with the background is valid.
        f.canvas->InvalidateAll();
        f.canvas->UpdateWindow();
        f.canvas->Surface().Image().save(QString(QT_TESTCASE_BUILDDIR) + "/" + name + ".png");
        // The font point (300, 50), halfway along the line from (250, 50) to (350, 50) that both
        // the path and the lasso draw.
        return f.canvas->Surface().Pixel(300, 300 - 50);
    };
    const uint32_t background = paint("contour_empty");
    f.Tool().OnPanelCommand(ID_PEN_BEZIER);
    f.Click(ToolFixture::V(250, 50));
    f.Click(ToolFixture::V(350, 50));
    // A hover without a button, which moves the pending segment from the last node to the mouse.
    f.Move(ToolFixture::V(300, 150), Qt::NoModifier, Qt::NoButton);
    EXPECT_NE(paint("contour_bezier_open"), background);
    f.Tool().OnPanelCommand(ID_PEN_LASSO);  // a new pen: the path is dropped
    EXPECT_EQ(paint("contour_bezier_dropped"), background);
    f.Click(ToolFixture::V(250, 50));
    f.Move(ToolFixture::V(350, 50), Qt::NoModifier, Qt::NoButton);
    EXPECT_NE(paint("contour_lasso_open"), background);
    // A lasso of one vertex encloses nothing, so the right click just drops it and the glyph keeps
    // its 4 nodes.
    f.RightClick(ToolFixture::V(10, 10));
    EXPECT_EQ(paint("contour_lasso_done"), background);
    EXPECT_EQ(f.Glyph().NodeCount(), 4);
}

TEST(BezierPen, StrokeModeMovesNodesAndTabAndLoneNodesDoNothing)
{
    ToolFixture f(Square());
    // Set before the first Tool() call, so that the pen starts in this mode.
    g_Options.contourPathMode = 1;
    g_Options.contourMergeMode = MERGE_ADD;
    f.Tool().OnPanelCommand(ID_PEN_BEZIER);
    auto* pen = static_cast<CBezierPen*>(f.Tool().Pen());
    // One node and a right click: nothing is committed or announced.
    f.Click(ToolFixture::V(250, 50));
    QTest::keyClick(f.canvas.get(), Qt::Key_Tab);  // the first node: nothing
    EXPECT_EQ(pen->Pending().kind, NODE_LINE);
    f.RightClick(ToolFixture::V(10, 10));
    EXPECT_EQ(f.Glyph().NodeCount(), 4);
    EXPECT_EQ(f.Changing() + f.Changed(), 0);

    // A drag at a press moves the new node; Tab makes no curve.
    f.Click(ToolFixture::V(250, 50));
    f.Press(ToolFixture::V(300, 50));
    f.Move(ToolFixture::V(350, 60));
    f.Release(ToolFixture::V(350, 60));
    ASSERT_EQ(pen->Path().NodeCount(), 2);
    // With a path to be stroked, dragging moves the node from (300, 50) to (350, 60) instead of
    // pulling a handle, so the segment stays a line.
    EXPECT_EQ(pen->Path().NodeAt(1)->Type(), NODE_LINE);
    EXPECT_EQ(pen->Path().NodeAt(1)->Point(0, 0, 1), P(350, 60));
    QTest::keyClick(f.canvas.get(), Qt::Key_Tab);
    EXPECT_EQ(pen->Pending().kind, NODE_LINE);
    f.RightClick(ToolFixture::V(10, 10));
    // The stroke of the nib (40 units, round ends) around the segment: its
    // ends reach 20 units past the nodes (the arcs' handles a little more).
    ShortBox box;
    COutline added(1);
    // The stroke follows the square's four nodes. It is copied into an outline of its own so that
    // the bounds below do not include the square.
    added.AppendNodesFrom(f.Glyph(), 4, f.Glyph().NodeCount() - 4);
    added.GetPointBounds(box, 0);
    EXPECT_LE(box.xMin, 230);
    EXPECT_GE(box.xMin, 215);
    EXPECT_GE(box.xMax, 370);
    EXPECT_LE(box.xMax, 385);
    // Still 1 after two paths, because the lone node before was not announced.
    EXPECT_EQ(f.Changing(), 1);
    EXPECT_EQ(f.Changed(), 1);
}

TEST(BezierPen, UnionOnSeveralMastersAppliesOnlyWhereEveryMasterAgrees)
{
    // Apart from the square in both masters: united in each.
    {
        ToolFixture f(Square(2));
        g_Options.contourMergeMode = MERGE_UNION;
        f.Tool().OnPanelCommand(ID_PEN_BEZIER);
        f.Click(ToolFixture::V(250, 50));
        f.Click(ToolFixture::V(350, 50));
        f.Click(ToolFixture::V(300, 150));
        f.RightClick(ToolFixture::V(10, 10));
        // The shapes do not overlap, so the union in both masters is the 4 nodes of the square and
        // the 3 of the triangle, and the node structures agree.
        EXPECT_EQ(f.Glyph().NodeCount(), 7);
        EXPECT_TRUE(f.shown.empty());
    }
    // The tip reaches into master 0's square but not into master 1's (10
    // units further right): the masters would no longer match, so the
    // glyph stays and a message says why.
    {
        ToolFixture f(Square(2));
        g_Options.contourMergeMode = MERGE_UNION;
        f.Tool().OnPanelCommand(ID_PEN_BEZIER);
        f.Click(ToolFixture::V(40, 130));
        // Master 0's square begins at x = 100 and master 1's at 110, so the tip at 105 cuts into
        // the first and misses the second.
        f.Click(ToolFixture::V(105, 150));
        f.Click(ToolFixture::V(40, 170));
        f.RightClick(ToolFixture::V(10, 10));
        EXPECT_EQ(f.Glyph().NodeCount(), 4);
        EXPECT_EQ(f.shown.size(), 1u);
        // The masters have to be compared before anything is announced, or a refused union would
        // leave an undo step that undoes nothing.
        EXPECT_EQ(f.Changing(), 0);
    }
}

// ---- Lasso ---------------------------------------------------------------------------

// An "O": a 300 x 400 box with a 100 x 200 counter.
std::unique_ptr<CGlyph> LetterO(int32_t masters = 1)
{
    auto glyph = std::make_unique<CGlyph>(masters);
    auto add = [&](uint16_t kind, int x, int y) {
        NodeBuffer b;
        OutlineNode* n = b.Set(kind, masters);
        for (int32_t k = 0; k < masters; ++k) n->Point(0, k, masters) = P(x, y);
        glyph->AppendNode(n);
    };
    // The box runs counter-clockwise and the counter clockwise, so the counter is a hole. Unlike
    // the comb, the masters are identical.
    add(NODE_MOVE, 0, 0), add(NODE_LINE, 300, 0), add(NODE_LINE, 300, 400), add(NODE_LINE, 0, 400);
    add(NODE_MOVE, 100, 100), add(NODE_LINE, 100, 300), add(NODE_LINE, 200, 300), add(NODE_LINE, 200, 100);
    return glyph;
}

TEST(LassoSplit, AroundTheTopOfAnOTheTopBecomesSeparateSelectedContours)
{
    ToolFixture f(LetterO());
    f.canvas->Mapping() = CViewMapping{20, 450, 0.5, -0.5};
    f.Tool().OnPanelCommand(ID_PEN_LASSO);
    // Reads the mapping set above, since ToolFixture::V fits only the fixture's own scale of 1.
    auto view = [&](int x, int y) {
        return QPoint(f.canvas->Mapping().XToView(x), f.canvas->Mapping().YToView(y));
    };
    f.Press(view(-50, 250));
    f.Release(view(-50, 250));
    f.Move(view(-50, 450), Qt::NoModifier, Qt::NoButton);
    f.Click(view(-50, 450));
    f.Move(view(350, 450), Qt::NoModifier, Qt::NoButton);
    f.Click(view(350, 450));
    f.Move(view(350, 250), Qt::NoModifier, Qt::NoButton);
    // The last vertex. Closing the lasso back to (-50, 250) draws the edge along y = 250 that cuts
    // both stems of the O, while its other edges pass outside the letter.
    f.Click(view(350, 250));
    f.RightClick(view(0, 0));
    CGlyph& g = f.Glyph();
    // Below y = 250 stays, unselected; above it, selected.
    int32_t selected = 0;
    // The cut leaves nodes at exactly y = 250 on both sides, so both comparisons have to allow
    // 250.
    for (int32_t i = 0; i < g.NodeCount(); ++i) {
        const ShortPoint p = At(g, i);
        if (g.NodeAt(i)->IsSelected()) {
            ++selected;
            EXPECT_GE(p.y, 250) << i;
        } else {
            EXPECT_LE(p.y, 250) << i;
        }
    }
    EXPECT_GT(selected, 0);
    EXPECT_EQ(f.Changing(), 1);

    // Apart from the outline: nothing changes, nothing recorded.
    auto glyph = LetterO();
    const auto before = testing::Nodes(*glyph);
    // The result 0 means no failure, even though there was nothing to split. The caller must leave
    // such an outline as it is.
    EXPECT_EQ(SplitGlyphAlongLasso(*glyph, {{500, 500}, {600, 500}, {600, 600}}), 0);
    EXPECT_EQ(testing::Nodes(*glyph), before);
}

TEST(LassoSplit, SeveralMastersAndEngineFailuresKeepTheOutline)
{
    auto glyph = LetterO(2);
    const auto before = testing::Nodes(*glyph);
    // The two masters are identical here, so the number of masters alone is the reason for the
    // refusal.
    EXPECT_EQ(SplitGlyphAlongLasso(*glyph, {{-50, 250}, {-50, 450}, {350, 450}, {350, 250}}),
              GEOM_ERR_SEVERAL_MASTERS);
    EXPECT_EQ(testing::Nodes(*glyph), before);

    // A vertex beyond the engine's range stops it.
    auto one = LetterO();
    const auto oneBefore = testing::Nodes(*one);
    const int32_t code = SplitGlyphAlongLasso(*one, {{-50, 250}, {-50, 450}, {9000, 450}, {9000, 250}});
    EXPECT_EQ(code, GEOM_ERR_COORD_RANGE);
    EXPECT_EQ(testing::Nodes(*one), oneBefore);
    // rfind with position 0 can match only at the beginning, so this checks how the text starts
    // and leaves the rest of it open.
    EXPECT_EQ(LassoFailureText(code).rfind("The outline cannot be split", 0), 0u);

    // Through the pen: the message, no undo state, the outline kept.
    ToolFixture f(LetterO(2));
    f.canvas->Mapping() = CViewMapping{20, 450, 0.5, -0.5};
    f.Tool().OnPanelCommand(ID_PEN_LASSO);
    auto view = [&](int x, int y) { return QPoint(f.canvas->Mapping().XToView(x), f.canvas->Mapping().YToView(y)); };
    f.Click(view(-50, 250));
    f.Click(view(-50, 450));
    f.Click(view(350, 450));
    f.RightClick(view(0, 0));
    // The nodes saved from the other LetterO(2) serve as the reference, because the same function
    // builds both glyphs.
    EXPECT_EQ(testing::Nodes(f.Glyph()), before);
    EXPECT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.Changing(), 0);
    // A failed split still ends the lasso, so the next click begins a new one.
    EXPECT_FALSE(f.Tool().IsDragging());
}

// ---- Text ----------------------------------------------------------------------------

CGdiFont Sans(int32_t height)
{
    CGdiFont font;
    font.faceName = "DejaVu Sans";
    // By the GDI convention a positive height is the height of the character cell, not of the
    // letters themselves.
    font.height = height;
    font.weight = 400;
    return font;
}

// Twice the signed area of an outline's contour polygons (end points only).
double SignedArea(const COutline& o, int32_t first, int32_t last)
{
    double a = 0;
    // The shoelace formula: the cross products of successive points are added and the last point
    // joins back to the first. With y up, counter-clockwise gives a positive sum: the square (0,
    // 0), (100, 0), (100, 100), (0, 100) gives 20000, twice its area. The callers need only the
    // sign.
    for (int32_t i = first; i <= last; ++i) {
        const ShortPoint p = At(o, i), q = At(o, i == last ? first : i + 1);
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a;
}

TEST(TextOutline, CharactersAdvanceAndContoursAreReversed)
{
    IoStatus status;
    std::unique_ptr<CSystemFont> face = CSystemFont::Create(Sans(300), status);
    // The font has to be installed; if it is not, the test ends here with the reason.
    ASSERT_TRUE(face) << status.Message();
    SystemGlyphOutline a, b;
    ASSERT_TRUE(face->GetGlyphOutline('A', a).Ok());
    ASSERT_TRUE(face->GetGlyphOutline('B', b).Ok());

    COutline ab(1);
    COutlineBuilderSink sink(&ab);
    sink.BeginPath();
    ASSERT_EQ(WriteTextOutline(sink, Sans(300), "A B", IntPoint(100, 0)), 1);
    sink.EndPath();

    // The reference: each character on its own at its place.
    auto alone = [&](uint8_t c, int32_t x, int32_t& advance) {
        COutline o(1);
        COutlineBuilderSink s(&o);
        s.BeginPath();
        advance = CaptureSystemGlyphOutline(s, *face, c, x, 0);
        s.EndPath();
        // The space leaves the outline without nodes, and that case is returned as an empty list.
        return o.NodeCount() == 0 ? std::vector<testing::NodeValue>{} : testing::Nodes(o);
    };
    int32_t advanceA = 0, advanceSpace = 0, advanceB = 0;
    const auto nodesA = alone('A', 100, advanceA);
    EXPECT_EQ(advanceA, a.advance);
    // A space draws nothing but still has to move the next character on.
    EXPECT_TRUE(alone(' ', 100 + advanceA, advanceSpace).empty());
    EXPECT_GT(advanceSpace, 0);
    // The places add up: A at 100, the space after A's advance, B after both. The comparison below
    // then shows that the text function places its characters by their advances alone.
    const auto nodesB = alone('B', 100 + advanceA + advanceSpace, advanceB);
    std::vector<testing::NodeValue> both = nodesA;
    both.insert(both.end(), nodesB.begin(), nodesB.end());
    EXPECT_EQ(testing::Nodes(ab), both);

    // A's box is FreeType's box moved by the origin.
    ShortBox box;
    ab.GetPointBounds(box, 0);
    int32_t minX = 1 << 30;
    for (const OutlinePolygon& poly : a.polygons) {
        // The coordinates are 16.16 fixed point, so the shift by 16 gives whole units, rounded
        // down for negative values too.
        minX = std::min(minX, poly.start.x >> 16);
        for (const OutlineCurve& c : poly.curves)
            for (const FixedPoint& p : c.points) minX = std::min(minX, p.x >> 16);
    }
    EXPECT_EQ(box.xMin, 100 + minX);

    // The outer contour of A turns the other way than FreeType's.
    double source = 0;
    {
        const OutlinePolygon& poly = a.polygons.front();
        // The control points are taken as corners of the polygon as well. That changes the size of
        // the area, but only its sign is used.
        std::vector<FixedPoint> pts{poly.start};
        for (const OutlineCurve& c : poly.curves) pts.insert(pts.end(), c.points.begin(), c.points.end());
        for (size_t i = 0; i < pts.size(); ++i) {
            const FixedPoint p = pts[i], q = pts[(i + 1) % pts.size()];
            source += double(p.x >> 16) * (q.y >> 16) - double(q.x >> 16) * (p.y >> 16);
        }
    }
    // The product of the two areas is negative exactly when their signs differ, so the comparison
    // holds whichever direction the font uses.
    EXPECT_LT(source * SignedArea(ab, 0, ab.ContourEnd(0)), 0);
}

TEST(TextPen, OkSetsTheTextAndCancelRecordsNothing)
{
    ToolFixture f(std::make_unique<CGlyph>(1));
    f.Tool().OnPanelCommand(ID_PEN_TEXT);
    // Ends the dialog as cancelled. The drag must then leave neither nodes nor an undo step, nor a
    // drawing still in progress.
    f.ui.dialogs.push_back([](QDialog& d) { return QDialog::Rejected + 0 * d.result(); });
    f.Draw({ToolFixture::V(100, 50), ToolFixture::V(120, 60)});
    EXPECT_EQ(f.Glyph().NodeCount(), 0);
    EXPECT_EQ(f.Changing(), 0);
    EXPECT_FALSE(f.Tool().IsDragging());

    f.ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>("1250")->setText("AB");
        d.accept();
        return d.result();
    });
    f.ui.fonts.push_back(std::nullopt);
    g_Options.textHeight = 1000;
    f.Draw({ToolFixture::V(100, 50), ToolFixture::V(120, 60)});
    EXPECT_EQ(f.Changing(), 1);
    ASSERT_GT(f.Glyph().NodeCount(), 0);
    ShortBox box;
    f.Glyph().GetPointBounds(box, 0);
    // The text begins where the mouse was released, x = 120, not where it was pressed, x = 100.
    EXPECT_GE(box.xMin, 120);
    EXPECT_GT(box.yMax - box.yMin, 500);  // a cell of 1000 units

    // Cut out of a filled box: the letter's contours become holes in it.
    ToolFixture g(std::make_unique<CGlyph>(1));
    testing::AddSquare(g.Glyph(), 0, 0, 1000);
    g_Options.contourMergeMode = MERGE_SUBTRACT;
    g_Options.textHeight = 300;
    g.Tool().OnPanelCommand(ID_PEN_TEXT);
    g.ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>("1250")->setText("I");
        d.accept();
        return d.result();
    });
    // Press and release are at the same point, so text needs no real drag to be placed.
    g.Draw({ToolFixture::V(100, 100), ToolFixture::V(100, 100)});
    CGlyph& cut = g.Glyph();
    EXPECT_GT(cut.NodeCount(), 4);
    ShortBox all;
    cut.GetPointBounds(all, 0);
    // The letter lies wholly inside the box, so cutting it out must leave the outer edges at 0 and
    // 1000.
    EXPECT_EQ(all.xMin, 0);
    EXPECT_EQ(all.xMax, 1000);
    EXPECT_LT(cut.ContourEnd(0), cut.NodeCount() - 1);  // more than one contour
}

}  // namespace
}  // namespace morvane
