#include "platform/commands.h"

#include <QAction>
#include <QMenu>

#include "platform/modal.h"

namespace morvane {

namespace {
const char kIdProperty[] = "morvaneCommandId";
}

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent) {}

CCommandRouter::~CCommandRouter() = default;

void CCommandRouter::Add(uint32_t id, Handler handler, UpdateHandler update)
{
    m_entries[id] = Entry{std::move(handler), std::move(update)};
}

void CCommandRouter::Remove(uint32_t id) { m_entries.erase(id); }

CCmdUI CCommandRouter::Query(uint32_t id) const
{
    CCmdUI ui(id);
    auto it = m_entries.find(id);
    if (it == m_entries.end() || !it->second.handler) {
        ui.Enable(false);
        return ui;
    }
    if (it->second.update)
        it->second.update(ui);
    return ui;
}

bool CCommandRouter::Execute(uint32_t id)
{
    if (!Query(id).Enabled())
        return false;
    // A copy: the command may replace or remove its own routing.
    Handler handler = m_entries[id].handler;
    handler();
    return true;
}

QAction* CCommandRouter::Action(uint32_t id, const std::string& text)
{
    QAction*& action = m_actions[id];
    if (action == nullptr) {
        action = new QAction(QString::fromStdString(text), this);
        action->setProperty(kIdProperty, static_cast<uint>(id));
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    } else if (action->text().isEmpty() && !text.empty()) {
        // A command made by its handler first takes its text from the first
        // menu that shows it.
        action->setText(QString::fromStdString(text));
    }
    return action;
}

uint32_t CCommandRouter::CommandId(const QAction* action)
{
    if (action == nullptr)
        return 0;
    QVariant v = action->property(kIdProperty);
    return v.isValid() ? v.toUInt() : 0;
}

void CCommandRouter::UpdateActions()
{
    for (auto& [id, action] : m_actions) {
        CCmdUI ui = Query(id);
        action->setEnabled(ui.Enabled());
        if (action->isCheckable() || ui.Checked()) {
            action->setCheckable(true);
            action->setChecked(ui.Checked());
        }
    }
}

void CCommandRouter::WatchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

uint32_t CCommandRouter::TrackPopupMenu(QMenu& menu, QPoint globalPos, bool run)
{
    UpdateActions();
    // The popup's actions do not run on their own (the seam blocks them):
    // the chosen one is answered, and run only when asked.
    uint32_t id = ModalUi().RunPopup(menu, globalPos);
    if (id != 0 && run)
        Execute(id);
    return id;
}

}  // namespace morvane
