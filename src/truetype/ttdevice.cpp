/*
 * Reads, writes and prints three tables of device metrics: glyph widths by pixel size (hdmx), one
 * threshold byte per glyph (LTSH), and height limits grouped by aspect ratio (VDMX). Each Read
 * pulls big-endian fields from a cursor that OpenData sets up, and each Write appends the same
 * layout to Output() once BeginWrite has succeeded. The hdmx and LTSH code sizes its data by the
 * glyph count of the font's glyf table, so that table has to be loaded before they are read. LTSH
 * goes further and keeps its bytes in the glyphs themselves, whereas VDMX depends on no other
 * table and links its ratios to its groups by index.
 */
#include "truetype/ttdevice.h"

#include <algorithm>
#include <cinttypes>
#include <string>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"

namespace morvane {

namespace {

glyfTABLE* GlyfOf(const TTF* font) { return font ? font->GetTableAs<glyfTABLE>(TT_glyf) : nullptr; }

// A font without a glyf table, or no font at all, counts as 0 glyphs, so callers need no null
// check of their own.
int GlyphCountOf(const TTF* font)
{
    const glyfTABLE* glyf = GlyfOf(font);
    return glyf ? glyf->GlyphCount() : 0;
}

// "key[n] = {", then each entry as a block of its own, a tab between
// entries and a new line before every tenth, then "}".
template <class F>
void WriteBlockArrayText(IndentingTextStream& s, std::string_view key, size_t count, F&& entry)
{
    // The count goes into the key before any entry is printed, so an empty array still gives a
    // header and closing brace.
    s << key << "[" << FormatNumber(static_cast<int64_t>(count), 10, 0) << "] = {\n";
    for (size_t i = 0; i < count; ++i) {
        s.Put(i % 10 == 0 ? '\n' : '\t');
        s << "{\n";
        entry(i);
        s << "}";
    }
    s << "\n}\n";
}

}  // namespace

// Rounds twice, first to 1/64 pixel and then to a whole pixel, and holds the result at 255 because
// a width is stored in one byte. With advance 1229, ppem 12 and 2048 units per em, scaled is 461
// and the result is (461 + 32) / 64 = 7. The first rounding can tip a value just below one half:
// advance 1023 at ppem 1 is 0.4995 pixels, becomes 32/64, and ends as 1. Merging the two steps
// would change such widths.
uint8_t DeviceAdvanceWidth(uint32_t advance, uint32_t ppem, uint32_t unitsPerEm)
{
    if (unitsPerEm == 0) return 0;
    const uint64_t u = unitsPerEm;
    // The product is formed in 64 bits, since advance times ppem times 64 can exceed 32 bits.
    const uint64_t scaled = (uint64_t{advance} * ppem * 64 + u / 2) / u;  // 26.6
    return static_cast<uint8_t>(std::min<uint64_t>((scaled + 32) / 64, 255));
}

// ---- hdmx ----------------------------------------------------------------

hdmxTABLE::hdmxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("hdmx"), font, length, checksum, offset)
{
}

// A source of another type gets just the base class copy and leaves the fields here as they were.
void hdmxTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    const auto* t = dynamic_cast<const hdmxTABLE*>(&source);
    if (!t || t == this) return;
    version = t->version;
    sizeDeviceRecord = t->sizeDeviceRecord;
    records = t->records;
}

void hdmxTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0;
    sizeDeviceRecord = 0;
    records.clear();
}

