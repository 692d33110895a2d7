// The canvas hands every event to its current tool through the real window
// base (Qt events on a shown canvas): what reaches the tool, what the frame
// and the main frame hear, a tool that ends itself inside a call, the scroll
// timer's ticks, and the replacing of a whole sub-tool chain.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include "editor/tools/rubberband.h"
#include "platform/cursors.h"
#include "editor_helpers.h"

namespace morvane {
namespace {

using test::CanvasFixture;

// A tool that logs what reaches it; its prompt is its own id.
class ProbeTool : public CGlyphTool {
public:
    ProbeTool(CEditCanvas* canvas, CGlyphTool* previous, uint32_t prompt, std::vector<std::string>* log,
              int* alive = nullptr)
        : CGlyphTool(canvas, previous), m_prompt(prompt), m_log(log), m_alive(alive)
    {
        // alive counts the probes that exist, so a test can see a tool destroyed without touching
        // it.
        if (m_alive != nullptr) ++*m_alive;
    }
    // A tool's panel goes with the tool.
    ~ProbeTool() override
    {
        if (panel) Canvas()->Frame()->CloseToolPanel();
        if (m_alive != nullptr) --*m_alive;
    }
    bool wantsRight = false;
    bool finishOnMove = false;
    bool panel = false;

    void OpenPanel()
    {
        Canvas()->Frame()->OpenToolPanel(301, "Probe");
        panel = true;
    }
    // Puts the tool into a drag without a mouse event. Afterwards the canvas has the mouse
    // captured and the scroll timer running, as the tests below check.
    void Drag()
    {
        SetDragging(true);
        BeginMouseDrag();
    }

    void OnLButtonDown(uint32_t, IntPoint p) override { Log("down", p); }
    void OnLButtonUp(uint32_t, IntPoint p) override { Log("up", p); }
    void OnLButtonDblClk(uint32_t, IntPoint p) override { Log("dbl", p); }
    void OnMouseMove(uint32_t, IntPoint p) override
    {
        Log("move", p);
        // Logged first and finished last: Finish hands the canvas back to the previous tool and
        // this one is destroyed, so nothing may touch a member after it.
        if (finishOnMove) Finish();
    }
    void OnRButtonDown(uint32_t, IntPoint p) override { Log("rdown", p); }
    void OnRButtonUp(uint32_t, IntPoint p) override { Log("rup", p); }
    void OnKeyDown(uint32_t key, uint32_t, uint32_t) override { m_log->push_back("key " + std::to_string(key)); }
    bool WantsRightButton(uint32_t, IntPoint) override { return wantsRight; }
    void OnOK() override { m_log->push_back("ok"); }
    void OnCancel() override { m_log->push_back("cancel"); }
    uint32_t GetPromptId() const override { return m_prompt; }

private:
    void Log(const char* what, IntPoint p)
    {
        m_log->push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    uint32_t m_prompt;
    std::vector<std::string>* m_log;
    int* m_alive;
};

struct ProbeFixture : CanvasFixture {
    std::vector<std::string> log;
    ProbeTool* tool = nullptr;

