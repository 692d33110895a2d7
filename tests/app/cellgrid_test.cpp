// The cell grid: layout, the key table, mouse selection, scrolling and
// auto-scroll, the drag on both sides, overlays that leave no trace, and
// repainting of the changed cells only.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "app/cellgrid.h"
#include "shell/messages.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {
namespace {

// Sends mouse, key and wheel events and direct calls to a cell grid, then checks item numbers,
// scroll rows, the set of painted cells or the surface's pixels. The grid is a subclass that notes
// the items it paints and the drops it receives, and a second message target counts focus notices.
// The usual layout is 10 x 10 cells in five columns, so item n stands in column n % 5 and row n /
// 5: item 17 is column 2, row 3. Notes of painted items pile up until read, so a test flushes
// earlier painting before the step it measures.
class TestGrid : public CCellGrid {
public:
    std::vector<int32_t> drawn;
    // While this is false WM_DRAGQUERY is answered with 0 and a drop on the grid is refused. A
    // test of drops sets it before the mouse press, because the drag enters the grid at the moment
    // of the grab.
    bool acceptDrops = false;
    int focusNotices = 0;
    // The start of the drop range at each WM_DRAGDROP, in order of arrival. Nothing is moved; a
    // test reads here where the drop would have gone.
    std::vector<int32_t> drops;

    int32_t GetDragTypeAt(IntPoint) override { return DRAG_KIND_GLYPH_CELLS; }
    // Notes the item before it is painted, then lays a red mark over the base cell. The mark is
    // item % 7 pixels wide and two high: item 12 gets five pixels, items 7 and 14 none.
    void DrawCell(CDrawContext& dc, const IntRect& rect, int32_t item, bool isFocus, bool isSelected,
                  CCellPaintCache* cache) override
    {
        drawn.push_back(item);
        CCellGrid::DrawCell(dc, rect, item, isFocus, isSelected, cache);
        // A mark that differs per cell, so overlay faults show in pixels.
        dc.DC()->FillSolidRect(IntRect{rect.left + 2, rect.top + 2, rect.left + 2 + item % 7, rect.top + 4},
                               RGB(200, 30, 30));
    }
    // Paints what is invalid now and answers the items painted since the last call, then empties
    // the list. The set merges duplicates, so a cell painted twice looks the same as a cell
    // painted once.
    std::set<int32_t> Painted()
    {
        UpdateWindow();
        std::set<int32_t> s(drawn.begin(), drawn.end());
        drawn.clear();
        return s;
    }
    using CCellGrid::AutoScrollDrag;

protected:
    // Answers the two messages of a drop target here and hands the rest to the grid. The range
    // start is read while WM_DRAGDROP is being handled, because the drop range no longer exists
    // once the drag has ended.
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == WM_DRAGQUERY)
            return acceptDrops && wParam == DRAG_KIND_GLYPH_CELLS ? DRAG_ACCEPT : 0;
        if (message == WM_DRAGDROP) {
            drops.push_back(DropRangeStart());
            return 0;
        }
        return CCellGrid::WindowProc(message, wParam, lParam);
    }
};

class Notices : public CMessageTarget {
public:
    Notices() : CMessageTarget(nullptr) {}
    int count = 0;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        // Adds the truth value: 1 for a focus notice whose wParam is 1, else 0. Other messages are
        // swallowed with 0 and never reach the base class.
        count += message == WM_CHARTFOCUSCHANGED && wParam == 1;
        return 0;
    }
};

class CellGrid : public testing::Test {
protected:
    // The grid is a member and so is built before this runs; the global resource pointer is set
    // only from here on, before the first painting.
    void SetUp() override { g_GdiResources = &m_resources; }
    // Undoes the state that outlives a grid: a drag left running, the mouse capture and the key
    // state. The resource pointer goes last, so that the drag is still cancelled with the
    // resources in place.
    void TearDown() override
    {
        if (grid.IsDragging())
            grid.CancelDrag();
        CWindow::ReleaseCapture();
        // A Shift or Ctrl left down by one test would turn the plain keys of the next into
        // extending or longer moves.
        SetKeyStateForTest(false, false);
        g_GdiResources = nullptr;
    }
    // Cells of 10 x 10; five columns; `rows` whole visible rows (a partly
    // visible one below them when `extra`).
    void Make(int32_t count, int32_t rows, int32_t extra = 0)
    {
        // The cell size, window size and item count together fix the layout, so all are set before
        // the first painting. That painting is then dropped from the notes, and tests start with
        // an empty list.
        grid.SetCellSize(10, 10);
        grid.resize(50, rows * 10 + extra);
        grid.show();
        grid.SetNotifyWindow(&notices);
        grid.SetItemCount(count, true);
        grid.UpdateWindow();
        grid.drawn.clear();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&grid, key, modifiers);
    }
    // Takes a copy of its own, so that later painting on the surface cannot change an image kept
    // for comparison.
    QImage Pixels() { return grid.Surface().Image().copy(); }

    CGdiResourceSet m_resources;
    TestGrid grid;
    Notices notices;
};

