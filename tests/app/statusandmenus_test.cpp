// What the main frame's status bar shows for the glyph and metrics windows:
// the prompt of the active tool or mode, whenever the window is active.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>


#include "app/app_helpers.h"
#include "app/chartwnd.h"
#include "app/glyphwindow.h"
#include "app/mainframe.h"
#include "app/metricsfactory.h"
#include "app/standin.h"
#include "app/strings.h"
#include "editor/canvas/editcanvas.h"
#include "editor/tools/glyphtool.h"
#include "editor/window/glyphview.h"
#include "metricswindow/metricswindow.h"
#include "model/font_helpers.h"
#include "platform/commands.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane {
namespace {

class StatusAndMenus : public test::DrawingWindows {};

// The frame with the real glyph, chart and metrics windows over a font of
// one glyph, a square with its nodes selected, shown in the glyph window.
struct Scene : test::FramedDocument {
    Scene()
    {
        frame.SetChildWindowFactory(
            MetricsWindowFactory(ChartWindowFactory(GlyphWindowFactory(StandInChildFactory()), nullptr)));
        frame.resize(1100, 800);
        frame.show();
        frame.FinishStartup();
        CDocumentFont& font = *document.Font();
        const int32_t index = font.AddNewGlyph("A");
        CGlyph& glyph = *font.GlyphAt(index);
        test::AppendSquare(glyph, NODE_SELECTED);
        glyph.SetAdvance(0, ShortPoint(400, 0));
        frame.EditGlyph(index, true);
        QApplication::processEvents();
        view = dynamic_cast<GlyphView*>(frame.ChildWindow(KIND_GLYPH));
    }
    std::string Prompt(uint32_t id) const
    {
        const char* text = ToolPromptText(id);
        return text != nullptr ? text : MetricsPromptText(id);
    }
    void Activate(QMdiSubWindow* window)
    {
        frame.MdiArea().setActiveSubWindow(window);
        QApplication::processEvents();
    }

    GlyphView* view = nullptr;
};

TEST_F(StatusAndMenus, TheGlyphWindowsActiveToolHasItsPromptOnTheStatusBar)
{
    Scene scene;
    ASSERT_NE(scene.view, nullptr);
    ASSERT_EQ(scene.frame.WindowKind(), KIND_GLYPH);
    CMainFrame& frame = scene.frame;
    CCommandRouter& commands = scene.view->Commands();
    EXPECT_EQ(frame.MessageText(), scene.Prompt(IDS_PROMPT_EDIT));
    // The tools of the Tools menu, chosen in turn, and the tools of the
    // commands that run one until it is done (Escape ends them).
    const struct {
        uint32_t command;
        uint32_t prompt;
        bool modal;
    } cases[] = {
        {61228, IDS_PROMPT_ERASER, false},   {61229, IDS_PROMPT_CONTOUR, false},
        {61224, IDS_PROMPT_METER, false},    {61216, IDS_PROMPT_EDIT, false},
        {32830, IDS_PROMPT_TRANSFORM, true}, {32817, IDS_PROMPT_REVERSE, true},
        {32818, IDS_PROMPT_STARTPOINT, true}, {32805, IDS_PROMPT_ZOOM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(commands.Execute(c.command));
        QApplication::processEvents();
        EXPECT_FALSE(scene.Prompt(c.prompt).empty());
        EXPECT_EQ(frame.MessageText(), scene.Prompt(c.prompt));
        if (!c.modal)
            continue;
        // The prompt comes back with the window after another was active.
        frame.ShowFontChart();
        QApplication::processEvents();
        EXPECT_EQ(frame.WindowKind(), KIND_CHART);
        EXPECT_EQ(frame.MessageText(), LoadString(IDS_CHART_PROMPT));
        scene.Activate(scene.view);
        EXPECT_EQ(frame.WindowKind(), KIND_GLYPH);
        EXPECT_EQ(frame.MessageText(), scene.Prompt(c.prompt));
        // Cancel ends the tool and the one before it has the bar again; the
        // zoom marquee ends with a marquee only.
        if (c.command == 32805)
            ASSERT_TRUE(commands.Execute(61216));
        else
            scene.view->Canvas()->Tool()->OnCancel();
        QApplication::processEvents();
        EXPECT_EQ(frame.MessageText(), scene.Prompt(IDS_PROMPT_EDIT));
    }
}

TEST_F(StatusAndMenus, TheMetricsWindowsPromptFollowsItsModeAndCurrentGlyph)
{
    Scene scene;
    CMainFrame& frame = scene.frame;
    ASSERT_TRUE(frame.Router().Execute(32919));
    auto* window = dynamic_cast<CMetricsWindow*>(frame.ChildWindow(KIND_METRICS));
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(frame.WindowKind(), KIND_METRICS);
    window->SetSampleText("AA");
    // Without a pointer move over the pane: mode, current glyph, and the
    // window activated again after the glyph window.
    const struct {
        int32_t mode;
        int32_t current;
        uint32_t prompt;
    } cases[] = {
        {METRICS_MODE_PREVIEW, -1, IDS_METRICS_PROMPT_PREVIEW},
        {METRICS_MODE_METRICS, -1, IDS_METRICS_PROMPT_METRICS},
        {METRICS_MODE_METRICS, 1, IDS_METRICS_PROMPT_METRICS_CURRENT},
        {METRICS_MODE_KERNING, -1, IDS_METRICS_PROMPT_KERNING},
        {METRICS_MODE_KERNING, 0, IDS_METRICS_PROMPT_KERNING_CURRENT},
        {METRICS_MODE_PREVIEW, -1, IDS_METRICS_PROMPT_PREVIEW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        window->SetMode(c.mode, true, false);
        if (c.current >= 0)
            window->Pane().SetCurrent(c.current);
        EXPECT_EQ(frame.MessageText(), scene.Prompt(c.prompt));
        scene.Activate(scene.view);
        EXPECT_EQ(frame.MessageText(), scene.Prompt(IDS_PROMPT_EDIT));
        scene.Activate(window);
        EXPECT_EQ(frame.MessageText(), scene.Prompt(c.prompt));
    }
}

}  // namespace
}  // namespace morvane
