/*
 * Turns the bytes of a TrueType file into an editable font object. Import parses the file through
 * ReadFile, refuses it without usable head and glyf tables, then fills a new font in steps: names
 * and metrics, glyphs and their names, encoding, kerning and, on request, the kept TrueType data.
 * The steps lean on each other: scale_ must be set before a measure is converted, and glyphs must
 * be named before the encoding stores those names. The caller's target is replaced at the very
 * end, so a failed or cancelled import leaves it alone, with the outcome in status_.
 */
#include "ttconvert/ttimport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/safesave.h"
#include "geometry/outputprep.h"
#include "model/codepages.h"
#include "model/errors.h"
#include "model/font.h"
#include "model/fontutil.h"
#include "model/glyphnames.h"
#include "truetype/ttcmap.h"
#include "truetype/ttdevice.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttinstr.h"
#include "truetype/ttkern.h"
#include "truetype/ttmaxp.h"
#include "truetype/ttname.h"
#include "truetype/ttos2.h"
#include "truetype/ttpost.h"
#include "ttconvert/ttimportglyphs.h"

namespace morvane {

namespace {

constexpr const char* kUntitled = "UntitledTrueType";

// The Windows languages tried in turn for the family name.
constexpr uint16_t kNameLanguages[] = {0x0409, 0x0809, 0x0C09, 0x1009, 0x1409};

// Registry tables whose contents the font model has no place for.
constexpr int kUncarriedRegistryTables[] = {TT_EBDT, TT_EBLC, TT_EBSC, TT_PCLT, TT_VDMX, TT_bdat, TT_bloc};

// The first record of the platform, language (any for a negative one) and
// name ID whose text is not empty.
const TTNameRecord* FindName(const nameTABLE& table, int platform, int language, int nameId)
{
    for (int i = 0; i < table.RecordCount(); ++i) {
        const TTNameRecord* r = table.Record(i);
        if (r && r->platformID == platform && r->nameID == nameId && (language < 0 || r->languageID == language) &&
            !r->GetUnicode().empty())
            return r;
    }
    return nullptr;
}

// The reverse of the Windows 1252 map: a code page position by Unicode value
// (first match), -1 where none.
const std::vector<int16_t>& AnsiTable()
{
    // Built once and shared. Going from 255 down makes the lowest position win where several have
    // the same Unicode value, as the last write stays.
    static const std::vector<int16_t> table = [] {
        std::vector<int16_t> t(65536, -1);
        const CodePageMap* map = GetCodePageMap(kWindows1252CodePage);
        for (int c = 255; c >= 0; --c) t[map->unicode[c]] = static_cast<int16_t>(c);
        return t;
    }();
    return table;
}

// Progress that an import reports; a non-zero answer stops it.
bool Cancelled(int32_t answer) { return answer != 0; }

}  // namespace

int AnsiCodeOfUnicode(uint16_t code) { return AnsiTable()[code]; }

// Gives one byte for each character: what Windows 1252 lacks becomes a question mark, and a
// surrogate pair becomes one mark, not two. U+0000 is replaced as well, because ImportNames passes
// the result on as a C string, which a zero byte would cut short.
std::string Utf16ToAnsi(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back('?');
            ++i;
            continue;
        }
        const int c = u == 0 ? -1 : AnsiCodeOfUnicode(static_cast<uint16_t>(u));
        out.push_back(c < 0 ? '?' : static_cast<char>(c));
    }
    return out;
}

// A failed read leaves opened_ false and its reason in status_, which Import then keeps for the
// caller.
CTrueTypeImporter::CTrueTypeImporter(const std::string& path) : name_(path)
{
    status_ = ReadWholeFile(path, bytes_);
    opened_ = status_.Ok();
}

CTrueTypeImporter::CTrueTypeImporter(std::vector<uint8_t> bytes, std::string name)
    : name_(std::move(name)), bytes_(std::move(bytes)), opened_(true)
{
}

