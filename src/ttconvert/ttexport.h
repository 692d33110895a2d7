#pragma once
// CTrueTypeExporter: writes the font model as one TrueType file. It builds
// the file's tables in memory: the glyph order, one glyph record per glyph
// (quadratic contours or component references), glyph instructions made by
// the hint engine and compiler or kept from an import, the font program,
// pre-program and control values, and the font-wide tables (names, post,
// head, OS/2, hhea, gasp, cmap, kern, hdmx and LTSH). The file is saved
// through the safe-save path: a failure or a cancel leaves the previous file
// as it was.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/progress.h"
#include "base/status.h"

namespace morvane {

class CFontObject;
class CGlyph;
class CHintCompiler;
class CHintEngine;
struct CProgramOptions;
class TTF;
class TTGLYPH;
class TTcmapSubtable;
struct CGlyphTTData;

// Export flags.
enum : uint32_t {
    TTE_CODE_ORDER = 0x0002,       // glyph order and cmap by the glyphs' Unicode codes
    TTE_NO_CODE_PAGES = 0x0008,    // OS/2 code-page ranges written as 0
    TTE_NO_PRIVATE_USE = 0x0010,   // codes 0xE000-0xEFFF kept out of the Unicode cmap
    TTE_HINT = 0x0100,             // instructions may be generated or kept
    TTE_KEEP = 0x0200,             // reuse the TrueType data kept by an import
    TTE_STORED = 0x0400,           // compile a glyph's stored hint program
    TTE_AUTOHINT = 0x0800,         // hint the other glyphs with the TrueType autohinter
    TTE_PLAIN = 0x1000,            // the glyphs in the font's order after a made-up .notdef; no kerning
};

// Results of Export.
enum : int32_t {
    TTE_OK = 0,
    TTE_NOT_WRITTEN = 1,  // the file could not be made or written (Status() says why)
    TTE_CANCELLED = 2,
};

// The export flags the options ask for: TTEHint, TTEKeep, TTEVisual and
// TTEAutohint.
uint32_t TrueTypeExportFlags(const CProgramOptions& options);

// Turns the contours of a record made from an outline the TrueType way, each
// around its first point: an outer contour (inside an even number of others)
// clockwise, one inside it counter-clockwise; a contour without area as an
// outline drawn the PostScript way needs. Returns where each point went.
std::vector<int32_t> TurnContours(TTGLYPH& record);

// The hdmx device widths of the exported glyphs: one record per pixel size,
// one width per glyph position.
struct TTDeviceWidths {
    std::vector<uint8_t> sizes;
    std::vector<std::vector<uint8_t>> widths;  // [size][position]
};

class CTrueTypeExporter {
public:
    // The file the export will write; nothing is touched before Export.
    explicit CTrueTypeExporter(std::string path);
    ~CTrueTypeExporter();
    CTrueTypeExporter(const CTrueTypeExporter&) = delete;
    CTrueTypeExporter& operator=(const CTrueTypeExporter&) = delete;

    // Writes the font. codes (256 Unicode values, 0xFFFF none) replaces the
    // Unicode mapping of codes 0..255 under TTE_CODE_ORDER; glyphList (font
    // glyph indices) is the glyph order when given. Returns TTE_OK,
    // TTE_NOT_WRITTEN or TTE_CANCELLED; the file is replaced only on TTE_OK.
    int32_t Export(const CFontObject& font, ProgressCallback* progress, uint32_t flags,
                   const uint16_t* codes = nullptr, const std::vector<int32_t>* glyphList = nullptr);
    // The same into memory: out gets the file's bytes on TTE_OK.
    int32_t ExportToBytes(const CFontObject& font, ProgressCallback* progress, uint32_t flags,
                          std::vector<uint8_t>& out, const uint16_t* codes = nullptr,
                          const std::vector<int32_t>* glyphList = nullptr);

    // The last result and, on failure, why.
    int32_t Error() const { return error_; }
    const IoStatus& Status() const { return status_; }

    // A fixed time for the head dates (reproducible files).
    void SetFixedTime(int64_t time)
    {
        fixedTime_ = time;
        hasFixedTime_ = true;
    }

    // The glyph record of one glyph (an empty record for null), scaled by
    // the export's scale; components name glyph positions.
    std::unique_ptr<TTGLYPH> ConvertGlyph(double fontUnitsPerEm, TTF& ttf, const CGlyph* glyph,
                                          const CFontObject& font);
    // The kern table from the font's master 0 pairs between exported glyphs.
    void BuildKernTable(const CFontObject& font, TTF& ttf);

    // After an export: file units per font unit, the glyph order (file
    // position to font glyph index, -1 for the made-up .notdef) and the
    // device widths written (none when no hdmx table was made).
    double Scale() const { return scale_; }
    // Whether the font's kept programs gave way to new hinting of every
    // glyph, since a glyph's outline changed.
    bool HintedAnew() const { return rehinted_; }
    const std::vector<int32_t>& GlyphOrder() const { return order_; }
    const TTDeviceWidths& DeviceWidths() const { return deviceWidths_; }

private:
    struct Switches {
        bool hint = false;
        bool keep = false;
        bool stored = false;
        bool autohint = false;
    };

