/*
 * Reads, writes, copies and dumps three TrueType tables of embedded bitmaps: EBDT (image bytes),
 * EBLC (where each glyph's image lies) and EBSC (strikes scaled from others). EBLC is a tree: the
 * table's children are strikes, and a strike's children are index subtables, whose body depends on
 * their index format. Reading checks a stored count against the bytes present before it sizes an
 * array from it. Writing EBLC first adds up ByteSize() to lay out the offsets and then emits the
 * bodies, so ByteSize(), ReadBody() and WriteBody() must agree for each format. EBDT keeps its
 * images as raw bytes, and nothing here checks them against the locations in EBLC.
 */
#include "truetype/ttbitmap.h"

#include <cinttypes>
#include <string>

#include "truetype/ttfont.h"

namespace morvane {

namespace {

// Must equal the bytes TTbitmapSizeTable::VisitFields moves: Read finds strike i at 8 + 48 * i,
// and Write places the first array right after the last size table.
constexpr size_t kSizeTableBytes = 48;
// First glyph and last glyph at 2 bytes each, then a 4-byte offset.
constexpr size_t kArrayElementBytes = 8;
constexpr size_t kScaleRecordBytes = 28;

// Needs a T that can be default-constructed; CopyFrom then fills it. The result is always a T,
// which is what lets the Clone methods cast it back with static_cast.
template <class T>
std::unique_ptr<TTObject> CloneObject(const T& source)
{
    auto copy = std::make_unique<T>();
    copy->CopyFrom(source);
    return copy;
}

void DumpLineMetrics(std::FILE* f, const SbitLineMetrics& m)
{
    std::fprintf(f, "ascender %d, descender %d, widthMax %d; ", m.ascender, m.descender, m.widthMax);
    std::fprintf(f, "caret: slope %d/%d, offset %d\n", m.caretSlopeNumerator, m.caretSlopeDenominator, m.caretOffset);
    std::fprintf(f, "minOrgSB= %d, minAdvSB = %d, maxBeforeBL = %d, minAfterBL = %d\n", m.minOriginSB, m.minAdvanceSB,
                 m.maxBeforeBL, m.minAfterBL);
}

void DumpBigMetrics(std::FILE* f, const BigGlyphMetrics& m)
{
    std::fprintf(f, "big glyph metrics height %d, width %d, hori bearings %d, %d, hori advance %d, vert bearings %d, %d\n",
                 m.height, m.width, m.horiBearingX, m.horiBearingY, m.horiAdvance, m.vertBearingX, m.vertBearingY);
}

void WriteLineMetricsText(IndentingTextStream& s, std::string_view key, const SbitLineMetrics& m)
{
    s << key << " = {\n";
    WriteFieldText(s, "ascender", m.ascender);
    WriteFieldText(s, "descender", m.descender);
    WriteFieldText(s, "widthMax", m.widthMax);
    WriteFieldText(s, "caretSlopeNumerator", m.caretSlopeNumerator);
    WriteFieldText(s, "caretSlopeDenominator", m.caretSlopeDenominator);
    WriteFieldText(s, "caretOffset", m.caretOffset);
    WriteFieldText(s, "minOriginSB", m.minOriginSB);
    WriteFieldText(s, "minAdvanceSB", m.minAdvanceSB);
    WriteFieldText(s, "maxBeforeBL", m.maxBeforeBL);
    WriteFieldText(s, "minAfterBL", m.minAfterBL);
    s << "}\n";
}

}  // namespace

// ---- index subtables -----------------------------------------------------

std::unique_ptr<TTObject> IndexSubTableArray::Clone() const
{
    // CopyFrom brings over the contents; the link to the source's parent is set separately
    // afterwards.
    auto copy = CloneObject(*this);
    static_cast<IndexSubTableArray*>(copy.get())->SetCloneParent(Parent());
    return copy;
}

// A source of another type gives only its base part, and copying an object onto itself stops after
// the base call. A field added to the class has to be added to this list too, or clones lose it.
void IndexSubTableArray::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    const auto* s = dynamic_cast<const IndexSubTableArray*>(&source);
    if (!s || s == this) return;
    firstGlyphIndex = s->firstGlyphIndex;
    lastGlyphIndex = s->lastGlyphIndex;
    additionalOffsetToIndexSubtable = s->additionalOffsetToIndexSubtable;
    indexFormat = s->indexFormat;
    imageFormat = s->imageFormat;
    imageDataOffset = s->imageDataOffset;
    offsetArray = s->offsetArray;
    imageSize = s->imageSize;
    bigMetrics = s->bigMetrics;
    glyphArray = s->glyphArray;
    glyphCodeArray = s->glyphCodeArray;
}

