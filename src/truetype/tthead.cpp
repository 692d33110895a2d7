/*
 * Reads, recomputes, writes and prints four tables that depend on each other through the glyph
 * records of glyf. On reading, loca gives each glyph its offset and length, using the format in
 * head, and hmtx needs the metric count from hhea. On writing the flow turns round: head and hhea
 * take their extremes from the glyphs, hmtx has hhea recalculated first, and loca sets the
 * location format in head. So loca must be written before head, and the glyph offsets must be
 * final before loca is.
 */
#include "truetype/tthead.h"

#include <algorithm>
#include <cinttypes>
#include <string>
#include <vector>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/ttlongmetrics.h"

namespace morvane {

namespace {

// A null font and a font without glyph data both come back as null, so callers need one test for
// the two.
glyfTABLE* GlyfOf(const TTF* font) { return font ? font->GetFilledTableAs<glyfTABLE>(TT_glyf) : nullptr; }

// Formats in UTC, so the text does not depend on the local time zone. The date 0 becomes time 0
// and prints as the start of 1970; a date that cannot be broken down prints as "?".
std::string DateText(int64_t date)
{
    const std::time_t t = static_cast<std::time_t>(HeadDateToTime(date));
    std::tm tm{};
    char buf[64] = {};
    if (gmtime_r(&t, &tm) && std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tm)) return buf;
    return "?";
}

}  // namespace

int64_t Epoch1904Offset() { return 2082844800; }
// Date 0 stands for no date and must not turn into a time before 1970. The mapping is therefore
// not reversible there: 0 and 2082844800 both give time 0, while TimeToHeadDate(0) gives
// 2082844800.
int64_t HeadDateToTime(int64_t date) { return date == 0 ? 0 : date - Epoch1904Offset(); }
int64_t TimeToHeadDate(int64_t time) { return time + Epoch1904Offset(); }

const char* DirectionHintName(int hint)
{
    static const char* const kNames[] = {"Right to left and neutrals", "Right to left only", "Mixed",
                                         "Left to right only", "Left to right and neutrals"};
    // The hint is shifted by 2 to index the names, so -2 picks the first and 2 the last. Any other
    // value gives an empty string, never null, which the printing code can pass straight to %s.
    return hint >= -2 && hint <= 2 ? kNames[hint + 2] : "";
}

// ---- head ----------------------------------------------------------------

headTABLE::headTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTRecordTable(TTTag("head"), font, length, checksum, offset)
{
}

void headTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0x00010000;
    fontRevision = 0;
    magicNumber = 0x5F0F3CF5;
    flags = 0;
    unitsPerEm = 2048;
    created = modified = 0;
    xMin = yMin = xMax = yMax = 0;
    macStyle = 0;
    lowestRecPPEM = 0;
    fontDirectionHint = 0;
    indexToLocFormat = 1;
    glyphDataFormat = 0;
}

// Updates the dates in every case, but the box only when there is glyph data; without it the box
// keeps its present values.
void headTABLE::Recalculate()
{
    const TTF* font = Font();
    SetState(TT_SOURCE_CALCULATED);
    modified = TimeToHeadDate(font ? font->CurrentTime() : 0);
    // A creation date of 0 counts as unset and takes the current time; one already present
    // survives each recalculation.
    if (created == 0) created = modified;
    glyfTABLE* glyf = GlyfOf(font);
    if (!glyf) return;
    // The box of the glyphs that have one; empty glyphs do not count.
    int32_t x0 = 0x7FFF, y0 = 0x7FFF, x1 = -0x8000, y1 = -0x8000;
    bool any = false;
    // The start values are the opposite ends of the 16-bit range, so the first glyph that counts
    // replaces all four. A simple glyph without contours, such as a space, is skipped because its
    // box would wrongly pull the result; a composite glyph counts whatever its numberOfContours.
    for (int i = 0; i < glyf->GlyphCount(); ++i) {
        const TTGLYPH* g = glyf->Glyph(i);
        if (g->kind == TT_GLYPH_EMPTY) continue;
        if (g->kind == TT_GLYPH_SIMPLE && g->numberOfContours == 0) continue;
        any = true;
        x0 = std::min<int32_t>(x0, g->xMin);
        y0 = std::min<int32_t>(y0, g->yMin);
        x1 = std::max<int32_t>(x1, g->xMax);
        y1 = std::max<int32_t>(y1, g->yMax);
    }
    // Without this a font of only empty glyphs would keep the inverted start values as its box.
    if (!any) x0 = y0 = x1 = y1 = 0;
    // The margin widens the box on all sides: with a margin of 1, x from 0 to 500 becomes -1 to
    // 501. It is added to the zero box of a font without outlines too.
    const int m = font ? font->HeadBoxMargin() : 0;
    xMin = static_cast<int16_t>(x0 - m);
    yMin = static_cast<int16_t>(y0 - m);
    xMax = static_cast<int16_t>(x1 + m);
    yMax = static_cast<int16_t>(y1 + m);
}

