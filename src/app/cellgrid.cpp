#include "app/cellgrid.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QPointer>
#include <QScrollBar>

#include "shell/messages.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

const CGdiBrush kGreen = CGdiBrush::MakeSolid(RGB(0, 255, 0));

IntRect Intersect(const IntRect& a, const IntRect& b)
{
    return IntRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const IntRect& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

CCellGrid::CCellGrid(QWidget* parent) : CDragDropWnd(parent) { SetWantsDoubleClicks(true); }

CCellGrid::~CCellGrid() = default;

void CCellGrid::SetCellSize(int32_t width, int32_t height)
{
    m_cellWidth = std::max(1, width);
    m_cellHeight = std::max(1, height);
}

// ---- Layout and geometry --------------------------------------------------

void CCellGrid::GetCellRect(int32_t item, IntRect& rect)
{
    if (m_columns == 0) {
        rect = IntRect{};
        return;
    }
    rect.left = (item % m_columns) * m_cellWidth;
    rect.top = (item / m_columns - m_topRow) * m_cellHeight;
    rect.right = rect.left + m_cellWidth;
    rect.bottom = rect.top + m_cellHeight;
}

int32_t CCellGrid::ItemFromPoint(IntPoint point)
{
    if (m_columns == 0 || m_count == 0)
        return 0;
    int32_t column = std::clamp(point.x / m_cellWidth, 0, m_columns - 1);
    int32_t row = point.y / m_cellHeight;
    if (point.y < 0)
        --row;
    int64_t item = (static_cast<int64_t>(m_topRow) + row) * m_columns + column;
    return static_cast<int32_t>(std::clamp<int64_t>(item, 0, m_count - 1));
}

int32_t CCellGrid::LastPageTop() const { return std::max(0, m_totalRows - m_visibleRows); }

void CCellGrid::SetScrollPosition(int32_t row)
{
    if (m_scrollBar == nullptr)
        return;
    m_settingScrollBar = true;
    m_scrollBar->setValue(row);
    m_settingScrollBar = false;
}

void CCellGrid::UpdateScrollRange()
{
    if (m_columns == 0) {
        m_totalRows = 0;
        m_scrollLimit = 0;
        m_scrollEnabled = false;
    } else {
        m_totalRows = static_cast<int32_t>((static_cast<int64_t>(m_count) + m_columns - 1) / m_columns);
        // Range 0..total rows - 1 with a page of the visible rows: the top
        // row goes up to the first row of the last full page.
        m_scrollLimit = LastPageTop();
        m_scrollEnabled = m_visibleRows < m_totalRows;
    }
    if (m_scrollBar != nullptr) {
        m_settingScrollBar = true;
        m_scrollBar->setRange(0, m_scrollLimit);
        m_scrollBar->setPageStep(std::max(1, m_visibleRows));
        m_scrollBar->setSingleStep(1);
        m_scrollBar->setValue(m_topRow);
        m_scrollBar->setEnabled(m_scrollEnabled);
        m_settingScrollBar = false;
    }
}

void CCellGrid::AttachScrollBar(QScrollBar* bar)
{
    m_scrollBar = bar;
    if (bar == nullptr)
        return;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (m_scrollBar == nullptr || m_settingScrollBar)
            return;
        int32_t code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: break;
        }
        OnVScroll(code, m_scrollBar->sliderPosition());
        // The grid decides the position, not the bar's own step.
        m_scrollBar->setSliderPosition(m_topRow);
    });
    UpdateScrollRange();
}

void CCellGrid::OnSize(int32_t width, int32_t height)
{
    int32_t oldColumns = m_columns;
    m_columns = std::max(0, width / m_cellWidth);
    m_visibleRows = std::max(0, height / m_cellHeight);
    UpdateScrollRange();
    if (m_topRow > LastPageTop()) {
        m_topRow = LastPageTop();
        SetScrollPosition(m_topRow);
        InvalidateRect(nullptr);
    } else if (m_columns != oldColumns) {
        InvalidateRect(nullptr);
    }
}

void CCellGrid::Relayout()
{
    IntRect client = ClientRect();
    m_columns = std::max(0, client.right / m_cellWidth);
    m_visibleRows = std::max(0, client.bottom / m_cellHeight);
    UpdateScrollRange();
    if (m_topRow > LastPageTop()) {
        m_topRow = LastPageTop();
        SetScrollPosition(m_topRow);
    }
    InvalidateRect(nullptr);
}

