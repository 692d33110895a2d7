// The glyph window's Transform Selection and Print commands on the real
// window: when they are enabled, the transform as one step of the window's
// undo that Cancel takes back, the start asked for by a tool, and the
// printout to a PDF file.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/transformtool.h"
#include "editor/window/glyphview.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "platform/commands.h"
#include "platform/messagetarget.h"
#include "platform/modal.h"
#include "render/gdiresources.h"
#include "render/pdfpage.h"
#include "shell/messages.h"

namespace morvane {
namespace {

using testing::Nodes;
using testing::NodeValue;
using testing::Pos;

constexpr uint32_t ID_TRANSFORM_SELECTION = 32830;
constexpr uint32_t ID_PRINT = 57607;

// The main frame's part: it hears the change notices and answers nothing;
// the window keeps its own undo steps and hears the end of its tools.
class SilentMainFrame : public QObject, public CMessageTarget {
public:
    // QObject comes first in the base list, so it is already constructed when its pointer is
    // handed to CMessageTarget.
    SilentMainFrame() : CMessageTarget(this) {}
};

// Each test gets a fresh font with one square glyph, opened in a shown window. The window reaches
// the font, the resources and the main frame through pointers to fixture members, so those must
// outlive it.
class GlyphWindowTransform : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_GdiResources = &resources;
        auto glyph = std::make_unique<CGlyph>(1);
        testing::AddSquare(*glyph, 100, 100, 200);
        glyph->SetName("square");
        // The move leaves the local pointer empty. From here on the glyph is reached through the
        // font by this index, as Glyph() does.
        index = font.AddGlyph(std::move(glyph), 0);
        font.fontInfo.fontName = DupTrimmed("WindowTest");
        GlyphViewHooks hooks;
        hooks.activeFont = [this] { return &font; };
        view = std::make_unique<GlyphView>(nullptr, nullptr, std::move(hooks));
        view->SetMainFrame(&main);
        view->resize(700, 600);
        view->show();
        view->OpenGlyph(index);
        // Handles the events pending from show and resize before a test turns glyph coordinates
        // into canvas pixels.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes while the global resource pointer is still set. Left to the member
        // destructors, it would be destroyed after TearDown had cleared that pointer.
        view.reset();
        g_GdiResources = nullptr;
    }

    // Asks the window anew on each call, so a test sees the state after its latest step and not a
    // stored one.
    CCmdUI State(uint32_t id) { return view->Commands().Query(id); }
    CEditCanvas& Canvas() { return *view->Canvas(); }
    CGlyph& Glyph() { return *font.GlyphAt(index); }
    // Turns glyph units into canvas pixels, so mouse positions follow the current mapping instead
    // of assuming a zoom.
    QPoint View(int32_t x, int32_t y)
    {
        return QPoint(Canvas().Mapping().XToView(x), Canvas().Mapping().YToView(y));
    }

    CGdiResourceSet resources;
    SilentMainFrame main;
    CFontObject font{0};
    int32_t index = -1;
    std::unique_ptr<GlyphView> view;
};

