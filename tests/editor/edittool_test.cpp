// The Edit tool through real mouse events on the canvas: node and selection
// drags with their undo tags and status values, SHIFT on 15-degree rays, the
// CTRL and SHIFT click variants, the right button during a drag and on each
// kind of object, the double click; and, in the glyph window, the popups'
// items and commands and the glyph commands with Undo.
#include "editor/tools/edittool.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands/glyphclipboard.h"
#include "editor/tools/rubberband.h"
#include "editor/window/glyphview.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "model/font_helpers.h"
#include "model/glyph_helpers.h"
#include "model/memory_profile.h"
#include "platform/commands.h"
#include "platform/modal.h"
#include "shell/messages.h"

#include "glyphview_fixture.h"

#include "editor_helpers.h"

namespace morvane {
namespace {

using testing::NodeValue;
using testing::Nodes;
using testing::Pos;

// The frame side, with the transform request counted too.
class Frame : public test::RecordingFrame {
public:
    std::vector<std::pair<int32_t, int32_t>> objects;
    int transforms = 0;
    void OnObjectSelected(int32_t kind, int32_t index) override { objects.emplace_back(kind, index); }
    void StartTransform() override { ++transforms; }
};

// Sub-tools that only say they were started.
class MarkerTool : public CGlyphTool {
public:
    MarkerTool(CEditCanvas* canvas, CGlyphTool* previous, std::string what)
        : CGlyphTool(canvas, previous), name(std::move(what))
    {
    }
    std::string name;
};

// The square (100, 100)..(300, 300) of the canvas fixture (two masters) with
// the Edit tool; 0.5 pixels per unit, y up, the origin at (20, 250).
struct EditFixture : test::CanvasFixture {
    Frame editFrame;

    EditFixture()
    {
        // The frame's messages go into mainFrame's log, which is where Tags and the
        // WM_GLYPHCHANGED counts look.
        editFrame.log = &mainFrame;
        canvas->SetFrame(&editFrame);
        canvas->InstallTool(std::make_unique<CEditTool>(canvas.get()));
        // Installing a tool reports the glyph as the selected object, so the list is emptied for
        // the tests to see only what their own clicks add.
        editFrame.objects.clear();
        // The sub-tool factories sit in one table shared by the tests here. It is reset first,
        // then filled with markers, so a click that starts a sub-tool leaves a MarkerTool whose
        // name tells which factory ran; the destructor resets it again, or the markers would leak
        // into later tests.
        EditToolSubTools() = EditSubTools{};
        auto marker = [](const char* what) {
            return [what](CEditCanvas* c, CGlyphTool* previous, int32_t) -> std::unique_ptr<CGlyphTool> {
                return std::make_unique<MarkerTool>(c, previous, what);
            };
        };
        EditToolSubTools().sidebearing = marker("sidebearing");
        EditToolSubTools().baseline = marker("baseline");
        EditToolSubTools().composite = marker("composite");
        // This factory takes a uint32_t and a point in place of the single int32_t, so it cannot
        // come from marker.
        EditToolSubTools().probe = [](CEditCanvas* c, CGlyphTool* previous, uint32_t, IntPoint) {
            return std::make_unique<MarkerTool>(c, previous, "probe");
        };
    }
    ~EditFixture() { EditToolSubTools() = EditSubTools{}; }
    // Null as soon as a sub-tool is current, so tests that start one ask Current instead of
    // calling through this.
    CEditTool* Tool() const { return dynamic_cast<CEditTool*>(canvas->Tool()); }
    std::string Current() const
    {
        if (auto* marker = dynamic_cast<MarkerTool*>(canvas->Tool())) return marker->name;
        if (dynamic_cast<CSelectTool*>(canvas->Tool())) return "select";
        if (Tool()) return "edit";
        return "none";
    }
    QPoint At(int16_t x, int16_t y) const
    {
        const IntPoint p = View(ShortPoint(x, y));
        return QPoint(p.x, p.y);
    }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(canvas.get(), b, m, p);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, m, p);
    }
    // The tags of the undo states asked for, in order.
    std::vector<intptr_t> Tags() const
    {
        std::vector<intptr_t> tags;
        for (const test::Message& m : mainFrame.messages)
            if (m.message == WM_GLYPHCHANGING) tags.push_back(m.lParam);
        return tags;
    }
    // A drag with the modifiers held all through it.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Press(from, m);
        // The move is built by hand because QTest::mouseMove takes no modifiers, and SHIFT has to
        // be held during the move as well as at the press and release.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, m);
        QCoreApplication::sendEvent(canvas.get(), &move);
        Release(to, m);
    }
};