int headTABLE::Write()
{
    if (!BeginWrite()) return 0;
    const TTF* font = Font();
    // While the font is being rewritten, or has no glyph data, the dates and the box go out as
    // they stand.
    if (GlyfOf(font) && !font->Rewriting()) Recalculate();
    // The checksum of a whole font is defined with this field taken as 0, so it must be cleared
    // before the record is written.
    checkSumAdjustment = 0;
    WriteRecord();
    return 1;
}

void headTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    WriteFieldText(s, "fontRevision", fontRevision, 16);
    WriteFieldText(s, "flags", flags, 16);
    WriteFieldText(s, "unitsPerEm", unitsPerEm);
    WriteFieldText(s, "created", DateText(created));
    WriteFieldText(s, "modified", DateText(modified));
    WriteFieldText(s, "xMin", xMin);
    WriteFieldText(s, "yMin", yMin);
    WriteFieldText(s, "xMax", xMax);
    WriteFieldText(s, "yMax", yMax);
    WriteFieldText(s, "macStyle", macStyle, 16);
    WriteFieldText(s, "lowestRecPPEM", lowestRecPPEM);
    WriteFieldText(s, "directionhint", DirectionHintName(fontDirectionHint));
}

void headTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver. %8.8" PRIx32 ", rev. %8.8" PRIx32 ", chkadjust = %8.8" PRIx32 ", magic = %8.8" PRIx32 "\n",
                 version, fontRevision, checkSumAdjustment, magicNumber);
    std::fprintf(f, "flags = %04x, units per em = %5.5d\n", static_cast<unsigned>(flags), static_cast<int>(unitsPerEm));
    std::fprintf(f, "created:  %s\n", DateText(created).c_str());
    std::fprintf(f, "modified: %s\n", DateText(modified).c_str());
    std::fprintf(f, "xMin = %d, yMin = %d, xMax = %d, yMax = %d, macStyle = %1.1x\n", xMin, yMin, xMax, yMax,
                 static_cast<unsigned>(macStyle));
    std::fprintf(f, "lowestRecPpem = %d, font direction hint: %s, index to Loc Format = %s\n",
                 static_cast<int>(lowestRecPPEM), DirectionHintName(fontDirectionHint),
                 indexToLocFormat ? "long" : "short");
}

// ---- hhea ----------------------------------------------------------------

hheaTABLE::hheaTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTRecordTable(TTTag("hhea"), font, length, checksum, offset)
{
}

void hheaTABLE::Reset()
{
    TTF_TABLE::Reset();
    const TTF* font = Font();
    const auto* head = font ? font->GetTableAs<headTABLE>(TT_head) : nullptr;
    // The vertical defaults scale with the em of head, so head should have its unitsPerEm before
    // this runs. With 2048 units they come out as ascender 1536, descender -348 and line gap 61,
    // the divisions dropping the fraction.
    const int32_t u = head ? head->unitsPerEm : 2048;
    version = 0x00010000;
    ascender = static_cast<int16_t>(u * 75 / 100);
    descender = static_cast<int16_t>(-(u * 17 / 100));
    lineGap = static_cast<int16_t>(u * 3 / 100);
    advanceWidthMax = 0;
    minLeftSideBearing = minRightSideBearing = xMaxExtent = 0;
    caretSlopeRise = 1;
    caretSlopeRun = 0;
    std::fill(std::begin(reserved), std::end(reserved), int16_t{0});
    metricDataFormat = 0;
    numberOfHMetrics = 0;
}

