// The drawing pens on a real canvas through Qt mouse events, and the merge
// of a drawing and the shape outlines as functions: strokes added, united
// and cut by merge mode, the point filter of a stroke, rectangles and
// ellipses with Shift and flat boxes, the refusal on glyphs of several
// masters, engine failures, and drawings that add nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "editor/canvas/glyphcanvas.h"
#include "editor/commands/glyphcommands.h"
#include "editor/pens/linepen.h"
#include "editor/pens/penmerge.h"
#include "editor/pens/shapepen.h"
#include "editor/pens/strokepen.h"
#include "editor/tools/glyphtool.h"
#include "geometry/boolean.h"
#include "geometry/outlinewalk.h"
#include "geometry/sink_helpers.h"
#include "geometry/strokegeometry.h"
#include "model/errors.h"
#include "model/glyph_helpers.h"
#include "model/hintset.h"
#include "model/options.h"
#include "shell/messages.h"

#include "editor_helpers.h"

namespace morvane {
namespace {

using testing::Pos;

// The nodes of a master as text, the selection left aside.
std::string Dump(const COutline& outline, int32_t master = 0)
{
    COutline copy;
    copy.CopyNodes(outline);
    copy.DeselectAllNodes();
    return testing::Dump(copy, master);
}

// Hands every event to a pen, as the Contour tool does.
class PenHost : public CGlyphTool {
public:
    PenHost(CEditCanvas* canvas, std::unique_ptr<CDrawPen> p) : CGlyphTool(canvas, nullptr), pen(std::move(p))
    {
        pen->LoadCursor();
        SetCursorId(pen->CursorId());
        RefreshCursor();
    }
    void OnLButtonDown(uint32_t flags, IntPoint point) override
    {
        pen->OnLButtonDown(flags, point);
        SetDragging(pen->IsDrawing());
    }
    void OnLButtonUp(uint32_t flags, IntPoint point) override
    {
        pen->OnLButtonUp(flags, point);
        SetDragging(pen->IsDrawing());
    }
    void OnMouseMove(uint32_t flags, IntPoint point) override
    {
        pen->OnMouseMove(flags, point);
        SetDragging(pen->IsDrawing());
    }
    void DrawFeedback(CDrawContext& dc) override
    {
        if (pen->IsDrawing()) pen->DrawFeedback(dc);
    }

    std::unique_ptr<CDrawPen> pen;
};

class Frame : public test::RecordingFrame {
public:
    int transforms = 0;
    void StartTransform() override { ++transforms; }
};

// A shown 400 x 300 canvas at one pixel per unit, y up, the origin at the
// bottom left corner (view (x, 300 - y)), over a font with the glyph.
struct PenFixture {
    CGdiResourceSet resources;
    test::RecordingMainFrame mainFrame;
    Frame frame;
    CFontObject font{0};
    int32_t index = -1;
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    std::unique_ptr<CGlyphCanvas> canvas;
    std::vector<std::string> shown;

    explicit PenFixture(std::unique_ptr<CGlyph> glyph)
    {
        g_GdiResources = &resources;
        index = font.AddGlyph(std::move(glyph), 0);
        top->resize(500, 400);
        frame.log = &mainFrame;
        canvas = std::make_unique<CGlyphCanvas>(&frame, &mainFrame, top.get());
        canvas->setGeometry(50, 50, 400, 300);
        top->show();
        canvas->BindGlyph(&font, index);
        canvas->Mapping() = CViewMapping{0, 300, 1.0, -1.0};
        canvas->SetViewFlags(VIEW_NODES);
        SetCommandMessageBox([this](QWidget*, const std::string& text) { shown.push_back(text); });
    }
    // A one-master glyph with the square (100, 100)..(200, 200), or a
    // square in each of two masters (master 1 lies 10 units right).
    explicit PenFixture(int32_t masters = 1) : PenFixture(Square(masters)) {}
    ~PenFixture()
    {
        canvas->InstallTool(nullptr);
        canvas.reset();
        SetCommandMessageBox(nullptr);
        g_Options.paintAutoTransform = 0;
        g_GdiResources = nullptr;
    }
    static std::unique_ptr<CGlyph> Square(int32_t masters)
    {
        auto glyph = std::make_unique<CGlyph>(masters);
        testing::AddSquare(*glyph, 100, 100, 100);
        return glyph;
    }

