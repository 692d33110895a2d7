/*
 * Finds or makes the help page and hands it to a URL opener. A ready HTML page in the program
 * folder wins; otherwise the Markdown file there is rendered afresh into the cache folder on each
 * request. An empty path means there is no page, and the user is then told with a message box.
 */
#include "app/help.h"

#include <cstdlib>
#include <filesystem>

#include <QDesktopServices>
#include <QTextDocument>
#include <QUrl>

#include "app/msgbox.h"
#include "app/strings.h"
#include "base/safesave.h"
#include "model/programfolder.h"

namespace morvane {

namespace {

UrlOpener& Opener()
{
    // Built on first use, so it can be replaced at any point of the program's start.
    static UrlOpener opener;
    return opener;
}

std::filesystem::path CacheFolder()
{
    // A relative XDG_CACHE_HOME is passed over. With HOME=/home/u the folder is
    // /home/u/.cache/morvane, and without HOME it is /tmp/.cache/morvane.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/')
        return std::filesystem::path(cache) / "morvane";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/tmp") / ".cache" / "morvane";
}

}  // namespace

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}

std::string HelpPagePath()
{
    const std::filesystem::path folder(g_ProgramFolder.empty() ? std::string("./") : g_ProgramFolder);
    // With an error code the file system calls report failure here instead of throwing.
    std::error_code error;
    if (std::filesystem::exists(folder / "README.html", error))
        return (folder / "README.html").string();
    std::vector<uint8_t> markdown;
    if (!ReadWholeFile((folder / "README.md").string(), markdown).Ok())
        return {};
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(reinterpret_cast<const char*>(markdown.data()),
                                           static_cast<qsizetype>(markdown.size())));
    QByteArray html = document.toHtml().toUtf8();
    const std::filesystem::path page = CacheFolder() / "help.html";
    // If the folder can't be made, the write below fails and the path comes back empty.
    std::filesystem::create_directories(page.parent_path(), error);
    IoStatus written = WriteFileSafely(
        page.string(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(html.constData()),
                                                static_cast<size_t>(html.size())));
    return written.Ok() ? page.string() : std::string();
}

bool OpenHelp(QWidget* parent)
{
    std::string page = HelpPagePath();
    if (page.empty()) {
        std::string text = LoadString(IDS_HELP_MISSING);
        size_t at = text.find("%1");
        if (at != std::string::npos)
            text.replace(at, 2, g_ProgramFolder + "README.md");
        MsgBoxCaptionId(parent, text, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
    // An empty opener tests false, which selects the desktop's own.
    if (Opener() ? Opener()(url) : QDesktopServices::openUrl(url))
        return true;
    // No browser took the page: say where it is, so it can be read anyway.
    std::string text = LoadString(IDS_HELP_NO_BROWSER);
    size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, page);
    MsgBoxCaptionId(parent, text, IDS_PROGRAM, MB_OK | MB_ICONASTERISK);
    return false;
}

}  // namespace morvane