// Bytes the subtable takes in the file, counting its 8-byte array element and its 8-byte header:
// hence the 16 in each case. Write derives its offsets from this, so a format whose size differs
// from what WriteBody emits would shift the subtables after it.
uint32_t IndexSubTableArray::ByteSize() const
{
    const uint32_t n = RangeCount();
    switch (indexFormat) {
        // One offset more than the range has glyphs, so that the end of the last image is known
        // too. For n = 3 this is 16 + 4 * 4 = 32.
        case 1: return 16 + 4 * (n + 1);
        case 2: return 16 + 12;
        // 2-byte offsets rounded up to a multiple of 4. For n = 4 the five offsets take 10 bytes,
        // and (10 + 3) & ~3 gives 12.
        case 3: return 16 + ((2 * (n + 1) + 3) & ~3u);
        case 4: return 16 + 4 + 4 * (NumGlyphs() + 1);
        // A 4-byte glyph count, then 4-byte pairs of code and offset, one pair more than there are
        // glyphs.
        case 5: return 16 + 4 + 8 + 4 + 2 * NumGlyphs();
        default: return 16;
    }
}

// Reads what follows the 8-byte header, so indexFormat and the glyph range must be set before the
// call. On false, reason holds the text for the caller's error message. The arrays are emptied
// first, so those the format doesn't use stay empty.
bool IndexSubTableArray::ReadBody(BeCursor& c, std::string& reason)
{
    offsetArray.clear();
    glyphArray.clear();
    glyphCodeArray.clear();
    // Each array is sized by a count that is first checked against the
    // bytes that are there (sizes in 64 bits: a count near 2^32 cannot wrap).
    const uint64_t n = RangeCount();
    // Also catches a cursor that failed earlier, for instance while reading the count that bytes
    // was computed from. It has to run before the resize, or a bad count could ask for gigabytes.
    auto fits = [&](uint64_t bytes, const char* what) {
        if (c.Failed() || bytes > c.Remaining()) {
            reason = std::string(what) + " of the index subtable run past the table";
            return false;
        }
        return true;
    };
    // Image size and metrics, which formats 2 and 5 share: there one size and one set of metrics
    // hold for the whole subtable.
    auto readMetrics = [&] {
        imageSize = c.U32();
        FieldReader<ByteOrder::Big> r(c);
        BigGlyphMetrics::VisitFields(r, bigMetrics);
    };
    switch (indexFormat) {
        case 1:
            if (!fits(4 * (n + 1), "the offsets")) return false;
            offsetArray.resize(static_cast<size_t>(n + 1));
            for (uint32_t& o : offsetArray) o = c.U32();
            break;
        case 3:
            // All offsets are kept, the first too: it need not be 0.
            if (!fits(2 * (n + 1), "the offsets")) return false;
            offsetArray.resize(static_cast<size_t>(n + 1));
            for (uint32_t& o : offsetArray) o = c.U16();
            break;
        case 2:
            readMetrics();
            // Asks for no more bytes; it only finds out whether the metrics just read ran off the
            // end.
            if (!fits(0, "the metrics")) return false;
            break;
        case 4: {
            // The count leaves out the closing pair, so count + 1 pairs are read: a count of 2
            // needs 12 bytes.
            const uint64_t count = c.U32();
            if (!fits(4 * (count + 1), "the glyph offsets")) return false;
            glyphArray.resize(static_cast<size_t>(count + 1));
            for (GlyphOffsetPair& p : glyphArray) {
                p.glyphCode = c.U16();
                p.offset = c.U16();
            }
            break;
        }
        case 5: {
            readMetrics();
            const uint64_t count = c.U32();
            if (!fits(2 * count, "the glyph codes")) return false;
            glyphCodeArray.resize(static_cast<size_t>(count));
            for (uint16_t& g : glyphCodeArray) g = c.U16();
            break;
        }
        default: break;  // an unknown format keeps its header only
    }
    return true;
}