    template <typename Pen>
    Pen& Use(int32_t mergeMode)
    {
        auto pen = std::make_unique<Pen>(canvas.get());
        Pen& ref = *pen;
        ref.SetMergeMode(mergeMode);
        canvas->InstallTool(std::make_unique<PenHost>(canvas.get(), std::move(pen)));
        return ref;
    }
    CGlyph& Glyph() { return *font.GlyphAt(index); }
    static QPoint At(int x, int y) { return QPoint(x, 300 - y); }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(canvas.get(), Qt::LeftButton, m, p);
    }
    void Move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), canvas->mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::LeftButton, m);
        QCoreApplication::sendEvent(canvas.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, m, p);
    }
    // Press at the first point, move through the others, release at the last.
    void Draw(const std::vector<QPoint>& path, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Press(path.front(), m);
        for (size_t i = 1; i < path.size(); ++i) Move(path[i], m);
        Release(path.back(), m);
    }
    int Changing() const { return mainFrame.Count(WM_GLYPHCHANGING); }
    int Changed() const { return mainFrame.Count(WM_GLYPHCHANGED); }
    std::vector<intptr_t> Tags() const
    {
        std::vector<intptr_t> tags;
        for (const test::Message& m : mainFrame.messages)
            if (m.message == WM_GLYPHCHANGING) tags.push_back(m.lParam);
        return tags;
    }
};

// The square's dump in a master.
const char* const kSquare = "M(100,100) L(200,100) L(200,200) L(100,200)";
const char* const kSquareMaster1 = "M(110,100) L(210,100) L(210,200) L(110,200)";

double Area(const COutline& outline, int32_t master = 0)
{
    testing::AreaSink sink;
    WalkToPen(outline, sink, master);
    return sink.area;
}

std::vector<bool> Selection(const COutline& outline)
{
    std::vector<bool> out;
    for (int32_t i = 0; i < outline.NodeCount(); ++i) out.push_back(outline.NodeAt(i)->IsSelected());
    return out;
}

std::unique_ptr<CGlyph> CopyOf(const CGlyph& glyph) { return CGlyph::ConstructCopy(&glyph); }

// --- Shape outlines ----------------------------------------------------------------------------

TEST(PenShapes, RectangleRunsCounterClockwiseFromTheMinimumCorner)
{
    testing::RecordingSink sink;
    WriteRectangleOutline(sink, IntPoint(100, 0), IntPoint(0, 200));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"MoveTo(0,0)", "LineTo(100,0)", "LineTo(100,200)",
                                                    "LineTo(0,200)", "ClosePath"}));
    testing::AreaSink area;
    WriteRectangleOutline(area, IntPoint(100, 0), IntPoint(0, 200));
    EXPECT_DOUBLE_EQ(area.area, 20000.0);
}

TEST(PenShapes, EllipseHasItsCentreRadiiAndHandlesFromTheBox)
{
    // Centre (50, 25), radii 51 and 26, handles round(51 * 0.55197) = 28
    // and round(26 * 0.55197) = 14.
    testing::RecordingSink sink;
    WriteEllipseOutline(sink, IntPoint(101, 51), IntPoint(0, 0));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{
                              "MoveTo(0,25)",
                              "CurveTo((0,25)(0,11)(22,0)(50,0))",
                              "CurveTo((50,0)(78,0)(101,11)(101,25))",
                              "CurveTo((101,25)(101,39)(78,51)(50,51))",
                              "CurveTo((50,51)(22,51)(0,39)(0,25))",
                              "ClosePath",
                          }));
    // A large one is counter-clockwise and within 0.1% of the true area.
    testing::AreaSink area;
    WriteEllipseOutline(area, IntPoint(-1000, -600), IntPoint(1000, 600));
    EXPECT_NEAR(area.area, 3.14159265358979 * 1000 * 600, 0.001 * 3.14159265358979 * 1000 * 600);
}

