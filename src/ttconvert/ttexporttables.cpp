// TrueType export: the font-wide tables. Before the glyph loop the font
// program, pre-program and control values with their maxp limits; after it
// names, kerning, post, head, OS/2, hhea, gasp, the device widths and cmap.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "model/codepages.h"
#include "model/font.h"
#include "model/options.h"
#include "truetype/ttcmap.h"
#include "truetype/ttdevice.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttmaxp.h"
#include "truetype/ttname.h"
#include "truetype/ttos2.h"
#include "truetype/ttpost.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"
#include "ttconvert/ttexport.h"
#include "ttconvert/ttexport_internal.h"

namespace morvane {

namespace {

// "Scaled": ceil(v x s - 0.5) within 16 bits.
int16_t Scaled16(int32_t v, double s) { return ClampInt16(RoundHalfDown(v * s)); }

std::u16string AnsiToUnicode(const char* text)
{
    std::u16string u;
    for (const char* p = text; p && *p; ++p) {
        const uint16_t c = Windows1252Unicode(static_cast<uint8_t>(*p));
        u.push_back(static_cast<char16_t>(c == 0xFFFF ? u'?' : c));
    }
    return u;
}

bool HasText(const OwnedString& s) { return s.Get() && *s.Get(); }

}  // namespace

int32_t MacRomanCodeOf(uint32_t unicode)
{
    // Built once, at the first call, and shared afterwards. Filling runs from code 255 down to 0,
    // so where two codes share a Unicode value the lower one is written last and wins. Values
    // above 0xFFFF fall outside the table and give -1.
    static const std::vector<int16_t> table = [] {
        std::vector<int16_t> t(65536, -1);
        if (const CodePageMap* mac = GetCodePageMap(kMacRomanCodePage))
            for (int c = 255; c >= 0; --c) t[mac->unicode[c]] = static_cast<int16_t>(c);
        return t;
    }();
    return unicode < table.size() ? table[unicode] : -1;
}

uint16_t Windows1252Unicode(uint32_t code)
{
    const CodePageMap* map = GetCodePageMap(kWindows1252CodePage);
    return map && code < 256 ? map->unicode[code] : 0xFFFF;
}

// ---- font programs --------------------------------------------------------------

bool CTrueTypeExporter::BuildFontPrograms(const CFontObject& font, TTF& ttf)
{
    // There are two routes to the same tables: with hinting on, the compiler makes the programs;
    // otherwise, under keep, the kept bytes are copied through. With neither, the three vectors
    // stay empty, so SetTTProgramTables creates nothing and the maxp limits stay as they were.
    auto* maxp = ttf.GetTableAs<maxpTABLE>(TT_maxp);
    const CTrueTypeParams& kept = font.ttParams;
    std::vector<uint8_t> prep, fpgm, cvt;
    // The kept limits are signed 32-bit numbers while maxp holds unsigned 16-bit ones: -1 becomes
    // 0, and 70000 becomes 65535 instead of wrapping to 4464.
    auto clampU16 = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF)); };
    if (on_.hint && (on_.stored || on_.autohint)) {
        CHintEngine& engine = *engine_;
        CHintCompiler& compiler = *compiler_;
        engine.SetFont(&font);
        // The control values are in the file's units.
        engine.ScaleFontValues(scale_);
        const bool keptPrograms = on_.keep && (!kept.prep.empty() || !kept.fpgm.empty() || !kept.cvt.empty());
        const IoStatus st =
            keptPrograms
                ? compiler.Setup(kept.prep.data(), static_cast<int32_t>(kept.prep.size()), kept.fpgm.data(),
                                 static_cast<int32_t>(kept.fpgm.size()), kept.cvt.data(),
                                 static_cast<int32_t>(kept.cvt.size()), true, kept.maxFunctionDefs)
                : compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0);
        if (!st) return Fail(st.Outcome(), TTE_NOT_WRITTEN, st.Message());
        compiler.SetEngine(&engine);
        // The engine is attached and the control values are built before the copies below are
        // taken, as the cvt bytes come straight from the compiler's control values.
        compiler.BuildControlValues();
        prep = compiler.PreProgram() ? compiler.PreProgram()->CopyOut() : std::vector<uint8_t>();
        fpgm = compiler.FontProgram() ? compiler.FontProgram()->CopyOut() : std::vector<uint8_t>();
        cvt = compiler.ControlValues().CopyOut();
        const bool k = on_.keep;
        // Under keep, a limit must cover both the kept programs and the compiler's own, so the
        // larger is taken: a kept maxStorage of 64 against a storageLimit of 32 writes 64.
        // Twilight points and instruction definitions have no compiler figure here, so they are
        // the kept value or 0.
        maxp->maxZones = k ? std::max(clampU16(kept.maxZones), compiler.zoneLimit) : compiler.zoneLimit;
        maxp->maxTwilightPoints = k ? clampU16(kept.maxTwilightPoints) : 0;
        maxp->maxStorage = k ? std::max(clampU16(kept.maxStorage), compiler.storageLimit) : compiler.storageLimit;
        maxp->maxFunctionDefs = compiler.functionCount;
        maxp->maxInstructionDefs = k ? clampU16(kept.maxInstructionDefs) : 0;
        maxp->maxStackElements =
            k ? std::max(clampU16(kept.maxStackElements), compiler.stackLimit) : compiler.stackLimit;
        // The glyph loop works in font units.
        engine.SetFont(&font);
    } else if (on_.keep) {
        prep = kept.prep;
        fpgm = kept.fpgm;
        cvt = kept.cvt;
        maxp->maxZones = clampU16(kept.maxZones);
        maxp->maxTwilightPoints = clampU16(kept.maxTwilightPoints);
        maxp->maxStorage = clampU16(kept.maxStorage);
        maxp->maxFunctionDefs = clampU16(kept.maxFunctionDefs);
        maxp->maxInstructionDefs = clampU16(kept.maxInstructionDefs);
        maxp->maxStackElements = clampU16(kept.maxStackElements);
    }
    SetTTProgramTables(ttf, cvt, prep, fpgm);
    return true;
}

