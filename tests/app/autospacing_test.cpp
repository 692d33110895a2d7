// Automatic metrics over the whole font in the running program: the run
// shows the shared progress dialog, which keeps every other window from
// input while it lasts; afterwards the document is modified and the chart
// shows the new spacing.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/app_helpers.h"
#include "app/application.h"
#include "app/chart_helpers.h"
#include "app/chartwnd.h"
#include "app/progress.h"
#include "metricswindow/autospacing/autospacingcommands.h"
#include "metricswindow/autospacing/autospacingdialogs.h"
#include "metricswindow/metricswindow.h"
#include "platform/controls.h"
#include "render/glyph_fixture.h"
#include "render/spacingraster.h"

namespace morvane {
namespace {

using test::MessageRecorder;
using test::ScratchFolder;

// A font of two boxes far from their advances' edges.
std::string BoxesFont(const ScratchFolder& scratch)
{
    CFontDocument document;
    document.OnNewDocument();
    for (const char* name : {"H", "O"}) {
        CGlyph& glyph = *document.Font()->GlyphAt(document.Font()->AddNewGlyph(name));
        fixture::AddNode(glyph, NODE_MOVE, {ShortPoint(200, 0)});
        fixture::AddNode(glyph, NODE_LINE, {ShortPoint(500, 0)});
        fixture::AddNode(glyph, NODE_LINE, {ShortPoint(500, 700)});
        fixture::AddNode(glyph, NODE_LINE, {ShortPoint(200, 700)});
        glyph.SetAdvance(0, ShortPoint(900, 0));
    }
    AssignString(document.Font()->fontInfo.fullName, "Boxes");
    MessageRecorder ui;
    EXPECT_TRUE(document.OnSaveDocument(scratch.File("boxes.gsd")));
    return scratch.File("boxes.gsd");
}

TEST(AutoSpacingInTheProgram, WholeFontMetricsMarkTheDocumentAndRedrawTheChart)
{
    ScratchFolder scratch;
    const std::string path = BoxesFont(scratch);
    test::WriteText(scratch.File("profile.ini"), "[Options]\nRegisterFileTypes=0\n");
    MessageRecorder ui;
    CFontEditorApp app;
    app.profilePath = scratch.File("profile.ini");
    ASSERT_TRUE(app.InitInstance({"-nologo", path}));
    CMainFrame* frame = app.MainFrame();
    auto* chart = dynamic_cast<CChartWnd*>(frame->ChildWindow(KIND_CHART));
    ASSERT_NE(chart, nullptr);
    CDocumentFont& font = *app.GetFont();
    int32_t h = -1;
    ASSERT_EQ(font.FindGlyphIndex("H", h), 1);
    chart->CellView().EnsureVisible(font.SlotOfGlyph(h), font.SlotOfGlyph(h));
    ASSERT_GT(ExpectCellsShowCachedImages(chart->CellView(), font), 0);
    const std::vector<uint8_t> before = font.GlyphAt(h)->ChartImage();
    ASSERT_FALSE(before.empty());

    frame->ShowMetricsWindow(true);
    auto* metrics = dynamic_cast<FPREVIEW*>(frame->ChildWindow(KIND_METRICS));
    ASSERT_NE(metrics, nullptr);
    InstallAutoSpacingCommands(*metrics);
    frame->resize(1000, 700);
    (metrics->parentWidget() != nullptr ? metrics->parentWidget() : metrics)->resize(900, 400);
    QApplication::processEvents();
    metrics->SetDisplaySize(72);
    metrics->SetSampleText("/H/O");
    metrics->SetMode(METRICS_MODE_METRICS, true, false);
    ASSERT_FALSE(app.GetDocument()->IsModified());

    // While the run measures its glyphs the progress dialog is up and
    // modal: no other window takes input.
    int32_t measured = 0, whileModal = 0;
    const SpacingRenderer polygon = PolygonSpacingRenderer();
    const SpacingRenderer previous =
        SetSpacingRenderer([&](const CGlyph& glyph, int32_t master, const GlyphList& glyphs, SpacingRaster& raster) {
            ++measured;
            if (g_ProgressDlg != nullptr && g_ProgressDlg->isVisible() &&
                QApplication::activeModalWidget() == g_ProgressDlg)
                ++whileModal;
            return polygon(glyph, master, glyphs, raster);
        });
    ui.dialogs.push_back([](QDialog& d) {
        auto& dialog = static_cast<CAutoMetricsDlg&>(d);
        // No current glyph: string and whole font only.
        EXPECT_EQ(dialog.areaCombo->count(), 2);
        dialog.areaCombo->SetCurSel(1);
        dialog.whiteSpaceCombo->SetCurSel(5);
        dialog.customLeftEdit->SetWindowText("40");
        dialog.customRightEdit->SetWindowText("60");
        dialog.inflateCombo->SetCurSel(0);
        dialog.OnOK();
        return d.result();
    });
    ASSERT_TRUE(metrics->Execute(ID_METRICS_AUTO));
    SetSpacingRenderer(previous);
    EXPECT_EQ(measured, 2);
    EXPECT_EQ(whileModal, 2);
    EXPECT_TRUE(g_ProgressDlg->isHidden());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Both boxes moved: left 40, advance 40 + 300 + 60.
    for (const char* name : {"H", "O"}) {
        EXPECT_EQ(font.FindGlyph(name)->Advance(0).x, 400) << name;
    }
    EXPECT_TRUE(app.GetDocument()->IsModified());
    // The chart drew its cells anew from images of the new spacing.
    chart->CellView().EnsureVisible(font.SlotOfGlyph(h), font.SlotOfGlyph(h));
    EXPECT_GT(ExpectCellsShowCachedImages(chart->CellView(), font), 0);
    EXPECT_NE(font.GlyphAt(h)->ChartImage(), before);
    // The pane shows the new advances.
    ASSERT_EQ(metrics->Font(), &font);
    ASSERT_EQ(metrics->Pane().RecordCount(), 2)
        << metrics->SampleText() << " " << metrics->Pane().width() << "x" << metrics->Pane().height() << " mode "
        << metrics->Mode() << " visible " << metrics->isVisible();
    EXPECT_EQ(metrics->Pane().Record(0).advance, 400);
    app.GetDocument()->SetModifiedFlag(false);
    app.ExitInstance(0);
}

}  // namespace
}  // namespace morvane