int CCellGrid::SetItemCount(int32_t count, bool resetSelection)
{
    count = std::max(0, count);
    if (count == m_count)
        return 0;
    m_count = count;
    if (resetSelection) {
        m_selStart = 0;
        m_selEnd = -1;
    } else {
        m_selStart = std::min(m_selStart, count - 1);
        m_selEnd = std::min(m_selEnd, count - 1);
    }
    // -1 stays "no focus cell".
    m_focus = std::min(m_focus, count - 1);
    UpdateScrollRange();
    if (m_topRow > LastPageTop()) {
        m_topRow = LastPageTop();
        SetScrollPosition(m_topRow);
    }
    InvalidateRect(nullptr);
    return 1;
}

// ---- Scrolling ------------------------------------------------------------

void CCellGrid::ScrollToRow(int32_t row)
{
    if (row == m_topRow)
        return;
    int32_t dy = (m_topRow - row) * m_cellHeight;
    m_topRow = row;
    ScrollWindow(0, dy);
    SetScrollPosition(row);
}

void CCellGrid::EnsureVisible(int32_t first, int32_t last)
{
    if (m_columns == 0)
        return;
    int32_t firstRow = first / m_columns, lastRow = last / m_columns;
    int32_t above = firstRow < m_topRow ? m_topRow - firstRow : 0;
    int32_t below = lastRow >= m_topRow + m_visibleRows ? (lastRow - m_topRow) - m_visibleRows + 1 : 0;
    if (above == 0 && below == 0)
        return;
    if (above >= below)
        ScrollToRow(std::max(0, firstRow));
    else
        ScrollToRow(std::max(0, std::min(lastRow - m_visibleRows + 1, m_totalRows - m_visibleRows)));
}