TEST(PenShapes, ShiftedDiagonalGivesASquareAndAFlatBoxAFlatContour)
{
    // 40 degrees above the x axis turns to 45, the length kept.
    const IntPoint end = SnapDirection(IntPoint(0, 0), IntPoint(153, 129));
    EXPECT_EQ(end, IntPoint(142, 142));
    testing::RecordingSink square;
    WriteRectangleOutline(square, IntPoint(0, 0), end);
    EXPECT_EQ(square.calls, (std::vector<std::string>{"MoveTo(0,0)", "LineTo(142,0)", "LineTo(142,142)",
                                                      "LineTo(0,142)", "ClosePath"}));
    // A box of no height is still written, with no area.
    testing::RecordingSink flat;
    WriteRectangleOutline(flat, IntPoint(350, 40), IntPoint(250, 40));
    EXPECT_EQ(flat.calls, (std::vector<std::string>{"MoveTo(250,40)", "LineTo(350,40)", "LineTo(350,40)",
                                                    "LineTo(250,40)", "ClosePath"}));
}

// --- The merge as a function ---------------------------------------------------------------------

PenShapeWriter Rectangle(IntPoint a, IntPoint b)
{
    return [a, b](CPathSink& sink) { WriteRectangleOutline(sink, a, b); };
}

TEST(PenMerge, AddAppendsToEveryMasterAndSelectsOnlyTheNewContour)
{
    auto glyph = PenFixture::Square(2);
    glyph->SelectAllNodes();
    ASSERT_EQ(MergePenShape(*glyph, 1, MERGE_ADD, Rectangle({300, 0}, {400, 50})), 0);
    EXPECT_EQ(Dump(*glyph, 0), std::string(kSquare) + " M(300,0) L(400,0) L(400,50) L(300,50)");
    EXPECT_EQ(Dump(*glyph, 1), std::string(kSquareMaster1) + " M(300,0) L(400,0) L(400,50) L(300,50)");
    EXPECT_EQ(Selection(*glyph), (std::vector<bool>{false, false, false, false, true, true, true, true}));
}

