/*
 * Keeps the OS/2 metrics of a font: fills them with defaults or from the file's bytes, derives
 * some from the glyphs and character map, and writes them out as bytes, text or a dump.
 * VisitFields walks the fields in file order, and its list grows with the version. The table's
 * state steers Write: values as read are kept, but a bit setter or Recalculate marks the table
 * calculated, and Write then derives it again. Recalculate also runs from SetUnicodeRanges,
 * WriteFieldsText and Dump, and needs the cmap and glyf tables loaded. The name lookups go through
 * the registry's row accessors.
 */
#include "truetype/ttos2.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>

#include "truetype/ttcmap.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttregistry.h"

namespace morvane {

namespace {

struct WidthWeight {
    const char* name;
    int weight;
};
// The 27 weights add up to 1000, the total Recalculate tests for and divides by. Changing a weight
// here means changing both uses of 1000 there.
const WidthWeight kWidthWeights[27] = {
    {"a", 64}, {"b", 14}, {"c", 27}, {"d", 35}, {"e", 100}, {"f", 20}, {"g", 14}, {"h", 42}, {"i", 63},
    {"j", 3},  {"k", 6},  {"l", 35}, {"m", 20}, {"n", 56},  {"o", 56}, {"p", 17}, {"q", 4},  {"r", 49},
    {"s", 56}, {"t", 71}, {"u", 31}, {"v", 10}, {"w", 18},  {"x", 3},  {"y", 18}, {"z", 2},  {"space", 166}};

}  // namespace

OS2TABLE::OS2TABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTRecordTable(TTTag("OS/2"), font, length, checksum, offset)
{
}

// The sizes add up what VisitFields passes: 78 bytes for version 0, 8 more for the two code page
// words, 10 more for the five fields of version 2 and 4 more for the optical sizes of version 5.
// Versions 3 and 4 add no field.
size_t OS2TABLE::SizeOfVersion(int v) { return v <= 0 ? 78 : v == 1 ? 86 : v <= 4 ? 96 : 100; }

void OS2TABLE::Reset()
{
    TTF_TABLE::Reset();
    const TTF* font = Font();
    // The defaults scale with the em, so head should have its unitsPerEm before this runs; without
    // a head table 2048 is used.
    const auto* head = font ? font->GetTableAs<headTABLE>(TT_head) : nullptr;
    const double u = head ? head->unitsPerEm : 2048;
    // The cast cuts toward zero: at 2048 units 0.1 gives 204 and -0.17 gives -348.
    auto t = [u](double f) { return static_cast<int16_t>(u * f); };
    version = 0;
    xAvgCharWidth = 0;
    usWeightClass = 400;
    usWidthClass = 5;
    fsType = 1;
    ySubscriptXSize = ySubscriptYSize = t(0.1);
    ySubscriptXOffset = 0;
    ySubscriptYOffset = t(0.14);
    ySuperscriptXSize = ySuperscriptYSize = t(0.1);
    ySuperscriptXOffset = 0;
    ySuperscriptYOffset = t(0.47);
    yStrikeoutSize = t(0.05);
    yStrikeoutPosition = t(0.25);
    sFamilyClass = 0;
    std::memset(panose, 0, sizeof panose);
    std::memset(unicoderange, 0, sizeof unicoderange);
    std::memcpy(vendor, "SWAP", 4);
    Selection = usFirstCharIndex = usLastCharIndex = 0;
    sTypoAscender = t(0.75);
    sTypoDescender = t(-0.17);
    sTypoLineGap = t(0.03);
    usWinAscent = usWinDescent = 0;
    codepagerange[0] = codepagerange[1] = 0;
    sxHeight = sCapHeight = 0;
    usDefaultChar = usBreakChar = usMaxContext = 0;
    usLowerOpticalPointSize = usUpperOpticalPointSize = 0;
}

int OS2TABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = 0;
    // A version 0 table has no code page words, so VisitFields would leave old ones standing, and
    // IsCodePageBitSet looks at them whatever the version is.
    codepagerange[0] = codepagerange[1] = 0;
    // The version is read ahead only for the length check; the cursor then goes back to 0 because
    // VisitFields reads it again as its first field. A version 7 table needs 100 bytes, like
    // version 5.
    const uint16_t v = c.U16();
    c.Seek(0);
    version = v;
    // The fields of a later version than this reader knows stop at
    // version 5's.
    if (c.Size() < SizeOfVersion(std::min<int>(v, 5)))
        return Fail(TT_ERR_SHORT_READ, "the table is shorter than its version " + std::to_string(v) + " needs");
    FieldReader<ByteOrder::Big> r(c);
    VisitFields(r, *this);
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends early");
    return 1;
}

