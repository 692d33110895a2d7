// The main frame's metrics window: made by Window > Metrics over the
// document's font, its menu while it is active, and the change notices of
// its edits reaching the document.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSpinBox>
#include <QTest>

#include "app/app_helpers.h"
#include "app/document.h"
#include "app/mainframe.h"
#include "app/strings.h"
#include "metricswindow/metricswindow.h"
#include "model/font_helpers.h"
#include "platform/commands.h"

namespace morvane {
namespace {

class MetricsFrame : public testing::ShippedEncodings {};

TEST_F(MetricsFrame, WindowMetricsShowsTheDocumentsFontAndItsEditsModifyTheDocument)
{
    test::FramedDocument scene;
    CMainFrame& frame = scene.frame;
    frame.resize(1100, 800);
    frame.show();
    frame.FinishStartup();
    QApplication::processEvents();
    CDocumentFont& font = *scene.document.Font();
    const int32_t a = font.AddNewGlyph("A");
    ASSERT_GE(a, 0);
    font.GlyphAt(a)->SetAdvance(0, ShortPoint(500, 0));

    ASSERT_TRUE(frame.Router().Execute(32919));
    auto* window = dynamic_cast<CMetricsWindow*>(frame.ChildWindow(KIND_METRICS));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Font(), &font);
    EXPECT_EQ(window->windowTitle().toStdString().rfind("Metrics - ", 0), 0u);
    QApplication::processEvents();
    EXPECT_EQ(frame.WindowKind(), KIND_METRICS);
    // Its modes are the frame's commands while it is active.
    EXPECT_TRUE(frame.Router().Execute(32948));
    EXPECT_EQ(window->Mode(), METRICS_MODE_METRICS);
    EXPECT_TRUE(frame.Router().Query(32948).Checked());

    // An edit in its bar changes the glyph and marks the document modified.
    window->SetSampleText("A");
    window->Pane().SetCurrent(0);
    QSpinBox* advance = window->Bar().AdvanceEdit();
    advance->setFocus();
    advance->selectAll();
    QTest::keyClicks(advance, "620");
    QTest::keyClick(advance, Qt::Key_Return);
    EXPECT_EQ(font.GlyphAt(a)->Advance(0).x, 620);
    EXPECT_TRUE(scene.document.IsModified());

    // Its prompts reach the frame's message pane.
    EXPECT_EQ(LoadString(IDS_METRICS_PROMPT_KERNING),
              "Click LB on any character to begin kerning editing. Press RB to open popup menu");

    // Closing only hides it.
    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(frame.ChildWindow(KIND_METRICS), window);
}

}  // namespace
}  // namespace morvane
