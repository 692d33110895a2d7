// Automatic metrics over the whole font in the running program: the run
// shows the shared progress dialog, which keeps every other window from
// input while it lasts; afterwards the document is modified and the chart
// shows the new spacing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QApplication>
#include <QPushButton>

#include "app/app_helpers.h"
#include "app/application.h"
#include "app/chart_helpers.h"
#include "app/chartwnd.h"
#include "app/progress.h"
#include "app/truetyperoad.h"
#include "metrics/autospacingruns.h"
#include "metricswindow/autospacing/autospacingcommands.h"
#include "metricswindow/autospacing/autospacingdialogs.h"
#include "metricswindow/files/metricsfiledialogs.h"
#include "metricswindow/metricswindow.h"
#include "model/fontutil.h"
#include "model/mastercontext.h"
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

// The program started on the font of boxes, its metrics window in the
// Metrics mode on "HO" with the commands hung on it.
class AutoSpacingInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = BoxesFont(scratch);
        test::WriteText(scratch.File("profile.ini"), "[Options]\nRegisterFileTypes=0\n");
        app.profilePath = scratch.File("profile.ini");
        ASSERT_TRUE(app.InitInstance({"-nologo", path}));
        frame = app.MainFrame();
        frame->ShowMetricsWindow(true);
        metrics = dynamic_cast<FPREVIEW*>(frame->ChildWindow(KIND_METRICS));
        ASSERT_NE(metrics, nullptr);
        frame->resize(1000, 700);
        (metrics->parentWidget() != nullptr ? metrics->parentWidget() : metrics)->resize(900, 400);
        QApplication::processEvents();
        metrics->SetDisplaySize(72);
        // The imported font keeps its own encoding: the glyphs by name.
        metrics->SetSampleText("/H/O");
        metrics->SetMode(METRICS_MODE_METRICS, true, false);
        ASSERT_FALSE(app.GetDocument()->IsModified());
    }
    void TearDown() override
    {
        SetSpacingRenderer(nullptr);
        if (app.GetDocument() != nullptr)
            app.GetDocument()->SetModifiedFlag(false);
        app.ExitInstance(0);
    }
    // Measures through the polygon fill, running what is given first.
    void MeasureWith(std::function<void()> before)
    {
        SetSpacingRenderer([polygon = PolygonSpacingRenderer(), before](const CGlyph& glyph, int32_t master,
                                                                         const GlyphList& glyphs, SpacingRaster& raster) {
            before();
            return polygon(glyph, master, glyphs, raster);
        });
    }
    // Answers the dialog: the whole font, sides 40 and 60 without inflation;
    // then goes on without a quick save.
    void AnswerWholeFont()
    {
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
        // A run over the whole font first offers the quick save: go on
        // without it.
        ui.dialogs.push_back([](QDialog& d) {
            auto* warning = dynamic_cast<CQuickSaveWarningDlg*>(&d);
            EXPECT_NE(warning, nullptr);
            if (warning != nullptr)
                warning->ContinueButton()->click();
            return d.result();
        });
    }
    CDocumentFont& Font() { return *app.GetFont(); }

    ScratchFolder scratch;
    MessageRecorder ui;
    CFontEditorApp app;
    CMainFrame* frame = nullptr;
    FPREVIEW* metrics = nullptr;
};

