// Multiple Master metrics files (".mmm"): WriteMmmFile and ReadMmmFile. A
// 376-byte header, the names of the unencoded glyphs, the pairs between
// encoded glyphs (by code) and between unencoded ones (by index), the axis
// records with their design maps, one block per master (font-wide metrics,
// coordinates, widths, kerning values) and the instance names.
// Little-endian, every record one field list; every offset and count read
// from a file is checked against its size before use.

#include "metrics/mmm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/bytecursor.h"
#include "base/safesave.h"
#include "geometry/outputprep.h"
#include "metrics/helpers.h"
#include "model/font.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// The record sizes must equal the bytes that the matching VisitFields moves, since the writer
// computes every offset from them before it writes anything. A field added to a record needs its
// size changed here too.
constexpr uint16_t kMmmVersion = 263;
constexpr uint32_t kHeaderSize = 376;
constexpr uint32_t kAxisRecordSize = 108;
constexpr uint32_t kMasterRecordSize = 152;
constexpr uint32_t kInstanceNameSize = 32;
// Limit in bytes of the name pool, terminating NULs included; it also keeps the size within the
// header's 16-bit poolSize.
constexpr uint32_t kMaxPool = 32767;

// The defaults are what the writer puts out for a field it does not set. A number at the end of a
// "zero" field's name is its byte offset in the header, which helps to check the layout: zero176
// follows 176 bytes of fields.
struct MmmHeader {
    uint16_t version = kMmmVersion;
    uint16_t flags = 3;
    char copyright[72] = {};
    char versionText[8] = {};
    char fontName[80] = {};
    uint8_t style = 0;
    uint8_t axisKinds = 0;
    uint8_t family = 0;
    uint8_t zero167 = 0;
    uint16_t charset = 0;
    // First above last stands for an empty code range. The writer moves the two only when it finds
    // an encoded glyph, so a font without any keeps 255 and 0 and gets no width table.
    uint16_t firstCode = 255;
    uint16_t lastCode = 0;
    uint16_t defaultChar = 0;
    uint16_t zero176 = 0;
    uint16_t kpCount = 0;
    uint16_t zero180 = 0;
    uint16_t unencodedCount = 0;
    uint16_t poolSize = 0;
    uint16_t kiCount = 0;
    uint16_t unitsPerEm = 1000;
    uint16_t unitsPerEm2 = 1000;
    uint32_t magic = 644;
    uint16_t axisCount = 0;
    uint16_t masterCount = 0;
    uint16_t instanceNameCount = 1;
    char baseName[5] = {};
    uint8_t zero207 = 0;
    char shortName[32] = {};
    char zero240[80] = {};
    uint32_t poolOffset = 0;
    uint32_t kpOffset = 0;
    uint32_t kiOffset = 0;
    uint32_t zero332 = 0;
    uint32_t zero336 = 0;
    uint32_t axisTableOffset = 0;
    uint32_t masterTableOffset = 0;
    uint32_t instanceNamesOffset = 0;
    char zero352[24] = {};
};

// The order of these calls is the file format. FieldWriter and FieldReader both go through this
// list, so writing and reading cannot drift apart, but a moved or added line shifts each field
// after it.
template <typename V>
void VisitFields(V& v, MmmHeader& h)
{
    v.U16(h.version);
    v.U16(h.flags);
    v.Bytes(h.copyright, sizeof h.copyright);
    v.Bytes(h.versionText, sizeof h.versionText);
    v.Bytes(h.fontName, sizeof h.fontName);
    v.U8(h.style);
    v.U8(h.axisKinds);
    v.U8(h.family);
    v.U8(h.zero167);
    v.U16(h.charset);
    v.U16(h.firstCode);
    v.U16(h.lastCode);
    v.U16(h.defaultChar);
    v.U16(h.zero176);
    v.U16(h.kpCount);
    v.U16(h.zero180);
    v.U16(h.unencodedCount);
    v.U16(h.poolSize);
    v.U16(h.kiCount);
    v.U16(h.unitsPerEm);
    v.U16(h.unitsPerEm2);
    v.U32(h.magic);
    v.U16(h.axisCount);
    v.U16(h.masterCount);
    v.U16(h.instanceNameCount);
    v.Bytes(h.baseName, sizeof h.baseName);
    v.U8(h.zero207);
    v.Bytes(h.shortName, sizeof h.shortName);
    v.Bytes(h.zero240, sizeof h.zero240);
    v.U32(h.poolOffset);
    v.U32(h.kpOffset);
    v.U32(h.kiOffset);
    v.U32(h.zero332);
    v.U32(h.zero336);
    v.U32(h.axisTableOffset);
    v.U32(h.masterTableOffset);
    v.U32(h.instanceNamesOffset);
    v.Bytes(h.zero352, sizeof h.zero352);
}

// The fixed part of an axis record; its map entries follow it directly, hence the default
// mapOffset, which counts from the start of the record. The size field covers both parts: with
// three map points it is 108 + 3 * 8 = 132.
struct MmmAxisRecord {
    uint16_t size = kAxisRecordSize;
    char label[32] = {};
    char name[32] = {};
    char type[6] = {};
    int16_t firstDesign = 0;
    int16_t lastDesign = 0;
    uint16_t mapCount = 0;
    char zero78[22] = {};
    uint32_t mapOffset = kAxisRecordSize;
    uint32_t zero104 = 0;
};

