// The glyph, metrics, baseline and selection pages on a glyph, driven
// through their controls.

#include <gtest/gtest.h>

#include <QTest>

#include "editor/properties/glyphpages.h"
#include "editor/properties/property_helpers.h"

namespace morvane {
namespace {

using test::FakeGlyphFrame;
using test::PageHost;
using test::PointOf;

class GlyphPagesTest : public testing::Test {
protected:
    void SetUp() override { test::BuildTwoContours(*frame.glyph); }

    std::string Text(const CSpinEdit* spin) const { return spin->Edit()->GetWindowText(); }

    FakeGlyphFrame frame;
    PageHost host;
};

TEST_F(GlyphPagesTest, GlyphPageShowsTheFontAndTheGlyphNameAndWritesNothing)
{
    CGlyphProp page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_EQ(page.Control<QLabel>(IDC_GLYPH_FONT)->text().toStdString(), "Test-Roman");
    EXPECT_EQ(page.Control<QLabel>(IDC_GLYPH_NAME)->text().toStdString(), "A");
    EXPECT_FALSE(page.ApplyToObject());
}

TEST_F(GlyphPagesTest, LeftSideBearingTypedShowsTheWidthAtOnceAndMovesTheOutline)
{
    CPropMetrics page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_EQ(Text(page.Spin(IDC_METRICS_LEFT)) + " " + Text(page.Spin(IDC_METRICS_RIGHT)) + " " +
                  Text(page.Spin(IDC_METRICS_WIDTH)),
              "100 100 600");
    host.Type(page.Spin(IDC_METRICS_LEFT)->Edit(), "110");
    EXPECT_EQ(Text(page.Spin(IDC_METRICS_WIDTH)), "610");
    EXPECT_TRUE(frame.log.empty());
    host.Leave();
    EXPECT_EQ(PointOf(*frame.glyph, 0), ShortPoint(110, 0));
    EXPECT_EQ(PointOf(*frame.glyph, 6), ShortPoint(510, 0));
    EXPECT_EQ(frame.glyph->Advance(0).x, 610);
    EXPECT_EQ(Text(page.Spin(IDC_METRICS_RIGHT)), "100");
    EXPECT_EQ(frame.log, (std::vector<std::string>{"changing", "all", "changed"}));
    // A width typed shows the right side bearing it implies and changes the
    // advance alone.
    host.Type(page.Spin(IDC_METRICS_WIDTH)->Edit(), "650");
    EXPECT_EQ(Text(page.Spin(IDC_METRICS_RIGHT)), "140");
    host.Leave();
    EXPECT_EQ(frame.glyph->Advance(0).x, 650);
    EXPECT_EQ(PointOf(*frame.glyph, 0), ShortPoint(110, 0));
    // Leaving again with nothing changed records nothing.
    host.TypeAndLeave(page.Spin(IDC_METRICS_WIDTH)->Edit(), "650");
    EXPECT_EQ(frame.Count("changing"), 2);
}

TEST_F(GlyphPagesTest, WithoutNodesOnlyTheWidthCanChange)
{
    frame.glyph = std::make_unique<CGlyph>(1);
    frame.glyph->SetAdvance(0, ShortPoint(500, 0));
    CPropMetrics page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_FALSE(page.Spin(IDC_METRICS_LEFT)->isEnabled());
    EXPECT_FALSE(page.Spin(IDC_METRICS_RIGHT)->isEnabled());
    host.TypeAndLeave(page.Spin(IDC_METRICS_WIDTH)->Edit(), "70000");
    EXPECT_EQ(frame.glyph->Advance(0).x, 10000);
    EXPECT_EQ(frame.glyph->NodeCount(), 0);
}

TEST_F(GlyphPagesTest, BaselineFromTheOldPositionMovesTheGlyphDown)
{
    CPropBase page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_EQ(Text(page.Spin(IDC_BASE_POSITION)), "0");
    host.TypeAndLeave(page.Spin(IDC_BASE_POSITION)->Edit(), "20");
    EXPECT_EQ(PointOf(*frame.glyph, 0), ShortPoint(100, -20));
    EXPECT_EQ(Text(page.Spin(IDC_BASE_POSITION)), "0");
    EXPECT_EQ(frame.Count("changing"), 1);
    host.TypeAndLeave(page.Spin(IDC_BASE_POSITION)->Edit(), "0");
    EXPECT_EQ(frame.Count("changing"), 1);
}

TEST_F(GlyphPagesTest, BaselineFromTheTopPutsTheTopOnTheBaseline)
{
    CPropBase page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, 0);
    page.Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->setFocus();
    page.Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->setCurrentIndex(BASE_FROM_TOP);
    EXPECT_EQ(Text(page.Spin(IDC_BASE_POSITION)), "-200");
    EXPECT_TRUE(frame.log.empty());
    host.TypeAndLeave(page.Spin(IDC_BASE_POSITION)->Edit(), "0");
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(300, 0));
    EXPECT_EQ(PointOf(*frame.glyph, 0), ShortPoint(100, -200));
    EXPECT_EQ(Text(page.Spin(IDC_BASE_POSITION)), "0");
    // The same height seen from the bottom.
    page.Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->setCurrentIndex(BASE_FROM_BOTTOM);
    EXPECT_EQ(Text(page.Spin(IDC_BASE_POSITION)), "200");
    EXPECT_EQ(frame.Count("changing"), 1);
}