CTrueTypeImporter::~CTrueTypeImporter() = default;

// Frees the parsed font and the bytes; clear alone would keep the buffer's memory. An import after
// this fails, as opened_ is false.
void CTrueTypeImporter::Close()
{
    ttf_.reset();
    bytes_.clear();
    bytes_.shrink_to_fit();
    opened_ = false;
}

int32_t CTrueTypeImporter::Fail(IoOutcome outcome, int32_t code, std::string reason, std::string where)
{
    status_ = IoStatus::Failure(outcome, std::move(reason), -1, code);
    if (!where.empty()) status_.At(std::move(where));
    return code;
}

int32_t CTrueTypeImporter::Scaled(int32_t v) const { return ScaleUnits(v, scale_); }

// Parses bytes_ into ttf_. A font parsed before is used again, and a failure resets ttf_, so a
// later call starts over instead of meeting a half-read font.
bool CTrueTypeImporter::ReadFile(uint32_t flags)
{
    if (ttf_) return true;
    ttf_ = std::make_unique<TTF>(kTTModeOnDemand);
    // The main tables are read first just to learn the glyph count, so a font over the limit is
    // refused before the full read below. A count equal to the limit passes.
    if (flags & TTIMPORT_LIMIT_GLYPHS) {
        BeCursor c(bytes_);
        if (!ttf_->ReadMainTables(&c)) {
            status_ = ttf_->Status();
            ttf_.reset();
            return false;
        }
        const auto* maxp = ttf_->GetTableAs<maxpTABLE>(TT_maxp);
        const auto* glyf = ttf_->GetTableAs<glyfTABLE>(TT_glyf);
        if (glyf && glyf->GlyphCount() > kImportGlyphLimit) {
            Fail(IoOutcome::TooMany, TTIMPORT_TOO_MANY_GLYPHS,
                 "the font has " + std::to_string(glyf->GlyphCount()) + " glyphs, more than " +
                     std::to_string(kImportGlyphLimit));
            ttf_.reset();
            return false;
        }
        (void)maxp;
    }
    // The TTF keeps the bytes for the glyphs it loads on demand.
    const bool read = ttf_->ReadFromBytes(bytes_) != 0;
    bitmapTables_ = ttf_->BitmapTables();
    // A font of embedded bitmaps without outlines to read (no glyf table,
    // or an empty one whose loca does not cover the glyphs) is refused for
    // what it is.
    if (!bitmapTables_.empty() && (!read || !ttf_->GetTable(TT_glyf))) {
        std::string tags;
        for (const std::string& tag : bitmapTables_) tags += (tags.empty() ? "" : ", ") + tag;
        const std::string why = read ? "it has no glyf table" : ttf_->Status().Message();
        Fail(IoOutcome::Unsupported, TTIMPORT_FAILED,
             "the font holds embedded bitmaps (" + tags + "), which Morvane does not edit, and no outlines it can read: " +
                 why);
        ttf_.reset();
        return false;
    }
    if (!read) {
        status_ = ttf_->Status();
        ttf_.reset();
        return false;
    }
    return true;
}

