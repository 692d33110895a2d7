// Pointer hiding that a window's going always undoes, posted mouse messages,
// the warning sound and the system metrics.

#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QCursor>
#include <QStyle>
#include <QTest>

#include "platform/system.h"
#include "platform/window.h"

namespace morvane {
namespace {

// A tool as the probe is: the right button hides the pointer and captures
// the mouse; its release lets go and shows the pointer again.
class ProbeWindow : public CWindow {
public:
    std::vector<std::pair<uint32_t, IntPoint>> downs;
    // Makes the next left press post a second one from inside its handler.
    bool postOnDown = false;

protected:
    void OnRButtonDown(uint32_t, IntPoint) override
    {
        // The hide count falls to -1 and the window takes the mouse, so losing the capture can
        // undo the hiding.
        ShowCursor(false);
        SetCapture();
    }
    void OnRButtonUp(uint32_t, IntPoint) override
    {
        // Letting go of the capture already shows the pointer; the call after it finds the count
        // at 0 and does not raise it.
        ReleaseCapture();
        ShowCursor(true);
    }
    void OnLButtonDown(uint32_t flags, IntPoint point) override
    {
        downs.emplace_back(flags, point);
        if (postOnDown) {
            // Cleared before posting, since the posted message runs this same handler and would
            // post again without end.
            postOnDown = false;
            PostMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, IntPoint(-3, 70));
            // Posted: not before this handler returns.
            EXPECT_EQ(downs.size(), 1u);
        }
    }
};

bool PointerHidden()
{
    // Looks at the top of Qt's stack of override cursors, which is null when empty. A blank cursor
    // beneath another one does not count as hidden.
    const QCursor* c = QGuiApplication::overrideCursor();
    return c != nullptr && c->shape() == Qt::BlankCursor;
}

TEST(PointerHiding, TheToolHidesAndShowsThePointer)
{
    ProbeWindow window;
    window.resize(100, 100);
    window.show();
    QTest::mousePress(&window, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(PointerShowCount(), -1);
    EXPECT_TRUE(PointerHidden());
    QTest::mouseRelease(&window, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(PointerShowCount(), 0);
    EXPECT_FALSE(PointerHidden());
}

TEST(PointerHiding, AWindowClosedOrDestroyedDuringTheToolShowsThePointer)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        // Made with new, because one of the two rounds deletes the window in the middle of the
        // test.
        auto* window = new ProbeWindow;
        window->resize(100, 100);
        window->show();
        QTest::mousePress(window, Qt::RightButton, {}, QPoint(10, 10));
        ASSERT_TRUE(PointerHidden());
        if (destroy)
            delete window;
        else
            window->close();
        EXPECT_EQ(PointerShowCount(), 0);
        EXPECT_FALSE(PointerHidden());
        // Closing leaves the capture with the window, while destroying clears it, so no pointer to
        // a deleted window remains.
        EXPECT_EQ(CWindow::GetCapture(), destroy ? nullptr : window);
        // The tool's own show arriving late does not outweigh a later hide.
        ShowCursor(true);
        // Had the late show raised the count to 1, this hide would only bring it back to 0 and the
        // pointer would stay visible.
        EXPECT_EQ(ShowCursor(false), -1);
        EXPECT_TRUE(PointerHidden());
        EXPECT_EQ(ShowCursor(true), 0);
        if (!destroy) {
            CWindow::ReleaseCapture();
            delete window;
        }
    }
}

TEST(PointerHiding, LosingTheCaptureShowsThePointerAndAWaitCursorStays)
{
    ProbeWindow window;
    window.resize(100, 100);
    window.show();
    QTest::mousePress(&window, Qt::RightButton, {}, QPoint(10, 10));
    // Lies above the blank cursor on Qt's stack, so taking the blank one away must not simply
    // remove the top entry.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    CWindow::ReleaseCapture();
    EXPECT_EQ(PointerShowCount(), 0);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    // Empty after one restore: the blank cursor was really taken out and not left below the wait
    // cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(&window, Qt::RightButton, {}, QPoint(10, 10));
    // The tool's handler still runs its own release and show, and the count stays at 0.
    EXPECT_EQ(PointerShowCount(), 0);
}

TEST(PostedMouseMessages, RunAfterTheHandlerAndNotForAWindowGone)
{
    ProbeWindow window;
    window.resize(100, 100);
    window.show();
    window.postOnDown = true;
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(5, 6));
    // The posted press is delivered here at the latest; it is the second entry, after the real
    // one.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.downs.size(), 2u);
    EXPECT_EQ(window.downs[1].first, uint32_t{MK_LBUTTON | MK_SHIFT});
    // A negative coordinate and one within the window both arrive unchanged, so the sign survives
    // posting.
    EXPECT_EQ(window.downs[1].second.x, -3);
    EXPECT_EQ(window.downs[1].second.y, 70);
    // Sent, a mouse message runs at once.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(IntPoint(7, -8)));
    ASSERT_EQ(window.downs.size(), 3u);
    // The point travels packed in one parameter; -8 shows that its sign is restored on unpacking.
    EXPECT_EQ(window.downs[2].second.y, -8);

    auto* gone = new ProbeWindow;
    gone->PostMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON, IntPoint(1, 1));
    // Deleted while its message is still waiting, which must drop the message.
    delete gone;
    QCoreApplication::processEvents();  // nothing runs, nothing crashes
}

TEST(SystemServices, MetricsComeFromTheStyleAndTheBeepIsCounted)
{
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_GT(extent, 0);
    // Widths and heights of both bars come from the same style value.
    for (int32_t index : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CXHSCROLL, SM_CYVSCROLL})
        EXPECT_EQ(GetSystemMetrics(index), extent);
    EXPECT_GE(GetSystemMetrics(SM_CXFRAME), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
    // An unknown index gives 0.
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    // The counter is shared by the process, so the test compares with its value before the call.
    const int32_t before = MessageBeepCount();
    MessageBeep(0x10);
    EXPECT_EQ(MessageBeepCount(), before + 1);
}

}  // namespace
}  // namespace morvane