TEST_F(GlyphWindowTransform, TransformSelectionIsOneUndoStepThatCancelTakesBack)
{
    ASSERT_TRUE(view->HasGlyph());
    CGlyphTool* before = Canvas().Tool();
    EXPECT_TRUE(State(ID_TRANSFORM_SELECTION).Enabled());
    EXPECT_FALSE(State(ID_TRANSFORM_SELECTION).Checked());
    // A copy of the node values, taken before the transform, for the comparison after Cancel.
    const std::vector<NodeValue> original = Nodes(Glyph());

    ASSERT_TRUE(view->Commands().Execute(ID_TRANSFORM_SELECTION));
    auto* tool = dynamic_cast<CTransformTool*>(Canvas().Tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->PreviousTool(), before);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_TRANSFORM);
    EXPECT_FALSE(State(ID_TRANSFORM_SELECTION).Enabled()) << "one modal command at a time";
    EXPECT_TRUE(State(ID_TRANSFORM_SELECTION).Checked());

    // Two moves of the whole frame: a press inside it, then 30 pixels
    // right, twice.
    QWidget* w = &Canvas();
    for (int i = 0; i < 2; ++i) {
        // The first drag has already shifted the frame, so the second press starts at x = 170
        // instead of 150.
        const QPoint from = View(150 + 20 * i, 150);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(w, from + QPoint(15, 0));
        // Both moves are measured from the press point, so a drag covers 30 pixels in total, not
        // 45.
        QTest::mouseMove(w, from + QPoint(30, 0));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 0));
    }
    // Node 0 starts at x = 100. The drag is in pixels and this difference in glyph units, so only
    // its direction is checked, not its size.
    const int32_t moved = Pos(Glyph(), 0).x - 100;
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(view->CanUndo());

    QTest::keyClick(w, Qt::Key_Escape);
    // Delivers what the key press may have queued, so the checks below see the finished state.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Nodes(Glyph()), original) << "both moves taken back by one undo";
    // Had each drag left its own step, one would still be here to undo.
    EXPECT_FALSE(view->CanUndo());
    EXPECT_EQ(Canvas().Tool(), before);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_NONE);
    EXPECT_TRUE(State(ID_TRANSFORM_SELECTION).Enabled());
}

TEST_F(GlyphWindowTransform, AToolAsksForTheTransformOnlyForASelection)
{
    CGlyphTool* before = Canvas().Tool();
    // Nothing selected: nothing starts.
    Canvas().Frame()->StartTransform();
    EXPECT_EQ(Canvas().Tool(), before);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_NONE);
    // Sets the bit directly and keeps the node's other flags. With one node selected the tool
    // works on part of the glyph, hence the false WholeGlyph below.
    Glyph().NodeAt(1)->header |= NODE_SELECTED;
    Canvas().Frame()->StartTransform();
    auto* tool = dynamic_cast<CTransformTool*>(Canvas().Tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->WholeGlyph());
    // OK keeps what was done and ends the mode.
    QTest::keyClick(&Canvas(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Canvas().Tool(), before);
    EXPECT_EQ(view->CommandMode(), COMMAND_MODE_NONE);
}

TEST_F(GlyphWindowTransform, PrintPutsTheGlyphOnAPageAndSaysWhenThePrinterFails)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is needed to read the printout";
    EXPECT_TRUE(State(ID_PRINT).Enabled());
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string pdf = (std::filesystem::temp_directory_path() / ("morvane_glyph_window_print_" + std::to_string(::getpid()) + ".pdf")).string();
    std::filesystem::remove(pdf);
    CScriptedModalUi ui;
    // Queues the print dialog's answer, with the PDF path as the output.
    ui.printers.push_back(PrintDialogResult{"", pdf});
    ASSERT_TRUE(view->Commands().Execute(ID_PRINT));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Glyph #" + std::to_string(index) + " From Font: WindowTest"), std::string::npos) << text;
    EXPECT_NE(text.find("Glyph Name: square"), std::string::npos) << text;
    // Success shows no dialog, so the count of 1 further down comes from the failed print alone.
    EXPECT_EQ(ui.dialogsRun, 0);
    // The visible part of the square prints black in preview.
    GreyPage page;
    ASSERT_TRUE(RenderPdf(pdf, 50, page));
    EXPECT_NE(InkBox(page).right, 0);
    std::filesystem::remove(pdf);
    std::filesystem::remove(pdf + ".pgm");

    // The folder does not exist, so the file cannot be created. The dialog queued next answers the
    // error message.
    ui.printers.push_back(PrintDialogResult{"", "/nonexistent-folder/glyph.pdf"});
    ui.dialogs.push_back([](QDialog&) { return 1; });
    view->Commands().Execute(ID_PRINT);
    EXPECT_EQ(ui.dialogsRun, 1) << "the failure is reported";

    // Without an open glyph both commands must turn off, though the window itself is still there.
    view->CloseGlyph();
    EXPECT_FALSE(State(ID_PRINT).Enabled());
    EXPECT_FALSE(State(ID_TRANSFORM_SELECTION).Enabled());
}

}  // namespace
}  // namespace morvane
