// The main frame's properties window: made on first use, the chart's focus
// shown on its Symbol page, renaming from there, the None page when no
// child window is active, and hiding instead of closing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/app_helpers.h"
#include "app/appprofile.h"
#include "app/chartwnd.h"
#include "app/glyphwindow.h"
#include "app/mainframe.h"
#include "app/standin.h"
#include "editor/properties/propertieswindow.h"
#include "editor/window/glyphview.h"
#include "shell/messages.h"
#include "model/font_helpers.h"
#include "platform/iniprofile.h"
#include "render/gdiresources.h"
#include "platform/commands.h"
#include "render/glyphpainter.h"

namespace morvane {
namespace {

// Drives the main frame's properties window through real frames, documents and child windows. A
// scene builds a frame with a document and opens a chart or glyph window; selecting something
// there changes the page or the values the properties window shows. Edits travel the other way,
// from a page's control into the font, when Return is pressed or the frame is sent a refresh
// message. The frame makes the window on demand and keeps that one object, which is hidden and
// shown again, and the last tests follow its position through the profile and on the screen.
class PropertiesWindowFrame : public test::DrawingWindows {};

struct ChartScene : test::FramedDocument {
    // The factory is set before the startup is finished and before the chart is asked for, since
    // it supplies the child windows. The glyphs exist before the chart opens. The cast leaves
    // chart null if another kind of window was made, which is why the first test asserts it.
    ChartScene()
    {
        frame.SetChildWindowFactory(ChartWindowFactory(StandInChildFactory(), nullptr));
        frame.resize(1100, 800);
        frame.show();
        frame.FinishStartup();
        CDocumentFont& font = *document.Font();
        font.AddNewGlyph("A");
        font.AddNewGlyph("B");
        frame.ShowFontChart();
        QApplication::processEvents();
        chart = dynamic_cast<CChartWnd*>(frame.ChildWindow(KIND_CHART));
    }
    // Needs the properties window to exist already: the frame returns null until it has been made.
    CSymbolPropertyPage& Symbol() { return frame.PropertiesWindow()->Sheet()->SymbolPage(); }

