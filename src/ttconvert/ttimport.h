#pragma once
// CTrueTypeImporter: one TrueType file into the font model. The whole file
// is read into a TTF (glyph data loaded on demand), then a new font is
// filled with the names, version, dates, vertical metrics, weight and width,
// the encoding, every glyph with its advance, outline (quadratic contours
// turned into cubic curves on request), components and kerning, and, on
// request, the TrueType data the export writes back (font program,
// pre-program, control values, maxp limits, gasp ranges, head values, hdmx
// sizes and per-glyph instructions).
//
// The font is built apart and handed to the caller only when the import
// succeeded: a damaged file or a cancel leaves the caller's font as it was.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/progress.h"
#include "base/status.h"
#include "geometry/autohint.h"

namespace morvane {

class CFontObject;
class TTF;

// Import flags.
enum : uint32_t {
    // Keep the TrueType data for re-export (CTrueTypeParams, a CGlyphTTData
    // per glyph, the hdmx widths).
    TTIMPORT_KEEP_TT_DATA = 0x0001,
    // Quadratic contours become cubic curves; without it the quadratic
    // points go into the outline as they are.
    TTIMPORT_CUBIC = 0x0002,
    // Every contour runs the other way round (same start point).
    TTIMPORT_REVERSE = 0x0004,
    // The font gets 1000 units per em (outlines and metrics rescaled).
    TTIMPORT_1000_UNITS = 0x0008,
    // Composites always become simple outlines.
    TTIMPORT_FLATTEN = 0x0010,
    // Autohint every glyph with nodes, then measure the vertical metrics of
    // all scripts and choose the standard stems.
    TTIMPORT_AUTOHINT = 0x0020,
    // Refuse a font of more than 1000 glyph records before reading it all.
    TTIMPORT_LIMIT_GLYPHS = 0x1000,
    // Record every encoded glyph name with its code in g_GlyphNameTable.
    TTIMPORT_REGISTER_NAMES = 0x8000,
    // What the document passes when it opens a .ttf file.
    TTIMPORT_DOCUMENT = 0x002F,
};

// Results of Import.
enum : int32_t {
    TTIMPORT_OK = 0,
    // The file did not open or read, has no head table, or holds a glyph or
    // table that cannot be read.
    TTIMPORT_FAILED = 1,
    // Cancelled through the progress callback before a font was built.
    TTIMPORT_CANCELLED = 2,
    // More than kImportGlyphLimit glyph records with TTIMPORT_LIMIT_GLYPHS;
    // nothing beyond the main tables was read.
    TTIMPORT_TOO_MANY_GLYPHS = 3,
};

// The most glyph records TTIMPORT_LIMIT_GLYPHS lets through.
constexpr int32_t kImportGlyphLimit = 1000;

class CTrueTypeImporter {
public:
    // Reads the file at path (of any length); a file that cannot be read
    // makes every Import fail with TTIMPORT_FAILED.
    explicit CTrueTypeImporter(const std::string& path);
    // Takes the bytes of a font file; name is used in messages only.
    CTrueTypeImporter(std::vector<uint8_t> bytes, std::string name);
    ~CTrueTypeImporter();
    CTrueTypeImporter(const CTrueTypeImporter&) = delete;
    CTrueTypeImporter& operator=(const CTrueTypeImporter&) = delete;

    // Builds a new font from the file (TTIMPORT_... flags) and, on success,
    // puts it into font in place of the font held there (if any). On any
    // other result font is left as it was. Progress: the range 0 to the glyph
    // count, then every fifth glyph index; a non-zero answer cancels.
    int32_t Import(std::unique_ptr<CFontObject>& font, ProgressCallback* progress, uint32_t flags);
    // Frees the TTF and the file's bytes.
    void Close();

    // Why the last Import failed or stopped (success otherwise).
    const IoStatus& Status() const { return status_; }
    // The tables of the file that the font model cannot carry, by tag, in
    // file order: the OpenType layout tables and every other table outside
    // the registry, and the registry's tables that the import does not take
    // (embedded bitmaps, PCLT, VDMX); then the character map subtables it
    // does not take, described as "cmap (0,5) format 14".
    const std::vector<std::string>& UncarriedTables() const { return uncarried_; }
    // How many characters beyond U+FFFF the file maps: the font model's codes
    // are 16-bit, so none of them is carried.
    uint32_t UncarriedMappings() const { return uncarriedMappings_; }
    // Whether any glyph of the last import has an outline (a font of
    // embedded bitmaps only has none).
    bool HasOutlines() const { return hasOutlines_; }
    // The tables of embedded bitmaps the last file read holds (EBDT, EBLC,
    // CBDT, CBLC, sbix, bdat, bloc): the font model has no place for them.
    const std::vector<std::string>& BitmapTables() const { return bitmapTables_; }

    // The font the import builds (a CDocumentFont for the document); a plain
    // CFontObject with an encoding vector when none is set.
    void SetFontFactory(std::function<std::unique_ptr<CFontObject>()> factory) { factory_ = std::move(factory); }
    // The autohinter's thresholds (TTIMPORT_AUTOHINT); the defaults unless set.
    void SetAutohintSettings(const AutohintSettings& settings) { autohint_ = settings; }

    // The glyphs are converted (outlines, autohinting, smooth nodes) on
    // count threads; 0, the default, takes one per processor up to
    // kMaxImportWorkers, and one for a small font. With one, the calling
    // thread converts them itself. Any count gives the same font.
    void SetWorkerCount(int32_t count) { workerCount_ = count; }

    // The TTF read by the last Import (null before it and after Close).
    const TTF* Font() const { return ttf_.get(); }

private:
    bool ReadFile(uint32_t flags);
    void ImportNames(CFontObject& font);
    void ImportMetrics(CFontObject& font);
    void KeepTrueTypeParams(CFontObject& font);
    void KeepHdmxWidths(CFontObject& font);
    void ImportEncoding(CFontObject& font, uint32_t flags);
    void ImportKerning(CFontObject& font);
    int32_t Scaled(int32_t v) const;
    int32_t Fail(IoOutcome outcome, int32_t code, std::string reason, std::string where = {});

    std::string name_;
    std::vector<uint8_t> bytes_;
    bool opened_ = false;
    IoStatus status_;
    std::unique_ptr<TTF> ttf_;
    double scale_ = 1.0;
    bool macCmap_ = false;
    std::vector<std::string> uncarried_;
    uint32_t uncarriedMappings_ = 0;
    bool hasOutlines_ = false;
    std::vector<std::string> bitmapTables_;
    std::function<std::unique_ptr<CFontObject>()> factory_;
    AutohintSettings autohint_;
    int32_t workerCount_ = 0;
};

// The most threads an import converts glyphs on.
constexpr int32_t kMaxImportWorkers = 8;

// The position 0..255 of a Unicode value in the Windows 1252 code page,
// -1 when it has none (first match).
int AnsiCodeOfUnicode(uint16_t code);

// A 16-bit text in the Windows 1252 code page: characters it lacks (a
// surrogate pair counts as one) become '?'.
std::string Utf16ToAnsi(const std::u16string& text);

}  // namespace morvane