int OS2TABLE::Write()
{
    if (!BeginWrite()) return 0;
    // A table as read keeps its values: a font read and written back keeps
    // its OS/2 table byte for byte. A table built or changed is recomputed.
    if (State() != TT_SOURCE_IMPORTED) Recalculate();
    WriteRecord();
    return 1;
}

// Without a loaded cmap and glyf this returns early and leaves both values and state alone.
// Otherwise the table counts as calculated from here on, even if no number changes.
void OS2TABLE::Recalculate()
{
    const TTF* font = Font();
    auto* cmap = font ? font->GetTableAs<cmapTABLE>(TT_cmap) : nullptr;
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    if (!cmap || !glyf || cmap->State() == TT_SOURCE_NONE || glyf->State() == TT_SOURCE_NONE) return;
    SetState(TT_SOURCE_CALCULATED);
    TTcmapSubtable* unicode = cmap->FindSubtable(3, 1);
    TTcmapSubtable* symbol = cmap->FindSubtable(3, 0);
    // The Unicode subtable wins when the font has both; with neither, the character indexes keep
    // their values.
    TTcmapSubtable* m = unicode ? unicode : symbol;
    const int n = glyf->GlyphCount();

    // Average width: weighted by the letters' frequencies when the font
    // names each of them once, else over all glyphs.
    int64_t sum = 0, weights = 0;
    bool weighted = false;
    if (unicode && !symbol) {
        // Letters are matched by glyph name, not through the character map, so the names must
        // already be in the glyph records, for instance from postTABLE::Read.
        for (int i = 0; i < n; ++i) {
            const TTGLYPH* g = glyf->Glyph(i);
            const char* name = g->name.GetName();
            for (const WidthWeight& w : kWidthWeights)
                if (std::strcmp(name, w.name) == 0) {
                    sum += static_cast<int64_t>(g->advanceWidth) * w.weight;
                    weights += w.weight;
                    break;
                }
        }
        // A font lacking only "z" reaches 998 and one naming "e" twice reaches 1100; both fall
        // back to the plain average.
        weighted = weights == 1000;
    }
    if (weighted) {
        // An "e" 1200 units wide adds 120000 to the sum and so 120 units to the average.
        xAvgCharWidth = static_cast<int16_t>(sum / 1000);
    } else {
        int64_t total = 0;
        for (int i = 0; i < n; ++i) total += glyf->Glyph(i)->advanceWidth;
        xAvgCharWidth = static_cast<int16_t>(n ? total / n : 0);
    }

    // Windows ascent and descent over every glyph, so that no glyph is
    // clipped.
    int32_t a = 0, d = 0;
    for (int i = 0; i < n; ++i) {
        const TTGLYPH* g = glyf->Glyph(i);
        if (g->kind == TT_GLYPH_EMPTY) continue;
        a = std::max<int32_t>(a, g->yMax);
        // Descent is a positive distance below the baseline: a yMin of -420 gives 420. A glyph
        // wholly above the baseline changes nothing, since d starts at 0.
        d = std::max<int32_t>(d, -g->yMin);
    }
    const int margin = font->HeadBoxMargin();
    a += margin;
    d += margin;
    // Raises a stored value that is too small but lowers it only when it is more than 10 percent
    // too large. A stored 1000 stays for a measured 950, becomes 880 for 880 and 1010 for 1010.
    // The test for 0 keeps the division defined.
    auto settle = [](uint16_t& stored, int32_t measured) {
        if (measured > stored || (stored != 0 && static_cast<double>(stored - measured) / stored > 0.1))
            stored = static_cast<uint16_t>(std::clamp<int32_t>(measured, 0, 0xFFFF));
    };
    settle(usWinAscent, a);
    settle(usWinDescent, d);

    if (m) {
        uint32_t first = 0, last = 0;
        bool any = false;
        // The counter is 32 bits wide because a 16-bit one would wrap after 0xFFFF and never end
        // the loop.
        for (uint32_t code = 0; code <= 0xFFFF; ++code)
            if (m->MapCode(code)) {
                if (!any) first = code;
                last = code;
                any = true;
            }
        usFirstCharIndex = static_cast<uint16_t>(any ? first : 0);
        // Characters beyond 0xFFFF (read but not kept) make it 0xFFFF.
        usLastCharIndex = static_cast<uint16_t>(cmap->UnkeptMappings() || cmap->SupplementaryMappings() ? 0xFFFF : any ? last : 0);
    }
}