TEST_F(CellGrid, LayoutGeometryAndPointsToItems)
{
    // 35 pixels hold three whole rows and half of a fourth. 23 items in five columns need five
    // rows, so the top row can go no further than 5 - 3 = 2.
    Make(23, 3, 5);
    EXPECT_EQ(grid.Columns(), 5);
    EXPECT_EQ(grid.VisibleRows(), 3);
    EXPECT_EQ(grid.TotalRows(), 5);
    EXPECT_EQ(grid.ScrollLimit(), 2);
    EXPECT_TRUE(grid.ScrollEnabled());
    IntRect r;
    grid.GetCellRect(7, r);
    EXPECT_EQ(r, (IntRect{20, 10, 30, 20}));
    // Points outside the cells are held to the nearest column and to existing items. x = 99 counts
    // as column 4 and x = -5 as column 0. (45, 40) would be item 24 and gives the last one, 22.
    // (15, -1) works out as 1 - 5 = -4 and gives 0, not the 1 of its column.
    struct Case {
        IntPoint p;
        int32_t item;
    } cases[] = {{{0, 0}, 0},   {{49, 9}, 4},  {{99, 0}, 4},   {{-5, 12}, 5},
                 {{15, -1}, 0}, {{5, 300}, 22}, {{45, 40}, 22}, {{25, 25}, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(grid.ItemFromPoint(c.p), c.item) << c.p.x << "," << c.p.y;
    grid.ScrollToRow(2);
    grid.GetCellRect(7, r);
    // Item 7 is in row 1; with row 2 on top that is one row of ten pixels above the view.
    EXPECT_EQ(r.top, -10);
    EXPECT_EQ(grid.ItemFromPoint(IntPoint(15, -1)), 6);  // the row above the view
    // Too few rows to scroll.
    grid.resize(50, 100);
    // Ten rows fit now and the items need five, so scrolling goes off and the top row of 2 falls
    // back to 0.
    grid.Surface();
    EXPECT_FALSE(grid.ScrollEnabled());
    EXPECT_EQ(grid.TopRow(), 0);
}

TEST_F(CellGrid, TheKeyTableKeepsTheFocusInsideTheGrid)
{
    // A step that would leave the items is held at the first or last one. Up from 2 gives 2 - 5 =
    // -3 and lands on 0; Down from 96 with 98 items gives 101 and lands on 97. A page in a view of
    // five rows is 5 - 2 = 3 rows or 15 items, so Page Up takes 52 to 37. End stops at 97 where
    // the last row is only partly filled.
    struct Case {
        int32_t rows;  // whole visible rows
        int32_t count;
        int32_t from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int32_t to;
    } cases[] = {
        {4, 100, 12, Qt::Key_Left, Qt::NoModifier, 11},
        {4, 100, 12, Qt::Key_Left, Qt::ControlModifier, 10},
        {4, 100, 1, Qt::Key_Left, Qt::ControlModifier, 0},
        {4, 100, 0, Qt::Key_Left, Qt::NoModifier, 0},
        {4, 100, 12, Qt::Key_Right, Qt::NoModifier, 13},
        {4, 100, 12, Qt::Key_Right, Qt::ControlModifier, 14},
        {4, 100, 98, Qt::Key_Right, Qt::ControlModifier, 99},
        {4, 100, 12, Qt::Key_Up, Qt::NoModifier, 7},
        {4, 100, 2, Qt::Key_Up, Qt::NoModifier, 0},
        {4, 100, 12, Qt::Key_Down, Qt::NoModifier, 17},
        {4, 98, 96, Qt::Key_Down, Qt::NoModifier, 97},
        {4, 100, 12, Qt::Key_Home, Qt::NoModifier, 10},
        {4, 100, 52, Qt::Key_Home, Qt::ControlModifier, 0},
        {4, 100, 12, Qt::Key_End, Qt::NoModifier, 14},
        {4, 98, 96, Qt::Key_End, Qt::NoModifier, 97},
        {4, 100, 12, Qt::Key_End, Qt::ControlModifier, 99},
        // Page keys: visible rows - 2 rows where that is at least one row.
        {5, 100, 52, Qt::Key_PageUp, Qt::NoModifier, 37},
        {5, 100, 52, Qt::Key_PageDown, Qt::NoModifier, 67},
        {5, 100, 3, Qt::Key_PageUp, Qt::NoModifier, 0},
        {5, 100, 97, Qt::Key_PageDown, Qt::NoModifier, 99},
        // With two, one or no whole visible rows they step one row, in their
        // own direction.
        {2, 100, 52, Qt::Key_PageDown, Qt::NoModifier, 57},
        {2, 100, 52, Qt::Key_PageUp, Qt::NoModifier, 47},
        {1, 100, 52, Qt::Key_PageDown, Qt::NoModifier, 57},
        {1, 100, 52, Qt::Key_PageUp, Qt::NoModifier, 47},
        {0, 100, 52, Qt::Key_PageDown, Qt::NoModifier, 57},
        {0, 100, 52, Qt::Key_PageUp, Qt::NoModifier, 47},
    };
    for (const Case& c : cases) {
        // A new grid per case, so that no top row, focus or selection carries over from the case
        // before.
        TestGrid g;
        g.SetCellSize(10, 10);
        // The five extra pixels leave a partly visible row at the bottom. With 0 whole rows that
        // strip is the whole window.
        g.resize(50, c.rows * 10 + 5);
        g.show();
        g.SetItemCount(c.count, true);
        g.SetFocusItem(c.from);
        QTest::keyClick(&g, c.key, c.mods);
        EXPECT_EQ(g.FocusItem(), c.to) << "rows " << c.rows << " from " << c.from << " key " << c.key;
        EXPECT_EQ(g.SelectionStart(), c.to);
        EXPECT_EQ(g.SelectionEnd(), c.to);
        // The row of the focus must be among the whole rows in view. Without a whole row there is
        // nothing to hold it to.
        if (c.rows > 0) {
            const int32_t row = c.to / 5;
            EXPECT_GE(row, g.TopRow());
            EXPECT_LT(row, g.TopRow() + c.rows);
        }
    }
    SetKeyStateForTest(false, false);
}

TEST_F(CellGrid, TabAndArrowKeysStayInTheGrid)
{
    QWidget top;
    // The top widget becomes the parent and deletes the grid with itself, so there is no delete
    // here. The second child accepts focus by Tab and would receive it if the grid let the key
    // through.
    auto* g = new TestGrid;
    g->setParent(&top);
    g->SetCellSize(10, 10);
    g->setGeometry(0, 0, 50, 40);
    auto* other = new QWidget(&top);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(60, 0, 20, 20);
    top.show();
    // A widget has the keyboard focus only in the active window, so the window is made active
    // before setFocus.
    QApplication::setActiveWindow(&top);
    g->SetItemCount(30, true);
    g->setFocus();
    ASSERT_TRUE(g->hasFocus());
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Right, Qt::Key_Down, Qt::Key_Backtab, Qt::Key_End})
        QTest::keyClick(g, key);
    EXPECT_TRUE(g->hasFocus());
    // Down leads into the second row and End to its last item, 9. The two Tab keys between them
    // neither leave the grid nor take the focus out of that row.
    EXPECT_EQ(g->FocusItem(), 9);
}

