// The glyph window through its real widgets: the window opened on a glyph of
// a font, driven by keys, clicks on its rulers and its zoom box, as the user
// would.
#include "editor/window/glyphview.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

#include "editor/tools/contourtool.h"
#include "editor/tools/rubberband.h"
#include "editor/window/framemath.h"
#include "editor/window/rulers.h"
#include "editor/window/zoombar.h"
#include "geometry/bounds.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "model/memory_profile.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/options.h"
#include "model/profile.h"
#include "model/rounding.h"
#include "platform/commands.h"
#include "platform/dragmessages.h"
#include "platform/modal.h"
#include "platform/scrollbar.h"
#include "platform/system.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

#include "glyphview_fixture.h"
#include "render/label_text.h"

namespace morvane {
namespace {


// A tool that counts what the frame tells it.
class CountingTool : public CGlyphTool {
public:
    CountingTool(CEditCanvas* canvas, int* entered) : CGlyphTool(canvas, nullptr), m_entered(entered) {}
    void OnGlyphEntered() override { ++*m_entered; }

private:
    int* m_entered;
};

// A sub-tool that ends itself when the glyph is left (its OK finishes it).
class SelfEndingTool : public CGlyphTool {
public:
    using CGlyphTool::CGlyphTool;
    void OnOK() override { Finish(); }
};

class GlyphWindow : public test::GlyphViewFixture {
protected:
    GlyphWindow() : GlyphViewFixture({"A", "B", "C"}) {}
    void SetUp() override
    {
        GlyphViewFixture::SetUp();
        AssignString(font->fontInfo.fullName, "Times Roman");
        Make();
    }
    int32_t IndexOf(int32_t slot) const { return font->GlyphIndexAtSlot(slot); }
    void Open(int32_t slot)
    {
        view->OpenGlyph(IndexOf(slot));
        QCoreApplication::processEvents();
    }
    bool Enabled(uint32_t id) const { return view->Commands().Query(id).Enabled(); }
    // Moves the first node of the glyph shown, as an edit would: the undo
    // state first.
    void ChangeGlyph(int16_t dx)
    {
        hub.SendMessage(WM_GLYPHCHANGING, static_cast<uintptr_t>(view->GlyphIndex()), 1);
        COutline& outline = *view->Glyph();
        outline.NodeAt(0)->Point(0, 0, outline.MasterCount()).x += dx;
    }
    int16_t FirstX() const { return testing::Pos(*view->Glyph(), 0).x; }
    // A press on a ruler and the release over the canvas point.
    void DragOutOf(QWidget& ruler, QPoint canvasPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Pressed half way along the ruler: a guide grabbed near the window's
        // edge would slant instead.
        QTest::mousePress(&ruler, Qt::LeftButton, modifiers, QPoint(ruler.width() / 2, ruler.height() / 2));
        QPoint at = ruler.mapFromGlobal(Canvas().mapToGlobal(canvasPoint));
        QMouseEvent move(QEvent::MouseMove, QPointF(at), ruler.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QCoreApplication::sendEvent(&ruler, &move);
        QTest::mouseRelease(&ruler, Qt::LeftButton, modifiers, at);
    }
    int32_t Guides(int32_t axis) const
    {
        const CGuideSet* set = view->Glyph()->Guides();
        return set != nullptr ? set->Guides(axis).Count() : 0;
    }
    int32_t Hints(int32_t axis) const
    {
        const CHintSet* set = view->Glyph()->Hints();
        return set != nullptr ? set->Hints(axis).Count() : 0;
    }

};

TEST_F(GlyphWindow, TitleNamesCodeGlyphAndFontAndStepsThroughTheChart)
{
    EXPECT_EQ(view->windowTitle().toStdString(), "Glyph");
    Open(65);
    EXPECT_EQ(view->windowTitle().toStdString(), "Glyph - [65] A from Times Roman");
    EXPECT_FALSE(Enabled(ID_GLYPH_PREVIOUS));
    Key(Qt::Key_Period);
    EXPECT_EQ(view->windowTitle().toStdString(), "Glyph - [66] B from Times Roman");
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->windowTitle().toStdString(), "Glyph - [67] C from Times Roman");
    EXPECT_FALSE(Enabled(ID_GLYPH_NEXT));
    Key(Qt::Key_Comma);
    EXPECT_EQ(view->GlyphIndex(), IndexOf(66));
    view->CloseGlyph();
    EXPECT_EQ(view->windowTitle().toStdString(), "Glyph");
    EXPECT_FALSE(view->HasGlyph());
    EXPECT_EQ(view->EditedGlyphIndex(), -1);
    // The document going: the window lets go of the font; every glyph
    // command is disabled.
    Open(66);
    view->CloseFont();
    EXPECT_EQ(view->Font(), nullptr);
    EXPECT_EQ(view->windowTitle().toStdString(), "Glyph");
    for (uint32_t id : {57643u, 32969u, 61221u, 32805u, 32806u, 32887u}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(GlyphWindow, UndoAndRedoGoThroughTheFontsRing)
{
    Open(65);
    const int16_t before = FirstX();
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    ChangeGlyph(40);
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FirstX(), before);
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(FirstX(), before + 40);
    // A change after an undo discards the redo states.
    Key(Qt::Key_Z, Qt::ControlModifier);
    ChangeGlyph(7);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_EQ(hub.counts[WM_GLYPHCHANGED], 3);
}

// Remove Overlap on a glyph without overlap leaves it as it was, and is still
// the step the next Undo takes back: the edit before it stays.
TEST_F(GlyphWindow, UndoAfterRemoveOverlapThatFoundNothingKeepsTheEditBefore)
{
    Open(65);
    const int16_t before = FirstX();
    ChangeGlyph(40);
    Key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(FirstX(), before + 40);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FirstX(), before + 40);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FirstX(), before);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(FirstX(), before + 40);
}

TEST_F(GlyphWindow, UndoWithoutStateBeepsAndChangesNothing)
{
    Open(65);
    ChangeGlyph(40);
    Key(Qt::Key_Period);  // to B: the ring still holds A's history
    const int16_t b = FirstX();
    int beeps = MessageBeepCount();
    view->Undo();
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(FirstX(), b);
    // Changing B clears A's history.
    ChangeGlyph(5);
    Key(Qt::Key_Comma);
    EXPECT_FALSE(view->CanUndo());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // The key of a disabled command does nothing; a tool's cancel that asks
    // for an undo beeps.
    const int16_t a = FirstX();
    beeps = MessageBeepCount();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MessageBeepCount(), beeps);
    hub.SendMessage(WM_UNDOLASTCHANGE);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(FirstX(), a);
}