int32_t CTrueTypeImporter::Import(std::unique_ptr<CFontObject>& target, ProgressCallback* progress, uint32_t flags)
{
    if (!opened_) {
        // A constructor that could not read the file has left its own reason, which must not be
        // overwritten; a status that is still good means Close was called.
        if (status_.Ok()) status_ = IoStatus::Failure(IoOutcome::CannotOpen, "the importer was closed");
        return TTIMPORT_FAILED;
    }
    // The same importer can import more than once, so what the last run gathered is cleared before
    // it is gathered again.
    status_ = IoStatus::Success();
    uncarried_.clear();
    uncarriedMappings_ = 0;
    hasOutlines_ = false;
    bitmapTables_.clear();
    macCmap_ = false;
    // Too many glyphs keeps its own code so that the caller can tell it apart; other read failures
    // are turned into TTIMPORT_FAILED, in status_ as well as in the return value.
    if (!ReadFile(flags))
        return status_.code == TTIMPORT_TOO_MANY_GLYPHS ? TTIMPORT_TOO_MANY_GLYPHS : (status_.code = TTIMPORT_FAILED);

    const auto* head = ttf_->GetTableAs<headTABLE>(TT_head);
    if (!head || head->State() != TT_SOURCE_IMPORTED)
        return Fail(IoOutcome::NotAFont, TTIMPORT_FAILED, "the font has no head table");
    // The computation of scale_ below divides by this value.
    if (head->unitsPerEm == 0)
        return Fail(IoOutcome::BadValue, TTIMPORT_FAILED, "the font's units per em is 0", "table 'head'");
    auto* glyf = ttf_->GetTableAs<glyfTABLE>(TT_glyf);
    if (!glyf || glyf->State() != TT_SOURCE_IMPORTED)
        return Fail(IoOutcome::Unsupported, TTIMPORT_FAILED, "the font has no glyf table (no TrueType outlines)");

    std::vector<std::string> unkeptSubtables;
    for (const std::string& tag : ttf_->DroppedTables())
        (tag.rfind("cmap ", 0) == 0 ? unkeptSubtables : uncarried_).push_back(tag);
    for (int index : kUncarriedRegistryTables)
        if (const TTF_TABLE* t = ttf_->GetTable(index)) uncarried_.emplace_back(t->GetName());
    if (const auto* cmap = ttf_->GetTableAs<cmapTABLE>(TT_cmap)) {
        for (int i = 0; i < cmap->SubtableCount(); ++i)
            if (cmap->Subtable(i)->format == 14) uncarried_.push_back("cmap " + cmap->Subtable(i)->Description());
        uncarriedMappings_ = std::max(cmap->SupplementaryMappings(), cmap->UnkeptMappings());
    }
    uncarried_.insert(uncarried_.end(), unkeptSubtables.begin(), unkeptSubtables.end());
    hasOutlines_ = false;
    for (int32_t i = 0; i < glyf->GlyphCount() && !hasOutlines_; ++i)
        hasOutlines_ = glyf->Glyph(i)->numberOfContours > 0;

    std::unique_ptr<CFontObject> font = factory_ ? factory_() : std::make_unique<CFontObject>(1);
    // A font from the factory may come without an encoding, and ImportEncoding dereferences it.
    if (!font->encoding) font->encoding = std::make_unique<CEncodingVector>();

    // Units per em.
    const uint16_t unitsPerEm = (flags & TTIMPORT_1000_UNITS) ? 1000 : head->unitsPerEm;
    font->fontInfo.unitsPerEm = unitsPerEm;
    // Imported at 1000 units, a 2048-unit font gets 0.48828125, so 1024 becomes 500; without that
    // flag the factor is 1.
    scale_ = static_cast<double>(unitsPerEm) / head->unitsPerEm;

    if (const auto* post = ttf_->GetTableAs<postTABLE>(TT_post); post && post->State() == TT_SOURCE_IMPORTED) {
        font->fontInfo.underlinePosition = Clamp16(Scaled(post->underlinePosition));
        font->fontInfo.underlineThickness = Clamp16(Scaled(post->underlineThickness));
        // The angle is a 16.16 number: -786432 becomes -12.0.
        font->fontInfo.italicAngle = post->ItalicAngle / 65536.0;
    }
    ImportNames(*font);
    if (const auto* os2 = ttf_->GetTableAs<OS2TABLE>(TT_OS2); os2 && os2->State() == TT_SOURCE_IMPORTED)
    {
        static_assert(sizeof os2->vendor == sizeof font->fontInfo.vendorCode);
        std::memcpy(font->fontInfo.vendorCode, os2->vendor, sizeof font->fontInfo.vendorCode);
    }
    // Has to come before ImportMetrics: it resets the TrueType parameters to their defaults, which
    // would wipe the OS/2 values that ImportMetrics stores in them.
    if (flags & TTIMPORT_KEEP_TT_DATA) KeepTrueTypeParams(*font);

    // Creation year and version.
    {
        const std::time_t created = static_cast<std::time_t>(HeadDateToTime(head->created));
        std::tm parts{};
        if (gmtime_r(&created, &parts)) font->fontInfo.creationYear = static_cast<uint16_t>(parts.tm_year + 1900);
        SetVersionFromFixed(font->fontInfo, head->fontRevision);
    }
    // Comes after the post table, because without OS/2 it supplies an italic angle only where the
    // font has none yet.
    ImportMetrics(*font);

    // Glyphs: glyph i of the file is glyph i of the font.
    const int32_t count = glyf->GlyphCount();
    if (Cancelled(ProgressRange(progress, 0, count))) {
        status_ = IoStatus::Cancelled(TTIMPORT_CANCELLED);
        return TTIMPORT_CANCELLED;
    }
    GlyphConversion conversion;
    conversion.flags = flags;
    conversion.scale = scale_;
    conversion.unitsPerEm = unitsPerEm;
    conversion.autohint = autohint_;
    std::vector<std::unique_ptr<CGlyph>> glyphs(static_cast<size_t>(count));
    if (const int32_t r = ConvertGlyphs(*glyf, conversion, GlyphWorkerCount(workerCount_, count), progress, glyphs, status_);
        r != TTIMPORT_OK)
        return r;
    // Names in glyph order: a generated name counts the glyphs before it. A
    // font whose post table names no glyphs (format 3.0, or none) has them
    // named from its character map.
    const auto* post = ttf_->GetTableAs<postTABLE>(TT_post);
    // Formats 1.0, 2.0 and 2.5 can name glyphs. GlyphNamesFromCmap is called in the other case
    // alone, so cmapNames may be indexed only when postNames is false.
    const bool postNames = post && post->State() == TT_SOURCE_IMPORTED &&
                           (post->FormatType == 0x00010000 || post->FormatType == 0x00020000 ||
                            post->FormatType == 0x00025000);
    const std::vector<std::string> cmapNames =
        postNames ? std::vector<std::string>() : GlyphNamesFromCmap(ttf_->GetTableAs<cmapTABLE>(TT_cmap), count);
    font->glyphs.Reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        const TTGLYPH* record = glyf->Glyph(i);
        std::unique_ptr<CGlyph>& glyph = glyphs[static_cast<size_t>(i)];
        // Indices 0 to 257 are the standard Macintosh glyph names; a record with neither these nor
        // a name of its own gets a generated one.
        const bool named = record->name.HasOwnName() || (record->name.Index() >= 0 && record->name.Index() <= 257);
        if (!postNames) {
            glyph->SetName(cmapNames[static_cast<size_t>(i)].c_str());
        } else if (named) {
            glyph->SetName(record->name.GetName());
        } else {
            char generated[kGeneratedNameSize];
            font->FormatGeneratedName(font->GlyphCount(), generated);
            glyph->SetName(generated);
        }
        // Stored within the loop, since the generated name of a later glyph is formed from the
        // font's glyph count.
        font->glyphs.Set(i, std::move(glyph));
    }
    // The kept records of composites made simple name their glyphs, which
    // the export checks before it writes them back.
    for (int32_t i = 0; i < count; ++i) {
        // A separate pass, because a component can refer to a glyph with a higher index, which had
        // no name yet in the loop above. Glyphs still composite, with a negative contour count,
        // are passed over.
        CGlyph* glyph = font->GlyphAt(i);
        if (!glyph || !glyph->TTData() || glyph->TTData()->contourCount < 0) continue;
        for (CKeptComponent& kept : glyph->EnsureTTData().components)
            if (const CGlyph* child = font->GlyphAt(kept.glyphIndex); child && child->Name()) kept.glyphName = child->Name();
    }

    ImportEncoding(*font, flags);
    // Measured once the glyphs carry their codes: the reference letters are
    // found by code first.
    MeasureVerticalMetrics(*font, 0, VMETRIC_X_HEIGHT | VMETRIC_CAP_HEIGHT);
    ImportKerning(*font);
    // Needs the glyphs in place and the sizes that KeepTrueTypeParams stored earlier.
    if (flags & TTIMPORT_KEEP_TT_DATA) KeepHdmxWidths(*font);
    if (flags & TTIMPORT_AUTOHINT) {
        MeasureVerticalMetricsAllScripts(*font, 0);
        ComputeStandardStems(*font, 0, 4, 4);
    }
    font->masterParams.masters[0].forceBold = (font->fontInfo.styleFlags & STYLE_BOLD) ? 1 : 0;
    if (font->fontInfo.charsetKind == 1)
        font->codePageIndex = GetSymbolCodePageIndex();
    else if (macCmap_)
        font->codePageIndex = GetMacRomanCodePageIndex();
    else
        font->codePageIndex = 0;

    target = std::move(font);
    return TTIMPORT_OK;
}