TEST(EditTool, DraggingANodeMovesItAndRecordsTagTwoShowingItsPosition)
{
    EditFixture f;
    EXPECT_EQ(f.Tool()->GetPromptId(), IDS_PROMPT_EDIT);
    EXPECT_EQ(f.Tool()->CursorId(), IDC_EDIT_TOOL);
    f.Press(f.At(100, 100));
    ASSERT_TRUE(f.Tool()->IsDragging());
    EXPECT_TRUE(f.canvas->ViewFlags() & VIEW_NO_LINKS);
    // (160, 120) is view (100, 190), 30 pixels right and 10 up from the press at (70, 200). The
    // coordinates are even, so at half a pixel per unit they come back with no rounding.
    QTest::mouseMove(f.canvas.get(), f.At(160, 120));
    int32_t x = 0, y = 0;
    std::string tx, ty;
    EXPECT_EQ(f.Tool()->GetStatusValues(x, y, tx, ty), STATUS_X_VALID | STATUS_Y_VALID);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 120);
    f.Release(f.At(160, 120));
    EXPECT_FALSE(f.Tool()->IsDragging());
    EXPECT_FALSE(f.canvas->ViewFlags() & VIEW_NO_LINKS);
    EXPECT_EQ(Pos(*f.Glyph(), 0, 0), ShortPoint(160, 120));
    EXPECT_EQ(Pos(*f.Glyph(), 0, 1), ShortPoint(110, 100));  // the other master stays
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_DRAG_POINT});
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 1);
    EXPECT_EQ(f.Tool()->GetStatusValues(x, y, tx, ty), 0u);
}

// What the glyph window would be told, kept with no window at all; the
// undo states go to the font's undo ring, where the glyph window puts them.
class UndoRecorder : public IEditCanvasFrame {
public:
    explicit UndoRecorder(CFontObject& font) : m_font(font) {}
    std::vector<std::pair<int32_t, int32_t>> changing;  // (glyph, tag)
    std::vector<int32_t> changed;
    std::vector<uint32_t> prompts;
    int statusUpdates = 0;
    int undone = 0;

    void OnGlyphChanging(int32_t glyphIndex, int32_t tag) override
    {
        changing.emplace_back(glyphIndex, tag);
        // The state is pushed as the change is announced, before a point moves, so the ring holds
        // the glyph unedited; after the edit it would be too late.
        m_font.undoRing.Push(m_font.GlyphAt(glyphIndex), glyphIndex, tag);
    }
    void OnGlyphChanged(int32_t glyphIndex, intptr_t) override { changed.push_back(glyphIndex); }
    void OnUndoLastChange() override { ++undone; }
    void ShowToolPrompt(uint32_t promptId) override { prompts.push_back(promptId); }
    void OnUpdateStatus() override { ++statusUpdates; }

private:
    CFontObject& m_font;
};

