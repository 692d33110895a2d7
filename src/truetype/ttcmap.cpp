/*
 * Reads a font's cmap table into subtable objects and lays it out again as bytes, with helpers
 * that name glyphs from the mapping and pack it into segments or groups. Each subtable owns the
 * records of the platform/encoding pairs that use it, so a shared subtable is read and written
 * once. Codes up to 0xFFFF live in the flat array glyphIndex, those above it as groups in
 * supplementary, and a format 14 subtable as raw bytes in body. ReadSubtable needs the subtable's
 * offset set first; WriteSubtable stores a new one, which Write then puts in the records.
 */
#include "truetype/ttcmap.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "truetype/ttfont.h"
#include "truetype/ttglyphname.h"
#include "truetype/ttregistry.h"

namespace morvane {

namespace {

// Sizes glyphIndex for a format. Format 12 gets 65536 entries as well, since its codes above
// 0xFFFF go to supplementary; format 14 and unknown formats get none.
uint32_t EntryCountOf(uint16_t format)
{
    switch (format) {
        case 0: return 256;
        case 2:
        case 4:
        case 6:
        case 12: return 65536;
        default: return 0;
    }
}

// The formats a subtable object holds; the others are not kept.
bool KeptFormat(uint16_t format)
{
    return format == 0 || format == 2 || format == 4 || format == 6 || format == 12 || format == 14;
}

// The highest code a cmap may map.
constexpr uint32_t kLastUnicode = 0x10FFFF;

std::string PairText(uint16_t platform, uint16_t encoding, uint16_t format)
{
    return "(" + std::to_string(platform) + "," + std::to_string(encoding) + ") format " + std::to_string(format);
}

// The format word of the subtable at offset, or -1 when it lies outside.
int32_t PeekFormat(BeCursor table, uint32_t offset)
{
    // Clamping the offset keeps the start of the two-byte window inside the data. When fewer than
    // two bytes are left the read fails and gives -1, which the wider return type keeps apart from
    // a format word of 0xFFFF.
    BeCursor c = table.Sub(std::min<size_t>(offset, table.Size()), 2);
    const uint16_t format = c.U16();
    return c.Ok() ? format : -1;
}

}  // namespace

// ---- records and subtables -----------------------------------------------

TTcmapTable::TTcmapTable(int r) : row(r)
{
    if (const TTPlatformEncoding* pe = TTPlatformEncodingEntry(row)) {
        std::string name = pe->platformName;
        if (*pe->encodingName) name += std::string(", ") + pe->encodingName;
        SetName(name);
    }
}

// 0xFFFF stands for a row without a registry entry, here and in EncodingID.
uint16_t TTcmapTable::PlatformID() const
{
    const TTPlatformEncoding* pe = TTPlatformEncodingEntry(row);
    return pe ? pe->platform : 0xFFFF;
}

uint16_t TTcmapTable::EncodingID() const
{
    const TTPlatformEncoding* pe = TTPlatformEncodingEntry(row);
    return pe ? pe->encoding : 0xFFFF;
}

std::unique_ptr<TTObject> TTcmapTable::Clone() const
{
    auto copy = std::make_unique<TTcmapTable>(row);
    copy->CopyFrom(*this);
    copy->SetCloneParent(Parent());
    return copy;
}

void TTcmapTable::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    if (const auto* t = dynamic_cast<const TTcmapTable*>(&source); t && t != this) {
        row = t->row;
        reserved = 0;
    }
}

void TTcmapTable::WriteFieldsText(IndentingTextStream& s) const
{
    const TTPlatformEncoding* pe = TTPlatformEncodingEntry(row);
    WriteFieldText(s, "platform", pe ? pe->platformName : "(?)");
    WriteFieldText(s, "encoding", pe ? pe->encodingName : "(?)");
}

TTcmapSubtable::TTcmapSubtable(uint16_t f)
{
    Clear();
    SetFormat(f);
}

std::unique_ptr<TTObject> TTcmapSubtable::Clone() const
{
    auto copy = std::make_unique<TTcmapSubtable>(format);
    copy->CopyFrom(*this);
    copy->SetCloneParent(Parent());
    return copy;
}

void TTcmapSubtable::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    if (const auto* t = dynamic_cast<const TTcmapSubtable*>(&source); t && t != this) {
        format = t->format;
        length = t->length;
        language = t->language;
        offset = t->offset;
        glyphIndex = t->glyphIndex;
        leadByte = t->leadByte;
        supplementary = t->supplementary;
        body = t->body;
    }
}

// Takes the low 16 bits of the code and gives a writable reference to its entry. A code past the
// array, such as 300 in format 0 with its 256 entries, gets scratch_, set back to 0 on each such
// call: it reads as unmapped, and a value written there does not enter the mapping.
uint16_t& TTcmapSubtable::MapCode(uint32_t code)
{
    code &= 0xFFFF;
    if (code < glyphIndex.size()) return glyphIndex[code];
    scratch_ = 0;
    return scratch_;
}

// Drops the whole mapping, so a subtable is filled after this call, not before. Language, length
// and offset stay as they are.
void TTcmapSubtable::SetFormat(uint16_t newFormat)
{
    format = newFormat;
    glyphIndex.assign(EntryCountOf(newFormat), 0);
    leadByte.fill(0);
    supplementary.clear();
    body.clear();
    SetName("(" + std::to_string(glyphIndex.size()) + " chars)");
}

