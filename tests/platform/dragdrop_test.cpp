// The private drag protocol: the messages a source sends to the windows under
// the pointer, in order, with focus, cursor and timer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "platform/dragdrop.h"

namespace morvane {
namespace {

// Every window of these tests writes to this one log, so the order of messages between different
// windows can be checked, not just the order within one. A test drives the source through
// BeginDrag, DragMove and EndDrag or CancelDrag, the source sends messages to itself or to a
// target, and each receiver appends its name and the message. The log outlives a single test, so
// the fixture clears it after building the windows and again at the end.
std::vector<std::string> g_log;

std::string MessageName(uint32_t message)
{
    switch (message) {
    case WM_DRAGQUERY: return "query";
    case WM_DRAGENTER: return "enter";
    case WM_DRAGLEAVE: return "leave";
    case WM_DRAGOVER: return "over";
    case WM_DRAGDROP: return "drop";
    case WM_DRAGTICK: return "tick";
    default: return "other";
    }
}

// A window that logs the drag messages it gets and accepts or refuses.
class TargetWindow : public CWindow {
public:
    TargetWindow(QWidget* parent, std::string name, bool accepts)
        : CWindow(parent), m_name(std::move(name)), m_accepts(accepts)
    {
    }
    // Starts at a value that differs from both results the tests expect, 0 and the source's
    // address, so a leave that did not arrive is noticed.
    uintptr_t lastLeaveWParam = 99;
    IntPoint lastPoint{-1, -1};
    intptr_t lastDropData = 0;
    uintptr_t lastDropKind = 0;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message < WM_DRAGQUERY || message > WM_DRAGTICK)
            return 0;
        g_log.push_back(m_name + " " + MessageName(message));
        // For over and leave, lParam is the address of a point in the receiver's own coordinates,
        // and the point is copied out here. A drop carries the drag data in lParam instead, so it
        // must not be read as an address.
        if ((message == WM_DRAGOVER || message == WM_DRAGLEAVE) && lParam != 0)
            lastPoint = *reinterpret_cast<const IntPoint*>(lParam);
        if (message == WM_DRAGLEAVE)
            lastLeaveWParam = wParam;
        if (message == WM_DRAGDROP) {
            lastDropKind = wParam;
            lastDropData = lParam;
        }
        // Only a query can be answered with DRAG_ACCEPT, and only for the glyph cell kind; the
        // other messages are logged and return 0.
        return message == WM_DRAGQUERY && m_accepts && wParam == DRAG_KIND_GLYPH_CELLS ? DRAG_ACCEPT : 0;
    }
    void OnPaint(CDC& dc, const IntRect& r) override
    {
        dc.FillSolidRect(r, RGB(200, 100, 50));
    }

private:
    std::string m_name;
    bool m_accepts;
};

// A source that drags from its left half, wired to the mouse as the cell
// grid is, and logs like a target.
class SourceWindow : public CDragDropWnd {
public:
    SourceWindow(QWidget* parent, bool acceptsOwn) : CDragDropWnd(parent), m_acceptsOwn(acceptsOwn) {}
    std::vector<int> cursors;

    // With the width of 100 set by Build, x from 0 to 49 can be dragged and x from 50 gives kind
    // 0, which starts no drag.
    int32_t GetDragTypeAt(IntPoint p) override { return p.x < width() / 2 ? DRAG_KIND_GLYPH_CELLS : 0; }
    intptr_t GetDragData() override { return 4711; }
    void SetDropCursor(int canDrop) override
    {
        // Records the call before passing it on, so a test can count cursor changes while the base
        // class still sets the cursor.
        cursors.push_back(canDrop);
        CDragDropWnd::SetDropCursor(canDrop);
    }

protected:
    void OnLButtonDown(uint32_t, IntPoint p) override { BeginDrag(p); }
    void OnMouseMove(uint32_t, IntPoint p) override { DragMove(p); }
    void OnLButtonUp(uint32_t, IntPoint p) override
    {
        // A release can arrive when no drag is running, for example after CancelDrag, and must
        // then do nothing.
        if (IsDragging())
            EndDrag(p, 0);
    }
    void OnTimer(uint32_t) override
    {
        if (IsDragging())
            NotifyDragTimer();
    }
    void OnPaint(CDC& dc, const IntRect& r) override { dc.FillSolidRect(r, RGB(10, 20, 30)); }
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message < WM_DRAGQUERY || message > WM_DRAGTICK)
            return 0;
        // The source can be a target of its own drag, so it logs and answers like one, under the
        // name S.
        g_log.push_back("S " + MessageName(message));
        (void)lParam;
        return message == WM_DRAGQUERY && m_acceptsOwn && wParam == DRAG_KIND_GLYPH_CELLS ? DRAG_ACCEPT : 0;
    }