TEST(PenMerge, UnionAndSubtractOnOneMaster)
{
    struct Case {
        const char* what;
        int32_t mode;
        IntPoint a, b;
        double area;          // of the result
        int32_t nodes;        // of the result
    };
    const Case cases[] = {
        // Apart from the square: a union adds the shape, a cut changes nothing.
        {"union apart", MERGE_UNION, {300, 0}, {400, 50}, 10000 + 5000, 8},
        {"subtract apart", MERGE_SUBTRACT, {300, 0}, {400, 50}, 10000, 4},
        // Across the right side: the union grows to the right, the cut
        // takes a bite out of the square.
        {"union across", MERGE_UNION, {150, 120}, {250, 180}, 10000 + 50 * 60, 8},
        {"subtract across", MERGE_SUBTRACT, {150, 120}, {250, 180}, 10000 - 50 * 60, 8},
        // Undecided by-start drawings unite.
        {"by start", MERGE_BY_START, {150, 120}, {250, 180}, 10000 + 50 * 60, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto glyph = PenFixture::Square(1);
        ASSERT_EQ(MergePenShape(*glyph, 0, c.mode, Rectangle(c.a, c.b)), 0);
        EXPECT_DOUBLE_EQ(Area(*glyph), c.area);
        EXPECT_EQ(glyph->NodeCount(), c.nodes);
    }
    // The cut apart leaves the very same nodes.
    auto glyph = PenFixture::Square(1);
    ASSERT_EQ(MergePenShape(*glyph, 0, MERGE_SUBTRACT, Rectangle({300, 0}, {400, 50})), 0);
    EXPECT_EQ(Dump(*glyph), kSquare);
}

TEST(PenMerge, EveryMasterIsCombinedOnItsOwnWhereTheResultsMatch)
{
    struct Case {
        const char* what;
        int32_t mode;
        IntPoint a, b;
        double area0, area1;  // of masters 0 and 1 (its square lies 10 units right)
    };
    const Case cases[] = {
        {"union apart", MERGE_UNION, {300, 0}, {400, 50}, 10000 + 5000, 10000 + 5000},
        {"union across", MERGE_UNION, {150, 120}, {250, 180}, 10000 + 50 * 60, 10000 + 40 * 60},
        {"subtract across", MERGE_SUBTRACT, {150, 120}, {250, 180}, 10000 - 50 * 60, 10000 - 60 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto glyph = PenFixture::Square(2);
        ASSERT_EQ(MergePenShape(*glyph, 0, c.mode, Rectangle(c.a, c.b)), 0);
        EXPECT_DOUBLE_EQ(Area(*glyph, 0), c.area0);
        EXPECT_DOUBLE_EQ(Area(*glyph, 1), c.area1);
        // The square's contour keeps its place and its first node.
        EXPECT_EQ(Pos(*glyph, 0, 0), ShortPoint(100, 100));
        EXPECT_EQ(Pos(*glyph, 0, 1), ShortPoint(110, 100));
    }
}

TEST(PenMerge, HintLinksStayOnTheirNodesInEveryMaster)
{
    // A vertical link across the square (x 100 to 200; 110 to 210 in master
    // 1); a union beside the square renumbers the nodes.
    auto glyph = PenFixture::Square(2);
    glyph->EnsureHints().EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    ASSERT_EQ(MergePenShape(*glyph, 0, MERGE_UNION, Rectangle({300, 0}, {400, 400})), 0);
    ASSERT_EQ(glyph->NodeCount(), 8);
    const CDynArray<HintLink>* links = glyph->Hints()->Links(HINT_AXIS_V);
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->Count(), 1);
    HintPair row[2];
    ASSERT_EQ(links->Get(0).ToHintRow(*glyph, row, HINT_AXIS_V), 1);
    EXPECT_EQ(row[0], HintPair(100, 100));
    EXPECT_EQ(row[1], HintPair(110, 100));
}

TEST(PenMerge, FailuresLeaveTheGlyphAsItWas)
{
    // A shape that meets master 1's square only: master 0 would get two
    // contours, master 1 one, so the union is refused; so is a cut that
    // splits only master 1's square.
    const std::pair<int32_t, std::pair<IntPoint, IntPoint>> mismatched[] = {
        {MERGE_UNION, {{205, 120}, {250, 180}}},
        {MERGE_SUBTRACT, {{205, 100}, {209, 200}}},
    };
    for (const auto& [mode, box] : mismatched) {
        auto glyph = PenFixture::Square(2);
        auto before = CopyOf(*glyph);
        EXPECT_EQ(MergePenShape(*glyph, 0, mode, Rectangle(box.first, box.second)), GEOM_ERR_SEVERAL_MASTERS);
        EXPECT_TRUE(SameGlyph(*glyph, *before));
    }
    // A point beyond the engine's range stops it; nothing changes.
    auto glyph = PenFixture::Square(1);
    auto before = CopyOf(*glyph);
    EXPECT_EQ(MergePenShape(*glyph, 0, MERGE_UNION, Rectangle({150, 120}, {9000, 180})), GEOM_ERR_COORD_RANGE);
    EXPECT_TRUE(SameGlyph(*glyph, *before));
    // An empty shape changes nothing in any mode.
    for (int32_t mode : {MERGE_UNION, MERGE_SUBTRACT, MERGE_ADD}) {
        EXPECT_EQ(MergePenShape(*glyph, 0, mode, [](CPathSink&) {}), 0);
        EXPECT_TRUE(SameGlyph(*glyph, *before));
    }
    EXPECT_EQ(PenMergeFailureText(MERGE_UNION, GEOM_ERR_SEVERAL_MASTERS),
              "The drawing cannot be united with the outline: the masters of the glyph would no longer match one "
              "another.");
}

// --- Stroke pens on the canvas -------------------------------------------------------------------

// Collects what a stroke pen passes to its geometry.
class RecordingGeometry : public CStrokeGeometry {
public:
    int WriteTo(CPathSink&) override { return 0; }
};

TEST(StrokePens, PointsCloserThanThreePixelsAreLeftOutButTheLastIsKept)
{
    PenFixture f;
    auto& pen = f.Use<CNibPenVariant>(MERGE_ADD);
    pen.SetNibWidth(41);
    pen.BeginPoints(ShortPoint(0, 0));
    for (ShortPoint p : {ShortPoint(1, 1), ShortPoint(2, 2), ShortPoint(3, 3), ShortPoint(5, 5)}) pen.AppendPoint(p);
    RecordingGeometry geometry;
    EXPECT_FALSE(pen.CommitStroke(0, geometry));
    // (1, 1) and (2, 2) lie within sqrt(8) of (0, 0); (5, 5) is the last.
    std::vector<IntPoint> passed(geometry.Points().Data(), geometry.Points().Data() + geometry.Points().Count());
    EXPECT_EQ(passed, (std::vector<IntPoint>{{0, 0}, {3, 3}, {5, 5}}));
    EXPECT_EQ(geometry.HalfWidth(), 20.0);
}

TEST(StrokePens, AddedStrokeGoesIntoEveryMasterAsTheSelectionWithOneUndoState)
{
    PenFixture f(2);
    g_Options.paintAutoTransform = 1;
    auto& pen = f.Use<CNibPenVariant>(MERGE_ADD);
    f.Draw({f.At(250, 50), f.At(280, 60), f.At(320, 80), f.At(350, 120)});
    EXPECT_FALSE(pen.IsDrawing());
    CGlyph& g = f.Glyph();
    ASSERT_GT(g.NodeCount(), 4);
    EXPECT_EQ(Dump(g, 1).substr(0, std::string(kSquareMaster1).size()), kSquareMaster1);
    EXPECT_EQ(Dump(g, 0).substr(4 * 0), Dump(g, 0));
    // The stroke's nodes are the same in both masters and are the selection.
    const std::string stroke0 = Dump(g, 0).substr(std::string(kSquare).size());
    const std::string stroke1 = Dump(g, 1).substr(std::string(kSquareMaster1).size());
    EXPECT_EQ(stroke0, stroke1);
    for (int32_t i = 0; i < g.NodeCount(); ++i) EXPECT_EQ(g.NodeAt(i)->IsSelected(), i >= 4) << i;
    EXPECT_EQ(f.Tags(), (std::vector<intptr_t>{PEN_UNDO_TAG}));
    EXPECT_EQ(f.Changed(), 1);
    EXPECT_EQ(f.frame.transforms, 1);
}

TEST(StrokePens, ClicksOfTheNibs)
{
    // The round nib with both caps round leaves a dot of the nib's width.
    {
        PenFixture f;
        auto& pen = f.Use<CNibPenVariant>(MERGE_ADD);
        pen.SetNibWidth(40);
        f.Draw({f.At(300, 60)});
        CGlyph& g = f.Glyph();
        ASSERT_GT(g.NodeCount(), 4);
        COutline dot(1);
        dot.AppendNodesFrom(g, 4, g.NodeCount() - 4);
        ShortBox box;
        dot.GetPointBounds(box, 0);
        EXPECT_EQ(box.xMin, 280);
        EXPECT_EQ(box.xMax, 320);
        // A round dot: between the squares inside and around the circle.
        EXPECT_GT(Area(dot), 2.0 * 20 * 20);
        EXPECT_LT(Area(dot), 4.0 * 20 * 20);
        EXPECT_EQ(f.Tags(), (std::vector<intptr_t>{PEN_UNDO_TAG}));
        EXPECT_EQ(f.Changed(), 1);
    }
    // The broad nib's click adds nothing and records nothing; so does the
    // round nib's with square caps.
    {
        PenFixture f;
        f.Use<CNibPen>(MERGE_ADD);
        f.Draw({f.At(300, 60)});
        auto& round = f.Use<CNibPenVariant>(MERGE_UNION);
        round.SetCapStyle(0);
        f.Draw({f.At(300, 60)});
        EXPECT_EQ(Dump(f.Glyph()), kSquare);
        EXPECT_EQ(f.Changing(), 0);
        EXPECT_EQ(f.Changed(), 0);
    }
}

TEST(StrokePens, MergeModesOfAStrokeThatTouchesNothing)
{
    // United: its contour is added; cut: the outline stays and nothing is
    // recorded.
    PenFixture f;
    f.Use<CNibPen>(MERGE_UNION);
    f.Draw({f.At(250, 50), f.At(300, 50), f.At(350, 60)});
    EXPECT_GT(f.Glyph().NodeCount(), 4);
    EXPECT_GT(Area(f.Glyph()), 10000.0);
    EXPECT_EQ(f.Changing(), 1);

    PenFixture g;
    g.Use<CNibPen>(MERGE_SUBTRACT);
    g.Draw({g.At(250, 50), g.At(300, 50), g.At(350, 60)});
    EXPECT_EQ(Dump(g.Glyph()), kSquare);
    EXPECT_EQ(g.Changing(), 0);
    EXPECT_EQ(g.Changed(), 0);
    EXPECT_TRUE(g.shown.empty());
}

TEST(StrokePens, CuttingAcrossTheSquareSplitsIt)
{
    PenFixture f(2);
    auto& pen = f.Use<CNibPenVariant>(MERGE_SUBTRACT);
    pen.SetNibWidth(20);
    pen.SetCapStyle(0);
    // A horizontal band y 140..160 straight through the square.
    f.Draw({f.At(80, 150), f.At(150, 150), f.At(220, 150)}, Qt::ControlModifier);
    // In both masters.
    EXPECT_DOUBLE_EQ(Area(f.Glyph(), 0), 10000.0 - 100 * 20);
    EXPECT_DOUBLE_EQ(Area(f.Glyph(), 1), 10000.0 - 100 * 20);
    EXPECT_EQ(f.Glyph().NodeCount(), 8);
    EXPECT_EQ(f.Tags(), (std::vector<intptr_t>{PEN_UNDO_TAG}));
}

TEST(StrokePens, SeveralMastersAndEngineFailuresAreReportedAndChangeNothing)
{
    // A thin stroke down x = 206: beside master 0's square, through master
    // 1's right side. The masters' results would differ.
    for (int32_t mode : {MERGE_UNION, MERGE_SUBTRACT}) {
        PenFixture f(2);
        auto& pen = f.Use<CNibPenVariant>(mode);
        pen.SetNibWidth(6);
        f.Draw({f.At(206, 90), f.At(206, 150), f.At(206, 210)}, Qt::ControlModifier);
        EXPECT_EQ(Dump(f.Glyph(), 0), kSquare);
        EXPECT_EQ(Dump(f.Glyph(), 1), kSquareMaster1);
        ASSERT_EQ(f.shown.size(), 1u);
        EXPECT_NE(f.shown[0].find("masters"), std::string::npos) << f.shown[0];
        EXPECT_EQ(f.Changing(), 0);
        EXPECT_EQ(f.Changed(), 0);
        EXPECT_FALSE(f.canvas->Tool()->IsDragging());
    }
    // A glyph point beyond the engine's reach.
    auto far = PenFixture::Square(1);
    testing::AddSquare(*far, 9000, 0, 10);
    PenFixture f(std::move(far));
    f.Use<CNibPenVariant>(MERGE_UNION);
    f.Draw({f.At(150, 150), f.At(250, 150)});
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_NE(f.shown[0].find("too far"), std::string::npos) << f.shown[0];
    EXPECT_EQ(f.Glyph().NodeCount(), 8);
    EXPECT_EQ(f.Changing(), 0);
}

// The canvas now, kept as a picture in the build folder.
uint32_t PixelAfterSaving(PenFixture& f, const char* name, IntPoint at)
{
    f.canvas->Surface().Image().save(QString(QT_TESTCASE_BUILDDIR) + "/" + name + ".png");
    return f.canvas->Surface().Pixel(at.x, at.y);
}

TEST(PenFeedback, AStrokeShowsAsItGrowsInTheColourOfItsMergeMode)
{
    std::vector<uint32_t> colours;
    for (int32_t mode : {MERGE_ADD, MERGE_SUBTRACT}) {
        PenFixture f;
        f.Use<CNibPenVariant>(mode);
        f.canvas->InvalidateAll();
        f.canvas->UpdateWindow();
        const uint32_t background = f.canvas->Surface().Pixel(300, 240);
        f.Press(f.At(250, 60));
        f.Move(f.At(300, 60));
        f.Move(f.At(350, 60));
        // Drawn on the window at each step, without a paint.
        const uint32_t drawn = PixelAfterSaving(f, mode == MERGE_ADD ? "pen_stroke_add" : "pen_stroke_cut", {300, 240});
        EXPECT_NE(drawn, background);
        // A paint while drawing shows it too.
        f.canvas->InvalidateAll();
        f.canvas->UpdateWindow();
        EXPECT_EQ(f.canvas->Surface().Pixel(300, 240), drawn);
        // A segment's width, not more.
        EXPECT_EQ(f.canvas->Surface().Pixel(300, 240 - 25), background);
        colours.push_back(drawn);
        f.Release(f.At(350, 60));
    }
    EXPECT_NE(colours[0], colours[1]);
}

// --- Line and shape pens -------------------------------------------------------------------------

TEST(LinePens, TheBroadNibLineIsAParallelogramAndTheRoundOneABand)
{
    PenFixture f;
    auto& nib = f.Use<CNibLinePen>(MERGE_ADD);
    nib.SetNibWidth(40);
    nib.SetNibAngle(0.7071067811865476, 0.7071067811865476);
    f.Draw({f.At(250, 50), f.At(350, 50)}, Qt::ControlModifier);
    // o = (14, 14): p0 - o, p1 - o, p1 + o, p0 + o.
    EXPECT_EQ(Dump(f.Glyph()), std::string(kSquare) + " M(236,36) L(336,36) L(364,64) L(264,64)");

    PenFixture g;
    auto& round = g.Use<CRoundLinePen>(MERGE_ADD);
    round.SetNibWidth(40);
    round.SetCapStyle(0);
    g.Draw({g.At(250, 50), g.At(350, 50)}, Qt::ControlModifier);
    COutline band(1);
    band.AppendNodesFrom(g.Glyph(), 4, g.Glyph().NodeCount() - 4);
    EXPECT_DOUBLE_EQ(Area(band), 100.0 * 40);
    ShortBox box;
    band.GetPointBounds(box, 0);
    EXPECT_EQ(box.xMin, 250);
    EXPECT_EQ(box.xMax, 350);
    EXPECT_EQ(box.yMin, 30);
    EXPECT_EQ(box.yMax, 70);
}

TEST(ShapePens, RectangleAndEllipseDraggedBackwardsAreAddedAsSelectedContours)
{
    PenFixture f;
    f.Use<CRectanglePen>(MERGE_ADD);
    f.Draw({f.At(350, 20), f.At(300, 80), f.At(250, 60)}, Qt::ControlModifier);
    EXPECT_EQ(Dump(f.Glyph()), std::string(kSquare) + " M(250,20) L(350,20) L(350,60) L(250,60)");
    EXPECT_EQ(Selection(f.Glyph()), (std::vector<bool>{false, false, false, false, true, true, true, true}));
    EXPECT_EQ(f.Tags(), (std::vector<intptr_t>{PEN_UNDO_TAG}));
    EXPECT_EQ(f.Changed(), 1);

    PenFixture g;
    auto& ellipse = g.Use<CEllipsePen>(MERGE_ADD);
    EXPECT_EQ(ellipse.CursorId(), IDC_ELLIPSE_PEN);
    g.Press(g.At(351, 51), Qt::ControlModifier);
    g.Move(g.At(250, 0), Qt::ControlModifier);
    // The band: the ellipse's left edge and the cross at its centre.
    EXPECT_NE(PixelAfterSaving(g, "pen_ellipse_band", {250, 300 - 25}), g.canvas->Surface().Pixel(252, 300 - 25));
    EXPECT_NE(g.canvas->Surface().Pixel(298, 300 - 27), g.canvas->Surface().Pixel(310, 300 - 25));
    g.Release(g.At(250, 0), Qt::ControlModifier);
    g.canvas->UpdateWindow();
    PixelAfterSaving(g, "pen_ellipse_added", {0, 0});
    EXPECT_EQ(Dump(g.Glyph()), std::string(kSquare) +
                                   " M(250,25) C(250,11)(272,0)(300,0) C(328,0)(351,11)(351,25)"
                                   " C(351,39)(328,51)(300,51) C(272,51)(250,39)(250,25)");
}

TEST(ShapePens, ShiftTurnsAFortyDegreeDiagonalToFortyFive)
{
    PenFixture f;
    f.Use<CRectanglePen>(MERGE_ADD);
    // 200 units at 40 degrees above the x axis from (220, 20).
    f.Press(f.At(220, 20), Qt::ControlModifier);
    f.Move(f.At(373, 149), Qt::ControlModifier | Qt::ShiftModifier);
    f.Release(f.At(373, 149), Qt::ControlModifier | Qt::ShiftModifier);
    // The diagonal keeps its length: 200.12 * sin 45 = 141.51, rounded 142.
    EXPECT_EQ(Dump(f.Glyph()), std::string(kSquare) + " M(220,20) L(362,20) L(362,162) L(220,162)");
}

TEST(ShapePens, AFlatBoxShowsALineAndIsStillCommitted)
{
    PenFixture f;
    f.Use<CRectanglePen>(MERGE_ADD);
    const CGdiBitmap& before = [&]() -> const CGdiBitmap& {
        f.canvas->InvalidateAll();
        f.canvas->UpdateWindow();
        return f.canvas->Surface();
    }();
    const uint32_t background = before.Pixel(300, 300 - 40);
    f.Press(f.At(250, 40), Qt::ControlModifier);
    f.Move(f.At(350, 40), Qt::ControlModifier);
    f.canvas->InvalidateAll();
    f.canvas->UpdateWindow();
    // The band is a line along y = 40, not a rectangle around it.
    EXPECT_NE(PixelAfterSaving(f, "pen_flat_band", {300, 300 - 40}), background);
    EXPECT_EQ(f.canvas->Surface().Pixel(300, 300 - 42), background);
    f.Release(f.At(350, 40), Qt::ControlModifier);
    // Its repeated corners fall away: a contour there and back.
    EXPECT_EQ(Dump(f.Glyph()), std::string(kSquare) + " M(250,40) L(350,40)");
    EXPECT_EQ(f.Changed(), 1);
}

TEST(ShapePens, AClickChangesNothingAndTheBandLeavesNoTrace)
{
    PenFixture f;
    f.Use<CEllipsePen>(MERGE_ADD);
    f.canvas->InvalidateAll();
    f.canvas->UpdateWindow();
    std::vector<uint32_t> before;
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 400; x += 3) before.push_back(f.canvas->Surface().Pixel(x, y));
    // Out and back to the start: the band drawn and erased on the window.
    f.Draw({f.At(250, 20), f.At(330, 90), f.At(290, 50), f.At(250, 20)}, Qt::ControlModifier);
    std::vector<uint32_t> after;
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 400; x += 3) after.push_back(f.canvas->Surface().Pixel(x, y));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Dump(f.Glyph()), kSquare);
    EXPECT_EQ(f.Changing(), 0);
    EXPECT_EQ(f.Changed(), 0);
}

TEST(ShapePens, PointsSnapToTheOutlineUnlessControlIsHeld)
{
    PenFixture f;
    f.Use<CRectanglePen>(MERGE_ADD);
    // Two units off the square's corner (200, 200): snapped onto it.
    f.Draw({f.At(202, 202), f.At(300, 260)});
    EXPECT_EQ(Dump(f.Glyph()), std::string(kSquare) + " M(200,200) L(300,200) L(300,260) L(200,260)");
    PenFixture g;
    g.Use<CRectanglePen>(MERGE_ADD);
    g.Draw({g.At(202, 202), g.At(300, 260)}, Qt::ControlModifier);
    EXPECT_EQ(Dump(g.Glyph()), std::string(kSquare) + " M(202,202) L(300,202) L(300,260) L(202,260)");
}

}  // namespace
}  // namespace morvane
