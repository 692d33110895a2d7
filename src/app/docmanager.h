#pragma once
// The document template and the document manager: one template, one
// document, no views. Every road that opens a font file (File Open, the
// command line, the recent-file list, the desktop) goes through them to the
// document; the manager also runs the font file dialog and registers the
// font file types with the desktop.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/document.h"

namespace morvane {

class CPTDocManager;

// The recent-file list: at most six paths, the latest first, kept in the
// profile's section "Recent File List" as "File1" to "File6".
class CRecentFileList {
public:
    static constexpr int32_t kSize = 6;
    void Load();
    void Save() const;
    // Puts the path first (once).
    void Add(const std::string& path);
    void Remove(int32_t index);
    const std::vector<std::string>& Files() const { return m_files; }

private:
    std::vector<std::string> m_files;
};

class CFontDocTemplate {
public:
    enum Confidence { noAttempt = 0, maybeAttemptForeign = 1, maybeAttemptNative = 2, yesAttemptForeign = 3,
                      yesAttemptNative = 4, yesAlreadyOpen = 5 };

    explicit CFontDocTemplate(CPTDocManager& manager);
    ~CFontDocTemplate();

    // 5 with the document when it has that path; 4 for a font extension;
    // 3 for anything else (the document refuses it later with a message).
    Confidence MatchDocType(const std::string& path, CFontDocument*& match) const;
    // The single-document logic: asks to save, then makes a new font (no
    // path) or opens the path into the one document. Null when the user
    // cancelled or the file could not be read.
    CFontDocument* OpenDocumentFile(const char* path, bool makeVisible);
    CFontDocument* Document() const { return m_document.get(); }
    // The template's default document title, "Morvane Font".
    static std::string DefaultTitle() { return "Morvane Font"; }

private:
    CPTDocManager& m_manager;
    std::unique_ptr<CFontDocument> m_document;
};

class CPTDocManager {
public:
    // Makes the template and the one document with an empty font, and
    // registers the font file types when "RegisterFileTypes" is set.
    CPTDocManager();
    ~CPTDocManager();
    CPTDocManager(const CPTDocManager&) = delete;
    CPTDocManager& operator=(const CPTDocManager&) = delete;

    // The frame the document reports to.
    void SetMainFrame(CMainFrame* frame);
    CMainFrame* MainFrame() const { return m_frame; }

    CFontDocument* Document() const { return m_document; }
    CFontDocTemplate& Template() { return *m_template; }
    CDocumentFont* GetFont() const { return m_document != nullptr ? m_document->Font() : nullptr; }
    CRecentFileList& RecentFiles() { return m_recent; }

    void NewFont();
    // File Open: asks to save, runs the dialog, opens the chosen file.
    void PromptAndOpenFont();
    void OnFileOpen() { PromptAndOpenFont(); }
    // The application's open-document operation: surrounding double quotes
    // go, the path is made absolute; an already open path answers the open
    // document without reading it again.
    CFontDocument* OpenDocumentFile(const std::string& path);
    // Opens the recent file at the index (a file that cannot be read leaves
    // the list).
    void OpenRecentFile(int32_t index);

    // The font file dialog: the four font filters and All Files, the
    // remembered "Fonts" folder for opening, the selected filter's
    // extension for a saved name without one. name is in/out.
    bool DoPromptFileName(std::string& name, uint32_t titleId, bool open);

private:
    friend class CFontDocTemplate;

    std::unique_ptr<CFontDocTemplate> m_template;
    CFontDocument* m_document = nullptr;
    CMainFrame* m_frame = nullptr;
    CRecentFileList m_recent;
};

// The font file dialog's filters: (description, patterns).
const std::vector<std::pair<std::string, std::string>>& FontFileFilters();
// A name has an extension when a dot follows its last '/' with at most three
// characters after it.
bool HasShortExtension(std::string_view name);
// The name without its extension, when it has one.
std::string StripShortExtension(std::string_view name);
// The extension a filter's pattern gives: the characters after its first
// dot up to a blank, '*', ';' or '?' ("gsd" for "*.gsd; *.pfb", "" for "*.*").
std::string ExtensionOfPattern(std::string_view pattern);
// The saved name as the dialog leaves it: a name without extension takes the
// selected filter's, joined with a dot.
std::string ApplySaveExtension(const std::string& name, std::string_view pattern);

// The command line's positional arguments as the one path they name: joined
// with single blanks (a path with blanks and no quotes is one file); empty
// when there are none. Arguments from the first one starting with '-' that
// is a known switch are left out.
std::string CommandLinePath(const std::vector<std::string>& arguments, bool* showSplash = nullptr);

}  // namespace morvane
