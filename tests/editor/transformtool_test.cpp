// The transform tool on a real canvas, driven by mouse events: the frame
// it shows, drags that transform the glyph at the release, one undo step
// over several transforms, Cancel, and a pivot drag that changes nothing.

#include "editor/tools/transformtool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "editor_helpers.h"
#include "model/glyph_helpers.h"

namespace morvane {
namespace {

using testing::Nodes;
using testing::NodeValue;
using testing::Pos;

// A frame that does what the glyph window does with the tool's undo step:
// keeps the glyph when the change begins, and at undo-last puts it back and
// ends the tool by leaving the glyph. It logs into the main frame's record.
class UndoingFrame : public test::RecordingFrame {
public:
    CEditCanvas* canvas = nullptr;
    std::unique_ptr<CGlyph> kept;

    void OnGlyphChanging(int32_t glyphIndex, int32_t tag) override
    {
        RecordingFrame::OnGlyphChanging(glyphIndex, tag);
        kept = CGlyph::ConstructCopy(canvas->Glyph());
    }
    void OnUndoLastChange() override
    {
        RecordingFrame::OnUndoLastChange();
        if (!kept) return;
        canvas->Glyph()->AssignGlyph(kept.get());
        if (CGlyphTool* tool = canvas->Tool()) tool->OnGlyphLeaving(canvas->GlyphIndex());
    }
};

// The fixture's square (100, 100)-(300, 300) lies at view x 70..170, y
// 100..200: corner handles at (63, 93), (177, 93), (177, 207), (63, 207),
// the slant handle at (120, 93), the rotate handle at (177, 150), the pivot
// at (120, 150).
class TransformTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.canvas = f.canvas.get();
        frame.log = &main;
        f.canvas->SetFrame(&frame);
        f.canvas->SetMainFrame(&main);
    }
    CTransformTool* Start()
    {
        f.canvas->InstallTool(std::make_unique<CTransformTool>(f.canvas.get(), nullptr));
        return dynamic_cast<CTransformTool*>(f.canvas->Tool());
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* w = f.canvas.get();
        QTest::mousePress(w, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(w, (from + to) / 2);
        // The last step with the modifiers held.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, modifiers, to);
    }
    std::vector<ShortPoint> Corners(int32_t master = 0)
    {
        std::vector<ShortPoint> out;
        for (int32_t i = 0; i < f.Glyph()->NodeCount(); ++i)
            out.push_back(Pos(*f.Glyph(), i, master));
        return out;
    }

    // The main frame and the frame outlive the canvas.
    test::RecordingMainFrame main;
    UndoingFrame frame;
    test::CanvasFixture f;
};

TEST_F(TransformTool, ShowsItsFrameAndPanelAndGivesTheCanvasBackOnOK)
{
    CTransformTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->WholeGlyph());
    const TransformPoints expected{IntPoint(63, 93),   IntPoint(177, 93),  IntPoint(177, 207), IntPoint(63, 207),
                                   IntPoint(120, 93),  IntPoint(177, 150), IntPoint(120, 150)};
    EXPECT_EQ(tool->Handles(), expected);
    EXPECT_EQ(tool->Points()[6], IntPoint(200, 200));
    EXPECT_EQ(frame.openPanels, 1);
    EXPECT_EQ(main.LastPrompt(), static_cast<uintptr_t>(IDS_PROMPT_TRANSFORM));
    // The frame paints with the glyph: the pivot's mark changes its pixels.
    auto pivotBlock = [&](const CGdiBitmap& surface) {
        std::vector<COLORREF> pixels;
        for (int32_t y = 147; y <= 153; ++y)
            for (int32_t x = 117; x <= 123; ++x)
                pixels.push_back(surface.GetPixelColor(x, y));
        return pixels;
    };
    const std::vector<COLORREF> withFrame = pivotBlock(f.Paint());
    QTest::keyClick(f.canvas.get(), Qt::Key_Return);
    EXPECT_EQ(f.canvas->Tool(), nullptr);
    EXPECT_EQ(frame.openPanels, 0);
    f.RunPosted();
    EXPECT_EQ(main.Count(WM_TOOLFINISHED), 1);
    EXPECT_EQ(main.Count(WM_GLYPHCHANGING), 0);
    EXPECT_NE(pivotBlock(f.Paint()), withFrame) << "the pivot's mark is gone";
}

