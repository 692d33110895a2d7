// The node, guide and hint pages on a glyph, driven through their controls:
// what a load shows, what leaving a field writes, and that an apply which
// changes nothing sends no change notice.

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "editor/properties/outlinepages.h"
#include "editor/properties/property_helpers.h"

namespace morvane {
namespace {

using test::FakeGlyphFrame;
using test::PageHost;
using test::PointOf;

class NodePageTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::BuildTwoContours(*frame.glyph);
        host.Hold(&page);
    }

    std::string Shown() const
    {
        return page.Spin(IDC_NODE_X)->Edit()->GetWindowText() + "," + page.Spin(IDC_NODE_Y)->Edit()->GetWindowText();
    }

    FakeGlyphFrame frame;
    PageHost host;
    CNodeProp page;
};

TEST_F(NodePageTest, LoadLabelsTheNodeAndTakesItsNeighboursAcrossTheContourEnds)
{
    // The first node of a contour: its "previous" is the contour's last.
    page.LoadFromObject(&frame, 0, 0);
    EXPECT_EQ(page.Control<QLabel>(IDC_NODE_KIND)->text().toStdString(), "Starting node of a contour");
    EXPECT_EQ(Shown(), "100,0");
    test::ClickMark(page.Control<QRadioButton>(IDC_NODE_ABS + 1));
    EXPECT_EQ(Shown(), "0,-200");  // (100, 0) - (100, 200)
    // The contour's last node: its "next" is the contour's first.
    page.LoadFromObject(&frame, 3, 0);
    EXPECT_EQ(page.Control<QLabel>(IDC_NODE_KIND)->text().toStdString(), "Straight line segment");
    EXPECT_TRUE(page.Control<QRadioButton>(IDC_NODE_ABS + 0)->isChecked());
    test::ClickMark(page.Control<QRadioButton>(IDC_NODE_ABS + 2));
    EXPECT_EQ(Shown(), "0,200");  // (100, 200) - (100, 0)
    test::ClickMark(page.Control<QRadioButton>(IDC_NODE_ABS + 0));
    EXPECT_EQ(Shown(), "100,200");
    // Only showing changed: nothing was written.
    EXPECT_TRUE(frame.log.empty());
    EXPECT_EQ(PointOf(*frame.glyph, 3), ShortPoint(100, 200));
    // Straight between straight neighbours: no control vectors to edit.
    EXPECT_FALSE(page.Control<QCheckBox>(IDC_NODE_VECTORS)->isEnabled());
    page.LoadFromObject(&frame, 5, 0);
    EXPECT_EQ(page.Control<QLabel>(IDC_NODE_KIND)->text().toStdString(), "Bezier curve");
    EXPECT_TRUE(page.Control<QCheckBox>(IDC_NODE_VECTORS)->isEnabled());
}

TEST_F(NodePageTest, EveryLoadReturnsToPointModeFromTheAbsoluteOrigin)
{
    page.LoadFromObject(&frame, 5, 0);
    test::ClickMark(page.Control<QCheckBox>(IDC_NODE_VECTORS));
    ASSERT_TRUE(page.ControlVectors());
    EXPECT_EQ(Shown(), "-50,0");  // the incoming control (450, 100) from the node (500, 100)
    EXPECT_FALSE(page.Control<CComboBoxCtrl>(IDC_NODE_CONNECTION)->isEnabled());
    page.LoadFromObject(&frame, 5, 0);
    EXPECT_FALSE(page.ControlVectors());
    EXPECT_FALSE(page.Control<QCheckBox>(IDC_NODE_VECTORS)->isChecked());
    EXPECT_TRUE(page.Control<QRadioButton>(IDC_NODE_ABS + 0)->isChecked());
    EXPECT_EQ(Shown(), "500,100");
}

TEST_F(NodePageTest, UnchangedApplyRecordsNothingAlsoForASelectedNode)
{
    frame.glyph->NodeAt(2)->header |= NODE_SELECTED | NODE_SMOOTH;
    for (int32_t node : {1, 2}) {
        page.LoadFromObject(&frame, node, 0);
        host.TypeAndLeave(page.Spin(IDC_NODE_X)->Edit(), "300");
        EXPECT_FALSE(page.ApplyToObject());
    }
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(NodePageTest, LeavingXMovesTheNodeWithOneChangeRecorded)
{
    page.LoadFromObject(&frame, 2, 0);
    host.TypeAndLeave(page.Spin(IDC_NODE_X)->Edit(), "350");
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(350, 200));
    EXPECT_EQ(frame.log, (std::vector<std::string>{"changing", "box", "changed"}));
    // A coordinate typed relative to the previous node lands absolute.
    test::ClickMark(page.Control<QRadioButton>(IDC_NODE_ABS + 1));
    EXPECT_EQ(Shown(), "50,200");
    host.TypeAndLeave(page.Spin(IDC_NODE_Y)->Edit(), "250");
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(350, 250));
}

