#pragma once
// A floating tool panel of a child window: a small tool window with the
// panel's controls, shown while its owner is the active child and the user
// wants it, hidden while the owner is inactive or hidden, and kept at the
// position it had last (stored in the profile under section and prefix + "X"
// and "Y").

#include <string>

#include <QPoint>
#include <QWidget>

namespace morvane {

class CPTMDIChildWnd;
class IProfile;

class CToolPanel : public QWidget {
public:
    // The panel belongs to the owner and goes with it. Without a stored
    // position on a screen there now, it first appears at `where` (screen
    // coordinates).
    CToolPanel(CPTMDIChildWnd* owner, IProfile* profile, std::string section, std::string prefix, QPoint where,
               const QString& title = {});
    // Stores the position.
    ~CToolPanel() override;

    // The panel's controls; the panel owns them.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }
    // Whether the user wants the panel (it shows only while the owner is
    // also active).
    void ShowPanel(bool show);
    bool PanelWanted() const { return m_wanted; }
    // Stores the position in the profile now.
    void SavePosition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows or hides the panel as the owner's state and the wish say.
    void Follow();

    CPTMDIChildWnd* m_owner;
    IProfile* m_profile;
    std::string m_section;
    std::string m_prefix;
    QWidget* m_content = nullptr;
    bool m_wanted = true;
    // Whether the panel has been placed since it was made.
    bool m_placed = false;
};

}  // namespace morvane
