/*
 * Keeps the maximum profile in step with the glyphs and holds the PCL 5 record with its defaults.
 * Reading maxp sizes the glyf table's glyph list, so it has to happen before the glyphs can be
 * filled in. Later the direction reverses: Recalculate derives the outline statistics from the
 * glyphs, fpgm and prep, and writing, text output and dumping call on it first. The glyph count
 * written or printed comes from the glyf table, not from the count read. PCLT takes its defaults
 * from head and hhea when those exist.
 */
#include "truetype/ttmaxp.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttinstr.h"

namespace morvane {

namespace {

// Saturates instead of wrapping: 70000 becomes 65535, where a plain cast would give 4464 and
// understate the maximum.
uint16_t Clamp16(uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); }

}  // namespace

maxpTABLE::maxpTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("maxp"), font, length, checksum, offset)
{
}

void maxpTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    if (const auto* m = dynamic_cast<const maxpTABLE*>(&source); m && m != this) {
        version = m->version;
        numGlyphsRead = m->numGlyphsRead;
        // The statistics travel through a byte buffer, written from the source and read back into
        // this object, so VisitStatistics stays the single list of fields. The const_cast is there
        // because the visitor takes a mutable reference.
        BeBuilder b;
        FieldWriter<ByteOrder::Big> w(b);
        VisitStatistics(w, const_cast<maxpTABLE&>(*m));
        BeCursor c(b.Vector());
        FieldReader<ByteOrder::Big> r(c);
        VisitStatistics(r, *this);
    }
}

void maxpTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0x00010000;
    maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
    maxZones = maxTwilightPoints = maxStorage = maxFunctionDefs = maxInstructionDefs = 0;
    maxStackElements = maxSizeOfInstructions = maxComponentElements = maxComponentDepth = 0;
}

int maxpTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U32();
    const uint16_t numGlyphs = c.U16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends before its glyph count");
    numGlyphsRead = numGlyphs;
    // Version 0.5 (PostScript outlines) stops after numGlyphs.
    if (c.Remaining() >= 26) {
        // The thirteen 16-bit statistics take exactly 26 bytes, so this read cannot run short.
        // With fewer bytes left, the fields keep the values they had.
        FieldReader<ByteOrder::Big> r(c);
        VisitStatistics(r, *this);
    }
    TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    // Glyphs of a table in the imported state are left as they are, whatever count this record
    // gives.
    if (glyf && glyf->State() != TT_SOURCE_IMPORTED) {
        // A glyph count the loca table cannot hold is refused before a
        // glyph is made for it.
        const TTF_TABLE* loca = font->GetTable(TT_loca);
        // loca holds one offset more than there are glyphs, each of at least 2 bytes: 100 glyphs
        // need 202 bytes or more. The product is computed in 32 bits, so a count of 65535 does not
        // wrap. A missing loca is accepted only for a count of zero.
        if (numGlyphs > 0 && (!loca || loca->DirectoryLength() < (uint32_t{numGlyphs} + 1) * 2u))
            return Fail(TT_ERR_BAD_DATA, "the glyph count is larger than the loca table holds");
        glyf->MakeGlyphs(numGlyphs);
    }
    return 1;
}