TEST_F(TransformTool, SeveralTransformsAreOneUndoStepAndCancelTakesThemAllBack)
{
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    CTransformTool* tool = Start();
    // The bottom-right handle, 214 units from corner 0 on each axis, 214
    // units right: x doubles about x = 100.
    Drag(QPoint(177, 207), QPoint(284, 207));
    EXPECT_EQ(Corners(), (std::vector<ShortPoint>{ShortPoint(100, 100), ShortPoint(500, 100), ShortPoint(500, 300),
                                                  ShortPoint(100, 300)}));
    EXPECT_EQ(tool->Points()[6], IntPoint(300, 200)) << "a new pivot at the box's centre";
    // Then the whole frame moved 20 pixels up: 40 units.
    Drag(QPoint(100, 170), QPoint(100, 150));
    EXPECT_EQ(Pos(*f.Glyph(), 0), ShortPoint(100, 140));
    EXPECT_EQ(Pos(*f.Glyph(), 0, 1), ShortPoint(110, 100)) << "master 1 stays";
    EXPECT_EQ(main.Count(WM_GLYPHCHANGING), 1);
    for (const test::Message& m : main.messages) {
        if (m.message == WM_GLYPHCHANGED)
            ADD_FAILURE() << "changed before changing";
        if (m.message == WM_GLYPHCHANGING) {
            EXPECT_EQ(m.lParam, TRANSFORM_CHANGE_TAG);
            break;
        }
    }
    EXPECT_EQ(main.Count(WM_GLYPHCHANGED), 2);
    EXPECT_TRUE(tool->Changed());

    QTest::keyClick(f.canvas.get(), Qt::Key_Escape);
    EXPECT_EQ(main.Count(WM_UNDOLASTCHANGE), 1);
    EXPECT_EQ(f.canvas->Tool(), nullptr) << "leaving the glyph ended the tool";
    EXPECT_EQ(Nodes(*f.Glyph()), before);
    EXPECT_EQ(frame.openPanels, 0);
}

TEST_F(TransformTool, CancelWithoutATransformOnlyEndsTheTool)
{
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    Start();
    // A press beside the frame does nothing.
    Drag(QPoint(300, 250), QPoint(320, 260));
    QTest::keyClick(f.canvas.get(), Qt::Key_Escape);
    EXPECT_EQ(f.canvas->Tool(), nullptr);
    EXPECT_EQ(main.Count(WM_UNDOLASTCHANGE), 0);
    EXPECT_EQ(main.Count(WM_GLYPHCHANGING), 0);
    EXPECT_EQ(Nodes(*f.Glyph()), before);
}

TEST_F(TransformTool, APivotDragRecordsNothingAndRotationTurnsAboutTheNewPivot)
{
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    CTransformTool* tool = Start();
    // The pivot to the bottom-left corner (100, 100).
    Drag(QPoint(120, 150), QPoint(70, 200));
    EXPECT_EQ(tool->Points()[6], IntPoint(100, 100));
    EXPECT_EQ(tool->Handles()[6], IntPoint(70, 200));
    EXPECT_EQ(main.Count(WM_GLYPHCHANGING), 0);
    EXPECT_EQ(main.Count(WM_GLYPHCHANGED), 0);
    EXPECT_EQ(Nodes(*f.Glyph()), before);
    // The rotate handle, (200, 100) from the pivot, dragged to (-100, 200)
    // from it: a quarter turn counter-clockwise about (100, 100).
    Drag(QPoint(177, 150), QPoint(20, 100));
    EXPECT_EQ(Corners(), (std::vector<ShortPoint>{ShortPoint(100, 100), ShortPoint(100, 300), ShortPoint(-100, 300),
                                                  ShortPoint(-100, 100)}));
    EXPECT_EQ(tool->Points()[6], IntPoint(100, 100)) << "the pivot is kept";
    EXPECT_EQ(main.Count(WM_GLYPHCHANGING), 1);
}

TEST_F(TransformTool, ShiftMirrorsAcrossTheAnchorAndSlantLeans)
{
    CTransformTool* tool = Start();
    // The top-right handle (314, 314) across its anchor (100, 100) to x = -8
    // with SHIFT: x about -0.5 and y 1 become -1 and 1.
    Drag(QPoint(177, 93), QPoint(16, 93), Qt::ShiftModifier);
    EXPECT_EQ(Corners(), (std::vector<ShortPoint>{ShortPoint(100, 100), ShortPoint(-100, 100), ShortPoint(-100, 300),
                                                  ShortPoint(100, 300)}));
    // The slant handle at (0, 300) + 7 pixels up; the reference is (0, 200).
    // Pulled to (100, 414): 100 across per 214 up, the top half leans right
    // and the bottom half left by 100 x 100 / 214 = 47.
    const std::vector<ShortPoint> before = Corners();
    ASSERT_EQ(tool->Handles()[4], IntPoint(20, 93));
    Drag(QPoint(20, 93), QPoint(70, 43));
    const std::vector<ShortPoint> after = Corners();
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], ShortPoint(static_cast<int16_t>(before[i].x + (before[i].y > 200 ? 47 : -47)), before[i].y))
            << i;
}

TEST_F(TransformTool, OnlyTheSelectionOfTheCurrentMasterMoves)
{
    // Nodes 1 and 2 (the right side) selected: the frame is that side.
    f.Glyph()->NodeAt(1)->header |= NODE_SELECTED;
    f.Glyph()->NodeAt(2)->header |= NODE_SELECTED;
    CTransformTool* tool = Start();
    EXPECT_FALSE(tool->WholeGlyph());
    EXPECT_EQ(tool->Points()[0], IntPoint(300, 300));
    // Inside the frame (x 163..177) and 20 pixels right: 40 units.
    Drag(QPoint(166, 130), QPoint(186, 130));
    EXPECT_EQ(Corners(), (std::vector<ShortPoint>{ShortPoint(100, 100), ShortPoint(340, 100), ShortPoint(340, 300),
                                                  ShortPoint(100, 300)}));
    EXPECT_EQ(Corners(1), (std::vector<ShortPoint>{ShortPoint(110, 100), ShortPoint(310, 100), ShortPoint(310, 300),
                                                   ShortPoint(110, 300)}));
}

}  // namespace
}  // namespace morvane