TEST_F(GlyphPagesTest, BaselineOfAGlyphWithoutOutlineCannotBeMeasuredFromItsEmptyBox)
{
    frame.glyph = std::make_unique<CGlyph>(1);
    CGuideSet& guides = frame.glyph->EnsureGuides();
    *guides.Guides(PROP_SUBKIND_HORIZONTAL).At(0) = HintPair(500, 0);
    CPropBase page;
    host.Hold(&page);
    page.Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->SetCurSel(BASE_FROM_TOP);
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_FALSE(page.Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->isEnabled());
    EXPECT_EQ(page.Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->GetCurSel(), BASE_FROM_OLD);
    EXPECT_EQ(Text(page.Spin(IDC_BASE_POSITION)), "0");
    EXPECT_FALSE(page.ApplyToObject());
    host.TypeAndLeave(page.Spin(IDC_BASE_POSITION)->Edit(), "10");
    EXPECT_EQ(*frame.glyph->Guides()->Guides(PROP_SUBKIND_HORIZONTAL).Row(0), HintPair(490, 0));
}

class SelectionPageTest : public GlyphPagesTest {
protected:
    void SetUp() override
    {
        GlyphPagesTest::SetUp();
        for (int32_t node = 0; node < 4; ++node)
            frame.glyph->NodeAt(node)->header |= NODE_SELECTED;
        host.Hold(&page);
        page.LoadFromObject(&frame, 0, 0);
    }

    void Choose(CComboBoxCtrl* combo, int32_t item)
    {
        combo->setFocus();
        combo->setCurrentIndex(item);
    }

    void ApplyAmount(const std::string& amount)
    {
        host.Type(page.Spin(IDC_SEL_AMOUNT)->Edit(), amount);
        QTest::mouseClick(page.Control<QPushButton>(IDC_SEL_APPLY), Qt::LeftButton);
    }

    CPropSelection page;
};

TEST_F(SelectionPageTest, LoadCountsTheSelectedNodes)
{
    EXPECT_EQ(page.Control<QLabel>(IDC_SEL_COUNT)->text().toStdString(), "4 nodes selected");
    EXPECT_EQ(page.Control<CComboBoxCtrl>(IDC_SEL_OPERATION)->GetCurSel(), SEL_SCALE);
    EXPECT_EQ(Text(page.Spin(IDC_SEL_AMOUNT)), "100.0");
    EXPECT_EQ(page.Control<QLabel>(IDC_SEL_UNITS)->text().toStdString(), "%");
    frame.glyph->NodeAt(1)->header &= ~NODE_SELECTED;
    frame.glyph->NodeAt(2)->header &= ~NODE_SELECTED;
    frame.glyph->NodeAt(3)->header &= ~NODE_SELECTED;
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_EQ(page.Control<QLabel>(IDC_SEL_COUNT)->text().toStdString(), "One node selected");
}

TEST_F(SelectionPageTest, UniformScaleOfAHundredDoesNothingAndFiftyHalvesAboutTheCentre)
{
    ApplyAmount("100");
    EXPECT_TRUE(frame.log.empty());
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_CENTRE), SEL_CENTRE_MIDDLE);
    ApplyAmount("50");
    EXPECT_EQ(PointOf(*frame.glyph, 0), ShortPoint(150, 50));
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(250, 150));
    EXPECT_EQ(PointOf(*frame.glyph, 4), ShortPoint(400, 0));  // not selected
    EXPECT_EQ(Text(page.Spin(IDC_SEL_AMOUNT)), "100.0");
    EXPECT_EQ(frame.log, (std::vector<std::string>{"changing", "all", "changed"}));
}

