// Progress services: the status bar's progress mode, the meter, the
// "Processing..." dialog and its cancel flag.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "app/progress.h"
#include "app/strings.h"

namespace morvane {
namespace {

// Checks the ways progress is shown: panes in the frame's status bar, a drawn meter and a modal
// dialog. The status bar swaps its first pane for the progress panes while the mode is on and
// keeps the extra panes behind them. The dialog is reached through the global g_ProgressDlg, which
// the free functions and the callback object share, so each dialog test creates it, shows it,
// hides it and deletes it again before the next one starts. Drawn bars are measured by counting
// blue pixels in a grabbed image.
TEST(ProgressStatusBar, ProgressPanesComeAndGo)
{
    QMainWindow frame;
    auto* bar = new CProgressStatusBar(&frame);
    frame.setStatusBar(bar);
    frame.show();
    const uint32_t kindPanes[] = {112, 113};
    bar->SetExtraPanes(kindPanes, 2);
    EXPECT_EQ(bar->PaneIds(), (std::vector<uint32_t>{0, 112, 113}));

    std::string reading = "Reading font...";
    // The text pane gets exactly the width of its message and no borders, and the meter follows it
    // with 100 pixels.
    bar->SetProgress(1, true, &reading);
    EXPECT_TRUE(bar->InProgressMode());
    EXPECT_EQ(bar->PaneIds(), (std::vector<uint32_t>{ID_PROGRESS_TEXT, ID_PROGRESS_METER, ID_PROGRESS_PROMPT, 112, 113}));
    EXPECT_EQ(bar->PaneText(0), reading);
    EXPECT_EQ(bar->PaneWidth(0), bar->GetTextWidth(reading));
    EXPECT_FALSE(bar->PaneHasBorders(0));
    EXPECT_EQ(bar->PaneWidth(1), 100);
    EXPECT_EQ(bar->PaneText(2), "Press ESC to abort");
    EXPECT_EQ(bar->PaneWidth(2), -1);
    EXPECT_TRUE(bar->Meter().isVisible());

    // The kind's panes may change during the mode; the progress panes stay.
    const uint32_t otherPanes[] = {115};
    bar->SetExtraPanes(otherPanes, 1);
    EXPECT_EQ(bar->PaneIds(), (std::vector<uint32_t>{ID_PROGRESS_TEXT, ID_PROGRESS_METER, ID_PROGRESS_PROMPT, 115}));

    // With the meter switched off the mode stays on: its pane shrinks to width 0 instead of
    // leaving the list, and a null message keeps the earlier text.
    bar->SetProgress(1, false, nullptr);
    EXPECT_EQ(bar->PaneWidth(1), 0);
    EXPECT_FALSE(bar->Meter().isVisible());
    EXPECT_EQ(bar->PaneText(0), reading);

    // Leaving the mode brings back pane 0 followed by the extra panes set last, here 115 and not
    // the original 112 and 113.
    bar->SetProgress(0, false, nullptr);
    EXPECT_FALSE(bar->InProgressMode());
    EXPECT_EQ(bar->PaneIds(), (std::vector<uint32_t>{0, 115}));
    EXPECT_FALSE(bar->Meter().isVisible());
}

// Measures a bar's filled length by counting pure blue pixels along the middle row. The image is
// in device pixels, so the count equals widget units at a pixel ratio of 1.
int BlueColumns(QWidget& w)
{
    QImage image = w.grab().toImage();
    int y = image.height() / 2, blue = 0;
    for (int x = 0; x < image.width(); ++x)
        blue += image.pixelColor(x, y) == QColor(0, 0, 255) ? 1 : 0;
    return blue;
}

// A message longer than the window is cut at its edge: the window keeps its
// width.
TEST(ProgressStatusBar, ALongMessageDoesNotWidenTheWindow)
{
    QMainWindow frame;
    auto* bar = new CProgressStatusBar(&frame);
    frame.setStatusBar(bar);
    const uint32_t kindPanes[] = {112, 113};
    bar->SetExtraPanes(kindPanes, 2);
    frame.resize(600, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    bar->SetPaneText(0, "The font /a/long/path/to/a/font/file.ttf was opened without these parts, which it "
                        "cannot carry: GDEF, GSUB, the mappings of 304 characters beyond U+FFFF.");
    // The layout reacts to the new text through events, so they are processed before the widths
    // are read. The minimum width matters as well as the current one, since a larger minimum would
    // force the window wider.
    QApplication::processEvents();
    EXPECT_LT(frame.minimumSizeHint().width(), 600);
    EXPECT_EQ(frame.width(), 600);
}

TEST(ProgressMeter, FillsUpToThePositionAndClamps)
{
    CProgressMeter meter;
    // With 100 pixels inside, the range 0 to 100 gives one blue column for each step, so position
    // 25 fills 25 columns.
    meter.resize(102, 12);  // 100 pixels inside the bevel
    meter.SetRange(0, 100);
    meter.SetPos(25);
    EXPECT_EQ(BlueColumns(meter), 25);
    meter.SetPos(150);
    EXPECT_EQ(meter.Pos(), 100);
    EXPECT_EQ(BlueColumns(meter), 100);
    // An empty range has no proportion to draw, so nothing is filled.
    meter.SetRange(300, 300);
    EXPECT_EQ(BlueColumns(meter), 0);
    meter.SetRange(10, 0);  // swapped
    EXPECT_EQ(meter.Low(), 0);
    EXPECT_EQ(meter.High(), 10);
}

struct PercentCase {
    int32_t low, high, position;
    const char* shown;
};

// The percentage is the position's share of the range: 175 in 100 to 200 is 75 of 100, and 1 of 3
// is cut to 33. Positions outside the range end at 0% or 100%, and an empty range shows 0%.
TEST(ProgressDialog, PercentCases)
{
    QWidget frame;
    CreateProgressDialog(&frame);
    ASSERT_NE(g_ProgressDlg, nullptr);
    const PercentCase cases[] = {
        {0, 0, 5, "0%"}, {0, 200, 50, "25%"}, {0, 200, 200, "100%"}, {0, 200, 500, "100%"},
        {100, 200, 175, "75%"}, {0, 3, 1, "33%"}, {0, 200, -50, "0%"},
    };
    // The caller's cancel flag is optional; null means that no flag is kept for it.
    ProgressShow(nullptr);
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.shown);
        ProgressSetRange(c.low, c.high);
        ProgressSetPosition(c.position);
        EXPECT_EQ(g_ProgressDlg->PercentLabel()->text().toStdString(), c.shown);
    }
    g_ProgressDlg->resize(300, 100);
    ProgressSetRange(0, 100);
    ProgressSetPosition(50);
    CPercentBar& bar = g_ProgressDlg->Bar();
    EXPECT_EQ(bar.Percent(), 50);
    // At 50 percent the fill takes half of the bar's width less 4 pixels.
    EXPECT_EQ(BlueColumns(bar), (bar.width() - 4) / 2);
    ProgressSetText("Kerning...");
    EXPECT_EQ(g_ProgressDlg->MessageLabel()->text().toStdString(), "Kerning...");
    ProgressHide();
    EXPECT_TRUE(g_ProgressDlg->isHidden());
    // Deleting the dialog also resets the global pointer, which is what lets a later test create a
    // new one.
    delete g_ProgressDlg;
    EXPECT_EQ(g_ProgressDlg, nullptr);
}

TEST(ProgressDialog, CancelMakesTheNextCallAnswerCancelled)
{
    // Without the dialog nothing cancels.
    EXPECT_EQ(ProgressDialogCallback(1, 5), 0);
    QWidget frame;
    CreateProgressDialog(&frame);
    // Starts at 7 so that the reset to 0 made by ProgressShow can be seen.
    int32_t cancelled = 7;
    ProgressShow(&cancelled);
    EXPECT_EQ(cancelled, 0);
    CProgressDlgCallback callback;
    EXPECT_EQ(callback.SetRange(0, 10), 0);
    EXPECT_EQ(callback.SetPosition(5), 0);
    EXPECT_EQ(g_ProgressDlg->PercentLabel()->text().toStdString(), "50%");
    // The click waits in the queue; the callback's pump delivers it.
    QMetaObject::invokeMethod(g_ProgressDlg->CancelButton(), "click", Qt::QueuedConnection);
    // This call handles the queued click before it answers, so the same call already returns 1 and
    // the caller's flag is set with it.
    EXPECT_EQ(callback.SetPosition(6), 1);
    EXPECT_EQ(cancelled, 1);
    // Showing again starts uncancelled.
    ProgressHide();
    ProgressShow(nullptr);
    EXPECT_EQ(callback.Pump(), 0);
    ProgressHide();
    delete g_ProgressDlg;
}

TEST(ProgressDialog, OtherWindowsTakeNoInputWhileItIsUp)
{
    // The operation behind the dialog holds the font: the program's other
    // windows are blocked (Qt's modality) until it is hidden.
    QWidget frame;
    frame.show();
    CreateProgressDialog(&frame);
    ProgressShow(nullptr);
    // Qt's active modal widget is the dialog only between showing and hiding, so a missed
    // ProgressHide would leave the frame blocked.
    EXPECT_EQ(QApplication::activeModalWidget(), g_ProgressDlg);
    ProgressHide();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    delete g_ProgressDlg;
}

}  // namespace
}  // namespace morvane
