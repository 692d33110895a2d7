/*
 * Stores a window's restored rectangle and maximised state as integers in a profile, reads them
 * back, and pulls windows onto a visible screen. Saving writes the frame's corner with the
 * client's size, because loading hands them to move() and resize(), which take exactly those. The
 * flags are narrowed along the way: a part with no usable value loses its bit and the later steps
 * skip it. Loading does not check the screen; KeepWindowOnScreen does that separately.
 */
#include "platform/placement.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "model/profile.h"
#include "platform/mdichild.h"

namespace morvane {

namespace {

std::string Key(std::string_view prefix, const char* word) { return std::string(prefix) + word; }

}  // namespace

void LoadWindowPlacement(IProfile* profile, QWidget* window, std::string_view section, std::string_view prefix,
                         uint32_t flags)
{
    if (window == nullptr || flags == 0 || profile == nullptr)
        return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (flags & PLACEMENT_POSITION) {
        int32_t x = profile->GetInt(section, Key(prefix, "X"), -1);
        int32_t y = profile->GetInt(section, Key(prefix, "Y"), -1);
        // Both edges start at the corner and the size is added to the far one. With X = Y = -1 and
        // Width = 400 the edges are -1 and 399, so the width is still 400 although the position is
        // not used.
        left = right = x;
        top = bottom = y;
        if (x == -1 && y == -1)
            flags &= ~uint32_t{PLACEMENT_POSITION};
    }
    if (flags & PLACEMENT_SIZE) {
        right += profile->GetInt(section, Key(prefix, "Width"), 0);
        bottom += profile->GetInt(section, Key(prefix, "Height"), 0);
    }
    // A negative size turns the rectangle round: X = 100 with Width = -50 gives 50 to 100.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    int32_t state = (flags & PLACEMENT_STATE) ? profile->GetInt(section, Key(prefix, "State"), 0) : 0;
    // A height of a title bar alone is what a minimised window measured;
    // restored, it would be a bar that cannot be made a window again.
    bool empty = right <= left || bottom <= top || bottom - top <= window->minimumSizeHint().height();
    // Without the size flag the rectangle is always empty, and that must not stop position or
    // state from being restored. With it, an empty rectangle drops the state as well.
    if (empty && (flags & PLACEMENT_SIZE))
        return;
    if (flags & PLACEMENT_POSITION)
        window->move(left, top);
    if (flags & PLACEMENT_SIZE)
        window->resize(right - left, bottom - top);
    // Comes after move and resize, so that the stored rectangle is the one the window returns to
    // when it leaves the maximised state.
    if ((flags & PLACEMENT_STATE) && state != 0)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

QPoint KeepInside(const QRect& wanted, const QRect& area)
{
    if (area.isEmpty())
        return wanted.topLeft();
    // Uses left + width because QRect::right() is one less. In an area from 0 to 1920, a rectangle
    // 300 wide at 1800 moves to 1620; one 2000 wide would get -80, and the outer max brings it
    // back to 0.
    const int x = std::max(area.left(), std::min(wanted.left(), area.left() + area.width() - wanted.width()));
    const int y = std::max(area.top(), std::min(wanted.top(), area.top() + area.height() - wanted.height()));
    return QPoint(x, y);
}

void KeepWindowOnScreen(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr && window.parentWidget() != nullptr)
        screen = window.parentWidget()->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QPoint corner = KeepInside(frame, screen->availableGeometry());
    // A window already inside is not moved at all.
    if (corner != frame.topLeft())
        window.move(corner);
}

void SaveWindowPlacement(IProfile* profile, QWidget* window, std::string_view section, std::string_view prefix,
                         uint32_t flags)
{
    if (window == nullptr || flags == 0 || profile == nullptr)
        return;
    bool maximized = window->isMaximized();
    // The restored rectangle: where the window goes back to from maximised
    // or minimised.
    QRect normal = maximized || window->isMinimized() ? window->normalGeometry() : QRect(window->pos(), window->size());
    // A child window embedded in a parent supplies its own restored rectangle, replacing the one
    // worked out above.
    if (auto* child = dynamic_cast<CPTMDIChildWnd*>(window); child != nullptr && !window->isWindow())
        normal = child->NormalRect();
    if (normal.isEmpty())
        flags &= ~uint32_t{PLACEMENT_POSITION | PLACEMENT_SIZE};
    if (maximized && window->isWindow()) {
        // normalGeometry() of a top-level window is its client area; the
        // position stored is the frame's, as move() takes it.
        QPoint frameOffset = window->geometry().topLeft() - window->pos();
        // With the client at (8, 31) in a frame at (0, 0), a normal rectangle at (108, 111) is
        // stored as (100, 80).
        normal.translate(-frameOffset);
    }
    if (flags & PLACEMENT_POSITION) {
        profile->WriteInt(section, Key(prefix, "X"), normal.left());
        profile->WriteInt(section, Key(prefix, "Y"), normal.top());
    }
    if (flags & PLACEMENT_SIZE) {
        profile->WriteInt(section, Key(prefix, "Width"), normal.width());
        profile->WriteInt(section, Key(prefix, "Height"), normal.height());
    }
    // Written even when the rectangle was empty; a minimised window that is not maximised stores
    // 0.
    if (flags & PLACEMENT_STATE)
        profile->WriteInt(section, Key(prefix, "State"), maximized ? 1 : 0);
}

}  // namespace morvane
