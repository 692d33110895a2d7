#pragma once
// Window placement and remembered folders in the profile, and the base of
// the MDI child windows.
//
// A placement lives in a section under a key prefix: prefix + "X", "Y",
// "Width", "Height", "State". Flags choose what is stored and restored.

#include <cstdint>
#include <string>
#include <string_view>

#include <QMdiSubWindow>

class QWidget;

namespace morvane {

enum : uint32_t {
    PLACEMENT_POSITION = 1,
    PLACEMENT_SIZE = 2,
    PLACEMENT_STATE = 4,
};

// Restores what the profile has: X = Y = -1 keeps the position; a width or
// height of 0, or a height no more than the window's smallest (a title bar
// alone), under the size flag restores nothing at all; a stored State
// non-zero shows the window maximised, its restored rectangle the stored one.
void LoadWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags);
// Stores the window's restored (normal) rectangle and whether it is
// maximised. A minimised window stores the rectangle it is restored to; a
// window with no such rectangle stores no position or size.
void SaveWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags);

// The folder last remembered for a kind of file ("Fonts", "EPSOpen",
// "EPSSave"), with a trailing separator; empty when none is stored.
std::string GetRememberedFolder(std::string_view key);
// Remembers the folder of a path (made absolute; no length limit).
void RememberFolder(std::string_view path, std::string_view key);

// Dialogs are laid out by Qt's layouts in the dialog font already, so there
// is nothing to rescale; callers keep the call where a dialog is set up.
inline void RescaleDialogToFont(QWidget*, const void* /*font*/, bool /*resize*/) {}

// What an MDI child tells the main frame.
class IChildWindowHost {
public:
    virtual ~IChildWindowHost() = default;
    virtual void SetActiveWindowKind(int32_t kind) = 0;
    // Context help asked in a child window; answers the frame's answer.
    virtual intptr_t OnCommandHelp(uintptr_t wParam, intptr_t lParam) = 0;
};

// The base of the MDI child windows: reports its window kind to the host
// when activated, and kind 0 when deactivated with no other child being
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

protected:
    IChildWindowHost* Host() const { return m_host; }

    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void NoteNormalRect();

    IChildWindowHost* m_host;
    QRect m_normal;
    int32_t m_inHelp = 0;
};

}  // namespace morvane
