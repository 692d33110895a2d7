// The Auto and Reset Kerning commands on the real metrics window: their
// enable rules, the Shift shortcuts through the window's router, and the
// pane's request to reset the pair being dragged.

#include <gtest/gtest.h>

#include "metrics_helpers.h"
#include "metricswindow/autospacing/autospacingcommands.h"
#include "metricswindow/autospacing/autospacingdialogs.h"
#include "model/mastercontext.h"
#include "platform/controls.h"
#include "platform/modal.h"
#include "platform/window.h"

namespace morvane::test {
namespace {

class AutoSpacingWindowTest : public MetricsWindowTest {
protected:
    void SetUp() override
    {
        MetricsWindowTest::SetUp();
        InstallAutoSpacingCommands(*window);
        SetKeyStateForTest(false, false);
    }
    void TearDown() override
    {
        SetKeyStateForTest(false, false);
        MetricsWindowTest::TearDown();
    }
    int32_t Kern(const char* left, const char* right)
    {
        CMasterContext context;
        return Glyph(left).KernValue(context, Index(right));
    }
    CScriptedModalUi ui;
};

TEST_F(AutoSpacingWindowTest, CommandsAreEnabledByFontAndMode)
{
    const struct {
        int32_t mode;
        bool autoOn, resetOn;
    } cases[] = {{METRICS_MODE_PREVIEW, false, false},
                 {METRICS_MODE_METRICS, true, false},
                 {METRICS_MODE_KERNING, true, true}};
    for (const auto& c : cases) {
        Show("AVA", c.mode);
        EXPECT_EQ(window->Query(ID_METRICS_AUTO).Enabled(), c.autoOn) << c.mode;
        EXPECT_EQ(window->Query(ID_METRICS_RESET_KERNING).Enabled(), c.resetOn) << c.mode;
    }
    window->SetFont(nullptr);
    EXPECT_FALSE(window->Query(ID_METRICS_AUTO).Enabled());
    EXPECT_FALSE(window->Query(ID_METRICS_RESET_KERNING).Enabled());
    EXPECT_FALSE(window->Execute(ID_METRICS_AUTO));
    EXPECT_EQ(ui.dialogsRun, 0);
}

TEST_F(AutoSpacingWindowTest, ShiftKernsTheCurrentPairAndTheBarFollows)
{
    Show("AVA", METRICS_MODE_KERNING);
    window->Pane().SetCurrent(0);
    frame.messages.clear();
    SetKeyStateForTest(true, false);
    ASSERT_TRUE(window->Execute(ID_METRICS_AUTO));
    EXPECT_EQ(ui.dialogsRun, 0);
    // Capitals 500, 500, 400, 400 wide: white space 45; the boxes stand
    // 50 + 30 apart.
    EXPECT_NEAR(Kern("A", "V"), 45 - 80, 4);
    EXPECT_EQ(window->Pane().Record(0).kern, Kern("A", "V"));
    EXPECT_EQ(window->Bar().values.kerning, Kern("A", "V"));
    EXPECT_EQ(window->Bar().values.pairCount, 1u);
    ASSERT_EQ(frame.messages.size(), 2u);
    EXPECT_EQ(frame.messages[0].message, static_cast<uint32_t>(WM_GLYPHCHANGING));
    EXPECT_EQ(frame.messages[0].wParam, static_cast<uintptr_t>(Index("A")));
    EXPECT_EQ(frame.messages[1].message, static_cast<uint32_t>(WM_FONTCHANGED));
    EXPECT_EQ(frame.messages[1].lParam, reinterpret_cast<intptr_t>(font.get()));

    // The pane's right click during a kerning drag asks the window to reset
    // the pair.
    window->ResetPairKerning();
    EXPECT_EQ(Kern("A", "V"), 0);
    EXPECT_EQ(window->Pane().Record(0).kern, 0);
    EXPECT_EQ(window->Bar().values.kerning, 0);
    EXPECT_EQ(window->Bar().values.pairCount, 0u);

    // Shift+Reset Kerning resets the current pair without a dialog.
    window->Execute(ID_METRICS_AUTO);
    ASSERT_NE(Kern("A", "V"), 0);
    ASSERT_TRUE(window->Execute(ID_METRICS_RESET_KERNING));
    EXPECT_EQ(Kern("A", "V"), 0);
    EXPECT_EQ(ui.dialogsRun, 0);
}

TEST_F(AutoSpacingWindowTest, MetricsOfTheStringShowInThePane)
{
    Show("AV", METRICS_MODE_METRICS);
    window->Pane().SetCurrent(1);
    ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = static_cast<CAutoMetricsDlg&>(d);
        // A current glyph keeps the first area entry.
        EXPECT_EQ(dlg.areaCombo->count(), 3);
        dlg.areaCombo->SetCurSel(1);
        dlg.inflateCombo->SetCurSel(0);
        dlg.whiteSpaceCombo->SetCurSel(5);
        dlg.customLeftEdit->SetWindowText("20");
        dlg.customRightEdit->SetWindowText("10");
        dlg.OnOK();
        return d.result();
    });
    ASSERT_TRUE(window->Execute(ID_METRICS_AUTO));
    for (const char* name : {"A", "V"}) {
        // A box measures no blank inside: the sides are the custom ones.
        EXPECT_EQ(Glyph(name).Advance(0).x, 20 + (std::string(name) == "A" ? 400 : 440) + 10) << name;
    }
    EXPECT_EQ(window->Pane().Record(0).advance, Glyph("A").Advance(0).x);
    EXPECT_EQ(window->Pane().Record(1).left, 20);
    EXPECT_EQ(window->Bar().values.advance, Glyph("V").Advance(0).x);
}

}  // namespace
}  // namespace morvane::test