// Writes the part after the 8-byte header, which the caller has already written; it must come to
// ByteSize() - 16 bytes.
void IndexSubTableArray::WriteBody(BeBuilder& b) const
{
    const uint32_t n = RangeCount();
    // The offsets of formats 1 and 3 are written for the whole range.
    auto offset = [&](uint32_t i) { return i < offsetArray.size() ? offsetArray[i] : 0u; };
    switch (indexFormat) {
        case 1:
            for (uint32_t i = 0; i <= n; ++i) b.U32(offset(i));
            break;
        case 3:
            for (uint32_t i = 0; i <= n; ++i) b.U16(static_cast<uint16_t>(offset(i)));
            // The last offset is repeated as filler, giving the rounded size ByteSize() counts:
            // with n = 4, five offsets and one filler make 12 bytes.
            if ((n + 1) % 2 == 1) b.U16(static_cast<uint16_t>(offset(n)));  // padding to a whole word
            break;
        case 2:
        case 5: {
            b.U32(imageSize);
            FieldWriter<ByteOrder::Big> w(b);
            // One VisitFields serves both reading and writing and so takes a non-const reference,
            // hence the cast in this const method.
            BigGlyphMetrics::VisitFields(w, const_cast<BigGlyphMetrics&>(bigMetrics));
            // Format 5 is format 2's body followed by a counted list of glyph codes.
            if (indexFormat == 5) {
                b.U32(NumGlyphs());
                for (uint16_t g : glyphCodeArray) b.U16(g);
            }
            break;
        }
        case 4:
            b.U32(NumGlyphs());
            for (const GlyphOffsetPair& p : glyphArray) b.U16(p.glyphCode).U16(p.offset);
            // Even with no glyphs the closing pair is there, since ByteSize() counts one pair
            // beyond the glyph count.
            if (glyphArray.empty()) b.U16(0).U16(0);
            break;
        default: break;
    }
}

// ---- strikes -------------------------------------------------------------

std::unique_ptr<TTObject> TTbitmapSizeTable::Clone() const
{
    auto copy = CloneObject(*this);
    static_cast<TTbitmapSizeTable*>(copy.get())->SetCloneParent(Parent());
    return copy;
}

// Copies the fields by writing the source to big-endian bytes and reading them back into this
// object, so VisitFields stays the one list of fields. A field that VisitFields leaves out isn't
// copied here.
void TTbitmapSizeTable::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    const auto* s = dynamic_cast<const TTbitmapSizeTable*>(&source);
    if (!s || s == this) return;
    // VisitFields also carries the number of subtables, which isn't a field of the strike; here it
    // only fills that place, and the value read back is dropped.
    uint32_t count = 0;
    BeBuilder b;
    FieldWriter<ByteOrder::Big> w(b);
    VisitFields(w, const_cast<TTbitmapSizeTable&>(*s), count);
    BeCursor c(b.Vector());
    FieldReader<ByteOrder::Big> r(c);
    VisitFields(r, *this, count);
}

// ---- EBDT ----------------------------------------------------------------

ebdtTABLE::ebdtTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("EBDT"), font, length, checksum, offset)
{
}

// Only the version is handled here; the rest of the copy is left to the base class.
void ebdtTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    if (const auto* t = dynamic_cast<const ebdtTABLE*>(&source); t && t != this) version = t->version;
}

void ebdtTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0x00020000;
}

int ebdtTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U32();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table is shorter than its version");
    // Everything after the 4-byte version is kept as it is, without splitting it into glyphs. A
    // table of exactly 4 bytes gives empty data.
    const std::span<const uint8_t> rest = c.Bytes(c.Remaining());
    data_.assign(rest.begin(), rest.end());
    return 1;
}

int ebdtTABLE::Write()
{
    if (!BeginWrite()) return 0;
    Output()->U32(version).Bytes(data_.data(), data_.size());
    return 1;
}

void ebdtTABLE::WriteFieldsText(IndentingTextStream& s) const { WriteFieldText(s, "version", version, 16); }

void ebdtTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver. %8.8" PRIx32 "\n", version);
    std::fprintf(f, "\ndata.data[%d] = {\n", static_cast<int>(data_.size()));
    // Twenty bytes to a line: the byte at i = 19 ends the first one.
    for (size_t i = 0; i < data_.size(); ++i) std::fprintf(f, (i + 1) % 20 == 0 ? "%02x\n" : "%02x, ", data_[i]);
    std::fprintf(f, "}\n");
}

// ---- EBLC ----------------------------------------------------------------

eblcTABLE::eblcTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("EBLC"), font, length, checksum, offset)
{
}

void eblcTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    if (const auto* t = dynamic_cast<const eblcTABLE*>(&source); t && t != this) version = t->version;
}

// Sets the version after the base reset, which would otherwise have the last word on it.
void eblcTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0x00020000;
}