// Counts the codes and the mapped codes of each range bit, then compares their share with percent,
// held to 1..100. With neither Windows subtable the bits stay as they are, but Recalculate still
// runs.
void OS2TABLE::SetUnicodeRanges(int percent)
{
    const TTF* font = Font();
    auto* cmap = font ? font->GetTableAs<cmapTABLE>(TT_cmap) : nullptr;
    const int p = std::min(std::max(percent, 1), 100);
    if (cmap && cmap->FindSubtable(3, 0)) {
        std::memset(unicoderange, 0, sizeof unicoderange);
        // A symbol font gets bit 31 alone, whatever percent says.
        SetUnicodeRangeBit(31, 1);
    } else if (TTcmapSubtable* s = cmap ? cmap->FindSubtable(3, 1) : nullptr) {
        // Several rows may share a bit, so the counts are gathered first and judged after the last
        // row. A row's bit indexes these vectors and has to be below kUnicodeRangeBits.
        std::vector<int64_t> codes(kUnicodeRangeBits, 0), mapped(kUnicodeRangeBits, 0);
        for (int i = 0; const TTUnicodeRange* row = TTUnicodeRangeEntry(i); ++i) {
            // An inverted row would wrap the unsigned count below into a huge number.
            if (row->last < row->first) continue;
            codes[row->bit] += row->last - row->first + 1;
            for (uint32_t c = row->first; c <= row->last; ++c) mapped[row->bit] += s->MapCode(c) != 0;
        }
        // Compares in whole numbers: for 128 codes at 50 percent, 64 mapped give 6400 >= 6400 and
        // set the bit, while 63 give 6300 and clear it. A bit without codes needs its own test, as
        // 0 >= 0 would set it.
        for (int bit = 0; bit < kUnicodeRangeBits; ++bit)
            SetUnicodeRangeBit(bit, codes[static_cast<size_t>(bit)] > 0 &&
                                        100 * mapped[static_cast<size_t>(bit)] >= p * codes[static_cast<size_t>(bit)]);
    }
    Recalculate();
}

// The bits lie in four 32-bit words, lowest first: bit 57 is bit 25 of word 1. A bit outside
// 0..127 is ignored before the state changes, so an imported table stays imported.
void OS2TABLE::SetUnicodeRangeBit(int bit, int on)
{
    if (bit < 0 || bit > 127) return;
    SetState(TT_SOURCE_CALCULATED);
    const uint32_t mask = 1u << (bit % 32);
    unicoderange[bit / 32] = on ? (unicoderange[bit / 32] | mask) : (unicoderange[bit / 32] & ~mask);
}

// The range test comes first, so a bit outside the range answers 0 without indexing the array.
int OS2TABLE::IsUnicodeRangeBitSet(int bit) const
{
    return bit >= 0 && bit <= 127 && (unicoderange[bit / 32] >> (bit % 32) & 1u);
}

// Bit 32 is bit 0 of the second word. The version is not raised here, and VisitFields passes these
// words only from version 1 on.
void OS2TABLE::SetCodePageBit(int bit, int on)
{
    if (bit < 0 || bit > 63) return;
    SetState(TT_SOURCE_CALCULATED);
    const uint32_t mask = 1u << (bit % 32);
    codepagerange[bit / 32] = on ? (codepagerange[bit / 32] | mask) : (codepagerange[bit / 32] & ~mask);
}

int OS2TABLE::IsCodePageBitSet(int bit) const
{
    return bit >= 0 && bit <= 63 && (codepagerange[bit / 32] >> (bit % 32) & 1u);
}