uint32_t TTcmapSubtable::SupplementaryCount() const
{
    uint32_t count = 0;
    // Both ends belong to a group: 0x10000..0x1000F counts 16 codes.
    for (const CmapGroup& g : supplementary) count += g.last - g.first + 1;
    return count;
}

std::string TTcmapSubtable::Description() const
{
    // A shared subtable has several records; the first one stands for it here. Without a record
    // both IDs show as 65535.
    const TTcmapTable* rec = Record(0);
    return PairText(rec ? rec->PlatformID() : 0xFFFF, rec ? rec->EncodingID() : 0xFFFF, format);
}

// Leaves format, length and leadByte alone. glyphIndex has no entries afterwards, so MapCode hands
// out its scratch word until SetFormat sizes the array again.
void TTcmapSubtable::Clear()
{
    language = 0;
    glyphIndex.clear();
    supplementary.clear();
    body.clear();
}

void TTcmapSubtable::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "format", format);
    s << "glyphId = {\n";
    for (size_t c = 0; c < glyphIndex.size(); ++c)
        if (glyphIndex[c])
            s << "{" << FormatNumber(static_cast<int64_t>(c), 16, 5) << " " << FormatNumber(glyphIndex[c], 16, 5) << "}\n";
    for (const CmapGroup& g : supplementary)
        s << "{" << FormatNumber(static_cast<int64_t>(g.first), 16, 5) << ".." << FormatNumber(static_cast<int64_t>(g.last), 16, 5)
          << " " << FormatNumber(static_cast<int64_t>(g.glyph), 16, 5) << "}\n";
    s << "}\n";
}

// ---- cmap table --------------------------------------------------------------

cmapTABLE::cmapTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("cmap"), font, length, checksum, offset)
{
}

void cmapTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    if (const auto* t = dynamic_cast<const cmapTABLE*>(&source); t && t != this) version = t->version;
}

void cmapTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0;
}

// Compares registry rows and looks through all records of a subtable, since one subtable may serve
// several pairs. A pair unknown to the registry gives null, just like a known pair without a
// subtable.
TTcmapSubtable* cmapTABLE::FindSubtable(int platform, int encoding) const
{
    const int row = FindTTPlatformEncoding(platform, encoding);
    if (row < 0) return nullptr;
    for (int i = 0; i < SubtableCount(); ++i) {
        TTcmapSubtable* sub = Subtable(i);
        for (int r = 0; r < sub->ChildCount(); ++r)
            if (sub->Record(r) && sub->Record(r)->row == row) return sub;
    }
    return nullptr;
}

// The raw pointer stays good after the move, because only the ownership passes to the table, not
// the object. Table and subtable are marked as calculated; Read replaces both marks once the data
// is in.
TTcmapSubtable* cmapTABLE::NewSubtable(int row, uint16_t format)
{
    SetState(TT_SOURCE_CALCULATED);
    auto sub = std::make_unique<TTcmapSubtable>(format);
    TTcmapSubtable* s = sub.get();
    AddChild(std::move(sub));
    s->AddChild(std::make_unique<TTcmapTable>(row));
    s->SetState(TT_SOURCE_CALCULATED);
    return s;
}

// Creates the subtable when the pair has none, in the format the registry gives for its row and
// with no code mapped. During Read that format is provisional: ReadSubtable sets the one found in
// the file.
TTcmapSubtable* cmapTABLE::GetSubtable(int platform, int encoding)
{
    if (TTcmapSubtable* sub = FindSubtable(platform, encoding)) return sub;
    const int row = FindTTPlatformEncoding(platform, encoding);
    if (row < 0) return nullptr;
    return NewSubtable(row, TTPlatformEncodingEntry(row)->format);
}

// Here the caller picks the format. An existing subtable is returned if its format matches and
// null if it differs, so a mapping already there is neither converted nor thrown away.
TTcmapSubtable* cmapTABLE::AddSubtable(int platform, int encoding, int format)
{
    if (TTcmapSubtable* sub = FindSubtable(platform, encoding)) return sub->format == format ? sub : nullptr;
    const int row = FindTTPlatformEncoding(platform, encoding);
    if (row < 0) return nullptr;
    return NewSubtable(row, static_cast<uint16_t>(format));
}

int cmapTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    // Subtable offsets count from the start of the table, so this copy keeps the whole of it in
    // view while c moves through the records.
    const BeCursor table = c;
    DeleteChildren();
    unkept_.clear();
    unkeptMappings_ = 0;
    version = c.U16();
    const uint16_t numTables = c.U16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    if (numTables > 256) return Fail(TT_ERR_BAD_DATA, "the table lists more than 256 subtables");
    for (uint16_t t = 0; t < numTables; ++t) {
        const uint16_t platform = c.U16();
        const uint16_t encoding = c.U16();
        const uint32_t offset = c.U32();
        if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the encoding records run past the table");
        const int row = FindTTPlatformEncoding(platform, encoding);
        // The format is looked at before an object is made, so a format that is not kept leaves no
        // empty subtable behind.
        const int32_t format = PeekFormat(table, offset);
        if (format < 0) return Fail(TT_ERR_SHORT_READ, "the subtable at " + std::to_string(offset) + " lies outside the table");
        // A record that shares another's subtable is attached to it.
        TTcmapSubtable* shared = nullptr;
        for (int i = 0; i < SubtableCount() && !shared; ++i)
            if (Subtable(i)->offset == offset) shared = Subtable(i);
        if (row >= 0 && shared) {
            // A pair that already has a subtable is not attached a second time, even when the
            // table lists it twice.
            if (!FindSubtable(platform, encoding)) shared->AddChild(std::make_unique<TTcmapTable>(row));
            continue;
        }
        if (row < 0 || !KeptFormat(static_cast<uint16_t>(format))) {
            // Not kept: described, and its mappings beyond 0xFFFF counted.
            unkept_.push_back(PairText(platform, encoding, static_cast<uint16_t>(format)));
            // Since KeptFormat accepts 12, such a subtable gets here only when the registry does
            // not know its pair. It is read in full just to count its groups, and bad data in it
            // fails the whole read. With shared set, a kept subtable already holds the same data.
            if (format == 12 && !shared) {
                TTcmapSubtable scratch;
                scratch.offset = offset;
                if (!ReadSubtable(scratch, table)) return 0;
                unkeptMappings_ += scratch.SupplementaryCount();
            }
            continue;
        }
        TTcmapSubtable* sub = GetSubtable(platform, encoding);
        // ReadSubtable seeks by this offset, and later records are compared with it to find a
        // shared subtable.
        sub->offset = offset;
        if (!ReadSubtable(*sub, table)) return 0;
        sub->SetState(TT_SOURCE_IMPORTED);
    }
    SetState(TT_SOURCE_IMPORTED);
    return 1;
}

// Takes the largest count found in one subtable, not the sum, so codes repeated across subtables
// do not add up: 20 and 35 give 35. What unkeptMappings_ counted is not included.
uint32_t cmapTABLE::SupplementaryMappings() const
{
    uint32_t most = 0;
    for (int i = 0; i < SubtableCount(); ++i) most = std::max(most, Subtable(i)->SupplementaryCount());
    return most;
}