// Returns 1 both for a table that was read and for one set aside with no records; a table cut
// short goes through Fail. The record size is checked against the font's glyph count, so the same
// bytes can be accepted for one font and set aside for another.
int hdmxTABLE::Read()
{
    records.clear();
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    // An unknown version, a record count or a record size out of range end
    // the read with no records: the table is left out, not the font.
    if (version > 256) return 1;
    const int16_t numRecords = c.I16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    if (numRecords < 0 || numRecords > kMaxHdmxRecords) return 1;
    sizeDeviceRecord = c.U32();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    const auto n = static_cast<uint32_t>(GlyphCountOf(Font()));
    // Twice the glyph count bounds a record, but never below the size a
    // write gives a small font (4 bytes for 1 glyph).
    if (sizeDeviceRecord > std::max(2 * n, RecordSize(n))) return 1;
    // This has to come before the size sum below, where numRecords - 1 would be negative and wrap
    // around as a size_t.
    if (numRecords == 0) return 1;
    // A record shorter than its widths would overlap the next one.
    if (sizeDeviceRecord < n + 2) return 1;
    // Records are found from here by multiples of sizeDeviceRecord, not by reading on, so padding
    // after the widths is skipped.
    const size_t start = c.Offset();
    // The records are all there before any is made (the last one may lack
    // its padding).
    const size_t needed = static_cast<size_t>(numRecords - 1) * sizeDeviceRecord + n + 2;
    // For 5 glyphs, 3 records and a record size of 8, needed is 2 * 8 + 5 + 2 = 23 bytes, not 24.
    // If 20 bytes remain, (20 - 7) / 8 + 1 = 2 records are whole and can be kept. The division is
    // sound because the record size was checked to be at least n + 2.
    const bool complete = c.Has(needed);
    const size_t available = complete ? static_cast<size_t>(numRecords)
                                      : (c.Remaining() >= n + 2 ? (c.Remaining() - n - 2) / sizeDeviceRecord + 1 : 0);
    records.resize(available);
    for (size_t i = 0; i < available; ++i) {
        c.Seek(start + i * sizeDeviceRecord);
        HdmxDeviceRecord& r = records[i];
        r.pixelSize = c.U8();
        r.maxWidth = c.U8();
        // The span doesn't own its bytes, so the widths are copied into the record.
        const std::span<const uint8_t> w = c.Bytes(n);
        r.widths.assign(w.begin(), w.end());
    }
    // The whole records stay in the table even though the read is reported as failed.
    if (!complete)
        return Fail(TT_ERR_SHORT_READ, "the table holds " + std::to_string(available) + " of its " +
                                           std::to_string(numRecords) + " device records");
    return 1;
}

// Fits each record to the present glyph count: missing widths are written as 0 and surplus ones
// are left out, without changing the record itself. sizeDeviceRecord is worked out afresh, so the
// value from the last read has no influence.
int hdmxTABLE::Write()
{
    if (!BeginWrite()) return 0;
    // The count is written as a signed 16-bit number, hence the limit of 0x7FFF.
    if (records.size() > 0x7FFF) return Fail(TT_ERR_BAD_DATA, "too many device records for the table");
    const auto n = static_cast<uint32_t>(GlyphCountOf(Font()));
    sizeDeviceRecord = RecordSize(n);
    BeBuilder& b = *Output();
    b.U16(version).I16(static_cast<int16_t>(records.size())).U32(sizeDeviceRecord);
    for (const HdmxDeviceRecord& r : records) {
        b.U8(r.pixelSize).U8(r.maxWidth);
        const size_t have = std::min<size_t>(r.widths.size(), n);
        b.Bytes(r.widths.data(), have);
        b.Zeros(n - have);
        // Pads the record to its full size: with 1 glyph, 2 header bytes and 1 width leave 1 zero
        // byte to reach 4.
        b.Zeros(sizeDeviceRecord - (n + 2));
    }
    return 1;
}

// Sets the width of the font's last glyph in each record, so the new glyph must already be at the
// end of the glyf table when this is called. Returns 0 on success, unlike Read and Write, and the
// error code otherwise. Both checks come before any change, so a failure leaves the records as
// they were.
int hdmxTABLE::AddGlyph(const TTGLYPH* glyph)
{
    const TTF* font = Font();
    const auto* head = font ? font->GetTableAs<headTABLE>(TT_head) : nullptr;
    const int n = GlyphCountOf(font);
    if (!head || head->unitsPerEm == 0) {
        Fail(TT_ERR_BAD_DATA, "the font has no units per em for device widths");
        return Error();
    }
    if (n == 0) {
        Fail(TT_ERR_BAD_DATA, "the font has no glyph to add device widths for");
        return Error();
    }
    SetState(TT_SOURCE_CALCULATED);
    for (HdmxDeviceRecord& r : records) {
        // A computed width is rounded and held at 255; only a missing glyph
        // takes the record's largest width.
        const uint8_t w = glyph ? DeviceAdvanceWidth(glyph->advanceWidth, r.pixelSize, head->unitsPerEm) : r.maxWidth;
        // Brings the record to the glyph count first, so index n - 1 exists; widths the record
        // lacked before it become 0.
        r.widths.resize(static_cast<size_t>(n));
        r.widths[static_cast<size_t>(n - 1)] = w;
    }
    ClearError();
    return 0;
}

void hdmxTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    WriteBlockArrayText(s, "record", records.size(), [&](size_t i) {
        const HdmxDeviceRecord& r = records[i];
        WriteFieldText(s, "PixelSize", r.pixelSize);
        WriteFieldText(s, "MaximumWidth", r.maxWidth);
        if (r.widths.empty()) return;
        // Works on a wider copy, so filling it up to the glyph count doesn't touch the record. A
        // record with no widths leaves before this and prints no Width array.
        std::vector<int64_t> w(r.widths.begin(), r.widths.end());
        w.resize(static_cast<size_t>(GlyphCountOf(Font())), 0);
        WriteArrayText(s, "Width", w);
    });
}

void hdmxTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    const int n = GlyphCountOf(Font());
    std::fprintf(f, "ver. %04x, %d %" PRIu32 "-byte records", static_cast<unsigned>(version), NumRecords(),
                 sizeDeviceRecord);
    for (size_t i = 0; i < records.size(); ++i) {
        const HdmxDeviceRecord& r = records[i];
        std::fprintf(f, "\nrecord %d: pixel size = %d, max width = %d\n", static_cast<int>(i), r.pixelSize, r.maxWidth);
        std::fprintf(f, "\nrecord.TheRecord->Width[%d] = {\n", n);
        for (int g = 0; g < n; ++g) {
            // A record may hold fewer widths than the font has glyphs; the rest print as 0.
            const int w = static_cast<size_t>(g) < r.widths.size() ? r.widths[static_cast<size_t>(g)] : 0;
            std::fprintf(f, (g + 1) % 20 == 0 ? "%3d\n" : "%3d, ", w);
        }
        std::fprintf(f, "}\n");
    }
}

// ---- LTSH ----------------------------------------------------------------

ltshTABLE::ltshTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("LTSH"), font, length, checksum, offset)
{
}

// Copies no thresholds itself, since they belong to the glyphs of the font and not to this table.
void ltshTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    if (const auto* t = dynamic_cast<const ltshTABLE*>(&source); t && t != this) version = t->version;
}

void ltshTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0;
}

// Stores the thresholds in the yPels of the font's glyphs. If the table counts 3 glyphs and the
// font has 5, the last two get 1; thresholds beyond the font's glyphs are ignored. A failure in
// the header leaves the glyphs untouched.
int ltshTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U16();
    const uint16_t numGlyphs = c.U16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    glyfTABLE* glyf = GlyfOf(Font());
    const int count = glyf ? glyf->GlyphCount() : 0;
    const int n = std::min<int>(numGlyphs, count);
    // Must be asked before Bytes moves the cursor on, or it would test the space after the
    // thresholds.
    const bool complete = c.Has(static_cast<size_t>(n));
    const std::span<const uint8_t> y = c.Bytes(std::min(static_cast<size_t>(n), c.Remaining()));
    // Runs over the font's glyphs, not the table's count, so that each glyph has a defined
    // threshold even when the table is cut short; the failure is reported afterwards.
    for (int i = 0; i < count; ++i) glyf->Glyph(i)->yPels = static_cast<size_t>(i) < y.size() ? y[static_cast<size_t>(i)] : 1;
    if (!complete) return Fail(TT_ERR_SHORT_READ, "the table holds fewer thresholds than it counts");
    return 1;
}

int ltshTABLE::Write()
{
    glyfTABLE* glyf = GlyfOf(Font());
    // Without glyph data there is nothing to write, and returning before BeginWrite means no
    // output is started.
    if (!glyf || glyf->State() == TT_SOURCE_NONE) return 0;
    if (!BeginWrite()) return 0;
    BeBuilder& b = *Output();
    b.U16(version).U16(static_cast<uint16_t>(glyf->GlyphCount()));
    for (int i = 0; i < glyf->GlyphCount(); ++i) b.U8(glyf->Glyph(i)->yPels);
    return 1;
}

void ltshTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    std::vector<int64_t> y;
    // A font with no glyf table gives an empty array.
    if (const glyfTABLE* glyf = GlyfOf(Font()))
        for (int i = 0; i < glyf->GlyphCount(); ++i) y.push_back(glyf->Glyph(i)->yPels);
    WriteArrayText(s, "ypels", y);
}

void ltshTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    const glyfTABLE* glyf = GlyfOf(Font());
    const int n = glyf ? glyf->GlyphCount() : 0;
    std::fprintf(f, "version %x, %d glyphs\n", static_cast<unsigned>(version), n);
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "%3i)%3d  %c", i, static_cast<int>(glyf->Glyph(i)->yPels), (i + 1) % 10 == 0 ? '\n' : ' ');
}

// ---- VDMX ----------------------------------------------------------------

vdmxTABLE::vdmxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("VDMX"), font, length, checksum, offset)
{
}

void vdmxTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    const auto* t = dynamic_cast<const vdmxTABLE*>(&source);
    if (!t || t == this) return;
    version = t->version;
    // Ratios refer to groups by index, so the two lists have to be copied together.
    ratios = t->ratios;
    groups = t->groups;
}

void vdmxTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0;
    ratios.clear();
    groups.clear();
}

// Walks the groups one after another and turns each ratio's byte offset into a group index. With 2
// ratios the first group starts at 6 + 2 * 6 = 18; if it has 3 entries it takes 4 + 3 * 6 = 22
// bytes, so a ratio with offset 40 gets group 1. Several ratios may share a group.
int vdmxTABLE::Read()
{
    ratios.clear();
    groups.clear();
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U16();
    const uint16_t numRecs = c.U16();
    const uint16_t numRatios = c.U16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    // Every ratio takes 6 bytes and every group at least 4: the counts are
    // checked against the table before anything is made from them.
    if (!c.Has(size_t{6} * numRatios + size_t{4} * numRecs))
        return Fail(TT_ERR_SHORT_READ, "the table is too short for its " + std::to_string(numRatios) + " ratios and " +
                                           std::to_string(numRecs) + " groups");
    ratios.resize(numRatios);
    for (VdmxRatio& r : ratios) {
        r.bCharSet = c.U8();
        r.xRatio = c.U8();
        r.yStartRatio = c.U8();
        r.yEndRatio = c.U8();
        r.group = -1;
    }
    // The offsets follow as an array of their own after all the four-byte ratio records, which is
    // why this is a second loop.
    for (VdmxRatio& r : ratios) r.offset = c.U16();
    groups.reserve(numRecs);
    for (uint16_t i = 0; i < numRecs; ++i) {
        const size_t at = c.Offset();
        // Group i starts at byte 6 + 4 * i or later, so an index that matches a 16-bit offset is
        // small enough for int16_t.
        for (VdmxRatio& r : ratios)
            if (r.offset == at) r.group = static_cast<int16_t>(i);
        const uint16_t recs = c.U16();
        VdmxGroup g;
        g.startsz = c.U8();
        g.endsz = c.U8();
        // Held at 0xFFFF so that a group further out doesn't wrap round to a low offset.
        g.offset = static_cast<uint16_t>(std::min<size_t>(at, 0xFFFF));
        if (c.Failed() || !c.Has(size_t{6} * recs)) {
            // Marks the cursor as failed for the check after the loop. The groups read so far are
            // kept, and a ratio already tied to this group is dropped below, since its index
            // equals groups.size().
            c.Fail();
            break;
        }
        g.entries.resize(recs);
        for (VdmxEntry& e : g.entries) {
            e.yPelHeight = c.U16();
            e.yMax = c.I16();
            e.yMin = c.I16();
        }
        groups.push_back(std::move(g));
    }
    // A ratio that names no group is dropped; the others keep their order,
    // for the first ratio that fits a device is the one used.
    std::erase_if(ratios, [&](const VdmxRatio& r) { return r.group < 0 || r.group >= static_cast<int>(groups.size()); });
    // One group was added per completed pass, so the size is also the index of the group that
    // failed.
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "group " + std::to_string(groups.size()) + " runs past the table");
    return 1;
}

