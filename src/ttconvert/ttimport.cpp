#include "ttconvert/ttimport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/safesave.h"
#include "geometry/quadconvert.h"
#include "geometry/sinks.h"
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

namespace morvane {

namespace {

constexpr const char* kUntitled = "UntitledTrueType";

// The Windows languages tried in turn for the family name.
constexpr uint16_t kNameLanguages[] = {0x0409, 0x0809, 0x0C09, 0x1009, 0x1409};

// Registry tables whose contents the font model has no place for.
constexpr int kUncarriedRegistryTables[] = {TT_EBDT, TT_EBLC, TT_EBSC, TT_PCLT, TT_VDMX, TT_bdat, TT_bloc};

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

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

void CTrueTypeImporter::Close()
{
    ttf_.reset();
    bytes_.clear();
    bytes_.shrink_to_fit();
    opened_ = false;
}

int32_t CTrueTypeImporter::Fail(int32_t code, std::string reason, std::string where)
{
    status_ = IoStatus::Failure(std::move(reason), -1, code);
    if (!where.empty()) status_.At(std::move(where));
    return code;
}

int32_t CTrueTypeImporter::Scaled(int32_t v) const { return static_cast<int32_t>(std::ceil(v * scale_ - 0.5)); }

bool CTrueTypeImporter::ReadFile(uint32_t flags)
{
    if (ttf_) return true;
    ttf_ = std::make_unique<TTF>(kTTModeOnDemand);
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
            Fail(TTIMPORT_STOPPED, "the font has " + std::to_string(glyf->GlyphCount()) + " glyphs, more than " +
                                       std::to_string(kImportGlyphLimit));
            ttf_.reset();
            return false;
        }
        (void)maxp;
    }
    // The TTF keeps the bytes for the glyphs it loads on demand.
    if (!ttf_->ReadFromBytes(bytes_)) {
        status_ = ttf_->Status();
        ttf_.reset();
        return false;
    }
    return true;
}

