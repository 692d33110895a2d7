/*
 * Brings requests for a font, whether new, picked in a dialog, recent or named by path, into one
 * document that the template owns and reuses. The manager normalises a path and compares it with
 * the open one; the template then asks to save, loads, and sorts out the document's state if
 * loading fails. The document calls back into the manager through two hooks, one asking for a save
 * name, the other putting a path at the head of the recent-file list. The frame arrives only after
 * construction, so the first document is made with a null frame.
 */
#include "app/docmanager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/appprofile.h"
#include "app/mainframe.h"
#include "app/shellreg.h"
#include "app/strings.h"
#include "model/profile.h"
#include "platform/modal.h"

namespace morvane {

namespace {

constexpr const char* kRecentSection = "Recent File List";

// The unsigned char parameter matters: tolower is undefined for negative values, which bytes above
// 127 would give where char is signed.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The path as the open road uses it: without surrounding double quotes,
// absolute and normalised.
std::string FullPath(std::string path)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (path.empty())
        return path;
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return path;
    // Purely textual, so "/a/x/../b.pfb" becomes "/a/b.pfb" without reading the disk, and symbolic
    // links are not resolved. MatchDocType compares strings, so two spellings of one path must end
    // up equal here.
    return full.lexically_normal().string();
}

std::string ProgramPath()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("morvane") : self.string();
}

}  // namespace

// --- The recent-file list --------------------------------------------------------------

void CRecentFileList::Load()
{
    m_files.clear();
    IProfile* profile = AppProfile();
    if (profile == nullptr)
        return;
    // Empty entries are skipped and the rest close up: with only File1 and File3 filled, the list
    // holds two paths, at indexes 0 and 1.
    for (int32_t i = 0; i < kSize; ++i) {
        std::string path = profile->GetString(kRecentSection, "File" + std::to_string(i + 1), "");
        if (!path.empty())
            m_files.push_back(path);
    }
}

void CRecentFileList::Save() const
{
    IProfile* profile = AppProfile();
    if (profile == nullptr)
        return;
    // Writes all six keys, blanking the unused ones; otherwise a path dropped from a shortened
    // list would come back at the next Load.
    for (int32_t i = 0; i < kSize; ++i) {
        std::string key = "File" + std::to_string(i + 1);
        profile->WriteString(kRecentSection, key, i < static_cast<int32_t>(m_files.size()) ? m_files[static_cast<size_t>(i)] : "");
    }
}

void CRecentFileList::Add(const std::string& path)
{
    // Erasing before inserting moves a known path to the front instead of listing it twice. The
    // match is exact, including case.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > static_cast<size_t>(kSize))
        m_files.resize(kSize);
    Save();
}

void CRecentFileList::Remove(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_files.size()))
        return;
    m_files.erase(m_files.begin() + index);
    Save();
}

// --- File names and filters ----------------------------------------------------------

const std::vector<std::pair<std::string, std::string>>& FontFileFilters()
{
    // Built once, on the first call, so the loaded strings stay as they were then. The order
    // counts: DoPromptFileName uses the dialog's filter index to pick a pattern from this list.
    static const std::vector<std::pair<std::string, std::string>> kFilters = {
        {LoadString(IDS_FONT_FILES), "*.gsd; *.pfb; *.pfa; *.t1; *.ttf"},
        {"Vantile 3.0 (*.gsd)", "*.gsd"},
        {"Type 1 (*.pfb)", "*.pfb"},
        {"Type 1 ASCII (*.pfa)", "*.pfa"},
        {"TrueType (*.ttf)", "*.ttf"},
        {LoadString(IDS_ALL_FILES), "*.*"},
    };
    return kFilters;
}

// A dot inside a directory name does not count, so "a.b/font" has no extension. "Roman." does have
// one, of zero characters, while "Roman.bold" has none because four characters follow the dot.
bool HasShortExtension(std::string_view name)
{
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    return name.size() - dot - 1 <= 3;
}

std::string StripShortExtension(std::string_view name)
{
    if (!HasShortExtension(name))
        return std::string(name);
    return std::string(name.substr(0, name.rfind('.')));
}