int eblcTABLE::Read()
{
    // Strikes are added one by one below, so those of an earlier read must go first or they would
    // pile up.
    DeleteChildren();
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U32();
    const uint32_t numSizes = c.U32();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    // Multiplied in 64 bits, so that a huge count can't wrap to a small product and pass.
    if (uint64_t{numSizes} * kSizeTableBytes > c.Remaining())
        return Fail(TT_ERR_SHORT_READ, std::to_string(numSizes) + " strikes run past the table");
    // Subtables read from one place more than once (arrays or subtables
    // that overlap) could make far more objects than the table has bytes:
    // what is made stays within a few times the table's length.
    const uint64_t budget = 4 * uint64_t{c.Size()} + 64;
    // Bytes accounted for so far, as if nothing were shared. A table of 1000 bytes may reach 4 *
    // 1000 + 64 = 4064 before it is refused.
    uint64_t used = 0;
    for (uint32_t i = 0; i < numSizes; ++i) {
        auto strike = std::make_unique<TTbitmapSizeTable>();
        // The strike's position is counted from the start of the table, past the 8-byte header:
        // strike 1 is at 56. The cursor is limited to its 48 bytes.
        BeCursor rec = c.Sub(8 + kSizeTableBytes * i, kSizeTableBytes);
        uint32_t n = 0;
        FieldReader<ByteOrder::Big> r(rec);
        // n receives the number of subtables, which the strike itself doesn't keep; Write takes it
        // from the children instead.
        TTbitmapSizeTable::VisitFields(r, *strike, n);
        const std::string which = "strike " + std::to_string(i);
        // The array of n elements lies inside the table.
        const uint64_t arrayAt = strike->indexSubTableArrayOffset;
        const uint64_t arrayBytes = uint64_t{n} * kArrayElementBytes;
        // The size is compared before it is narrowed to size_t, where a 32-bit build could cut it
        // short. For one that is too large, position 1 of an empty cursor yields a failed cursor,
        // so both cases end in the check below.
        BeCursor array = arrayBytes > c.Size() ? BeCursor().Sub(1, 0) : c.Sub(arrayAt, static_cast<size_t>(arrayBytes));
        if (rec.Failed() || array.Failed())
            return Fail(TT_ERR_SHORT_READ, "the index subtable array of " + which + " runs past the table");
        for (uint32_t j = 0; j < n; ++j) {
            auto sub = std::make_unique<IndexSubTableArray>();
            sub->firstGlyphIndex = array.U16();
            sub->lastGlyphIndex = array.U16();
            sub->additionalOffsetToIndexSubtable = array.U32();
            const std::string where = which + ", index subtable " + std::to_string(j);
            // An equal first and last is a range of one glyph and is accepted. A reversed range
            // has to be stopped here, because ReadBody sizes the offset arrays from RangeCount().
            if (sub->lastGlyphIndex < sub->firstGlyphIndex)
                return Fail(TT_ERR_BAD_DATA, where + ": its last glyph comes before its first");
            // The offset counts from the start of this strike's array, not of the table. The sum
            // is made in 64 bits: 0xFFFFFFF0 + 0x20 stays above the table's size instead of
            // wrapping to 0x10.
            const uint64_t at = arrayAt + sub->additionalOffsetToIndexSubtable;
            if (at > c.Size()) return Fail(TT_ERR_SHORT_READ, where + " begins past the table");
            // The subtable's own length isn't stored, so the cursor runs to the end of the table
            // and that is the limit ReadBody checks against. When at equals the table's size the
            // cursor is empty, and reading the header fails below.
            BeCursor body = c.Sub(static_cast<size_t>(at), c.Size() - static_cast<size_t>(at));
            sub->indexFormat = body.U16();
            sub->imageFormat = body.U16();
            sub->imageDataOffset = body.U32();
            if (body.Failed()) return Fail(TT_ERR_SHORT_READ, where + " runs past the table");
            std::string reason;
            if (!sub->ReadBody(body, reason)) return Fail(TT_ERR_SHORT_READ, where + ": " + reason);
            // Charged after the body is read: a single subtable is already bounded by the bytes
            // that remain, while this bounds the sum of them all.
            used += sub->ByteSize();
            if (used > budget) return Fail(TT_ERR_BAD_DATA, which + ": the index subtables overlap over and over");
            strike->SetState(TT_SOURCE_CALCULATED);
            strike->AddChild(std::move(sub));
        }
        // Strikes count as well, with or without subtables.
        used += kSizeTableBytes;
        AddChild(std::move(strike));
    }
    return 1;
}

