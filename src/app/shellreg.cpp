/*
 * Registers the font type by writing a MIME package, a desktop entry and two icons under the data
 * home, then refreshing the databases whose input changed. FromEnvironment supplies the
 * directories, the program path and the command runner. RegisterShellFileType asks
 * MimeTypeOfExtension who owns each extension and claims those that are free or already its own.
 * Files go through WriteIfChanged, so a repeat run with the same content writes nothing and starts
 * no tool. A failed write clears the result's ok flag without stopping the remaining steps.
 */
#include "app/shellreg.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/programicon.h"
#include "base/safesave.h"

extern char** environ;

namespace morvane {

namespace {

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The program as the Exec key of a desktop entry wants it: quoted when it
// holds a reserved character, '%' doubled, and the backslashes of the
// quoting escaped once more for the entry's string syntax.
std::string ExecArgument(const std::string& path)
{
    const std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = path.find_first_of(reserved) != std::string::npos;
    std::string out;
    if (quote)
        out += '"';
    for (char c : path) {
        // A single percent sign would start a field code such as %f, and this holds inside quotes
        // too, so doubling does not depend on quote.
        if (c == '%') {
            out += "%%";
            continue;
        }
        // Reading the entry's string syntax turns the two backslashes into one, which then escapes
        // the character within the quotes: a dollar sign is written as \\$ and reaches the command
        // line parser as \$.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += "\\\\";
        out += c;
    }
    if (quote)
        out += '"';
    return out;
}

// Works in one pass over the source text, so the ampersands it emits are not escaped a second
// time.
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Writes the file unless it already holds exactly these bytes; false when
// writing failed.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text, bool& wrote)
{
    std::vector<uint8_t> old;
    // An unreadable or absent file counts as changed. On a match wrote is left as the caller set
    // it, so callers start it at false.
    if (ReadWholeFile(path.string(), old).Ok() && old.size() == text.size() &&
        std::equal(old.begin(), old.end(), text.begin(), [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
        return true;
    std::error_code error;
    // The error is not examined here: if the folder could not be made, the write below fails and
    // reports it.
    std::filesystem::create_directories(path.parent_path(), error);
    IoStatus status =
        WriteFileSafely(path.string(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    wrote = status.Ok();
    return status.Ok();
}

void RunAndWait(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return;
    std::vector<char*> argv;
    // posix_spawnp takes non-const pointers. They point into the caller's strings, which stay
    // alive until the function returns.
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The program is looked up on PATH and inherits this process's environment. When it cannot be
    // started the function just returns, so a desktop lacking the tool does not fail the
    // registration.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return;
    int status = 0;
    // Blocks until the child ends, which also reaps it; its exit status is not used.
    waitpid(pid, &status, 0);
}

std::vector<std::string> SplitColons(const char* text)
{
    std::vector<std::string> parts;
    // A null pointer, as getenv gives for an unset variable, yields an empty list. Empty parts are
    // dropped: "/a::/b" gives "/a" and "/b".
    std::string_view rest = text != nullptr ? text : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view part = rest.substr(0, colon);
        if (!part.empty())
            parts.emplace_back(part);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return parts;
}

}  // namespace

ShellRegistration ShellRegistration::FromEnvironment(const std::string& programPath)
{
    ShellRegistration where;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is taken; a relative or empty value falls back to the folder under
    // HOME.
    if (dataHome != nullptr && dataHome[0] == '/') {
        where.dataHome = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        where.dataHome = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    where.dataDirs.push_back(where.dataHome);
    // The system folders follow the data home, and this order decides lookups, since
    // MimeTypeOfExtension stops at the first match. An unset, empty or colons-only variable gives
    // the two default folders.
    std::vector<std::string> system = SplitColons(std::getenv("XDG_DATA_DIRS"));
    if (system.empty())
        system = {"/usr/local/share", "/usr/share"};
    where.dataDirs.insert(where.dataDirs.end(), system.begin(), system.end());
    where.programPath = programPath;
    where.run = RunAndWait;
    return where;
}

// Answers the type of the first matching line in the first folder that has one; weights are not
// compared. An empty string means no folder lists the extension.
std::string MimeTypeOfExtension(const std::vector<std::string>& dataDirs, const std::string& extension)
{
    const std::string glob = "*." + Lower(extension);
    for (const std::string& dir : dataDirs) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(dir + "/mime/globs2", bytes).Ok())
            continue;
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        while (!text.empty()) {
            size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // Without a final newline the remaining text is the last line and is removed whole,
            // which ends the loop.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (line.empty() || line[0] == '#')
                continue;
            // weight:type:glob[:flags]
            size_t first = line.find(':');
            // A missing first colon is carried over as npos, so one test below drops lines with
            // fewer than two colons.
            size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
            if (second == std::string_view::npos)
                continue;
            std::string_view type = line.substr(first + 1, second - first - 1);
            std::string_view pattern = line.substr(second + 1);
            // Cuts off trailing flags: from "50:font/x:*.abc:cs" the type is "font/x" and the
            // pattern "*.abc".
            pattern = pattern.substr(0, pattern.find(':'));
            if (Lower(std::string(pattern)) == glob)
                return std::string(type);
        }
    }
    return {};
}

ShellRegistrationResult RegisterShellFileType(const ShellRegistration& where, const std::string& typeId,
                                              const std::string& typeName, const std::string& extensions)
{
    ShellRegistrationResult result;
    if (where.dataHome.empty()) {
        result.ok = false;
        return result;
    }
    // The extensions no other type owns.
    std::string_view rest = extensions;
    std::vector<std::string> all;
    // Splits from the end and inserts at the front, which keeps the given order: ".ttf.otf" yields
    // "otf", then "ttf", and all ends as ttf, otf. Text without a dot is one extension, and empty
    // pieces are skipped.
    while (!rest.empty()) {
        size_t dot = rest.rfind('.');
        std::string ext(rest.substr(dot == std::string_view::npos ? 0 : dot + 1));
        rest = rest.substr(0, dot == std::string_view::npos ? 0 : dot);
        if (!ext.empty())
            all.insert(all.begin(), Lower(ext));
    }
    for (const std::string& ext : all) {
        std::string owner = MimeTypeOfExtension(where.dataDirs, ext);
        // After an earlier registration the database names this program's own type as owner. Those
        // extensions must still be claimed, or the next run would write a package without them.
        if (owner.empty() || owner == kFontMimeType)
            result.claimed.push_back(ext);
    }

    const std::filesystem::path home(where.dataHome);
    std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"" + std::string(kFontMimeType) + "\">\n"
                          "    <comment>" + XmlEscaped(typeName) + "</comment>\n";
    for (const std::string& ext : result.claimed)
        package += "    <glob pattern=\"*." + ext + "\"/>\n";
    package += "  </mime-type>\n</mime-info>\n";
    const std::filesystem::path packagePath = home / "mime" / "packages" / "morvane.xml";
    if (!WriteIfChanged(packagePath, package, result.wroteMimePackage))
        result.ok = false;

    // The %f is appended after ExecArgument has done its escaping, so it keeps its single percent
    // sign and stays outside the quotes.
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Morvane\n"
                        "GenericName=Font Editor\n"
                        "Comment=" + typeName + "\n"
                        "Exec=" + ExecArgument(where.programPath) + " %f\n"
                        "Icon=morvane\n"
                        "Terminal=false\n"
                        "Categories=Graphics;\n"
                        "MimeType=" + std::string(kFontMimeType) + ";\n"
                        "X-Morvane-Type=" + typeId + "\n";
    // The icon the entry names, in the user's icon theme.
    for (int size : {48, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        // Needed only as an output argument: no command below depends on whether an icon was
        // written.
        bool wroteIcon = false;
        if (!WriteIfChanged(home / "icons" / "hicolor" / folder / "apps" / "morvane.png", ProgramIconPng(size), wroteIcon))
            result.ok = false;
    }
    const std::filesystem::path entryPath = home / "applications" / "morvane.desktop";
    if (!WriteIfChanged(entryPath, entry, result.wroteDesktopEntry))
        result.ok = false;

    // Runs last because the tools read the folders just written, each only if its own file was
    // rewritten. An empty run function skips both.
    if (where.run) {
        if (result.wroteMimePackage)
            where.run({"update-mime-database", (home / "mime").string()});
        if (result.wroteDesktopEntry)
            where.run({"update-desktop-database", (home / "applications").string()});
    }
    return result;
}

}  // namespace morvane
