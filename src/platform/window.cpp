/*
 * Turns Qt widget events into Windows-style handler calls. Mouse events come from a widget's own
 * overrides or, during a capture, from an application-wide filter; both paths meet in
 * DispatchMouse, which records the modifiers, the input window and the last point before it picks
 * a handler. Posted mouse messages enter through WindowProc instead and leave that record alone.
 * Capture, input window and modifiers are globals shared by all windows, so the destructor has to
 * clear the pointers to itself.
 */
#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTimer>

#include "platform/system.h"

namespace morvane {

namespace {

// Neither pointer owns its window.
CWindow* g_capture = nullptr;
CWindow* g_input = nullptr;
// Taken from the last mouse or key event handled here; a wheel event reads its own modifiers and
// leaves these unchanged.
Qt::KeyboardModifiers g_modifiers;

// Flags combine by OR: the left button held with Shift gives 0x0001 | 0x0004 = 0x0005. Alt has no
// flag here.
uint32_t KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The casts cut toward zero, so 10.9 becomes 10 and -0.5 becomes 0.
IntPoint ToPoint(const QPointF& p) { return IntPoint(static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())); }

}  // namespace

// Letters, digits and function keys are mapped by their offset in a contiguous Qt range: Key_F3 is
// two past Key_F1 and gives 0x70 + 2 = 0x72. The rest go through the switch.
uint32_t VirtualKeyFromQt(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<uint32_t>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<uint32_t>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab. Both give VK_TAB, so a handler tells them apart by the
    // Shift state.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Zero makes keyPressEvent and keyReleaseEvent skip their handlers.
    default: return 0;
    }
}

// Only Shift, Control and Alt are tracked; another key reads as up even while held. The "down"
// value is -32768 as an int16_t, so testing the high bit and testing for a negative number both
// work.
int16_t GetKeyState(uint32_t virtualKey)
{
    bool down = false;
    if (virtualKey == VK_SHIFT)
        down = (g_modifiers & Qt::ShiftModifier) != 0;
    else if (virtualKey == VK_CONTROL)
        down = (g_modifiers & Qt::ControlModifier) != 0;
    else if (virtualKey == VK_MENU)
        down = (g_modifiers & Qt::AltModifier) != 0;
    return down ? static_cast<int16_t>(0x8000) : 0;
}

void SetKeyStateForTest(bool shift, bool control)
{
    // Starting from no modifier also clears Alt.
    g_modifiers = Qt::NoModifier;
    if (shift)
        g_modifiers |= Qt::ShiftModifier;
    if (control)
        g_modifiers |= Qt::ControlModifier;
}

// Sends every mouse event of the program to the capturing window.
class CCaptureFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        CWindow* target = g_capture;
        // Events already bound for the capturing window take its normal path. Objects that are not
        // widgets are let through too: the cast to QWidget below would be invalid for them.
        if (target == nullptr || watched == target || !watched->isWidgetType())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Goes through screen coordinates because the two widgets may be in different windows. A
        // point (10, 5) in a widget at (300, 200) is (310, 205) on the screen, and (60, 25) in a
        // target at (250, 180).
        QPointF global = static_cast<QWidget*>(watched)->mapToGlobal(mouse->position());
        target->DispatchMouse(type, mouse->button(), mouse->buttons(), mouse->modifiers(),
                              ToPoint(target->mapFromGlobal(global)));
        // Stops the event, so the widget under the pointer does not handle it as well.
        return true;
    }
};