// Works in two passes over the strikes, because a size table holds the offset of an array that
// comes later. The offsets and sizes held in the strikes and subtables are overwritten with the
// new layout, so values left from reading needn't be kept up to date after an edit.
int eblcTABLE::Write()
{
    if (!BeginWrite()) return 0;
    BeBuilder& b = *Output();
    b.U32(version).U32(static_cast<uint32_t>(StrikeCount()));
    // The arrays follow the size tables, strike after strike.
    uint64_t running = 8 + kSizeTableBytes * static_cast<uint64_t>(StrikeCount());
    for (int i = 0; i < StrikeCount(); ++i) {
        TTbitmapSizeTable* s = Strike(i);
        uint64_t total = 0;
        // ByteSize() includes the 8-byte array element, so the total covers the strike's array and
        // its subtables together.
        for (int j = 0; j < s->SubtableCount(); ++j) total += s->Subtable(j)->ByteSize();
        // Checked before the narrowing below, as the format's offsets and sizes are 32 bits wide.
        if (running + total > UINT32_MAX) return Fail(TT_ERR_BAD_DATA, "the bitmap locations are too large for the table");
        s->indexSubTableArrayOffset = static_cast<uint32_t>(running);
        s->indexTablesSize = static_cast<uint32_t>(total);
        running += total;
        uint32_t n = static_cast<uint32_t>(s->SubtableCount());
        FieldWriter<ByteOrder::Big> w(b);
        TTbitmapSizeTable::VisitFields(w, *s, n);
    }
    for (int i = 0; i < StrikeCount(); ++i) {
        TTbitmapSizeTable* s = Strike(i);
        const int n = s->SubtableCount();
        // Offsets count from the start of the strike's array, and the first subtable comes right
        // after its n elements.
        uint32_t at = 8 * static_cast<uint32_t>(n);
        for (int j = 0; j < n; ++j) {
            IndexSubTableArray* sub = s->Subtable(j);
            sub->additionalOffsetToIndexSubtable = at;
            // Takes off the 8 bytes of the array element, already counted in the starting value.
            // Two format 1 subtables of 3 glyphs each have a ByteSize() of 32: they land at 16 and
            // 16 + 24 = 40, and the strike ends at 64, which is the total of the first pass.
            at += sub->ByteSize() - 8;
            b.U16(sub->firstGlyphIndex).U16(sub->lastGlyphIndex).U32(sub->additionalOffsetToIndexSubtable);
        }
        // A second loop, since all the elements of the array must come before the first subtable.
        // It has to keep the order of the loop above, which fixed the offsets.
        for (int j = 0; j < n; ++j) {
            const IndexSubTableArray* sub = s->Subtable(j);
            // imageDataOffset goes out as it is held, so whoever changes the image bytes must
            // bring it up to date before writing.
            b.U16(sub->indexFormat).U16(sub->imageFormat).U32(sub->imageDataOffset);
            sub->WriteBody(b);
        }
    }
    return 1;
}

void eblcTABLE::WriteFieldsText(IndentingTextStream& s) const { WriteFieldText(s, "version", version, 16); }