template <typename V>
void VisitFields(V& v, MmmAxisRecord& a)
{
    v.U16(a.size);
    v.Bytes(a.label, sizeof a.label);
    v.Bytes(a.name, sizeof a.name);
    v.Bytes(a.type, sizeof a.type);
    v.I16(a.firstDesign);
    v.I16(a.lastDesign);
    v.U16(a.mapCount);
    v.Bytes(a.zero78, sizeof a.zero78);
    v.U32(a.mapOffset);
    v.U32(a.zero104);
}

// Takes 8 bytes in the file (2 + 2 + 4), the figure the axis record's size is computed with.
struct MmmMapEntry {
    int16_t design = 0;
    uint16_t zero = 0;
    int32_t normalized = 0;
};

template <typename V>
void VisitFields(V& v, MmmMapEntry& e)
{
    v.I16(e.design);
    v.U16(e.zero);
    v.Fixed(e.normalized);
}

// The fixed start of a master's block. Its offsets count from the start of that block, not of the
// file, and the normalized coordinates come right after it, so normalizedOffset is the record
// size. The writer leaves the "zero" and "fixed" fields at the defaults given here.
struct MmmMasterRecord {
    int16_t box[4] = {};
    int32_t matrix[6] = {};
    int16_t ascender = 0;
    int16_t internalLeading = 0;
    uint16_t weight = 400;
    int16_t averageWidth = 0;
    int16_t maxWidth = 0;
    int16_t capHeight = 0;
    int16_t xHeight = 0;
    int16_t ascender2 = 0;
    int16_t minusDescender = 0;
    int16_t zero50 = 0;
    int16_t stemWidth = 50;
    int16_t zero54 = 0;
    // Only a starting value: the writer puts the master's stdHW here, as it puts stdVW into
    // stemWidth.
    int16_t hundred = 100;
    int16_t zero58 = 0;
    int16_t fixed60[4] = {-500, 250, 500, 500};
    int16_t minusUnderlinePosition = 0;
    int16_t underlineThickness = 0;
    int16_t fixed72[4] = {50, 100, 25, 25};
    int16_t strikeOutOffset = 0;
    int16_t strikeOutWidth = 0;
    char zero84[40] = {};
    uint32_t normalizedOffset = kMasterRecordSize;
    uint32_t designOffset = 0;
    uint32_t widthsOffset = 0;
    uint32_t unencodedWidthsOffset = 0;
    uint32_t kpValuesOffset = 0;
    uint32_t kiValuesOffset = 0;
    uint32_t zero148 = 0;
};

template <typename V>
void VisitFields(V& v, MmmMasterRecord& m)
{
    for (int16_t& x : m.box) v.I16(x);
    for (int32_t& x : m.matrix) v.Fixed(x);
    v.I16(m.ascender);
    v.I16(m.internalLeading);
    v.U16(m.weight);
    v.I16(m.averageWidth);
    v.I16(m.maxWidth);
    v.I16(m.capHeight);
    v.I16(m.xHeight);
    v.I16(m.ascender2);
    v.I16(m.minusDescender);
    v.I16(m.zero50);
    v.I16(m.stemWidth);
    v.I16(m.zero54);
    v.I16(m.hundred);
    v.I16(m.zero58);
    for (int16_t& x : m.fixed60) v.I16(x);
    v.I16(m.minusUnderlinePosition);
    v.I16(m.underlineThickness);
    for (int16_t& x : m.fixed72) v.I16(x);
    v.I16(m.strikeOutOffset);
    v.I16(m.strikeOutWidth);
    v.Bytes(m.zero84, sizeof m.zero84);
    v.U32(m.normalizedOffset);
    v.U32(m.designOffset);
    v.U32(m.widthsOffset);
    v.U32(m.unencodedWidthsOffset);
    v.U32(m.kpValuesOffset);
    v.U32(m.kiValuesOffset);
    v.U32(m.zero148);
}

// Copies text into a fixed field: at most size characters, NUL-padded.
template <size_t N>
void PutText(char (&field)[N], const std::string& text)
{
    // A text that fills the field has no NUL after it, so such a field must be read back with
    // GetText and never as a C string.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

template <size_t N>
std::string GetText(const char (&field)[N])
{
    // Stops at the first NUL or at the field's end, whichever comes first, which covers a field
    // filled to its last byte.
    return std::string(field, strnlen(field, N));
}

bool EqualNoCase(const char* a, const char* b)
{
    // The casts matter: tolower is undefined for negative values, which a plain char of 128 and
    // above can be.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // At least one text has ended here, so the two are equal only when both have: "serif" and
    // "serifs" differ.
    return *a == *b;
}

int16_t Rounded16(double v) { return Low16(RoundHalfDown(v)); }

// Indexed by charsetKind. The writer maps kind to value; the reader searches the table for the
// value, and one that is not in it becomes kind 0.
constexpr uint16_t kCharsetOfKind[6] = {0, 2, 128, 255, 200, 180};

// One pair table entry: left and right (codes or unencoded indices) and the
// value per master.
struct MmmPair {
    // The slots from the master count up stay 0, so the whole array can be handed to
    // AppendKernPair.
    uint16_t left = 0, right = 0;
    int16_t values[kMaxMasters] = {};
};

}  // namespace

// --- Writing -------------------------------------------------------------------------------

IoStatus WriteMmmFile(CFontObject& font, const char* path, int32_t flags)
{
    // The bytes are complete before the file is touched, so a font that cannot be written leaves
    // an existing file as it was. The path goes to MmmBytes as well, since the header holds part
    // of the file's name.
    std::vector<uint8_t> bytes;
    const IoStatus s = MmmBytes(font, path, flags, bytes);
    return s ? WriteMetricsFileBytes(path, bytes) : s;
}