int cmapTABLE::ReadSubtable(TTcmapSubtable& sub, BeCursor table)
{
    const std::string which = "the subtable at " + std::to_string(sub.offset);
    if (!table.Seek(sub.offset) || !table.Has(6)) return Fail(TT_ERR_SHORT_READ, which + " lies outside the table");
    BeCursor h = table.Sub(sub.offset, table.Size() - sub.offset);
    const uint16_t format = h.U16();
    // Each format keeps its length where its own header puts it: a 16-bit
    // word after the format (0 to 6), a 32-bit one after a reserved word
    // (8 to 13), or a 32-bit one at once (14).
    const bool wide = format >= 8 && format <= 13;
    uint32_t length = 0, header = 6;
    if (format <= 6) {
        length = h.U16();
    } else if (wide) {
        h.U16();
        length = h.U32();
        header = 12;
    } else if (format == 14) {
        length = h.U32();
        header = 10;
    } else {
        // A format of unknown layout: nothing after the format word is read.
        sub.SetFormat(format);
        return 1;
    }
    // The length counts from the format word, so it must cover the header and end inside the
    // table. From here on c sees just these bytes: a read past the length fails even where the
    // table goes on.
    if (h.Failed() || length < header || length > h.Size()) return Fail(TT_ERR_SHORT_READ, which + " runs past the table");
    BeCursor c = h.Sub(0, length);
    c.Skip(wide ? 8 : 4);
    if (format == 14) {
        sub.SetFormat(format);
        sub.length = length;
        // The body includes the header, so WriteSubtable can put it back as one block and patch
        // the length in place.
        const std::span<const uint8_t> bytes = h.Sub(0, length).Bytes(length);
        sub.body.assign(bytes.begin(), bytes.end());
        return 1;
    }
    // The wide formats have a 32-bit language field, of which the low 16 bits are kept.
    sub.language = wide ? static_cast<uint16_t>(c.U32()) : c.U16();
    sub.SetFormat(format);
    sub.length = length;
    auto& e = sub.glyphIndex;
    auto bad = [&](const char* what) { return Fail(TT_ERR_BAD_DATA, which + ": " + what); };
    auto shortRead = [&] { return Fail(TT_ERR_SHORT_READ, which + " ends early"); };
    // A glyph index read from the subtable's bytes at a position.
    auto wordAt = [&](size_t at, uint16_t& out) {
        // Positions count from the subtable's first byte, not from where c stands. The separate
        // two-byte window leaves c in place and fails on its own when the position lies outside.
        BeCursor w = c.Sub(at, 2);
        out = w.U16();
        return w.Ok();
    };
    switch (format) {
        case 0: {
            std::span<const uint8_t> bytes = c.Bytes(256);
            if (c.Failed()) return shortRead();
            for (size_t i = 0; i < 256; ++i) e[i] = bytes[i];
            break;
        }
        case 2: {
            std::array<uint16_t, 256> keys{};
            uint16_t maxKey = 0;
            for (uint16_t& k : keys) {
                // A key is the byte offset of an 8-byte sub-header, so dividing by 8 gives its
                // index.
                k = static_cast<uint16_t>(c.U16() / 8);
                maxKey = std::max(maxKey, k);
            }
            if (c.Failed()) return shortRead();
            const size_t headers = 6 + 512;
            // Key 0 marks hb as a single-byte code, looked up in sub-header 0 by hb itself. A
            // nonzero key makes hb a lead byte, and its sub-header covers the second bytes from
            // firstCode on. With hb = 0x81, firstCode = 0x40 and j = 2 the code is 0x8142. The
            // sub-headers start at 518, after the 6-byte header and 512 bytes of keys.
            for (int hb = 0; hb < 256; ++hb) {
                const size_t at = headers + 8u * keys[static_cast<size_t>(hb)];
                BeCursor sh = c.Sub(at, 8);
                const uint16_t firstCode = sh.U16();
                const uint16_t entryCount = sh.U16();
                const int16_t idDelta = sh.I16();
                const uint16_t idRangeOffset = sh.U16();
                if (sh.Failed()) return shortRead();
                // Keeps each code inside the 256 entries of its own lead byte, so the highest
                // index into e is 0xFFFF.
                if (static_cast<uint32_t>(firstCode) + entryCount > 256) return bad("a sub-header runs past 256 codes");
                // idRangeOffset counts from its own position, which is 6 bytes into the
                // sub-header.
                const size_t base = at + 6 + idRangeOffset;
                sub.leadByte[static_cast<size_t>(hb)] = keys[static_cast<size_t>(hb)] != 0;
                auto map = [&](uint32_t code, uint32_t j) {
                    uint16_t g;
                    if (!wordAt(base + 2 * j, g)) return false;
                    e[code] = g ? static_cast<uint16_t>(g + idDelta) : 0;
                    return true;
                };
                if (keys[static_cast<size_t>(hb)] == 0) {
                    if (hb >= firstCode && hb < firstCode + entryCount &&
                        !map(static_cast<uint32_t>(hb), static_cast<uint32_t>(hb - firstCode)))
                        return bad("a glyph index lies outside the subtable");
                } else {
                    for (uint32_t j = 0; j < entryCount; ++j)
                        if (!map(static_cast<uint32_t>(hb) * 256 + firstCode + j, j))
                            return bad("a glyph index lies outside the subtable");
                }
            }
            break;
        }
        case 4: {
            const uint16_t segCount = c.U16() / 2;
            // Passes over the three search fields, which follow from the segment count;
            // WriteFormat4Body computes them anew.
            c.Skip(6);
            // The four word arrays and the padding word must fit before the vectors are made: 39
            // segments need 8 * 39 + 2 = 314 bytes.
            if (c.Failed() || !c.Has(size_t{8} * segCount + 2)) return shortRead();
            std::vector<uint16_t> end(segCount), start(segCount), delta(segCount), range(segCount);
            for (uint16_t& v : end) v = c.U16();
            c.U16();
            for (uint16_t& v : start) v = c.U16();
            for (uint16_t& v : delta) v = c.U16();
            const size_t rangeAt = c.Offset();
            for (uint16_t& v : range) v = c.U16();
            int32_t previousEnd = -1;
            for (size_t s = 0; s < segCount; ++s) {
                // A segment that runs backwards covers no codes; it is passed over and does not
                // move previousEnd.
                if (end[s] < start[s]) continue;
                if (static_cast<int32_t>(start[s]) <= previousEnd) return bad("its segments overlap or are out of order");
                previousEnd = end[s];
                // The counter has 32 bits so that the loop ends when end[s] is 0xFFFF; a 16-bit
                // one would wrap to 0.
                for (uint32_t code = start[s]; code <= end[s]; ++code) {
                    if (range[s] == 0) {
                        // The sum wraps modulo 65536, which is how a delta acts as negative: code
                        // 65 with delta 0xFFE3 (-29) gives glyph 36.
                        e[code] = static_cast<uint16_t>(code + delta[s]);
                        continue;
                    }
                    uint16_t g;
                    // The range offset counts from its own word, at rangeAt + 2 * s, to the glyph
                    // of start[s]; each further code lies two bytes on. A stored 0 means unmapped
                    // and gets no delta.
                    if (!wordAt(rangeAt + 2 * s + range[s] + 2 * (code - start[s]), g)) {
                        // The closing segment of 0xFFFF may point anywhere.
                        if (code == 0xFFFF) break;
                        return bad("a glyph index lies outside the subtable");
                    }
                    e[code] = g ? static_cast<uint16_t>(g + delta[s]) : 0;
                }
            }
            break;
        }
        case 6: {
            const uint16_t firstCode = c.U16();
            const uint16_t entryCount = c.U16();
            if (c.Failed() || !c.Has(size_t{2} * entryCount)) return shortRead();
            for (uint32_t j = 0; j < entryCount; ++j) {
                const uint16_t g = c.U16();
                // Entries whose code would pass 0xFFFF are read but dropped, as the array has no
                // place for them.
                if (firstCode + j <= 0xFFFF) e[firstCode + j] = g;
            }
            break;
        }
        case 12: {
            const uint32_t groups = c.U32();
            // Dividing by the 12 bytes of a group avoids the overflow that multiplying a huge
            // 32-bit count could cause.
            if (c.Failed() || groups > c.Remaining() / 12) return shortRead();
            int64_t previousEnd = -1;
            for (uint32_t gI = 0; gI < groups; ++gI) {
                const uint32_t first = c.U32();
                const uint32_t last = c.U32();
                const uint32_t glyph = c.U32();
                if (last < first || static_cast<int64_t>(first) <= previousEnd)
                    return bad("its groups overlap or are out of order");
                if (last > kLastUnicode) return bad("a group maps codes beyond U+10FFFF");
                previousEnd = last;
                // Splits the group at 0xFFFF. Group 0xFFF0..0x1000F from glyph 100 fills its 16
                // low codes with glyphs 100 to 115 and leaves 0x10000..0x1000F from glyph 116 in
                // supplementary. The order check above also keeps supplementary sorted and free of
                // overlaps.
                for (uint32_t code = first; code <= std::min<uint32_t>(last, 0xFFFF); ++code)
                    e[code] = static_cast<uint16_t>(glyph + (code - first));
                if (last > 0xFFFF) {
                    const uint32_t from = std::max<uint32_t>(first, 0x10000);
                    sub.supplementary.push_back({from, last, glyph + (from - first)});
                }
            }
            break;
        }
        default: break;
    }
    return 1;
}

