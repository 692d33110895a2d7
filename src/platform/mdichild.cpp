#include "platform/mdichild.h"

#include <QMdiArea>
#include <QPointer>

namespace morvane {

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

bool CPTMDIChildWnd::SetStatusPaneText(uint32_t paneId, const std::string& text)
{
    return m_host != nullptr && m_host->SetStatusPaneText(paneId, text);
}

void CPTMDIChildWnd::OnActivationChanged(bool) {}

void CPTMDIChildWnd::StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    bool was = (oldState & Qt::WindowActive) != 0, is = (newState & Qt::WindowActive) != 0;
    if (was == is)
        return;
    ReportActivation(was, is);
    OnActivationChanged(is);
}

void CPTMDIChildWnd::ReportActivation(bool was, bool is)
{
    if (m_host == nullptr)
        return;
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
                    host->SetActiveWindowKind(KIND_NONE);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace morvane
