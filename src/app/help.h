#pragma once
// The help commands: the program's own help page, opened in the desktop's
// browser. The page is README.html in the program folder, or the README.md
// there rendered to HTML into the user's cache folder.

#include <functional>
#include <string>

class QUrl;
class QWidget;

namespace morvane {

// Opens a URL on the desktop; QDesktopServices unless replaced (tests put a
// recorder here so no browser starts).
using UrlOpener = std::function<bool(const QUrl&)>;
// Answers the opener that was in place; an empty one goes back to the desktop's.
UrlOpener SetUrlOpener(UrlOpener opener);

// The help page's path; empty when the program folder has no README.
std::string HelpPagePath();
// Opens the help page; tells the user when there is none.
bool OpenHelp(QWidget* parent);

}  // namespace morvane
