/*
 * Moves a font between a file on disk and the windows that show it. Opening picks the type from
 * the file's content, reads into a fresh font and swaps it in only when the read succeeded, so a
 * failed open leaves the held font in place. Saving picks the type from the path, completes the
 * font, then writes it. Readers and writers report through an IoStatus and lists of notes, and
 * their messages wait until the wait cursor is gone. The path and the converted and imported flags
 * together decide whether a plain Save has to ask for a name.
 */
#include "app/document.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

#include <QGuiApplication>

#include "app/appprofile.h"
#include "app/mainframe.h"
#include "shell/messages.h"
#include "app/msgbox.h"
#include "app/progress.h"
#include "app/strings.h"
#include "app/truetyperoad.h"
#include "geometry/outputprep.h"
#include "metrics/metricsfiles.h"
#include "model/errors.h"
#include "model/glyphnames.h"
#include "model/profile.h"
#include "model/rounding.h"
#include "native/docreader.h"
#include "native/docwriter.h"
#include "render/glyphpainter.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"

namespace morvane {

namespace {

// Set by the first document constructed and cleared by that same one; a further document leaves it
// alone.
CFontDocument* g_document = nullptr;

// A profile value of section "Options" that defaults to 1.
bool OptionSet(const char* key)
{
    // Without a profile the option counts as set, and so does any value other than 0.
    IProfile* profile = AppProfile();
    return profile == nullptr || profile->GetInt("Options", key, 1) != 0;
}

// The wait cursor and the status bar's progress mode while a font is read
// or written.
class CBusyFrame {
public:
    // With a null frame nothing is shown and End() has nothing to undo.
    CBusyFrame(CMainFrame* frame, int32_t textId) : m_frame(frame)
    {
        if (m_frame == nullptr)
            return;
        // Qt keeps override cursors on a stack, so this needs exactly one matching restore.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_frame->StatusBar().SetProgressById(1, true, textId);
        m_frame->StatusBar().Meter().SetPos(0);
    }
    ~CBusyFrame() { End(); }
    // Called early where a message box follows, and again by the destructor. Clearing m_frame
    // makes the second call do nothing, so the cursor is restored once.
    void End()
    {
        if (m_frame == nullptr)
            return;
        m_frame->StatusBar().SetProgressById(0, false, -1);
        QGuiApplication::restoreOverrideCursor();
        m_frame = nullptr;
    }

private:
    CMainFrame* m_frame;
};

// "/fonts/a.pfb" gives "a.pfb". A path that ends in a separator has no file name part and comes
// back whole, so the title is not left blank.
std::string FileNameOf(const std::string& path)
{
    std::filesystem::path p(path);
    std::string name = p.filename().string();
    return name.empty() ? path : name;
}

}  // namespace

FontFileType FontFileTypeOfPath(std::string_view path)
{
    // The dot is searched in the whole path: "dir.ttf/readme" yields the extension "ttf/readme",
    // which matches no type and ends as Unknown.
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return FontFileType::Unknown;
    std::string ext(path.substr(dot + 1));
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can have with non-ASCII text.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "gsd")
        return FontFileType::Native;
    if (ext == "pfb")
        return FontFileType::Type1Binary;
    if (ext == "pfa")
        return FontFileType::Type1Text;
    if (ext == "ttf")
        return FontFileType::TrueType;
    return FontFileType::Unknown;
}

FontFileType FontFileTypeOfContent(std::string_view first)
{
    // substr stops at the end of the text, so a file shorter than a signature compares unequal
    // instead of being read past its end.
    auto startsWith = [&](std::string_view head) { return first.substr(0, head.size()) == head; };
    if (startsWith(std::string_view("\x1AWTV10\x03", 7)))
        return FontFileType::Native;
    if (startsWith("\x80\x01"))
        return FontFileType::Type1Binary;
    if (startsWith("%!PS-AdobeFont") || startsWith("%!FontType1"))
        return FontFileType::Type1Text;
    // The length is given because the signature starts with a zero byte; taken as a C string it
    // would be empty and match every file.
    if (startsWith(std::string_view("\0\x01\0\0", 4)) || startsWith("true"))
        return FontFileType::TrueType;
    return FontFileType::Unknown;
}

