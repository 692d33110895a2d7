#pragma once
// CDragDropWnd: the source side of the drag of glyph cells between the
// program's windows. The drag is the program's own: the source captures the
// mouse, finds the window under the pointer by its position on every move,
// asks it with WM_DRAGQUERY and talks to an accepting one with the other
// drag messages, all sent synchronously; a 150 ms timer sends WM_DRAGTICK to
// an accepting window while the drag lasts. Any window of the program is a
// target by answering the messages (platform/dragmessages.h).

#include <cstdint>
#include <functional>

#include <QPointer>

#include "platform/dragmessages.h"
#include "platform/window.h"

namespace morvane {

enum : uint32_t {
    // The drag timer and its period.
    DRAG_TIMER_ID = 111,
    DRAG_TIMER_PERIOD = 150,
    // The cursors over windows that accept and that refuse the drag.
    IDC_DRAG_CANDROP = 20001,
    IDC_DRAG_NODROP = 20002,
};

// Frames a rectangle with `thickness` nested one-pixel frames of a brush,
// each inside the one before, the outer one on the rectangle's edge pixels.
void FrameRectWithBrush(CDC& dc, const IntRect& rect, const CGdiBrush& brush, int32_t thickness);

class CDragDropWnd : public CWindow {
public:
    explicit CDragDropWnd(QWidget* parent = nullptr);
    ~CDragDropWnd() override;

    bool IsDragging() const { return m_dragging; }
    int32_t DragKind() const { return m_dragKind; }
    // The window under the cursor at the last move, and whether it accepts.
    CMessageTarget* CurrentTarget() const { return m_target != nullptr ? m_targetInterface : nullptr; }
    bool TargetAccepts() const { return m_targetAccepts; }
    // The cursor shown while dragging: IDC_DRAG_CANDROP or IDC_DRAG_NODROP.
    uint32_t DropCursorId() const { return m_cursorId; }

    // The window that takes part in the protocol at a screen point: the
    // widget there or its nearest ancestor that receives messages; null for
    // none. Tests may put their own lookup in place (null: back to Qt's).
    static CWindow* WindowFromPoint(QPoint globalPoint);
    using WindowLookup = std::function<QWidget*(QPoint)>;
    static void SetWindowLookupForTest(WindowLookup lookup);

    // Non-zero: the cursor is set on every move, not only when the accept
    // state changes.
    virtual int AlwaysUpdateFeedback();
    virtual void SetDropCursor(int canDrop);
    virtual void OnDropStateChanged(int canDrop);
    // The rectangle the base feedback frames: the client rectangle.
    virtual void GetFeedbackRect(IntRect& rect);
    // Shows in the source what is dragged: a 2-pixel green frame along the
    // inside of the window; HideDragFeedback repaints that band.
    virtual void ShowDragFeedback(IntPoint point);
    virtual void HideDragFeedback(IntPoint point);
    // The drag kind of what lies under a client point; 0 for nothing.
    virtual int32_t GetDragTypeAt(IntPoint point);
    // The lParam of WM_DRAGDROP.
    virtual intptr_t GetDragData();
    virtual void BeginDrag(IntPoint point);
    virtual void EndDrag(IntPoint point, int cancel);
    virtual void DragMove(IntPoint point);
    virtual void CancelDrag();
    virtual void NotifyDragTimer();

private:
    void SetTarget(QWidget* widget, CMessageTarget* target);

    bool m_dragging = false;
    QPointer<QWidget> m_target;
    CMessageTarget* m_targetInterface = nullptr;
    bool m_targetAccepts = false;
    int32_t m_dragKind = 0;
    uint32_t m_cursorId = 0;
    bool m_overrideCursor = false;
};

}  // namespace morvane
