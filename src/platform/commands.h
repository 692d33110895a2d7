#pragma once
// The command router: one table from command ids to handlers and update
// handlers, shared by menus, accelerators and tool bars. Each id has one
// action; every source triggers it, and the router asks the update handler
// again before it runs the command, so a command its update handler disables
// never runs, however it was reached.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QObject>
#include <QPoint>

class QAction;
class QMenu;

namespace morvane {

// The state an update handler sets for a command.
class CCmdUI {
public:
    explicit CCmdUI(uint32_t id) : m_id(id) {}
    uint32_t Id() const { return m_id; }
    void Enable(bool enabled = true) { m_enabled = enabled; }
    void SetCheck(int check = 1) { m_checked = check != 0; }
    bool Enabled() const { return m_enabled; }
    bool Checked() const { return m_checked; }

private:
    uint32_t m_id;
    bool m_enabled = true;
    bool m_checked = false;
};

class CCommandRouter : public QObject {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    explicit CCommandRouter(QObject* parent = nullptr);
    ~CCommandRouter() override;

    // Routes an id; a later call for the same id replaces the handlers.
    void Add(uint32_t id, Handler handler, UpdateHandler update = {});
    void Remove(uint32_t id);

    // The state of a command now: no handler means disabled.
    CCmdUI Query(uint32_t id) const;
    // Runs the command when its update handler leaves it enabled; answers
    // whether it ran.
    bool Execute(uint32_t id);

    // The one action of an id (created on first use with the given text),
    // for menus, tool bars and accelerators alike.
    QAction* Action(uint32_t id, const std::string& text = {});
    // The action's id, or 0 for an action the router does not own.
    static uint32_t CommandId(const QAction* action);
    // Brings every action's enabled and checked state up to date; menus
    // given to WatchMenu do it each time they open.
    void UpdateActions();
    void WatchMenu(QMenu* menu);

    // Runs a popup menu through the modal seam and answers the chosen
    // command's id (0: nothing chosen). With `run` the chosen command is
    // also executed, subject to its update handler.
    uint32_t TrackPopupMenu(QMenu& menu, QPoint globalPos, bool run);

private:
    struct Entry {
        Handler handler;
        UpdateHandler update;
    };
    std::map<uint32_t, Entry> m_entries;
    std::map<uint32_t, QAction*> m_actions;
};

}  // namespace morvane