// A tool that ends itself while the glyph is replaced hands over to the tool
// before it; the frame reads the tool again rather than calling the one gone.
TEST_F(GlyphWindow, UndoReachesTheToolBeforeASubToolThatEndedItself)
{
    Open(65);
    int entered = 0;
    Canvas().InstallTool(std::make_unique<CountingTool>(&Canvas(), &entered));
    CGlyphTool* base = Canvas().Tool();
    ChangeGlyph(40);
    Canvas().StartSubTool(std::make_unique<SelfEndingTool>(&Canvas(), base));
    hub.SendMessage(WM_UNDOLASTCHANGE);
    EXPECT_EQ(Canvas().Tool(), base);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(FirstX(), 100);
}

TEST_F(GlyphWindow, ScrollBarsFollowTheGlyphAndStepTheView)
{
    Open(65);
    const ScrollAxis& h = view->HAxis();
    ASSERT_TRUE(h.enabled);
    EXPECT_TRUE(view->HScrollBar().isEnabled());
    EXPECT_EQ(view->HScrollBar().GetScrollPos(), h.pos);
    EXPECT_EQ(h.line, std::max((h.max - h.min) / 100, 1));
    // A line step right.
    CViewMapping before = Canvas().Mapping();
    int32_t old = view->HScrollBar().GetScrollPos();
    view->OnScroll(true, SB_LINERIGHT, 0);
    EXPECT_EQ(view->HScrollBar().GetScrollPos(), old + h.line);
    EXPECT_EQ(Canvas().Mapping().offsetX - before.offsetX, RoundHalfDown(before.scaleX * -h.line));
    // At the minimum a line step does nothing; a page step still moves.
    view->OnScroll(true, SB_LEFT, 0);
    before = Canvas().Mapping();
    view->OnScroll(true, SB_LINELEFT, 0);
    EXPECT_EQ(Canvas().Mapping().offsetX, before.offsetX);
    view->OnScroll(true, SB_PAGELEFT, 0);
    EXPECT_EQ(Canvas().Mapping().offsetX - before.offsetX, RoundHalfDown(before.scaleX * h.page));
    // The rulers follow the view.
    EXPECT_TRUE(view->HRuler().HasInvalidArea() || !view->HRuler().isVisible());

    view->CloseGlyph();
    EXPECT_FALSE(view->HScrollBar().isEnabled());
    EXPECT_FALSE(view->VScrollBar().isEnabled());
    const CViewMapping reset = Canvas().Mapping();
    EXPECT_EQ(reset.offsetX, 0);
    EXPECT_EQ(reset.offsetY, 0);
    EXPECT_EQ(reset.scaleX, 1.0);
    EXPECT_EQ(reset.scaleY, 1.0);
}