TEST_F(CellGrid, KeysDoNothingWithoutItemsOrColumns)
{
    Make(0, 3);
    Key(Qt::Key_Down);
    // -1 stands for no focus item. A key that finds nothing to move to leaves it so and sends no
    // notice.
    EXPECT_EQ(grid.FocusItem(), -1);
    EXPECT_EQ(notices.count, 0);
    grid.SetItemCount(10, true);
    // Five pixels divided by a width of ten gives 0 columns, so there are items but no row to step
    // through.
    grid.resize(5, 30);  // narrower than a cell: no columns
    grid.Surface();
    EXPECT_EQ(grid.Columns(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(grid.FocusItem(), -1);
}

TEST_F(CellGrid, ShiftExtendsShrinksAndFlipsTheSelection)
{
    Make(100, 6);
    grid.SetFocusItem(12);
    // The range runs between a fixed anchor, item 12, and the focus, with the lower one as the
    // start. Down twice gives 12 to 22 and Up twice shrinks it to 12 alone. The next Up passes the
    // anchor, so the range becomes 7 to 12 and the focus is now its start; the last Down, from 8
    // to 13, turns it round again.
    struct Step {
        Qt::Key key;
        int32_t start, end, focus;
    } steps[] = {
        {Qt::Key_Down, 12, 17, 17}, {Qt::Key_Down, 12, 22, 22}, {Qt::Key_Up, 12, 17, 17},
        {Qt::Key_Up, 12, 12, 12},   {Qt::Key_Up, 7, 12, 7},     {Qt::Key_Right, 8, 12, 8},
        {Qt::Key_Down, 12, 13, 13},
    };
    for (const Step& s : steps) {
        Key(s.key, Qt::ShiftModifier);
        EXPECT_EQ(grid.SelectionStart(), s.start);
        EXPECT_EQ(grid.SelectionEnd(), s.end);
        EXPECT_EQ(grid.FocusItem(), s.focus);
    }
    // A plain key drops the range.
    Key(Qt::Key_Left);
    EXPECT_EQ(grid.SelectionStart(), 12);
    EXPECT_EQ(grid.SelectionEnd(), 12);
    // 1 for SetFocusItem, 7 for the steps and 1 for the plain key. A step that changes both focus
    // and selection still sends one notice.
    EXPECT_EQ(notices.count, 9);  // SetFocusItem and every move
}

TEST_F(CellGrid, MouseSelectsExtendsAndStartsADragOnTheSelection)
{
    Make(40, 6);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(35, 5));  // item 3
    EXPECT_TRUE(grid.IsTracking());
    // The timer runs from press to release and drives the scrolling when the pointer rests past
    // the edge.
    EXPECT_TRUE(grid.HasTimer(CCellGrid::kTrackTimerId));
    QTest::mouseMove(&grid, QPoint(35, 15));  // item 8
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(35, 15));
    EXPECT_FALSE(grid.IsTracking());
    EXPECT_FALSE(grid.HasTimer(CCellGrid::kTrackTimerId));
    EXPECT_EQ(grid.SelectionStart(), 3);
    EXPECT_EQ(grid.SelectionEnd(), 8);
    EXPECT_EQ(grid.FocusItem(), 8);
    // The focus went from 3 to 8, yet the whole press, move and release gave one notice.
    EXPECT_EQ(notices.count, 1);
    // Shift extends from the start.
    QTest::mousePress(&grid, Qt::LeftButton, Qt::ShiftModifier, QPoint(15, 25));  // item 11
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::ShiftModifier, QPoint(15, 25));
    EXPECT_EQ(grid.SelectionStart(), 3);
    EXPECT_EQ(grid.SelectionEnd(), 11);
    // A press on the selection starts a drag instead.
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 15));  // item 5
    EXPECT_TRUE(grid.IsDragging());
    // The grid describes its drag to a target by request number: 2 and 3 give the first and last
    // selected item, and the number 4 gives 0.
    EXPECT_EQ(grid.SendMessage(WM_DRAGSOURCEINFO, 1), 2);
    EXPECT_EQ(grid.SendMessage(WM_DRAGSOURCEINFO, 2), 3);
    EXPECT_EQ(grid.SendMessage(WM_DRAGSOURCEINFO, 3), 11);
    EXPECT_EQ(grid.SendMessage(WM_DRAGSOURCEINFO, 4), 0);
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 15));
    EXPECT_FALSE(grid.IsDragging());
    // The grid refuses drops in this test, so letting go ends the drag and leaves the range as it
    // was.
    EXPECT_EQ(grid.SelectionEnd(), 11);
    // A press past the last item or right of the columns clears it.
    grid.resize(55, 60);
    grid.Surface();
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(52, 5));
    EXPECT_FALSE(grid.HasSelection());
    grid.SetSelection(3, 4);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 58));  // row 5: item 25 < 40
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 58));
    grid.SetItemCount(22, false);
    grid.SetSelection(3, 4);
    // A press needs a cell that holds an item. ItemFromPoint holds such a point to the last item,
    // but here the selection is dropped.
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(35, 45));  // item 23 >= 22
    EXPECT_FALSE(grid.HasSelection());
}