// Without a glyf table, or with one that has no source, the statistics stay as they are. Twilight
// points, storage, function and instruction definitions and stack depth are not touched, since
// nothing here derives them from the glyphs.
void maxpTABLE::Recalculate()
{
    TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    if (!glyf || glyf->State() == TT_SOURCE_NONE) return;
    SetState(TT_SOURCE_CALCULATED);
    // The loop below can only raise these values, so they must start over or a maximum from
    // since-removed glyphs would survive.
    maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
    maxZones = 2;
    maxSizeOfInstructions = 0;
    maxComponentElements = 0;
    // One is the floor, so a font with no composite glyphs still reports a depth of 1.
    maxComponentDepth = 1;
    // maxSizeOfInstructions covers the font program and the control value program as well as the
    // glyphs, so the longest of them all wins.
    if (const TTF_TABLE* fpgm = font->GetTable(TT_fpgm)) maxSizeOfInstructions = Clamp16(static_cast<uint32_t>(fpgm->Data().size()));
    if (const TTF_TABLE* prep = font->GetTable(TT_prep))
        maxSizeOfInstructions = std::max(maxSizeOfInstructions, Clamp16(static_cast<uint32_t>(prep->Data().size())));
    std::vector<TTCompositeCounts> counts;
    // Fills one entry per glyph, indexed as in the glyf table. On failure the error moves to this
    // table, where Write checks for it, and the statistics have already been partly reset.
    if (!glyf->ComputeCompositeCounts(counts)) {
        TakeError(*glyf);
        return;
    }
    for (int i = 0; i < glyf->GlyphCount(); ++i) {
        const TTGLYPH* g = glyf->Glyph(i);
        const TTCompositeCounts& c = counts[static_cast<size_t>(i)];
        // Simple and composite glyphs feed separate maxima: a simple glyph of 40 points and a
        // composite totalling 70 give maxPoints 40 and maxCompositePoints 70. A glyph of any other
        // kind adds nothing.
        if (g->kind == TT_GLYPH_SIMPLE) {
            maxContours = std::max(maxContours, Clamp16(c.contours));
            maxPoints = std::max(maxPoints, Clamp16(c.points));
            maxSizeOfInstructions = std::max(maxSizeOfInstructions, Clamp16(c.instructionBytes));
        } else if (g->kind == TT_GLYPH_COMPOSITE) {
            maxSizeOfInstructions = std::max(maxSizeOfInstructions, Clamp16(c.instructionBytes));
            maxComponentDepth = std::max(maxComponentDepth, c.depth);
            maxCompositePoints = std::max(maxCompositePoints, Clamp16(c.points));
            maxCompositeContours = std::max(maxCompositeContours, Clamp16(c.contours));
            // Counts the components the glyph lists directly; nesting shows up in the depth
            // instead.
            maxComponentElements = std::max(maxComponentElements, Clamp16(static_cast<uint32_t>(g->components.size())));
        }
    }
}

int maxpTABLE::Write()
{
    if (!BeginWrite()) return 0;
    const TTF* font = Font();
    // When the font reports that it is rewriting, the statistics go out as they stand. Otherwise
    // they are derived anew.
    if (!font || !font->Rewriting()) Recalculate();
    // Recalculate returns nothing, so its failure is visible only through the error it took over
    // from glyf. This check has to come before any field is written.
    if (Error() != 0) return 0;
    const auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    BeBuilder& b = *Output();
    b.U32(version).U16(static_cast<uint16_t>(glyf ? glyf->GlyphCount() : 0));
    FieldWriter<ByteOrder::Big> w(b);
    VisitStatistics(w, *this);
    return 1;
}

void maxpTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    auto* self = const_cast<maxpTABLE*>(this);
    // The text shows freshly derived values, so even this const method updates the object,
    // including its state. It must run before the array below copies the fields.
    self->Recalculate();
    const TTF* font = Font();
    const auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    WriteFieldText(s, "version", version, 16);
    WriteFieldText(s, "numGlyphs", glyf ? glyf->GlyphCount() : 0);
    const std::pair<const char*, uint16_t> fields[] = {
        {"maxPoints", maxPoints},
        {"maxContours", maxContours},
        {"maxCompositePoints", maxCompositePoints},
        {"maxCompositeContours", maxCompositeContours},
        {"maxZones", maxZones},
        {"maxTwilightPoints", maxTwilightPoints},
        {"maxStorage", maxStorage},
        {"maxFunctionDefs", maxFunctionDefs},
        {"maxInstructionDefs", maxInstructionDefs},
        {"maxStackElements", maxStackElements},
        {"maxSizeOfInstructions", maxSizeOfInstructions},
        {"maxComponentElements", maxComponentElements},
        {"maxComponentDepth", maxComponentDepth}};
    for (const auto& [key, value] : fields) WriteFieldText(s, key, value);
}

void maxpTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    const TTF* font = Font();
    const auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    // Brings the figures up to date before printing, which changes the object although Dump is
    // const.
    if (glyf) const_cast<maxpTABLE*>(this)->Recalculate();
    std::fprintf(f, "ver. %8.8" PRIx32 ", %d glyphs, %d points, %d contours, %d comp points\n", version,
                 glyf ? glyf->GlyphCount() : 0, maxPoints, maxContours, maxCompositePoints);
    std::fprintf(f, "%d comp contours, %d zones, %d twilight points, storage[%d], %d FDEFs,  %d IDEFs\n",
                 maxCompositeContours, maxZones, maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs);
    std::fprintf(f, "stack[%d], max glyph instr = %d, max comp elements = %d, max comp depth = %d\n", maxStackElements,
                 maxSizeOfInstructions, maxComponentElements, maxComponentDepth);
}

