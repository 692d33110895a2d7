// Scroll bars that report the scroll codes and leave the position to their
// owner, and scrolling a rectangle of a window's surface.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/messagetarget.h"
#include "platform/scrollbar.h"
#include "platform/surface.h"

namespace morvane {
namespace {

using Report = std::pair<int32_t, int32_t>;  // code, position

// An owner that scrolls the way the windows do: a line is 10, a page the
// page, the thumb goes where it is dropped.
struct Owner {
    CScrollBarCtrl bar{Qt::Vertical};
    std::vector<Report> reports;

    Owner()
    {
        bar.resize(16, 200);
        // The range has 1000 positions and a page of 100, so the last position the bar can take is
        // 999 - 100 + 1 = 900.
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        info.nMax = 999;
        info.nPage = 100;
        info.nPos = 300;
        bar.SetScrollInfo(info);
        // The handler keeps a pointer to this object, so an owner must stay at the address where
        // it was built.
        bar.SetHandler([this](int32_t code, int32_t position) {
            // Recorded before the bar is moved, so a report holds the position from before the
            // owner's answer.
            reports.emplace_back(code, position);
            int32_t pos = bar.GetScrollPos();
            switch (code) {
            case SB_LINEUP: bar.SetScrollPos(pos - 10); break;
            case SB_LINEDOWN: bar.SetScrollPos(pos + 10); break;
            case SB_PAGEUP: bar.SetScrollPos(pos - 100); break;
            case SB_PAGEDOWN: bar.SetScrollPos(pos + 100); break;
            case SB_TOP: bar.SetScrollPos(0); break;
            // 999 lies past the last position; the bar limits it to 900.
            case SB_BOTTOM: bar.SetScrollPos(999); break;
            case SB_THUMBPOSITION: bar.SetScrollPos(position); break;
            // Thumb tracking and the end of a scroll are recorded but move nothing, which keeps
            // the position still during a drag.
            default: break;
            }
        });
    }
    // Asks the style where a part of the bar lies, from an option filled with the bar's present
    // state. The tests thus need no fixed pixel positions. The thumb moves with the position, so a
    // rectangle is good only until the next scroll.
    QRect Part(QStyle::SubControl part)
    {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // The buttons argument is the state after the event, so a press passes the left button as
        // held and a release passes none.
        QMouseEvent event(type, at, bar.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    }
    void Click(QStyle::SubControl part)
    {
        // Taken once, before the press: the press scrolls the bar, and the release has to land on
        // the same point.
        QPoint at = Part(part).center();
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
};

TEST(ScrollBarCtrl, EachCodeComesWithItsPositionAndTheOwnerDecides)
{
    Owner owner;
    struct Case {
        QAbstractSlider::SliderAction action;
        int32_t code;
        int32_t reported;
        int32_t after;
    };
    // The rows form a chain: each starts at the position the row before left. The page down goes
    // from 300 to 400, for instance, and the page up that follows reports 400 and returns to 300.
    const Case cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN, 300, 310},
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP, 310, 300},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN, 300, 400},
        {QAbstractSlider::SliderPageStepSub, SB_PAGEUP, 400, 300},
        {QAbstractSlider::SliderToMaximum, SB_BOTTOM, 300, 900},
        {QAbstractSlider::SliderToMinimum, SB_TOP, 900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        owner.reports.clear();
        owner.bar.triggerAction(c.action);
        // Without a held button the scroll ends at once.
        EXPECT_EQ(owner.reports, (std::vector<Report>{{c.code, c.reported}, {SB_ENDSCROLL, c.after}}));
        EXPECT_EQ(owner.bar.GetScrollPos(), c.after);
        EXPECT_EQ(owner.bar.value(), c.after);
    }
    // An owner that does not move keeps the bar where it was.
    owner.bar.SetHandler({});
    owner.bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The last row ended at 0. With an empty handler the page step is not applied, though Qt's own
    // slider would have moved by a page.
    EXPECT_EQ(owner.bar.value(), 0);
}

TEST(ScrollBarCtrl, MouseClicksAndAThumbDrag)
{
    Owner owner;
    owner.bar.show();
    owner.Click(QStyle::SC_ScrollBarAddLine);
    // The click above the thumb pages up from the 310 that the line click left, which gives 210.
    owner.Click(QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(owner.reports, (std::vector<Report>{{SB_LINEDOWN, 300},
                                                  {SB_ENDSCROLL, 310},
                                                  {SB_PAGEUP, 310},
                                                  {SB_ENDSCROLL, 210}}));
    owner.reports.clear();

    // The thumb reports where it is dragged; the drop sets the position.
    QRect thumb = owner.Part(QStyle::SC_ScrollBarSlider);
    // Fixed before the drag, since the thumb moves under the pointer. Both moves are measured from
    // this point, so the second lies 40 pixels from the start.
    QPoint from = thumb.center();
    owner.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    owner.Mouse(QEvent::MouseMove, from + QPoint(0, 20), Qt::LeftButton);
    owner.Mouse(QEvent::MouseMove, from + QPoint(0, 40), Qt::LeftButton);
    SCROLLINFO track;
    track.fMask = SIF_TRACKPOS | SIF_POS;
    // Read while the button is still held: only then do the tracked position and the real one
    // differ.
    owner.bar.GetScrollInfo(track);
    owner.Mouse(QEvent::MouseButtonRelease, from + QPoint(0, 40), Qt::NoButton);
    ASSERT_EQ(owner.reports.size(), 4u);
    EXPECT_EQ(owner.reports[0].first, SB_THUMBTRACK);
    EXPECT_EQ(owner.reports[1].first, SB_THUMBTRACK);
    // How far 20 pixels scroll depends on the style's groove and thumb, so the test compares the
    // positions with each other and not with fixed numbers.
    EXPECT_GT(owner.reports[1].second, owner.reports[0].second);
    EXPECT_GT(owner.reports[0].second, 210);
    EXPECT_EQ(track.nTrackPos, owner.reports[1].second);
    EXPECT_EQ(track.nPos, 210) << "the position stays until the drop";
    EXPECT_EQ(owner.reports[2], (Report{SB_THUMBPOSITION, owner.reports[1].second}));
    // The position that ends the scroll equals the dropped one because the owner has already moved
    // the bar there.
    EXPECT_EQ(owner.reports[3], (Report{SB_ENDSCROLL, owner.reports[1].second}));
    EXPECT_EQ(owner.bar.GetScrollPos(), owner.reports[1].second);
}

class ScrollOwner : public QObject, public CMessageTarget {
public:
    ScrollOwner() : CMessageTarget(this) {}
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    intptr_t bar = 0;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // Only the records are kept and the bar is not moved, so both messages come from one step
        // that has no effect on the position.
        messages.emplace_back(message, wParam);
        bar = lParam;
        return 0;
    }
};

TEST(ScrollBarCtrl, RangePageEnableAndTheOwnersMessage)
{
    CScrollBarCtrl bar(Qt::Horizontal);
    SCROLLINFO info;
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = -50;
    info.nMax = 49;
    info.nPage = 20;
    info.nPos = 100;
    // 49 - 20 + 1 = 30, so the requested 100 is cut to 30, and the call returns the position
    // really set.
    EXPECT_EQ(bar.SetScrollInfo(info), 30) << "the last position is max - page + 1";
    EXPECT_TRUE(bar.IsScrollBarEnabled());
    SCROLLINFO read;
    read.fMask = SIF_ALL;
    bar.GetScrollInfo(read);
    EXPECT_EQ(read.nMin, -50);
    EXPECT_EQ(read.nMax, 49);
    EXPECT_EQ(read.nPage, 20u);
    EXPECT_EQ(read.nPos, 30);
    // SetScrollPos returns the position from before the call, 30, while the new one is limited to
    // the minimum of -50.
    EXPECT_EQ(bar.SetScrollPos(-80), 30);
    EXPECT_EQ(bar.GetScrollPos(), -50);

    // A page that covers the range disables the bar, and a range that
    // scrolls again enables it.
    info.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    // -50 to 49 are 100 positions, so a page of 100 leaves nothing to scroll. The mask names the
    // page alone, so the range stays as set above.
    info.nPage = 100;
    bar.SetScrollInfo(info);
    EXPECT_FALSE(bar.IsScrollBarEnabled());
    info.nPage = 10;
    bar.SetScrollInfo(info);
    EXPECT_TRUE(bar.IsScrollBarEnabled());
    bar.EnableScrollBar(false);
    EXPECT_FALSE(bar.IsScrollBarEnabled());
    bar.EnableScrollBar(true);

    // The full 32-bit range does not overflow.
    info.fMask = SIF_ALL;
    // The range has 2^32 positions and the page is one less. The last position is 2147483647 -
    // 4294967295 + 1 = -2147483647, and the intermediate values do not fit in 32 bits. The
    // requested 0 is cut to it.
    info.nMin = INT32_MIN;
    info.nMax = INT32_MAX;
    info.nPage = 0xFFFFFFFFu;
    info.nPos = 0;
    EXPECT_EQ(bar.SetScrollInfo(info), INT32_MIN + 1);

    ScrollOwner owner;
    info.nMin = 0;
    info.nMax = 100000;
    info.nPage = 0;
    bar.SetScrollInfo(info);
    // Chosen above 65535 so that it does not fit in the 16 bits a scroll message has for a
    // position.
    bar.SetScrollPos(70000);
    bar.SetOwner(&owner);
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    ASSERT_EQ(owner.messages.size(), 2u);
    EXPECT_EQ(owner.messages[0].first, WM_HSCROLL);
    // The code is in the low word and the position in the high word, cut to 16 bits: 70000 - 65536
    // = 4464. An owner that needs the full position has to ask the bar.
    EXPECT_EQ(owner.messages[0].second, uintptr_t{SB_LINELEFT} | (uintptr_t{70000 & 0xFFFF} << 16));
    EXPECT_EQ(owner.messages[1].second & 0xFFFF, uintptr_t{SB_ENDSCROLL});
    EXPECT_EQ(owner.bar, reinterpret_cast<intptr_t>(&bar));
}

// Each image pixel a colour of its own: x in blue, y in green.
uint32_t Pattern(int32_t x, int32_t y) { return static_cast<uint32_t>((y << 8) | x); }

// Scrolls an inset rectangle of a surface filled with the pattern and counts
// the image pixels that are not where the move puts them.
void CheckInsetScrolls(int32_t expectedScale)
{
    struct Case {
        int32_t dx, dy;
    };
    // Down, up, right, and left with down together. The last move, 200, is wider than the
    // rectangle's 87 pixels, so no old pixel remains in it.
    const Case cases[] = {{0, 7}, {0, -7}, {5, 0}, {-5, 3}, {200, 0}};
    const IntRect inset{25, 8, 112, 92};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        CSurfaceWindow window;
        window.resize(120, 100);
        CGdiBitmap& surface = window.Surface();
        const int32_t s = surface.Scale();
        // Pixels of the surface per window pixel, in each direction. A wrong scale stops the
        // check, as the loops below would cover the wrong area.
        ASSERT_EQ(s, expectedScale);
        // Even at a scale of 2 the coordinates stay below 240 and 200. Each fits in its own byte
        // of the pattern, so no two pixels share a colour.
        for (int32_t y = 0; y < 100 * s; ++y)
            for (int32_t x = 0; x < 120 * s; ++x)
                surface.SetImagePixel(x, y, Pattern(x, y));
        // A new window is wholly invalid. Without this the two pending areas below could not be
        // told from the rest.
        window.ValidateRect(nullptr);
        // A pending area inside the rectangle moves with the pixels; one
        // outside stays.
        IntRect pendingIn{40, 40, 44, 44}, pendingOut{2, 2, 6, 6};
        window.InvalidateRect(&pendingIn);
        window.InvalidateRect(&pendingOut);
        window.ScrollWindow(c.dx, c.dy, &inset);

        QRegion area(inset.left, inset.top, inset.right - inset.left, inset.bottom - inset.top);
        // Three parts: what the move uncovers, the outer pending area unchanged, and the inner one
        // moved and cut to the rectangle. For a move of 7 down, rows 8 to 14 are uncovered and the
        // inner area starts at row 47.
        QRegion expected = (area - area.translated(c.dx, c.dy)) + QRegion(2, 2, 4, 4) +
                           (QRegion(40, 40, 4, 4).translated(c.dx, c.dy) & area);
        EXPECT_EQ(window.InvalidRegion(), expected);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 100 * s; ++y) {
            for (int32_t x = 0; x < 120 * s; ++x) {
                // Works in window pixels, the unit of the regions: at a scale of 2, surface pixel
                // 51 belongs to window pixel 25. The second point is where the content shown here
                // came from.
                const QPoint at(x / s, y / s), from(x / s - c.dx, y / s - c.dy);
                uint32_t is = surface.ImagePixel(x, y);
                // Outside the rectangle the pattern has to be untouched. Inside, a pixel holds the
                // pattern of its source, or, when its source lay outside, has to be marked for
                // painting.
                if (!area.contains(at))
                    wrong += is != Pattern(x, y);
                else if (area.contains(from))
                    wrong += is != Pattern(x - c.dx * s, y - c.dy * s);
                else
                    wrong += !expected.contains(at);  // uncovered: to be painted
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(SurfaceWindow, ScrollingARectangleMovesOnlyItsPixels) { CheckInsetScrolls(1); }

// A screen scale is fixed when the application starts: the check at a scale
// of 2 runs in a copy of this program started so.
TEST(SurfaceWindow, ScrollingARectangleAtAScaleOfTwoMovesWholeImagePixels)
{
    // The variable marks the started copy: it runs the check itself and returns, so it does not
    // start a further copy.
    if (std::getenv("MORVANE_TEST_AT_SCALE_2") != nullptr) {
        CheckInsetScrolls(2);
        return;
    }
    // The link under /proc names the running program, and the quotes keep a path with blanks in
    // one piece. The filter limits the copy to this one test.
    const std::string command = "MORVANE_TEST_AT_SCALE_2=1 QT_SCALE_FACTOR=2 '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=SurfaceWindow.ScrollingARectangleAtAScaleOfTwoMovesWholeImagePixels"
                                " > /dev/null 2>&1";
    // The copy exits with a value other than 0 if its check fails. Its output is dropped, so the
    // failure shows here only as the command, which can be run by hand.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
}  // namespace morvane
