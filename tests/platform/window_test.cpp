// The window base: input events to handlers, capture, feedback drawn outside
// painting, synchronous painting, timers, messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "platform/window.h"

namespace morvane {
namespace {

// Checks how a CWindow turns Qt input, timers, invalidation and messages into calls of its virtual
// handlers. RecordingWindow overrides those handlers and appends what arrives to public vectors,
// with mouse input stored as Call records in order of arrival. The tests drive it with QTest or
// direct calls, then read the vectors, clearing them where earlier entries would blur the result.
// Posted messages and real timer ticks need the event loop to run before they show up; sent
// messages, FireTimer and UpdateWindow take effect before they return.
struct Call {
    std::string what;
    uint32_t flags;
    IntPoint point;
};

class RecordingWindow : public CWindow {
public:
    std::vector<Call> calls;
    std::vector<IntRect> painted;
    std::vector<std::string> log;
    std::vector<uint32_t> keys;

    using CWindow::CWindow;

protected:
    void OnLButtonDown(uint32_t f, IntPoint p) override { calls.push_back({"down", f, p}); }
    void OnLButtonUp(uint32_t f, IntPoint p) override { calls.push_back({"up", f, p}); }
    void OnLButtonDblClk(uint32_t f, IntPoint p) override { calls.push_back({"dbl", f, p}); }
    void OnMouseMove(uint32_t f, IntPoint p) override { calls.push_back({"move", f, p}); }
    void OnKeyDown(uint32_t vk, uint32_t, uint32_t) override { keys.push_back(vk); }
    // Sends the tick back through the base class, which calls OnMouseMove, so a timer tick is seen
    // in calls as a "move".
    void OnTimer(uint32_t) override { DeliverMouseMoveAtLastPoint(); }
    void OnPaint(CDC& dc, const IntRect& r) override
    {
        painted.push_back(r);
        // PatBlt takes a width and a height, not edges: {5, 6, 20, 30} becomes 15 by 24. The white
        // it leaves is the background the XOR test starts from.
        dc.PatBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, WHITENESS);
    }
    // Returns ten times the message number, so a test can tell that the value got back to the
    // sender: message 1 gives 10.
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        log.push_back("handled " + std::to_string(message));
        // Only message 1 with wParam 1 posts and sends further messages. Messages 2 and 3 are just
        // logged, so the nesting ends there.
        if (message == 1 && wParam == 1) {
            PostMessage(2);
            log.push_back("after post");
            SendMessage(3);
            log.push_back("after send");
        }
        return static_cast<intptr_t>(message) * 10;
    }
};

TEST(Window, MouseEventsReachTheHandlersWithViewCoordinatesAndKeyFlags)
{
    RecordingWindow w;
    w.resize(100, 80);
    w.show();
    QTest::mousePress(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 12));
    QTest::mouseMove(&w, QPoint(30, 40));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::ControlModifier, QPoint(31, 41));
    // More moves than the one requested may arrive, so the test looks at the first and last
    // entries and searches for the move between them.
    ASSERT_GE(w.calls.size(), 3u);
    EXPECT_EQ(w.calls.front().what, "down");
    EXPECT_EQ(w.calls.front().flags, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(w.calls.front().point, IntPoint(10, 12));
    EXPECT_EQ(w.calls.back().what, "up");
    // The released button is no longer in the flags, whereas the press above did include its own
    // button.
    EXPECT_EQ(w.calls.back().flags, uint32_t{MK_CONTROL});
    EXPECT_EQ(w.calls.back().point, IntPoint(31, 41));
    bool moved = false;
    for (const Call& c : w.calls)
        moved |= c.what == "move" && c.point == IntPoint(30, 40);
    EXPECT_TRUE(moved);
    // The release updates the position too; the move alone would have left (30, 40).
    EXPECT_EQ(w.LastPointerPosition(), IntPoint(31, 41));
}

TEST(Window, DoubleClicksArriveOnlyWhereWanted)
{
    for (bool wanted : {true, false}) {
        RecordingWindow w;
        w.resize(50, 50);
        w.show();
        w.SetWantsDoubleClicks(wanted);
        QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        bool sawDouble = false;
        for (const Call& c : w.calls)
            sawDouble |= c.what == "dbl";
        EXPECT_EQ(sawDouble, wanted);
    }
}