bool CCellGrid::OnMouseWheel(int32_t notches, uint32_t, IntPoint)
{
    if (m_columns == 0 || m_count == 0 || !m_scrollEnabled)
        return false;
    const int32_t lines = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
    for (int32_t i = 0; i < lines; ++i)
        OnVScroll(notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return true;
}

void CCellGrid::OnVScroll(int32_t code, int32_t position)
{
    const int32_t low = 0, limit = m_scrollLimit;
    int32_t pos = m_topRow;
    switch (code) {
    case SB_LINEUP:
        if (pos > low)
            --pos;
        break;
    case SB_LINEDOWN:
        if (pos < limit)
            ++pos;
        break;
    case SB_PAGEUP:
        if (pos > low)
            pos -= kScrollPageRows;
        break;
    case SB_PAGEDOWN:
        if (pos < limit)
            pos += kScrollPageRows;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = position;
        break;
    case SB_TOP:
        pos = low;
        break;
    case SB_BOTTOM:
        pos = limit;
        break;
    default:
        break;
    }
    ScrollToRow(std::clamp(pos, low, std::max(low, limit)));
}

// ---- Selection and invalidation -------------------------------------------

void CCellGrid::InvalidateItem(int32_t item)
{
    if (m_columns == 0 || item < 0)
        return;
    IntRect r;
    GetCellRect(item, r);
    if (r.bottom <= 0)
        return;
    if (r.top < ClientRect().bottom)
        InvalidateRect(&r);
}

void CCellGrid::InvalidateRange(int32_t from, int32_t to)
{
    if (m_columns == 0)
        return;
    from = std::max(from, 0);
    if (to < from)
        return;
    if (to / m_columns - from / m_columns <= 1) {
        for (int32_t i = from; i <= to; ++i)
            InvalidateItem(i);
        return;
    }
    const int32_t width = m_columns * m_cellWidth;
    const IntRect area{0, 0, width, (m_visibleRows + 1) * m_cellHeight};
    IntRect first, last;
    GetCellRect(from, first);
    GetCellRect(to, last);
    const IntRect parts[] = {
        IntRect{first.left, first.top, width, first.bottom},
        IntRect{0, first.bottom, width, last.top},
        IntRect{0, last.top, last.right, last.bottom},
    };
    for (const IntRect& part : parts) {
        IntRect clipped = Intersect(part, area);
        if (!IsEmpty(clipped))
            InvalidateRect(&clipped);
    }
}

void CCellGrid::SetSelection(int32_t start, int32_t end)
{
    m_focus = std::max(std::min(m_focus, end), start);
    const int32_t oldStart = m_selStart, oldEnd = m_selEnd;
    m_selStart = start;
    m_selEnd = end;
    if (oldEnd < oldStart) {
        InvalidateRange(start, end);
    } else if (start <= oldEnd && oldStart <= end) {
        if (oldStart != start)
            InvalidateRange(std::min(oldStart, start), std::max(oldStart, start));
        if (oldEnd != end)
            InvalidateRange(std::min(oldEnd, end), std::max(oldEnd, end));
    } else {
        InvalidateRange(oldStart, oldEnd);
        InvalidateRange(start, end);
    }
}

void CCellGrid::ClearSelection()
{
    if (m_selEnd < m_selStart)
        return;
    int32_t start = m_selStart, end = m_selEnd;
    m_selStart = 0;
    m_selEnd = -1;
    InvalidateRange(start, end);
}

void CCellGrid::ClearFocus()
{
    const int32_t old = m_focus;
    m_focus = -1;
    InvalidateItem(old);
}

void CCellGrid::NotifyFocusChanged()
{
    if (m_notify != nullptr)
        m_notify->SendMessage(WM_CHARTFOCUSCHANGED, 1, 0);
    if (onFocusChanged)
        onFocusChanged();
}

void CCellGrid::SetFocusItem(int32_t item)
{
    item = std::min(item, m_count - 1);
    if (item < 0)
        return;
    const int32_t old = m_focus;
    if (item < m_selStart || item > m_selEnd) {
        ClearSelection();
        m_focus = item;
        SetSelection(item, item);
        InvalidateItem(item);
        InvalidateItem(old);
    } else {
        m_focus = item;
        InvalidateRange(m_selStart, m_selEnd);
    }
    EnsureVisible(item, item);
    NotifyFocusChanged();
}

// ---- Mouse ----------------------------------------------------------------

void CCellGrid::OnLButtonDown(uint32_t flags, IntPoint point)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    UpdateWindow();
    if (m_tracking || m_count == 0 || IsDragging())
        return;
    int32_t column = point.x / m_cellWidth;
    if (point.x < 0 || column >= m_columns) {
        ClearSelection();
        return;
    }
    int32_t row = point.y / m_cellHeight;
    if (point.y < 0)
        --row;
    int64_t item64 = std::max<int64_t>(0, (static_cast<int64_t>(m_topRow) + row) * m_columns + column);
    if (item64 >= m_count) {
        ClearSelection();
        return;
    }
    const auto item = static_cast<int32_t>(item64);
    const bool shift = (flags & MK_SHIFT) != 0;
    if (!shift && item >= m_selStart && item <= m_selEnd) {
        m_dragOrigin = item;
        BeginDrag(point);
        return;
    }
    const int32_t oldFocus = m_focus;
    m_focus = item;
    m_tracking = true;
    if (shift) {
        InvalidateItem(oldFocus);
        int32_t other = oldFocus > m_selStart ? m_selStart : m_selEnd;
        if (m_selEnd < m_selStart)
            other = item;
        SetSelection(std::min(other, item), std::max(other, item));
    } else {
        if (m_selEnd < m_selStart)
            InvalidateItem(oldFocus);
        SetSelection(item, item);
    }
    m_anchor = m_selStart;
    SetCapture();
    SetTimer(kTrackTimerId, kTrackTimerPeriod);
}

void CCellGrid::OnMouseMove(uint32_t, IntPoint point)
{
    if (IsDragging()) {
        DragMove(point);
        return;
    }
    if (!m_tracking)
        return;
    int32_t item = ItemFromPoint(point);
    if (item != m_focus) {
        m_focus = item;
        SetSelection(std::min(m_anchor, item), std::max(m_anchor, item));
    }
}

void CCellGrid::OnLButtonUp(uint32_t, IntPoint point)
{
    if (IsDragging()) {
        EndDrag(point, 0);
        return;
    }
    if (!m_tracking)
        return;
    m_tracking = false;
    ReleaseCapture();
    KillTimer(kTrackTimerId);
    NotifyFocusChanged();
}

void CCellGrid::OnTimer(uint32_t)
{
    if (IsDragging()) {
        NotifyDragTimer();
        return;
    }
    if (!m_tracking)
        return;
    EnsureVisible(m_focus, m_focus);
    OnMouseMove(0, LastPointerPosition());
}

// ---- Keys -----------------------------------------------------------------

