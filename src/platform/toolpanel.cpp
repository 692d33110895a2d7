#include "platform/toolpanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "model/profile.h"
#include "platform/mdichild.h"
#include "platform/placement.h"

namespace morvane {

CToolPanel::CToolPanel(CPTMDIChildWnd* owner, IProfile* profile, std::string section, std::string prefix,
                       QPoint where, const QString& title)
    // A title bar without a close box: the owner's commands show and hide
    // the panel.
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_owner(owner),
      m_profile(profile),
      m_section(std::move(section)),
      m_prefix(std::move(prefix))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    move(where);
    LoadWindowPlacement(m_profile, this, m_section, m_prefix, PLACEMENT_POSITION);
    // A position on a screen that is no longer there would put the panel
    // out of reach.
    if (QGuiApplication::screenAt(pos()) == nullptr)
        move(where);
    if (m_owner != nullptr) {
        m_owner->installEventFilter(this);
        connect(m_owner, &QMdiSubWindow::windowStateChanged, this, [this] { Follow(); });
    }
    Follow();
}

CToolPanel::~CToolPanel() { SavePosition(); }

void CToolPanel::SetContent(QWidget* content)
{
    delete m_content;
    m_content = content;
    if (content != nullptr)
        layout()->addWidget(content);
    adjustSize();
}

void CToolPanel::ShowPanel(bool show)
{
    m_wanted = show;
    Follow();
}

void CToolPanel::SavePosition()
{
    // A panel never placed has no position of its own to keep.
    if (m_placed)
        SaveWindowPlacement(m_profile, this, m_section, m_prefix, PLACEMENT_POSITION);
}

bool CToolPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        Follow();
    return QWidget::eventFilter(watched, event);
}

void CToolPanel::Follow()
{
    const bool shown = m_wanted && m_owner != nullptr && m_owner->isVisible() && m_owner->IsActiveChild();
    if (shown == isVisible())
        return;
    if (!shown) {
        SavePosition();
        hide();
        return;
    }
    // A hidden window keeps its position; the first show places it.
    const QPoint at = pos();
    show();
    if (!m_placed || pos() != at)
        move(at);
    m_placed = true;
}

}  // namespace morvane