    explicit ProbeFixture(bool withGlyph = true) : CanvasFixture(withGlyph)
    {
        auto t = std::make_unique<ProbeTool>(canvas.get(), nullptr, 30001, &log);
        // The canvas owns the tool; this pointer is good only until the canvas replaces it.
        tool = t.get();
        canvas->InstallTool(std::move(t));
        // Drops what the installation itself sent, so the counts in the tests start from zero.
        mainFrame.messages.clear();
    }
};

TEST(CanvasForwarding, WithoutAGlyphOnlyTheIdlePromptAndTheContextMenu)
{
    ProbeFixture f(false);
    ASSERT_FALSE(f.canvas->HasGlyph());
    QWidget* w = f.canvas.get();
    // None of these events may reach the installed tool or ask for a status update, as no glyph is
    // bound.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.mainFrame.Count(WM_UPDATESTATUS), 0);

    QTest::mouseMove(w, QPoint(30, 40));
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.mainFrame.LastPrompt(), uintptr_t{IDS_PROMPT_IDLE});

    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(33, 44));
    ASSERT_EQ(f.frame.menus.size(), 1u);
    EXPECT_EQ(f.frame.menuKinds[0], CONTEXT_MENU_CANVAS);
    EXPECT_EQ(f.frame.menus[0].x, 33);
    EXPECT_EQ(f.frame.menus[0].y, 44);
    EXPECT_EQ(f.frame.menus[0].submenu, -1);
    EXPECT_EQ(f.frame.menus[0].menuId, -1);
    EXPECT_TRUE(f.log.empty());
}

TEST(CanvasForwarding, MouseEventsReachTheToolThenThePromptAndTheStatus)
{
    ProbeFixture f;
    QWidget* w = f.canvas.get();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    ASSERT_EQ(f.log, std::vector<std::string>{"down 10,20"});
    // One press makes exactly two messages, and their order is checked too: the prompt of the
    // current tool first, then the status.
    ASSERT_EQ(f.mainFrame.messages.size(), 2u);
    EXPECT_EQ(f.mainFrame.messages[0].message, uint32_t{WM_SHOWTOOLPROMPT});
    EXPECT_EQ(f.mainFrame.messages[0].wParam, 30001u);
    EXPECT_EQ(f.mainFrame.messages[1].message, uint32_t{WM_UPDATESTATUS});
    EXPECT_EQ(f.top->focusWidget(), w);

    QTest::mouseMove(w, QPoint(15, 25));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(15, 25));
    EXPECT_EQ(f.log.back(), "up 15,25");
    // One each for the press, the move and the release.
    EXPECT_EQ(f.mainFrame.Count(WM_UPDATESTATUS), 3);

    // A double click shows the prompt but does not update the status.
    f.mainFrame.messages.clear();
    f.canvas->SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(IntPoint(7, 8)));
    EXPECT_EQ(f.log.back(), "dbl 7,8");
    EXPECT_EQ(f.mainFrame.Count(WM_SHOWTOOLPROMPT), 1);
    EXPECT_EQ(f.mainFrame.Count(WM_UPDATESTATUS), 0);
}

TEST(CanvasForwarding, EnterAndEscapeGoToOkAndCancelWithoutAStatusUpdate)
{
    struct Case {
        Qt::Key key;
        const char* logged;
        int statusUpdates;
    };
    // The logged numbers are Windows virtual-key codes, not Qt's: the left arrow arrives as 37
    // while Qt::Key_Left is a far larger value. Return and Escape do not come through OnKeyDown at
    // all.
    const Case cases[] = {
        {Qt::Key_Return, "ok", 0},
        {Qt::Key_Escape, "cancel", 0},
        {Qt::Key_A, "key 65", 1},
        {Qt::Key_Tab, "key 9", 1},
        {Qt::Key_Left, "key 37", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        ProbeFixture f;
        QTest::keyClick(f.canvas.get(), c.key);
        EXPECT_EQ(f.log, std::vector<std::string>{c.logged});
        EXPECT_EQ(f.mainFrame.Count(WM_UPDATESTATUS), c.statusUpdates);
        EXPECT_EQ(f.mainFrame.Count(WM_SHOWTOOLPROMPT), 0);
    }
    ProbeFixture f;
    // Claims every key for the canvas; otherwise a dialog around it would use Tab, Enter, Escape
    // and the arrows itself.
    EXPECT_EQ(f.canvas->SendMessage(WM_GETDLGCODE), intptr_t{DLGC_WANTALLKEYS});
}

TEST(CanvasForwarding, TheRightButtonReachesOnlyADraggingOrWillingTool)
{
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        ProbeFixture f;
        // Mode 0 is an idle tool, 1 one that asks for the button, 2 one in a drag. For the idle
        // one the frame's menu opens and only the release reaches the tool; for the other two both
        // press and release reach it and no menu opens.
        if (mode == 1) f.tool->wantsRight = true;
        if (mode == 2) f.tool->Drag();
        QTest::mouseClick(f.canvas.get(), Qt::RightButton, Qt::NoModifier, QPoint(12, 34));
        if (mode == 0) {
            EXPECT_EQ(f.log, std::vector<std::string>{"rup 12,34"});
            ASSERT_EQ(f.frame.menus.size(), 1u);
            EXPECT_EQ(f.frame.menus[0].x, 12);
            EXPECT_EQ(f.frame.menus[0].y, 34);
        } else {
            EXPECT_TRUE(f.frame.menus.empty());
            EXPECT_EQ(f.log, (std::vector<std::string>{"rdown 12,34", "rup 12,34"}));
        }
    }
}