// Works in two passes: the first sorts glyphs and pairs into tables and computes each offset, the
// second writes the sections in that same order. Offsets are not checked against the builder, so a
// change to a section's size or alignment has to be made in both passes.
IoStatus MmmBytes(CFontObject& font, const char* path, int32_t, std::vector<uint8_t>& out)
{
    out.clear();
    if (!font.encoding) return IoStatus::Failure(IoOutcome::Missing, "the font has no encoding", -1, -2);
    // At least one master, so that one block is written, and no more than the fixed arrays such as
    // MmmPair::values have room for.
    const int32_t masters = std::clamp(font.MasterCount(), 1, static_cast<int32_t>(kMaxMasters));
    const int32_t axes = std::clamp(font.designSpace.axisCount, 0, static_cast<int32_t>(kMaxAxes));
    const CFontInfoData& fi = font.fontInfo;

    CEncodingVector vector;
    LoadMetricsFileCodes(font.encodingKind, font.encoding.get(), vector);
    std::unordered_map<std::string, int32_t> codeOfName;
    // emplace keeps the first code of a name that the encoding has twice: a name at 32 and 160 is
    // found at 32. Code 160 then has no glyph and, inside the range, gets the average width.
    for (int32_t c = 0; c < CEncodingVector::kCodes; ++c)
        if (const char* n = vector.NameAt(c)) codeOfName.emplace(n, c);

    // Encoded glyphs by code (code 0 counts as unencoded), the others by
    // index in the name pool.
    std::array<int32_t, 256> glyphOfCode;
    glyphOfCode.fill(-1);
    std::vector<int32_t> unencoded;
    std::vector<int32_t> unencodedIndex(static_cast<size_t>(font.GlyphCount()), -1);
    std::string pool;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g || !g->Name() || std::strcmp(g->Name(), ".notdef") == 0) continue;
        const auto it = codeOfName.find(g->Name());
        // Code 0 fails this test, so its glyph goes into the name pool with the unencoded ones.
        if (it != codeOfName.end() && it->second > 0) {
            // When two glyphs share a name the later one takes the code.
            glyphOfCode[static_cast<size_t>(it->second)] = i;
            continue;
        }
        // Names that no longer fit the pool are left out.
        const size_t length = std::strlen(g->Name()) + 1;
        // The length counts the NUL. At 32760 bytes a nine-letter name needs 10 and is left out,
        // while a five-letter name after it still fits, so the loop goes on. A glyph left out
        // keeps index -1, which also drops its pairs.
        if (pool.size() + length > kMaxPool || unencoded.size() >= 0xFFFF) continue;
        unencodedIndex[static_cast<size_t>(i)] = static_cast<int32_t>(unencoded.size());
        unencoded.push_back(i);
        pool.append(g->Name(), length);
    }
    // Built from glyphOfCode and not from the names, so a glyph that lost its code to a later one
    // of the same name stays at -1 and no pair refers to it.
    std::vector<int32_t> codeOfGlyph(static_cast<size_t>(font.GlyphCount()), -1);
    for (int32_t c = 0; c < 256; ++c)
        if (glyphOfCode[static_cast<size_t>(c)] >= 0) codeOfGlyph[static_cast<size_t>(glyphOfCode[static_cast<size_t>(c)])] = c;

    MmmHeader h;
    // Code 255 needs no test, as it is the default: a font with its only encoded glyph there gets
    // first and last 255, a range of one.
    for (int32_t c = 0; c <= 254; ++c)
        if (glyphOfCode[static_cast<size_t>(c)] >= 0) {
            h.firstCode = static_cast<uint16_t>(c);
            break;
        }
    for (int32_t c = 255; c >= 1; --c)
        if (glyphOfCode[static_cast<size_t>(c)] >= 0) {
            h.lastCode = static_cast<uint16_t>(c);
            break;
        }
    // Codes 32 to 126 give 95; the empty range 255 to 0 gives 0.
    const int32_t rangeCount = h.lastCode >= h.firstCode ? h.lastCode - h.firstCode + 1 : 0;

    // Both run before the master blocks are filled, which take the box and the average width from
    // the font's master parameters.
    ComputeFontBBox(font, -1);
    font.ComputeAverageWidth(-1);

    // Pairs, with each master's value: between encoded glyphs by code,
    // between unencoded glyphs by pool index; the pairs from one kind to
    // the other have no place in the file.
    auto collect = [&font, masters](const CGlyph& g, int32_t left, const std::vector<int32_t>& indexOf,
                                    std::vector<MmmPair>& into) {
        // The cap keeps the number of pairs within the header's 16-bit counts.
        for (int32_t k = 0; k < g.KernPairCount() && into.size() < 0xFFFF; ++k) {
            const int32_t right = g.KernKeys().Get(k);
            // An index of -1 means that the right glyph is of the other kind or was left out of
            // the file.
            if (right < 0 || right >= font.GlyphCount() || indexOf[static_cast<size_t>(right)] < 0) continue;
            MmmPair p;
            p.left = static_cast<uint16_t>(left);
            p.right = static_cast<uint16_t>(indexOf[static_cast<size_t>(right)]);
            for (int32_t m = 0; m < masters; ++m) p.values[m] = g.KernValueAt(k, m);
            into.push_back(p);
        }
    };
    std::vector<MmmPair> kp, ki;
    // Pairs come out by rising left code, codes without a glyph being passed over. This order
    // binds the value lists too: each master block holds its kerning values in the order of kp and
    // ki, without repeating the glyphs.
    for (int32_t c = h.firstCode; c <= h.lastCode && rangeCount > 0; ++c)
        if (const CGlyph* g = font.GlyphAt(glyphOfCode[static_cast<size_t>(c)])) collect(*g, c, codeOfGlyph, kp);
    // The list holds only indices for which a glyph was found above, so the result of GlyphAt
    // needs no null test here.
    for (size_t u = 0; u < unencoded.size(); ++u)
        collect(*font.GlyphAt(unencoded[u]), static_cast<int32_t>(u), unencodedIndex, ki);

    // Header.
    h.flags = static_cast<uint16_t>(3 | (fi.fixedPitch ? 8 : 0) | (fi.panose[1] == 4 || fi.panose[1] == 5 ? 4 : 0));
    PutText(h.copyright, TruncateNameAtBreak(fi.copyright.Get(), 72));
    // Adding 1000 and dropping the first digit pads to three digits: version 1 and 5 gives
    // "001.005". The limit of 999 keeps the text at seven characters, so the eight-byte field
    // still ends in a NUL.
    const std::string version = std::to_string(std::min<uint16_t>(fi.versionMajor, 999) + 1000).substr(1) + "." +
                                std::to_string(std::min<uint16_t>(fi.versionMinor, 999) + 1000).substr(1);
    PutText(h.versionText, version);
    PutText(h.fontName, fi.fontName ? fi.fontName.Get() : fi.familyName ? fi.familyName.Get() : "Untitled");
    h.style = static_cast<uint8_t>((fi.panose[2] >= 2 && fi.panose[2] <= 10 ? 4 : 0) | (fi.italicAngle != 0.0 ? 1 : 0));
    // Each known axis name sets its own bit, whatever the order of the axes: a font with Weight
    // and Italic axes gets 2 | 1 = 3. Other names set none.
    for (int32_t a = 0; a < axes; ++a) {
        const CDesignAxis* axis = font.designSpace.axes[a].get();
        if (!axis) continue;
        if (EqualNoCase(axis->name, "weight")) h.axisKinds |= 2;
        if (EqualNoCase(axis->name, "serif")) h.axisKinds |= 4;
        if (EqualNoCase(axis->name, "italic")) h.axisKinds |= 1;
    }
    // The family sits in the upper four bits, from where the reader shifts it down: family 2 is
    // stored as 32.
    h.family = static_cast<uint8_t>(fi.windowsFamily >= 0 && fi.windowsFamily <= 5 ? fi.windowsFamily << 4 : 0);
    h.charset = fi.charsetKind < 6 ? kCharsetOfKind[fi.charsetKind] : 0;
    h.defaultChar = glyphOfCode[149] >= 0 ? 117 : 0;
    h.kpCount = static_cast<uint16_t>(kp.size());
    h.unencodedCount = static_cast<uint16_t>(unencoded.size());
    h.poolSize = static_cast<uint16_t>(pool.size());
    h.kiCount = static_cast<uint16_t>(ki.size());
    h.unitsPerEm = h.unitsPerEm2 = fi.unitsPerEm;
    h.axisCount = static_cast<uint16_t>(axes);
    h.masterCount = static_cast<uint16_t>(masters);
    // One name more than there are predefined instances, because the name of the default weights
    // is written before them.
    const int32_t instances = std::clamp(font.predefinedInstanceCount, 0, kMaxPredefinedInstances);
    h.instanceNameCount = static_cast<uint16_t>(instances + 1);
    // Five characters fill the field without a NUL: "GranolaMM.mmm" gives "Grano".
    PutText(h.baseName, std::filesystem::path(path ? path : "").stem().string().substr(0, 5));
    const char* shortSource = fi.menuName     ? fi.menuName.Get()
                              : fi.familyName ? fi.familyName.Get()
                              : fi.fontName   ? fi.fontName.Get()
                                              : "Untitled";
    // Both limits are below the field's 32 bytes, so the short name ends in a NUL.
    PutText(h.shortName, AbbreviateFontName(shortSource, masters > 1 ? 7 : 30));

    // Layout.
    auto align = [](uint32_t v, uint32_t to) { return (v + to - 1) / to * to; };
    // From here on the variable holds the file position that the next section will have. An empty
    // section keeps offset 0 and takes no room.
    uint32_t at = kHeaderSize;
    if (!unencoded.empty()) {
        h.poolOffset = at;
        at += static_cast<uint32_t>(pool.size());
    }
    // A pool of 5 bytes ends at 376 + 5 = 381, so the next section starts at 382; the writer adds
    // one zero byte at the same place.
    at = align(at, 2);
    if (!kp.empty()) {
        // Two bytes per pair are enough, since both sides are codes of at most 255.
        h.kpOffset = at;
        at += 2u * static_cast<uint32_t>(kp.size());
    }
    at = align(at, 4);
    if (!ki.empty()) {
        // Four bytes per pair, as pool indices may need 16 bits each.
        h.kiOffset = at;
        at += 4u * static_cast<uint32_t>(ki.size());
    }
    at = align(at, 4);
    h.axisTableOffset = at;
    std::vector<MmmAxisRecord> axisRecords(static_cast<size_t>(axes));
    std::vector<std::vector<MmmMapEntry>> maps(static_cast<size_t>(axes));
    // Starts with the table of 4-byte record offsets that stands before the records. One axis with
    // two map points takes 4 + 108 + 16 = 128 bytes.
    uint32_t axisBytes = 4u * static_cast<uint32_t>(axes);
    for (int32_t a = 0; a < axes; ++a) {
        font.designSpace.EnsureAxisType(a);
        MmmAxisRecord& r = axisRecords[static_cast<size_t>(a)];
        const CDesignAxis* axis = font.designSpace.axes[a].get();
        const int32_t n = std::clamp(font.designSpace.mapPointCounts[a], 0, kMaxMapPoints);
        r.size = static_cast<uint16_t>(kAxisRecordSize + 8 * n);
        r.mapCount = static_cast<uint16_t>(n);
        if (axis) {
            // Cut at 31 characters, so that the 32-byte field keeps a NUL at its end.
            PutText(r.label, std::string(axis->label, strnlen(axis->label, 31)));
            PutText(r.name, std::string(axis->name, strnlen(axis->name, 31)));
            // The stored type is a blank, up to four lower-case letters, and a blank again when
            // there is room: "Wt" becomes " wt " and "Wght" becomes " wght".
            std::string type = " ";
            for (const char* t = axis->type; *t && t < axis->type + 4; ++t)
                type += static_cast<char>(std::tolower(static_cast<unsigned char>(*t)));
            if (type.size() < 5) type += ' ';
            PutText(r.type, type);
        }
        for (int32_t k = 0; k < n; ++k) {
            const DesignMapPoint& p = font.designSpace.designMaps[a][k];
            // Design values lose their fraction, whereas normalized ones become Fixed 16.16: 0.5
            // is stored as 32768.
            maps[static_cast<size_t>(a)].push_back({Low16(TruncToInt(p.design)), 0, DoubleToFixed(p.normalized)});
        }
        if (n > 0) {
            // The ends of the axis are those of its map, so an axis without map points keeps 0 for
            // both.
            r.firstDesign = Low16(TruncToInt(font.designSpace.designMaps[a][0].design));
            r.lastDesign = Low16(TruncToInt(font.designSpace.designMaps[a][n - 1].design));
        }
        axisBytes += r.size;
    }
    at += axisBytes;
    h.masterTableOffset = at;
    // The blocks are all of one size, because each master has the same tables: 6 bytes per axis (a
    // Fixed and a 16-bit design value) and 2 per width or kerning value. One axis, 95 codes, 10
    // unencoded glyphs and 20 encoded pairs give 152 + 6 + 190 + 20 + 40 = 408.
    const uint32_t blockSize = kMasterRecordSize + 6u * static_cast<uint32_t>(axes) + 2u * static_cast<uint32_t>(rangeCount) +
                               2u * static_cast<uint32_t>(unencoded.size()) + 2u * static_cast<uint32_t>(kp.size()) +
                               2u * static_cast<uint32_t>(ki.size());
    at += 4u * static_cast<uint32_t>(masters) + blockSize * static_cast<uint32_t>(masters);
    h.instanceNamesOffset = at;

    // The field writer and the direct calls append to the same builder, so the order of the
    // statements below is the order of the file.
    LeBuilder b;
    FieldWriter<ByteOrder::Little> w(b);
    VisitFields(w, h);
    b.Bytes(pool.data(), pool.size());
    while (b.Size() % 2) b.U8(0);
    // The left code goes into the low byte: left 65 and right 86 give 65 + 86 * 256 = 22081. The
    // reader takes it apart in the same way.
    for (const MmmPair& p : kp) b.U16(static_cast<uint16_t>(p.left | (p.right << 8)));
    while (b.Size() % 4) b.U8(0);
    for (const MmmPair& p : ki) b.U16(p.left).U16(p.right);
    while (b.Size() % 4) b.U8(0);

    // Counted from the start of the axis table, so the first record lies just behind the offsets
    // themselves.
    uint32_t offset = 4u * static_cast<uint32_t>(axes);
    for (const MmmAxisRecord& r : axisRecords) {
        b.U32(offset);
        offset += r.size;
    }
    for (int32_t a = 0; a < axes; ++a) {
        VisitFields(w, axisRecords[static_cast<size_t>(a)]);
        for (MmmMapEntry& e : maps[static_cast<size_t>(a)]) VisitFields(w, e);
    }
    // Counted from the start of the master table. Two masters with blocks of 408 bytes get offsets
    // 8 and 416.
    for (int32_t m = 0; m < masters; ++m) b.U32(4u * static_cast<uint32_t>(masters) + blockSize * static_cast<uint32_t>(m));
    for (int32_t m = 0; m < masters; ++m) {
        const MasterParams& mp = font.masterParams.masters[m];
        const double em = fi.unitsPerEm ? fi.unitsPerEm : 1000;
        MmmMasterRecord r;
        const ShortBox& box = mp.fontBBox;
        // Smallest value first on each axis, even when the font's box has its corners swapped.
        r.box[0] = std::min(box.xMin, box.xMax);
        r.box[1] = std::min(box.yMin, box.yMax);
        r.box[2] = std::max(box.xMin, box.xMax);
        r.box[3] = std::max(box.yMin, box.yMax);
        // Rounding to Fixed shows in such small values: 0.001 is 65.536 units and is stored as 66.
        for (int k = 0; k < 6; ++k) r.matrix[k] = DoubleToFixed(mp.fontMatrix[k]);
        r.ascender = r.ascender2 = Low16(mp.ascender);
        // The depth below the baseline plus the height above it, less the em, scaled to 1000 units
        // and never below 0. With yMin -500, yMax 1950 and em 2048 it is 402 * 1000 / 2048, stored
        // as 196.
        r.internalLeading =
            Rounded16(std::max(0, std::max(0, -static_cast<int32_t>(box.yMin)) + box.yMax - static_cast<int32_t>(em)) * 1000.0 / em);
        r.weight = mp.forceBold ? 800 : 400;
        r.averageWidth = Low16(mp.averageWidth);
        r.maxWidth = Low16(mp.maxAdvanceWidth);
        r.capHeight = Low16(mp.capHeight);
        r.xHeight = Low16(mp.xHeight);
        r.minusDescender = Low16(-mp.descender);
        r.stemWidth = Low16(mp.stdVW);
        r.hundred = Low16(mp.stdHW);
        r.minusUnderlinePosition = Low16(-fi.underlinePosition);
        r.underlineThickness = fi.underlineThickness;
        // Half the x-height less half the thickness: 500 and 50 give 225.
        r.strikeOutOffset = Rounded16((mp.xHeight - fi.underlineThickness) * 0.5);
        r.strikeOutWidth = fi.underlineThickness;
        // Follows one 4-byte Fixed per axis; the widths follow 2 more bytes per axis. With one
        // axis the offsets are 156 and 158.
        r.designOffset = kMasterRecordSize + 4u * static_cast<uint32_t>(axes);
        r.widthsOffset = kMasterRecordSize + 6u * static_cast<uint32_t>(axes);
        uint32_t next = r.widthsOffset + 2u * static_cast<uint32_t>(rangeCount);
        // A missing table has offset 0, while the running position stays right because an empty
        // table adds nothing to it.
        r.unencodedWidthsOffset = unencoded.empty() ? 0 : next;
        next += 2u * static_cast<uint32_t>(unencoded.size());
        r.kpValuesOffset = kp.empty() ? 0 : next;
        next += 2u * static_cast<uint32_t>(kp.size());
        r.kiValuesOffset = ki.empty() ? 0 : next;
        VisitFields(w, r);

        // All weight on this one master, so the design values below are those of the master itself
        // and not of a blend.
        WeightVector single = WeightVector::ConstructWithCount(masters);
        single.SetSingleMaster(m);
        double design[kMaxAxes] = {};
        font.designSpace.DesignFromWeights(single, design);
        for (int32_t a = 0; a < axes; ++a) b.Fixed(DoubleToFixed(font.designSpace.masters[m].coordinates[a]));
        for (int32_t a = 0; a < axes; ++a) b.I16(Low16(TruncToInt(design[a])));
        // Must cover exactly the rangeCount codes that blockSize allows for, otherwise the tables
        // after the widths and the later blocks would not lie at their offsets.
        for (int32_t c = h.firstCode; c <= h.lastCode && rangeCount > 0; ++c) {
            const CGlyph* g = font.GlyphAt(glyphOfCode[static_cast<size_t>(c)]);
            // A code without a glyph still takes a place, so a width is found at code - firstCode.
            b.I16(g ? g->Advance(m).x : Low16(mp.averageWidth));
        }
        for (int32_t gi : unencoded) b.I16(font.GlyphAt(gi)->Advance(m).x);
        // No count or key stands with the values; only the order ties them to the pair tables
        // written earlier.
        for (const MmmPair& p : kp) b.I16(p.values[m]);
        for (const MmmPair& p : ki) b.I16(p.values[m]);
    }

    // Returns exactly 32 bytes, cut or padded with NULs, because the names form a table without
    // offsets. A name of 32 characters or more leaves no NUL in it.
    auto instanceName = [&font](const WeightVector& weights) {
        std::string name = font.designSpace.InstanceName(nullptr, weights, " ");
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char field[kInstanceNameSize] = {};
        std::memcpy(field, name.data(), std::min<size_t>(name.size(), kInstanceNameSize));
        return std::string(field, kInstanceNameSize);
    };
    // The default instance comes first and accounts for the extra one in instanceNameCount.
    b.Bytes(instanceName(fi.defaultWeights).data(), kInstanceNameSize);
    for (int32_t i = 0; i < instances; ++i) {
        WeightVector weights = WeightVector::ConstructWithCount(masters);
        font.designSpace.WeightsFromDesign(font.predefinedInstances[i], weights);
        b.Bytes(instanceName(weights).data(), kInstanceNameSize);
    }

    out = b.Release();
    return IoStatus::Success();
}