int32_t CTrueTypeImporter::Import(std::unique_ptr<CFontObject>& target, ProgressCallback* progress, uint32_t flags)
{
    if (!opened_) {
        if (status_.Ok()) status_ = IoStatus::Failure("the importer was closed");
        return TTIMPORT_FAILED;
    }
    status_ = IoStatus::Success();
    uncarried_.clear();
    macCmap_ = false;
    if (!ReadFile(flags)) return status_.code == TTIMPORT_STOPPED ? TTIMPORT_STOPPED : (status_.code = TTIMPORT_FAILED);

    const auto* head = ttf_->GetTableAs<headTABLE>(TT_head);
    if (!head || head->State() != TT_SOURCE_IMPORTED) return Fail(TTIMPORT_FAILED, "the font has no head table");
    if (head->unitsPerEm == 0) return Fail(TTIMPORT_FAILED, "the font's units per em is 0", "table 'head'");
    auto* glyf = ttf_->GetTableAs<glyfTABLE>(TT_glyf);
    if (!glyf || glyf->State() != TT_SOURCE_IMPORTED)
        return Fail(TTIMPORT_FAILED, "the font has no glyf table (no TrueType outlines)");

    for (const std::string& tag : ttf_->DroppedTables()) uncarried_.push_back(tag);
    for (int index : kUncarriedRegistryTables)
        if (const TTF_TABLE* t = ttf_->GetTable(index)) uncarried_.emplace_back(t->GetName());

    std::unique_ptr<CFontObject> font = factory_ ? factory_() : std::make_unique<CFontObject>(1);
    if (!font->encoding) font->encoding = std::make_unique<CEncodingVector>();

    // Units per em.
    const uint16_t unitsPerEm = (flags & TTIMPORT_1000_UNITS) ? 1000 : head->unitsPerEm;
    font->fontInfo.unitsPerEm = unitsPerEm;
    g_ScaledUnitsPerEm = unitsPerEm;
    scale_ = static_cast<double>(unitsPerEm) / head->unitsPerEm;

    if (const auto* post = ttf_->GetTableAs<postTABLE>(TT_post); post && post->State() == TT_SOURCE_IMPORTED) {
        font->fontInfo.underlinePosition = Clamp16(Scaled(post->underlinePosition));
        font->fontInfo.underlineThickness = Clamp16(Scaled(post->underlineThickness));
        font->fontInfo.italicAngle = post->ItalicAngle / 65536.0;
    }
    ImportNames(*font);
    if (const auto* os2 = ttf_->GetTableAs<OS2TABLE>(TT_OS2); os2 && os2->State() == TT_SOURCE_IMPORTED)
    {
        static_assert(sizeof os2->vendor == sizeof font->fontInfo.vendorCode);
        std::memcpy(font->fontInfo.vendorCode, os2->vendor, sizeof font->fontInfo.vendorCode);
    }
    if (flags & TTIMPORT_KEEP_TT_DATA) KeepTrueTypeParams(*font);

    // Creation year and version.
    {
        const std::time_t created = static_cast<std::time_t>(HeadDateToTime(head->created));
        std::tm parts{};
        if (gmtime_r(&created, &parts)) font->fontInfo.creationYear = static_cast<uint16_t>(parts.tm_year + 1900);
        font->fontInfo.versionMajor = static_cast<uint16_t>(head->fontRevision >> 16);
        font->fontInfo.versionMinor = static_cast<uint16_t>(head->fontRevision & 0xFFFF);
    }
    ImportMetrics(*font);

    // Glyphs: glyph i of the file is glyph i of the font.
    const int32_t count = glyf->GlyphCount();
    if (Cancelled(ProgressRange(progress, 0, count))) return Fail(TTIMPORT_STOPPED, "cancelled");
    font->glyphs.Reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        TTGLYPH* record = glyf->Glyph(i);
        std::unique_ptr<CGlyph> glyph;
        if (!record || !ConvertGlyph(*font, *record, flags, glyph)) {
            if (status_.Ok()) Fail(TTIMPORT_FAILED, "the glyph cannot be read", "glyph " + std::to_string(i));
            return TTIMPORT_FAILED;
        }
        const bool named = record->name.HasOwnName() || (record->name.Index() >= 0 && record->name.Index() <= 257);
        if (named) {
            glyph->SetName(record->name.GetName());
        } else {
            char generated[kGeneratedNameSize];
            font->FormatGeneratedName(font->GlyphCount(), generated);
            glyph->SetName(generated);
        }
        if (glyph->NodeCount() > 0) {
            if (glyph->NodeCount() > 10) glyph->BuildIndex();
            if (flags & TTIMPORT_AUTOHINT) {
                Autohint(*glyph, 0, nullptr, 0, unitsPerEm, autohint_);
                glyph->UpdateHintStatus();
            }
            const int32_t master = 0;
            glyph->DetectSmoothNodes(&master);
            glyph->DropIndex();
        }
        font->glyphs.Set(i, std::move(glyph));
        if (i % 5 == 0 && Cancelled(ProgressPosition(progress, i))) return Fail(TTIMPORT_STOPPED, "cancelled");
    }

    font->MeasureVerticalMetrics(0, VMETRIC_X_HEIGHT | VMETRIC_CAP_HEIGHT);
    ImportEncoding(*font, flags);
    ImportKerning(*font);
    if (flags & TTIMPORT_KEEP_TT_DATA) KeepHdmxWidths(*font);
    if (flags & TTIMPORT_AUTOHINT) {
        font->MeasureVerticalMetricsAllScripts(0);
        font->ComputeStandardStems(0, 4, 4);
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

void CTrueTypeImporter::ImportNames(CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    const auto* names = ttf_->GetTableAs<nameTABLE>(TT_name);
    int platform = -1, language = -1;
    const TTNameRecord* family = nullptr;
    if (names) {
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
        if ((head->macStyle & 2) && info.italicAngle == 0.0) info.italicAngle = -12.0;
    }
    if (const auto* hhea = ttf_->GetTableAs<hheaTABLE>(TT_hhea); hhea && hhea->State() == TT_SOURCE_IMPORTED)
        tt.lineGap = static_cast<uint16_t>(hhea->lineGap);
}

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
    const size_t records = std::min<size_t>(hdmx->records.size(), kMaxHdmxSizes);
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        CGlyph* glyph = font.GlyphAt(i);
        CGlyphTTData* data = glyph ? glyph->TTData() : nullptr;
        if (!data) continue;
        data->deviceWidths.assign(records, 0);
        for (size_t j = 0; j < records; ++j) {
            const std::vector<uint8_t>& widths = hdmx->records[j].widths;
            if (static_cast<size_t>(i) < widths.size()) data->deviceWidths[j] = widths[static_cast<size_t>(i)];
        }
    }
}

