#pragma once
// The program's own icon, drawn here at any size: the windows show it, and
// the desktop entry names it, written into the user's icon theme.

#include <string>

#include <QIcon>
#include <QImage>

namespace morvane {

// The icon as an image of size x size pixels (transparent outside).
QImage ProgramIconImage(int size);
// The icon at the sizes desktops ask for.
QIcon ProgramIcon();
// The icon as PNG bytes, for the icon theme.
std::string ProgramIconPng(int size);

}  // namespace morvane