// --- Reading -------------------------------------------------------------------------------

IoStatus ReadMmmFile(CFontObject& font, const char* path, int32_t flags)
{
    // Both failures of this step have code -1, as a file too short for the header has; damage
    // found behind the header gives 4. The reason from ReadWholeFile is kept.
    std::vector<uint8_t> bytes;
    const IoStatus s = ReadWholeFile(path ? path : "", bytes);
    if (!s) return IoStatus::Failure(s.Outcome(), s.reason, -1, -1);
    if (bytes.empty()) return IoStatus::Failure(IoOutcome::Truncated, "the file is empty", -1, -1);
    return ReadMmmBytes(font, bytes, flags);
}

// Reads the header, then copies the pool, pairs, master values and instance names into local
// lists, and only then turns to the font. A new check on the file's contents belongs before the
// first use of flags.
IoStatus ReadMmmBytes(CFontObject& font, std::span<const uint8_t> bytes, int32_t flags)
{
    // fail also stores its status here, so that the readValues lambda, which returns a bool, can
    // leave the failure for the outer function to return.
    IoStatus st;
    auto fail = [&st](IoOutcome outcome, int code, std::string why, int64_t at) {
        st = IoStatus::Failure(outcome, std::move(why), at, code);
        return st;
    };
    LeCursor c(bytes);
    MmmHeader h;
    FieldReader<ByteOrder::Little> r(c);
    // The fields are read without a test for each one; the cursor remembers a read past the end,
    // and one test of Ok after the list is enough.
    VisitFields(r, h);
    if (!c.Ok()) return fail(IoOutcome::Truncated, -1, "the file is shorter than the 376-byte header", 0);

    // Everything the file holds is checked before the font changes.
    const uint32_t masters = h.masterCount;
    const uint32_t axes = h.axisCount;
    // Has to come before the master loop, where the number indexes the fixed values array of each
    // pair.
    if (masters < 1 || masters > kMaxMasters)
        return fail(IoOutcome::OutOfRange, 4, "the master count is not 1 to 16", 198);
    if (axes > kMaxAxes) return fail(IoOutcome::OutOfRange, 4, "the axis count is above 4", 196);
    std::vector<std::string> pool;
    if (h.unencodedCount > 0) {
        LeCursor p = c.Sub(h.poolOffset, h.poolSize);
        if (!p.Ok())
            return fail(IoOutcome::Truncated, 4, "the name pool lies beyond the end of the file", h.poolOffset);
        std::span<const uint8_t> names = p.Data();
        size_t i = 0;
        // Ends at the stated count or at the end of the pool, so there may be fewer names than
        // unencodedCount. A last name without a NUL is accepted too.
        while (pool.size() < h.unencodedCount && i < names.size()) {
            size_t end = i;
            while (end < names.size() && names[end]) ++end;
            pool.emplace_back(reinterpret_cast<const char*>(names.data() + i), end - i);
            // Steps over the NUL: a five-letter name at 0 ends at 5 and the next one starts at 6.
            i = end + 1;
        }
    }
    std::vector<MmmPair> kp(h.kpCount), ki(h.kiCount);
    if (h.kpCount > 0) {
        LeCursor t = c.Sub(h.kpOffset, 2u * h.kpCount);
        for (MmmPair& p : kp) {
            const uint16_t v = t.U16();
            p.left = v & 0xFF;
            p.right = v >> 8;
        }
        if (!t.Ok()) return fail(IoOutcome::Truncated, 4, "the pair table lies beyond the end of the file", h.kpOffset);
    }
    if (h.kiCount > 0) {
        LeCursor t = c.Sub(h.kiOffset, 4u * h.kiCount);
        for (MmmPair& p : ki) {
            p.left = t.U16();
            p.right = t.U16();
        }
        if (!t.Ok())
            return fail(IoOutcome::Truncated, 4, "the unencoded pair table lies beyond the end of the file",
                        h.kiOffset);
    }
    struct MasterValues {
        int16_t ascender, capHeight, xHeight, minusDescender;
    };
    // Holds the font-wide values until the rest of the file has been checked.
    std::vector<MasterValues> values(masters);
    {
        LeCursor table = c.Sub(h.masterTableOffset, 4u * masters);
        for (uint32_t m = 0; m < masters; ++m) {
            const uint32_t offset = table.U32();
            if (!table.Ok())
                return fail(IoOutcome::Truncated, 4, "the master table lies beyond the end of the file",
                            h.masterTableOffset);
            // Added in 64 bits, since two 32-bit offsets can pass the 32-bit range: 0xFFFFFFF0 +
            // 0x20 would come out as 0x10, a place inside the file. The limit of size + 1 below
            // keeps a position beyond the end out of range even where size_t has 32 bits.
            const uint64_t at = static_cast<uint64_t>(h.masterTableOffset) + offset;
            LeCursor block = c.Sub(static_cast<size_t>(std::min<uint64_t>(at, bytes.size() + 1)), kMasterRecordSize);
            MmmMasterRecord rec;
            FieldReader<ByteOrder::Little> br(block);
            VisitFields(br, rec);
            if (!block.Ok())
                return fail(IoOutcome::Truncated, 4, "a master block lies beyond the end of the file",
                            static_cast<int64_t>(at));
            values[m] = {rec.ascender, rec.capHeight, rec.xHeight, rec.minusDescender};
            // Takes an offset relative to the block and fills slot m of each pair, in table order.
            // An empty table passes at once, as its offset means nothing and is written as 0.
            auto readValues = [&](uint32_t rel, std::vector<MmmPair>& pairs, const char* what) {
                if (pairs.empty()) return true;
                LeCursor v = c.Sub(static_cast<size_t>(std::min<uint64_t>(at + rel, bytes.size() + 1)), 2u * pairs.size());
                for (MmmPair& p : pairs) p.values[m] = v.I16();
                if (!v.Ok()) {
                    fail(IoOutcome::Truncated, 4, std::string("the ") + what + " values lie beyond the end of the file",
                         static_cast<int64_t>(at + rel));
                    return false;
                }
                return true;
            };
            if (!readValues(rec.kpValuesOffset, kp, "pair") || !readValues(rec.kiValuesOffset, ki, "unencoded pair"))
                return st;
        }
    }
    // The limit keeps the names within the font's array of predefined instances.
    const uint32_t instanceCount = std::min<uint32_t>(h.instanceNameCount, kMaxPredefinedInstances);
    std::vector<std::string> instanceNames;
    {
        LeCursor t = c.Sub(h.instanceNamesOffset, kInstanceNameSize * instanceCount);
        for (uint32_t i = 0; i < instanceCount; ++i) {
            std::span<const uint8_t> field = t.Bytes(kInstanceNameSize);
            // Leaves the loop before an incomplete field is used; the test after the loop then
            // reports it.
            if (!t.Ok()) break;
            instanceNames.emplace_back(reinterpret_cast<const char*>(field.data()),
                                       strnlen(reinterpret_cast<const char*>(field.data()), kInstanceNameSize));
        }
        if (!t.Ok())
            return fail(IoOutcome::Truncated, 4, "the instance names lie beyond the end of the file",
                        h.instanceNamesOffset);
    }

    if (flags & MMM_READ_NAMES) {
        AssignString(font.fontInfo.menuName, GetText(h.shortName).c_str());
        // Kind 0 stays when no entry matches. A charset of 128, for example, gives kind 2.
        font.fontInfo.charsetKind = 0;
        for (uint16_t k = 1; k < 6; ++k)
            if (h.charset == kCharsetOfKind[k]) font.fontInfo.charsetKind = k;
        const int family = h.family >> 4;
        font.fontInfo.windowsFamily = family >= 1 && family <= 5 ? family : 0;
    }
    // The values below go to the font's masters index by index, which needs equal counts on both
    // sides.
    if (static_cast<int32_t>(masters) != font.MasterCount())
        return fail(IoOutcome::BadValue, -1,
                    "the file has " + std::to_string(masters) + " masters, the font " + std::to_string(font.MasterCount()),
                    198);

    std::array<int32_t, 256> glyphOfCode;
    glyphOfCode.fill(-1);
    // The codes in the header are 16-bit and may be above 255, so the loop has its own limit for
    // the 256 entries. Codes are looked up in the font's own encoding; without one they all stay
    // at -1.
    for (uint32_t code = h.firstCode; code <= h.lastCode && code <= 255; ++code) {
        int32_t gi = -1;
        if (font.encoding && font.FindGlyphIndex(font.encoding->NameAt(static_cast<int32_t>(code)), gi))
            glyphOfCode[code] = gi;
    }
    // One entry per name, also for a name the font lacks, so that the pair indices of the file
    // still point at the right entries.
    std::vector<int32_t> glyphOfIndex;
    for (const std::string& name : pool) {
        int32_t gi = -1;
        font.FindGlyphIndex(name.c_str(), gi);
        glyphOfIndex.push_back(gi);
    }

    if (flags & MMM_READ_NAMES) {
        for (uint32_t m = 0; m < masters; ++m) {
            MasterParams& p = font.masterParams.masters[m];
            p.ascender = values[m].ascender;
            p.capHeight = values[m].capHeight;
            p.xHeight = values[m].xHeight;
            // The file holds the depth as a positive number, so the sign is turned back: 250
            // becomes -250.
            p.descender = -values[m].minusDescender;
        }
    }
    if (flags & MMM_READ_KERNING) {
        // The file's pairs replace the font's kerning and are not merged into it.
        font.ClearAllKerning();
        auto add = [&font](int32_t left, int32_t right, const MmmPair& p) {
            CGlyph* g = font.GlyphAt(left);
            // A pair with a glyph that the font does not have is dropped, and the others are still
            // added.
            if (!g || right < 0 || !font.GlyphAt(right)) return;
            g->AppendKernPair(right, p.values);
        };
        for (const MmmPair& p : kp) {
            // Codes below the range are passed over here; those above lastCode have -1 in
            // glyphOfCode, so add drops them.
            if (p.left < h.firstCode || p.right < h.firstCode) continue;
            add(glyphOfCode[p.left], glyphOfCode[p.right], p);
        }
        for (const MmmPair& p : ki) {
            // An index outside the stated count ends the list, but one inside it without a name in
            // the pool is only skipped. With a count of 10 and 8 names read, index 9 is skipped
            // and index 10 ends the loop.
            if (p.left >= h.unencodedCount || p.right >= h.unencodedCount) break;
            if (p.left >= glyphOfIndex.size() || p.right >= glyphOfIndex.size()) continue;
            add(glyphOfIndex[p.left], glyphOfIndex[p.right], p);
        }
    }

    // Done whatever the flags are: the names in the file replace the font's predefined instances.
    font.predefinedInstanceCount = static_cast<int32_t>(instanceNames.size());
    for (size_t i = 0; i < instanceNames.size(); ++i) {
        double* coords = font.predefinedInstances[i];
        // Axes for which the name has no number keep this 0.
        for (int a = 0; a < kMaxAxes; ++a) coords[a] = 0;
        std::vector<std::string> tokens;
        size_t k = 0;
        const std::string& n = instanceNames[i];
        // Splits the name at blanks; a run of blanks counts as one, and blanks at either end give
        // no empty word.
        while (k < n.size()) {
            while (k < n.size() && n[k] == ' ') ++k;
            const size_t start = k;
            while (k < n.size() && n[k] != ' ') ++k;
            if (k > start) tokens.push_back(n.substr(start, k - start));
        }
        for (int a = 0; a < kMaxAxes; ++a) {
            // Every second word is taken as a value, the first one included: "300 WT 600 WD" gives
            // 300 for axis 0 and 600 for axis 1.
            const size_t t = static_cast<size_t>(2 * a);
            if (t >= tokens.size()) break;
            int32_t v = 0;
            const auto res = std::from_chars(tokens[t].data(), tokens[t].data() + tokens[t].size(), v);
            // from_chars stops at the first character that is no digit, so "300A" gives 300. A
            // word that does not start with a number, or whose number is too large for 32 bits,
            // leaves the coordinate at 0.
            if (res.ec == std::errc()) coords[a] = v;
        }
    }
    return IoStatus::Success();
}

}  // namespace morvane