private:
    bool m_acceptsOwn;
};

// Source S, accepting targets A and B, refusing window R, side by side.
class DragProtocol : public testing::Test {
protected:
    void Build(bool sourceAccepts)
    {
        // Each window is 100 wide with a gap of 20 to the next. They are children of top, which
        // deletes them, so the raw pointers are valid only as long as top.
        top.resize(480, 120);
        s = new SourceWindow(&top, sourceAccepts);
        s->setGeometry(0, 0, 100, 100);
        a = new TargetWindow(&top, "A", true);
        a->setGeometry(120, 0, 100, 100);
        b = new TargetWindow(&top, "B", true);
        b->setGeometry(240, 0, 100, 100);
        r = new TargetWindow(&top, "R", false);
        r->setGeometry(360, 0, 100, 100);
        top.show();
        QApplication::setActiveWindow(&top);
        g_log.clear();
    }
    void TearDown() override
    {
        // A test may end, or fail, with a drag still running; it is cancelled here while the
        // windows still exist. The null check covers a test that did not call Build.
        if (s != nullptr && s->IsDragging())
            s->CancelDrag();
        g_log.clear();
    }
    // A point of window w in the source's coordinates.
    IntPoint In(QWidget* w, int x, int y) const
    {
        // Goes through global coordinates because DragMove and EndDrag expect points relative to
        // the source. A starts 120 to the right of S, so In(a, 50, 50) is (170, 50).
        QPoint p = s->mapFromGlobal(w->mapToGlobal(QPoint(x, y)));
        return IntPoint(p.x(), p.y());
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // Swapping empties the log, so each check sees only the messages sent since the previous
        // Take.
        out.swap(g_log);
        return out;
    }