// ---- PCLT ----------------------------------------------------------------

pcltTABLE::pcltTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTRecordTable(TTTag("PCLT"), font, length, checksum, offset)
{
}

// Builds default values from the font's own metrics, so head and hhea should be filled in before
// this runs if their values are to count.
void pcltTABLE::Reset()
{
    TTF_TABLE::Reset();
    const TTF* font = Font();
    const auto* head = font ? font->GetTableAs<headTABLE>(TT_head) : nullptr;
    const auto* hhea = font ? font->GetTableAs<hheaTABLE>(TT_hhea) : nullptr;
    // Without head the em is taken as 2048, giving a Pitch of 1372 and an xHeight of 1024 by
    // integer division.
    const uint32_t u = head ? head->unitsPerEm : 2048;
    Version = FontNumber = 0;
    Pitch = static_cast<uint16_t>(u * 67 / 100);
    xHeight = static_cast<uint16_t>(u / 2);
    Style = TypeFamily = 0;
    // The ascender serves as cap height when hhea exists; otherwise three quarters of the em is
    // used, 1536 for an em of 2048.
    CapHeight = static_cast<uint16_t>(hhea ? hhea->ascender : u * 75 / 100);
    SymbolSet = 926;
    // The name is a fixed 16-byte field padded with spaces and has no terminating zero.
    std::memset(Typeface, ' ', sizeof Typeface);
    const uint8_t complement[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(CharacterComplement, complement, sizeof complement);
    // Copies exactly the six characters and leaves out the literal's terminator, for which
    // FileName has no room.
    std::memcpy(FileName, "   R00", 6);
    StrokeWeight = WidthType = 0;
    SerifStyle = Reserved = 0;
}

int pcltTABLE::Write()
{
    if (!BeginWrite()) return 0;
    WriteRecord();
    return 1;
}

void pcltTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "Version", Version, 16);
    WriteFieldText(s, "FontNumber", FontNumber, 16);
    WriteFieldText(s, "Pitch", Pitch);
    WriteFieldText(s, "xHeight", xHeight);
    WriteFieldText(s, "Style", Style, 16);
    WriteFieldText(s, "TypeFamily", TypeFamily, 16);
    WriteFieldText(s, "CapHeight", CapHeight);
    WriteFieldText(s, "SymbolSet", SymbolSet, 16);
    // Widened to the 64-bit integers WriteArrayText takes, so the bytes come out as numbers and
    // not as characters.
    std::vector<int64_t> complement(std::begin(CharacterComplement), std::end(CharacterComplement));
    WriteArrayText(s, "CharacterComplement", complement, 16, 3);
    WriteFieldText(s, "StrokeWeight", StrokeWeight, 16);
    WriteFieldText(s, "WidthType", WidthType, 16);
    WriteFieldText(s, "SerifStyle", SerifStyle, 16);
    WriteFieldText(s, "Reserved", Reserved, 16);
}

void pcltTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "Version %8.8" PRIx32 ", FontNumber %8.8" PRIx32 ", Pitch %d, xHeight %d, Style %04x\n", Version,
                 FontNumber, Pitch, xHeight, static_cast<unsigned>(Style));
    // The precision in %.16s, like %.6s for FileName below, stops printf at the end of the array,
    // since neither field need contain a zero byte.
    std::fprintf(f, "TypeFamily %04x, CapHeight %d, SymbolSet %04x, Typeface '%.16s'\n", static_cast<unsigned>(TypeFamily),
                 CapHeight, static_cast<unsigned>(SymbolSet), reinterpret_cast<const char*>(Typeface));
    std::fprintf(f, "CharacterComplement");
    for (uint8_t b : CharacterComplement) std::fprintf(f, " %02x", b);
    std::fprintf(f, ", FileName '%.6s'\n", reinterpret_cast<const char*>(FileName));
    std::fprintf(f, "StrokeWeight %d, WidthType %d, SerifStyle %d\n", StrokeWeight, WidthType, SerifStyle);
}

}  // namespace morvane