FontFileType FontFileTypeToOpen(const std::string& path)
{
    // Only a regular file is read here: a FIFO or a device would block, and
    // a folder has nothing to show; the reader of the extension's type
    // names those.
    std::error_code error;
    // The error_code overload returns false for a missing or unreachable path instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return FontFileTypeOfPath(path);
    std::ifstream in(path, std::ios::binary);
    char first[16] = {};
    in.read(first, sizeof first);
    // A file shorter than 16 bytes sets fail and eof together and still counts as read, with
    // gcount() telling how much came. A file that could not be opened sets fail without eof and
    // goes by its extension.
    if (in.bad() || (in.fail() && !in.eof()))
        return FontFileTypeOfPath(path);
    return FontFileTypeOfContent(std::string_view(first, static_cast<size_t>(in.gcount())));
}

void DeriveTrueTypeVerticalMetrics(CFontObject& font)
{
    const int32_t a = font.masterParams.masters[0].ascender;
    const int32_t d = font.masterParams.masters[0].descender;
    CTrueTypeParams& tt = font.ttParams;
    tt.typoAscender = a;
    tt.typoDescender = d;
    // With ascender 800 and descender -200 the span is 1000 and the gap 75.
    tt.typoLineGap = RoundHalfDown(0.075 * (static_cast<double>(a) - d));
    // Works from the ascender and descender already in ttParams, not from a and d, so those must
    // be filled in before this function is called.
    tt.lineGap = static_cast<uint16_t>(RoundHalfDown(0.038 * (static_cast<double>(tt.ascender) + tt.descender)));
}

// --- CFontDocument ------------------------------------------------------------------

CFontDocument* ActiveDocument() { return g_document; }

CFontDocument::CFontDocument()
{
    if (g_document == nullptr) {
        g_document = this;
        SetActiveFontHost(this);
    }
}

CFontDocument::~CFontDocument()
{
    // The contents go while this is still the active font host, because the windows read the font
    // as they close. A frame that is set must therefore still be alive here.
    DeleteContents();
    if (g_document == this) {
        g_document = nullptr;
        SetActiveFontHost(nullptr);
    }
}

IFontChartWindow* CFontDocument::FontChart() const { return m_frame != nullptr ? m_frame->FontChart() : nullptr; }

CMessageTarget* CFontDocument::GlyphTarget() const { return m_frame != nullptr ? m_frame->GlyphTarget() : nullptr; }

CMessageTarget* CFontDocument::MetricsTarget() const
{
    return m_frame != nullptr ? m_frame->MetricsTarget() : nullptr;
}

// -1 stands for no edited glyph, the answer also given without a frame.
int32_t CFontDocument::GetEditedGlyphIndex() const { return m_frame != nullptr ? m_frame->GetEditedGlyphIndex() : -1; }

void CFontDocument::EditGlyph(int32_t glyphIndex, bool activate)
{
    if (m_frame != nullptr)
        m_frame->EditGlyph(glyphIndex, activate);
}

void CFontDocument::ClearEditedGlyph()
{
    if (m_frame != nullptr)
        m_frame->ClearEditedGlyph();
}

// The title follows the path. OnOpenDocument does not come through here, while a save that
// replaces the path does.
void CFontDocument::SetPathName(const std::string& path, bool addToRecent)
{
    m_path = path;
    m_title = FileNameOf(path);
    if (addToRecent && m_pathListener)
        m_pathListener(path);
}

// Path, title and flags stay as they are; the callers set the ones they need changed.
void CFontDocument::DeleteContents()
{
    // The windows let go of the font first: what they do on closing it
    // (the glyph window's last redraw, the properties window's pages) still
    // reads it.
    if (m_font && m_frame != nullptr)
        m_frame->ReleaseFontInWindows();
    m_font.reset();
}

bool CFontDocument::OnNewDocument()
{
    DeleteContents();
    // An empty path makes DoFileSave ask for a name.
    m_path.clear();
    m_modified = false;
    auto font = std::make_unique<CDocumentFont>(1);
    font->SetHost(this);
    font->RebuildSlots();
    m_font = std::move(font);
    return true;
}

