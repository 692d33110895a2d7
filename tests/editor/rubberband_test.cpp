// The marquee sub-tools through real mouse events on a shown canvas: the
// rectangle they report, what the receiving tool makes of it, and the
// canvas handed back.

#include <gtest/gtest.h>

#include <memory>

#include <QTest>

#include "editor/tools/rubberband.h"
#include "editor_helpers.h"

namespace morvane {
namespace {

using test::CanvasFixture;

void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(w, Qt::LeftButton, modifiers, from);
    if (to != from) {
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
    }
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, to);
}

struct ZoomCase {
    const char* name;
    QPoint from, to;
    double scale;         // the view scale after the zoom
    IntPoint centreDesign;  // the design point at the client's centre after it
};

TEST(ZoomTool, ZoomsOnceAndGivesTheCanvasBack)
{
    // Before: 0.5 px per unit, origin at (20, 250); the client's centre
    // (200, 150) shows the design point (360, 200).
    const ZoomCase cases[] = {
        // View 50..150 x 40..120 is design 60..260 x 260..420: fitted into
        // 400 x 300 with one scale, min(400 / 200, 300 / 160) = 1.875.
        {"large marquee", {50, 40}, {150, 120}, 1.875, {160, 340}},
        // A click: zoom by two about the client's centre, not the click.
        {"click", {30, 30}, {30, 30}, 1.0, {360, 200}},
        {"one pixel", {30, 30}, {31, 30}, 1.0, {360, 200}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture f;
        f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
        CGlyphTool* base = f.canvas->Tool();
        f.canvas->StartSubTool(std::make_unique<CZoomTool>(f.canvas.get(), base));
        EXPECT_EQ(f.mainFrame.LastPrompt(), uintptr_t{IDS_PROMPT_ZOOM});
        Drag(f.canvas.get(), c.from, c.to);
        EXPECT_EQ(f.canvas->Tool(), base);
        EXPECT_DOUBLE_EQ(f.canvas->Mapping().scaleX, c.scale);
        EXPECT_DOUBLE_EQ(f.canvas->Mapping().scaleY, -c.scale);
        EXPECT_EQ(f.canvas->Mapping().XToDesign(200), c.centreDesign.x);
        EXPECT_EQ(f.canvas->Mapping().YToDesign(150), c.centreDesign.y);
        EXPECT_EQ(f.frame.viewMoved, 1);
        EXPECT_EQ(f.mainFrame.LastPrompt(), uintptr_t{IDS_PROMPT_BASE});
        // The window's zoom mode ends, after the tiny marquee as well.
        EXPECT_EQ(f.mainFrame.Count(WM_TOOLFINISHED), 0);
        CanvasFixture::RunPosted();
        EXPECT_EQ(f.mainFrame.Count(WM_TOOLFINISHED), 1);
        EXPECT_FALSE(f.canvas->HasTimer(SCROLL_TIMER_ID));
        EXPECT_EQ(CWindow::GetCapture(), nullptr);
    }
}

}  // namespace
}  // namespace morvane