TEST_F(GlyphWindow, ZoomPresetsFromTheZoomBox)
{
    Open(65);
    QComboBox& combo = view->ZoomBar()->Combo();
    EXPECT_EQ(combo.currentText().toStdString(), "100%");
    const double at100 = Canvas().Mapping().scaleX;
    emit combo.activated(7);  // "200%"
    EXPECT_EQ(Canvas().ZoomPercent(), 200);
    EXPECT_NEAR(Canvas().Mapping().scaleX, 2 * at100, 0.02 * at100);
    EXPECT_EQ(combo.currentText().toStdString(), "200%");
    emit combo.activated(1);  // "Fit": the glyph, origin and advance inside less 15 px
    EXPECT_EQ(Canvas().ZoomPercent(), 0);
    const IntRect client = Canvas().ClientRect();
    const CViewMapping& m = Canvas().Mapping();
    EXPECT_GE(m.XToView(0), client.left + 14);
    EXPECT_LE(m.XToView(600), client.right - 14);
    // "Custom" starts the marquee and keeps the remembered preset.
    emit combo.activated(0);
    EXPECT_EQ(view->ZoomPreset(), 1);
    EXPECT_TRUE(view->ZoomPending());
    EXPECT_NE(dynamic_cast<CZoomTool*>(Canvas().Tool()), nullptr);
    EXPECT_EQ(combo.currentText().toStdString(), "Custom");
}

TEST_F(GlyphWindow, ZoomInModeAndZoomOutRefitsAtTheZoomPercent)
{
    Open(65);
    view->ApplyZoomPreset(7);
    const CViewMapping fitted = Canvas().Mapping();
    Key(Qt::Key_Plus);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_ZOOM_IN);
    EXPECT_TRUE(view->Commands().Query(32805).Checked());
    Canvas().Mapping().scaleX *= 2;  // as a marquee would
    Key(Qt::Key_Minus);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_NONE);
    EXPECT_EQ(Canvas().Mapping().scaleX, fitted.scaleX);
    EXPECT_EQ(Canvas().Mapping().offsetX, fitted.offsetX);
    // Out of the zoom mode the contour-pick commands are available again.
    for (uint32_t id : {32817u, 32818u}) EXPECT_TRUE(Enabled(id)) << id;
}