namespace {
// Installs the filter once, at the first capture, and the application object owns it. That object
// must therefore exist before SetCapture is called.
CCaptureFilter* CaptureFilter()
{
    static CCaptureFilter* filter = [] {
        auto* f = new CCaptureFilter;
        f->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    return filter;
}
}  // namespace

CWindow::CWindow(QWidget* parent) : CSurfaceWindow(parent), CMessageTarget(this)
{
    // Without tracking, Qt sends moves only while a button is held, and OnSetCursor would not be
    // asked on a plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Clears the globals so that neither the filter nor a caller of InputWindow reaches a destroyed
// window.
CWindow::~CWindow()
{
    if (g_capture == this)
        g_capture = nullptr;
    if (g_input == this)
        g_input = nullptr;
    RestorePointerHiddenBy(this);
}

void CWindow::SetCapture()
{
    CaptureFilter();
    // Capture passing to another window ends the pointer hides of the previous holder; setting it
    // again on the same window keeps them.
    if (g_capture != nullptr && g_capture != this)
        RestorePointerHiddenBy(g_capture);
    g_capture = this;
}

// Static, so it ends the capture whichever window holds it. The holder is remembered first because
// its pointer hides are undone after the global is cleared.
void CWindow::ReleaseCapture()
{
    CWindow* had = g_capture;
    g_capture = nullptr;
    RestorePointerHiddenBy(had);
}

CWindow* CWindow::GetCapture() { return g_capture; }

CWindow* CWindow::InputWindow() { return g_input; }

// Masking keeps the low 16 bits of each coordinate: (-2, 5) packs to 0x0005FFFE. A coordinate
// outside the int16_t range wraps, so 40000 comes back as -25536.
intptr_t MakePointParam(IntPoint point)
{
    uint32_t packed = (static_cast<uint32_t>(point.x) & 0xFFFF) | ((static_cast<uint32_t>(point.y) & 0xFFFF) << 16);
    return static_cast<intptr_t>(packed);
}

IntPoint PointFromParam(intptr_t lParam)
{
    auto packed = static_cast<uint32_t>(lParam);
    // The int16_t casts bring the sign back: 0xFFFE becomes -2.
    return IntPoint(static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16));
}

void CWindow::PostMouseMessage(uint32_t message, uint32_t flags, IntPoint point)
{
    PostMessage(message, flags, MakePointParam(point));
}

// Calls the handlers directly, so a posted message changes neither the last point nor the
// modifiers, and a double-click message reaches its handler whatever m_wantsDoubleClicks says.
intptr_t CWindow::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const auto flags = static_cast<uint32_t>(wParam);
    const IntPoint point = PointFromParam(lParam);
    switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(flags, point); break;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); break;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point); break;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); break;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, point); break;
    default: return CMessageTarget::WindowProc(message, wParam, lParam);
    }
    return 0;
}

void CWindow::hideEvent(QHideEvent* event)
{
    CSurfaceWindow::hideEvent(event);
    RestorePointerHiddenBy(this);
}

// Buttons are read live, modifiers from the last event. It bypasses DispatchMouse, so OnSetCursor
// is not asked and the input window stays the same.
void CWindow::DeliverMouseMoveAtLastPoint()
{
    OnMouseMove(KeyFlags(QApplication::mouseButtons(), g_modifiers), m_lastPoint);
}