// ---- names from the mapping -----------------------------------------------------

std::vector<std::string> GlyphNamesFromCmap(const cmapTABLE* cmap, int glyphCount)
{
    // Each glyph is named after the lowest code that maps to it in a Unicode subtable, so the
    // order of the subtables does not matter. A negative glyphCount counts as 0, and a null cmap
    // leaves generated names for all glyphs but the first.
    const size_t n = static_cast<size_t>(std::max(glyphCount, 0));
    constexpr uint32_t kNone = 0xFFFFFFFF;
    std::vector<uint32_t> lowest(n, kNone);
    auto note = [&](uint32_t code, uint16_t glyph) {
        if (glyph < n) lowest[glyph] = std::min(lowest[glyph], code);
    };
    for (int i = 0; cmap && i < cmap->SubtableCount(); ++i) {
        const TTcmapSubtable* sub = cmap->Subtable(i);
        bool unicode = false;
        for (int r = 0; r < sub->ChildCount(); ++r) {
            const TTcmapTable* rec = sub->Record(r);
            const uint16_t p = rec ? rec->PlatformID() : 0xFFFF, e = rec ? rec->EncodingID() : 0xFFFF;
            // One Unicode record is enough: platform 0, or platform 3 with encoding 1 or 10. Codes
            // of other encodings are not Unicode values and would give wrong names.
            unicode = unicode || p == 0 || (p == 3 && (e == 1 || e == 10));
        }
        if (!unicode || sub->format == 14) continue;
        for (uint32_t c = 0; c < sub->glyphIndex.size(); ++c)
            if (sub->glyphIndex[c]) note(c, sub->glyphIndex[c]);
        for (const CmapGroup& g : sub->supplementary)
            for (uint32_t k = 0; k <= g.last - g.first && g.glyph + k < n; ++k)
                note(g.first + k, static_cast<uint16_t>(g.glyph + k));
    }
    std::vector<std::string> names(n);
    std::unordered_map<std::string, int> uses;
    // Holds "glyph", up to ten digits and the closing null.
    char generated[16];
    for (size_t g = 0; g < n; ++g) {
        if (g == 0) {
            names[g] = ".notdef";
        } else if (lowest[g] != kNone) {
            std::string name = GlyphNameOfUnicode(lowest[g]);
            // When several glyphs arrive at one name, the first in glyph order keeps it plain and
            // the next get .alt1, .alt2 and so on.
            if (const int used = uses[name]++; used > 0) name += ".alt" + std::to_string(used);
            names[g] = std::move(name);
        } else {
            std::snprintf(generated, sizeof generated, "glyph%05u", static_cast<unsigned>(g));
            names[g] = generated;
        }
    }
    return names;
}

// ---- format 4 segmenting -------------------------------------------------------

