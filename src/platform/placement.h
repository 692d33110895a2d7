#pragma once
// Window placement in a profile.
//
// A placement lives in a section under a key prefix: prefix + "X", "Y",
// "Width", "Height", "State". Flags choose what is stored and restored.

#include <cstdint>
#include <string_view>

#include <QPoint>
#include <QRect>

class QWidget;

namespace morvane {

class IProfile;

enum : uint32_t {
    PLACEMENT_POSITION = 1,
    PLACEMENT_SIZE = 2,
    PLACEMENT_STATE = 4,
};

// Restores what the profile has: X = Y = -1 keeps the position; a width or
// height of 0, or a height no more than the window's smallest (a title bar
// alone), under the size flag restores nothing at all; a stored State
// non-zero shows the window maximised, its restored rectangle the stored one.
// Nothing happens without a profile.
void LoadWindowPlacement(IProfile* profile, QWidget* window, std::string_view section, std::string_view prefix,
                         uint32_t flags);
// The top-left corner that puts a rectangle of the wanted one's size inside
// the area, moved no further than it takes; a rectangle wider or higher than
// the area keeps its left or top edge on the area's. An empty area keeps the
// corner where it is.
QPoint KeepInside(const QRect& wanted, const QRect& area);
// Moves a top-level window, its frame included, inside the available area
// (without panels and docks) of the screen its centre is on; a window on no
// screen goes inside the owner's screen, or the primary one.
void KeepWindowOnScreen(QWidget& window);

// Stores the window's restored (normal) rectangle and whether it is
// maximised. A minimised window stores the rectangle it is restored to; a
// window with no such rectangle stores no position or size.
void SaveWindowPlacement(IProfile* profile, QWidget* window, std::string_view section, std::string_view prefix,
                         uint32_t flags);

}  // namespace morvane