TEST_F(CellGrid, APressedSelectionPastTheEdgeScrollsOneRowPerTick)
{
    Make(200, 3);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 25));  // item 10
    // y = 33 is below the 30 pixel window, so the move arrives through the mouse capture. It
    // selects up to item 15 in the row under the edge; scrolling waits for the timer.
    QTest::mouseMove(&grid, QPoint(5, 33));  // just below the last whole row
    EXPECT_EQ(grid.FocusItem(), 15);
    for (int tick = 1; tick <= 4; ++tick) {
        // The pointer stays put while the rows move under it, so one row of scrolling adds five
        // items: after the first tick row 3 + 1 gives item 20.
        grid.FireTimer(CCellGrid::kTrackTimerId);
        EXPECT_EQ(grid.TopRow(), tick);
        EXPECT_EQ(grid.FocusItem(), 15 + 5 * tick);
        EXPECT_EQ(grid.SelectionStart(), 10);
        EXPECT_EQ(grid.SelectionEnd(), 15 + 5 * tick);
    }
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 33));
    // A tick after the release must do nothing, so the top row stays at 4.
    grid.FireTimer(CCellGrid::kTrackTimerId);
    EXPECT_EQ(grid.TopRow(), 4);
}

TEST_F(CellGrid, TheScrollBarPagesByFiveRowsAndStaysInRange)
{
    Make(200, 12);  // 40 rows, top row limit 28
    // A page is five rows, not the twelve in view. From 6 two pages up give 1 and then 0, held at
    // the top.
    grid.OnVScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(grid.TopRow(), 5);
    grid.OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(grid.TopRow(), 6);
    grid.OnVScroll(SB_PAGEUP, 0);
    grid.OnVScroll(SB_PAGEUP, 0);
    EXPECT_EQ(grid.TopRow(), 0);
    grid.OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(grid.TopRow(), 28);
    grid.OnVScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(grid.TopRow(), 28);
    grid.OnVScroll(SB_THUMBTRACK, 100);
    EXPECT_EQ(grid.TopRow(), 28);
    grid.OnVScroll(SB_THUMBTRACK, 3);
    EXPECT_EQ(grid.TopRow(), 3);
    // Fewer items: the top row comes back to the last full page.
    EXPECT_EQ(grid.SetItemCount(200, false), 0);
    grid.OnVScroll(SB_BOTTOM, 0);
    // The answer is 1 when the count changes and 0 when it does not. 100 items make 20 rows, so
    // the limit is 20 - 12 = 8 and the top row comes down from 28.
    EXPECT_EQ(grid.SetItemCount(100, false), 1);
    EXPECT_EQ(grid.TopRow(), 8);
}