// Chooses one platform and language by the family name and takes the other names from the same
// pair, so that languages are not mixed. With no family name, family and font name become the
// untitled one and the other texts are left alone.
void CTrueTypeImporter::ImportNames(CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    const auto* names = ttf_->GetTableAs<nameTABLE>(TT_name);
    int platform = -1, language = -1;
    const TTNameRecord* family = nullptr;
    if (names) {
        // Windows comes before Macintosh, and the listed languages before others. The second round
        // leaves language at -1, so for such a font the other names are looked up in any language
        // as well.
        for (int p : {3, 1}) {
            for (uint16_t lang : kNameLanguages)
                if (!family && (family = FindName(*names, p, lang, 1))) {
                    platform = p;
                    language = lang;
                }
        }
        for (int p : {3, 1})
            if (!family && (family = FindName(*names, p, -1, 1))) platform = p;
    }
    if (!family) {
        AssignString(info.familyName, kUntitled);
        AssignString(info.fontName, kUntitled);
        info.menuName = info.familyName;
        return;
    }
    // The texts come from the 16-bit form of the record, whatever its
    // platform, so that a Macintosh text and a text with characters outside
    // the code page both arrive as Windows 1252.
    auto text = [&](int nameId) -> std::string {
        const TTNameRecord* r = FindName(*names, platform, language, nameId);
        return r ? Utf16ToAnsi(r->GetUnicode()) : std::string();
    };
    auto take = [&](OwnedString& field, int nameId) {
        const std::string t = text(nameId);
        AssignString(field, t.c_str());
    };
    take(info.familyName, 1);
    take(info.styleName, 2);
    take(info.copyright, 0);
    ExtractNoticeInfo(nullptr, info);
    take(info.ttUniqueIdRecord, 3);
    take(info.fullName, 4);
    take(info.ttVersionRecord, 5);
    std::string fontName = text(6);
    // A missing font name is composed from family and style with spaces and control characters
    // left out: My Font and Bold Italic give MyFont-BoldItalic.
    if (fontName.empty()) {
        std::string composed = info.familyName.Text();
        if (info.styleName) composed += std::string("-") + info.styleName.Text();
        for (char c : composed)
            if (static_cast<unsigned char>(c) > ' ') fontName.push_back(c);
    }
    AssignString(info.fontName, fontName.c_str());
    take(info.trademark, 7);
    take(info.designer, 9);
    take(info.notice, 10);
    take(info.vendorUrl, 11);
    take(info.designerUrl, 12);
    info.menuName = info.familyName;
}

