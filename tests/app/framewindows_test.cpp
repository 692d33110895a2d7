// The main frame's tool windows: made on first use in their places, the
// Window menu's toggles, the control bars' menu, editing the glyph of a
// chart slot (creating it when the slot is empty) and another encoding.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QStatusBar>
#include <QToolBar>

#include "app/app_helpers.h"
#include "app/document.h"
#include "app/mainframe.h"
#include "app/progress.h"
#include "shell/messages.h"
#include "app/standin.h"
#include "app/strings.h"
#include "model/font_helpers.h"
#include "platform/commands.h"

namespace morvane {
namespace {

using test::MessageRecorder;

// The shipped encoding files are in place for each test.
class FrameWindows : public testing::ShippedEncodings {};

struct Scene : test::FramedDocument {
    Scene()
    {
        frame.resize(1100, 800);
        frame.show();
        frame.FinishStartup();
        QApplication::processEvents();
    }
};

// A window made right after the menu bar was replaced (another kind of
// window became active) still fits the client area the frame settles on:
// its lower edge, and the horizontal scroll bar there, stay in sight.
TEST_F(FrameWindows, AWindowMadeRightAfterTheMenuChangedFitsTheClientArea)
{
    Scene scene;
    CMainFrame& frame = scene.frame;
    frame.SetActiveWindowKind(KIND_CHART);
    ASSERT_TRUE(frame.Router().Execute(32861));
    CPTMDIChildWnd* glyph = frame.ChildWindow(KIND_GLYPH);
    ASSERT_NE(glyph, nullptr);
    QApplication::processEvents();
    const IntRect expected = CMainFrame::ChildRectangle(KIND_GLYPH, frame.MdiArea().width(), frame.MdiArea().height());
    EXPECT_EQ(glyph->geometry().bottom() + 1, expected.bottom);
    EXPECT_LE(glyph->geometry().bottom(), frame.MdiArea().height());
}

TEST_F(FrameWindows, ToolWindowsAreMadeOnFirstUseAndToggledFromTheWindowMenu)
{
    Scene scene;
    CMainFrame& frame = scene.frame;
    EXPECT_EQ(frame.ChildWindow(KIND_GLYPH), nullptr);
    CCommandRouter& router = frame.Router();
    EXPECT_FALSE(router.Query(32861).Checked());

    ASSERT_TRUE(router.Execute(32861));
    CPTMDIChildWnd* glyph = frame.ChildWindow(KIND_GLYPH);
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->isVisible());
    EXPECT_EQ(glyph->windowTitle().toStdString(), "Glyph");
    const IntRect expected = CMainFrame::ChildRectangle(KIND_GLYPH, frame.MdiArea().width(), frame.MdiArea().height());
    EXPECT_EQ(glyph->geometry().left(), expected.left);
    EXPECT_EQ(glyph->geometry().top(), expected.top);
    QApplication::processEvents();
    EXPECT_EQ(frame.WindowKind(), KIND_GLYPH);
    EXPECT_TRUE(router.Query(32861).Checked());
    EXPECT_EQ(frame.GlyphTarget(), dynamic_cast<CMessageTarget*>(glyph));