std::vector<CmapSegment> BuildCmapSegments(const std::vector<uint16_t>& e)
{
    // Splits the mapping into segments that follow one delta (delta set) or list their glyphs. A
    // segment costs four words in format 4, a listed glyph one. So a gap of 4 or a run of 4 at an
    // end weighs as much as one more segment, and an interior run of 8 as much as the two it adds.
    // The order of the steps matters: step 3 uses the leading runs of step 2, and step 5 trims
    // what the others leave.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(e.size(), 65536));
    auto at = [&](uint32_t c) -> uint32_t { return c < n ? e[c] : 0; };
    std::vector<CmapSegment> segs;
    // 1. Mapped codes with gaps of at most 4 unmapped codes.
    bool in = false;
    uint32_t lastMapped = 0;
    for (uint32_t c = 0; c < n; ++c) {
        if (at(c)) {
            if (!in) {
                segs.push_back({c, 1, 0, 0, 0});
                in = true;
            }
            segs.back().count = c - segs.back().first + 1;
            // With codes 10 and 15 mapped, the gap of 4 keeps them in one segment; with 10 and 16,
            // unmapped code 15 is the fifth and closes it. The count grows at mapped codes only,
            // so a closing gap is not part of the segment.
            lastMapped = c;
        } else if (in && c - lastMapped == 5) {
            in = false;
        }
    }
    // 2. Leading runs of consecutive glyph indices.
    for (size_t i = 0; i < segs.size(); ++i) {
        CmapSegment& s = segs[i];
        s.leadingRun = 0;
        if (s.count == 1) {
            s.delta = 1;
            continue;
        }
        if (s.delta) continue;
        // The run takes in glyphs that rise by one and the unmapped codes right after them; a
        // mapped code behind such a gap ends it. Glyphs 5, 6, 7, 0, 0, 9 give a run of 5, whose
        // two unmapped codes step 5 trims.
        uint32_t run = 1, last = at(s.first);
        bool gap = last == 0;
        for (uint32_t c = s.first + 1; c < s.first + s.count; ++c) {
            const uint32_t v = at(c);
            if (v == 0) {
                gap = true;
            } else if (gap || v != last + 1) {
                break;
            } else {
                last = v;
            }
            ++run;
        }
        if (run == s.count) {
            s.delta = 1;
        } else if (run >= 2 && run <= 3) {
            // Too short to pay for a segment of its own, but step 3 may find a trailing run that
            // meets it.
            s.leadingRun = static_cast<int>(run);
        } else if (run >= 4) {
            const CmapSegment head{s.first, run, 0, 0, 1};
            s.first += run;
            s.count -= run;
            // The insert may move the storage, so s must not be used after it. The remainder now
            // sits at i + 1 and is examined in the next turn.
            segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(i), head);
        }
    }
    // 3. Trailing runs, from the last segment to the first.
    for (size_t i = segs.size(); i-- > 0;) {
        // Going backwards, an insert after i shifts only segments that are already done.
        CmapSegment& s = segs[i];
        if (s.count <= 1 || s.delta) continue;
        const uint32_t a = static_cast<uint32_t>(s.leadingRun);
        const uint32_t lastCode = s.first + s.count - 1;
        // Mirrors step 2 from the other end: glyphs must fall by one, and unmapped codes may stand
        // in front. The bound s.count - a keeps this run off the leading one.
        uint32_t run = 1, earliest = at(lastCode);
        bool gap = earliest == 0;
        for (uint32_t c = lastCode; c-- > s.first && run < s.count - a;) {
            const uint32_t v = at(c);
            if (v == 0) {
                gap = true;
            } else if (gap || v + 1 != earliest) {
                break;
            } else {
                earliest = v;
            }
            ++run;
        }
        if (run == s.count) {
            s.delta = 1;
        } else if (a + run == s.count && s.count >= 4) {
            // The two runs fill the segment, so it becomes two delta segments with no glyph list.
            // Glyphs 5, 6, 9, 10 have a = 2 and run = 2, which gives two segments of two codes.
            const CmapSegment tail{s.first + a, run, 0, 0, 1};
            s.count = a;
            s.delta = 1;
            segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        } else if (run >= 4) {
            const CmapSegment tail{lastCode - run + 1, run, 0, 0, 1};
            s.count -= run;
            segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        }
    }
    // 4. Interior runs of 8 or more consecutive glyph indices.
    for (size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].delta) continue;
        const uint32_t first = segs[i].first, end = segs[i].first + segs[i].count;
        for (uint32_t p = first; p + 8 < end;) {
            uint32_t run = 0;
            if (at(p))
                while (p + run < end && at(p + run) == at(p) + run) ++run;
            if (run >= 8) {
                // The front part is empty when the run starts at first; step 5 removes it. The
                // outer loop then skips mid because of its delta and searches rest in a turn of
                // its own.
                segs[i].count = p - first;
                const CmapSegment mid{p, run, 0, 0, 1};
                const CmapSegment rest{p + run, end - (p + run), 0, 0, 0};
                segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(i) + 1, {mid, rest});
                break;
            }
            // An unmapped code has run 0 and must still move p on, or the loop would not end.
            p += std::max<uint32_t>(run, 1);
        }
    }
    // 5. No unmapped codes at either end; no empty segments.
    for (CmapSegment& s : segs) {
        // Steps 2 and 3 let unmapped codes into a run only at one end, so after trimming a delta
        // segment has none. A single delta would otherwise map them to glyphs.
        while (s.count && !at(s.first)) {
            ++s.first;
            --s.count;
        }
        while (s.count && !at(s.first + s.count - 1)) --s.count;
    }
    segs.erase(std::remove_if(segs.begin(), segs.end(), [](const CmapSegment& s) { return s.count == 0; }), segs.end());
    return segs;
}