// Copies the OS/2 measures to the kept parameters in the file's units and scales those of the
// master: in a 2048-unit font read at 1000 units, a typographic ascender of 1536 is kept as 1536
// and becomes 750 in the master. The exporter does its own scaling of the kept values. Without an
// imported OS/2 table, the style bits of head supply weight and slant.
void CTrueTypeImporter::ImportMetrics(CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    CTrueTypeParams& tt = font.ttParams;
    MasterParams& master = font.masterParams.masters[0];
    const auto* os2 = ttf_->GetTableAs<OS2TABLE>(TT_OS2);
    const auto* head = ttf_->GetTableAs<headTABLE>(TT_head);
    if (os2 && os2->State() == TT_SOURCE_IMPORTED) {
        tt.weightClass = os2->usWeightClass;
        tt.widthClass = os2->usWidthClass;
        tt.fsType = os2->fsType;
        info.styleFlags = os2->Selection;
        tt.selection = os2->Selection;
        master.ascender = Scaled(os2->sTypoAscender);
        master.descender = Scaled(os2->sTypoDescender);
        info.weightIndex = WeightIndexFromWeightClass(os2->usWeightClass);
        AssignString(info.weightWord, WeightName(info.weightIndex));
        AssignString(info.widthWord, WidthName(WidthIndexFromWidthClass(os2->usWidthClass)));
        tt.subscriptXSize = os2->ySubscriptXSize;
        tt.subscriptYSize = os2->ySubscriptYSize;
        tt.subscriptXOffset = os2->ySubscriptXOffset;
        tt.subscriptYOffset = os2->ySubscriptYOffset;
        tt.superscriptXSize = os2->ySuperscriptXSize;
        tt.superscriptYSize = os2->ySuperscriptYSize;
        tt.superscriptXOffset = os2->ySuperscriptXOffset;
        tt.superscriptYOffset = os2->ySuperscriptYOffset;
        tt.strikeoutSize = os2->yStrikeoutSize;
        tt.strikeoutPosition = os2->yStrikeoutPosition;
        tt.familyClass = os2->sFamilyClass;
        tt.typoAscender = os2->sTypoAscender;
        tt.typoDescender = os2->sTypoDescender;
        tt.typoLineGap = os2->sTypoLineGap;
        tt.ascender = os2->usWinAscent;
        tt.descender = os2->usWinDescent;
        std::copy(std::begin(os2->panose), std::end(os2->panose), tt.panose);
        std::copy(std::begin(os2->panose), std::end(os2->panose), info.panose);
        // PANOSE marks monospaced fonts in the fourth digit, as 9 for kinds 2 and 4 and as 3 for
        // kinds 3 and 5; with other kinds fixedPitch keeps its value.
        const int kind = os2->panose[0], proportion = os2->panose[3];
        if (kind == 2 || kind == 4)
            info.fixedPitch = proportion == 9 ? 1 : 0;
        else if (kind == 3 || kind == 5)
            info.fixedPitch = proportion == 3 ? 1 : 0;
        tt.codePageRange1 = static_cast<int32_t>(os2->codepagerange[0]);
        tt.codePageRange2 = static_cast<int32_t>(os2->codepagerange[1]);
    } else if (head) {
        if (head->macStyle & 1) {
            info.weightIndex = 13;
            AssignString(info.weightWord, "bold");
        }
        // A slant of -12 degrees is assumed only when the angle is still 0, so one stated in post
        // is not replaced.
        if ((head->macStyle & 2) && info.italicAngle == 0.0) info.italicAngle = -12.0;
    }
    if (const auto* hhea = ttf_->GetTableAs<hheaTABLE>(TT_hhea); hhea && hhea->State() == TT_SOURCE_IMPORTED)
        tt.lineGap = static_cast<uint16_t>(hhea->lineGap);
}