TEST_F(CellGrid, TheWheelScrollsAsTheScrollBarsArrowsDo)
{
    Make(200, 12);  // 40 rows, top row limit 28
    const int lines = QApplication::wheelScrollLines();
    // Sends the event directly, so that its accepted flag can be read afterwards. 120 units of
    // angle are one notch, and the result is compared with the lines per notch set in Qt.
    auto turn = [&](int angle) {
        QWheelEvent wheel(QPointF(5, 5), grid.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&grid, &wheel);
        return wheel.isAccepted();
    };
    EXPECT_TRUE(turn(-120));  // towards the user: down
    EXPECT_EQ(grid.TopRow(), lines);
    // A touch pad's small steps add up to a notch.
    turn(-60);
    EXPECT_EQ(grid.TopRow(), lines);
    turn(-60);
    EXPECT_EQ(grid.TopRow(), 2 * lines);
    turn(-120 * 40);
    EXPECT_EQ(grid.TopRow(), 28);
    turn(120 * 40);
    EXPECT_EQ(grid.TopRow(), 0);
    // A grid with nothing to scroll leaves the turn to the window behind.
    TestGrid empty;
    empty.resize(50, 50);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&empty, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST_F(CellGrid, SetItemCountWithTheSameCountKeepsSelectionAndFocus)
{
    Make(50, 4);
    grid.SetFocusItem(7);
    grid.SetSelection(5, 9);
    // With an unchanged count even the flag that otherwise clears the selection has no effect.
    EXPECT_EQ(grid.SetItemCount(50, true), 0);
    EXPECT_EQ(grid.SelectionStart(), 5);
    EXPECT_EQ(grid.SelectionEnd(), 9);
    EXPECT_EQ(grid.FocusItem(), 7);
    // Items 8 and up are gone: the range 5 to 9 is cut at 7, and the focus on 7 is still valid.
    EXPECT_EQ(grid.SetItemCount(8, false), 1);
    EXPECT_EQ(grid.SelectionEnd(), 7);
    EXPECT_EQ(grid.FocusItem(), 7);
    EXPECT_EQ(grid.SetItemCount(20, true), 1);
    EXPECT_FALSE(grid.HasSelection());
}

TEST_F(CellGrid, OnlyChangedCellsAreRepainted)
{
    Make(100, 8);
    grid.SetFocusItem(12);
    // Throws away the painting caused by SetFocusItem, so the next call answers for the key alone.
    grid.Painted();
    Key(Qt::Key_Right);
    // The cell losing the focus and the cell gaining it are both repainted.
    EXPECT_EQ(grid.Painted(), (std::set<int32_t>{12, 13}));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.Painted(), (std::set<int32_t>{13, 14}));
    grid.SetSelection(10, 20);
    grid.Painted();
    grid.SetSelection(12, 20);  // the start moves: cells 10 to 12
    EXPECT_EQ(grid.Painted(), (std::set<int32_t>{10, 11, 12}));
    grid.SetSelection(12, 18);  // the end moves back
    EXPECT_EQ(grid.Painted(), (std::set<int32_t>{18, 19, 20}));
    // Ranges that do not meet have no common cells to spare, so both are repainted whole: 12 to 18
    // and 30 to 31.
    grid.SetSelection(30, 31);  // apart: the old range and the new
    std::set<int32_t> expected{30, 31};
    for (int32_t i = 12; i <= 18; ++i)
        expected.insert(i);
    EXPECT_EQ(grid.Painted(), expected);
    // A scroll paints only the row that comes into view.
    grid.ScrollToRow(1);
    EXPECT_EQ(grid.Painted(), (std::set<int32_t>{40, 41, 42, 43, 44}));
}