TEST(EditTool, DragsANodeOfATwoMasterGlyphWithNoWindowShown)
{
    CGdiResourceSet resources;
    // The inner block destroys canvas, frame and font while the global still points at resources;
    // it is cleared only after they are gone.
    g_GdiResources = &resources;
    {
        CFontObject font{0};
        auto square = std::make_unique<CGlyph>(2);
        testing::AddSquare(*square, 100, 100, 200);  // master 1 lies 10 units right
        const int32_t index = font.AddGlyph(std::move(square), 0);
        UndoRecorder frame(font);
        CGlyphCanvas canvas(&frame, nullptr);
        canvas.resize(400, 300);
        canvas.BindGlyph(&font, index);
        canvas.Mapping() = CViewMapping{20, 250, 0.5, -0.5};
        canvas.SetViewFlags(VIEW_NODES);
        canvas.Context().masterIndex = 1;
        canvas.InstallTool(std::make_unique<CEditTool>(&canvas));
        ASSERT_FALSE(canvas.isVisible());
        EXPECT_EQ(frame.prompts, std::vector<uint32_t>{IDS_PROMPT_EDIT});

        CGlyph& glyph = *font.GlyphAt(index);
        const std::vector<NodeValue> before = Nodes(glyph);
        // button is the one that caused the event, held those down after it: a move has no button
        // but the left held, a release has the left button and nothing held. sendEvent delivers at
        // once and needs no visible widget.
        auto send = [&](QEvent::Type type, ShortPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
            const QPointF at(canvas.Mapping().XToView(p.x), canvas.Mapping().YToView(p.y));
            QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(&canvas, &event);
        };
        // Node 0 of master 1, (110, 100), 40 units right and 60 up.
        send(QEvent::MouseButtonPress, ShortPoint(110, 100), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, ShortPoint(130, 130), Qt::NoButton, Qt::LeftButton);
        // Two moves belong to one drag: (110, 100) ends at (150, 160), yet the frame hears one
        // change announced and one finished.
        send(QEvent::MouseMove, ShortPoint(150, 160), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, ShortPoint(150, 160), Qt::LeftButton, Qt::NoButton);

        std::vector<NodeValue> expected = before;
        expected[0].points[1] = ShortPoint(150, 160);  // point 0, master 1
        EXPECT_EQ(Nodes(glyph), expected) << "only that point of that master moved";
        EXPECT_EQ(Pos(glyph, 0, 0), ShortPoint(100, 100));
        EXPECT_EQ(frame.changing, (std::vector<std::pair<int32_t, int32_t>>{{index, EDIT_TAG_DRAG_POINT}}));
        EXPECT_EQ(frame.changed, std::vector<int32_t>{index});
        EXPECT_EQ(frame.undone, 0);
        EXPECT_GT(frame.statusUpdates, 0);
        // The undo state is the glyph as it was before the drag.
        std::unique_ptr<CGlyph> undone = font.undoRing.Undo(&glyph, index, 1);
        ASSERT_NE(undone, nullptr);
        EXPECT_EQ(Nodes(*undone), before);
        EXPECT_FALSE(canvas.isVisible());
    }
    g_GdiResources = nullptr;
}

TEST(EditTool, DraggingTheSelectionMovesEverySelectedNodeAndShowsTheDistance)
{
    EditFixture f;
    // With all nodes selected the press hits a selected node, and that turns the drag into one of
    // the whole selection rather than of node 1.
    f.Glyph()->SelectAllNodes();
    f.Press(f.At(300, 100));
    ASSERT_TRUE(f.Tool()->MovingSelection());
    // From (300, 100) to (340, 80) is 40 right and 20 down, so node 0 goes from (100, 100) to
    // (140, 80). The status values are texts here, as they give a distance and not a position.
    QTest::mouseMove(f.canvas.get(), f.At(340, 80));
    int32_t x = 0, y = 0;
    std::string tx, ty;
    EXPECT_EQ(f.Tool()->GetStatusValues(x, y, tx, ty), STATUS_X_TEXT | STATUS_Y_TEXT);
    EXPECT_EQ(tx, "DX: 40");
    EXPECT_EQ(ty, "DY: -20");
    f.Release(f.At(340, 80));
    EXPECT_EQ(Pos(*f.Glyph(), 0), ShortPoint(140, 80));
    EXPECT_EQ(Pos(*f.Glyph(), 2), ShortPoint(340, 280));
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_DRAG_SELECTION});
}