// Stores the programs, limits and header values that the exporter's keep mode reads back. Defaults
// are set first, so a value the file lacks is left at its default.
void CTrueTypeImporter::KeepTrueTypeParams(CFontObject& font)
{
    CTrueTypeParams& tt = font.ttParams;
    tt.FreeBuffers();
    tt.SetDefaults();
    auto bytesOf = [&](int index, std::vector<uint8_t>& into) {
        if (const TTF_TABLE* t = ttf_->GetTable(index); t && !t->Data().empty()) into = t->Data();
    };
    bytesOf(TT_cvt, tt.cvt);
    bytesOf(TT_fpgm, tt.fpgm);
    bytesOf(TT_prep, tt.prep);
    if (const auto* maxp = ttf_->GetTableAs<maxpTABLE>(TT_maxp); maxp && maxp->State() == TT_SOURCE_IMPORTED) {
        tt.maxZones = maxp->maxZones;
        tt.maxTwilightPoints = maxp->maxTwilightPoints;
        tt.maxStorage = maxp->maxStorage;
        tt.maxFunctionDefs = maxp->maxFunctionDefs;
        tt.maxInstructionDefs = maxp->maxInstructionDefs;
        tt.maxStackElements = maxp->maxStackElements;
    }
    if (const auto* gasp = ttf_->GetTableAs<gaspTABLE>(TT_gasp); gasp && gasp->State() == TT_SOURCE_IMPORTED) {
        tt.gaspRanges.clear();
        for (const GaspRange& r : gasp->ranges) tt.gaspRanges.push_back({r.rangeMaxPPEM, r.rangeGaspBehavior});
    }
    const auto* head = ttf_->GetTableAs<headTABLE>(TT_head);
    if (head) {
        tt.headFlags = static_cast<uint16_t>(tt.headFlags | head->flags);
        tt.unitsPerEm = head->unitsPerEm;
        tt.macStyle = head->macStyle;
        tt.lowestRecPpem = head->lowestRecPPEM;
        tt.fontDirectionHint = head->fontDirectionHint;
        // The 64-bit date is stored as two signed halves: 3600000000 becomes 0 and -694967296.
        // BuildFontTables puts them together through unsigned casts, so the bits survive.
        tt.createdFirst = static_cast<int32_t>(static_cast<uint64_t>(head->created) >> 32);
        tt.createdSecond = static_cast<int32_t>(static_cast<uint64_t>(head->created) & 0xFFFFFFFFu);
    }
    const auto* hdmx = ttf_->GetTableAs<hdmxTABLE>(TT_hdmx);
    if (hdmx && hdmx->NumRecords() > 0) {
        std::vector<uint8_t> sizes;
        for (const HdmxDeviceRecord& r : hdmx->records) sizes.push_back(r.pixelSize);
        tt.SetHdmxSizes(sizes.data(), static_cast<int32_t>(sizes.size()));
    } else if (head) {
        // Without device widths, instructions may not alter the advances.
        tt.headFlags = static_cast<uint16_t>(tt.headFlags & ~0x10u);
    }
}