void CCellGrid::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    if (IsDragging() || m_tracking || m_columns == 0 || m_count == 0)
        return;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const int32_t f = m_focus, c = m_count, k = m_columns;
    // Page Up and Page Down keep two rows of the old view in sight where the
    // window shows enough rows, and always move at least one row.
    const int32_t page = std::max(1, m_visibleRows - 2) * k;
    int32_t n = f;
    switch (key) {
    case VK_RETURN:
    case VK_SPACE: {
        if (f < 0)
            return;
        IntRect r;
        GetCellRect(f, r);
        IntPoint at(r.right - m_cellWidth / 8, r.bottom - m_cellHeight / 8);
        uint32_t mouseFlags = (shift ? MK_SHIFT : 0u) | (ctrl ? MK_CONTROL : 0u);
        QPointer<CCellGrid> self(this);
        const bool enter = key == VK_RETURN;
        QMetaObject::invokeMethod(
            this,
            [self, enter, mouseFlags, at] {
                if (self == nullptr)
                    return;
                if (enter)
                    self->OnLButtonDblClk(mouseFlags, at);
                else
                    self->OnRButtonDown(mouseFlags, at);
            },
            Qt::QueuedConnection);
        return;
    }
    case VK_PRIOR: n = std::clamp(f - page, 0, c - 1); break;
    case VK_NEXT: n = std::clamp(f + page, 0, c - 1); break;
    case VK_END: n = ctrl ? c - 1 : std::min(c - 1, (std::max(f, 0) / k) * k + k - 1); break;
    case VK_HOME: n = ctrl ? 0 : (std::max(f, 0) / k) * k; break;
    case VK_LEFT: n = std::max(0, f - (ctrl ? 2 : 1)); break;
    case VK_RIGHT: n = std::min(c - 1, f + (ctrl ? 2 : 1)); break;
    case VK_UP: n = std::max(0, f - k); break;
    case VK_DOWN: n = std::min(c - 1, f + k); break;
    default: return;
    }
    n = std::clamp(n, 0, c - 1);
    if (n == f)
        return;
    m_focus = n;
    InvalidateItem(f);
    if (!shift) {
        SetSelection(n, n);
    } else if (m_selEnd < m_selStart || (f != m_selStart && f != m_selEnd)) {
        SetSelection(std::min(f, n), std::max(f, n));
    } else {
        int32_t other = f == m_selStart ? m_selEnd : m_selStart;
        SetSelection(std::min(other, n), std::max(other, n));
    }
    EnsureVisible(n, n);
    NotifyFocusChanged();
}

// ---- Painting -------------------------------------------------------------

void CCellGrid::DrawCell(CDrawContext& dc, const IntRect& rect, int32_t, bool, bool isSelected, CCellPaintCache*)
{
    if (isSelected)
        dc.FillBlack(rect);
    else
        dc.FillWhite(rect);
}

std::unique_ptr<CCellPaintCache> CCellGrid::BeginPaintCells(CDrawContext&) { return nullptr; }

void CCellGrid::EndPaintCells(CDrawContext&, std::unique_ptr<CCellPaintCache>) {}

void CCellGrid::OnPaint(CDC& dc, const IntRect& paintRect)
{
    CDrawContext context;
    context.AttachDC(&dc);
    context.paint = PaintRecord{&dc, paintRect};
    const IntRect client = ClientRect();
    if (m_count == 0) {
        context.FillFace(client);
        return;
    }
    const int32_t gridRight = m_columns * m_cellWidth;
    if (gridRight < client.right)
        context.FillFace(IntRect{gridRight, 0, client.right, client.bottom});
    const int32_t rowsBottom = (m_totalRows - m_topRow) * m_cellHeight;
    if (rowsBottom < client.bottom)
        context.FillFace(IntRect{0, std::max(0, rowsBottom), std::min(gridRight, client.right), client.bottom});
    if (m_columns == 0)
        return;
    const int32_t firstColumn = std::max(0, paintRect.left / m_cellWidth);
    const int32_t endColumn = std::min(paintRect.right / m_cellWidth + 1, m_columns);
    const int32_t firstRow = std::max(0, paintRect.top / m_cellHeight);
    const int32_t endRow = std::min(paintRect.bottom / m_cellHeight + 1, m_totalRows - m_topRow);
    std::unique_ptr<CCellPaintCache> cache = BeginPaintCells(context);
    for (int32_t row = firstRow; row < endRow; ++row) {
        for (int32_t column = firstColumn; column < endColumn; ++column) {
            const int32_t item = (m_topRow + row) * m_columns + column;
            const IntRect cell{column * m_cellWidth, row * m_cellHeight, (column + 1) * m_cellWidth,
                               (row + 1) * m_cellHeight};
            if (item >= m_count) {
                context.FillFace(IntRect{cell.left, cell.top, gridRight, cell.bottom});
                break;
            }
            // Only the cells that meet the invalid area, not its whole box.
            if (!dc.RectVisible(cell))
                continue;
            DrawCell(context, cell, item, item == m_focus, item >= m_selStart && item <= m_selEnd, cache.get());
        }
    }
    if (m_dropSpan != -1)
        DrawDropRange(m_dropStart, m_dropEnd, &dc);
    if (IsDragging())
        DrawSelectionFrame(m_selStart, m_selEnd);
    EndPaintCells(context, std::move(cache));
}

