#pragma once
// Window placement in a profile.
//
// A placement lives in a section under a key prefix: prefix + "X", "Y",
// "Width", "Height", "State". Flags choose what is stored and restored.

#include <cstdint>
#include <string_view>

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
// Stores the window's restored (normal) rectangle and whether it is
// maximised. A minimised window stores the rectangle it is restored to; a
// window with no such rectangle stores no position or size.
void SaveWindowPlacement(IProfile* profile, QWidget* window, std::string_view section, std::string_view prefix,
                         uint32_t flags);

}  // namespace morvane
