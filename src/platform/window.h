#pragma once
// The window base of the program's windows: Qt's input events become the
// handler calls the windows are written against (button down, up and double
// click with key-state flags, mouse move, key down including Tab, set cursor,
// timer, close), with the window's own mouse capture (Qt's implicit grab ends
// at the release), the last pointer position, and a per-window choice of
// double clicks. It receives messages as a CMessageTarget.

#include <cstdint>
#include <map>

#include <QEvent>
#include <QPointer>

#include "platform/messagetarget.h"
#include "platform/surface.h"

class QTimer;

namespace morvane {

// Key-state flags of mouse handlers.
enum : uint32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Mouse messages a window takes through its message procedure: the key-state
// flags in wParam, the point in lParam (x in the low 16 bits, y in the high,
// each signed), as MakePointParam packs it.
enum : uint32_t {
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
};
intptr_t MakePointParam(IntPoint point);
IntPoint PointFromParam(intptr_t lParam);

// Virtual key codes the handlers compare with.
enum : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
};

// The virtual key of a Qt key (letters as upper-case ASCII, digits as ASCII);
// 0 for keys the program does not know.
uint32_t VirtualKeyFromQt(int qtKey);

// GetKeyState: the high bit set while the key is down, as far as the input
// seen so far tells (Shift and Control follow every input event's modifiers).
int16_t GetKeyState(uint32_t virtualKey);
// Tests put the modifier state as if keys were held.
void SetKeyStateForTest(bool shift, bool control);

class CWindow : public CSurfaceWindow, public CMessageTarget {
public:
    explicit CWindow(QWidget* parent = nullptr);
    ~CWindow() override;

    // Mouse capture: while set, every mouse event of the program goes to this
    // window in its own coordinates, wherever the pointer is.
    void SetCapture();
    static void ReleaseCapture();
    static CWindow* GetCapture();
    // The window whose input event is being handled, or was last; null when
    // that window is gone.
    static CWindow* InputWindow();

    // Posts a mouse message (WM_LBUTTONDOWN and the others): its handler runs
    // after the current one has returned, as a click of the user's would,
    // and not at all when the window is gone by then.
    void PostMouseMessage(uint32_t message, uint32_t flags, IntPoint point);

    // The last pointer position seen by this window, in its coordinates.
    IntPoint LastPointerPosition() const { return m_lastPoint; }
    // Delivers a mouse move at the last pointer position with the current key
    // state, as the tools' timers need without moving the real pointer.
    void DeliverMouseMoveAtLastPoint();

    // Without double clicks a second click arrives as a second button down.
    void SetWantsDoubleClicks(bool wanted) { m_wantsDoubleClicks = wanted; }

    // Timers: OnTimer(id) every `milliseconds` until KillTimer. Setting an id
    // again restarts it.
    void SetTimer(uint32_t id, int32_t milliseconds);
    void KillTimer(uint32_t id);
    bool HasTimer(uint32_t id) const { return m_timers.count(id) != 0; }
    // Runs the timer's handler now, as a tick would (tests drive time so).
    void FireTimer(uint32_t id);

protected:
    virtual void OnLButtonDown(uint32_t flags, IntPoint point);
    virtual void OnLButtonUp(uint32_t flags, IntPoint point);
    virtual void OnLButtonDblClk(uint32_t flags, IntPoint point);
    virtual void OnRButtonDown(uint32_t flags, IntPoint point);
    virtual void OnRButtonUp(uint32_t flags, IntPoint point);
    virtual void OnRButtonDblClk(uint32_t flags, IntPoint point);
    virtual void OnMouseMove(uint32_t flags, IntPoint point);
    virtual void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags);
    virtual void OnKeyUp(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags);
    // Answers true when it set the cursor; otherwise the window's cursor.
    virtual bool OnSetCursor(IntPoint point);
    virtual void OnTimer(uint32_t id);
    // Answers false to keep the window open.
    virtual bool OnClose();
    // The wheel turned by whole notches (positive: away from the user, as
    // Qt counts); answers false when the window does not scroll, so that the
    // window behind it gets the turn.
    virtual bool OnMouseWheel(int32_t notches, uint32_t flags, IntPoint point);

    // Runs the handlers of the mouse messages; others answer 0.
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    bool event(QEvent* event) override;
    // A window that goes undoes the pointer hides that belong to it.
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CCaptureFilter;
    // One mouse event in this window's coordinates.
    void DispatchMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers, IntPoint point);

    IntPoint m_lastPoint{0, 0};
    bool m_wantsDoubleClicks = true;
    // Wheel angle not yet a whole notch (touch pads turn in small steps).
    int32_t m_wheelRest = 0;
    std::map<uint32_t, QTimer*> m_timers;
};

}  // namespace morvane
