/*
 * Moves glyph names between the post table and the glyph records. Read takes the header and then,
 * by format, gives the glyphs standard names, strings from the table or no names, so the glyph
 * records must exist first. Write goes the other way: BuildGlyphNameStrings settles the indexes
 * and collects the strings, then header, indexes and strings go out as format 2.0, or the header
 * alone for a format 3.0 font without names. Indexes 0 to 257 mean standard names, and those from
 * 258 on mean the table's own strings.
 */
#include "truetype/ttpost.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/ttos2.h"

namespace morvane {

postTABLE::postTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTRecordTable(TTTag("post"), font, length, checksum, offset)
{
}

void postTABLE::Reset()
{
    TTF_TABLE::Reset();
    FormatType = 0x00010000;
    ItalicAngle = 0;
    underlinePosition = 0;
    const TTF* font = Font();
    const auto* os2 = font ? font->GetTableAs<OS2TABLE>(TT_OS2) : nullptr;
    // Copies what OS/2 holds at this moment, so that table should have its values first.
    underlineThickness = os2 ? os2->yStrikeoutSize : 0;
    isFixedPitch = minMemType42 = maxMemType42 = minMemType1 = maxMemType1 = 0;
}

int postTABLE::Read()
{
    BeCursor c;
    if (!ReadRecord(c, "its header")) return 0;
    const TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    const int n = glyf ? glyf->GlyphCount() : 0;
    // Called only for i below n, and n is 0 without a glyf table, so glyf is not null here. Each
    // call also marks the glyph as calculated.
    auto name = [&](int i) -> TTGlyphName& {
        TTGLYPH* g = glyf->Glyph(i);
        g->SetState(TT_SOURCE_CALCULATED);
        return g->name;
    };
    if (FormatType == 0x00010000) {
        // Glyph i takes standard name i; glyphs from 258 on keep the name they have.
        for (int i = 0; i < n && i < 258; ++i) name(i).SetStandardIndex(i);
    } else if (FormatType == 0x00020000) {
        const uint16_t count = c.U16();
        if (c.Failed() || !c.Has(size_t{2} * count)) return Fail(TT_ERR_SHORT_READ, "the name indexes run past the table");
        std::vector<uint16_t> indexes(count);
        for (uint16_t& v : indexes) v = c.U16();
        // The string storage is the rest of the table; each string is found
        // through an index of their offsets built once.
        std::vector<std::pair<size_t, uint8_t>> strings;
        while (!c.AtEnd()) {
            const uint8_t len = c.U8();
            // Taken after the length byte, so it is the offset of the first character.
            const size_t at = c.Offset();
            if (!c.Skip(len)) return Fail(TT_ERR_SHORT_READ, "a glyph name runs past the table");
            strings.emplace_back(at, len);
        }
        const std::span<const uint8_t> data = c.Data();
        for (int i = 0; i < n && i < count; ++i) {
            // Index 0xFFFF is treated as standard name 0. Index 260 picks strings[2], the third
            // string in the storage.
            const uint32_t v = indexes[static_cast<size_t>(i)] == 0xFFFF ? 0 : indexes[static_cast<size_t>(i)];
            if (v <= 257) {
                name(i).SetStandardIndex(static_cast<int>(v));
            } else if (v - 258 < strings.size()) {
                const auto& [at, len] = strings[v - 258];
                name(i).SetPascalName(data.data() + at, len);
            } else {
                return Fail(TT_ERR_BAD_DATA, "glyph " + std::to_string(i) + " names string " + std::to_string(v - 258) +
                                                 ", which is not there");
            }
        }
    } else if (FormatType == 0x00025000) {
        const uint16_t count = c.U16();
        if (c.Failed() || !c.Has(count)) return Fail(TT_ERR_SHORT_READ, "the name offsets run past the table");
        for (int i = 0; i < count; ++i) {
            // The byte is a signed distance from the glyph's own number: glyph 40 with -4 gets
            // standard name 36. It is read before the test against n, so the cursor also moves
            // past entries that have no glyph.
            const int index = i + c.I8();
            if (i >= n) continue;
            if (!name(i).SetStandardIndex(index))
                return Fail(TT_ERR_BAD_DATA, "glyph " + std::to_string(i) + " has a standard name index outside 0..257");
        }
    } else {
        // Format 3.0 (and any other) names no glyph.
        for (int i = 0; i < n; ++i) name(i).Assign(TTGlyphName());
    }
    return 1;
}

// An own name equal to a standard one becomes that standard index and takes no storage. The others
// are numbered from 258 in glyph order, the order their strings are stored in, which is how Read
// finds them again. Two glyphs with the same own name get a string each. On failure the glyphs
// already passed keep their new indexes.
int64_t postTABLE::BuildGlyphNameStrings(std::vector<uint8_t>& storage)
{
    storage.clear();
    const TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    const int n = glyf ? glyf->GlyphCount() : 0;
    int next = 258;
    for (int i = 0; i < n; ++i) {
        TTGlyphName& name = glyf->Glyph(i)->name;
        if (name.HasOwnName()) {
            const int standard = FindStandardMacGlyphName(name.GetName());
            if (standard >= 0) name.SetStandardIndex(standard);
        }
        if (!name.HasOwnName()) {
            // A glyph without an own name or a standard index falls back to name 0.
            if (name.Index() < 0 || name.Index() > 257) name.SetStandardIndex(0);
            continue;
        }
        const char* text = name.GetName();
        const size_t len = std::strlen(text);
        // The length prefix is a single byte.
        if (len > 255) {
            Fail(TT_ERR_BAD_DATA, "the name of glyph " + std::to_string(i) + " is longer than 255 bytes");
            return -1;
        }
        if (next > 0xFFFF) {
            Fail(TT_ERR_BAD_DATA, "more glyph names than a name index can count");
            return -1;
        }
        // The index is held in 16 signed bits: 40000 is stored as -25536, and the cast to uint16_t
        // in Write turns it back into 40000.
        name.SetIndex(static_cast<int16_t>(static_cast<uint16_t>(next++)));
        storage.push_back(static_cast<uint8_t>(len));
        storage.insert(storage.end(), text, text + len);
    }
    return static_cast<int64_t>(storage.size());
}

int postTABLE::Write()
{
    if (!BeginWrite()) return 0;
    const TTF* owner = Font();
    auto* glyphs = owner ? owner->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    // A font read without glyph names stays without them: format 2.0 would
    // name every glyph ".notdef".
    bool named = false;
    for (int i = 0; glyphs && i < glyphs->GlyphCount() && !named; ++i)
        named = glyphs->Glyph(i)->name.HasOwnName() || glyphs->Glyph(i)->name.Index() >= 0;
    // A single named glyph is enough to leave this path and have a format 3.0 font written as 2.0.
    if (FormatType == 0x00030000 && !named) {
        WriteRecord();
        return 1;
    }
    std::vector<uint8_t> storage;
    // The names are built before the first byte goes to the output, so one that cannot be stored
    // stops the write ahead of the header.
    if (BuildGlyphNameStrings(storage) < 0) return 0;
    const TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    const int n = glyf ? glyf->GlyphCount() : 0;
    // Set before VisitFields, which writes this field first. The object stays at format 2.0
    // afterwards.
    FormatType = 0x00020000;
    BeBuilder& b = *Output();
    FieldWriter<ByteOrder::Big> w(b);
    VisitFields(w, *this);
    b.U16(static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i) b.U16(static_cast<uint16_t>(glyf->Glyph(i)->name.Index()));
    b.Bytes(storage.data(), storage.size());
    return 1;
}

void postTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "FormatType", FormatType, 16);
    // Written as the raw 16.16 fixed-point integer: -12 degrees shows as -786432.
    WriteFieldText(s, "ItalicAngle", ItalicAngle);
    WriteFieldText(s, "underlinePosition", underlinePosition);
    WriteFieldText(s, "underlineThickness", underlineThickness);
    WriteFieldText(s, "isFixedPitch", isFixedPitch);
    WriteFieldText(s, "minMemType42", minMemType42);
    WriteFieldText(s, "maxMemType42", maxMemType42);
    WriteFieldText(s, "minMemType1", minMemType1);
    WriteFieldText(s, "maxMemType1", maxMemType1);
}

void postTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "format %8.8" PRIx32 ", italic angle %" PRId32 ", underline at %d, %d thick\n", FormatType, ItalicAngle,
                 underlinePosition, underlineThickness);
    std::fprintf(f, "%s; mem42 = %" PRIx32 "..%" PRIx32 ", ; mem1 = %" PRIx32 "..%" PRIx32 "\n",
                 isFixedPitch ? "Fixed" : "Proportional", minMemType42, maxMemType42, minMemType1, maxMemType1);
    const TTF* font = Font();
    auto* glyf = font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr;
    // Names are listed for formats 2.0 and 2.5 only; for other formats the dump ends with the
    // header.
    if (!glyf || (FormatType != 0x00020000 && FormatType != 0x00025000)) return;
    for (int i = 0; i < glyf->GlyphCount(); ++i) {
        const TTGlyphName& name = glyf->Glyph(i)->name;
        if (name.Index() < 0) {
            std::fprintf(f, "%4d->%s\n", i, name.GetName());
        } else {
            std::fprintf(f, "%4d->mac%d = '%s'\n", i, name.Index(), name.GetName());
        }
    }
}

}  // namespace morvane