void WriteFormat4Body(const std::vector<uint16_t>& e, BeBuilder& b)
{
    std::vector<CmapSegment> segs = BuildCmapSegments(e);
    // The closing segment of 0xFFFF stands alone.
    if (!segs.empty() && segs.back().first + segs.back().count > 0xFFFF) {
        // Gives up code 0xFFFF to the closing segment; a segment made of that code alone
        // disappears.
        if (--segs.back().count == 0) segs.pop_back();
    }
    const auto n = static_cast<uint32_t>(segs.size());
    // Gives twice the largest power of two not above the segment count, and its exponent. For n =
    // 38, k runs through 39, 19, 9, 4 and 2: searchRange is 64, selector 5, and the last search
    // field 78 - 64 = 14.
    uint32_t searchRange = 2, selector = 0;
    for (uint32_t k = n + 1; k > 1; k /= 2) {
        searchRange *= 2;
        ++selector;
    }
    // The closing segment is counted too. A segment count or range offset too large for 16 bits is
    // cut here, but then the body exceeds 64 KB and WriteSubtable fails on its length.
    const uint16_t segCountX2 = static_cast<uint16_t>(2 * (n + 1));
    b.U16(segCountX2).U16(static_cast<uint16_t>(searchRange)).U16(static_cast<uint16_t>(selector));
    b.U16(static_cast<uint16_t>(segCountX2 - searchRange));
    for (const CmapSegment& s : segs) b.U16(static_cast<uint16_t>(s.first + s.count - 1));
    b.U16(0xFFFF).U16(0);
    for (const CmapSegment& s : segs) b.U16(static_cast<uint16_t>(s.first));
    b.U16(0xFFFF);
    // The inverse of the addition in ReadSubtable: glyph 36 for code 65 gives 0xFFE3. Listed
    // segments have delta 0, so their glyphs are stored unchanged.
    for (const CmapSegment& s : segs) b.U16(s.delta ? static_cast<uint16_t>(e[s.first] - s.first) : uint16_t{0});
    // The closing segment maps 0xFFFF by its delta: to the glyph the code
    // has, the missing glyph when it has none.
    const uint16_t last = e.size() > 0xFFFF ? e[0xFFFF] : uint16_t{0};
    b.U16(static_cast<uint16_t>(last - 0xFFFF));
    uint32_t before = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (segs[k].delta) {
            b.U16(0);
        } else {
            // Distance from this word to the segment's first glyph: the rest of the range words,
            // the closing one, then the glyphs listed by earlier segments. With n = 3, k = 1 and
            // before = 0 it is 2 * 2 + 2 = 6, past words 1, 2 and 3.
            b.U16(static_cast<uint16_t>(2 * (n - k) + 2 + 2 * before));
            before += segs[k].count;
        }
    }
    b.U16(0);
    for (const CmapSegment& s : segs)
        if (!s.delta)
            for (uint32_t c = s.first; c < s.first + s.count; ++c) b.U16(e[c]);
}

void WriteFormat12Groups(const std::vector<uint16_t>& entries, const std::vector<CmapGroup>& supplementary,
                         BeBuilder& b)
{
    std::vector<CmapGroup> groups;
    auto add = [&](const CmapGroup& next) {
        // A group grows while code and glyph both go on without a break: 0x41 to 36 and 0x42 to 37
        // make one group, 0x43 to 40 opens another. As the low codes come first, a group that was
        // split at 0xFFFF when read is joined again.
        CmapGroup* back = groups.empty() ? nullptr : &groups.back();
        if (back && back->last + 1 == next.first && back->glyph + (next.first - back->first) == next.glyph) {
            back->last = next.last;
            return;
        }
        groups.push_back(next);
    };
    for (uint32_t code = 0; code < entries.size(); ++code)
        if (entries[code]) add({code, code, entries[code]});
    for (const CmapGroup& g : supplementary)
        if (g.first > 0xFFFF && g.first <= g.last) add(g);
    b.U32(static_cast<uint32_t>(groups.size()));
    for (const CmapGroup& g : groups) b.U32(g.first).U32(g.last).U32(g.glyph);
}