// With SHIFT the pointer's offset from the start keeps its length and is turned to the nearest
// multiple of 15 degrees. For (170, 290) the offset (70, 190) is 202.5 long; at 15 degrees from
// the vertical that gives (52.4, 195.6), so (152, 296). For (300, 200) the length 223.6 at 60
// degrees gives (193.6, 111.8), so (294, 212). Near the start the smaller offset is dropped
// instead, as 10 is in (20, 10).
TEST(EditTool, ShiftKeepsTheDragOnFifteenDegreeRaysWithItsSnaps)
{
    // 3 pixels are 6 units at 0.5 pixels per unit: back onto the start within
    // 6 units, onto the horizontal or vertical within 30.
    struct Case {
        ShortPoint to;
        ShortPoint expected;
    };
    const std::vector<Case> cases = {
        {ShortPoint(170, 290), ShortPoint(152, 296)},  // 20 degrees from the vertical: 15
        {ShortPoint(300, 200), ShortPoint(294, 212)},  // 63 degrees: 60
        {ShortPoint(120, 110), ShortPoint(120, 100)},  // within 30: horizontal
        {ShortPoint(110, 124), ShortPoint(100, 124)},  // within 30: vertical
        {ShortPoint(104, 102), ShortPoint(100, 100)},  // within 6: the start
    };
    for (const Case& c : cases) {
        // A fresh glyph for each case, as the drags all start from node 0 at (100, 100).
        EditFixture f;
        f.Drag(f.At(100, 100), f.At(c.to.x, c.to.y), Qt::ShiftModifier);
        EXPECT_EQ(Pos(*f.Glyph(), 0), c.expected) << c.to.x << "," << c.to.y;
    }
}

TEST(EditTool, CtrlClickOnANodeOnlyReportsIt)
{
    EditFixture f;
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    f.Press(f.At(300, 300), Qt::ControlModifier);
    EXPECT_FALSE(f.Tool()->IsDragging());
    f.Release(f.At(300, 300), Qt::ControlModifier);
    // Exactly one report: the press adds node 2 and the release nothing. No undo state is asked
    // for, as the glyph stays as it was.
    EXPECT_EQ(f.editFrame.objects, (std::vector<std::pair<int32_t, int32_t>>{{EDIT_HIT_NODE, 2}}));
    EXPECT_TRUE(f.Tags().empty());
    EXPECT_EQ(Nodes(*f.Glyph()), before);
}

TEST(EditTool, ShiftClickOnAStraightSegmentMakesACurveAndDragsIt)
{
    EditFixture f;
    // (200, 100) is the middle of the lower side, which belongs to node 1, its end. The press
    // alone converts it and already starts a drag.
    f.Press(f.At(200, 100), Qt::ShiftModifier);
    EXPECT_EQ(f.Glyph()->NodeAt(1)->Type(), NODE_CURVE);
    EXPECT_TRUE(f.Tool()->IsDragging());
    // SHIFT is no longer held for the move, so the pull straight down is not bound to the rays.
    QMouseEvent move(QEvent::MouseMove, QPointF(f.At(200, 40)), f.canvas->mapToGlobal(QPointF(f.At(200, 40))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.canvas.get(), &move);
    f.Release(f.At(200, 40));
    // The conversion and the drag are separate undo states: one undo takes back the bend, a second
    // the curve.
    EXPECT_EQ(f.Tags(), (std::vector<intptr_t>{EDIT_TAG_LINE_TO_CURVE, EDIT_TAG_DRAG_POINT}));
    // The curve bends down toward the pointer; its ends stay.
    const OutlineNode* curve = f.Glyph()->NodeAt(1);
    EXPECT_EQ(curve->Point(0, 0, 2), ShortPoint(300, 100));
    EXPECT_LT(curve->Point(1, 0, 2).y, 100);
    EXPECT_LT(curve->Point(2, 0, 2).y, 100);
}

TEST(EditTool, ShiftClickOnANodeWithConnectionsShownCyclesItsConnection)
{
    EditFixture f;
    // SHIFT on a node cycles its connection while connections are shown, so the flag is set before
    // the press.
    f.canvas->SetViewFlags(VIEW_NODES | VIEW_CONNECTIONS);
    LineToCurve(*f.Glyph(), f.canvas->Context(), 2);  // a curve into the corner at (300, 300)
    const uint16_t before = f.Glyph()->NodeAt(2)->Connection();
    f.Press(f.At(300, 300), Qt::ShiftModifier);
    f.Release(f.At(300, 300), Qt::ShiftModifier);
    EXPECT_NE(f.Glyph()->NodeAt(2)->Connection(), before);
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_CONNECTION});
    EXPECT_FALSE(f.Tool()->IsDragging());
}

