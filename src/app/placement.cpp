#include "app/placement.h"

#include <filesystem>
#include <string>

#include <QMdiArea>
#include <QPointer>
#include <QWidget>

#include "app/appprofile.h"
#include "model/profile.h"

namespace morvane {

namespace {

std::string Key(std::string_view prefix, const char* word) { return std::string(prefix) + word; }

}  // namespace

void LoadWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags)
{
    IProfile* profile = AppProfile();
    if (window == nullptr || flags == 0 || profile == nullptr)
        return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (flags & PLACEMENT_POSITION) {
        int32_t x = profile->GetInt(section, Key(prefix, "X"), -1);
        int32_t y = profile->GetInt(section, Key(prefix, "Y"), -1);
        left = right = x;
        top = bottom = y;
        if (x == -1 && y == -1)
            flags &= ~uint32_t{PLACEMENT_POSITION};
    }
    if (flags & PLACEMENT_SIZE) {
        right += profile->GetInt(section, Key(prefix, "Width"), 0);
        bottom += profile->GetInt(section, Key(prefix, "Height"), 0);
    }
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    int32_t state = (flags & PLACEMENT_STATE) ? profile->GetInt(section, Key(prefix, "State"), 0) : 0;
    // A height of a title bar alone is what a minimised window measured;
    // restored, it would be a bar that cannot be made a window again.
    bool empty = right <= left || bottom <= top || bottom - top <= window->minimumSizeHint().height();
    if (empty && (flags & PLACEMENT_SIZE))
        return;
    if (flags & PLACEMENT_POSITION)
        window->move(left, top);
    if (flags & PLACEMENT_SIZE)
        window->resize(right - left, bottom - top);
    if ((flags & PLACEMENT_STATE) && state != 0)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void SaveWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags)
{
    IProfile* profile = AppProfile();
    if (window == nullptr || flags == 0 || profile == nullptr)
        return;
    bool maximized = window->isMaximized();
    // The restored rectangle: where the window goes back to from maximised
    // or minimised.
    QRect normal = maximized || window->isMinimized() ? window->normalGeometry() : QRect(window->pos(), window->size());
    if (auto* child = dynamic_cast<CPTMDIChildWnd*>(window); child != nullptr && !window->isWindow())
        normal = child->NormalRect();
    if (normal.isEmpty())
        flags &= ~uint32_t{PLACEMENT_POSITION | PLACEMENT_SIZE};
    if (maximized && window->isWindow()) {
        // normalGeometry() of a top-level window is its client area; the
        // position stored is the frame's, as move() takes it.
        QPoint frameOffset = window->geometry().topLeft() - window->pos();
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
    if (flags & PLACEMENT_STATE)
        profile->WriteInt(section, Key(prefix, "State"), maximized ? 1 : 0);
}

std::string GetRememberedFolder(std::string_view key)
{
    IProfile* profile = AppProfile();
    if (profile == nullptr)
        return {};
    return profile->GetString("Directories", key, "");
}

void RememberFolder(std::string_view path, std::string_view key)
{
    IProfile* profile = AppProfile();
    if (profile == nullptr || path.empty())
        return;
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        full = std::filesystem::path(path);
    std::string folder = full.lexically_normal().parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    profile->WriteString("Directories", key, folder);
}

CPTMDIChildWnd::CPTMDIChildWnd(IChildWindowHost* host, QWidget* parent) : QMdiSubWindow(parent), m_host(host)
{
    connect(this, &QMdiSubWindow::windowStateChanged, this, &CPTMDIChildWnd::StateChanged);
}

void CPTMDIChildWnd::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    NoteNormalRect();
}

void CPTMDIChildWnd::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    NoteNormalRect();
}

void CPTMDIChildWnd::NoteNormalRect()
{
    // The bar of a minimised window is never taken, whichever of its state
    // and its size changes first.
    if (!isMinimized() && !isMaximized() && width() > 0 && height() > minimumSizeHint().height())
        m_normal = geometry();
}

CPTMDIChildWnd::~CPTMDIChildWnd()
{
    // The base still reports state changes while it is destroyed, when this
    // part is gone.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
}

intptr_t CPTMDIChildWnd::OnCommandHelp(uintptr_t wParam, intptr_t lParam)
{
    if (m_inHelp != 0 || m_host == nullptr)
        return 0;
    m_inHelp = 1;
    intptr_t answer = m_host->OnCommandHelp(wParam, lParam);
    m_inHelp = 0;
    return answer;
}

void CPTMDIChildWnd::StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    if (m_host == nullptr)
        return;
    bool was = (oldState & Qt::WindowActive) != 0, is = (newState & Qt::WindowActive) != 0;
    if (is && !was) {
        m_host->SetActiveWindowKind(GetWindowKind());
    } else if (was && !is) {
        // Another child activated at the same time reports its own kind; the
        // kind becomes 0 only when no child ends up active.
        QPointer<QMdiArea> area = mdiArea();
        IChildWindowHost* host = m_host;
        QMetaObject::invokeMethod(
            this,
            [area, host] {
                if (area == nullptr || area->activeSubWindow() == nullptr)
                    host->SetActiveWindowKind(0);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace morvane