int cmapTABLE::WriteSubtable(TTcmapSubtable& sub, BeBuilder& b, size_t tableStart)
{
    const size_t start = b.Size();
    sub.offset = static_cast<uint32_t>(start - tableStart);
    const auto& e = sub.glyphIndex;
    if (sub.format == 14) {
        // Kept as read: only the length is the subtable's own.
        if (sub.body.size() < 10) return Fail(TT_ERR_BAD_DATA, "a format 14 subtable has no header");
        b.Bytes(sub.body.data(), sub.body.size());
        sub.length = static_cast<uint32_t>(sub.body.size());
        b.PatchU32(start + 2, sub.length);
        return 1;
    }
    if (sub.format == 12) {
        b.U16(12).U16(0).U32(0).U32(sub.language);
        WriteFormat12Groups(e, sub.supplementary, b);
        sub.length = static_cast<uint32_t>(b.Size() - start);
        b.PatchU32(start + 4, sub.length);
        return 1;
    }
    // This length is a placeholder, patched at start + 2 once the size of the body is known.
    b.U16(sub.format).U16(static_cast<uint16_t>(sub.length)).U16(sub.language);
    switch (sub.format) {
        case 0:
            // A glyph beyond 255 cannot be written in a byte: it goes unmapped.
            for (uint32_t c = 0; c < 256; ++c) b.U8(c < e.size() && e[c] <= 255 ? static_cast<uint8_t>(e[c]) : 0);
            break;
        case 2: {
            // Sub-header 0 serves the single bytes and is written even if none is mapped; lead
            // bytes take the next numbers in rising order. Lead bytes 0x81 and 0x82 get keys 8 and
            // 16, and headers ends at 3.
            std::array<uint16_t, 256> number{};
            uint16_t headers = 1;
            for (int h = 0; h < 256; ++h)
                if (sub.leadByte[static_cast<size_t>(h)]) number[static_cast<size_t>(h)] = headers++;
            for (uint16_t k : number) b.U16(static_cast<uint16_t>(8 * k));
            struct Header {
                uint32_t first = 256, count = 0, base = 0;
            };
            std::vector<Header> hs(headers);
            // Finds the first and last mapped byte in a block of 256 codes. The count spans both,
            // so the codes between them are written too; a block with nothing mapped keeps count
            // 0.
            auto span = [&](Header& hd, uint32_t base, auto mapped) {
                hd.base = base;
                for (uint32_t l = 0; l < 256; ++l)
                    if (mapped(l)) {
                        if (hd.count == 0) hd.first = l;
                        hd.count = l - hd.first + 1;
                    }
            };
            span(hs[0], 0, [&](uint32_t l) { return !sub.leadByte[l] && e[l] != 0; });
            for (int h = 0; h < 256; ++h)
                if (number[static_cast<size_t>(h)])
                    span(hs[number[static_cast<size_t>(h)]], static_cast<uint32_t>(h) * 256,
                         [&](uint32_t l) { return e[static_cast<uint32_t>(h) * 256 + l] != 0; });
            uint32_t sum = 0;
            for (size_t k = 0; k < hs.size(); ++k) {
                // Counts from the offset word of header k to the end of the headers, then over the
                // glyphs of earlier headers. With 3 headers, k = 1 and sum = 10 it is 16 - 6 + 20
                // = 30.
                const uint32_t rangeOffset = 8 * static_cast<uint32_t>(hs.size() - k) - 6 + 2 * sum;
                b.U16(static_cast<uint16_t>(hs[k].count ? hs[k].first : 0)).U16(static_cast<uint16_t>(hs[k].count));
                b.U16(0).U16(static_cast<uint16_t>(rangeOffset));
                sum += hs[k].count;
            }
            for (const Header& hd : hs)
                for (uint32_t j = 0; j < hd.count; ++j) b.U16(e[hd.base + hd.first + j]);
            break;
        }
        case 4: WriteFormat4Body(e, b); break;
        case 6: {
            // One dense array runs from the first mapped code to the last: codes 32 and 40 alone
            // give first 32 and count 9, with seven zeros between. With nothing mapped, first is
            // 0xFFFF and count 0.
            uint32_t first = 0xFFFF, last = 0;
            bool any = false;
            for (uint32_t c = 0; c < e.size(); ++c)
                if (e[c]) {
                    if (!any) first = c;
                    last = c;
                    any = true;
                }
            const uint32_t count = any ? last - first + 1 : 0;
            b.U16(static_cast<uint16_t>(first)).U16(static_cast<uint16_t>(count));
            for (uint32_t c = first; c < first + count; ++c) b.U16(e[c]);
            break;
        }
        default: break;
    }
    const size_t length = b.Size() - start;
    // The length field has 16 bits. In format 6, with 10 header bytes and 2 for each code, 32762
    // codes make 65534 bytes and pass, while 32763 are refused.
    if (length > 0xFFFF)
        return Fail(TT_ERR_BAD_DATA, "a format " + std::to_string(sub.format) + " subtable is 64 KB or more");
    sub.length = static_cast<uint32_t>(length);
    b.PatchU16(start + 2, static_cast<uint16_t>(length));
    return 1;
}

int cmapTABLE::Write()
{
    if (!BeginWrite()) return 0;
    BeBuilder& b = *Output();
    const size_t tableStart = b.Size();
    std::vector<std::pair<TTcmapTable*, TTcmapSubtable*>> records;
    for (int i = 0; i < SubtableCount(); ++i)
        for (int r = 0; r < Subtable(i)->ChildCount(); ++r)
            if (TTcmapTable* rec = Subtable(i)->Record(r)) records.emplace_back(rec, Subtable(i));
    // The records go out in registry row order, whatever the order of the subtables, which are
    // written as they stand.
    std::stable_sort(records.begin(), records.end(), [](const auto& x, const auto& y) { return x.first->row < y.first->row; });
    if (records.size() > 0xFFFF) return Fail(TT_ERR_BAD_DATA, "too many encoding records");
    b.U16(version).U16(static_cast<uint16_t>(records.size()));
    const size_t recordsAt = b.Size();
    // The records precede the subtables but need their offsets, so room is left here and the last
    // loop patches them in. Records that share a subtable get the same offset.
    b.Zeros(8 * records.size());
    for (int i = 0; i < SubtableCount(); ++i)
        if (!WriteSubtable(*Subtable(i), b, tableStart)) return 0;
    for (size_t k = 0; k < records.size(); ++k) {
        b.PatchU16(recordsAt + 8 * k, records[k].first->PlatformID());
        b.PatchU16(recordsAt + 8 * k + 2, records[k].first->EncodingID());
        b.PatchU32(recordsAt + 8 * k + 4, records[k].second->offset);
    }
    return 1;
}

void cmapTABLE::WriteFieldsText(IndentingTextStream& s) const { WriteFieldText(s, "version", version, 16); }

void cmapTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "version %i\n", static_cast<int>(version));
    for (int i = 0; i < SubtableCount(); ++i) std::fprintf(f, "\nsubtable %d", i);
}

}  // namespace morvane
