#pragma once
// Registration of the font file types with the desktop, the freedesktop.org
// way: a desktop entry (applications/morvane.desktop) that opens a file
// with the program, and a shared-mime-info package (mime/packages/
// morvane.xml) that gives the program's type "application/x-morvane-font"
// the extensions no other type claims, both in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). An extension that the desktop's
// MIME database already gives another type is left alone.

#include <functional>
#include <string>
#include <vector>

namespace morvane {

struct ShellRegistration {
    std::string dataHome;  // the user's data folder
    // The folders whose mime/globs2 tell which types own which extensions
    // ($XDG_DATA_HOME and $XDG_DATA_DIRS, else /usr/local/share and /usr/share).
    std::vector<std::string> dataDirs;
    std::string programPath;  // the command the desktop runs
    // Runs a program with arguments (update-mime-database after the package
    // changed); the default runs it and waits, ignoring the outcome.
    std::function<void(const std::vector<std::string>&)> run;

    // Filled by the folders of the environment.
    static ShellRegistration FromEnvironment(const std::string& programPath);
};

// What RegisterShellFileType did.
struct ShellRegistrationResult {
    bool wroteDesktopEntry = false;
    bool wroteMimePackage = false;
    // The extensions given to the program's type (lower case, no dot).
    std::vector<std::string> claimed;
    bool ok = true;  // false when a file could not be written
};

// Registers the type typeId ("Morvane.Font") named typeName for the
// extensions (".GSD.PFB.PFA.TTF"); files already as they should be are not
// written again.
ShellRegistrationResult RegisterShellFileType(const ShellRegistration& where, const std::string& typeId,
                                              const std::string& typeName, const std::string& extensions);

// The MIME type that the globs files of the folders give an extension (lower
// case, no dot); empty when none does.
std::string MimeTypeOfExtension(const std::vector<std::string>& dataDirs, const std::string& extension);

// The program's own type.
constexpr const char* kFontMimeType = "application/x-morvane-font";

}  // namespace morvane
