/*
 * Carries a drag from its start to the drop as a small state machine kept in the source window.
 * BeginDrag puts the first query to the source itself, DragMove finds the window under the pointer
 * again and sends leave, enter or over messages, and EndDrag takes down timer, feedback, capture
 * and cursor before it delivers the drop. They share the current target and its last answer, which
 * the timer tick reads too. BeginDrag has to come first, since moving and ending return at once
 * when no drag is running.
 */
#include "platform/dragdrop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace morvane {

namespace {

CDragDropWnd::WindowLookup& Lookup()
{
    // An empty function means that WindowFromPoint asks Qt.
    static CDragDropWnd::WindowLookup lookup;
    return lookup;
}

// The two drop cursors, 32 x 32, black on a white outline: an arrow with a
// dotted box below it (hot spot 1, 2), and a slashed circle (hot spot 10, 10).
QCursor DropCursor(bool canDrop)
{
    // Built on the first call and not at program start, because a QPixmap needs the running
    // application object. Index 0 refuses, index 1 accepts.
    static const QCursor cursors[2] = {
        [] {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, false);
            // The 3-pixel white strokes go down first, so that the 1-pixel black ones over them
            // keep a white edge on dark windows.
            p.setPen(QPen(Qt::white, 3));
            p.drawEllipse(QRect(3, 3, 14, 14));
            p.drawLine(6, 6, 14, 14);
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(QRect(3, 3, 14, 14));
            p.drawLine(6, 6, 14, 14);
            p.end();
            return QCursor(QPixmap::fromImage(image), 10, 10);
        }(),
        [] {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, false);
            const QPoint arrow[] = {{1, 2}, {1, 16}, {5, 12}, {8, 18}, {10, 17}, {7, 11}, {12, 11}};
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawPolygon(arrow, 7);
            p.setBrush(Qt::NoBrush);
            QPen dotted(Qt::black, 1, Qt::DotLine);
            p.setPen(dotted);
            p.fillRect(QRect(8, 20, 14, 10), Qt::white);
            p.drawRect(QRect(8, 20, 13, 9));
            p.end();
            return QCursor(QPixmap::fromImage(image), 1, 2);
        }(),
    };
    return cursors[canDrop ? 1 : 0];
}

}  // namespace

void FrameRectWithBrush(CDC& dc, const IntRect& r, const CGdiBrush& brush, int32_t thickness)
{
    for (int32_t inset = 0; inset < thickness; ++inset) {
        IntRect f{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
        // Right and bottom are exclusive. A 5 x 5 rectangle at the origin with thickness 4 gets
        // frames 0..5, 1..4 and 2..3; the fourth would run from 3 to 2, so the loop ends there.
        if (f.left >= f.right || f.top >= f.bottom)
            return;
        dc.FillRect(IntRect{f.left, f.top, f.right, f.top + 1}, &brush);
        dc.FillRect(IntRect{f.left, f.bottom - 1, f.right, f.bottom}, &brush);
        dc.FillRect(IntRect{f.left, f.top, f.left + 1, f.bottom}, &brush);
        dc.FillRect(IntRect{f.right - 1, f.top, f.right, f.bottom}, &brush);
    }
}

CDragDropWnd::CDragDropWnd(QWidget* parent) : CWindow(parent) {}

CDragDropWnd::~CDragDropWnd()
{
    // The override cursor belongs to the whole application, so a source destroyed during a drag
    // must give it back.
    if (m_overrideCursor)
        QGuiApplication::restoreOverrideCursor();
}

void CDragDropWnd::SetWindowLookupForTest(WindowLookup lookup) { Lookup() = std::move(lookup); }

CWindow* CDragDropWnd::WindowFromPoint(QPoint globalPoint)
{
    QWidget* widget = Lookup() ? Lookup()(globalPoint) : QApplication::widgetAt(globalPoint);
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* window = dynamic_cast<CWindow*>(widget))
            return window;
    }
    return nullptr;
}

int CDragDropWnd::AlwaysUpdateFeedback() { return 0; }

void CDragDropWnd::SetDropCursor(int canDrop)
{
    m_cursorId = canDrop != 0 ? IDC_DRAG_CANDROP : IDC_DRAG_NODROP;
    // The cursor shows over every window while the source holds the mouse.
    if (m_overrideCursor)
        QGuiApplication::changeOverrideCursor(DropCursor(canDrop != 0));
    else
        QGuiApplication::setOverrideCursor(DropCursor(canDrop != 0));
    // Only the first call pushes a cursor and later ones replace it, so a single restore is enough
    // at the end.
    m_overrideCursor = true;
}

void CDragDropWnd::OnDropStateChanged(int) {}

void CDragDropWnd::GetFeedbackRect(IntRect& rect) { rect = ClientRect(); }

void CDragDropWnd::ShowDragFeedback(IntPoint)
{
    // Pending painting is done first, as it could otherwise cover the frame that is drawn directly
    // on the window.
    UpdateWindow();
    IntRect r;
    GetFeedbackRect(r);
    CClientDC dc(*this);
    FrameRectWithBrush(dc, r, CGdiBrush::MakeSolid(RGB(0, 255, 0)), 2);
}

