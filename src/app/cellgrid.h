#pragma once
// CCellGrid: a scrolling window of equal cells laid out row-major (item i in
// column i mod columns, row i div columns) with a focus cell, one selected
// range of consecutive items, keyboard and mouse navigation, and both sides
// of the cell drag: it drags its selected range, and as a target shows where
// a dragged range would land. A derived class paints the cells. Overlays (the
// selection outline while dragging, the drop-range marker) are drawn on the
// window's retained surface outside painting; the marker inverts, so drawing
// it twice restores the cells.

#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>

#include "platform/dragdrop.h"
#include "platform/scrollbar.h"

class QScrollBar;

namespace morvane {

class CDrawContext;

// The drawing objects a derived grid keeps for one paint.
class CCellPaintCache {
public:
    virtual ~CCellPaintCache() = default;
};

class CCellGrid : public CDragDropWnd {
public:
    // The selection timer while the left button selects, and its period.
    static constexpr uint32_t kTrackTimerId = 1;
    static constexpr int32_t kTrackTimerPeriod = 150;
    // Rows the scroll bar's page areas move, whatever the window's height.
    static constexpr int32_t kScrollPageRows = 5;

    explicit CCellGrid(QWidget* parent = nullptr);
    ~CCellGrid() override;

    // Paints one cell. Base: white, black when selected.
    virtual void DrawCell(CDrawContext& dc, const IntRect& rect, int32_t item, bool isFocus, bool isSelected,
                          CCellPaintCache* cache);
    // Once per paint before the first cell and after the last.
    virtual std::unique_ptr<CCellPaintCache> BeginPaintCells(CDrawContext& dc);
    virtual void EndPaintCells(CDrawContext& dc, std::unique_ptr<CCellPaintCache> cache);
    // The cell of an item in client coordinates (rows above the view give
    // negative ones); all zero while there are no columns.
    virtual void GetCellRect(int32_t item, IntRect& rect);
    // Outlines a range of cells in green, 2 pixels wide.
    virtual void DrawSelectionFrame(int32_t start, int32_t end);
    // Moves the drop-range marker, toggling only the cells that differ.
    virtual void MoveDropRange(int32_t oldStart, int32_t oldEnd, int32_t newStart, int32_t newEnd);
    // Toggles the drop-range marker on the visible cells of a range; null: a
    // context of its own on the window.
    virtual void DrawDropRange(int32_t start, int32_t end, CDC* dc);
    virtual void SetSelection(int32_t start, int32_t end);
    virtual void InvalidateItem(int32_t item);
    virtual void InvalidateRange(int32_t from, int32_t to);
    virtual void UpdateScrollRange();
    // 0 when the count is unchanged (nothing else happens), else 1.
    virtual int SetItemCount(int32_t count, bool resetSelection);
    // The item under a client point, clamped into 0..count - 1.
    virtual int32_t ItemFromPoint(IntPoint point);

    void SetFocusItem(int32_t item);
    void ClearSelection();
    void EnsureVisible(int32_t first, int32_t last);
    void ScrollToRow(int32_t row);
    // Recomputes the layout after the cell size changed.
    void Relayout();
    // A scroll-bar request (SB_*), as the scroll bar sends them.
    void OnVScroll(int32_t code, int32_t position);

    // The scroll bar beside the grid that shows and drives its position; the
    // grid keeps its own scroll state without one.
    void AttachScrollBar(QScrollBar* bar);
    // The window told of focus changes (WM_CHARTFOCUSCHANGED); null: none.
    void SetNotifyWindow(CMessageTarget* window) { m_notify = window; }
    CMessageTarget* NotifyWindow() const { return m_notify; }
    // Called with every focus notice, after the window is told.
    std::function<void()> onFocusChanged;
    // No cell has the focus (the selection stays).
    void ClearFocus();

    void SetCellSize(int32_t width, int32_t height);
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    int32_t SelectionStart() const { return m_selStart; }
    int32_t SelectionEnd() const { return m_selEnd; }
    bool HasSelection() const { return m_selEnd >= m_selStart; }
    int32_t FocusItem() const { return m_focus; }
    int32_t Columns() const { return m_columns; }
    int32_t TotalRows() const { return m_totalRows; }
    int32_t VisibleRows() const { return m_visibleRows; }
    int32_t TopRow() const { return m_topRow; }
    int32_t ItemCount() const { return m_count; }
    bool IsTracking() const { return m_tracking; }
    int32_t DropRangeStart() const { return m_dropStart; }
    int32_t DropRangeEnd() const { return m_dropEnd; }
    // -1 while no drop range is shown.
    int32_t DropSpan() const { return m_dropSpan; }
    // The scroll state: the top row's limit and whether the bar is enabled.
    int32_t ScrollLimit() const { return m_scrollLimit; }
    bool ScrollEnabled() const { return m_scrollEnabled; }

    // Source side of the drag.
    void ShowDragFeedback(IntPoint point) override;
    void HideDragFeedback(IntPoint point) override;
    intptr_t GetDragData() override;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnPaint(CDC& dc, const IntRect& paintRect) override;
    void OnSize(int32_t width, int32_t height) override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) override;
    // Each notch moves the rows the desktop asks for (three by default), as
    // that many clicks on the scroll bar's arrows do.
    bool OnMouseWheel(int32_t notches, uint32_t flags, IntPoint point) override;
    void OnTimer(uint32_t id) override;

    // The drag target side, for derived grids that accept drops.
    intptr_t OnDragEnter(CDragDropWnd* source);
    void OnDragOver(IntPoint point);
    void OnDragLeave();
    void OnDragTick();
    void MoveDropRangeTo(int32_t item);
    void AutoScrollDrag(int32_t item);
    // The cursor in this window's coordinates.
    IntPoint CursorPosition() const;
    void NotifyFocusChanged();

    int32_t m_dragOrigin = 0;

private:
    int32_t RowOf(int32_t item) const { return item / m_columns; }
    // The top row's limit: the first row of the last full page.
    int32_t LastPageTop() const;
    void SetScrollPosition(int32_t row);
    void FrameSelectionRegion(CDC& dc, const IntPoint* points, const CGdiBrush& brush);

    int32_t m_selStart = 0;
    int32_t m_selEnd = -1;
    int32_t m_columns = 0;
    int32_t m_totalRows = 0;
    int32_t m_visibleRows = 0;
    int32_t m_topRow = 0;
    int32_t m_count = 0;
    int32_t m_focus = -1;
    int32_t m_anchor = 0;
    bool m_tracking = false;
    int32_t m_dropStart = 0;
    int32_t m_dropEnd = -1;
    int32_t m_grabOffset = 0;
    int32_t m_dropSpan = -1;
    int32_t m_cellWidth = 20;
    int32_t m_cellHeight = 20;
    int32_t m_scrollLimit = 0;
    bool m_scrollEnabled = false;
    QPointer<QScrollBar> m_scrollBar;
    bool m_settingScrollBar = false;
    CMessageTarget* m_notify = nullptr;
};

}  // namespace morvane
