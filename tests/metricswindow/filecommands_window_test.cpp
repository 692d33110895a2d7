// The file commands and Print on the real metrics window: their enable
// rules as the tool bar shows them, Open Metrics changing the font with the
// change notice and the pane laid out again, Quick Save and Quick Open
// following the window's font and master, and Print to a PDF.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "metrics_helpers.h"
#include "pdf_text.h"
#include "metricswindow/files/installfilecommands.h"
#include "metricswindow/files/metricsfilecommands.h"
#include "metricswindow/files/metricsfiledialogs.h"
#include "metricswindow/files/metricsfilework.h"
#include "metricswindow/metricsstringpane.h"
#include "metricswindow/print/metricsprintjob.h"
#include "platform/commands.h"
#include "platform/modal.h"

namespace morvane::test {
namespace {

// Runs the file and print commands through the window's own router, with each dialog answered by a
// script queued beforehand. SetUp builds the window, points the user's data folder at a temporary
// one and then installs the commands. A test queues its answers in ui, executes a command, and
// checks the font, the pane, the frame's recorded messages or the files written. The environment
// variable belongs to the whole process, so TearDown puts it back.
class FileCommandsOnTheWindow : public MetricsWindowTest {
protected:
    void SetUp() override
    {
        MetricsWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The user's data folder is the test's own.
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            savedDataHome = data;
        setenv("XDG_DATA_HOME", dir.path().toStdString().c_str(), 1);
        commands = InstallMetricsFileCommands(*window);
        // File names are appended to this text as it stands, so it must end with a slash. The
        // installed commands write their snapshot here, while the free ConfirmQuickSave uses the
        // Morvane subfolder.
        commands->folder = dir.path().toStdString() + "/";
    }
    void TearDown() override
    {
        if (savedDataHome)
            setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        MetricsWindowTest::TearDown();
    }
    // The action holds its state from the last update, so UpdateActions comes first. True needs
    // both the action and the window's query to say enabled.
    bool Enabled(uint32_t id)
    {
        window->Router().UpdateActions();
        return window->Router().Action(id)->isEnabled() && window->Query(id).Enabled();
    }
    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    QTemporaryDir dir;
    // Stays without a value when the variable was not set, so TearDown can tell that case from a
    // variable set to an empty text.
    std::optional<std::string> savedDataHome;
    std::shared_ptr<CMetricsFileCommands> commands;
    CScriptedModalUi ui;
};

TEST_F(FileCommandsOnTheWindow, EnableRules)
{
    // SetUp gives the window no font: the four file commands are disabled, but printing is not.
    EXPECT_FALSE(Enabled(ID_METRICS_OPEN));
    EXPECT_FALSE(Enabled(ID_METRICS_SAVE));
    EXPECT_FALSE(Enabled(ID_METRICS_QUICK_SAVE));
    EXPECT_FALSE(Enabled(ID_METRICS_QUICK_OPEN));
    EXPECT_TRUE(Enabled(ID_METRICS_PRINT));
    EXPECT_TRUE(window->Router().Query(kPrintCommandId).Enabled());

    Show("AV", METRICS_MODE_PREVIEW);
    EXPECT_TRUE(Enabled(ID_METRICS_OPEN));
    EXPECT_TRUE(Enabled(ID_METRICS_SAVE));
    EXPECT_FALSE(Enabled(ID_METRICS_QUICK_SAVE));
    window->SetMode(METRICS_MODE_METRICS, true, false);
    EXPECT_TRUE(Enabled(ID_METRICS_QUICK_SAVE));
    EXPECT_FALSE(Enabled(ID_METRICS_QUICK_OPEN));

    ASSERT_TRUE(window->Execute(ID_METRICS_QUICK_SAVE));
    EXPECT_TRUE(std::filesystem::exists(Path("~SAVE.AFM")));
    EXPECT_TRUE(window->QuickSaved());
    EXPECT_TRUE(Enabled(ID_METRICS_QUICK_OPEN));
    // Preview mode disables Quick Open without losing the quick save, so going to kerning mode
    // enables it again.
    window->SetMode(METRICS_MODE_PREVIEW, true, false);
    EXPECT_FALSE(Enabled(ID_METRICS_QUICK_OPEN));
    window->SetMode(METRICS_MODE_KERNING, true, false);
    EXPECT_TRUE(Enabled(ID_METRICS_QUICK_OPEN));

    // Another font clears the quick save; the same font again keeps it.
    window->SetFont(font.get());
    EXPECT_TRUE(Enabled(ID_METRICS_QUICK_OPEN));
    // The window gets its first font back before this local one is destroyed, so it does not keep
    // a pointer to it. Going back does not restore the quick save.
    CDocumentFont other(1);
    window->SetFont(&other);
    EXPECT_FALSE(Enabled(ID_METRICS_QUICK_OPEN));
    window->SetFont(font.get());
    EXPECT_FALSE(Enabled(ID_METRICS_QUICK_OPEN));
}

// The question the window's other bulk commands ask writes the snapshot
// into the user's data folder and sets the window's quick-save state.
TEST_F(FileCommandsOnTheWindow, ConfirmQuickSaveForTheWindowsOtherCommands)
{
    Show("AV", METRICS_MODE_KERNING);
    // A button's object name is its dialog id. The click runs the dialog's own handler, and the
    // script hands back the result that it set.
    ui.dialogs.push_back([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QString::number(IDC_QUICK_SAVE_CONTINUE)), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(ConfirmQuickSave(*window), 1);
    EXPECT_TRUE(window->QuickSaved());
    EXPECT_EQ(UserDataFolder(), dir.path().toStdString() + "/Morvane/");
    EXPECT_TRUE(std::filesystem::exists(UserDataFolder() + kQuickSaveName));
    EXPECT_TRUE(Enabled(ID_METRICS_QUICK_OPEN));
    ui.dialogs.push_back([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QString::number(IDCANCEL_RESULT)), Qt::LeftButton);
        return d.result();
    });
    // Cancel gives 0, the answer that stops the caller, where the click on continue gave 1.
    EXPECT_EQ(ConfirmQuickSave(*window), 0);
}

TEST_F(FileCommandsOnTheWindow, OpenMetricsChangesTheFontAndThePane)
{
    Show("AV", METRICS_MODE_METRICS);
    std::ofstream(Path("test.afm")) << "StartFontMetrics 2.0\nFontName Test\nStartCharMetrics 2\n"
                                       "C 65 ; WX 600 ; N A ; B 50 0 550 600 ;\n"
                                       "C 86 ; WX 500 ; N V ; B 30 0 470 600 ;\nEndCharMetrics\n"
                                       "StartKernData\nStartKernPairs 1\nKPX A V -80\nEndKernPairs\n"
                                       "EndKernData\nEndFontMetrics\n";
    ui.files.push_back(FileDialogResult{Path("test.afm"), 0});
    // The choices dialog comes up before the quick-save question, so the scripts are queued in
    // that order.
    ui.dialogs.push_back([](QDialog& d) {
        auto* dlg = dynamic_cast<CImportMetricsDlg*>(&d);
        if (dlg == nullptr)
            return 0;
        dlg->MetricsCombo()->setCurrentIndex(1);
        dlg->KerningCombo()->setCurrentIndex(1);
        dlg->OnOK();
        return dlg->result();
    });
    ui.dialogs.push_back([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QString::number(IDOK_RESULT)), Qt::LeftButton);
        return d.result();
    });
    ASSERT_TRUE(window->Execute(ID_METRICS_OPEN));
    EXPECT_EQ(ui.dialogsRun, 2);
    // MakeBoxFont gave A an advance of 500, so 600 comes from the file. Record 0 is the A of "AV",
    // and it shows 600 only once the pane is laid out again.
    EXPECT_EQ(Glyph("A").Advance(0).x, 600);
    EXPECT_EQ(frame.Count(WM_FONTCHANGED), 1);
    EXPECT_EQ(window->Pane().Record(0).advance, 600);
    EXPECT_EQ(Glyph("A").KernValueAt(Glyph("A").FindKernPair(Index("V")), 0), -80);
}