TEST(EditTool, AClickOnNothingStartsTheMarqueeAndOnTheMetricCrossingTheSideBearingTool)
{
    EditFixture f;
    f.Press(f.At(700, 700));
    EXPECT_EQ(f.Current(), "select");
    f.Release(f.At(700, 700));

    EditFixture g;
    g.Glyph()->SetAdvance(0, ShortPoint(600, 0));
    // (0, 0) lies on both the baseline and the left metric line, and the side bearing tool wins
    // there; (450, 0), between the origin and the advance of 600, lies on the baseline alone.
    g.Press(g.At(0, 0));
    EXPECT_EQ(g.Current(), "sidebearing");
    EXPECT_TRUE(g.Tags().empty());  // recorded by the tool once its line moves

    EditFixture h;
    h.Glyph()->SetAdvance(0, ShortPoint(600, 0));
    h.Press(h.At(450, 0));
    EXPECT_EQ(h.Current(), "baseline");
}

TEST(EditTool, TheRightButtonDuringADragDeletesTheDraggedNodeAndTheUndoStateHasIt)
{
    EditFixture f;
    f.Press(f.At(300, 300));
    QTest::mouseMove(f.canvas.get(), f.At(320, 320));
    // The drag has already recorded the glyph as it was, so the deletion asks for no second state,
    // and one undo brings the node back in its old place.
    QTest::mousePress(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(320, 320));
    EXPECT_FALSE(f.Tool()->IsDragging());
    EXPECT_EQ(f.Glyph()->NodeCount(), 3);
    EXPECT_EQ(f.Tags(), std::vector<intptr_t>{EDIT_TAG_DRAG_POINT});
    EXPECT_EQ(f.mainFrame.Count(WM_GLYPHCHANGED), 1);
    EXPECT_TRUE(f.editFrame.menus.empty());
    QTest::mouseRelease(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(320, 320));
    f.Release(f.At(320, 320));
}