TEST(CanvasForwarding, AToolThatFinishesInsideAMoveRefreshesThroughThePreviousTool)
{
    ProbeFixture f;
    std::vector<std::string> subLog;
    int alive = 0;
    auto sub = std::make_unique<ProbeTool>(f.canvas.get(), f.tool, 30002, &subLog, &alive);
    // The sub-tool ends itself in the middle of the canvas's own call to it, so after the call the
    // canvas has to go on with the tool that is current then, not with the one it called.
    sub->finishOnMove = true;
    f.canvas->StartSubTool(std::move(sub));
    ASSERT_EQ(alive, 1);
    f.mainFrame.messages.clear();

    QTest::mouseMove(f.canvas.get(), QPoint(40, 50));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f.canvas->Tool(), f.tool);
    EXPECT_EQ(subLog, std::vector<std::string>{"move 40,50"});
    // The move that ended the sub-tool is used up: the previous tool does not see it and gets only
    // the next.
    EXPECT_TRUE(f.log.empty());
    // The hand-back shows the previous tool's prompt, and so does the
    // canvas's refresh after the call.
    EXPECT_EQ(f.mainFrame.Prompts().back(), 30001u);
    EXPECT_EQ(f.mainFrame.messages.back().message, uint32_t{WM_UPDATESTATUS});

    QTest::mouseMove(f.canvas.get(), QPoint(41, 50));
    EXPECT_EQ(f.log, std::vector<std::string>{"move 41,50"});
}

TEST(CanvasForwarding, ATimerTickDuringADragIsAMoveAtThePointer)
{
    ProbeFixture f;
    QWidget* w = f.canvas.get();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    f.tool->Drag();
    ASSERT_TRUE(f.canvas->HasTimer(SCROLL_TIMER_ID));
    // Out of the canvas on the right, the mouse captured by the canvas.
    QTest::mouseMove(f.top.get(), CanvasFixture::InTop(QPoint(440, 100)));
    ASSERT_EQ(f.log.back(), "move 440,100");
    f.log.clear();
    // Fired by hand, with no waiting. The pointer has not moved since, and each tick still repeats
    // the move at (440, 100).
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    EXPECT_EQ(f.log, (std::vector<std::string>{"move 440,100", "move 440,100"}));
    // Other timers move nothing.
    f.canvas->SetTimer(7, 1000);
    f.canvas->FireTimer(7);
    EXPECT_EQ(f.log.size(), 2u);
    f.canvas->KillTimer(7);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
}