// ---- after the glyph loop -----------------------------------------------------------

void CTrueTypeExporter::BuildNames(const CFontObject& font, TTF& ttf)
{
    auto* name = ttf.GetTableAs<nameTABLE>(TT_name);
    const CFontInfoData& info = font.fontInfo;
    const bool plain = (flags_ & TTE_PLAIN) != 0;
    auto set = [&](uint16_t id, const std::string& text) {
        TTNameRecord r(1, 0, 0, id, "");
        r.SetUnicode(AnsiToUnicode(text.c_str()));
        name->SetRecord(r);
    };
    auto text = [](const OwnedString& s) { return std::string(s.Text()); };

    const std::string family = HasText(info.familyName) ? text(info.familyName) : "Untitled";
    const std::string style = HasText(info.styleName) ? text(info.styleName) : "Regular";
    // Remembered for BuildFontTables, which works out the OS/2 width class from this style name;
    // BuildNames therefore has to run before that step.
    style_ = style;
    if (!plain && HasText(info.copyright)) set(0, text(info.copyright));
    set(1, family);
    set(2, style);
    set(3, HasText(info.ttUniqueIdRecord) ? text(info.ttUniqueIdRecord) : "VANTILE30:TTEXPORT");
    set(4, !plain && HasText(info.fullName) ? text(info.fullName) : family + style);
    if (HasText(info.ttVersionRecord)) {
        set(5, text(info.ttVersionRecord));
    } else if (HasText(info.versionText)) {
        set(5, text(info.versionText));
    }
    if (!plain && HasText(info.fontName)) {
        set(6, text(info.fontName));
    } else {
        // Name 6 may not hold spaces, so the family name loses its spaces and control characters:
        // My Font becomes MyFont. The comparison is unsigned so that bytes from 0x80 up are kept.
        std::string compact;
        for (char c : family)
            if (static_cast<uint8_t>(c) > ' ') compact += c;
        set(6, compact);
    }
    if (!plain) {
        if (HasText(info.trademark)) set(7, text(info.trademark));
        if (HasText(info.designer)) set(9, text(info.designer));
        if (HasText(info.notice)) set(10, text(info.notice));
        if (HasText(info.vendorUrl)) set(11, text(info.vendorUrl));
        if (HasText(info.designerUrl)) set(12, text(info.designerUrl));
    }
    // The same texts for Windows.
    const int count = name->RecordCount();
    // The count was read before the loop, so records added here are not visited. The Windows
    // record is filled from r before SetRecord changes the table that r was read from.
    for (int i = 0; i < count; ++i) {
        const TTNameRecord* r = name->Record(i);
        if (!r || r->platformID != 1 || r->encodingID != 0) continue;
        TTNameRecord w(3, msEncoding_, 0x0409, r->nameID, "");
        w.SetUnicode(r->GetUnicode());
        name->SetRecord(w);
    }
}