void CTrueTypeImporter::KeepGlyphData(CGlyph& glyph, const TTGLYPH& record, const TTOutline* flattened)
{
    glyph.DeleteTrueTypeData();
    if (record.kind == TT_GLYPH_EMPTY) return;
    CGlyphTTData& d = glyph.EnsureTTData();
    d.advanceWidth = record.advanceWidth;
    d.leftSideBearing = record.leftSideBearing;
    d.advanceHeight = record.advanceHeight;
    d.topSideBearing = record.topSideBearing;
    d.glyphByte = record.yPels;
    d.box.xMin = record.xMin;
    d.box.yMin = record.yMin;
    d.box.xMax = record.xMax;
    d.box.yMax = record.yMax;
    if (flattened) {
        d.contourCount = static_cast<int16_t>(flattened->ends.size());
        d.contourEnds = flattened->ends;
        d.points = flattened->points;
    } else if (record.kind == TT_GLYPH_SIMPLE) {
        d.contourCount = record.numberOfContours;
        d.contourEnds = record.endPoints;
        d.points = record.points;
    } else {
        d.contourCount = record.numberOfContours < 0 ? record.numberOfContours : static_cast<int16_t>(-1);
    }
    d.instructions = record.instructions;
}

bool CTrueTypeImporter::ConvertGlyph(CFontObject& font, TTGLYPH& record, uint32_t flags, std::unique_ptr<CGlyph>& out)
{
    const bool onDemand = !record.resident && !record.loaded;
    if (onDemand && record.Load() != 0) {
        Fail(TTIMPORT_FAILED, record.ErrorReason().empty() ? "the glyph cannot be read" : record.ErrorReason(),
             "glyph " + std::to_string(record.glyphIndex));
        return false;
    }
    struct Release {
        TTGLYPH& r;
        bool on;
        ~Release()
        {
            if (on) r.FreeData();
        }
    } release{record, onDemand};

    auto glyph = std::make_unique<CGlyph>(1);
    glyph->SetAdvance(0, ShortPoint(Clamp16(Scaled(record.advanceWidth)), Clamp16(Scaled(record.advanceHeight))));
    glyph->SetStatus(glyph->Status() & ~GLYPH_STATUS_LOW_MASK);
    if (record.kind == TT_GLYPH_EMPTY) {
        out = std::move(glyph);
        return true;
    }

    TTOutline outline;
    bool flatten = record.kind == TT_GLYPH_COMPOSITE;
    const glyfTABLE* table = record.Table();
    if (record.kind == TT_GLYPH_COMPOSITE && !(flags & TTIMPORT_FLATTEN) && !record.components.empty()) {
        const TTComponent& first = record.components.front();
        glyph->SetStatus((glyph->Status() & ~GLYPH_STATUS_LOW_MASK) |
                         (first.flags & (ROUND_XY_TO_GRID | WE_HAVE_INSTRUCTIONS)));
        flatten = !(first.flags & ARGS_ARE_XY_VALUES);
        for (const TTComponent& c : record.components) {
            const TTGLYPH* child = table ? table->Glyph(c.glyphIndex) : nullptr;
            if (!child) {
                flatten = true;  // the flattening reports the broken reference
                break;
            }
            if ((c.flags & WE_HAVE_A_TWO_BY_TWO) && (c.scale01 != 0 || c.scale10 != 0)) flatten = true;
            if (child->kind == TT_GLYPH_COMPOSITE) flatten = true;
        }
        if (!flatten) {
            // Every component a reference; the points of the simple ones are
            // collected (file units) for the point matching of later ones.
            std::vector<TTPoint> collected;
            ComponentArray& components = glyph->EnsureComponents();
            for (const TTComponent& c : record.components) {
                TTGLYPH* child = table->Glyph(c.glyphIndex);
                CGlyphComponent comp;
                comp.glyphIndex = c.glyphIndex;
                double sx = 1.0, sy = 1.0;
                if (c.flags & WE_HAVE_A_SCALE) {
                    sx = sy = c.scale / 16384.0;
                } else if (c.flags & (WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO)) {
                    sx = c.xscale / 16384.0;
                    sy = c.yscale / 16384.0;
                }
                comp.scales[0] = {sx, sy};
                std::vector<TTPoint> childPoints;
                if (child->kind == TT_GLYPH_SIMPLE) {
                    TTOutline sub;
                    if (child->GetOutline(sub) != 0) {
                        Fail(TTIMPORT_FAILED, child->ErrorReason(), "glyph " + std::to_string(record.glyphIndex));
                        return false;
                    }
                    childPoints = std::move(sub.points);
                    for (TTPoint& p : childPoints) {
                        p.x = Clamp16(static_cast<int32_t>(std::ceil(p.x * sx - 0.5)));
                        p.y = Clamp16(static_cast<int32_t>(std::ceil(p.y * sy - 0.5)));
                    }
                }
                int32_t dx = 0, dy = 0;
                if (c.flags & ARGS_ARE_XY_VALUES) {
                    dx = c.arg1;
                    dy = c.arg2;
                } else {
                    const auto matched = static_cast<uint16_t>(c.arg1);
                    const auto matching = static_cast<uint16_t>(c.arg2);
                    if (matched < collected.size() && matching < childPoints.size()) {
                        dx = collected[matched].x - childPoints[matching].x;
                        dy = collected[matched].y - childPoints[matching].y;
                    }
                }
                comp.offsets[0] = ShortPoint(Clamp16(Scaled(dx)), Clamp16(Scaled(dy)));
                for (TTPoint p : childPoints) {
                    p.x = Clamp16(p.x + dx);
                    p.y = Clamp16(p.y + dy);
                    collected.push_back(p);
                }
                components.Append(&comp, 1);
            }
            if (flags & TTIMPORT_KEEP_TT_DATA) KeepGlyphData(*glyph, record, nullptr);
            out = std::move(glyph);
            return true;
        }
    }

    if (flatten) {
        if (record.GetOutline(outline) != 0) {
            Fail(TTIMPORT_FAILED, record.ErrorReason().empty() ? "a composite cannot be resolved" : record.ErrorReason(),
                 "glyph " + std::to_string(record.glyphIndex));
            return false;
        }
    } else {
        outline.points = record.points;
        outline.ends = record.endPoints;
    }
    if (flags & TTIMPORT_KEEP_TT_DATA) KeepGlyphData(*glyph, record, flatten ? &outline : nullptr);
    if (!outline.points.empty() && !BuildOutline(*glyph, record, outline, flags)) return false;
    (void)font;
    out = std::move(glyph);
    return true;
}