TEST_F(SelectionPageTest, MovesTakeTheWholeUnitsOfTheAmount)
{
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_OPERATION), SEL_MOVE_X);
    EXPECT_EQ(page.Control<QLabel>(IDC_SEL_UNITS)->text().toStdString(), "units");
    const struct {
        const char* amount;
        int16_t x;
    } cases[] = {{"2.7", 102}, {"-2.7", 100}, {"0.9", 100}, {"70000.5", 10100}};
    for (const auto& c : cases) {
        ApplyAmount(c.amount);
        EXPECT_EQ(PointOf(*frame.glyph, 0).x, c.x) << c.amount;
    }
    EXPECT_EQ(frame.Count("changing"), 3);
}

TEST_F(SelectionPageTest, ChoosingAnotherOperationResetsTheAmountWithoutApplying)
{
    host.Type(page.Spin(IDC_SEL_AMOUNT)->Edit(), "50");
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_OPERATION), SEL_ROTATE);
    EXPECT_EQ(Text(page.Spin(IDC_SEL_AMOUNT)), "0.0");
    EXPECT_EQ(page.Control<QLabel>(IDC_SEL_UNITS)->text().toStdString(), "\xC2\xB0");
    EXPECT_TRUE(frame.log.empty());
    EXPECT_EQ(PointOf(*frame.glyph, 0), ShortPoint(100, 0));
}

TEST_F(SelectionPageTest, TheAmountTipNamesTheOperationChosen)
{
    EXPECT_EQ(page.ToolTips()->TipOf(page.Spin(IDC_SEL_AMOUNT)->Edit()), "Uniform scale");
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_OPERATION), SEL_SLANT);
    EXPECT_EQ(page.ToolTips()->TipOf(page.Spin(IDC_SEL_AMOUNT)->Edit()), "Slant");
}

TEST_F(SelectionPageTest, WithNoNodeSelectedNothingIsRecorded)
{
    for (int32_t node = 0; node < 4; ++node)
        frame.glyph->NodeAt(node)->header &= ~NODE_SELECTED;
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_EQ(page.Control<QLabel>(IDC_SEL_COUNT)->text().toStdString(), "No nodes selected");
    ApplyAmount("50");
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(SelectionPageTest, RotateAndSlantTurnAboutTheChosenCentre)
{
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_CENTRE), SEL_CENTRE_BOTTOM_LEFT);
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_OPERATION), SEL_ROTATE);
    ApplyAmount("90");
    // About (100, 0), counter-clockwise: (300, 0) goes to (100, 200).
    EXPECT_EQ(PointOf(*frame.glyph, 1), ShortPoint(100, 200));
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_OPERATION), SEL_SLANT);
    ApplyAmount("45");
    // A positive slant leans what lies above the centre to the left.
    EXPECT_EQ(PointOf(*frame.glyph, 1), ShortPoint(-100, 200));
}

TEST_F(SelectionPageTest, SlantRoundsTheMovedPointsAsEveryTransformationDoes)
{
    // The box 0,0-100,101 slanted by tan -0.5 about its centre's height 50:
    // the top right corner moves by an exact 25.5 and lands on 125.
    frame.glyph = std::make_unique<CGlyph>(1);
    test::AddNode(*frame.glyph, NODE_MOVE | NODE_SELECTED, {{0, 0}});
    test::AddNode(*frame.glyph, NODE_LINE | NODE_SELECTED, {{100, 0}});
    test::AddNode(*frame.glyph, NODE_LINE | NODE_SELECTED, {{100, 101}});
    test::AddNode(*frame.glyph, NODE_LINE | NODE_SELECTED, {{0, 101}});
    page.LoadFromObject(&frame, 0, 0);
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_CENTRE), SEL_CENTRE_MIDDLE);
    Choose(page.Control<CComboBoxCtrl>(IDC_SEL_OPERATION), SEL_SLANT);
    ApplyAmount("-26.56505117707799");
    EXPECT_EQ(PointOf(*frame.glyph, 0), ShortPoint(-25, 0));
    EXPECT_EQ(PointOf(*frame.glyph, 1), ShortPoint(75, 0));
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(125, 101));
    EXPECT_EQ(PointOf(*frame.glyph, 3), ShortPoint(25, 101));
}

}  // namespace
}  // namespace morvane