void CWindow::SetTimer(uint32_t id, int32_t milliseconds)
{
    // A reference into the map: a new id inserts a null entry, and the assignment below fills that
    // same entry.
    QTimer*& timer = m_timers[id];
    if (timer == nullptr) {
        // As a child of the window, the timer is destroyed with it and cannot tick afterwards.
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(milliseconds);
}

void CWindow::KillTimer(uint32_t id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    // KillTimer may be called from OnTimer, inside this timer's own signal, so the object must
    // outlive the call. Erasing the entry makes HasTimer false at once.
    it->second->deleteLater();
    m_timers.erase(it);
}

void CWindow::FireTimer(uint32_t id)
{
    if (HasTimer(id))
        OnTimer(id);
}

void CWindow::OnLButtonDown(uint32_t, IntPoint) {}
void CWindow::OnLButtonUp(uint32_t, IntPoint) {}
// A window that does not override the double-click handlers gets a button down instead, even when
// it wants double clicks.
void CWindow::OnLButtonDblClk(uint32_t flags, IntPoint point) { OnLButtonDown(flags, point); }
void CWindow::OnRButtonDown(uint32_t, IntPoint) {}
void CWindow::OnRButtonUp(uint32_t, IntPoint) {}
void CWindow::OnRButtonDblClk(uint32_t flags, IntPoint point) { OnRButtonDown(flags, point); }
void CWindow::OnMouseMove(uint32_t, IntPoint) {}
void CWindow::OnKeyDown(uint32_t, uint32_t, uint32_t) {}
void CWindow::OnKeyUp(uint32_t, uint32_t, uint32_t) {}
bool CWindow::OnSetCursor(IntPoint) { return false; }
void CWindow::OnTimer(uint32_t) {}
bool CWindow::OnClose() { return true; }

void CWindow::DispatchMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                            Qt::KeyboardModifiers modifiers, IntPoint point)
{
    // Recorded before any handler runs, so that GetKeyState, InputWindow and LastPointerPosition
    // already describe this event inside it.
    g_modifiers = modifiers;
    g_input = this;
    m_lastPoint = point;
    // Qt's button set on a release no longer holds the released button, so OnLButtonUp gets flags
    // without MK_LBUTTON.
    uint32_t flags = KeyFlags(buttons, modifiers);
    // The middle button matches neither and calls no button handler; it shows only in the flags.
    bool left = button == Qt::LeftButton, right = button == Qt::RightButton;
    switch (type) {
    case QEvent::MouseButtonPress:
        if (left)
            OnLButtonDown(flags, point);
        else if (right)
            OnRButtonDown(flags, point);
        break;
    case QEvent::MouseButtonDblClick:
        if (!m_wantsDoubleClicks) {
            if (left)
                OnLButtonDown(flags, point);
            else if (right)
                OnRButtonDown(flags, point);
        } else if (left) {
            OnLButtonDblClk(flags, point);
        } else if (right) {
            OnRButtonDblClk(flags, point);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (left)
            OnLButtonUp(flags, point);
        else if (right)
            OnRButtonUp(flags, point);
        break;
    case QEvent::MouseMove:
        // The cursor is set before the move is handled, as the system does.
        if (g_capture == nullptr && !OnSetCursor(point))
            unsetCursor();
        // Runs with or without a capture; only the cursor query above is skipped while one is set.
        OnMouseMove(flags, point);
        break;
    default:
        break;
    }
}

bool CWindow::event(QEvent* event)
{
    // Tab and Backtab reach the key handler instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Taken here because QWidget's own event handling would use these keys to change the focus
        // before keyPressEvent.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return CSurfaceWindow::event(event);
}

bool CWindow::OnMouseWheel(int32_t, uint32_t, IntPoint) { return false; }

void CWindow::wheelEvent(QWheelEvent* e)
{
    // One notch is 120 eighths of a degree.
    m_wheelRest += e->angleDelta().y();
    // Division cuts toward zero and the rest keeps its sign: 200 gives one notch and leaves 80,
    // -200 gives minus one and leaves -80.
    const int32_t notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    uint32_t flags = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    // A turn short of a notch is accepted without calling the handler; an ignored event goes on to
    // the parent widget.
    if (notches == 0 || OnMouseWheel(notches, flags, ToPoint(e->position())))
        e->accept();
    else
        e->ignore();
}

void CWindow::mousePressEvent(QMouseEvent* e)
{
    DispatchMouse(QEvent::MouseButtonPress, e->button(), e->buttons(), e->modifiers(), ToPoint(e->position()));
}

void CWindow::mouseReleaseEvent(QMouseEvent* e)
{
    DispatchMouse(QEvent::MouseButtonRelease, e->button(), e->buttons(), e->modifiers(), ToPoint(e->position()));
}

void CWindow::mouseDoubleClickEvent(QMouseEvent* e)
{
    DispatchMouse(QEvent::MouseButtonDblClick, e->button(), e->buttons(), e->modifiers(), ToPoint(e->position()));
}

void CWindow::mouseMoveEvent(QMouseEvent* e)
{
    DispatchMouse(QEvent::MouseMove, e->button(), e->buttons(), e->modifiers(), ToPoint(e->position()));
}

void CWindow::keyPressEvent(QKeyEvent* e)
{
    g_modifiers = e->modifiers();
    g_input = this;
    uint32_t vk = VirtualKeyFromQt(e->key());
    // The 0x4000 flag lets a handler tell the repeats of a held key from the first press.
    if (vk != 0)
        OnKeyDown(vk, static_cast<uint32_t>(e->count()), e->isAutoRepeat() ? 0x4000u : 0u);
}

// Updates the modifiers but not the input window, unlike a key press.
void CWindow::keyReleaseEvent(QKeyEvent* e)
{
    g_modifiers = e->modifiers();
    uint32_t vk = VirtualKeyFromQt(e->key());
    if (vk != 0)
        OnKeyUp(vk, static_cast<uint32_t>(e->count()), 0);
}

void CWindow::closeEvent(QCloseEvent* e)
{
    if (OnClose())
        e->accept();
    else
        e->ignore();
}

}  // namespace morvane
