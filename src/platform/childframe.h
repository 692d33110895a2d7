#pragma once
// An MDI child frame with its own tool bars: a bar is built from a button
// table over a strip of pictures; its buttons run their commands through the
// command router, and their enabled and checked states follow the commands'
// update handlers. A separator slot holds a control of the window (a zoom
// box). The frame keeps bars above and below its view and routes the text of
// its status panes to the main frame.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPixmap>
#include <QToolBar>

#include "platform/mdichild.h"

class QToolButton;
class QVBoxLayout;

namespace morvane {

class CCommandRouter;

// Styles of a tool-bar item.
enum : uint32_t {
    TBBS_BUTTON = 0x00,
    TBBS_SEPARATOR = 0x01,
    TBBS_CHECKBOX = 0x02,
    // A separator whose room holds a control of the window.
    TBBS_SLOT = 0x04,
};

struct ToolButtonInfo {
    uint32_t id = 0;        // the command; 0 for separators and slots
    int32_t image = -1;     // the picture's cell in the strip
    uint32_t style = TBBS_BUTTON;
    const char* tip = "";   // the tooltip
    int32_t width = 0;      // the room of a slot, in pixels
};

class CFrameToolBar : public QToolBar {
public:
    CFrameToolBar(CCommandRouter& router, QWidget* parent = nullptr);
    ~CFrameToolBar() override;

    // Builds the items; the strip holds the pictures side by side, `cell`
    // wide each. Answers false (and keeps no items) for a picture the strip
    // does not have.
    bool SetButtons(const std::vector<ToolButtonInfo>& buttons, const QPixmap& strip, QSize cell);
    int32_t ItemCount() const { return static_cast<int32_t>(m_items.size()); }
    // The button of a command; null for none.
    QToolButton* Button(uint32_t id) const;
    bool IsButtonChecked(uint32_t id) const;
    bool IsButtonEnabled(uint32_t id) const;
    // Puts a control into the slot at an item index; false when that item
    // is no slot. The control is sized to the slot's width; the bar owns it
    // and deletes a control the slot held before.
    bool SetSlotControl(int32_t index, QWidget* control);
    QWidget* SlotControl(int32_t index) const;
    // Asks every command's update handler for its state now.
    void UpdateButtons();

private:
    struct Item {
        ToolButtonInfo info;
        QToolButton* button = nullptr;
        QWidget* slot = nullptr;
        QWidget* control = nullptr;
    };
    void Run(uint32_t id);

    CCommandRouter& m_router;
    std::vector<Item> m_items;
};

class CChildFrame : public CPTMDIChildWnd {
public:
    CChildFrame(IChildWindowHost* host, CCommandRouter& router, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CCommandRouter& Router() const { return m_router; }
    // The view between the bars; the frame owns it.
    void SetView(QWidget* view);
    QWidget* View() const { return m_view; }
    // A new tool bar above (or below) the view; null when the table does not
    // fit the strip (no bar is added).
    CFrameToolBar* AddToolBar(const std::vector<ToolButtonInfo>& buttons, const QPixmap& strip, QSize cell,
                              bool top = true);
    // A bar of the window's own docked above (or below) the view and any
    // tool bar there; the frame owns it.
    void AddBar(QWidget* bar, bool top = true);
    const std::vector<CFrameToolBar*>& ToolBars() const { return m_toolBars; }

    // The text of a status pane while this child is active; it is asked
    // whenever the command states are brought up to date.
    void SetStatusPaneSource(uint32_t paneId, std::function<std::string()> text);
    // Brings the bars' buttons and, while active, the status panes up to
    // date; runs whenever the program has nothing else to do.
    void UpdateCommandUI();

protected:
    void OnActivationChanged(bool active) override;

private:
    CCommandRouter& m_router;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_top = nullptr;
    QVBoxLayout* m_bottom = nullptr;
    QVBoxLayout* m_middle = nullptr;
    QWidget* m_view = nullptr;
    std::vector<CFrameToolBar*> m_toolBars;
    std::map<uint32_t, std::function<std::string()>> m_paneSources;
};

}  // namespace morvane