// The wheel over the canvas: lines of the vertical bar as its arrows step
// them, with Shift of the horizontal bar, with Ctrl the zoom steps about
// the pointer, which keeps the design point under it.
TEST_F(GlyphWindow, TheWheelScrollsAndZoomsAboutThePointer)
{
    Open(65);
    view->ApplyZoomPreset(7);  // 200%: both bars have room
    const QPoint at(200, 150);
    auto wheel = [&](int angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(at), Canvas().mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Canvas(), &event);
        return event.isAccepted();
    };
    const int lines = QApplication::wheelScrollLines();
    const ScrollAxis& v = view->VAxis();
    const ScrollAxis& h = view->HAxis();
    view->OnScroll(false, SB_TOP, 0);
    view->OnScroll(true, SB_LEFT, 0);
    int32_t vpos = view->VScrollBar().GetScrollPos();
    const int32_t hpos = view->HScrollBar().GetScrollPos();
    // One notch down: the view moves down by the lines of the arrows.
    EXPECT_TRUE(wheel(-120, Qt::NoModifier));
    EXPECT_EQ(view->VScrollBar().GetScrollPos(), std::min(v.max, vpos + lines * v.line));
    EXPECT_EQ(view->HScrollBar().GetScrollPos(), hpos);
    vpos = view->VScrollBar().GetScrollPos();
    EXPECT_TRUE(wheel(120, Qt::NoModifier));
    EXPECT_EQ(view->VScrollBar().GetScrollPos(), std::max(v.min, vpos - lines * v.line));
    // With Shift, the horizontal bar.
    vpos = view->VScrollBar().GetScrollPos();
    EXPECT_TRUE(wheel(-120, Qt::ShiftModifier));
    EXPECT_EQ(view->HScrollBar().GetScrollPos(), std::min(h.max, hpos + lines * h.line));
    EXPECT_EQ(view->VScrollBar().GetScrollPos(), vpos);

    // With Ctrl: 200% out to 150%, 100%, ... 25%, and no further; then in
    // again. The design point under the pointer stays there.
    const CViewMapping& m = Canvas().Mapping();
    const double at100 = m.scaleX / 2;
    for (int percent : {150, 100, 75, 50, 25, 25, 50, 75, 100, 150, 200, 200}) {
        SCOPED_TRACE(percent);
        const double x = (at.x() - m.offsetX) / m.scaleX, y = (at.y() - m.offsetY) / m.scaleY;
        const bool out = percent < Canvas().ZoomPercent() || (percent == 25 && Canvas().ZoomPercent() == 25);
        EXPECT_TRUE(wheel(out ? -120 : 120, Qt::ControlModifier));
        EXPECT_EQ(Canvas().ZoomPercent(), percent);
        EXPECT_NEAR(m.scaleX, at100 * percent / 100, 0.01 * at100);
        EXPECT_NEAR(m.scaleX * x + m.offsetX, at.x(), 1.0);
        EXPECT_NEAR(m.scaleY * y + m.offsetY, at.y(), 1.0);
        EXPECT_EQ(view->ZoomBar()->Combo().currentText().toStdString(), std::to_string(percent) + "%");
    }
    // From a view no preset gives (a zoom marquee's), the next step.
    Canvas().Mapping().scaleX *= 1.2;
    Canvas().Mapping().scaleY *= 1.2;
    EXPECT_TRUE(wheel(-120, Qt::ControlModifier));
    EXPECT_EQ(Canvas().ZoomPercent(), 200);

    // Without a glyph the wheel goes on to the window's parent.
    view->CloseGlyph();
    EXPECT_FALSE(wheel(-120, Qt::NoModifier));
}

TEST_F(GlyphWindow, ChildrenAreLaidOutAroundTheCanvas)
{
    Open(65);
    QWidget* body = view->Body();
    // The rulers are as thick as a scroll bar, and thicker where their
    // numerals need it.
    const RulerThickness ruler = RulerThicknessForLabels();
    EXPECT_GT(ruler.horizontal, LabelTextExtent("0").y);
    EXPECT_GT(ruler.vertical, LabelTextExtent("-1000").x);
    const int32_t rw = std::max({GetSystemMetrics(SM_CXHSCROLL), 16, ruler.vertical});
    const int32_t rh = std::max({GetSystemMetrics(SM_CYVSCROLL), 16, ruler.horizontal});
    FrameLayout l = ComputeFrameLayout(body->width(), body->height(), rw, rh, GetSystemMetrics(SM_CXHSCROLL),
                                       GetSystemMetrics(SM_CYVSCROLL), 0);
    auto place = [](QWidget& w) { return ChildPlace{w.x(), w.y(), w.width(), w.height()}; };
    EXPECT_EQ(place(Canvas()), l.canvas);
    EXPECT_EQ(place(view->HRuler()), l.hRuler);
    EXPECT_EQ(place(view->VRuler()), l.vRuler);
    EXPECT_EQ(place(view->Corner()), l.corner);
    EXPECT_EQ(place(view->HScrollBar()), l.hScroll);
    EXPECT_EQ(place(view->VScrollBar()), l.vScroll);
    // A resize refits the view, unless a zoom marquee is pending.
    view->resize(700, 560);
    QCoreApplication::processEvents();
    view->StartZoomTool();
    const CViewMapping before = Canvas().Mapping();
    view->resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(Canvas().Mapping().scaleX, before.scaleX);
    EXPECT_EQ(Canvas().Mapping().offsetX, before.offsetX);
}

TEST_F(GlyphWindow, RulersDrawTicksOfTheCanvasMapping)
{
    Open(65);
    view->HRuler().UpdateWindow();
    CGdiBitmap& surface = view->HRuler().Surface();
    // Somewhere along the ruler the dark tick lines show.
    int dark = 0;
    for (int x = 0; x < surface.Width(); ++x)
        if (qGray(surface.Image().pixel(x, surface.Height() - 4)) < 128) ++dark;
    EXPECT_GT(dark, 3);
}