TEST(CanvasForwarding, ASelectionMarqueeScrollsOnTimerTicksAndStaysAnchored)
{
    CanvasFixture f;
    f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
    QWidget* w = f.canvas.get();
    // An empty rectangle at the press point: the marquee starts with no size, anchored at view
    // (100, 100). With the offsets at 20 and 250 that is design (80 / 0.5, 150 / 0.5) = (160,
    // 300).
    const MarqueeRect start{100, 100, 100, 100};
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    auto marquee = std::make_unique<CSelectTool>(f.canvas.get(), f.canvas->Tool(), &start, true);
    CSelectTool* select = marquee.get();
    f.canvas->StartSubTool(std::move(marquee));
    const ShortPoint anchor = select->StartPoint();
    EXPECT_EQ(anchor, ShortPoint(160, 300));

    const int32_t offset = f.canvas->Mapping().offsetX;
    QTest::mouseMove(f.top.get(), CanvasFixture::InTop(QPoint(440, 100)));
    // The move itself scrolls the first 20 pixels and the tick another 20, so scrolling goes on
    // with the mouse at rest outside.
    EXPECT_EQ(f.canvas->Mapping().offsetX, offset - 20);
    EXPECT_EQ(f.frame.rulers, std::vector<int32_t>{5});
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    EXPECT_EQ(f.canvas->Mapping().offsetX, offset - 40);
    // The anchor is kept in design units, so scrolling does not shift it.
    EXPECT_EQ(select->StartPoint(), anchor);
    // The rectangle grows with the view: its right edge is the design
    // point that was under the pointer before the last step scrolled it 20
    // pixels to the left.
    EXPECT_EQ(select->DesignRect().xMin, 160);
    // With the offset at 0 the pointer's 440 was design 880. After the step to -20 that same point
    // is at view 420: (420 + 20) / 0.5 = 880.
    EXPECT_EQ(select->DesignRect().xMax, f.canvas->Mapping().XToDesign(420));
    QTest::mouseRelease(f.top.get(), Qt::LeftButton, Qt::NoModifier, CanvasFixture::InTop(QPoint(440, 100)));
    EXPECT_NE(f.canvas->Tool(), nullptr);
    EXPECT_FALSE(f.canvas->HasTimer(SCROLL_TIMER_ID));
}

TEST(CanvasForwarding, ReplacingAToolEndsTheWholeSubToolChain)
{
    ProbeFixture f;
    std::vector<std::string> log1, log2;
    int alive = 0;
    // The chain: the probe, a sub-tool with a panel open, and a dragging
    // sub-sub-tool holding the mouse and the scroll timer.
    auto first = std::make_unique<ProbeTool>(f.canvas.get(), f.tool, 30002, &log1, &alive);
    ProbeTool* middle = first.get();
    f.canvas->StartSubTool(std::move(first));
    middle->OpenPanel();
    auto second = std::make_unique<ProbeTool>(f.canvas.get(), middle, 30003, &log2, &alive);
    ProbeTool* last = second.get();
    f.canvas->StartSubTool(std::move(second));
    last->Drag();
    // Only the two sub-tools were given the counter; the fixture's probe was not, so alive is 2
    // with three tools in the chain.
    ASSERT_EQ(alive, 2);
    ASSERT_EQ(f.frame.openPanels, 1);
    ASSERT_TRUE(f.canvas->HasTimer(SCROLL_TIMER_ID));
    ASSERT_EQ(CWindow::GetCapture(), f.canvas.get());

    // middle, last and f.tool point to destroyed tools from here on. The panel closes through the
    // destructor of middle, and the timer and capture that last held are released as well.
    f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(f.canvas->HasTimer(SCROLL_TIMER_ID));
    EXPECT_EQ(CWindow::GetCapture(), nullptr);
    EXPECT_EQ(f.canvas->Tool()->GetPromptId(), uint32_t{IDS_PROMPT_BASE});
    EXPECT_EQ(f.frame.openPanels, 0);
    // The canvas's end takes a chain with it as well.
    auto again = std::make_unique<ProbeTool>(f.canvas.get(), f.canvas->Tool(), 30004, &log1, &alive);
    f.canvas->StartSubTool(std::move(again));
    f.canvas.reset();
    EXPECT_EQ(alive, 0);
}

bool SameCursor(const QCursor& a, const QCursor& b)
{
    // Cursors made from pixmaps share one shape value, so the image and the hot spot have to
    // decide. The pixmaps are compared as images, since QPixmap has no comparison of its own.
    return a.shape() == b.shape() && a.pixmap().toImage() == b.pixmap().toImage() && a.hotSpot() == b.hotSpot();
}