TEST_F(NodePageTest, AnArrowClickChangesTheNumberAndLeavingTheFieldAppliesIt)
{
    page.LoadFromObject(&frame, 2, 0);
    page.Spin(IDC_NODE_X)->Edit()->setFocus();
    QTest::mouseClick(page.Spin(IDC_NODE_X)->UpButton(), Qt::LeftButton);
    QTest::mouseClick(page.Spin(IDC_NODE_X)->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), "302,200");
    EXPECT_TRUE(frame.log.empty());
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(300, 200));
    host.Leave();
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(302, 200));
}

TEST_F(NodePageTest, ConnectionAndSelectionAreWrittenIntoTheHeader)
{
    page.LoadFromObject(&frame, 1, 0);
    const struct {
        int32_t item;
        uint16_t bits;
    } cases[] = {{1, NODE_SMOOTH}, {2, NODE_FIXED}, {0, NODE_SHARP}};
    for (const auto& c : cases) {
        page.Control<CComboBoxCtrl>(IDC_NODE_CONNECTION)->setFocus();
        page.Control<CComboBoxCtrl>(IDC_NODE_CONNECTION)->setCurrentIndex(c.item);
        EXPECT_EQ(frame.glyph->NodeAt(1)->Connection(), c.bits) << c.item;
    }
    test::ClickMark(page.Control<QCheckBox>(IDC_NODE_SELECTED));
    EXPECT_TRUE(frame.glyph->NodeAt(1)->IsSelected());
    EXPECT_EQ(frame.Count("changing"), 4);
    EXPECT_EQ(PointOf(*frame.glyph, 1), ShortPoint(300, 0));
}

TEST_F(NodePageTest, OutOfRangeCoordinatesAreClampedNeverWrapped)
{
    page.LoadFromObject(&frame, 2, 0);
    host.TypeAndLeave(page.Spin(IDC_NODE_X)->Edit(), "70000");
    EXPECT_EQ(page.Spin(IDC_NODE_X)->Edit()->GetWindowText(), "10000");
    EXPECT_EQ(PointOf(*frame.glyph, 2).x, 10000);
    host.TypeAndLeave(page.Spin(IDC_NODE_Y)->Edit(), "-99999");
    EXPECT_EQ(PointOf(*frame.glyph, 2).y, -10000);
    // Far from an origin that is itself far out, the sum stays in 16 bits.
    test::ClickMark(page.Control<QRadioButton>(IDC_NODE_ABS + 2));  // next: (100, 200)
    host.TypeAndLeave(page.Spin(IDC_NODE_X)->Edit(), "10000");
    host.TypeAndLeave(page.Spin(IDC_NODE_Y)->Edit(), "-10000");
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(10100, -9800));
}

TEST_F(NodePageTest, ControlVectorModeEditsTheControlPointsAroundTheNode)
{
    page.LoadFromObject(&frame, 5, 0);
    test::ClickMark(page.Control<QCheckBox>(IDC_NODE_VECTORS));
    ASSERT_TRUE(page.Control<QRadioButton>(IDC_NODE_ABS + 1)->isChecked());
    EXPECT_FALSE(page.Control<QRadioButton>(IDC_NODE_ABS + 2)->isEnabled());  // the next node is straight
    EXPECT_FALSE(page.Control<QCheckBox>(IDC_NODE_SELECTED)->isEnabled());
    EXPECT_TRUE(frame.log.empty());
    host.TypeAndLeave(page.Spin(IDC_NODE_X)->Edit(), "-20");
    EXPECT_EQ(PointOf(*frame.glyph, 5, 2), ShortPoint(480, 100));
    EXPECT_EQ(PointOf(*frame.glyph, 5), ShortPoint(500, 100));
    // Enter after a typed control value applies it as a control value too.
    host.Type(page.Spin(IDC_NODE_Y)->Edit(), "10");
    EXPECT_TRUE(page.ApplyToObject());
    EXPECT_EQ(PointOf(*frame.glyph, 5, 2), ShortPoint(480, 110));
    test::ClickMark(page.Control<QCheckBox>(IDC_NODE_VECTORS));
    EXPECT_EQ(Shown(), "500,100");
    EXPECT_FALSE(page.ApplyToObject());
}

class GuideHintPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::BuildTwoContours(*frame.glyph);
        CGuideSet& guides = frame.glyph->EnsureGuides();
        *guides.Guides(PROP_SUBKIND_HORIZONTAL).At(0) = HintPair(500, 0);
        *guides.Guides(PROP_SUBKIND_VERTICAL).At(0) = HintPair(120, 1763);  // about 10 degrees
        CHintSet& hints = frame.glyph->EnsureHints();
        *hints.Hints(PROP_SUBKIND_HORIZONTAL).At(0) = HintPair(0, 80);
    }

    HintPair Guide(int32_t axis) const { return *frame.glyph->Guides()->Guides(axis).Row(0); }
    HintPair Hint() const { return *frame.glyph->Hints()->Hints(PROP_SUBKIND_HORIZONTAL).Row(0); }

    FakeGlyphFrame frame;
    PageHost host;
};

TEST_F(GuideHintPageTest, GuideLoadShowsTheSlopeAsAnAngle)
{
    CGuideProp page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, PROP_SUBKIND_VERTICAL);
    EXPECT_EQ(page.TitleLabel()->text().toStdString(), "Vertical guideline");
    EXPECT_EQ(page.PositionEdit()->Edit()->GetWindowText(), "120");
    EXPECT_EQ(page.Spin(IDC_GUIDE_ANGLE)->Edit()->GetWindowText(), "10.0");
    EXPECT_FALSE(page.ApplyToObject());
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(GuideHintPageTest, GuideAngleBecomesSlopeWithinTheAngleRange)
{
    CGuideProp page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, PROP_SUBKIND_HORIZONTAL);
    EXPECT_EQ(page.TitleLabel()->text().toStdString(), "Horizontal guideline");
    const struct {
        const char* angle;
        int16_t slope;
    } cases[] = {{"45", 10000}, {"-30", -5774}, {"80", 10000}, {"90", 10000}, {"-1000", -10000}, {"0.5", 87}};
    for (const auto& c : cases) {
        host.TypeAndLeave(page.Spin(IDC_GUIDE_ANGLE)->Edit(), c.angle);
        EXPECT_EQ(Guide(PROP_SUBKIND_HORIZONTAL), HintPair(500, c.slope)) << c.angle;
    }
}

TEST_F(GuideHintPageTest, AnAngleThatIsNoNumberAppliesNothingNotEvenThePosition)
{
    CGuideProp page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, PROP_SUBKIND_HORIZONTAL);
    host.TypeAndLeave(page.Spin(IDC_GUIDE_ANGLE)->Edit(), "steep");
    host.TypeAndLeave(page.PositionEdit()->Edit(), "650");
    EXPECT_EQ(Guide(PROP_SUBKIND_HORIZONTAL), HintPair(500, 0));
    EXPECT_TRUE(frame.log.empty());
    host.TypeAndLeave(page.Spin(IDC_GUIDE_ANGLE)->Edit(), "0");
    EXPECT_EQ(Guide(PROP_SUBKIND_HORIZONTAL), HintPair(650, 0));
    EXPECT_EQ(frame.log, (std::vector<std::string>{"changing", "box", "changed"}));
}

TEST_F(GuideHintPageTest, TheSameHintBandWrittenFromItsOtherEdgeAppliesNothing)
{
    CHintProp page;
    host.Hold(&page);
    page.LoadFromObject(&frame, 0, PROP_SUBKIND_HORIZONTAL);
    EXPECT_EQ(page.TitleLabel()->text().toStdString(), "Horizontal hint");
    page.PositionEdit()->Edit()->SetWindowText("80");
    host.TypeAndLeave(page.Spin(IDC_HINT_WIDTH)->Edit(), "-80");
    EXPECT_EQ(Hint(), HintPair(0, 80));
    EXPECT_TRUE(frame.log.empty());
    host.TypeAndLeave(page.Spin(IDC_HINT_WIDTH)->Edit(), "70000");
    EXPECT_EQ(Hint(), HintPair(80, 10000));
    EXPECT_EQ(frame.Count("changing"), 1);
}

}  // namespace
}  // namespace morvane