    int32_t Build(const CFontObject& font, ProgressCallback* progress, uint32_t flags, const uint16_t* codes,
                  const std::vector<int32_t>* glyphList, std::vector<uint8_t>& out);
    void BuildGlyphOrder(const CFontObject& font, const std::vector<int32_t>* glyphList);
    void ComputeSwitches(const CFontObject& font);
    // Position i's glyph: the font's, or the made-up .notdef.
    const CGlyph* GlyphOfPosition(const CFontObject& font, int32_t position) const;
    int32_t PositionOf(int32_t glyphIndex) const
    {
        return glyphIndex >= 0 && glyphIndex < static_cast<int32_t>(positions_.size())
                   ? positions_[static_cast<size_t>(glyphIndex)]
                   : -1;
    }
    // The glyph loop; false on cancel or failure (error_ and status_ set).
    bool ExportGlyphs(const CFontObject& font, TTF& ttf, ProgressCallback* progress);
    // A glyph's one-master working copy, decomposed where its components
    // cannot be written as components.
    // Null, with the reason in why, when its components would make more
    // nodes than nodesLeft (which the decomposition draws on) or cannot all
    // be resolved.
    std::unique_ptr<CGlyph> WorkingCopy(const CFontObject& font, const CGlyph& glyph, int64_t& nodesLeft,
                                        std::string& why) const;
    bool ComponentsWritable(const CFontObject& font, const CGlyph& glyph) const;
    // How deep the composite glyph of a font glyph index nests (1 for a
    // glyph written as outline), or kBadNesting for a cycle.
    int32_t NestingDepth(const CFontObject& font, int32_t glyph) const;
    void HintGlyph(const CFontObject& font, CGlyph& copy, TTGLYPH& record);
    // A glyph's advance width (axis 0) or height (1) in the file's units.
    uint16_t AdvanceOf(const CGlyph& glyph, int axis) const;
    // Whether the glyph's advance on the axis is still the one its kept
    // TrueType data was read with.
    bool KeptAdvanceHolds(const CGlyph& glyph, int axis) const;

    // ttexporttables.cpp
    bool BuildFontPrograms(const CFontObject& font, TTF& ttf);
    void BuildFontTables(const CFontObject& font, TTF& ttf, const uint16_t* codes);
    void BuildNames(const CFontObject& font, TTF& ttf);
    void BuildCharMap(const CFontObject& font, TTF& ttf, const uint16_t* codes);
    // Whether the kept records of a composite the import made simple still
    // name the glyphs they named (by index and name) and those are written.
    bool KeptComponentsResolve(const CFontObject& font, const CGlyphTTData& tt) const;
    // Whether the glyph goes back as kept points or kept component records
    // (under keep).
    bool HasKeptRecord(const CFontObject& font, const CGlyph& glyph) const;
    void MapOwnCodes(const CFontObject& font, TTcmapSubtable& win, int32_t count, bool noPrivate) const;
    void ComputeDeviceWidths(const CFontObject& font, TTF& ttf);

    bool Fail(IoOutcome outcome, int32_t code, std::string reason);
    // The export stopped by its progress callback: the one cancelled status.
    bool Cancel();

    std::string path_;
    int32_t error_ = TTE_OK;
    IoStatus status_;
    double scale_ = 1.0;
    uint32_t flags_ = 0;
    Switches on_;
    // Microsoft encoding of the Windows cmap and names: 0 symbol, 1 Unicode.
    uint16_t msEncoding_ = 1;
    bool symbol_ = false;
    // The style text of the name table (the width class is read from it).
    std::string style_;
    bool instructionsChangeAdvance_ = false;
    // The last ConvertGlyph made its record from the outline, each contour
    // turned around its first point.
    bool outlineTurned_ = false;
    // Where each point of that outline went in the record.
    std::vector<int32_t> pointMap_;
    // The file has the units per em of the import that kept the glyphs'
    // TrueType data, which was scaled by importScale_ into the font's units.
    bool keptUnits_ = false;
    // Keeping was asked for, but a glyph whose outline changed has the
    // whole font hinted anew.
    bool rehinted_ = false;
    double importScale_ = 1.0;
    std::vector<int32_t> order_;
    std::vector<int32_t> positions_;
    // NestingDepth by font glyph index: -1 not known yet, -2 being measured.
    mutable std::vector<int32_t> nesting_;
    std::unique_ptr<CGlyph> madeNotdef_;
    std::unique_ptr<CHintEngine> engine_;
    std::unique_ptr<CHintCompiler> compiler_;
    TTDeviceWidths deviceWidths_;
    int64_t fixedTime_ = 0;
    bool hasFixedTime_ = false;
};

}  // namespace morvane
