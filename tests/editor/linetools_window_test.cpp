// The line tools, the guide pair, the eraser and the meter in the glyph
// window: started from the corner box and the tool commands as the user
// does, with Undo and the meter's panel.
#include <gtest/gtest.h>

#include <memory>

#include <QLabel>
#include <QTest>

#include "editor/tools/erasetool.h"
#include "editor/tools/metertool.h"
#include "editor/window/glyphview.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "model/guideset.h"
#include "model/memory_profile.h"
#include "platform/commands.h"
#include "platform/toolpanel.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

namespace morvane {
namespace {

// The main frame's part: the glyph window's change notices go back to it.
class Hub : public QObject, public CMessageTarget {
public:
    // The target is given this object as its QObject. The view is still null then, so messages
    // that come before SetUp sets it are answered with 0.
    Hub() : CMessageTarget(this) {}
    GlyphView* view = nullptr;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // A change notice sent by the window is handed straight back to it, and its result is
        // returned to the sender. Other messages get 0.
        if (view != nullptr && message == WM_GLYPHCHANGED) return view->SendMessage(message, wParam, lParam);
        return 0;
    }
};

class LineToolsWindow : public testing::ShippedEncodings {
protected:
    // The order counts: the drawing resources and the font have to exist before the window is
    // made, and the hub has to know the window before a glyph is opened.
    void SetUp() override
    {
        ShippedEncodings::SetUp();
        g_GdiResources = &resources;
        font = std::make_unique<CFontObject>(1);
        auto glyph = std::make_unique<CGlyph>(1);
        glyph->SetName("A");
        testing::AddSquare(*glyph, 100, 0, 500);
        font->glyphs.Append(std::move(glyph));
        // Needed after appending, since the glyph is opened below through slot 65, the code of
        // "A".
        font->RebuildSlots();
        GlyphViewHooks hooks;
        hooks.activeFont = [this] { return font.get(); };
        view = std::make_unique<GlyphView>(nullptr, &profile, std::move(hooks));
        hub.view = view.get();
        view->SetMainFrame(&hub);
        view->resize(640, 520);
        view->show();
        view->OpenGlyph(font->GlyphIndexAtSlot(65));
        QCoreApplication::processEvents();
    }
    // The window goes first because it shows a glyph of the font and its hook returns the font.
    // The resources are withdrawn only when no window is left to draw with them.
    void TearDown() override
    {
        view.reset();
        font.reset();
        g_GdiResources = nullptr;
        ShippedEncodings::TearDown();
    }
    CEditCanvas& Canvas() const { return *view->Canvas(); }
    // A glyph may have no guide set at all, which counts as no guides. Axis 1 is the horizontal
    // one and 2 the vertical one.
    int32_t Guides(int32_t axis) const
    {
        const CGuideSet* set = view->Glyph()->Guides();
        return set != nullptr ? set->Guides(axis).Count() : 0;
    }
    QString Field(int id) const
    {
        auto* label = view->ToolPanel()->findChild<QLabel*>(QString::number(id));
        return label != nullptr ? label->text() : QString("<none>");
    }
    // Takes the widget as an argument because a drag that starts on the corner box is delivered to
    // the box, not to the canvas.
    void MoveTo(QWidget& widget, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &move);
    }

    CGdiResourceSet resources;
    testing::MemoryProfile profile;
    Hub hub;
    std::unique_ptr<CFontObject> font;
    std::unique_ptr<GlyphView> view;
};

TEST_F(LineToolsWindow, TheCornerBoxDragsOutAGuidePairThatOneUndoTakesAway)
{
    const CViewMapping& m = Canvas().Mapping();
    QWidget& corner = view->Corner();
    QTest::mousePress(&corner, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(view->Corner().Pressed());
    // Both guides exist from the press on, before any move.
    ASSERT_EQ(Guides(1), 1);
    ASSERT_EQ(Guides(2), 1);
    const QPoint target(120, 90);
    // The target is a canvas pixel, but the box receives the events, so the point is turned into
    // the box's own coordinates by way of the screen.
    const QPoint at = corner.mapFromGlobal(Canvas().mapToGlobal(target));
    MoveTo(corner, at);
    QTest::mouseRelease(&corner, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(view->Corner().Pressed());
    EXPECT_EQ(view->Glyph()->Guides()->Guides(1).Get(0).position, m.YToDesign(target.y()));
    EXPECT_EQ(view->Glyph()->Guides()->Guides(2).Get(0).position, m.XToDesign(target.x()));
    // One undo takes both guides, as they were made and moved within a single entry.
    QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Guides(1), 0);
    EXPECT_EQ(Guides(2), 0);
}

TEST_F(LineToolsWindow, EraserAndMeterCommandsSelectTheirToolsAndTheMeterFillsItsPanel)
{
    constexpr uint32_t kEraser = 61228, kMeter = 61224;
    ASSERT_TRUE(view->Commands().Query(kEraser).Enabled());
    ASSERT_TRUE(view->Commands().Query(kMeter).Enabled());
    view->Commands().Execute(kMeter);
    ASSERT_NE(dynamic_cast<CMeterTool*>(Canvas().Tool()), nullptr);
    EXPECT_EQ(view->Commands().Query(kMeter).Checked(), true);
    ASSERT_NE(view->ToolPanel(), nullptr);
    const CViewMapping& m = Canvas().Mapping();
    // x 700 is right of the square, which ends at 600, so the measurement doesn't start on its
    // outline.
    const QPoint from(m.XToView(700), m.YToView(0));
    const QPoint to(m.XToView(700), m.YToView(100));
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, from);
    MoveTo(Canvas(), to);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, to);
    // Straight up, about 100 units (the pointer's pixel, perhaps snapped).
    const MeterRecord& record = dynamic_cast<CMeterTool&>(*Canvas().Tool()).Record();
    EXPECT_NEAR(record.dy, 100, 2);
    EXPECT_EQ(Field(1802), "0");
    // The fields are compared with the record, not with 100, because the pointer can only stand on
    // whole pixels. As dx is 0, the distance equals dy.
    EXPECT_EQ(Field(1803), QString::number(record.dy));
    EXPECT_EQ(Field(1804), QString::asprintf("%.1f", double(record.dy)));
    EXPECT_EQ(Field(1805), "90.0");
    view->Commands().Execute(kEraser);
    ASSERT_NE(dynamic_cast<CEraseTool*>(Canvas().Tool()), nullptr);
    // Choosing another tool takes the meter's panel away. The record above belonged to the meter
    // tool and is not read after the switch.
    EXPECT_EQ(view->ToolPanel(), nullptr);
    // One stroke over the first node, undone at once.
    const QPoint node(m.XToView(100), m.YToView(0));
    // A click is a press and a release with no move between them, and that is already a complete
    // stroke with its own undo entry.
    QTest::mouseClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, node);
    EXPECT_EQ(view->Glyph()->NodeCount(), 3);
    QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->Glyph()->NodeCount(), 4);
}

}  // namespace
}  // namespace morvane