TEST_F(AutoSpacingInTheProgram, WholeFontMetricsMarkTheDocumentAndRedrawTheChart)
{
    auto* chart = dynamic_cast<CChartWnd*>(frame->ChildWindow(KIND_CHART));
    ASSERT_NE(chart, nullptr);
    CDocumentFont& font = Font();
    int32_t h = -1;
    ASSERT_EQ(font.FindGlyphIndex("H", h), 1);
    chart->CellView().EnsureVisible(font.SlotOfGlyph(h), font.SlotOfGlyph(h));
    ASSERT_GT(ExpectCellsShowCachedImages(chart->CellView(), font), 0);
    const std::vector<uint8_t> before = font.GlyphAt(h)->ChartImage();
    ASSERT_FALSE(before.empty());

    // While the run measures its glyphs the progress dialog is up and
    // modal: no other window takes input.
    int32_t measured = 0, whileModal = 0;
    MeasureWith([&] {
        ++measured;
        if (g_ProgressDlg != nullptr && g_ProgressDlg->isVisible() &&
            QApplication::activeModalWidget() == g_ProgressDlg)
            ++whileModal;
    });
    AnswerWholeFont();
    QApplication::processEvents();
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(metrics->Execute(ID_METRICS_AUTO));
    QApplication::processEvents();
    EXPECT_EQ(measured, 2);
    EXPECT_EQ(whileModal, 2);
    EXPECT_TRUE(g_ProgressDlg->isHidden());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The keyboard is back where it was before the run.
    EXPECT_EQ(QApplication::activeWindow(), frame);
    EXPECT_EQ(QApplication::focusWidget(), keyboard);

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
    ASSERT_EQ(metrics->Pane().RecordCount(), 2);
    EXPECT_EQ(metrics->Pane().Record(0).advance, 400);
}

TEST_F(AutoSpacingInTheProgram, CancelStopsTheRunAndKeepsWhatIsDone)
{
    // Cancel is clicked while the first glyph is measured; the next report
    // of the run delivers it.
    int32_t measured = 0;
    MeasureWith([&] {
        if (measured++ == 0)
            QMetaObject::invokeMethod(g_ProgressDlg->CancelButton(), "click", Qt::QueuedConnection);
    });
    AnswerWholeFont();
    ASSERT_TRUE(metrics->Execute(ID_METRICS_AUTO));
    EXPECT_EQ(measured, 1);
    // The glyph measured keeps its new spacing; the other one is untouched.
    const int32_t h = Font().FindGlyph("H")->Advance(0).x, o = Font().FindGlyph("O")->Advance(0).x;
    EXPECT_EQ(std::min(h, o), 400);
    EXPECT_EQ(std::max(h, o), 900);
    // What was done is kept and announced.
    EXPECT_TRUE(app.GetDocument()->IsModified());
    EXPECT_TRUE(g_ProgressDlg->isHidden());
}

// The pairs list beside the program: found by its name, every line is a pair
// of glyphs a Latin font has, and Auto Kerning with it tightens the classic
// pairs of DejaVu Sans.
TEST(ShippedPairsList, KernsTheClassicPairsOfALatinFont)
{
    const std::vector<PairsList> lists = FindPairsLists(MORVANE_PROGRAM_FOLDER);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].name, "Latin letters, figures and punctuation");
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed";
    std::unique_ptr<CDocumentFont> font;
    MessageRecorder messages;
    ASSERT_TRUE(ImportTrueTypeFont(path, font, nullptr).Ok());
    font->RebuildSlots();

    std::ifstream in(lists[0].path, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    int32_t lines = 0;
    while (std::getline(in, line)) {
        int32_t glyphs[4];
        EXPECT_EQ(ParseGlyphText(glyphs, 4, line.c_str(), *font, nullptr, -1), 2) << line;
        ++lines;
    }
    EXPECT_GT(lines, 150);

    AutoKerningParams params;
    // The dialog's Medium: a tenth of the average capital width (the font
    // is read at 1000 units to the em).
    params.whiteSpace = 68;
    params.maximumPairs = 1024;
    params.minimumValue = 10;
    font->ClearAllKerning();
    const int32_t set = AutoKernPairsList(*font, lists[0].path, params, 0, PolygonSpacingRenderer(), nullptr);
    EXPECT_GT(set, lines / 2);
    CMasterContext master;
    auto kern = [&](char left, char right) {
        const int32_t l = font->GlyphIndexAtSlot(static_cast<unsigned char>(left));
        const int32_t r = font->GlyphIndexAtSlot(static_cast<unsigned char>(right));
        return font->GlyphAt(l)->KernValue(master, r);
    };
    for (const char* pair : {"AV", "To", "LT", "Yo", "P.", "Ty"})
        EXPECT_LT(kern(pair[0], pair[1]), 0) << pair;
}

}  // namespace
}  // namespace morvane
