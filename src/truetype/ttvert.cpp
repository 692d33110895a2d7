/*
 * Derives the vertical header from the glyph records and moves advance heights and top side
 * bearings between the vmtx data and those records. Reading depends on order: the glyph records
 * and the header must be there first, because the metrics cannot be split without the header's
 * long-metric count. Writing goes the other way: both tables recalculate the header from the same
 * glyph records, so their counts agree whichever is written first. Text output recalculates too,
 * so const methods here can change the header object.
 */
#include "truetype/ttvert.h"

#include <algorithm>
#include <cinttypes>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/ttlongmetrics.h"

namespace morvane {

namespace {

// A null font gives null, which callers take to mean that there is no glyph data to work from.
glyfTABLE* GlyfOf(const TTF* font) { return font ? font->GetFilledTableAs<glyfTABLE>(TT_glyf) : nullptr; }

vheaTABLE* VheaOf(const TTF* font) { return font ? font->GetFilledTableAs<vheaTABLE>(TT_vhea) : nullptr; }

// Reads the same 16 bits as a signed value: 0xFFFF becomes -1.
int16_t Signed(uint16_t v) { return static_cast<int16_t>(v); }

}  // namespace

// ---- vhea ----------------------------------------------------------------

vheaTABLE::vheaTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTRecordTable(TTTag("vhea"), font, length, checksum, offset)
{
}

void vheaTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0x00010000;
}

// With no glyphs the minimums stay at 32767 and the long-metric count becomes 0, which is why
// Write calls this only when there is a glyf table.
void vheaTABLE::Recalculate()
{
    SetState(TT_SOURCE_CALCULATED);
    // Signed 16-bit values throughout, as the table stores them.
    advanceHeightMax = 0;
    // Starting at the largest 16-bit value lets the first glyph with an outline replace it.
    minTopSideBearing = 32767;
    minBottomSideBearing = 32767;
    yMaxExtent = 0;
    glyfTABLE* glyf = GlyfOf(Font());
    const int n = glyf ? glyf->GlyphCount() : 0;
    for (int i = 0; i < n; ++i) {
        const TTGLYPH* g = glyf->Glyph(i);
        const int16_t advance = Signed(g->advanceHeight);
        advanceHeightMax = std::max(advanceHeightMax, advance);
        // A glyph without an outline has an advance but no bearings, as in
        // hhea.
        if (g->kind == TT_GLYPH_EMPTY || (g->kind == TT_GLYPH_SIMPLE && g->numberOfContours == 0)) continue;
        // Kinds other than empty and simple get here whatever their contour count.
        const int16_t height = static_cast<int16_t>(g->yMax - g->yMin);
        minTopSideBearing = std::min(minTopSideBearing, g->topSideBearing);
        // With advance 1000, top bearing 120, yMin -200 and yMax 600 the height is 800, the bottom
        // bearing 1000 - 120 - 800 = 80, and the extent below 120 + 800 = 920.
        minBottomSideBearing =
            std::min(minBottomSideBearing, static_cast<int16_t>(advance - g->topSideBearing - height));
        yMaxExtent = std::max(yMaxExtent, static_cast<int16_t>(g->topSideBearing + height));
    }
    // Advances 1000, 900, 1000, 1000 give 3: the fourth glyph shares the third's value, and 900
    // stops the loop. With no glyphs or one the loop condition fails at once, so a null glyf is
    // not touched.
    int count = n;
    while (count > 1 && glyf->Glyph(count - 2)->advanceHeight == glyf->Glyph(n - 1)->advanceHeight) --count;
    numOfLongVerMetrics = static_cast<uint16_t>(count);
}

int vheaTABLE::Write()
{
    if (!BeginWrite()) return 0;
    // Without glyph data the header keeps the values it was read with.
    if (GlyfOf(Font())) Recalculate();
    WriteRecord();
    return 1;
}

void vheaTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    if (!GlyfOf(Font())) return;
    // The fields shown are the derived ones, so the object is changed although the method is
    // const.
    const_cast<vheaTABLE*>(this)->Recalculate();
    WriteFieldText(s, "version", version, 16);
    WriteFieldText(s, "ascent", ascent);
    WriteFieldText(s, "descent", descent);
    WriteFieldText(s, "lineGap", lineGap);
    WriteFieldText(s, "advanceHeightMax", advanceHeightMax);
    WriteFieldText(s, "minTopSideBearing", minTopSideBearing);
    WriteFieldText(s, "minBottomSideBearing", minBottomSideBearing);
    WriteFieldText(s, "yMaxExtent", yMaxExtent);
    WriteFieldText(s, "caretSlopeRise", caretSlopeRise);
    WriteFieldText(s, "caretSlopeRun", caretSlopeRun);
    WriteFieldText(s, "caretOffset", caretOffset);
    WriteFieldText(s, "metricDataFormat", metricDataFormat);
}

void vheaTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    const_cast<vheaTABLE*>(this)->Recalculate();
    std::fprintf(f, "ver. %8.8" PRIx32 ", ascent %d, descent %d, linegap %d, advheightmax %d\n", version, ascent,
                 descent, lineGap, advanceHeightMax);
    std::fprintf(f,
                 "            minTopSideBearing %d, minBottomSideBearing %d, yMaxExtent %d, caretSlopeRise %d, "
                 "caretSlopeRun %d\n",
                 minTopSideBearing, minBottomSideBearing, yMaxExtent, caretSlopeRise, caretSlopeRun);
    std::fprintf(f, "            caretOffset %d, numOfLongVerMetrics %d\n", caretOffset,
                 static_cast<int>(numOfLongVerMetrics));
}

// ---- vmtx ----------------------------------------------------------------

vmtxTABLE::vmtxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("vmtx"), font, length, checksum, offset)
{
}

// A missing glyf or vhea table counts as success with nothing read; data that cannot be opened
// counts as failure.
int vmtxTABLE::Read()
{
    const TTF* font = Font();
    glyfTABLE* glyf = GlyfOf(font);
    const vheaTABLE* vhea = VheaOf(font);
    // Without a vertical header the long-metric count is unknown.
    if (!glyf || !vhea) return 1;
    BeCursor c;
    if (!OpenData(c)) return 0;
    // The count must still be the one from the file. A Recalculate before this point would replace
    // it with one taken from advances that have not been read yet.
    return VerticalMetrics::Read(*this, c, *glyf, vhea->numOfLongVerMetrics, "vhea");
}

int vmtxTABLE::Write()
{
    const TTF* font = Font();
    glyfTABLE* glyf = GlyfOf(font);
    vheaTABLE* vhea = VheaOf(font);
    // Checked before BeginWrite, so a table that cannot be written is not started.
    if (!glyf || !vhea) return 0;
    if (!BeginWrite()) return 0;
    // Brings the count up to date with the glyph records, since vmtx may be written before vhea.
    vhea->Recalculate();
    VerticalMetrics::Write(*Output(), *glyf, vhea->numOfLongVerMetrics);
    return 1;
}

void vmtxTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    const TTF* font = Font();
    glyfTABLE* glyf = GlyfOf(font);
    vheaTABLE* vhea = VheaOf(font);
    if (!glyf || !vhea) return;
    vhea->Recalculate();
    VerticalMetrics::WriteText(s, *glyf, vhea->numOfLongVerMetrics, "advanceHeight", "topSideBearing");
}

void vmtxTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    const TTF* font = Font();
    glyfTABLE* glyf = GlyfOf(font);
    vheaTABLE* vhea = VheaOf(font);
    if (!glyf || !vhea) return;
    // Uses the header's count as it stands, without recalculating.
    VerticalMetrics::Dump(f, *glyf, vhea->numOfLongVerMetrics, "advance height", "topside bearing");
}

}  // namespace morvane