TEST_F(FileCommandsOnTheWindow, PrintPrintsWhatThePaneShows)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    Show("AVA", METRICS_MODE_KERNING, 100);
    // Pair 0 of "AVA" is A with V, and this -60 is the number looked for in the printed text.
    window->SetPairKerning(0, -60);
    AssignString(font->fontInfo.fontName, "TestSerif-Regular");
    ui.printers.push_back(PrintDialogResult{"", Path("window.pdf")});
    ASSERT_TRUE(window->Execute(ID_METRICS_PRINT));
    std::string text = PdfText(Path("window.pdf"), dir.path().toStdString());
    for (const char* expected : {"MORVANE PREVIEW PRINTOUT", "Preview of the font: TestSerif-Regular",
                                 "Preview kerning for: AVA", "Page 1/1", ">< -60"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

    // The second printout goes through the other print command id. A and V both advance 500, which
    // the pair kerning leaves alone.
    window->SetMode(METRICS_MODE_METRICS, true, false);
    ui.printers.push_back(PrintDialogResult{"", Path("frame.pdf")});
    ASSERT_TRUE(window->Router().Execute(kPrintCommandId));
    text = PdfText(Path("frame.pdf"), dir.path().toStdString());
    EXPECT_NE(text.find("Preview metrics for: AVA"), std::string::npos) << text;
    EXPECT_NE(text.find("< 500 >"), std::string::npos) << text;
}

}  // namespace
}  // namespace morvane::test