TEST(CanvasForwarding, TheCursorIsTheToolsAndTheArrowWithoutAGlyph)
{
    CanvasFixture f;
    f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
    f.canvas->StartSubTool(std::make_unique<CZoomTool>(f.canvas.get(), f.canvas->Tool()));
    EXPECT_TRUE(SameCursor(f.canvas->cursor(), LoadMorvaneCursor(IDC_ZOOM_TOOL)));
    // A wrong cursor is set on purpose, to show that the next move puts the tool's own back.
    f.canvas->setCursor(Qt::IBeamCursor);
    QTest::mouseMove(f.canvas.get(), QPoint(20, 20));
    EXPECT_TRUE(SameCursor(f.canvas->cursor(), LoadMorvaneCursor(IDC_ZOOM_TOOL)));
    f.canvas->BindGlyph(nullptr, -1);
    QTest::mouseMove(f.canvas.get(), QPoint(21, 20));
    EXPECT_TRUE(SameCursor(f.canvas->cursor(), LoadMorvaneCursor(IDC_ARROW)));
}

// The frame answers the drag messages it is asked.
class DragFrame : public test::RecordingFrame {
public:
    std::vector<uint32_t> asked;
    intptr_t OnCanvasMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        // Logged before answering, and only the query gets a reply other than 0.
        asked.push_back(message);
        return message == WM_DRAGQUERY ? DRAG_ACCEPT : 0;
    }
};

TEST(CanvasForwarding, DragMessagesGoToTheFrameAndItsAnswerComesBack)
{
    CanvasFixture f;
    DragFrame frame;
    f.canvas->SetFrame(&frame);
    EXPECT_EQ(f.canvas->SendMessage(WM_DRAGQUERY, DRAG_KIND_GLYPH_CELLS, 0), DRAG_ACCEPT);
    const IntPoint at(5, 6);
    // The last parameter is the address of a local point, valid here because SendMessage returns
    // only after the message is handled.
    for (uint32_t m : {WM_DRAGENTER, WM_DRAGOVER, WM_DRAGTICK, WM_DRAGLEAVE, WM_DRAGDROP})
        f.canvas->SendMessage(m, 0, reinterpret_cast<intptr_t>(&at));
    // Of the five messages sent in the loop, WM_DRAGOVER and WM_DRAGTICK are not passed on to the
    // frame.
    EXPECT_EQ(frame.asked, (std::vector<uint32_t>{WM_DRAGQUERY, WM_DRAGENTER, WM_DRAGLEAVE, WM_DRAGDROP}));
    // The local frame is destroyed before the fixture and its canvas, so the canvas gets its old
    // frame back.
    f.canvas->SetFrame(&f.frame);
}

TEST(GlyphTool, TheBaseOperationsAnswerAsTheFrameExpects)
{
    ProbeFixture f;
    // Lives on the stack and is never installed, so the canvas's current tool stays f.tool.
    CGlyphTool base(f.canvas.get(), nullptr);
    // Both start true, so a state function that left them alone would fail the first checks.
    bool enabled = true, checked = true;
    base.GetPopupItemState(40010, enabled, checked);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
    base.GetCommandState(40010, enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    int32_t x = 0, y = 0;
    std::string xText, yText;
    EXPECT_EQ(base.GetStatusValues(x, y, xText, yText), 0u);
    EXPECT_EQ(base.GetPromptId(), uint32_t{IDS_PROMPT_BASE});
    EXPECT_FALSE(base.WantsRightButton(0, IntPoint(1, 1)));
    base.NotifyPanel(true);
    EXPECT_EQ(f.frame.panelBars, std::vector<bool>{true});

    // Panel buttons and other commands, the right double click and the
    // glyph leaving: OK, Cancel or the command.
    f.tool->OnPanelCommand(ID_PANEL_OK);
    f.tool->OnPanelCommand(ID_PANEL_CANCEL);
    f.tool->OnPanelCommand(40003);
    // The qualified name runs the base version, which calls OnOK virtually and so ends in the
    // probe's log.
    f.tool->CGlyphTool::OnRButtonDblClk(0, IntPoint(1, 1));
    f.tool->CGlyphTool::OnGlyphLeaving(0);
    // Five calls, four entries: 40003 goes on as a plain command, which ProbeTool does not log.
    EXPECT_EQ(f.log, (std::vector<std::string>{"ok", "cancel", "ok", "ok"}));
    // Every tool made tells the frame that the glyph is the selected object.
    EXPECT_EQ(f.frame.objectSelected, 2);
}

}  // namespace
}  // namespace morvane