// Fills the tables that depend on finished glyphs, in an order that matters. BuildNames sets
// style_ before the width class is read from it; the head flags are settled before
// ComputeDeviceWidths tests them; BuildCharMap runs before the OS/2 Unicode ranges are set; and
// the hhea ascender and descender are copied after os2 has been recalculated. A null codes pointer
// is allowed and skips the remapping in BuildCharMap.
void CTrueTypeExporter::BuildFontTables(const CFontObject& font, TTF& ttf, const uint16_t* codes)
{
    const CFontInfoData& info = font.fontInfo;
    const CTrueTypeParams& kept = font.ttParams;
    const bool plain = (flags_ & TTE_PLAIN) != 0;
    auto* maxp = ttf.GetTableAs<maxpTABLE>(TT_maxp);
    auto* hhea = ttf.GetTableAs<hheaTABLE>(TT_hhea);
    auto* head = ttf.GetTableAs<headTABLE>(TT_head);
    auto* os2 = ttf.GetTableAs<OS2TABLE>(TT_OS2);
    auto* post = ttf.GetTableAs<postTABLE>(TT_post);
    maxp->Recalculate();
    hhea->Recalculate();

    BuildNames(font, ttf);
    if (!plain) BuildKernTable(font, ttf);

    // The italic angle is rounded to a 16.16 number, not cut to degrees.
    post->ItalicAngle = RoundHalfAway(info.italicAngle * 65536.0);
    post->underlinePosition = Scaled16(info.underlinePosition, scale_);
    post->underlineThickness = Scaled16(info.underlineThickness, scale_);
    post->isFixedPitch = info.fixedPitch ? 1 : 0;
    post->SetState(TT_SOURCE_CALCULATED);

    head->fontRevision = FixedVersionOf(info);
    head->flags = kept.headFlags;
    head->macStyle = kept.macStyle;
    head->lowestRecPPEM = static_cast<uint16_t>(std::clamp(kept.lowestRecPpem, 0, 0xFFFF));
    head->fontDirectionHint = ClampInt16(kept.fontDirectionHint);
    // Joins the two signed halves into one 64-bit date. The low half passes through uint32_t
    // first; widened straight from int32_t, a negative one would fill the upper 32 bits with ones
    // and destroy the high half.
    head->created = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(kept.createdFirst)) << 32 |
                                         static_cast<uint32_t>(kept.createdSecond));
    head->SetState(TT_SOURCE_CALCULATED);
    // The kept measures are in the units of the em they were read with, and t converts them to the
    // em being written: kept at 2048 and written at 1000, t is 0.48828125 and a typoAscender of
    // 1536 becomes 750. With a kept em of 0 the values pass unscaled.
    const double t = kept.unitsPerEm ? static_cast<double>(head->unitsPerEm) / kept.unitsPerEm : 1.0;

    os2->Reset();
    os2->fsType = plain ? 0 : static_cast<uint16_t>(kept.fsType);
    os2->ySubscriptXSize = Scaled16(kept.subscriptXSize, t);
    os2->ySubscriptYSize = Scaled16(kept.subscriptYSize, t);
    os2->ySubscriptXOffset = Scaled16(kept.subscriptXOffset, t);
    os2->ySubscriptYOffset = Scaled16(kept.subscriptYOffset, t);
    os2->ySuperscriptXSize = Scaled16(kept.superscriptXSize, t);
    os2->ySuperscriptYSize = Scaled16(kept.superscriptYSize, t);
    os2->ySuperscriptXOffset = Scaled16(kept.superscriptXOffset, t);
    os2->ySuperscriptYOffset = Scaled16(kept.superscriptYOffset, t);
    os2->yStrikeoutSize = Scaled16(kept.strikeoutSize, t);
    os2->yStrikeoutPosition = Scaled16(kept.strikeoutPosition, t);
    os2->sFamilyClass = ClampInt16(kept.familyClass);
    os2->sTypoAscender = Scaled16(kept.typoAscender, t);
    os2->sTypoDescender = Scaled16(kept.typoDescender, t);
    os2->sTypoLineGap = Scaled16(kept.typoLineGap, t);
    os2->usWinAscent = os2->usWinDescent = 0;
    if (info.vendorCode[0] != 0) std::memcpy(os2->vendor, info.vendorCode, 4);
    hhea->lineGap = Scaled16(kept.lineGap, t);
    std::memcpy(os2->panose, info.panose, sizeof os2->panose);
    const bool noCodePages = (flags_ & TTE_NO_CODE_PAGES) || symbol_;
    os2->codepagerange[0] = noCodePages ? 0 : static_cast<uint32_t>(kept.codePageRange1);
    os2->codepagerange[1] = noCodePages ? 0 : static_cast<uint32_t>(kept.codePageRange2);
    // Version 1 at least, so that the code-page ranges are written.
    os2->version = 1;

    // Weight, width and style.
    os2->usWeightClass = WeightClassOfIndex(WeightIndexFromName(info.weightWord.Get()));
    const int32_t width = WidthIndexFromName(style_.c_str());
    os2->usWidthClass = static_cast<uint16_t>(width >= 1 && width <= 9 ? width : 5);
    os2->Selection = info.styleFlags;
    head->macStyle = static_cast<uint16_t>(((info.styleFlags & STYLE_BOLD) ? 1 : 0) | ((info.styleFlags & STYLE_ITALIC) ? 2 : 0));
    os2->SetState(TT_SOURCE_CALCULATED);

    // Bit 4 says that instructions may change advance widths. It follows
    // instructionsChangeAdvance_, not the kept flag, and ComputeDeviceWidths writes no hdmx
    // records when it is clear.
    head->flags = static_cast<uint16_t>(instructionsChangeAdvance_ ? (head->flags | 0x10) : (head->flags & ~0x10));
    if (!on_.keep) head->flags |= 0x01 | 0x08;

    if (!kept.gaspRanges.empty()) {
        std::vector<uint16_t> ppem, behaviour;
        for (const GaspRangeRecord& r : kept.gaspRanges) {
            ppem.push_back(r.maxPpem);
            behaviour.push_back(r.behaviour);
        }
        SetTTGaspRanges(ttf, ppem, behaviour);
    }
    ComputeDeviceWidths(font, ttf);
    BuildCharMap(font, ttf, codes);

    os2->SetUnicodeRanges(g_Options.unicodeRangePercent);
    if (!(flags_ & TTE_NO_CODE_PAGES)) os2->SetCodePageBit(symbol_ ? 31 : 0, 1);
    os2->Recalculate();
    // hhea repeats the Windows extents within signed 16 bits, the descender negated because
    // usWinDescent counts downwards: 450 becomes -450, and an ascent of 40000 is held at 32767.
    hhea->ascender = ClampInt16(os2->usWinAscent);
    hhea->descender = ClampInt16(-static_cast<int32_t>(os2->usWinDescent));
}