void CTrueTypeImporter::KeepHdmxWidths(CFontObject& font)
{
    const auto* hdmx = ttf_->GetTableAs<hdmxTABLE>(TT_hdmx);
    if (!hdmx || hdmx->NumRecords() == 0 || font.ttParams.hdmxSizes.empty()) return;
    // Capped by the same constant as in ComputeDeviceWidths, which accepts kept widths only when
    // their number equals the number of sizes.
    const size_t records = std::min<size_t>(hdmx->records.size(), kMaxHdmxSizes);
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        CGlyph* glyph = font.GlyphAt(i);
        CGlyphTTData* data = glyph ? glyph->TTData() : nullptr;
        if (!data) continue;
        // Zeros stand for a glyph that a record's row is too short to reach.
        data->deviceWidths.assign(records, 0);
        for (size_t j = 0; j < records; ++j) {
            const std::vector<uint8_t>& widths = hdmx->records[j].widths;
            if (static_cast<size_t>(i) < widths.size()) data->deviceWidths[j] = widths[static_cast<size_t>(i)];
        }
    }
}

// Picks one cmap subtable and gives the glyphs their Unicode codes and the encoding vector its
// names. The order of choice is Windows Unicode, Windows symbol, the Unicode platform, Macintosh
// Roman. A later one is tried when the earlier are missing, not to fill gaps in them.
void CTrueTypeImporter::ImportEncoding(CFontObject& font, uint32_t flags)
{
    const auto* cmap = ttf_->GetTableAs<cmapTABLE>(TT_cmap);
    const TTcmapSubtable* sub = nullptr;
    bool symbol = false;
    if (cmap) {
        if ((sub = cmap->FindSubtable(3, 1))) {
        } else if ((sub = cmap->FindSubtable(3, 0))) {
            symbol = true;
            font.fontInfo.charsetKind = 1;
            FreeString(font.fontInfo.metricsText);
        } else if ((sub = cmap->FindSubtable(0, 0)) || (sub = cmap->FindSubtable(0, 3)) ||
                   (sub = cmap->FindSubtable(0, 1))) {
        } else if ((sub = cmap->FindSubtable(1, 0))) {
            macCmap_ = true;
        }
    }
    CEncodingVector& vector = *font.encoding;
    vector.Clear();
    // Done before the early return, so a font without a usable subtable ends up with placeholders
    // and not with old names.
    vector.FillPlaceholders();
    if (!sub) return;
    font.encodingKind = 0;
    const CodePageMap* mac = GetCodePageMap(kMacRomanCodePage);
    const int32_t glyphCount = font.GlyphCount();
    for (uint32_t c = 0; c < sub->EntryCount() && c <= 0xFFFF; ++c) {
        // Glyph 0 is the missing glyph and means that the code is unmapped; an index past the last
        // glyph is ignored too.
        const int32_t g = sub->glyphIndex[c];
        if (g <= 0 || g >= glyphCount) continue;
        CGlyph* glyph = font.GlyphAt(g);
        if (!glyph) continue;
        uint16_t unicode = static_cast<uint16_t>(c);
        int32_t slot;
        if (macCmap_) {
            if (c > 255) continue;
            unicode = mac->unicode[c];
            slot = static_cast<int32_t>(c);
        } else if (symbol) {
            // Symbol code 0xF041 goes to slot 65; a code below 0xF000 gives a negative slot and is
            // added to the glyph's codes without a place in the vector.
            slot = static_cast<int32_t>(c) - 0xF000;
        } else {
            // 0x20AC, the euro sign, goes to slot 128, its Windows 1252 position; a character
            // outside the code page gives -1.
            slot = AnsiCodeOfUnicode(unicode);
        }
        glyph->AddCode(unicode);
        if (slot >= 0 && slot <= 255 && glyph->Name()) vector.SetNameAt(slot, glyph->Name());
        if ((flags & TTIMPORT_REGISTER_NAMES) && glyph->Name()) g_GlyphNameTable.Record(glyph->Name(), static_cast<uint16_t>(c));
    }
}

void CTrueTypeImporter::ImportKerning(CFontObject& font)
{
    const auto* kern = ttf_->GetTableAs<kernTABLE>(TT_kern);
    if (!kern) return;
    const int32_t glyphCount = font.GlyphCount();
    for (int s = 0; s < kern->SubtableCount(); ++s) {
        const TTkernSubtable* sub = kern->Subtable(s);
        if (!sub) continue;
        for (const KernPair& p : sub->pairs) {
            CGlyph* left = font.GlyphAt(p.left);
            // A pair whose right glyph is not there has nothing to kern.
            if (!left || p.right >= glyphCount || !font.GlyphAt(p.right)) continue;
            // Kerning is kept with the left glyph and scales with the outlines: -256 in a
            // 2048-unit font read at 1000 units becomes -125.
            left->SetKernValue(p.right, Scaled(p.value), 0, 1);
        }
    }
}

}  // namespace morvane
