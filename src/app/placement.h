#pragma once
// Window placement and remembered folders in the application's profile. The
// base of the MDI child windows comes from the platform layer.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mdichild.h"
#include "platform/placement.h"

class QWidget;

namespace morvane {

// The placement in the application's profile (nothing while there is none).
void LoadWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags);
void SaveWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags);

// The folder last remembered for a kind of file ("Fonts", "EPSOpen",
// "EPSSave"), with a trailing separator; empty when none is stored.
std::string GetRememberedFolder(std::string_view key);
// Remembers the folder of a path (made absolute; no length limit).
void RememberFolder(std::string_view path, std::string_view key);

// Hides a window of its own (a dialog, a tool window). Where it had the
// keyboard, back is raised and takes it: with no window manager to hand it
// on it would go to nobody, and back gives it to the widget that had it
// there. Answers whether the window had the keyboard.
bool HideHandingKeyboardTo(QWidget& window, QWidget& back);

// Dialogs are laid out by Qt's layouts in the dialog font already, so there
// is nothing to rescale; callers keep the call where a dialog is set up.
inline void RescaleDialogToFont(QWidget*, const void* /*font*/, bool /*resize*/) {}

}  // namespace morvane