// ---- hdmx widths ---------------------------------------------------------------------

void CTrueTypeExporter::ComputeDeviceWidths(const CFontObject& font, TTF& ttf)
{
    // Cleared first, so that an early return leaves no widths from a former font. After that, a
    // glyph's width at a size comes from the first source that applies: the kept width, the
    // grid-fitted phantom points, or the advance scaled to the pixel size.
    deviceWidths_ = TTDeviceWidths();
    const CTrueTypeParams& kept = font.ttParams;
    const auto* head = ttf.GetTableAs<headTABLE>(TT_head);
    if (kept.hdmxSizes.empty() || !(head->flags & 0x10)) return;
    const size_t sizes = std::min<size_t>(kept.hdmxSizes.size(), kMaxHdmxSizes);
    const int32_t count = static_cast<int32_t>(order_.size());
    // Kept widths are used only under keep, and then every glyph with a kept
    // program must have one per size.
    for (int32_t i = 0; i < count && on_.keep; ++i) {
        const CGlyph* g = GlyphOfPosition(font, i);
        const CGlyphTTData* tt = g ? g->TTData() : nullptr;
        // A single mismatch gives up the whole table, as hdmx needs a width for each glyph at each
        // size and the kept instructions are not run here to find the missing ones.
        if (tt && !tt->instructions.empty() && tt->deviceWidths.size() != sizes) return;
    }
    const int64_t u = head->unitsPerEm ? head->unitsPerEm : 1;
    deviceWidths_.sizes.assign(kept.hdmxSizes.begin(), kept.hdmxSizes.begin() + static_cast<std::ptrdiff_t>(sizes));
    deviceWidths_.widths.assign(sizes, std::vector<uint8_t>(static_cast<size_t>(count), 0));
    const auto* glyf = ttf.GetTableAs<glyfTABLE>(TT_glyf);
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* g = GlyphOfPosition(font, i);
        if (!g) continue;
        const CGlyphTTData* tt = g->TTData();
        // The advance written; the kept widths hold only while it is the
        // kept one.
        const TTGLYPH* record = glyf && i < glyf->GlyphCount() ? glyf->Glyph(i) : nullptr;
        const int64_t a = record ? record->advanceWidth : RoundHalfDown(g->Advance(0).x * scale_);
        const bool keptWidths = on_.keep && tt && !tt->instructions.empty() && tt->deviceWidths.size() == sizes &&
                                a == tt->advanceWidth;
        // A stored program moves the advance only where it touches the
        // advance point; its points are the glyph's own only while the glyph
        // is quadratic already.
        const bool stored = !keptWidths && on_.hint && (on_.stored || on_.autohint) && g->HintCommands() &&
                            !g->HintCommands()->empty() && !g->HasCurveNodes() && g->ComponentCount() == 0;
        bool touches = false;
        if (stored) {
            // The engine holds one glyph at a time, so its commands stay loaded through the size
            // loop and are cleared after it, before the next glyph is set.
            engine_->SetGlyph(g);
            engine_->LoadGlyphCommands(g);
            touches = engine_->TouchesPhantomPoints() != 0;
        }
        for (size_t j = 0; j < sizes; ++j) {
            const int64_t p = deviceWidths_.sizes[j];
            int64_t w;
            if (keptWidths) {
                w = tt->deviceWidths[j];
            } else if (touches && engine_->GridFit(static_cast<int32_t>(p), false) == 0) {
                // GridFit answered 0, so the working points hold the fitted glyph at p pixels per
                // em. The last two points are the phantom origin and advance; each is rounded to
                // the grid before the difference is taken, so an origin on pixel 1 and an advance
                // on pixel 12 give 11.
                const int32_t n = engine_->PointCount();
                const HintPoint* origin = engine_->Working(n - 2);
                const HintPoint* advance = engine_->Working(n - 1);
                w = origin && advance ? HintValueToPixels(RoundHintValue(advance->x, ROUND_TO_GRID)) -
                                            HintValueToPixels(RoundHintValue(origin->x, ROUND_TO_GRID))
                                      : 0;
            } else {
                // Also the way out when grid fitting fails. A negative advance counts as 0,
                // because the cast to unsigned would turn it into a huge width.
                w = DeviceAdvanceWidth(static_cast<uint32_t>(std::max<int64_t>(a, 0)), static_cast<uint32_t>(p),
                                       static_cast<uint32_t>(u));
            }
            deviceWidths_.widths[j][static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp<int64_t>(w, 0, 255));
        }
        if (stored) engine_->ClearCommands();
    }

    // The tables: one device record per size, the linear thresholds from
    // the glyph records.
    if (auto* hdmx = dynamic_cast<hdmxTABLE*>(ttf.EnsureTable(TT_hdmx))) {
        hdmx->Reset();
        for (size_t j = 0; j < sizes; ++j) {
            HdmxDeviceRecord r;
            r.pixelSize = deviceWidths_.sizes[j];
            r.widths = deviceWidths_.widths[j];
            r.maxWidth = r.widths.empty() ? 0 : *std::max_element(r.widths.begin(), r.widths.end());
            hdmx->records.push_back(std::move(r));
        }
        hdmx->SetState(TT_SOURCE_CALCULATED);
    }
    ttf.EnsureTable(TT_LTSH)->SetState(TT_SOURCE_CALCULATED);
}