TEST_F(CellGrid, AnEmptyGridPaintsButtonFaceOnly)
{
    Make(0, 3);
    grid.InvalidateRect(nullptr);
    grid.UpdateWindow();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Samples one pixel in three each way. The assertion ends the test at the first wrong pixel
    // instead of reporting hundreds.
    for (int32_t y = 0; y < 30; y += 3)
        for (int32_t x = 0; x < 50; x += 3)
            ASSERT_EQ(grid.Surface().GetPixelColor(x, y), face);
    EXPECT_TRUE(grid.drawn.empty());
}

TEST_F(CellGrid, TheDropMarkerDrawnTwiceAndMovedRestoresThePixels)
{
    Make(100, 6, 5);
    grid.ScrollToRow(2);
    grid.UpdateWindow();
    const QImage clean = Pixels();
    // Drawing the marker is its own undoing: a second call with the same range takes it off. A
    // single call left out or repeated would therefore leave a trace.
    grid.DrawDropRange(13, 27, nullptr);
    const QImage marked = Pixels();
    EXPECT_NE(marked, clean);
    // The half-tone leaves the two right and bottom pixels of every cell.
    IntRect cell;
    grid.GetCellRect(14, cell);
    EXPECT_EQ(marked.pixel(cell.right - 1, cell.top + 3), clean.pixel(cell.right - 1, cell.top + 3));
    grid.DrawDropRange(13, 27, nullptr);
    EXPECT_EQ(Pixels(), clean);
    // Moving the marker equals drawing it afresh at the new place.
    grid.DrawDropRange(13, 27, nullptr);
    // Items 16 to 27 belong to both ranges, so the move has to change just 13 to 15 and 28 to 30.
    grid.MoveDropRange(13, 27, 16, 30);
    const QImage moved = Pixels();
    grid.MoveDropRange(16, 30, 40, 54);  // apart
    grid.DrawDropRange(40, 54, nullptr);
    EXPECT_EQ(Pixels(), clean);
    grid.DrawDropRange(16, 30, nullptr);
    EXPECT_EQ(Pixels(), moved);
    grid.DrawDropRange(16, 30, nullptr);
    // Cells above the view are left alone.
    grid.DrawDropRange(0, 9, nullptr);
    EXPECT_EQ(Pixels(), clean);
}