// Only an exact key has a name: 400 gives "Normal", 450 gives an empty string.
const char* OS2TABLE::WeightClassName(int v) { return TableDescription(static_cast<uint32_t>(v), TTWeightClassEntry); }
const char* OS2TABLE::WidthClassName(int v) { return TableDescription(static_cast<uint32_t>(v), TTWidthClassEntry); }
const char* OS2TABLE::FamilyClassName(int v)
{
    // The 16-bit cast keeps a negative sFamilyClass from sign-extending into a key that no row
    // has. The high byte is the class, the low byte the subclass: 0x0801 gives "Sans Serifs, IBM
    // Neo-grotesque Gothic".
    return TableDescription(static_cast<uint32_t>(static_cast<uint16_t>(v)), TTFamilyClassEntry);
}
const char* OS2TABLE::PanoseDigitName(int digit)
{
    const TTPanoseTexts* row = TTPanoseRow(digit);
    return row ? row->texts[0] : "";
}
const char* OS2TABLE::PanoseValueName(int digit, int value)
{
    const TTPanoseTexts* row = TTPanoseRow(digit);
    // Slot 0 of a row names the digit itself, so value 0 is found at slot 1.
    return row && value >= 0 && value < 16 ? row->texts[value + 1] : "";
}
const char* OS2TABLE::UnicodeRangeName(int bit)
{
    // A row's position is not its bit, so the rows are searched; where rows share a bit, the first
    // one names it.
    for (int i = 0; const TTUnicodeRange* row = TTUnicodeRangeEntry(i); ++i)
        if (row->bit == bit) return row->name;
    return "";
}
const char* OS2TABLE::CodePageName(int bit)
{
    // Here the bit is the row index itself, so the code page rows must stand in bit order without
    // gaps.
    const TTCodePage* row = TTCodePageEntry(bit);
    return row ? row->name : "";
}

void OS2TABLE::WriteFieldsText(IndentingTextStream& s) const
{
    // The const is cast away so that the text shows current derived values. With cmap and glyf
    // loaded this changes the table and marks it calculated, so a later Write recalculates too.
    const_cast<OS2TABLE*>(this)->Recalculate();
    WriteFieldText(s, "version", version, 16);
    WriteFieldText(s, "xAvgCharWidth", xAvgCharWidth);
    WriteFieldText(s, "usWeightClass", WeightClassName(usWeightClass));
    WriteFieldText(s, "usWidthClass", WidthClassName(usWidthClass));
    WriteFieldText(s, "fsType", fsType, 16);
    const std::pair<const char*, int16_t> sizes[] = {
        {"ySubscriptXSize", ySubscriptXSize},         {"ySubscriptYSize", ySubscriptYSize},
        {"ySubscriptXOffset", ySubscriptXOffset},     {"ySubscriptYOffset", ySubscriptYOffset},
        {"ySuperscriptXSize", ySuperscriptXSize},     {"ySuperscriptYSize", ySuperscriptYSize},
        {"ySuperscriptXOffset", ySuperscriptXOffset}, {"ySuperscriptYOffset", ySuperscriptYOffset},
        {"yStrikeoutSize", yStrikeoutSize},           {"yStrikeoutPosition", yStrikeoutPosition}};
    for (const auto& [key, value] : sizes) WriteFieldText(s, key, value);
    WriteFieldText(s, "sFamilyClass", FamilyClassName(sFamilyClass));
    s << "panose = {\n";
    for (int d = 0; d < 10; ++d) WriteFieldText(s, PanoseDigitName(d), PanoseValueName(d, panose[d]));
    s << "}\nunicoderange = {\n";
    for (int bit = 0; bit < 128; ++bit)
        if (IsUnicodeRangeBitSet(bit)) s << "'" << UnicodeRangeName(bit) << "'\n";
    s << "}\n";
    // The four vendor bytes have no closing zero, so the length is given.
    WriteFieldText(s, "vendor", std::string(reinterpret_cast<const char*>(vendor), 4));
    static const char* const kSelection[] = {"ITALIC", "UNDERSCORE", "NEGATIVE", "OUTLINED", "STRIKEOUT", "BOLD", "REGULAR"};
    s << "Selection = {\n";
    for (int bit = 0; bit < 7; ++bit)
        if (Selection >> bit & 1) s << kSelection[bit] << "\n";
    s << "}\n";
    WriteFieldText(s, "usFirstCharIndex", usFirstCharIndex, 16);
    WriteFieldText(s, "usLastCharIndex", usLastCharIndex, 16);
    WriteFieldText(s, "sTypoAscender", sTypoAscender);
    WriteFieldText(s, "sTypoDescender", sTypoDescender);
    WriteFieldText(s, "sTypoLineGap", sTypoLineGap);
    WriteFieldText(s, "usWinAscent", usWinAscent);
    WriteFieldText(s, "usWinDescent", usWinDescent);
    if (version != 0) {
        s << "codepagerange = {\n";
        for (int bit = 0; bit < 64; ++bit)
            if (IsCodePageBitSet(bit)) s << "'" << CodePageName(bit) << "'\n";
        s << "}\n";
    }
}

