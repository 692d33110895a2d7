#pragma once
// The base of the MDI child windows, and what a child tells the main frame.

#include <cstdint>
#include <string>

#include <QMdiSubWindow>

namespace morvane {

// The kinds of MDI child window; the main frame shows the menus and status
// panes of the active child's kind (KIND_NONE: no child is active).
enum : int32_t { KIND_NONE = 0, KIND_GLYPH = 2, KIND_CHART = 3, KIND_METRICS = 4 };

// What an MDI child tells the main frame.
class IChildWindowHost {
public:
    virtual ~IChildWindowHost() = default;
    virtual void SetActiveWindowKind(int32_t kind) = 0;
    // Context help asked in a child window; answers the frame's answer.
    virtual intptr_t OnCommandHelp(uintptr_t wParam, intptr_t lParam) = 0;
    // Sets the text of the status pane with the given id; answers false when
    // the frame shows no such pane now.
    virtual bool SetStatusPaneText(uint32_t paneId, const std::string& text) = 0;
};

// The base of the MDI child windows: reports its window kind to the host
// when activated, and KIND_NONE when deactivated with no other child being
// activated.
class CPTMDIChildWnd : public QMdiSubWindow {
public:
    explicit CPTMDIChildWnd(IChildWindowHost* host, QWidget* parent = nullptr);
    ~CPTMDIChildWnd() override;

    virtual int32_t GetWindowKind() const { return -1; }
    // The rectangle the window has when neither minimised nor maximised (the
    // last one it had so); empty until it has been shown so.
    QRect NormalRect() const { return m_normal; }
    // Forwards context help to the host; a second request while the first
    // runs answers 0.
    intptr_t OnCommandHelp(uintptr_t wParam, intptr_t lParam);
    // Sets a status pane of the main frame; false without a host or pane.
    bool SetStatusPaneText(uint32_t paneId, const std::string& text);
    // Whether this child is the active one of its MDI area.
    bool IsActiveChild() const { return (windowState() & Qt::WindowActive) != 0; }

protected:
    IChildWindowHost* Host() const { return m_host; }

    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The child became active or inactive; runs after the host heard of it
    // (so the frame shows the panes of the child's kind).
    virtual void OnActivationChanged(bool active);

private:
    void StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void NoteNormalRect();
    void ReportActivation(bool was, bool is);

    IChildWindowHost* m_host;
    QRect m_normal;
    int32_t m_inHelp = 0;
};

}  // namespace morvane