// Offsets and sizes are printed as stored, not worked out anew: after an edit they remain the old
// ones until Write runs.
void eblcTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver. %8.8" PRIx32 ", %d strikes\n", version, StrikeCount());
    for (int i = 0; i < StrikeCount(); ++i) {
        const TTbitmapSizeTable* s = Strike(i);
        std::fprintf(f, "strike %d: array offset %" PRIx32 ", size %" PRIu32 ", %d subtables\n", i,
                     s->indexSubTableArrayOffset, s->indexTablesSize, s->SubtableCount());
        std::fprintf(f, "glyphs %d..%d, ppemX %d, ppemY %d, flags %d\n", s->startGlyphIndex, s->endGlyphIndex, s->ppemX,
                     s->ppemY, s->flags);
        std::fprintf(f, "\nhorizontal metrics:\n");
        DumpLineMetrics(f, s->hori);
        std::fprintf(f, "\nvertical metrics:\n");
        DumpLineMetrics(f, s->vert);
        for (int j = 0; j < s->SubtableCount(); ++j) {
            const IndexSubTableArray* t = s->Subtable(j);
            std::fprintf(f, "\nsubtable %2d: %4x..%4x, offset = %" PRIx32 ".\n", j, t->firstGlyphIndex, t->lastGlyphIndex,
                         t->additionalOffsetToIndexSubtable);
            std::fprintf(f, "Index format %d, image format %d, image data offset %" PRIx32 ".\n", t->indexFormat,
                         t->imageFormat, t->imageDataOffset);
            const int n = static_cast<int>(t->RangeCount());
            if (t->indexFormat == 1 || t->indexFormat == 3) {
                std::fprintf(f, "\noffsets.TheArray->offsetArray[%d] = {\n", n);
                for (size_t k = 0; k < t->offsetArray.size(); ++k)
                    std::fprintf(f, (k + 1) % 5 == 0 ? "%8.8" PRIx32 "\n" : "%8.8" PRIx32 ", ", t->offsetArray[k]);
                std::fprintf(f, "}\n");
            }
            if (t->indexFormat == 2 || t->indexFormat == 5) {
                std::fprintf(f, "image size = %d, ", static_cast<int>(t->imageSize));
                DumpBigMetrics(f, t->bigMetrics);
            }
            if (t->indexFormat == 4) {
                std::fprintf(f, "%d glyphs, ", n);
                for (size_t k = 0; k < t->glyphArray.size(); ++k)
                    std::fprintf(f, " pair %d: %x, %x\n", static_cast<int>(k), t->glyphArray[k].glyphCode,
                                 t->glyphArray[k].offset);
            }
            if (t->indexFormat == 5) {
                std::fprintf(f, "%d glyphs, ", n);
                std::fprintf(f, "\nglyphcodes.TheArray->glyphCodeArray[%d] = {\n", static_cast<int>(t->NumGlyphs()));
                for (size_t k = 0; k < t->glyphCodeArray.size(); ++k)
                    std::fprintf(f, (k + 1) % 10 == 0 ? "%04x\n" : "%04x, ", t->glyphCodeArray[k]);
                std::fprintf(f, "}\n");
            }
        }
    }
}

// ---- EBSC ----------------------------------------------------------------

ebscTABLE::ebscTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("EBSC"), font, length, checksum, offset)
{
}

// Unlike EBLC, the strikes here are plain records in a vector rather than child objects, so they
// are copied along with the version.
void ebscTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    const auto* t = dynamic_cast<const ebscTABLE*>(&source);
    if (!t || t == this) return;
    version = t->version;
    records = t->records;
}

void ebscTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0x00020000;
    records.clear();
}

int ebscTABLE::Read()
{
    // Emptied before anything can fail, so a failed read leaves no records from an earlier one.
    records.clear();
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U32();
    const uint32_t numSizes = c.U32();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    // Where size_t has 32 bits, a count of 153391690 times 28 would wrap to 24 without the cast
    // and get past this check.
    if (uint64_t{numSizes} * kScaleRecordBytes > c.Remaining())
        return Fail(TT_ERR_SHORT_READ, std::to_string(numSizes) + " scaling records run past the table");
    records.resize(numSizes);
    FieldReader<ByteOrder::Big> r(c);
    // The records lie one after another, so a single reader moves through them; the check above
    // has made sure the bytes are there.
    for (BitmapScaleRecord& rec : records) BitmapScaleRecord::VisitFields(r, rec);
    return 1;
}

int ebscTABLE::Write()
{
    if (!BeginWrite()) return 0;
    BeBuilder& b = *Output();
    b.U32(version).U32(static_cast<uint32_t>(records.size()));
    FieldWriter<ByteOrder::Big> w(b);
    for (BitmapScaleRecord& rec : records) BitmapScaleRecord::VisitFields(w, rec);
    return 1;
}

void ebscTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    s << "table[" << FormatNumber(static_cast<int64_t>(records.size()), 10, 0) << "] = {\n";
    for (size_t i = 0; i < records.size(); ++i) {
        const BitmapScaleRecord& r = records[i];
        // An entry ends without a line break, so the separator comes before the next one: a new
        // line before entries 0, 10, 20 and so on, a tab before the others.
        s.Put(i % 10 == 0 ? '\n' : '\t');
        s << "table = {\n";
        WriteLineMetricsText(s, "hori", r.hori);
        WriteLineMetricsText(s, "vert", r.vert);
        WriteFieldText(s, "ppemX", r.ppemX);
        WriteFieldText(s, "ppemY", r.ppemY);
        WriteFieldText(s, "substitutePpemX", r.substitutePpemX);
        WriteFieldText(s, "substitutePpemY", r.substitutePpemY);
        s << "}";
    }
    s << "\n}\n";
}

void ebscTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver. %8.8" PRIx32 ", %d strikes\n", version, static_cast<int>(records.size()));
}

}  // namespace morvane