TEST(Window, CaptureBringsMovesFromOutsideTheWindow)
{
    QWidget top;
    top.resize(300, 200);
    auto* w = new RecordingWindow(&top);
    w->setGeometry(10, 10, 50, 50);
    auto* other = new QWidget(&top);
    other->setGeometry(150, 10, 100, 100);
    top.show();

    QTest::mouseMove(other, QPoint(20, 30));
    // Without capture, a move over the sibling must not reach this window; this is the baseline
    // for the captured case.
    EXPECT_TRUE(w->calls.empty());

    w->SetCapture();
    QTest::mouseMove(other, QPoint(20, 30));
    CWindow::ReleaseCapture();
    ASSERT_EQ(w->calls.size(), 1u);
    EXPECT_EQ(w->calls[0].what, "move");
    // other's (20, 30) is the top's (170, 40), the window's (160, 30).
    EXPECT_EQ(w->calls[0].point, IntPoint(160, 30));

    QTest::mouseMove(other, QPoint(25, 30));
    EXPECT_EQ(w->calls.size(), 1u);
}

TEST(Window, TabReachesTheKeyHandler)
{
    QWidget top;
    auto* w = new RecordingWindow(&top);
    auto* next = new RecordingWindow(&top);
    next->move(0, 60);
    top.show();
    w->setFocus();
    // Qt normally uses Tab to move the focus, here possibly to next, before a key handler sees it.
    // VK_TAB in the list shows that the window keeps it.
    QTest::keyClick(w, Qt::Key_Tab);
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_EQ(w->keys, (std::vector<uint32_t>{VK_TAB, VK_ESCAPE, 'A'}));
}

TEST(Window, XorLineOutsidePaintingAppearsAndASecondDrawRemovesIt)
{
    RecordingWindow w;
    w.resize(40, 40);
    // Paints the surface white although the window is never shown.
    w.UpdateWindow();
    auto pixel = [&w](int x, int y) { return w.Surface().GetPixelColor(x, y); };
    ASSERT_EQ(pixel(10, 10), RGB(255, 255, 255));
    CGdiPen white{PS_SOLID, 1, RGB(255, 255, 255)};
    for (int pass = 0; pass < 2; ++pass) {
        CClientDC dc(w);
        // The pen is XORed with the surface: white on white gives black, and white on that black
        // gives white again.
        dc.SetROP2(R2_XORPEN);
        dc.SelectPen(&white);
        dc.MoveTo(5, 10);
        dc.LineTo(30, 10);
        EXPECT_EQ(pixel(10, 10), pass == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        EXPECT_EQ(pixel(30, 10), RGB(255, 255, 255));  // the end pixel is left out
    }
}

TEST(Window, UpdateWindowPaintsAtOnceWithTheInvalidRectangle)
{
    RecordingWindow w;
    w.resize(60, 40);
    w.UpdateWindow();
    w.painted.clear();
    IntRect r{5, 6, 20, 30};
    w.InvalidateRect(&r);
    // Invalidating only marks the area; painting waits for UpdateWindow.
    EXPECT_TRUE(w.painted.empty());
    w.UpdateWindow();
    ASSERT_EQ(w.painted.size(), 1u);
    EXPECT_EQ(w.painted[0].left, 5);
    EXPECT_EQ(w.painted[0].top, 6);
    EXPECT_EQ(w.painted[0].right, 20);
    EXPECT_EQ(w.painted[0].bottom, 30);
    EXPECT_FALSE(w.HasInvalidArea());
}

TEST(Window, ATimerDeliversAMoveAtTheLastPointerPosition)
{
    RecordingWindow w;
    w.resize(80, 80);
    w.show();
    QTest::mouseMove(&w, QPoint(33, 44));
    // Drops the move made by the pointer itself, so the one counted below comes from the timer.
    w.calls.clear();
    w.SetTimer(98, 100);
    // Runs the handler directly, without waiting out the 100 ms. Once the timer is killed, the
    // same call must deliver nothing.
    w.FireTimer(98);
    ASSERT_EQ(w.calls.size(), 1u);
    EXPECT_EQ(w.calls[0].what, "move");
    EXPECT_EQ(w.calls[0].point, IntPoint(33, 44));
    w.KillTimer(98);
    w.FireTimer(98);
    EXPECT_EQ(w.calls.size(), 1u);

    // A real tick comes from the event loop.
    w.SetTimer(7, 1);
    // One entry is left from timer 98, so more than one means that a new tick has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.calls.size() > 1; }, 2000));
    w.KillTimer(7);
}

TEST(Window, APostedMessageRunsAfterTheHandlerAndASentOneBeforeTheSendReturns)
{
    RecordingWindow w;
    EXPECT_EQ(w.SendMessage(1, 1), 10);
    // Message 2 is still queued here. Message 3 was handled inside SendMessage, hence its place
    // before "after send".
    EXPECT_EQ(w.log, (std::vector<std::string>{"handled 1", "after post", "handled 3", "after send"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.log.back(), "handled 2");

    // A window gone before its posted message runs receives nothing.
    auto* gone = new RecordingWindow;
    gone->PostMessage(5);
    delete gone;
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace morvane
