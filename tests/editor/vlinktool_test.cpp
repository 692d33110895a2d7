// The vertical link tool, started by the Edit tool of the glyph window on a
// press on a vertical link's band edge.
#include "editor/tools/vlinktool.h"

#include <gtest/gtest.h>

#include "editor/tools/edittool.h"
#include "model/hintset.h"
#include "model/options.h"

#include "subtool_window.h"

namespace morvane {
namespace {

class VLinkWindow : public test::SubToolWindow {
protected:
    void SetUp() override
    {
        SubToolWindow::SetUp();
        saved = g_Options;
        g_Options.autoRemoveHints = 1;
        Canvas().SetViewFlags(Canvas().ViewFlags() | VIEW_HINTS | VIEW_NODES);
    }
    void TearDown() override
    {
        g_Options = saved;
        SubToolWindow::TearDown();
    }
    // A vertical link of "O" (a band in x); the glyph shown again with it.
    void AddLink(HintLink link)
    {
        Glyph().EnsureHints().EnsureLinks(HINT_AXIS_V).AppendValue(link);
        Glyph().UpdateHintStatus();
        Open(0);
        Canvas().InvalidateAll();
    }
    HintLink Link() const { return *Glyph().Hints()->Links(HINT_AXIS_V)->Row(0); }

    CProgramOptions saved;
};

TEST_F(VLinkWindow, ADropOnANodeTakesItAndADropOnEmptySpaceLeavesTheLink)
{
    // From the outer square's lower left (node 0) to its lower right
    // (node 1): the band x 100 .. 600. Its right edge above the glyph is
    // the second end.
    AddLink(HintLink{0, 1});
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(600, 560));
    auto* tool = Current<CVLinkTool>();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(main.tags.empty());  // recorded once the link changes
    EXPECT_EQ(tool->CursorId(), IDC_VLINK_FREE);
    int32_t x = 0, y = 0;
    std::string xText, yText;
    EXPECT_EQ(tool->GetStatusValues(x, y, xText, yText), STATUS_X_TEXT | STATUS_Y_TEXT);
    EXPECT_EQ(xText, "X: 100");
    EXPECT_EQ(yText, "W: 500");

    Move(At(500, 100), Qt::LeftButton);  // the inner square's node 5
    EXPECT_EQ(tool->NodeUnderPointer(), 5);
    EXPECT_EQ(tool->CursorId(), IDC_VLINK_TARGET);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(500, 100));
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Link(), (HintLink{0, 5}));
    EXPECT_EQ(Glyph().Hints()->EditedLink(HINT_AXIS_V), -1);
    EXPECT_EQ(main.tags, std::vector<intptr_t>{EDIT_TAG_HINT_TOOL});

    // The band now ends at x 500; released over empty space nothing changes.
    const int changes = main.changed;
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(500, 560));
    ASSERT_NE(Current<CVLinkTool>(), nullptr);
    Move(At(650, 450), Qt::LeftButton);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(650, 450));
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Link(), (HintLink{0, 5}));
    EXPECT_EQ(main.changed, changes);
    EXPECT_EQ(main.tags.size(), 1u);

    // Undo takes the first drop back; the undo state has no link in edit.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Link(), (HintLink{0, 1}));
    EXPECT_EQ(Glyph().Hints()->EditedLink(HINT_AXIS_V), -1);
}

TEST_F(VLinkWindow, ARightClickDuringTheDragRemovesTheLinkAsOneUndoStep)
{
    AddLink(HintLink{0, 1});
    QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(600, 560));
    ASSERT_NE(Current<CVLinkTool>(), nullptr);
    QTest::mousePress(&Canvas(), Qt::RightButton, Qt::NoModifier, At(600, 560));
    QTest::mouseRelease(&Canvas(), Qt::RightButton, Qt::NoModifier, At(600, 560));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(600, 560));
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Glyph().Hints()->Links(HINT_AXIS_V)->Count(), 0);
    EXPECT_EQ(main.tags, std::vector<intptr_t>{EDIT_TAG_HINT_TOOL});
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Link(), (HintLink{0, 1}));
}

TEST_F(VLinkWindow, ALinkWithAGhostEndStartsNoToolAndRecordsNothing)
{
    AddLink(HintLink{0, -1});
    EXPECT_EQ(MakeVLinkTool(&Canvas(), Canvas().Tool(), 0, 0), nullptr);
    EXPECT_EQ(MakeVLinkTool(&Canvas(), Canvas().Tool(), 3, 0), nullptr);  // no such link
    for (int32_t x : {100, 600}) {
        QTest::mousePress(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(x, 560));
        EXPECT_EQ(Current<CVLinkTool>(), nullptr);
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, Qt::NoModifier, At(x, 560));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Link(), (HintLink{0, -1}));
    for (intptr_t tag : main.tags) EXPECT_NE(tag, EDIT_TAG_HINT_TOOL);
    EXPECT_NE(Current<CEditTool>(), nullptr);
}

}  // namespace
}  // namespace morvane