void hheaTABLE::Recalculate()
{
    SetState(TT_SOURCE_CALCULATED);
    advanceWidthMax = 0;
    xMaxExtent = 0;
    minLeftSideBearing = minRightSideBearing = 0x7FFF;
    glyfTABLE* glyf = GlyfOf(Font());
    if (!glyf) {
        numberOfHMetrics = 0;
        return;
    }
    // The widest advance of a glyph that is not empty; the extremes of the
    // glyphs with contours (none: all three 0), from the bearings hmtx holds
    // and the widths of the boxes.
    int32_t lsbMin = 0x7FFF, rsbMin = 0x7FFF, extent = -0x8000;
    bool any = false;
    for (int i = 0; i < glyf->GlyphCount(); ++i) {
        const TTGLYPH* g = glyf->Glyph(i);
        if (g->kind == TT_GLYPH_EMPTY) continue;
        // This stands before the contour test on purpose: a space has no outline but its advance
        // still counts towards the maximum, while it has no say in the bearings and the extent.
        advanceWidthMax = std::max(advanceWidthMax, g->advanceWidth);
        if (g->kind == TT_GLYPH_SIMPLE && g->numberOfContours == 0) continue;
        any = true;
        const int32_t width = g->xMax - g->xMin;
        lsbMin = std::min<int32_t>(lsbMin, g->leftSideBearing);
        // What remains of the advance after the left bearing and the box. With advance 600, left
        // bearing 50 and a box from 50 to 550, the width is 500, the right bearing 50 and the
        // extent 550. A glyph reaching past its advance gives a negative value.
        rsbMin = std::min<int32_t>(rsbMin, g->advanceWidth - g->leftSideBearing - width);
        extent = std::max<int32_t>(extent, g->leftSideBearing + width);
    }
    minLeftSideBearing = static_cast<int16_t>(any ? lsbMin : 0);
    minRightSideBearing = static_cast<int16_t>(any ? rsbMin : 0);
    xMaxExtent = static_cast<int16_t>(any ? extent : 0);
    // Every glyph gets a full metric of its own, even where trailing glyphs share one advance.
    numberOfHMetrics = static_cast<uint16_t>(glyf->GlyphCount());
}

int hheaTABLE::Write()
{
    if (!BeginWrite()) return 0;
    // Without glyph data the header keeps the values it was read with.
    if (GlyfOf(Font())) Recalculate();
    WriteRecord();
    return 1;
}

void hheaTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    WriteFieldText(s, "Ascender", ascender);
    WriteFieldText(s, "Descender", descender);
    WriteFieldText(s, "LineGap", lineGap);
    WriteFieldText(s, "advanceWidthMax", advanceWidthMax);
    WriteFieldText(s, "minLeftSideBearing", minLeftSideBearing);
    WriteFieldText(s, "minRightSideBearing", minRightSideBearing);
    WriteFieldText(s, "xMaxExtent", xMaxExtent);
    WriteFieldText(s, "caretSlopeRise", caretSlopeRise);
    WriteFieldText(s, "caretSlopeRun", caretSlopeRun);
    WriteFieldText(s, "metricDataFormat", metricDataFormat);
}

void hheaTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver. %8.8" PRIx32 ", Ascender %d, Descender %d, LineGap %d, advwidthmax %d\n", version, ascender,
                 descender, lineGap, static_cast<int>(advanceWidthMax));
    std::fprintf(f,
                 "            minLeftSideBearing %d, minRightSideBearing %d, xMaxExtent %d, caretSlopeRise %d, "
                 "caretSlopeRun %d\n",
                 minLeftSideBearing, minRightSideBearing, xMaxExtent, caretSlopeRise, caretSlopeRun);
    std::fprintf(f, "            numberOfHMetrics %d\n", static_cast<int>(numberOfHMetrics));
}

// ---- hmtx ----------------------------------------------------------------

hmtxTABLE::hmtxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("hmtx"), font, length, checksum, offset)
{
}

int hmtxTABLE::Read()
{
    const TTF* font = Font();
    glyfTABLE* glyf = GlyfOf(font);
    const auto* hhea = font ? font->GetTableAs<hheaTABLE>(TT_hhea) : nullptr;
    // Having nowhere to put the metrics, or no hhea to tell their number, is no error here: the
    // glyphs stay as they are and the read succeeds. hhea has to be read before this table for the
    // same reason.
    if (!glyf || !hhea || hhea->State() == TT_SOURCE_NONE) return 1;
    BeCursor c;
    if (!OpenData(c)) return 0;
    return HorizontalMetrics::Read(*this, c, *glyf, hhea->numberOfHMetrics, "hhea");
}

int hmtxTABLE::Write()
{
    const TTF* font = Font();
    glyfTABLE* glyf = GlyfOf(font);
    auto* hhea = font ? font->GetTableAs<hheaTABLE>(TT_hhea) : nullptr;
    // Unlike Read, this returns 0 when glyf or hhea is missing, and does so before BeginWrite.
    if (!glyf || !hhea || hhea->State() == TT_SOURCE_NONE) return 0;
    if (!BeginWrite()) return 0;
    // Must come before the metrics are written, since it replaces the count read from the font
    // with the glyph count. Coming after BeginWrite, it leaves hhea alone when the write is
    // refused.
    hhea->Recalculate();
    HorizontalMetrics::Write(*Output(), *glyf, hhea->numberOfHMetrics);
    return 1;
}

void hmtxTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    const TTF* font = Font();
    glyfTABLE* glyf = GlyfOf(font);
    auto* hhea = font ? font->GetTableAs<hheaTABLE>(TT_hhea) : nullptr;
    if (!glyf || !hhea || hhea->State() == TT_SOURCE_NONE) return;
    // Though this method is const, it changes the hhea of the font, so that the text shows the
    // same count Write would use.
    hhea->Recalculate();
    HorizontalMetrics::WriteText(s, *glyf, hhea->numberOfHMetrics, "advanceWidth", "leftSideBearing");
}

void hmtxTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    glyfTABLE* glyf = GlyfOf(Font());
    if (!glyf) return;
    // Passes the glyph count directly, so a dump neither needs hhea nor alters it.
    HorizontalMetrics::Dump(f, *glyf, glyf->GlyphCount(), "advance width", "leftside bearing");
}

// ---- loca ----------------------------------------------------------------

locaTABLE::locaTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("loca"), font, length, checksum, offset)
{
}

// Turns n + 1 ascending locations into an offset and a length for each of n glyphs. Locations 0,
// 100, 100, 240 give glyph 0 100 bytes at 0, glyph 1 no bytes, and glyph 2 140 bytes at 100. On a
// bad location the read stops, and the glyphs before it keep the values just set.
int locaTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    const TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    if (!glyf) return 1;
    // glyf is read after loca even when its directory length is 0.
    glyf->SetLoaded(false);
    const auto* head = font->GetTableAs<headTABLE>(TT_head);
    // A missing head is taken as the short format.
    const bool shortFormat = !head || head->indexToLocFormat < 1;
    const int n = glyf->GlyphCount();
    const uint32_t glyfLength = glyf->DirectoryLength();
    // Short entries store half the location, so a stored 50 means byte 100.
    auto entry = [&] { return shortFormat ? uint32_t{c.U16()} * 2u : c.U32(); };
    // Checks all n + 1 entries at once, so the loop can read without testing each one.
    if (n > 0 && !c.Has(static_cast<size_t>(n + 1) * (shortFormat ? 2u : 4u)))
        return Fail(TT_ERR_SHORT_READ, "the table holds fewer locations than there are glyphs");
    uint32_t current = n > 0 ? entry() : 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t next = entry();
        TTGLYPH* g = glyf->Glyph(i);
        // Equal neighbours are allowed and mean an empty glyph. A smaller one would make the
        // unsigned subtraction below wrap to a huge length.
        if (next < current)
            return Fail(TT_ERR_BAD_DATA, "the location of glyph " + std::to_string(i + 1) + " is below the one before");
        if (next > glyfLength)
            return Fail(TT_ERR_BAD_DATA, "glyph " + std::to_string(i) + " runs past the end of the glyf table");
        g->offset = g->sourceOffset = static_cast<int32_t>(current);
        g->length = g->sourceLength = static_cast<int32_t>(next - current);
        current = next;
    }
    return 1;
}

// Writes the location 0 and then the end of each glyph, which is the start of the next one. It
// relies on the offset and length that each glyph record holds at this point.
int locaTABLE::Write()
{
    if (!BeginWrite()) return 0;
    const TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    auto* head = font ? font->GetTableAs<headTABLE>(TT_head) : nullptr;
    const int n = glyf ? glyf->GlyphCount() : 0;
    uint32_t end = 0;
    // Looks backwards for the last glyph with a place in the data; its end decides the format, so
    // glyphs are expected to lie in index order.
    for (int i = n - 1; i >= 0; --i) {
        const TTGLYPH* g = glyf->Glyph(i);
        if (g->offset != 0 || g->length != 0) {
            end = static_cast<uint32_t>(g->offset) + static_cast<uint32_t>(g->length);
            break;
        }
    }
    // A short entry holds at most 0xFFFF, which stands for 0x1FFFE; an end of 0x20000 would need
    // 0x10000 and so takes the long format.
    const bool longFormat = end > 0x1FFFF;
    if (head) head->indexToLocFormat = longFormat ? 1 : 0;
    BeBuilder& b = *Output();
    auto put = [&](uint32_t v) {
        if (longFormat) {
            b.U32(v);
        } else {
            // Halving is exact only for even locations, so the short format needs glyphs that
            // start and end on even bytes.
            b.U16(static_cast<uint16_t>(v / 2));
        }
    };
    put(0);
    // An empty glyph after the last written one starts where the data ends.
    uint32_t last = 0;
    for (int i = 0; i < n; ++i) {
        const TTGLYPH* g = glyf->Glyph(i);
        const uint32_t next = static_cast<uint32_t>(g->offset) + static_cast<uint32_t>(g->length);
        last = std::max(last, next);
        // An empty glyph may have offset 0, so it repeats the highest end so far to keep the list
        // ascending. Glyphs with offset and length 0 and 100, 0 and 0, 100 and 140 give 0, 100,
        // 100, 240.
        put(g->length ? next : last);
    }
    return 1;
}

}  // namespace morvane