TEST(EditTool, TheRightButtonOpensThePopupOfTheObjectUnderThePointer)
{
    EditFixture f;
    CGlyph& glyph = *f.Glyph();
    // Node 0 is selected and node 2 is not, which makes the same kind of click open the
    // selection's popup on one and the node's on the other.
    glyph.NodeAt(0)->header |= NODE_SELECTED;
    const HintPair guide(200, 0);
    f.font.fontGuides = std::make_unique<CGuideSet>(2);
    // One position for each of the two masters, which together make the one guide appended.
    const HintPair guides[2] = {guide, guide};
    f.font.fontGuides->Guides(HINT_AXIS_V).Append(guides, 1);  // x 200
    f.canvas->SetViewFlags(VIEW_NODES | VIEW_GUIDES);
    struct Case {
        ShortPoint at;
        int32_t kind;
        int32_t submenu;
    };
    const std::vector<Case> cases = {
        {ShortPoint(300, 300), EDIT_HIT_NODE, 2},
        {ShortPoint(100, 100), EDIT_HIT_SELECTION, 4},
        {ShortPoint(200, 500), EDIT_HIT_V_FONT_GUIDE, 5},
    };
    for (const Case& c : cases) {
        f.editFrame.menus.clear();
        QTest::mousePress(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(c.at.x, c.at.y));
        QTest::mouseRelease(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(c.at.x, c.at.y));
        ASSERT_EQ(f.editFrame.menus.size(), 1u) << c.kind;
        EXPECT_EQ(f.editFrame.menus[0].submenu, c.submenu);
        EXPECT_EQ(f.editFrame.menus[0].menuId, kEditPopupMenu);
        EXPECT_EQ(f.Tool()->HitKind(), c.kind);
        // PopupKind must still name the object after the popup has closed; HitKind is read while
        // it is open.
        f.Tool()->OnPopupClosed();
        EXPECT_EQ(f.Tool()->PopupKind(), c.kind);
    }
    // Inside an unselected segment: the probe, no popup.
    f.editFrame.menus.clear();
    QTest::mousePress(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(300, 200));
    EXPECT_EQ(f.Current(), "probe");
    EXPECT_TRUE(f.editFrame.menus.empty());
}

TEST(EditTool, ARightClickOnAComponentShowsNoPopupAndOnNothingTheFramesMenu)
{
    EditFixture f;
    auto other = std::make_unique<CGlyph>(2);
    testing::AddSquare(*other, 0, 0, 50);
    const int32_t part = f.font.AddGlyph(std::move(other), 0);
    CGlyphComponent component;
    component.glyphIndex = part;
    // The same offset in each master puts the part's square at (500, 500)..(550, 550), so (525,
    // 500) is the middle of its lower side.
    for (auto& offset : component.offsets) offset = ShortPoint(500, 500);
    f.Glyph()->EnsureComponents().AppendValue(component);
    QTest::mousePress(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(525, 500));
    EXPECT_TRUE(f.editFrame.menus.empty());
    EXPECT_EQ(f.Current(), "edit");
    QTest::mousePress(f.canvas.get(), Qt::RightButton, Qt::NoModifier, f.At(800, 800));
    // The count covers both clicks, so the one on the component added nothing.
    ASSERT_EQ(f.editFrame.menus.size(), 1u);
    EXPECT_EQ(f.editFrame.menus[0].menuId, -1);  // the frame's own menu
}

TEST(EditTool, DoubleClickSelectsTheContourAndOnTheSelectionStartsTheTransform)
{
    EditFixture f;
    QTest::mouseDClick(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, f.At(300, 300));
    EXPECT_EQ(f.Glyph()->CountSelectedNodes(), 4);
    EXPECT_EQ(f.editFrame.transforms, 0);
    // The first double click has selected the contour, so the same place now counts as selection:
    // the second starts the transform instead.
    QTest::mouseDClick(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, f.At(300, 300));
    EXPECT_EQ(f.editFrame.transforms, 1);
    // Nothing hit: nothing.
    QTest::mouseDClick(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, f.At(700, 700));
    EXPECT_EQ(f.editFrame.transforms, 1);
}

// --- In the glyph window -----------------------------------------------------------

class EditWindow : public test::GlyphViewFixture {
protected:
    EditWindow() : GlyphViewFixture({"O"}) {}
    void SetUp() override
    {
        GlyphViewFixture::SetUp();
        // Make has to come before the first use of view; processEvents then delivers what was
        // posted, before a test reads the mapping.
        Make();
        view->OpenGlyph(0);
        QCoreApplication::processEvents();
    }
    QPoint At(int16_t x, int16_t y) const
    {
        return QPoint(Canvas().Mapping().XToView(x), Canvas().Mapping().YToView(y));
    }
    void RightClick(QPoint p)
    {
        QTest::mousePress(&Canvas(), Qt::RightButton, Qt::NoModifier, p);
        QTest::mouseRelease(&Canvas(), Qt::RightButton, Qt::NoModifier, p);
    }
    // Fetched from the view on each call, so no reference is held across an undo or redo.
    CGlyph& Glyph() const { return *view->Glyph(); }
};

