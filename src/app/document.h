#pragma once
// The font document: the one document of the program, which owns the open
// font (shell/documentfont.h), reads it by the file's first bytes and writes
// it by the file's extension (the native document .gsd, Type 1 .pfb and
// .pfa, TrueType .ttf). It is the font's host: it answers the font's
// questions about the windows from the main frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/hubdocument.h"
#include "app/truetyperoad.h"
#include "base/status.h"
#include "model/font.h"
#include "shell/documentfont.h"

namespace morvane {

class CFontDocument;
class CMainFrame;
class MainFrameProgressCallback;

// The kinds of font file, told by the text after the path's last dot,
// whatever its case.
enum class FontFileType { Unknown, Native, Type1Binary, Type1Text, TrueType };
FontFileType FontFileTypeOfPath(std::string_view path);
// The kind a file's first bytes show: a font document by its header, Type 1
// by "%!PS-AdobeFont" or "%!FontType1" or a PFB segment header (0x80 0x01),
// TrueType by its sfnt version (0x00010000 or 'true'); Unknown otherwise.
FontFileType FontFileTypeOfContent(std::string_view firstBytes);
// The kind a file is opened as: by its first bytes whatever its name; by
// its extension when it cannot be read (its reader then says why).
FontFileType FontFileTypeToOpen(const std::string& path);

// Answers the Save As question: the name in, the chosen path out; false when
// the user cancelled. The document manager supplies it.
using SaveNamePrompt = std::function<bool(std::string& name)>;

class CFontDocument : public IHubDocument, public IDocumentFontHost {
public:
    // The first document made becomes the program's one document (and the
    // active font host GetActiveFont answers from) until it is destroyed.
    CFontDocument();
    ~CFontDocument() override;
    CFontDocument(const CFontDocument&) = delete;
    CFontDocument& operator=(const CFontDocument&) = delete;

    // The main frame the document reports to (null: no windows, no
    // progress, no messages on screen).
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    CMainFrame* Frame() const { return m_frame; }
    void SetSaveNamePrompt(SaveNamePrompt prompt) { m_prompt = std::move(prompt); }
    // Called with every path the document takes (the recent-file list).
    void SetPathListener(std::function<void(const std::string&)> listener) { m_pathListener = std::move(listener); }
    // The progress callback the readers and writers get instead of the main
    // frame's (tests); null goes back to the frame's.
    void SetProgressOverride(ProgressCallback* progress) { m_progressOverride = progress; }

    CDocumentFont* Font() const override { return m_font.get(); }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) override { m_modified = modified; }
    const std::string& PathName() const { return m_path; }
    void SetPathName(const std::string& path, bool addToRecent = true);
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    // Set after a Multiple Master Type 1 font was opened as its instance:
    // Save then asks for a name.
    bool Converted() const { return m_converted; }
    // Set while the font was read from a Type 1 or TrueType file and has
    // not been saved under a name the user chose: Save asks for a name, so
    // the file that was opened is only replaced when the user picks it.
    bool Imported() const { return m_imported; }

    void DeleteContents();
    bool OnNewDocument();
    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    // Asks whether to save a modified document; false when the user
    // cancelled or the save failed.
    bool SaveModified() override;
    bool DoFileSave();
    // Saves under the path, or under a name asked for when path is null;
    // with replace the document takes the new path.
    bool DoSave(const std::string* path, bool replace);
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(nullptr, true); }
    void RefreshWindows();
    void PrepareFontForSave();

    // The message the last failed open or save showed (empty when the last
    // one worked or was cancelled).
    const std::string& LastFailure() const { return m_lastFailure; }
    // What the last opened font lost (a TrueType font's tables, character
    // map subtables and characters the font cannot carry); empty when
    // nothing.
    const std::string& LastOpenNotice() const { return m_openNotice; }
    // The notes the last open or save showed on what it could not read or
    // write (empty when there were none).
    const std::string& LastNotes() const { return m_lastNotes; }

    // The hub's view of the document.
    bool HasFont() const override { return m_font != nullptr; }
    intptr_t FontHandle() const override { return reinterpret_cast<intptr_t>(m_font.get()); }
    void InvalidateGlyphImage(int32_t index) override;
    void SetModifiedFlag() override { m_modified = true; }
    // The file's name, or the title of a font not saved yet.
    std::string TitleName() const override { return m_title; }
    bool HasChanges() const override { return m_modified; }

    // The font's view of the document: the main frame's windows (none
    // without a frame).
    IFontChartWindow* FontChart() const override;
    CMessageTarget* GlyphTarget() const override;
    CMessageTarget* MetricsTarget() const override;
    int32_t GetEditedGlyphIndex() const override;
    void EditGlyph(int32_t glyphIndex, bool activate) override;
    void ClearEditedGlyph() override;

private:
    ProgressCallback* Progress();
    // Reads the file into a new font; null on failure (status says why, and
    // IsCancelled() when the user stopped it).
    std::unique_ptr<CDocumentFont> ReadFont(const std::string& path, FontFileType type, bool& converted,
                                            IoStatus& status);
    // notes receives what was left out of a written file.
    bool WriteFont(const std::string& path, FontFileType type, IoStatus& status, std::string& companion,
                   std::vector<std::string>& notes);
    // Whether the metrics files a Type 1 save writes beside the path may
    // replace those already there (the user is asked once per path).
    bool MayReplaceCompanions(const std::string& path);
    void ShowFailure(uint32_t textId, const std::string& path, const IoStatus& status);
    // Tells the user what the opened font lost: a font without outlines in
    // a message box, other losses on the status bar.
    void ShowOpenNotice(const std::string& path);
    void ShowNotes(uint32_t textId, const std::string& path, const std::vector<std::string>& notes);

    std::unique_ptr<CDocumentFont> m_font;
    bool m_converted = false;
    bool m_imported = false;
    std::string m_companionsAllowed;
    bool m_modified = false;
    std::string m_path;
    std::string m_title;
    std::string m_lastFailure;
    std::string m_lastNotes;
    std::vector<std::string> m_openNotes;
    IoStatus m_metricsFailure;
    TrueTypeImportReport m_importReport;
    std::string m_openNotice;
    CMainFrame* m_frame = nullptr;
    SaveNamePrompt m_prompt;
    std::function<void(const std::string&)> m_pathListener;
    ProgressCallback* m_progressOverride = nullptr;
    std::unique_ptr<MainFrameProgressCallback> m_frameProgress;
};

// The program's one document, or null.
CFontDocument* ActiveDocument();

// Derives the TrueType vertical values of a font read from Type 1 from
// master 0's ascender and descender.
void DeriveTrueTypeVerticalMetrics(CFontObject& font);

}  // namespace morvane