// ---- cmap ------------------------------------------------------------------------------

// Maps the Unicode codes of the glyphs at positions 1 to count - 1, a code
// that two glyphs have to the first; private-use codes 0xE000-0xEFFF stay out
// when noPrivate is set.
void CTrueTypeExporter::MapOwnCodes(const CFontObject& font, TTcmapSubtable& win, int32_t count, bool noPrivate) const
{
    // Position 0, the missing glyph, is left out because 0 in the subtable means unmapped. That
    // same test, MapCode(c) being non-zero, is what lets the first glyph keep a shared code.
    for (int32_t i = 1; i < count; ++i) {
        const CGlyph* g = GlyphOfPosition(font, i);
        for (int32_t k = 0; g && k < g->CodeCount(); ++k) {
            const uint32_t c = g->CodeAt(k);
            if (c == 0xFFFF || (noPrivate && c >= 0xE000 && c <= 0xEFFF) || win.MapCode(c)) continue;
            win.MapCode(c) = static_cast<uint16_t>(i);
        }
    }
}

// Fills a Macintosh and a Windows subtable in one of three ways: by position in plain mode, by the
// glyphs' own codes and the encoding slots as a rule, or by the codes alone under TTE_CODE_ORDER.
// order_ must already hold the glyph order being written, as the subtables store positions and not
// font indices.
void CTrueTypeExporter::BuildCharMap(const CFontObject& font, TTF& ttf, const uint16_t* codes)
{
    auto* cmap = ttf.GetTableAs<cmapTABLE>(TT_cmap);
    cmap->SetState(TT_SOURCE_CALCULATED);
    TTcmapSubtable* mac = cmap->FindSubtable(1, 0);
    if (!mac) mac = cmap->AddSubtable(1, 0, 0);
    if (cmap->FindSubtable(3, msEncoding_)) return;
    TTcmapSubtable* win = cmap->AddSubtable(3, msEncoding_, 4);
    if (!mac || !win) return;
    const bool noPrivate = (flags_ & TTE_NO_PRIVATE_USE) != 0;
    auto privateCode = [](uint32_t c) { return c >= 0xE000 && c <= 0xEFFF; };
    const int32_t count = static_cast<int32_t>(order_.size());

    if (flags_ & TTE_PLAIN) {
        // Position 1 gets 0x3F, position 2 gets 0x40 and position 3 gets 0x41, the letter A; the
        // bound keeps the code within 16 bits.
        for (int32_t i = 1; i < count && 0x3E + i <= 0xFFFF; ++i) win->MapCode(static_cast<uint32_t>(0x3E + i)) = static_cast<uint16_t>(i);
    } else if (!(flags_ & TTE_CODE_ORDER)) {
        if (!font.SlotsBuilt()) {
            // Without slots the positions are laid out in a row, from the space in the Windows
            // subtable and from 0 in the Macintosh one: position 33 answers to 0x41 in the first
            // and to 33 in the second.
            for (int32_t k = 0; k < count && k < 0xFFE0; ++k) win->MapCode(static_cast<uint32_t>(0x20 + k)) = static_cast<uint16_t>(k);
            for (int32_t k = 0; k < count && k < 256; ++k) mac->MapCode(static_cast<uint32_t>(k)) = static_cast<uint16_t>(k);
        } else {
            // Every glyph's own Unicode codes come first: a slot gives its
            // code only where no glyph has that code of its own, so glyphs
            // that share a name in the slots cannot take each other's codes,
            // and a glyph beyond the encoded slots is reached by its code.
            MapOwnCodes(font, *win, count, noPrivate);
            for (int32_t k = 0; k <= font.LastSlot() && k < 256; ++k) {
                const int32_t g = font.GlyphIndexAtSlot(k);
                if (g < 1 || !font.GlyphAt(g)) continue;
                const int32_t p = PositionOf(g);
                if (p < 0) continue;
                const auto pos = static_cast<uint16_t>(p);
                // In a symbol font slot 65 becomes 0xF041; otherwise the slot is a Windows 1252
                // position, so slot 128 becomes 0x20AC, the euro sign.
                const uint32_t code =
                    symbol_ ? 0xF000u + static_cast<uint32_t>(k) : Windows1252Unicode(static_cast<uint32_t>(k));
                if (code != 0xFFFF && !(noPrivate && privateCode(code)) && !win->MapCode(code)) win->MapCode(code) = pos;
                mac->MapCode(static_cast<uint32_t>(k)) = pos;
            }
            // The middle dot also answers for the bullet operator, unless a
            // glyph of the font is that.
            const uint16_t middleDot = symbol_ ? 0 : win->MapCode(0xB7);
            if (middleDot && !win->MapCode(0x2219)) win->MapCode(0x2219) = middleDot;
        }
    } else {
        // Glyphs without a code get none.
        MapOwnCodes(font, *win, count, noPrivate);
        if (codes) {
            // Codes are remapped through a snapshot because the loop overwrites entries it still
            // has to read. With codes[65] = 66 and codes[66] = 65 the two glyphs change places;
            // reading win directly would give both codes the glyph of 66. An entry of 0xFFFF
            // unmaps its code.
            std::vector<uint16_t> before(65536);
            for (uint32_t c = 0; c < 65536; ++c) before[c] = win->MapCode(c);
            for (uint32_t c = 0; c < 256; ++c) win->MapCode(c) = codes[c] == 0xFFFF ? 0 : before[codes[c]];
        }
        if (const CodePageMap* m = GetCodePageMap(kMacRomanCodePage))
            for (uint32_t r = 0; r < 256; ++r)
                if (const uint16_t p = win->MapCode(m->unicode[r])) mac->MapCode(r) = p;
    }
    if (!(flags_ & TTE_PLAIN)) mac->MapCode(127) = 0;

    // A symbol font moves its private codes above its symbol codes.
    if (symbol_) {
        uint32_t highest = 0xEFFF;
        for (uint32_t c = 0xF000; c <= 0xF8FF; ++c)
            if (win->MapCode(c)) highest = c;
        // Moved codes start past the last one in use and no lower than 0xF100, which keeps 0xF000
        // to 0xF0FF for the slots: if 0xF120 is the highest in use, the first moved glyph gets
        // 0xF121. With no such code in use, highest stays at 0xEFFF and moving begins at 0xF100.
        uint32_t n = std::max<uint32_t>(highest, 0xF0FF) + 1;
        for (uint32_t c = 0xE000; c <= 0xEFFE && n <= 0xFFFE; ++c) {
            const uint16_t p = win->MapCode(c);
            if (!p) continue;
            // Glyphs keep their code order and are packed without gaps, as n advances only when
            // one is moved.
            win->MapCode(n++) = p;
            win->MapCode(c) = 0;
        }
    }
}

}  // namespace morvane