TEST_F(EditWindow, TheEditToolIsTheWindowsToolAndADragUndoesAndRedoes)
{
    ASSERT_NE(dynamic_cast<CEditTool*>(view->Canvas()->Tool()), nullptr);
    const QPoint from = At(600, 500);
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&Canvas(), from + QPoint(20, 10));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 10));
    // The window has its own scale, so the target is read back rather than computed, and compared
    // again after the redo.
    const ShortPoint moved = Pos(Glyph(), 2);
    EXPECT_NE(moved, ShortPoint(600, 500));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pos(Glyph(), 2), ShortPoint(600, 500));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Pos(Glyph(), 2), moved);
}

TEST_F(EditWindow, PopupItemsShowTheirStateAndTheChosenCommandActsOnTheClickedNode)
{
    CScriptedModalUi ui;
    // Queued answers: the next popup to run returns this command as if the user had chosen it.
    ui.popups.push_back(ID_EDIT_MAKE_NODE_FIRST);
    RightClick(At(600, 500));  // node 2
    EXPECT_EQ(ui.popupsRun, 1);
    // Node 2 is now the contour's start, so position 0 reads (600, 500); the undo brings (100, 0)
    // back there.
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(600, 500));
    EXPECT_EQ(hub.tags, std::vector<intptr_t>{EDIT_TAG_POPUP});
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));

    // Make Node First is disabled on the contour's first node: the router
    // refuses the choice.
    ui.popups.push_back(ID_EDIT_MAKE_NODE_FIRST);
    RightClick(At(100, 0));
    EXPECT_EQ(Pos(Glyph(), 0), ShortPoint(100, 0));
    // Still the one tag from the first choice: neither the undo nor the refused command added
    // another.
    EXPECT_EQ(hub.tags.size(), 1u);

    // Select Contour: no undo state.
    ui.popups.push_back(ID_EDIT_SELECT_CONTOUR);
    RightClick(At(600, 0));
    EXPECT_EQ(Glyph().CountSelectedNodes(), 4);
    EXPECT_EQ(hub.tags.size(), 1u);
}

TEST_F(EditWindow, GlyphCommandsRunFromTheWindowAndCopyPasteUndoes)
{
    EXPECT_FALSE(view->Commands().Query(57634).Enabled());  // nothing selected
    Key(Qt::Key_A, Qt::AltModifier);                         // Select All
    EXPECT_EQ(Glyph().CountSelectedNodes(), 4);
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(CanPasteSelection());
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Glyph().NodeCount(), 8);
    // Copies are appended after the four old nodes, and node 4 is node 0, (100, 0), moved by (50,
    // 50).
    EXPECT_EQ(Pos(Glyph(), 4), ShortPoint(150, 50));
    EXPECT_EQ(hub.tags.back(), GLYPH_TAG_PASTE);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Glyph().NodeCount(), 4);
    // Remove Hints without hints is disabled; Remove Overlap on the two
    // overlapping squares merges them.
    EXPECT_FALSE(view->Commands().Query(32885).Enabled());
    Key(Qt::Key_Y, Qt::ControlModifier);
    // The redo has put the copy back first. The union of (100, 0)..(600, 500) and (150, 50)..(650,
    // 550) has 8 corners, the same number as the two squares, so the node count cannot show the
    // merge; the tag does.
    Key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(Glyph().NodeCount(), 8);
    EXPECT_EQ(hub.tags.back(), GLYPH_TAG_OUTLINE);
}

}  // namespace
}  // namespace morvane