// The horizontal ruler's numerals and a guide's position label, measured
// on the windows' surfaces at a screen scale of 1 and of 2: their text is at
// least the desktop's small font's cap height.
TEST_F(GlyphWindow, RulerNumeralsAndGuideLabelsAreAtLeastTheSmallFontsCapHeight)
{
    const int32_t scale = test::TestScale();
    Open(65);
    ASSERT_EQ(view->HRuler().Surface().Scale(), scale);
    const int32_t cap = test::SmallFontCapHeight(scale);
    ASSERT_GT(cap, 0);
    // Each numeral lies right of its tick and above the band of ticks, whose
    // longest reaches 8 pixels above the bottom.
    view->HRuler().InvalidateRect(nullptr);
    view->HRuler().UpdateWindow();
    const IntRect ruler = view->HRuler().ClientRect();
    const auto dark = [](uint32_t rgb) { return qGray(static_cast<QRgb>(rgb)) < 128; };
    int32_t labels = 0;
    for (const RulerTick& t : HorizontalRulerTicks(Canvas().Mapping(), ruler.left + 2, ruler.right - 2,
                                                   LabelTextExtent("-0000").x + 3)) {
        if (t.kind != RULER_TICK_LABEL || t.pos < ruler.left + 2 || t.nextLabel > ruler.right - 2)
            continue;
        ++labels;
        const IntRect text{t.pos + 2, 0, t.nextLabel - 1, ruler.bottom - 9};
        EXPECT_GE(test::TextInkRows(view->HRuler().Surface(), text, dark), cap) << t.index * 10;
    }
    EXPECT_GT(labels, 0);
    // A guide's position: white on its coloured box above the guide.
    DragOutOf(view->HRuler(), QPoint(100, 200));
    ASSERT_EQ(Guides(1), 1);
    Canvas().InvalidateRect(nullptr);
    Canvas().UpdateWindow();
    const CGdiBitmap& canvas = Canvas().Surface();
    IntRect box{canvas.Width(), canvas.Height(), 0, 0};
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x)
            if (canvas.ImagePixel(x * scale, y * scale) == 0x000080) {
                box = IntRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                              std::max(box.bottom, y + 1)};
            }
    ASSERT_LT(box.left, box.right);
    EXPECT_LE(box.bottom, 200);
    EXPECT_GE(test::TextInkRows(canvas, box, [](uint32_t rgb) { return rgb == 0xFFFFFF; }), cap);
    test::RunThisTestAtScaleTwo();
}

TEST_F(GlyphWindow, GuidesAndHintsDraggedOutOfTheRulersAreOneUndoStep)
{
    Open(65);
    const CViewMapping& m = Canvas().Mapping();
    DragOutOf(view->HRuler(), QPoint(100, 120));
    ASSERT_EQ(Guides(1), 1);
    EXPECT_EQ(view->Glyph()->Guides()->Guides(1).Get(0).position, m.YToDesign(120));
    EXPECT_FALSE(view->HRuler().Pressed());
    DragOutOf(view->VRuler(), QPoint(140, 60));
    ASSERT_EQ(Guides(2), 1);
    EXPECT_EQ(view->Glyph()->Guides()->Guides(2).Get(0).position, m.XToDesign(140));
    // One Undo takes exactly the newest guide away.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Guides(1), 1);
    EXPECT_EQ(Guides(2), 0);

    // CTRL asks for a hint: with hints hidden the ruler refuses, even though
    // guides are shown.
    int beeps = MessageBeepCount();
    DragOutOf(view->HRuler(), QPoint(100, 120), Qt::ControlModifier);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(Hints(1), 0);
    EXPECT_FALSE(view->HRuler().Pressed());
    Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(view->TestViewFlag(VIEW_HINTS));
    DragOutOf(view->HRuler(), QPoint(100, 120), Qt::ControlModifier);
    ASSERT_EQ(Hints(1), 1);
    EXPECT_EQ(view->Glyph()->Hints()->Hints(1).Get(0), (HintPair{static_cast<int16_t>(m.YToDesign(120) - 21), 21}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Hints(1), 0);
    EXPECT_EQ(Guides(1), 1);

    // Guides hidden: a plain press refuses too; so does the corner box.
    Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    beeps = MessageBeepCount();
    DragOutOf(view->VRuler(), QPoint(140, 60));
    QTest::mouseClick(&view->Corner(), Qt::LeftButton);
    EXPECT_EQ(MessageBeepCount(), beeps + 2);
    EXPECT_EQ(Guides(2), 0);
}

TEST_F(GlyphWindow, ViewWordDefaultsTogglesAndIsStoredWithoutTheTransientBit)
{
    // No stored word: the default, whatever "SnapStyle" holds.
    profile.values["Options/SnapStyle"] = std::to_string(0x150051);
    Make();
    EXPECT_EQ(Canvas().ViewFlags(), 0xC0051u);
    Open(65);
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Canvas().ViewFlags(), 0xC0051u & ~VIEW_GRID);
    EXPECT_FALSE(view->Commands().Query(61221).Checked());
    // Stored during a drag (the transient bit set), the word comes back
    // without it.
    Canvas().SetViewFlags(Canvas().ViewFlags() | VIEW_NO_LINKS);
    Key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    view->SaveViewWord();
    EXPECT_EQ(profile.values["GlyphEdit/ViewOptions"], std::to_string((0xC0051 & ~VIEW_GRID) | VIEW_PREVIEW));
    profile.values["GlyphEdit/ViewOptions"] = std::to_string(VIEW_NODES | VIEW_NO_LINKS);
    Make();
    EXPECT_EQ(Canvas().ViewFlags(), static_cast<uint32_t>(VIEW_NODES));
}