    // Visible: hidden; the kind goes back to none.
    ASSERT_TRUE(router.Execute(32861));
    EXPECT_FALSE(glyph->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(frame.WindowKind(), KIND_NONE);
    ASSERT_TRUE(router.Execute(32861));
    EXPECT_TRUE(glyph->isVisible());
    EXPECT_EQ(frame.ChildWindow(KIND_GLYPH), glyph);

    // The chart is minimised, not hidden.
    ASSERT_TRUE(router.Execute(32875));
    CPTMDIChildWnd* chart = frame.ChildWindow(KIND_CHART);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(router.Query(32875).Checked());
    ASSERT_TRUE(router.Execute(32875));
    EXPECT_TRUE(chart->isMinimized());
    EXPECT_FALSE(router.Query(32875).Checked());
    ASSERT_TRUE(router.Execute(32875));
    EXPECT_FALSE(chart->isMinimized());
}

TEST_F(FrameWindows, TheControlBarsMenuShowsAndHidesThem)
{
    Scene scene;
    MessageRecorder ui;
    ui.popups = {59393, 32809};
    emit scene.frame.StatusBar().customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(ui.popupsRun, 1);
    EXPECT_FALSE(scene.frame.StatusBar().isVisible());
    emit scene.frame.ToolBar().customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(scene.frame.ToolBar().isVisible());
    EXPECT_FALSE(scene.frame.Router().Query(32809).Checked());
}

TEST_F(FrameWindows, AnEmptySlotIsFilledOnlyWhenTheUserSaysYes)
{
    Scene scene;
    CDocumentFont& font = *scene.document.Font();
    MessageRecorder ui;
    ui.answers = {IDNO, IDYES};
    scene.frame.EditGlyphAtSlot('A', true);
    EXPECT_EQ(ui.Count("create a new symbol"), 1);
    EXPECT_EQ(font.GlyphAtSlot('A'), nullptr);
    EXPECT_EQ(scene.frame.ChildWindow(KIND_GLYPH), nullptr);

    scene.frame.EditGlyphAtSlot('A', true);
    ASSERT_NE(font.GlyphAtSlot('A'), nullptr);
    EXPECT_STREQ(font.GlyphAtSlot('A')->Name(), "A");
    EXPECT_EQ(scene.frame.GetEditedGlyphIndex(), font.GlyphIndexAtSlot('A'));
    EXPECT_TRUE(scene.document.IsModified());

    // A filled slot opens without a question.
    scene.frame.EditGlyphAtSlot('A', true);
    EXPECT_EQ(ui.texts.size(), 2u);
}

TEST_F(FrameWindows, ANewGlyphBeyondTheEncodingTakesTheNextGeneratedName)
{
    Scene scene;
    CDocumentFont& font = *scene.document.Font();
    // Unencoded glyphs in slots 256 to 298, and "mv300" in 299.
    for (int i = 0; i < 43; ++i)
        font.AddNewGlyph(("x" + std::to_string(i)).c_str());
    font.AddNewGlyph("mv300");
    ASSERT_EQ(font.LastSlot(), 299);
    MessageRecorder ui;
    ui.answers = {IDYES, IDYES};
    scene.frame.EditGlyphAtSlot(305, true);
    ASSERT_GE(scene.frame.GetEditedGlyphIndex(), 0);
    EXPECT_STREQ(font.GlyphAt(scene.frame.GetEditedGlyphIndex())->Name(), "mv301");
    scene.frame.EditGlyphAtSlot(310, true);
    EXPECT_STREQ(font.GlyphAt(scene.frame.GetEditedGlyphIndex())->Name(), "mv302");
}

TEST_F(FrameWindows, AnotherEncodingRelaysTheSlots)
{
    Scene scene;
    CDocumentFont& font = *scene.document.Font();
    font.AddNewGlyph("Adieresis");
    const int32_t before = font.SlotOfGlyph(0);
    scene.frame.ShowFontChart();
    scene.frame.ApplyEncoding(3);  // ISO Latin 1
    EXPECT_EQ(font.encodingKind, 3);
    EXPECT_NE(font.SlotOfGlyph(0), before);
    scene.frame.ShowSlotInFontChart(5);
    auto* chart = dynamic_cast<CStandInChildWnd*>(scene.frame.ChildWindow(KIND_CHART));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->SelectedSlot(), 5);
}

TEST_F(FrameWindows, TheMessagePaneShowsPromptsAndTheIdlePrompt)
{
    Scene scene;
    CMainFrame& frame = scene.frame;
    EXPECT_EQ(frame.MessageText(), "For Help, press F1");
    frame.SendMessage(WM_SHOWCHARTPROMPT, IDS_READING_FONT, 0);
    EXPECT_EQ(frame.MessageText(), "Reading font");
    const char* text = "Slot 65";
    frame.SendMessage(WM_SHOWTOOLPROMPT, 0, reinterpret_cast<intptr_t>(text));
    EXPECT_EQ(frame.MessageText(), "Slot 65");
    frame.SetActiveWindowKind(KIND_CHART);
    EXPECT_EQ(frame.MessageText(), "For Help, press F1");
}

}  // namespace
}  // namespace morvane