std::string ExtensionOfPattern(std::string_view pattern)
{
    size_t dot = pattern.find('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view rest = pattern.substr(dot + 1);
    size_t end = rest.find_first_of(" *;?");
    return std::string(rest.substr(0, end));
}

// With "*.pfb", "Roman" becomes "Roman.pfb" and "Roman.bold" becomes "Roman.bold.pfb", while
// "Roman.v2" stays. A pattern such as "*.*" yields no extension and leaves the name alone.
std::string ApplySaveExtension(const std::string& name, std::string_view pattern)
{
    if (HasShortExtension(name))
        return name;
    std::string ext = ExtensionOfPattern(pattern);
    return ext.empty() ? name : name + "." + ext;
}

// The words "My" and "Font.pfb" give "My Font.pfb". The program's own name must not be among the
// arguments, since each word that is not a switch joins the path.
std::string CommandLinePath(const std::vector<std::string>& arguments, bool* showSplash)
{
    std::string path;
    if (showSplash != nullptr)
        *showSplash = true;
    for (const std::string& arg : arguments) {
        std::string lower = Lower(arg);
        // "/nologo" has to be caught by name, because a leading slash otherwise marks an absolute
        // path and is kept.
        if (lower == "-nologo" || lower == "/nologo" || lower == "--nologo") {
            if (showSplash != nullptr)
                *showSplash = false;
            continue;
        }
        if (!arg.empty() && arg[0] == '-')
            continue;
        if (!path.empty())
            path += ' ';
        path += arg;
    }
    return path;
}

// --- The template --------------------------------------------------------------------

CFontDocTemplate::CFontDocTemplate(CPTDocManager& manager) : m_manager(manager) {}

CFontDocTemplate::~CFontDocTemplate() = default;

CFontDocTemplate::Confidence CFontDocTemplate::MatchDocType(const std::string& path, CFontDocument*& match) const
{
    match = nullptr;
    // A document without a path never matches, so a new, unsaved font is not taken for an open
    // file.
    if (m_document && !m_document->PathName().empty() && m_document->PathName() == path) {
        match = m_document.get();
        return yesAlreadyOpen;
    }
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : Lower(path.substr(dot));
    if (ext == ".gsd" || ext == ".pfb" || ext == ".pfa" || ext == ".t1" || ext == ".ttf")
        return yesAttemptNative;
    return yesAttemptForeign;
}

CFontDocument* CFontDocTemplate::OpenDocumentFile(const char* path, bool)
{
    bool createdNow = false;
    if (m_document) {
        if (!m_document->SaveModified())
            return nullptr;
    } else {
        m_document = std::make_unique<CFontDocument>();
        m_document->SetFrame(m_manager.m_frame);
        m_document->SetSaveNamePrompt(
            [this](std::string& name) { return m_manager.DoPromptFileName(name, IDS_SAVE_AS, false); });
        // Opening or saving can therefore reorder the recent-file list while a caller is still
        // working with it.
        m_document->SetPathListener([this](const std::string& p) { m_manager.m_recent.Add(p); });
        createdNow = true;
    }
    CFontDocument& document = *m_document;
    if (path == nullptr) {
        document.SetTitle(DefaultTitle());
        if (!document.OnNewDocument())
            return nullptr;
        return &document;
    }
    const bool hasApp = QCoreApplication::instance() != nullptr && m_manager.m_frame != nullptr;
    if (hasApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The flag is cleared before loading so that, if loading fails, a set flag shows that the
    // attempt changed the document.
    const bool wasModified = document.IsModified();
    document.SetModifiedFlag(false);
    CFontDocument* answer = nullptr;
    if (document.OnOpenDocument(path)) {
        document.SetPathName(path);
        answer = &document;
    } else if (!createdNow) {
        // Still clear means the old font was left alone, so its flag is put back. Otherwise the
        // contents can't be relied on, and a new font replaces them.
        if (!document.IsModified()) {
            document.SetModifiedFlag(wasModified);
        } else {
            document.SetTitle(DefaultTitle());
            document.OnNewDocument();
            document.RefreshWindows();
        }
    }
    // Qt stacks override cursors, so this must undo the one set above on success and failure
    // alike; a return in between would leave the wait cursor on.
    if (hasApp)
        QGuiApplication::restoreOverrideCursor();
    return answer;
}

// --- The manager ---------------------------------------------------------------------

CPTDocManager::CPTDocManager()
{
    m_template = std::make_unique<CFontDocTemplate>(*this);
    // The template reads the manager's frame here, which is still null; SetMainFrame hands it to
    // the document later.
    m_document = m_template->OpenDocumentFile(nullptr, true);
    IProfile* profile = AppProfile();
    if (profile != nullptr && profile->GetInt("Options", "RegisterFileTypes", 1) != 0)
        RegisterShellFileType(ShellRegistration::FromEnvironment(ProgramPath()), "Morvane.Font", "Morvane Font",
                              ".GSD.PFB.PFA.TTF");
}

CPTDocManager::~CPTDocManager() = default;

void CPTDocManager::SetMainFrame(CMainFrame* frame)
{
    m_frame = frame;
    if (CFontDocument* document = m_template->Document())
        document->SetFrame(frame);
    if (frame != nullptr) {
        frame->SetDocument(m_template->Document());
        // The list is read when the frame asks for it, so later changes show. The manager must
        // outlive the frame's use of this callback.
        frame->SetRecentFilesSource([this] { return m_recent.Files(); });
    }
}

void CPTDocManager::NewFont()
{
    CFontDocument* document = m_template->OpenDocumentFile(nullptr, true);
    if (document == nullptr)
        return;
    m_document = document;
    m_document->RefreshWindows();
}

CFontDocument* CPTDocManager::OpenDocumentFile(const std::string& path)
{
    std::string full = FullPath(path);
    if (full.empty())
        return nullptr;
    CFontDocument* open = nullptr;
    if (m_template->MatchDocType(full, open) == CFontDocTemplate::yesAlreadyOpen)
        return open;
    return m_template->OpenDocumentFile(full.c_str(), true);
}

void CPTDocManager::PromptAndOpenFont()
{
    if (m_document == nullptr || !m_document->SaveModified())
        return;
    // The user has already answered the save question, and the template calls SaveModified again
    // on opening. Clearing the flag first avoids a second prompt; it is set again below if no
    // other font was opened.
    const bool wasModified = m_document->IsModified();
    if (wasModified)
        m_document->SetModifiedFlag(false);
    std::string name;
    bool opened = false;
    // The file already open is answered without reading it: its font, with
    // the changes, stays, and so does the flag that says so.
    const CDocumentFont* before = m_document->Font();
    if (DoPromptFileName(name, IDS_OPEN, true))
        opened = OpenDocumentFile(name) != nullptr && m_document->Font() != before;
    if (!opened && wasModified)
        m_document->SetModifiedFlag(true);
}

void CPTDocManager::OpenRecentFile(int32_t index)
{
    const std::vector<std::string>& files = m_recent.Files();
    if (index < 0 || index >= static_cast<int32_t>(files.size()))
        return;
    // A copy, because a successful open can reorder the list through the path listener and a
    // reference would then name another entry.
    std::string path = files[static_cast<size_t>(index)];
    // Only a path that no longer exists is dropped. A file that is there but fails to load, or a
    // cancelled save question, keeps its entry.
    if (OpenDocumentFile(path) == nullptr && !std::filesystem::exists(path))
        m_recent.Remove(index);
}

bool CPTDocManager::DoPromptFileName(std::string& name, uint32_t titleId, bool open)
{
    FileDialogRequest request;
    request.save = !open;
    request.title = LoadString(titleId);
    request.filters = FontFileFilters();
    request.filterIndex = 0;
    request.mustExist = open;
    request.overwritePrompt = true;
    if (open) {
        request.folder = GetRememberedFolder("Fonts");
        request.fileName = name;
    } else {
        // Dropping the extension lets the chosen filter supply it: "Roman.pfb" is offered as
        // "Roman" and, under the "*.pfa" filter, is saved as "Roman.pfa".
        request.fileName = StripShortExtension(name);
    }
    std::optional<FileDialogResult> chosen = ModalUi().RunFileDialog(m_frame, request);
    // On cancel the caller's name is left as it was.
    if (!chosen || chosen->path.empty())
        return false;
    name = chosen->path;
    if (open) {
        RememberFolder(name, "Fonts");
    } else {
        const auto& filters = FontFileFilters();
        size_t index = static_cast<size_t>(std::clamp<int32_t>(chosen->filterIndex, 0, static_cast<int32_t>(filters.size()) - 1));
        name = ApplySaveExtension(name, filters[index].second);
    }
    return true;
}

}  // namespace morvane