// The override wins even without a frame. The frame's own callback is made on first need and then
// kept, and null means work without progress.
ProgressCallback* CFontDocument::Progress()
{
    if (m_progressOverride != nullptr)
        return m_progressOverride;
    if (m_frame == nullptr)
        return nullptr;
    if (!m_frameProgress)
        m_frameProgress = std::make_unique<MainFrameProgressCallback>(*m_frame);
    return m_frameProgress.get();
}

namespace {

// A file that asks a reader or writer for more memory than there is fails
// as any bad file does, with a reason, instead of ending the program.
template <typename Work>
auto WithinMemory(IoStatus& status, Work&& work) -> decltype(work())
{
    // The three memory failures leave their handlers and continue at the status below the try
    // block; other exceptions pass through to the caller.
    try {
        return work();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (const GeomError& e) {
        if (e.Code() != GEOM_ERR_NO_MEMORY && e.Code() != GEOM_ERR_ARRAY_TOO_BIG && e.Code() != ERR_BITMAP_NO_MEMORY)
            throw;
    }
    // Replaces whatever the work had put into status before it ran out of memory.
    status = IoStatus::Failure(IoOutcome::NoMemory, "there is not enough memory for it");
    // An empty value of the work's own type: a null font for ReadFont, false for WriteFont.
    return {};
}

}  // namespace

// Besides the font this fills m_openNotes, m_importReport and m_metricsFailure with what went
// wrong without stopping the read. OnOpenDocument clears them beforehand and shows them
// afterwards.
std::unique_ptr<CDocumentFont> CFontDocument::ReadFont(const std::string& path, FontFileType type, bool& converted,
                                                       IoStatus& status)
{
    auto font = std::make_unique<CDocumentFont>(1);
    switch (type) {
    case FontFileType::Native: {
        CFontDocReader reader(path);
        // Failure shows in two places: here for what went wrong on constructing the reader, and
        // below as a 0 from Read.
        if (reader.Failed()) {
            status = reader.Status();
            return nullptr;
        }
        std::unique_ptr<CFontObject> second;
        if (reader.Read(*font, second, 0) == 0) {
            status = reader.Status();
            return nullptr;
        }
        return font;
    }
    case FontFileType::TrueType:
        // The importer is handed an empty pointer to fill, so the font made above is dropped
        // first.
        font.reset();
        status = ImportTrueTypeFont(path, font, Progress(), &m_importReport);
        // The move has to be written out: a conditional expression does not move a local by
        // itself, and a unique_ptr cannot be copied. On failure anything the importer left in font
        // is destroyed on return.
        return status.Ok() ? std::move(font) : nullptr;
    case FontFileType::Type1Binary:
    case FontFileType::Type1Text: {
        CType1Reader reader;
        status = reader.Open(path);
        if (!status.Ok())
            return nullptr;
        if (reader.ReadFont(*font, Progress()) == 0) {
            status = reader.Failure();
            return nullptr;
        }
        // Glyphs that could not be read do not fail the open; they become a note.
        if (!reader.FailedGlyphs().empty())
            m_openNotes.push_back(reader.FailedGlyphsMessage());
        for (const std::string& value : reader.UnkeptValues())
            m_openNotes.push_back("the Private value " + value + " is not kept and will not be saved");
        // A font with several masters is replaced by a single instance at its default weights, and
        // converted tells the caller to say so.
        if (font->MasterCount() >= 2) {
            converted = true;
            std::unique_ptr<CFontObject> instance = std::make_unique<CDocumentFont>(1);
            font->CreateInstance(instance, font->fontInfo.defaultWeights, 1);
            // The instance must be complete before this line, as reset destroys the masters it was
            // made from. The cast relies on instance still holding the CDocumentFont created
            // above.
            font.reset(static_cast<CDocumentFont*>(instance.release()));
        }
        std::vector<IoStatus> skipped;
        // Runs after the instance is made, so the metrics reach the font that is kept and not the
        // discarded masters.
        const IoStatus metrics = ImportMetricsFiles(*font, path.c_str(), 0, &skipped);
        for (const IoStatus& s : skipped)
            m_openNotes.push_back(s.Message());
        // A file that is not there (-1) is no failure.
        if (!metrics.Ok() && metrics.code > 0)
            m_metricsFailure = metrics;
        // Comes after the metrics import, so it sees the values as that import left them.
        DeriveTrueTypeVerticalMetrics(*font);
        return font;
    }
    case FontFileType::Unknown:
        break;
    }
    return nullptr;
}

// Two notes "a" and "b" become "a;" and "b" on separate lines. The text is kept in m_lastNotes as
// well as shown.
void CFontDocument::ShowNotes(uint32_t textId, const std::string& path, const std::vector<std::string>& notes)
{
    std::string text;
    for (const std::string& note : notes)
        text += (text.empty() ? "" : ";\n") + note;
    m_lastNotes = ReplaceArg(ReplaceArg(LoadString(textId), "%1", path), "%2", text);
    MsgBoxCaptionId(m_frame, m_lastNotes, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
}

// Also used for metrics files that failed beside a font that was read or written, so m_lastFailure
// can be filled although the open or save returned true.
void CFontDocument::ShowFailure(uint32_t textId, const std::string& path, const IoStatus& status)
{
    std::string reason = status.Message();
    if (reason.empty())
        reason = "the file could not be read";
    m_lastFailure = ReplaceArg(ReplaceArg(LoadString(textId), "%1", path), "%2", reason);
    MsgBoxCaptionId(m_frame, m_lastFailure, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
}

// Called after every successful open. Only a TrueType import fills the report; for the other types
// it is still the blank one set at the start of the open.
void CFontDocument::ShowOpenNotice(const std::string& path)
{
    m_openNotice = UncarriedNotice(path, m_importReport);
    if (m_openNotice.empty())
        return;
    if (NoticeNeedsAttention(m_importReport))
        MsgBoxCaptionId(m_frame, m_openNotice, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
    else if (m_frame)
        m_frame->StatusBar().SetPaneText(0, m_openNotice);
}

bool CFontDocument::OnOpenDocument(const std::string& path)
{
    const FontFileType type = FontFileTypeToOpen(path);
    // Results of the previous open or save are cleared first, so what is found here afterwards
    // belongs to this call.
    m_lastFailure.clear();
    m_lastNotes.clear();
    m_openNotes.clear();
    m_metricsFailure = IoStatus::Success();
    m_importReport = TrueTypeImportReport();
    m_openNotice.clear();
    CBusyFrame busy(m_frame, IDS_READING_FONT);
    const bool wasConverted = m_converted;
    m_converted = false;
    bool converted = false;
    IoStatus status;
    std::unique_ptr<CDocumentFont> font;
    // An Unknown type skips reading, leaving font null and status untouched; the failure branch
    // below tests the type before it looks at status.
    if (type != FontFileType::Unknown)
        font = WithinMemory(status, [&] { return ReadFont(path, type, converted, status); });
    // Ended before any message box, so the user does not answer under a wait cursor.
    busy.End();

    if (font) {
        AssignString(font->documentPath, path.c_str());
        font->RebuildSlots();
        font->SetHost(this);
        // The old font is let go only now, with its successor read and prepared.
        DeleteContents();
        m_font = std::move(font);
        m_converted = converted;
        m_imported = type != FontFileType::Native;
        // Leave to overwrite metrics files was given for the previous font and does not carry
        // over.
        m_companionsAllowed.clear();
        // The windows take the new font before the messages appear, since the old one they showed
        // is gone.
        RefreshWindows();
        if (m_converted)
            MsgBoxIds(m_frame, IDS_MM_CONVERTED, IDS_PROGRAM, MB_ICONEXCLAMATION);
        if (!m_metricsFailure.Ok())
            ShowFailure(IDS_CANNOT_READ_METRICS, path, m_metricsFailure);
        ShowOpenNotice(path);
        if (!m_openNotes.empty())
            ShowNotes(IDS_OPENED_WITH_NOTES, path, m_openNotes);
        return true;
    }
    // The previous font is still held, so its flag comes back.
    m_converted = wasConverted;
    if (type == FontFileType::Unknown) {
        m_lastFailure = ReplaceArg(LoadString(IDS_NOT_A_FONT_FILE), "%1", path);
        MsgBoxCaptionId(m_frame, m_lastFailure, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
    } else if (!status.IsCancelled()) {
        // A cancelled read stays silent, as the user already knows.
        ShowFailure(IDS_CANNOT_OPEN, path, status);
    }
    return false;
}

bool CFontDocument::WriteFont(const std::string& path, FontFileType type, IoStatus& status, std::string& companion,
                              std::vector<std::string>& notes)
{
    // The caller must have checked that a font is held.
    CDocumentFont& font = *m_font;
    switch (type) {
    case FontFileType::Native: {
        CFontDocWriter writer(path);
        if (writer.Failed()) {
            status = writer.Status();
            return false;
        }
        if (writer.Write(font, nullptr, Progress()) == 0) {
            status = writer.Status();
            return false;
        }
        return true;
    }
    case FontFileType::Type1Binary:
    case FontFileType::Type1Text: {
        CType1Writer writer(path, type == FontFileType::Type1Text);
        if (writer.WriteFont(font, Progress()) == 0) {
            status = writer.Failure();
            return false;
        }
        // Glyphs written empty do not fail the save; the caller shows the warning as a note.
        if (!writer.FailedGlyphsWrittenEmpty().empty())
            notes.push_back(writer.WrittenEmptyWarning());
        // A refusal protects the metrics files only. The font itself is already written, so the
        // save still succeeds.
        if (!MayReplaceCompanions(path))
            return true;
        const IoStatus metrics = ExportMetricsFiles(font, path.c_str(), METRICS_EXPORT_AFM, 0);
        // As on reading, -1 is not reported. Any other failure goes into companion and the result
        // stays true.
        if (!metrics.Ok() && metrics.code != -1)
            companion = metrics.Message();
        return true;
    }
    case FontFileType::TrueType: {
        // Acts on the open font, not on a copy.
        if (OptionSet("CreateUnexistingCharacters"))
            PrepareForOutput(font, OUTPUT_TRUETYPE_ORDER);
        status = ExportTrueTypeFont(path, font, Progress());
        return status.Ok();
    }
    case FontFileType::Unknown:
        break;
    }
    return false;
}

bool CFontDocument::MayReplaceCompanions(const std::string& path)
{
    // One path is remembered at a time, and only a permission: after a refusal the next save asks
    // again.
    if (path == m_companionsAllowed)
        return true;
    // The files a Type 1 save writes beside the font: the AFM and the INF.
    const std::filesystem::path font(path);
    std::string existing;
    for (const char* extension : {".afm", ".inf"}) {
        // stem() drops the last extension only, so "Demo.v2.pfb" is checked against "Demo.v2.afm"
        // and "Demo.v2.inf".
        const std::filesystem::path companion = font.parent_path() / (font.stem().string() + extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(companion, error))
            existing += "\n" + companion.string();
    }
    if (!existing.empty()) {
        std::string text = ReplaceArg(LoadString(IDS_REPLACE_METRICS), "%1", existing);
        if (MsgBoxCaptionId(m_frame, text, IDS_PROGRAM, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    // Also reached when no metrics files were there. The first save may create them, and the
    // second must not ask about files the program wrote itself.
    m_companionsAllowed = path;
    return true;
}

bool CFontDocument::OnSaveDocument(const std::string& path)
{
    const FontFileType type = FontFileTypeOfPath(path);
    m_lastFailure.clear();
    m_lastNotes.clear();
    std::error_code existsError;
    // Asked before writing, because the writer may create the file. It chooses between the
    // messages for a failed replacement and a failed new file.
    const bool hadFile = std::filesystem::exists(path, existsError);
    CBusyFrame busy(m_frame, IDS_SAVING_FONT);
    PrepareFontForSave();
    IoStatus status;
    std::string companion;
    std::vector<std::string> notes;
    bool ok = false;
    if (m_font && type != FontFileType::Unknown)
        ok = WithinMemory(status, [&] { return WriteFont(path, type, status, companion, notes); });
    // Done after a failed write too, since the preparation has already worked on the font.
    if (m_font)
        m_font->Broadcast(0, static_cast<uintptr_t>(-1), 1);
    busy.End();
    if (ok)
        m_modified = false;
    if (m_font)
        m_font->RefreshChart();
    // At most one message of this chain appears. A companion failure is reported only when the
    // font itself was written.
    if (type == FontFileType::Unknown)
        MsgBoxIds(m_frame, IDS_UNKNOWN_EXTENSION, IDS_PROGRAM, MB_ICONEXCLAMATION);
    else if (!ok && !status.IsCancelled())
        ShowFailure(hadFile ? IDS_CANNOT_REPLACE : IDS_CANNOT_SAVE, path, status);
    else if (ok && !companion.empty())
        ShowFailure(IDS_CANNOT_WRITE_METRICS, path, IoStatus::Failure(IoOutcome::CannotWrite, companion));
    if (ok && !notes.empty())
        ShowNotes(IDS_SAVED_WITH_NOTES, path, notes);
    return ok;
}

void CFontDocument::PrepareFontForSave()
{
    if (!m_font)
        return;
    int32_t space = -1, notdef = -1;
    // Presence is noted before the preparation so that glyphs it adds can be told from those
    // already there.
    const bool hadSpace = m_font->FindGlyphIndex("space", space) != 0;
    const bool hadNotdef = m_font->FindGlyphIndex(".notdef", notdef) != 0;
    // The two masks differ in bit 0x08 alone, which the option switches on.
    PrepareForOutput(*m_font, OptionSet("CreateUnexistingCharacters") ? 0x3B : 0x33);
    // Only a glyph that has just appeared needs its image dropped.
    if (!hadSpace && m_font->FindGlyphIndex("space", space) != 0)
        m_font->InvalidateGlyphImage(space);
    if (!hadNotdef && m_font->FindGlyphIndex(".notdef", notdef) != 0)
        m_font->InvalidateGlyphImage(notdef);
}

bool CFontDocument::SaveModified()
{
    if (!m_modified)
        return true;
    // The name in the question is the file's name, else the title, else the text for an untitled
    // document.
    std::string name = !m_path.empty() ? FileNameOf(m_path) : !m_title.empty() ? m_title : LoadString(IDS_UNTITLED_DOCUMENT);
    std::string text = ReplaceArg(LoadString(IDS_SAVE_CHANGES), "%1", name);
    int32_t answer = MsgBoxCaptionId(m_frame, text, IDS_PROGRAM, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL)
        return false;
    // A failed or cancelled save returns false, so the caller does not go on to discard the
    // changes. Answering No returns true with the document still marked modified.
    if (answer == IDYES)
        return DoFileSave();
    return true;
}

bool CFontDocument::DoFileSave()
{
    // In these cases the path either is empty or names a file that a plain Save must not overwrite
    // unasked.
    if (m_converted || m_imported || m_path.empty())
        return DoSave(nullptr, true);
    return DoSave(&m_path, true);
}

bool CFontDocument::DoSave(const std::string* path, bool replace)
{
    // A copy, because the prompt edits the name in place and path may point at m_path itself.
    std::string name = path != nullptr ? *path : m_path;
    if (path == nullptr) {
        if (name.empty())
            name = m_title;
        // Without a prompt there is no way to get a name, which counts as a cancel.
        if (!m_prompt || !m_prompt(name))
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    // Without replace the file is written but path, title and the imported flag stay.
    if (replace) {
        SetPathName(name);
        // The user chose this name: Save writes to it from now on.
        m_imported = false;
    }
    return true;
}

void CFontDocument::RefreshWindows()
{
    if (m_frame == nullptr)
        return;
    // The windows get a plain pointer, which is why DeleteContents makes them release it before
    // the font is destroyed.
    m_frame->SetFontToWindows(m_font.get());
    m_frame->ShowFontChart();
}

void CFontDocument::InvalidateGlyphImage(int32_t index)
{
    if (m_font)
        m_font->InvalidateGlyphImage(index);
}

}  // namespace morvane