    CChartWnd* chart = nullptr;
};

TEST_F(PropertiesWindowFrame, TheChartsPropertiesCommandMakesTheWindowAndShowsTheFocusedGlyph)
{
    ChartScene scene;
    ASSERT_NE(scene.chart, nullptr);
    // The slot is given by character code, so 'A' selects slot 65, the number expected in the code
    // field below.
    scene.chart->SelectSlot('A');
    EXPECT_EQ(scene.frame.PropertiesWindow(), nullptr);
    // The command goes through the frame's router, as a menu choice would, and is what first
    // creates the window.
    ASSERT_TRUE(scene.frame.Router().Execute(ID_CHART_PROPERTIES));
    ASSERT_NE(scene.frame.PropertiesWindow(), nullptr);
    EXPECT_TRUE(scene.frame.PropertiesWindow()->isVisible());
    EXPECT_EQ(scene.frame.PropertiesWindow()->Sheet()->PageCode(), PAGE_SYMBOL);
    EXPECT_EQ(scene.Symbol().NameCombo()->GetWindowText(), "A");
    EXPECT_EQ(scene.Symbol().CodeEdit()->GetWindowText(), "65");
    // The focus moving in the chart follows on the page.
    scene.chart->SelectSlot('B');
    EXPECT_EQ(scene.Symbol().NameCombo()->GetWindowText(), "B");
}

TEST_F(PropertiesWindowFrame, ANameTypedOnTheSymbolPageRenamesTheGlyph)
{
    ChartScene scene;
    scene.chart->SelectSlot('B');
    ASSERT_TRUE(scene.frame.Router().Execute(ID_CHART_PROPERTIES));
    CPropertiesFrame* window = scene.frame.PropertiesWindow();
    // Keyboard focus needs an active window, so the test activates the window and waits before it
    // gives the name field the focus.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QLineEdit* name = scene.Symbol().NameCombo()->lineEdit();
    name->setFocus();
    // Selecting the old name first makes the typed text replace "B" instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "Bee");
    // Enter applies the page and hides the window.
    QTest::keyClick(name, Qt::Key_Return);
    int32_t index = -1;
    EXPECT_EQ(scene.document.Font()->FindGlyphIndex("Bee", index), 1);
    EXPECT_TRUE(scene.document.IsModified());
    EXPECT_FALSE(window->isVisible());
    // The same pointer as before: Return hid the window and did not destroy it.
    EXPECT_EQ(scene.frame.PropertiesWindow(), window);
    // The keyboard goes back to the frame, its chart and the chart's menus.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &scene.frame);
    EXPECT_EQ(scene.frame.WindowKind(), KIND_CHART);
}

TEST_F(PropertiesWindowFrame, NoActiveChildShowsTheNonePageAndClosingHides)
{
    ChartScene scene;
    scene.chart->SelectSlot('A');
    scene.frame.ShowPropertiesWindow();
    scene.frame.ShowSymbolInProperties(0);
    CPropertiesFrame* window = scene.frame.PropertiesWindow();
    ASSERT_EQ(window->Sheet()->PageCode(), PAGE_SYMBOL);
    // With the active kind set to none, the page switches even though the glyph shown before still
    // exists.
    scene.frame.SetActiveWindowKind(KIND_NONE);
    EXPECT_EQ(window->Sheet()->PageCode(), PAGE_NONE);
    // The close is refused, so close() returns false, and the window is hidden instead. The frame
    // can therefore show the same object again below.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    scene.frame.ShowPropertiesWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(scene.frame.PropertiesWindow(), window);
}

// The glyph index stays the same while the encoding moves the glyph to another slot, so the code
// on the page has to be read again. In ISO Latin 1 Adieresis has code 196, and the check against
// the earlier text rules out that it was there from the start.
TEST_F(PropertiesWindowFrame, AnotherEncodingRefreshesTheSymbolShown)
{
    ChartScene scene;
    CDocumentFont& font = *scene.document.Font();
    font.AddNewGlyph("Adieresis");
    int32_t index = -1;
    ASSERT_EQ(font.FindGlyphIndex("Adieresis", index), 1);
    // Made without being shown; the page can be filled and read while the window is hidden.
    scene.frame.CreatePropertiesWindow();
    scene.frame.ShowSymbolInProperties(index);
    const std::string before = scene.Symbol().CodeEdit()->GetWindowText();
    scene.frame.ApplyEncoding(3);  // ISO Latin 1
    EXPECT_EQ(scene.Symbol().CodeEdit()->GetWindowText(), std::to_string(font.SlotOfGlyph(index)));
    EXPECT_NE(scene.Symbol().CodeEdit()->GetWindowText(), before);
    EXPECT_EQ(scene.Symbol().CodeEdit()->GetWindowText(), "196");
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// The glyph window's selection reaches the properties window, and a value
// applied there changes the glyph with an undo step.
struct GlyphScene : test::FramedDocument {
    GlyphScene()
    {
        frame.SetChildWindowFactory(ChartWindowFactory(GlyphWindowFactory(StandInChildFactory()), nullptr));
        frame.resize(1100, 800);
        frame.show();
        frame.FinishStartup();
        CDocumentFont& font = *document.Font();
        index = font.AddNewGlyph("A");
        test::AppendSquare(*font.GlyphAt(index));
        frame.EditGlyph(index, true);
        QApplication::processEvents();
        view = dynamic_cast<GlyphView*>(frame.ChildWindow(KIND_GLYPH));
    }
    // Reads the coordinates from the document's font, so a test sees what was really applied and
    // not what the page displays.
    ShortPoint Node(int32_t n) const
    {
        const CGlyph& glyph = *document.Font()->GlyphAt(index);
        return glyph.NodeAt(n)->Point(0, 0, glyph.MasterCount());
    }

    int32_t index = -1;
    GlyphView* view = nullptr;
};

TEST_F(PropertiesWindowFrame, ANodeSelectedInTheGlyphWindowIsEditedOnTheNodePage)
{
    GlyphScene scene;
    ASSERT_NE(scene.view, nullptr);
    ASSERT_EQ(scene.view->GlyphIndex(), scene.index);
    // Stands in for a click in the glyph window: the first value, 1, is the kind and leads to the
    // node page, the second is the node's index, here 2.
    scene.view->SendMessage(WM_OBJECTSELECTED, 1, 2);
    CPropertiesFrame* window = scene.frame.PropertiesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->Sheet()->PageCode(), PAGE_NODE);
    CEditBox* x = window->Sheet()->NodePage().Spin(IDC_NODE_X)->Edit();
    // The square's node 2 lies at 300, 200, so the page starts from its x.
    EXPECT_EQ(x->GetWindowText(), "300");
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "350");
    QTest::keyClick(x, Qt::Key_Return);
    // Only x was typed; y keeps its 200.
    EXPECT_EQ(scene.Node(2), ShortPoint(350, 200));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(scene.document.IsModified());
    ASSERT_TRUE(scene.view->CanUndo());
    // One undo step takes the node back to 300, 200, so the edit from the page is recorded in the
    // glyph window's own undo list.
    scene.view->Undo();
    EXPECT_EQ(scene.Node(2), ShortPoint(300, 200));
}

TEST_F(PropertiesWindowFrame, TheGlyphWindowsRefreshAppliesTheShownPage)
{
    GlyphScene scene;
    ASSERT_NE(scene.view, nullptr);
    // Kind 6 leads to the metrics page; its second value is 0 here.
    scene.view->SendMessage(WM_OBJECTSELECTED, 6, 0);
    CPropertiesFrame* window = scene.frame.PropertiesWindow();
    ASSERT_EQ(window->Sheet()->PageCode(), PAGE_METRICS);
    // Setting the text does not press Return, so the new width waits on the page until the refresh
    // message makes the frame apply it.
    window->Sheet()->MetricsPage().Spin(IDC_METRICS_WIDTH)->Edit()->SetWindowText("640");
    scene.frame.SendMessage(WM_REFRESHPROPERTIES, 0, 0);
    EXPECT_EQ(scene.document.Font()->GlyphAt(scene.index)->Advance(0).x, 640);
    EXPECT_TRUE(scene.view->CanUndo());
    // The glyph page when the window shows no object.
    scene.view->SendMessage(WM_OBJECTSELECTED, 0, 0);
    EXPECT_EQ(window->Sheet()->PageCode(), PAGE_GLYPH);
    EXPECT_EQ(window->Sheet()->GlyphPage().Control<QLabel>(IDC_GLYPH_NAME)->text().toStdString(), "A");
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

TEST_F(PropertiesWindowFrame, ThePlacementIsRestoredWhenMadeAndStoredWhenTheFrameCloses)
{
    test::ScratchFolder folder;
    CIniProfile profile(folder.File("Morvane.ini"));
    SetAppProfile(&profile);
    // The position must be in the profile before the window is made, because that is when it is
    // read.
    profile.WriteInt("General", "PropertyWndX", 123);
    profile.WriteInt("General", "PropertyWndY", 45);
    {
        // The inner block ends the frame's life before the profile is read, so the values below
        // are what closing left behind.
        test::FramedDocument scene;
        scene.frame.show();
        scene.frame.CreatePropertiesWindow();
        CPropertiesFrame* window = scene.frame.PropertiesWindow();
        EXPECT_EQ(window->pos(), QPoint(123, 45));
        EXPECT_FALSE(window->isVisible());
        window->move(210, 140);
        // Closing the frame stores the position of the properties window too, although it was
        // never shown: the 123, 45 from the start becomes 210, 140.
        EXPECT_TRUE(scene.frame.close());
    }
    EXPECT_EQ(profile.GetInt("General", "PropertyWndX", -1), 210);
    EXPECT_EQ(profile.GetInt("General", "PropertyWndY", -1), 140);
    // The profile is a local object, so the program-wide pointer is cleared before it goes.
    SetAppProfile(nullptr);
}

// Whatever page it shows, the window lies inside the screen's available
// area, at one size, that of its largest page; a position stored on a
// screen no longer there does not take it off the screen.
TEST_F(PropertiesWindowFrame, TheWindowLiesInsideTheScreenOnEveryPageAtOneSize)
{
    test::ScratchFolder folder;
    CIniProfile profile(folder.File("Morvane.ini"));
    SetAppProfile(&profile);
    // The first pair is the one that the placement tests expect to leave a window's position
    // alone; the second lies far outside the screen.
    for (QPoint stored : {QPoint(-1, -1), QPoint(5000, 4000)}) {
        SCOPED_TRACE(stored.x());
        profile.WriteInt("General", "PropertyWndX", stored.x());
        profile.WriteInt("General", "PropertyWndY", stored.y());
        GlyphScene scene;
        ASSERT_NE(scene.view, nullptr);
        // The glyph window reaches the screen's bottom edge: half the window
        // below it would be off the screen.
        const QRect area = scene.frame.screen()->availableGeometry();
        scene.view->SendMessage(WM_OBJECTSELECTED, 1, 2);
        CPropertiesFrame* window = scene.frame.PropertiesWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // Taken once, on the node page, and compared with the size on every page that follows.
        const QSize size = window->frameGeometry().size();
        const QSize largest = window->Sheet()->LargestPageSize();
        // The sheet already has room for the largest page while it shows another one, so switching
        // pages need not resize the window.
        EXPECT_GE(window->Sheet()->width(), largest.width());
        EXPECT_GE(window->Sheet()->height(), largest.height());
        // Values from 0 up are object kinds sent by message; -1 and -2 are marks of this test for
        // the symbol page and the none page, which are called directly. The list ends with 1
        // again, so the first page is also measured after the others were shown.
        for (int32_t kind : {1, 0, 6, 8, 11, -1, -2, 1}) {
            SCOPED_TRACE(kind);
            if (kind == -1)
                window->ShowSymbol(scene.index);
            else if (kind == -2)
                window->ShowNone();
            else
                scene.view->SendMessage(WM_OBJECTSELECTED, static_cast<uintptr_t>(kind), 0);
            // Resizing and moving may finish through events, so they are handled before the
            // geometry is compared.
            QApplication::processEvents();
            EXPECT_EQ(window->frameGeometry().size(), size);
            EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().y();
        }
        // Hidden and shown again where it was, still inside.
        window->hide();
        // Only about 10 pixels in each direction would remain on the screen from here, so the next
        // selection has to move the window back inside when it shows it.
        window->move(area.right() - 10, area.bottom() - 10);
        scene.view->SendMessage(WM_OBJECTSELECTED, 1, 2);
        EXPECT_TRUE(area.contains(window->frameGeometry()));
    }
    SetAppProfile(nullptr);
}

}  // namespace
}  // namespace morvane