TEST_F(CellGrid, TheSelectionOutlineOfEveryShapeLeavesNoTraceAfterTheDrag)
{
    struct Case {
        int32_t start, end;
    } cases[] = {{6, 8}, {8, 11}, {3, 21}, {7, 7}, {2, 60}};
    for (const Case& c : cases) {
        TestGrid g;
        g.SetCellSize(10, 10);
        g.resize(50, 65);
        g.show();
        g.SetItemCount(100, true);
        g.SetSelection(c.start, c.end);
        g.UpdateWindow();
        const QImage clean = g.Surface().Image().copy();
        IntRect s;
        g.GetCellRect(c.start, s);
        g.BeginDrag(IntPoint(s.left + 3, s.top + 3));
        ASSERT_TRUE(g.IsDragging());
        const QImage framed = g.Surface().Image().copy();
        // The outline is two pixels wide, so the third pixel is no longer green. The sample at top
        // + 4 lies just below the red mark, which therefore cannot disturb it.
        EXPECT_EQ(g.Surface().GetPixelColor(s.left, s.top + 4), RGB(0, 255, 0)) << c.start;
        EXPECT_EQ(g.Surface().GetPixelColor(s.left + 1, s.top + 4), RGB(0, 255, 0)) << c.start;
        EXPECT_NE(g.Surface().GetPixelColor(s.left + 2, s.top + 4), RGB(0, 255, 0)) << c.start;
        // A repaint while dragging keeps the outline.
        g.InvalidateRect(nullptr);
        g.UpdateWindow();
        EXPECT_EQ(g.Surface().Image(), framed) << c.start;
        g.CancelDrag();
        g.UpdateWindow();
        EXPECT_EQ(g.Surface().Image(), clean) << c.start;
    }
}

TEST_F(CellGrid, ADragOntoItselfShowsMovesAndScrollsTheDropRange)
{
    Make(100, 4);
    grid.acceptDrops = true;
    grid.SetSelection(6, 8);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(25, 15));  // item 7
    ASSERT_TRUE(grid.IsDragging());
    // Entered at the grab: the range sits on the selection, grabbed by 7.
    EXPECT_EQ(grid.DropSpan(), 2);
    EXPECT_EQ(grid.DropRangeStart(), 6);
    EXPECT_EQ(grid.DropRangeEnd(), 8);
    QTest::mouseMove(&grid, QPoint(45, 25));  // item 14
    EXPECT_EQ(grid.DropRangeStart(), 13);
    EXPECT_EQ(grid.DropRangeEnd(), 15);
    // Near the end the range stops at the last item; at the start at 0.
    QTest::mouseMove(&grid, QPoint(5, 5));
    // The pointer is on item 0, so the start works out as -1 and is held at 0; the range keeps its
    // length.
    EXPECT_EQ(grid.DropRangeStart(), 0);
    EXPECT_EQ(grid.DropRangeEnd(), 2);
    // Resting in the last whole row scrolls one row per tick.
    QTest::mouseMove(&grid, QPoint(25, 35));  // item 17, last whole row
    EXPECT_EQ(grid.DropRangeStart(), 16);
    for (int tick = 1; tick <= 3; ++tick) {
        grid.FireTimer(DRAG_TIMER_ID);
        EXPECT_EQ(grid.TopRow(), tick);
        EXPECT_EQ(grid.DropRangeStart(), 16 + 5 * tick);
    }
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(25, 35));
    EXPECT_FALSE(grid.IsDragging());
    EXPECT_EQ(grid.DropSpan(), -1);
    // Three ticks brought the start from 16 to 31, and that is the start the one drop saw.
    EXPECT_EQ(grid.drops, (std::vector<int32_t>{31}));
    // The marker is gone after the drag.
    grid.UpdateWindow();
    const QImage after = Pixels();
    grid.InvalidateRect(nullptr);
    grid.UpdateWindow();
    // A full repaint changes no pixel, so nothing of the marker was left on the surface.
    EXPECT_EQ(Pixels(), after);
}

TEST_F(CellGrid, NearTheEndTheDropRangeStopsAtTheLastItem)
{
    Make(20, 4);
    grid.acceptDrops = true;
    grid.SetSelection(0, 4);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // item 0
    QTest::mouseMove(&grid, QPoint(35, 35));  // item 18
    // The start follows the pointer to 18. The end would be 18 + 4 = 22 and is held at 19, so the
    // range gets shorter rather than moving back.
    EXPECT_EQ(grid.DropRangeStart(), 18);
    EXPECT_EQ(grid.DropRangeEnd(), 19);
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(35, 35));
}

}  // namespace
}  // namespace morvane