void OS2TABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    const_cast<OS2TABLE*>(this)->Recalculate();
    std::fprintf(f, "ver. %04x, xavgcw = %d, WeightClass = %s, WidthClass = %s, fsType = %x\n",
                 static_cast<unsigned>(version), xAvgCharWidth, WeightClassName(usWeightClass),
                 WidthClassName(usWidthClass), static_cast<unsigned>(fsType));
    std::fprintf(f, "  ySubscript: XSize = %d, YSize = %d, XOffset = %d, YOffset = %d\n", ySubscriptXSize,
                 ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset);
    std::fprintf(f, "  ySuperscript: XSize = %d, YSize = %d, XOffset = %d, YOffset = %d\n", ySuperscriptXSize,
                 ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset);
    std::fprintf(f, "  yStrikeoutSize = %d, yStrikeoutPosition = %d\n", yStrikeoutSize, yStrikeoutPosition);
    std::fprintf(f, "  FamilyClass = %s(%02x)\nPANOSE:\n", FamilyClassName(sFamilyClass),
                 static_cast<unsigned>(static_cast<uint16_t>(sFamilyClass)));
    for (int d = 0; d < 10; ++d) std::fprintf(f, "%s = %s\n", PanoseDigitName(d), PanoseValueName(d, panose[d]));
    // The highest word comes first, so the four read as one 128-bit number with bit 0 at the far
    // right.
    std::fprintf(f, "  UnicodeRange = %8.8" PRIx32 " %8.8" PRIx32 " %8.8" PRIx32 " %8.8" PRIx32 ", which means:\n",
                 unicoderange[3], unicoderange[2], unicoderange[1], unicoderange[0]);
    bool firstName = true;
    for (int bit = 0; bit < 128; ++bit)
        if (IsUnicodeRangeBitSet(bit)) {
            std::fprintf(f, "%s%s", firstName ? "" : ", ", UnicodeRangeName(bit));
            firstName = false;
        }
    // The precision of 4 stops the output at the end of the array, which has no closing zero.
    std::fprintf(f, "\n  vendor = '%4.4s'", reinterpret_cast<const char*>(vendor));
    std::fprintf(f, "  Selection: %s", Selection ? "" : "none");
    static const char* const kSelection[] = {"ITALIC", "UNDERSCORE", "NEGATIVE", "OUTLINED", "STRIKEOUT", "BOLD", "REGULAR"};
    for (int bit = 0; bit < 7; ++bit)
        if (Selection >> bit & 1) std::fprintf(f, "%s ", kSelection[bit]);
    std::fprintf(f, "\n  Char indices: %x..%x, Typo Ascender = %d, Descender = %d, Line Gap = %d\n",
                 static_cast<unsigned>(usFirstCharIndex), static_cast<unsigned>(usLastCharIndex), sTypoAscender,
                 sTypoDescender, sTypoLineGap);
    std::fprintf(f, "  Win: Ascent = %d, Descent = %d", static_cast<int>(usWinAscent), static_cast<int>(usWinDescent));
    if (version != 0)
        std::fprintf(f, "  CodePage Range = %08" PRIx32 "%08" PRIx32 ", which means\n", codepagerange[1], codepagerange[0]);
    firstName = true;
    for (int bit = 0; bit < 64; ++bit)
        if (IsCodePageBitSet(bit)) {
            std::fprintf(f, "%s%s", firstName ? "" : ", ", CodePageName(bit));
            firstName = false;
        }
    std::fprintf(f, "\n");
}

}  // namespace morvane