void CDragDropWnd::HideDragFeedback(IntPoint)
{
    // Painting still due is finished first, because validating the inner part below would drop it.
    UpdateWindow();
    IntRect r;
    GetFeedbackRect(r);
    InvalidateRect(&r);
    // The 2 matches the frame thickness in ShowDragFeedback. For a 100 x 50 window, 2..98 by 2..48
    // is validated and only the band repaints; at 4 pixels or less in either direction there is no
    // inner part and everything repaints.
    IntRect inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    if (inner.left < inner.right && inner.top < inner.bottom)
        ValidateRect(&inner);
}

// With this answer BeginDrag returns early, so a class has to override it to start drags.
int32_t CDragDropWnd::GetDragTypeAt(IntPoint) { return 0; }

intptr_t CDragDropWnd::GetDragData() { return 0; }

void CDragDropWnd::SetTarget(QWidget* widget, CMessageTarget* target)
{
    // The widget pointer clears itself when the window is destroyed, which the plain interface
    // pointer can't do; CurrentTarget tests the first before it returns the second.
    m_target = widget;
    m_targetInterface = target;
}

void CDragDropWnd::BeginDrag(IntPoint point)
{
    if (m_dragging)
        return;
    m_dragKind = GetDragTypeAt(point);
    if (m_dragKind == 0)
        return;
    SetTarget(this, this);
    m_dragging = true;
    auto self = reinterpret_cast<intptr_t>(this);
    m_targetAccepts = SendMessage(WM_DRAGQUERY, static_cast<uintptr_t>(m_dragKind), self) == DRAG_ACCEPT;
    if (m_targetAccepts)
        SendMessage(WM_DRAGENTER, 0, self);
    // Set for a refusal too, because DragMove normally touches the cursor only when the answer
    // changes.
    SetDropCursor(m_targetAccepts);
    OnDropStateChanged(m_targetAccepts);
    SetCapture();
    ShowDragFeedback(point);
    SetTimer(DRAG_TIMER_ID, DRAG_TIMER_PERIOD);
}

void CDragDropWnd::DragMove(IntPoint point)
{
    if (!m_dragging)
        return;
    QPoint global = mapToGlobal(QPoint(point.x, point.y));
    CWindow* under = WindowFromPoint(global);
    auto self = reinterpret_cast<intptr_t>(this);
    // Asked on every move, even over the same window, so a target may change its answer during the
    // drag.
    bool accepts = under != nullptr &&
                   under->SendMessage(WM_DRAGQUERY, static_cast<uintptr_t>(m_dragKind), self) == DRAG_ACCEPT;
    CMessageTarget* current = CurrentTarget();
    // The old target hears that the cursor left before the new one hears that it entered. A window
    // that had refused gets no leave message.
    if (m_targetAccepts && current != nullptr && current != under) {
        QPoint local = m_target->mapFromGlobal(global);
        IntPoint at(local.x(), local.y());
        current->SendMessage(WM_DRAGLEAVE, 0, reinterpret_cast<intptr_t>(&at));
    }
    if (accepts) {
        if (under == current) {
            QPoint local = under->mapFromGlobal(global);
            IntPoint at(local.x(), local.y());
            under->SendMessage(WM_DRAGOVER, 0, reinterpret_cast<intptr_t>(&at));
        } else {
            // The capture is let go while the focus moves and taken again at once, so that further
            // moves still reach the source.
            ReleaseCapture();
            under->setFocus(Qt::OtherFocusReason);
            SetCapture();
            under->SendMessage(WM_DRAGENTER, 0, self);
        }
    }
    // A refusing window is recorded as well, and no window at all as null.
    SetTarget(under, under);
    if (accepts != m_targetAccepts || AlwaysUpdateFeedback() != 0) {
        SetDropCursor(accepts);
        OnDropStateChanged(accepts);
        // Stored last: during the two calls above TargetAccepts() still gives the previous answer,
        // and overrides get the new one as argument.
        m_targetAccepts = accepts;
    }
}

void CDragDropWnd::NotifyDragTimer()
{
    if (CMessageTarget* target = CurrentTarget(); target != nullptr && m_targetAccepts)
        target->SendMessage(WM_DRAGTICK, 0, 0);
}

void CDragDropWnd::EndDrag(IntPoint point, int cancel)
{
    if (!m_dragging)
        return;
    KillTimer(DRAG_TIMER_ID);
    // While the source holds the mouse every pointer event reaches it, so
    // its last pointer position is where the cursor is.
    IntPoint end = cancel != 0 ? LastPointerPosition() : point;
    HideDragFeedback(end);
    // Cleared before the capture is released and messages go out, so that a nested EndDrag or
    // CancelDrag call returns at once.
    m_dragging = false;
    ReleaseCapture();
    if (m_overrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    CMessageTarget* target = CurrentTarget();
    if (m_targetAccepts && target != nullptr) {
        QPoint local = m_target->mapFromGlobal(mapToGlobal(QPoint(end.x, end.y)));
        IntPoint at(local.x(), local.y());
        // An accepting target gets this leave message even on a cancel; its non-zero wParam tells
        // the end of the drag from a mere move away. The drop follows only without a cancel.
        target->SendMessage(WM_DRAGLEAVE, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(&at));
        if (cancel == 0)
            target->SendMessage(WM_DRAGDROP, static_cast<uintptr_t>(m_dragKind), GetDragData());
    }
}

void CDragDropWnd::CancelDrag() { EndDrag(LastPointerPosition(), 1); }

}  // namespace morvane