// Settles the layout and checks it before the first byte is put out. The group index in a ratio is
// what counts: stored offsets are overwritten, so groups may have grown or shrunk since the read
// as long as the indices still fit.
int vdmxTABLE::Write()
{
    if (!BeginWrite()) return 0;
    if (ratios.size() > 0xFFFF || groups.size() > 0xFFFF) return Fail(TT_ERR_BAD_DATA, "too many ratios or groups");
    uint32_t at = 6 + 6 * static_cast<uint32_t>(ratios.size());
    for (VdmxGroup& g : groups) {
        // Tests where the group starts, not where it ends, so the last group may run past 0xFFFF.
        if (at > 0xFFFF || g.entries.size() > 0xFFFF)
            return Fail(TT_ERR_BAD_DATA, "the groups lie beyond the reach of their 16-bit offsets");
        g.offset = static_cast<uint16_t>(at);
        // ByteSize has to agree with what the last loop writes for a group, 4 bytes and 6 per
        // entry, or later offsets would miss their groups.
        at += g.ByteSize();
    }
    for (VdmxRatio& r : ratios) {
        if (r.group < 0 || static_cast<size_t>(r.group) >= groups.size())
            return Fail(TT_ERR_BAD_DATA, "a ratio names a group that is not there");
        r.offset = groups[static_cast<size_t>(r.group)].offset;
    }
    BeBuilder& b = *Output();
    b.U16(version).U16(static_cast<uint16_t>(groups.size())).U16(static_cast<uint16_t>(ratios.size()));
    for (const VdmxRatio& r : ratios) b.U8(r.bCharSet).U8(r.xRatio).U8(r.yStartRatio).U8(r.yEndRatio);
    for (const VdmxRatio& r : ratios) b.U16(r.offset);
    for (const VdmxGroup& g : groups) {
        b.U16(static_cast<uint16_t>(g.entries.size())).U8(g.startsz).U8(g.endsz);
        for (const VdmxEntry& e : g.entries) b.U16(e.yPelHeight).I16(e.yMax).I16(e.yMin);
    }
    return 1;
}

// Prints a ratio's link as the group index, iVDMX, which matches the order of the group blocks
// above it; byte offsets are left out.
void vdmxTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    WriteBlockArrayText(s, "group", groups.size(), [&](size_t i) {
        const VdmxGroup& g = groups[i];
        WriteFieldText(s, "startsz", g.startsz);
        WriteFieldText(s, "endsz", g.endsz);
        WriteBlockArrayText(s, "entry", g.entries.size(), [&](size_t k) {
            WriteFieldText(s, "yPelheight", g.entries[k].yPelHeight);
            WriteFieldText(s, "yMax", g.entries[k].yMax);
            WriteFieldText(s, "yMin", g.entries[k].yMin);
        });
    });
    WriteBlockArrayText(s, "ratio", ratios.size(), [&](size_t i) {
        const VdmxRatio& r = ratios[i];
        WriteFieldText(s, "bCharSet", r.bCharSet);
        WriteFieldText(s, "xRatio", r.xRatio);
        WriteFieldText(s, "yStartRatio", r.yStartRatio);
        WriteFieldText(s, "yEndRatio", r.yEndRatio);
        WriteFieldText(s, "iVDMX", r.group);
    });
}

void vdmxTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver %x, %d records, %d ratios\n", static_cast<unsigned>(version), static_cast<int>(groups.size()),
                 static_cast<int>(ratios.size()));
    for (size_t i = 0; i < groups.size(); ++i) {
        const VdmxGroup& g = groups[i];
        std::fprintf(f, "    VDMX group[%3d]: %d recs, %d..%d yPelHeight\n", static_cast<int>(i),
                     static_cast<int>(g.entries.size()), g.startsz, g.endsz);
        // Each entry shows its minimum before its maximum, the reverse of their order in the
        // table, with four entries to a line.
        for (size_t k = 0; k < g.entries.size(); ++k)
            std::fprintf(f, "%3d->[%4d..%4d]%s", g.entries[k].yPelHeight, g.entries[k].yMin, g.entries[k].yMax,
                         (k + 1) % 4 == 0 ? "  \n" : "  ");
        std::fprintf(f, "\n");
    }
    for (size_t i = 0; i < ratios.size(); ++i) {
        const VdmxRatio& r = ratios[i];
        // The offset printed in hex is the one set by the last read or write, while the group
        // index is the live link.
        std::fprintf(f,
                     "    Ratio[%3d]: charset = %d, xRatio = %d, yStartRatio = %d, yEndRatio = %d, VDMX group %i "
                     "(offset %x)\n",
                     static_cast<int>(i), r.bCharSet, r.xRatio, r.yStartRatio, r.yEndRatio, r.group,
                     static_cast<unsigned>(r.offset));
    }
}

}  // namespace morvane