void CCellGrid::FrameSelectionRegion(CDC& dc, const IntPoint* points, const CGdiBrush& brush)
{
    // The region's border 2 pixels wide and 2 high: every pixel of the
    // region with a pixel outside it within two steps across or down.
    CGdiRegion region = CGdiRegion::FromPolygon(points, 8, ALTERNATE);
    const IntRect box = Intersect(region.Box(), ClientRect());
    std::vector<int32_t> spans;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        for (int32_t x = box.left; x < box.right; ++x) {
            if (!region.PtInRegion(x, y))
                continue;
            bool edge = false;
            for (int32_t d = 1; d <= 2 && !edge; ++d)
                edge = !region.PtInRegion(x - d, y) || !region.PtInRegion(x + d, y) ||
                       !region.PtInRegion(x, y - d) || !region.PtInRegion(x, y + d);
            if (edge)
                dc.FillRect(IntRect{x, y, x + 1, y + 1}, &brush);
        }
    }
}

void CCellGrid::DrawSelectionFrame(int32_t start, int32_t end)
{
    if (m_columns == 0 || end < start)
        return;
    CClientDC dc(*this);
    IntRect s, e;
    GetCellRect(start, s);
    GetCellRect(end, e);
    const int32_t width = m_columns * m_cellWidth;
    const int32_t startRow = start / m_columns, endRow = end / m_columns;
    if (startRow == endRow) {
        FrameRectWithBrush(dc, IntRect{s.left, s.top, e.right - 1, e.bottom - 1}, kGreen, 2);
    } else if (endRow == startRow + 1 && end % m_columns < start % m_columns) {
        FrameRectWithBrush(dc, IntRect{s.left, s.top, width - 1, s.bottom - 1}, kGreen, 2);
        FrameRectWithBrush(dc, IntRect{0, e.top, e.right - 1, e.bottom - 1}, kGreen, 2);
    } else {
        const int32_t a = std::max(s.top, -m_cellHeight), b = std::max(s.bottom, -m_cellHeight);
        const int32_t yLimit = (m_visibleRows + 2) * m_cellHeight;
        const int32_t eTop = std::min(e.top - 1, yLimit), eBottom = std::min(e.bottom - 1, yLimit);
        const IntPoint points[8] = {
            {s.left, a},       {width - 1, a},          {width - 1, eTop}, {e.right - 1, eTop},
            {e.right - 1, eBottom}, {0, eBottom}, {0, b},            {s.left, b},
        };
        FrameSelectionRegion(dc, points, kGreen);
    }
}

void CCellGrid::DrawDropRange(int32_t start, int32_t end, CDC* dc)
{
    if (m_columns == 0 || g_GdiResources == nullptr)
        return;
    std::unique_ptr<CClientDC> own;
    if (dc == nullptr) {
        own = std::make_unique<CClientDC>(*this);
        dc = own.get();
    }
    const int level = dc->SaveDC();
    dc->SelectBrush(g_GdiResources->Brush(GDI_BRUSH_HALFTONE));
    // The pattern stays fixed to the cells while they scroll.
    dc->SetBrushOrg(0, 8 - ((m_cellHeight * m_topRow) % 8));
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(g_GdiResources->colourCapable != 0 ? RGB(63, 63, 63) : RGB(128, 128, 128));
    const int32_t first = std::max(std::max(start, 0), m_topRow * m_columns);
    const int32_t last = std::min(end, (m_topRow + m_visibleRows + 1) * m_columns);
    const int32_t bottom = ClientRect().bottom;
    for (int32_t item = first; item <= last && item < m_count; ++item) {
        IntRect r;
        GetCellRect(item, r);
        if (r.bottom <= 0 || r.top >= bottom)
            continue;
        dc->PatBlt(r.left, r.top, m_cellWidth - 2, m_cellHeight - 2, PATINVERT);
    }
    dc->RestoreDC(level);
}