bool CTrueTypeImporter::BuildOutline(CGlyph& glyph, const TTGLYPH& record, const TTOutline& outline, uint32_t flags)
{
    // Points scaled to the font's units per em, the leftmost at the left
    // side bearing. Room for one more point per contour: a contour without
    // an on-curve point gets one.
    const size_t n = outline.points.size();
    const size_t room = n + outline.ends.size();
    workX_.resize(room);
    workY_.resize(room);
    workOn_.resize(room);
    workEnds_.assign(outline.ends.begin(), outline.ends.end());
    const int32_t shift = static_cast<int16_t>(record.xMin - record.leftSideBearing);
    for (size_t i = 0; i < n; ++i) {
        const TTPoint& p = outline.points[i];
        workX_[i] = Scaled(static_cast<int16_t>(p.x - shift));
        workY_[i] = Scaled(p.y);
        workOn_[i] = p.OnCurve() ? 1 : 0;
    }

    // Each contour begins with its first on-curve point.
    size_t used = n;
    int32_t start = 0;
    std::vector<int32_t> rx, ry;
    std::vector<uint8_t> ron;
    for (size_t k = 0; k < workEnds_.size(); ++k) {
        const int32_t end = workEnds_[k];
        if (end < start || static_cast<size_t>(end) >= used) {
            Fail(TTIMPORT_FAILED, "its contour ends are out of order or past its points",
                 "glyph " + std::to_string(record.glyphIndex));
            return false;
        }
        int32_t firstOn = -1;
        for (int32_t i = start; i <= end; ++i)
            if (workOn_[static_cast<size_t>(i)]) {
                firstOn = i;
                break;
            }
        if (firstOn > start) {
            const auto s = static_cast<std::ptrdiff_t>(start), f = static_cast<std::ptrdiff_t>(firstOn),
                       e = static_cast<std::ptrdiff_t>(end) + 1;
            std::rotate(workX_.begin() + s, workX_.begin() + f, workX_.begin() + e);
            std::rotate(workY_.begin() + s, workY_.begin() + f, workY_.begin() + e);
            std::rotate(workOn_.begin() + s, workOn_.begin() + f, workOn_.begin() + e);
        } else if (firstOn < 0 && end > start) {
            // No on-curve point: one at the midpoint of the first and the last.
            const int32_t mx = (workX_[static_cast<size_t>(start)] + workX_[static_cast<size_t>(end)]) / 2;
            const int32_t my = (workY_[static_cast<size_t>(start)] + workY_[static_cast<size_t>(end)]) / 2;
            const auto s = static_cast<std::ptrdiff_t>(start), u = static_cast<std::ptrdiff_t>(used);
            std::rotate(workX_.begin() + s, workX_.begin() + u, workX_.begin() + u + 1);
            std::rotate(workY_.begin() + s, workY_.begin() + u, workY_.begin() + u + 1);
            std::rotate(workOn_.begin() + s, workOn_.begin() + u, workOn_.begin() + u + 1);
            workX_[static_cast<size_t>(start)] = mx;
            workY_[static_cast<size_t>(start)] = my;
            workOn_[static_cast<size_t>(start)] = 1;
            ++used;
            for (size_t j = k; j < workEnds_.size(); ++j) ++workEnds_[j];
        }
        start = workEnds_[k] + 1;
    }

    glyph.ReserveTotal(static_cast<int32_t>(std::min<size_t>(used * 14, INT32_MAX / 2)));
    COutlineBuilderSink sink(&glyph);
    try {
        CubicCurveBuilder curves(sink);
        const bool cubic = flags & TTIMPORT_CUBIC;
        const bool reverse = flags & TTIMPORT_REVERSE;
        start = 0;
        for (int32_t end : workEnds_) {
            if (end > start) {
                auto at = [&](int32_t i) {
                    return IntPoint(workX_[static_cast<size_t>(i)], workY_[static_cast<size_t>(i)]);
                };
                if (cubic)
                    curves.Start(at(start));
                else
                    sink.MoveTo(at(start));
                for (int32_t j = 0; j < end - start; ++j) {
                    const int32_t i = reverse ? end - j : start + 1 + j;
                    if (cubic)
                        curves.AddPoint(at(i), workOn_[static_cast<size_t>(i)]);
                    else
                        sink.AddPoint(at(i), workOn_[static_cast<size_t>(i)]);
                }
                if (cubic)
                    curves.Close();
                else
                    sink.ClosePath();
            }
            start = end + 1;
        }
    } catch (const GeomError& e) {
        Fail(TTIMPORT_FAILED, std::string("its outline cannot be built: ") + e.what(),
             "glyph " + std::to_string(record.glyphIndex));
        return false;
    }
    if (sink.EndPath() != OUTLINE_OK) {
        Fail(TTIMPORT_FAILED, "its outline cannot be stored", "glyph " + std::to_string(record.glyphIndex));
        return false;
    }
    return true;
}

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
    vector.FillPlaceholders();
    if (!sub) return;
    font.encodingKind = 0;
    const CodePageMap* mac = GetCodePageMap(kMacRomanCodePage);
    const int32_t glyphCount = font.GlyphCount();
    for (uint32_t c = 0; c < sub->EntryCount() && c <= 0xFFFF; ++c) {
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
            slot = static_cast<int32_t>(c) - 0xF000;
        } else {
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
            left->SetKernValue(p.right, Scaled(p.value), 0, 1);
        }
    }
}

}  // namespace morvane
