// The main frame's properties window: made on first use, the chart's focus
// shown on its Symbol page, renaming from there, the None page when no
// child window is active, and hiding instead of closing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/app_helpers.h"
#include "app/chartwnd.h"
#include "app/mainframe.h"
#include "app/standin.h"
#include "editor/properties/propertieswindow.h"
#include "model/font_helpers.h"
#include "render/gdiresources.h"
#include "platform/commands.h"
#include "render/glyphpainter.h"

namespace morvane {
namespace {

class PropertiesWindowFrame : public testing::ShippedEncodings {
protected:
    void SetUp() override
    {
        ShippedEncodings::SetUp();
        g_GdiResources = &resources;
        ASSERT_TRUE(StartScanConverter());
    }
    void TearDown() override
    {
        StopScanConverter();
        g_GdiResources = nullptr;
        ShippedEncodings::TearDown();
    }

    CGdiResourceSet resources;
};

struct ChartScene : test::FramedDocument {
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
    CSymbolPropertyPage& Symbol() { return frame.PropertiesWindow()->Sheet()->SymbolPage(); }

    CChartWnd* chart = nullptr;
};

TEST_F(PropertiesWindowFrame, TheChartsPropertiesCommandMakesTheWindowAndShowsTheFocusedGlyph)
{
    ChartScene scene;
    ASSERT_NE(scene.chart, nullptr);
    scene.chart->SelectSlot('A');
    EXPECT_EQ(scene.frame.PropertiesWindow(), nullptr);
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
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QLineEdit* name = scene.Symbol().NameCombo()->lineEdit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Bee");
    // Enter applies the page and hides the window.
    QTest::keyClick(name, Qt::Key_Return);
    int32_t index = -1;
    EXPECT_EQ(scene.document.Font()->FindGlyphIndex("Bee", index), 1);
    EXPECT_TRUE(scene.document.IsModified());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(scene.frame.PropertiesWindow(), window);
}

TEST_F(PropertiesWindowFrame, NoActiveChildShowsTheNonePageAndClosingHides)
{
    ChartScene scene;
    scene.chart->SelectSlot('A');
    scene.frame.ShowPropertiesWindow();
    scene.frame.ShowSymbolInProperties(0);
    CPropertiesFrame* window = scene.frame.PropertiesWindow();
    ASSERT_EQ(window->Sheet()->PageCode(), PAGE_SYMBOL);
    scene.frame.SetActiveWindowKind(KIND_NONE);
    EXPECT_EQ(window->Sheet()->PageCode(), PAGE_NONE);
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    scene.frame.ShowPropertiesWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(scene.frame.PropertiesWindow(), window);
}

TEST_F(PropertiesWindowFrame, AnotherEncodingRefreshesTheSymbolShown)
{
    ChartScene scene;
    CDocumentFont& font = *scene.document.Font();
    font.AddNewGlyph("Adieresis");
    int32_t index = -1;
    ASSERT_EQ(font.FindGlyphIndex("Adieresis", index), 1);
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