void CCellGrid::MoveDropRange(int32_t oldStart, int32_t oldEnd, int32_t newStart, int32_t newEnd)
{
    if (oldStart == newStart && oldEnd == newEnd)
        return;
    if (newEnd < oldStart || newStart > oldEnd) {
        DrawDropRange(oldStart, oldEnd, nullptr);
        DrawDropRange(newStart, newEnd, nullptr);
        return;
    }
    DrawDropRange(std::min(oldStart, newStart), std::max(oldStart, newStart) - 1, nullptr);
    DrawDropRange(std::min(oldEnd, newEnd) + 1, std::max(oldEnd, newEnd), nullptr);
}

// ---- Drag, source side ----------------------------------------------------

void CCellGrid::ShowDragFeedback(IntPoint) { DrawSelectionFrame(m_selStart, m_selEnd); }

void CCellGrid::HideDragFeedback(IntPoint) { InvalidateRange(m_selStart, m_selEnd); }

intptr_t CCellGrid::GetDragData() { return m_focus; }

// ---- Drag, target side ----------------------------------------------------

IntPoint CCellGrid::CursorPosition() const
{
    const CWindow* capture = CWindow::GetCapture();
    if (capture == nullptr || capture == this)
        return LastPointerPosition();
    IntPoint p = capture->LastPointerPosition();
    QPoint local = mapFromGlobal(capture->mapToGlobal(QPoint(p.x, p.y)));
    return IntPoint(local.x(), local.y());
}

intptr_t CCellGrid::OnDragEnter(CDragDropWnd* source)
{
    if (source == nullptr)
        return 0;
    m_grabOffset = static_cast<int32_t>(source->SendMessage(WM_DRAGSOURCEINFO, 1, 0));
    m_dropSpan = static_cast<int32_t>(source->SendMessage(WM_DRAGSOURCEINFO, 3, 0) -
                                      source->SendMessage(WM_DRAGSOURCEINFO, 2, 0));
    m_dropStart = std::max(0, ItemFromPoint(CursorPosition()) - m_grabOffset);
    m_dropEnd = std::min(m_count - 1, m_dropStart + m_dropSpan);
    DrawDropRange(m_dropStart, m_dropEnd, nullptr);
    return 0;
}

void CCellGrid::MoveDropRangeTo(int32_t item)
{
    const int32_t start = std::max(0, item - m_grabOffset);
    const int32_t end = std::min(m_count - 1, start + m_dropSpan);
    if (start == m_dropStart)
        return;
    MoveDropRange(m_dropStart, m_dropEnd, start, end);
    m_dropStart = start;
    m_dropEnd = end;
}

void CCellGrid::OnDragOver(IntPoint point) { MoveDropRangeTo(ItemFromPoint(point)); }

void CCellGrid::OnDragLeave()
{
    if (m_dropSpan == -1)
        return;
    DrawDropRange(m_dropStart, m_dropEnd, nullptr);
    m_dropSpan = -1;
}

void CCellGrid::OnDragTick()
{
    if (m_dropSpan != -1)
        AutoScrollDrag(ItemFromPoint(CursorPosition()));
}

void CCellGrid::AutoScrollDrag(int32_t item)
{
    if (m_columns == 0)
        return;
    const int32_t relative = item / m_columns - m_topRow;
    int32_t direction = 0;
    if (relative >= m_visibleRows - 1)
        direction = 1;
    else if (relative <= 0)
        direction = -1;
    if (direction == 0)
        return;
    const int32_t next = item + direction * m_columns;
    if (next >= 0 && next < m_count)
        MoveDropRangeTo(next);
    ScrollToRow(std::max(0, std::min(m_totalRows - m_visibleRows, m_topRow + direction)));
    UpdateWindow();
}

intptr_t CCellGrid::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_DRAGQUERY:
    case WM_DRAGDROP:
        return 0;
    case WM_DRAGENTER:
        return OnDragEnter(reinterpret_cast<CDragDropWnd*>(lParam));
    case WM_DRAGOVER:
        if (const auto* point = reinterpret_cast<const IntPoint*>(lParam))
            OnDragOver(*point);
        return 0;
    case WM_DRAGLEAVE:
        OnDragLeave();
        return 0;
    case WM_DRAGTICK:
        OnDragTick();
        return 0;
    case WM_DRAGSOURCEINFO:
        switch (wParam) {
        case 1: return m_dragOrigin - m_selStart;
        case 2: return m_selStart;
        case 3: return m_selEnd;
        default: return 0;
        }
    default:
        return CDragDropWnd::WindowProc(message, wParam, lParam);
    }
}

}  // namespace morvane