// A right click on the canvas opens the window's context menu; its items run
// the window's commands under the same rules.
// A Bezier path still open when the next glyph comes is dropped: the right
// click that would finish it draws nothing into that glyph.
TEST_F(GlyphWindow, ABezierPathOpenWhenTheGlyphChangesIsDropped)
{
    Open(65);
    Key(Qt::Key_3, Qt::AltModifier);
    auto* tool = dynamic_cast<CContourTool*>(Canvas().Tool());
    ASSERT_NE(tool, nullptr);
    tool->OnPanelCommand(ID_PEN_BEZIER);
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(120, 60));
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(80, 120));
    ASSERT_TRUE(tool->IsDragging());
    Key(Qt::Key_Period);
    ASSERT_EQ(view->GlyphIndex(), IndexOf(66));
    ASSERT_EQ(Canvas().Tool(), tool);
    EXPECT_FALSE(tool->IsDragging());
    EXPECT_FALSE(tool->Pen()->IsDrawing());
    CScriptedModalUi ui;
    QTest::mouseClick(&Canvas(), Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_EQ(ui.popupsRun, 1);  // the pen menu, not the end of a path
    for (int32_t slot : {65, 66}) EXPECT_EQ(font->GlyphAt(IndexOf(slot))->NodeCount(), 4) << slot;
    EXPECT_TRUE(hub.tags.empty());
    // The pen draws on the new glyph as on any other.
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(120, 60));
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(80, 120));
    QTest::mouseClick(&Canvas(), Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_EQ(view->Glyph()->NodeCount(), 7);
}

TEST_F(GlyphWindow, ContextMenuOfTheCanvasRunsTheWindowsCommands)
{
    Open(65);
    const int16_t before = FirstX();
    ChangeGlyph(40);
    CScriptedModalUi ui;
    ui.popups.push_back(ID_EDIT_UNDO);
    QTest::mouseClick(&Canvas(), Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_EQ(ui.popupsRun, 1);
    EXPECT_EQ(FirstX(), before);
    // A disabled item chosen does nothing: nothing to undo now.
    ui.popups.push_back(ID_EDIT_UNDO);
    const int beeps = MessageBeepCount();
    QTest::mouseClick(&Canvas(), Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_EQ(ui.popupsRun, 2);
    EXPECT_EQ(MessageBeepCount(), beeps);
    EXPECT_EQ(FirstX(), before);
}

TEST_F(GlyphWindow, AcceptsChartCellsDraggedOverIt)
{
    EXPECT_EQ(view->SendMessage(WM_DRAGQUERY, DRAG_KIND_GLYPH_CELLS, 0), DRAG_ACCEPT);
    EXPECT_EQ(view->SendMessage(WM_DRAGQUERY, 3, 0), DRAG_ACCEPT);
    EXPECT_EQ(view->SendMessage(WM_DRAGQUERY, 1, 0), 0);
    int32_t edited = -1;
    view->Hooks().chartCurrentSlot = [] { return 66; };
    view->Hooks().editGlyphAtSlot = [&edited](int32_t slot, bool) { edited = slot; };
    view->SendMessage(WM_DRAGDROP, DRAG_KIND_GLYPH_CELLS, 0);
    EXPECT_EQ(edited, 66);
}

}  // namespace
}  // namespace morvane