    QWidget top;
    SourceWindow* s = nullptr;
    TargetWindow* a = nullptr;
    TargetWindow* b = nullptr;
    TargetWindow* r = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(DragProtocol, ADragInsideASourceThatAcceptsItsOwnKind)
{
    Build(true);
    s->BeginDrag(IntPoint(10, 10));
    EXPECT_EQ(Take(), (Log{"S query", "S enter"}));
    EXPECT_TRUE(s->IsDragging());
    EXPECT_EQ(CWindow::GetCapture(), s);
    EXPECT_TRUE(s->HasTimer(DRAG_TIMER_ID));
    s->DragMove(IntPoint(20, 30));
    s->DragMove(IntPoint(25, 35));
    // Each move asks again before it sends over, so a target can change its answer during the
    // drag.
    EXPECT_EQ(Take(), (Log{"S query", "S over", "S query", "S over"}));
    s->EndDrag(IntPoint(25, 35), 0);
    EXPECT_EQ(Take(), (Log{"S leave", "S drop"}));
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(CWindow::GetCapture(), nullptr);
    EXPECT_FALSE(s->HasTimer(DRAG_TIMER_ID));
    // Over: nothing happens after the end.
    s->DragMove(IntPoint(30, 30));
    s->EndDrag(IntPoint(30, 30), 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(DragProtocol, NothingStartsWhereNothingCanBeDragged)
{
    Build(true);
    s->BeginDrag(IntPoint(80, 10));  // the right half has drag kind 0
    EXPECT_FALSE(s->IsDragging());
    EXPECT_TRUE(Take().empty());
    s->BeginDrag(IntPoint(10, 10));
    Take();
    // A second BeginDrag must not restart the drag or send a second query and enter.
    s->BeginDrag(IntPoint(10, 10));  // already dragging
    EXPECT_TRUE(Take().empty());
}

TEST_F(DragProtocol, FromAToBTheFocusFollowsAndADropEndsOverB)
{
    Build(false);
    s->BeginDrag(IntPoint(10, 10));
    // A refusal by the source itself does not stop the drag: it gets no enter, but the drag goes
    // on and can find another target.
    EXPECT_EQ(Take(), (Log{"S query"}));
    EXPECT_EQ(s->DropCursorId(), uint32_t{IDC_DRAG_NODROP});
    s->DragMove(In(a, 50, 50));
    EXPECT_EQ(Take(), (Log{"A query", "A enter"}));
    EXPECT_EQ(top.focusWidget(), a);
    EXPECT_EQ(CWindow::GetCapture(), s);
    s->DragMove(In(a, 60, 40));
    EXPECT_EQ(Take(), (Log{"A query", "A over"}));
    EXPECT_EQ(a->lastPoint, IntPoint(60, 40));
    s->DragMove(In(b, 5, 6));
    // The new window is asked first, then the old one is left, and only then is the new one
    // entered.
    EXPECT_EQ(Take(), (Log{"B query", "A leave", "B enter"}));
    // A leave caused by moving on carries 0 in wParam, while the leave just before a drop carries
    // the source's address. That lets a target tell the two apart.
    EXPECT_EQ(a->lastLeaveWParam, 0u);
    EXPECT_EQ(a->lastPoint, IntPoint(5 + 120, 6));  // B's point in A's coordinates
    EXPECT_EQ(top.focusWidget(), b);
    EXPECT_EQ(s->DropCursorId(), uint32_t{IDC_DRAG_CANDROP});
    s->EndDrag(In(b, 7, 8), 0);
    EXPECT_EQ(Take(), (Log{"B leave", "B drop"}));
    // The cast to CDragDropWnd comes first because the address expected is that of the base class
    // part, which need not equal that of the derived object.
    EXPECT_EQ(b->lastLeaveWParam, reinterpret_cast<uintptr_t>(static_cast<CDragDropWnd*>(s)));
    EXPECT_EQ(b->lastPoint, IntPoint(7, 8));
    EXPECT_EQ(b->lastDropKind, uintptr_t{DRAG_KIND_GLYPH_CELLS});
    EXPECT_EQ(b->lastDropData, 4711);
}

TEST_F(DragProtocol, ARefusingWindowGetsOnlyQueriesAndTheWayBackEntersAgain)
{
    Build(false);
    s->BeginDrag(IntPoint(10, 10));
    s->DragMove(In(a, 50, 50));
    Take();
    s->DragMove(In(r, 50, 50));
    EXPECT_EQ(Take(), (Log{"R query", "A leave"}));
    s->DragMove(In(r, 55, 50));
    // A has had its leave already, so a further move over R only repeats the query.
    EXPECT_EQ(Take(), (Log{"R query"}));
    s->DragMove(In(a, 50, 50));
    EXPECT_EQ(Take(), (Log{"A query", "A enter"}));
    // Ending over the refusing window sends nothing at all.
    s->DragMove(In(r, 50, 50));
    Take();
    s->EndDrag(In(r, 50, 50), 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(s->IsDragging());
}

TEST_F(DragProtocol, OutsideEveryWindowCountsAsARefusal)
{
    Build(false);
    s->BeginDrag(IntPoint(10, 10));
    s->DragMove(In(a, 50, 50));
    Take();
    s->DragMove(IntPoint(-5000, -5000));
    // With no window under the point there is nobody to query, but A still has to be told that the
    // drag has left it.
    EXPECT_EQ(Take(), (Log{"A leave"}));
    EXPECT_EQ(s->CurrentTarget(), nullptr);
    EXPECT_FALSE(s->TargetAccepts());
    s->NotifyDragTimer();
    EXPECT_TRUE(Take().empty());
}

TEST_F(DragProtocol, CancelLeavesWithoutADropAtTheCursorPosition)
{
    Build(false);
    // Through the mouse: the press starts the drag and the source holds the
    // mouse, so moves over A reach it.
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(s->IsDragging());
    QTest::mouseMove(a, QPoint(30, 40));
    Log log = Take();
    ASSERT_GE(log.size(), 2u);
    // Only the last entry is compared, as the log also holds the messages from the press.
    EXPECT_EQ(log.back(), "A enter");
    // CancelDrag takes no point, so the leave must get its position from the cursor: (30, 40) in
    // A, where the mouse was last moved.
    s->CancelDrag();
    EXPECT_EQ(Take(), (Log{"A leave"}));
    EXPECT_EQ(a->lastPoint, IntPoint(30, 40));
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(CWindow::GetCapture(), nullptr);
    QTest::mouseRelease(a, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_TRUE(Take().empty());
}

TEST_F(DragProtocol, TheCursorChangesOnlyWhenTheAcceptStateChanges)
{
    Build(false);
    s->BeginDrag(IntPoint(10, 10));
    s->DragMove(IntPoint(12, 10));
    s->DragMove(In(a, 50, 50));
    s->DragMove(In(a, 51, 50));
    s->DragMove(In(b, 50, 50));
    s->DragMove(In(r, 50, 50));
    s->DragMove(In(r, 52, 50));
    // 0 comes from the start over the refusing source, 1 from entering A and 0 from reaching R.
    // The move from A to B adds nothing because both accept.
    EXPECT_EQ(s->cursors, (std::vector<int>{0, 1, 0}));
    s->EndDrag(In(r, 52, 50), 0);
}

TEST_F(DragProtocol, TicksGoOnlyToAnAcceptingTargetEvery150Milliseconds)
{
    Build(false);
    s->BeginDrag(IntPoint(10, 10));
    Take();
    // Fires the timer by hand, so this part does not depend on real time.
    s->FireTimer(DRAG_TIMER_ID);
    EXPECT_TRUE(Take().empty());  // the source refuses: no tick
    s->DragMove(In(a, 50, 50));
    Take();
    s->FireTimer(DRAG_TIMER_ID);
    EXPECT_EQ(Take(), (Log{"A tick"}));
    // Resting over A: ticks and nothing else, about every 150 ms.
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1000);
    const qint64 elapsed = clock.elapsed();
    Log log = Take();
    for (const std::string& m : log)
        EXPECT_EQ(m, "A tick");
    EXPECT_GE(static_cast<qint64>(log.size()), 3);
    // The wait may overrun, so the limit uses the time measured: 1000 ms allows 1000 / 150 + 1 = 7
    // ticks. The extra one is for an interval already under way when the clock started. The lower
    // limit of 3 leaves room for a slow machine.
    EXPECT_LE(static_cast<qint64>(log.size()), elapsed / 150 + 1);
    s->DragMove(In(r, 50, 50));
    Take();
    // More than two intervals pass, so a timer still ticking for R would show up in the log.
    QTest::qWait(400);
    EXPECT_EQ(Take(), (Log{}));
    s->EndDrag(In(r, 50, 50), 0);
}

TEST_F(DragProtocol, TheBaseFeedbackFramesTheSourceAndLeavesNoTrace)
{
    Build(false);
    s->UpdateWindow();
    // A deep copy, so the frame drawn on the surface later does not change the picture kept for
    // comparison.
    const QImage before = s->Surface().Image().copy();
    s->BeginDrag(IntPoint(10, 10));
    const CGdiBitmap& surface = s->Surface();
    // The frame is two pixels wide: columns 0 and 1 are green and column 2 still has the colour
    // from OnPaint. On the far side of the 100 pixel window it covers column 98 as well.
    EXPECT_EQ(surface.GetPixelColor(0, 50), RGB(0, 255, 0));
    EXPECT_EQ(surface.GetPixelColor(1, 50), RGB(0, 255, 0));
    EXPECT_EQ(surface.GetPixelColor(2, 50), RGB(10, 20, 30));
    EXPECT_EQ(surface.GetPixelColor(98, 99), RGB(0, 255, 0));
    s->EndDrag(IntPoint(10, 10), 1);
    // Paints whatever is still pending before the whole surface is compared with the picture taken
    // before the drag.
    s->UpdateWindow();
    EXPECT_EQ(s->Surface().Image(), before);
}

}  // namespace
}  // namespace morvane
