/*
 * Stores a glyph as a byte record and restores it: a four-byte lead-in, sections that each start
 * with a tag byte, then an end tag. WriteRecord and ReadRecord drive this and pass sections on to
 * the Write and Read of the glyph's parts. The outline section sets the master count, which
 * decides how many values the advances, hints, guides, components and kerning hold, so it may not
 * follow them. Readers here check a count against the bytes left before they allocate for it, and
 * return 0 on failure. The background block stands apart, as neither record method calls it.
 */
#include "model/glyphrecord.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/bitmap.h"
#include "model/bytestream.h"
#include "model/errors.h"
#include "model/glyph.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Reads count numbers; false when the data is cut short.
bool GetNumbers(CByteStream& stream, int32_t* out, int32_t count)
{
    // Numbers read before a failure stay in out, so callers read into a local array and assign
    // from it afterwards.
    for (int32_t i = 0; i < count; ++i)
        if (!stream.TryGetNumber(out[i])) return false;
    return true;
}

// A count read from the stream that is not negative, at most limit, and
// whose items (each at least minBytes long) fit in what is left.
bool GetCount(CByteStream& stream, int32_t& n, int64_t minBytes, int64_t limit = INT32_MAX)
{
    if (!stream.TryGetNumber(n) || n < 0 || n > limit) return false;
    // The product is taken in 64 bits, so a huge count cannot wrap round and pass. With minBytes
    // 19 and 100 bytes left, a count of 5 passes (95) and 6 fails (114).
    return static_cast<int64_t>(n) * minBytes <= stream.Remaining();
}

// Adds modulo 65536. b can be any 32-bit number from the stream, and a signed sum could overflow,
// which is undefined, so the sum is unsigned: 32767 plus 1 gives -32768.
int16_t AddWrapped16(int16_t a, int32_t b)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}

// n must not be negative; callers take it from GetCount, which also bounds the allocation. out
// changes only once the whole block has been read.
bool GetBytes(CByteStream& stream, std::vector<uint8_t>& out, int32_t n)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (!stream.GetBlock(bytes.data(), n)) return false;
    out = std::move(bytes);
    return true;
}

// Stores the bit pattern of v lowest byte first, whatever the byte order of the machine. 1.0, with
// the bits 0x3FF0000000000000, goes out as six zero bytes, then 0xF0 and 0x3F.
void PutDouble(CByteStream& stream, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint8_t bytes[8];
    for (int32_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    stream.PutBlock(bytes, 8);
}

bool GetDouble(CByteStream& stream, double& v)
{
    uint8_t bytes[8];
    if (!stream.GetBlock(bytes, 8)) return false;
    uint64_t bits = 0;
    // Each byte is widened to 64 bits before the shift, because shifting a 32-bit int by 32 or
    // more is undefined.
    for (int32_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

}  // namespace

// --- Component block -------------------------------------------------------------

void CGlyphComponent::Write(int32_t masters, CByteStream& stream) const
{
    // Keeps k within kMaxMasters and writes at least one master. A count outside 1..kMaxMasters is
    // clamped here but refused by Read, and the block does not store the count, so the reader must
    // know it.
    masters = std::clamp(masters, 1, static_cast<int32_t>(kMaxMasters));
    stream.PutNumber(glyphIndex);
    for (int32_t k = 0; k < masters; ++k) {
        stream.PutNumber(offsets[k].x);
        stream.PutNumber(offsets[k].y);
        PutDouble(stream, scales[k].x);
        PutDouble(stream, scales[k].y);
    }
}

int32_t CGlyphComponent::Read(int32_t masters, CByteStream& stream)
{
    if (masters < 1 || masters > kMaxMasters) return 0;
    // Filled in place of this component, which therefore stays unchanged unless the whole block
    // can be read.
    CGlyphComponent c;
    if (!stream.TryGetNumber(c.glyphIndex)) return 0;
    for (int32_t k = 0; k < masters; ++k) {
        int32_t xy[2];
        if (!GetNumbers(stream, xy, 2)) return 0;
        c.offsets[k] = ShortPoint(Low16(xy[0]), Low16(xy[1]));
        if (!GetDouble(stream, c.scales[k].x) || !GetDouble(stream, c.scales[k].y)) return 0;
    }
    *this = c;
    return 1;
}

// --- TrueType block -------------------------------------------------------------

void CGlyphTTData::Write(CByteStream& stream) const
{
    // Four tagged parts follow, then the end tag. Read takes them in any order, but the numbers
    // within a part have no tags and must keep the order used here.
    stream.PutByte(TT_BLOCK_METRICS);
    for (int32_t v : {static_cast<int32_t>(advanceWidth), static_cast<int32_t>(leftSideBearing),
                      static_cast<int32_t>(advanceHeight), static_cast<int32_t>(topSideBearing),
                      static_cast<int32_t>(glyphByte), static_cast<int32_t>(box.xMin), static_cast<int32_t>(box.yMin),
                      static_cast<int32_t>(box.xMax), static_cast<int32_t>(box.yMax)})
        stream.PutNumber(v);

    stream.PutByte(TT_BLOCK_OUTLINE);
    // Read expects one end for each contour counted, so the number of ends decides, cut at 32767,
    // the largest count Read takes. With no ends only a negative count survives: -1 is written as
    // -1, but 3 as 0.
    const int32_t contours = contourEnds.empty() ? std::min<int32_t>(contourCount, 0)
                                                 : static_cast<int32_t>(std::min<size_t>(contourEnds.size(), 0x7FFF));
    stream.PutNumber(contours);
    for (int32_t i = 0; i < contours; ++i) stream.PutNumber(contourEnds[static_cast<size_t>(i)]);
    stream.PutNumber(static_cast<int32_t>(points.size()));
    // Coordinates go out as differences from the point before, starting at (0, 0). The points
    // (100, 50) and (90, 50) become 100, 50 and then -10, 0.
    int32_t x = 0, y = 0;
    for (const TTPoint& p : points) {
        stream.PutNumber(p.x - x);
        stream.PutNumber(p.y - y);
        // Only the low eight bits of the flags are stored.
        stream.PutByte(static_cast<uint8_t>(p.flags & 0xFF));
        x = p.x;
        y = p.y;
    }

    stream.PutByte(TT_BLOCK_INSTRUCTIONS);
    stream.PutNumber(static_cast<int32_t>(instructions.size()));
    stream.PutBlock(instructions.data(), static_cast<int32_t>(instructions.size()));

    stream.PutByte(TT_BLOCK_DEVICE_WIDTHS);
    // Read refuses more than 255 widths, so any beyond that are left out.
    const int32_t widths = static_cast<int32_t>(std::min<size_t>(deviceWidths.size(), 255));
    stream.PutNumber(widths);
    stream.PutBlock(deviceWidths.data(), widths);
    stream.PutByte(TT_BLOCK_END);
}

int32_t CGlyphTTData::Read(CByteStream& stream)
{
    // Parts missing from the block keep what Reset leaves. A failure further on can leave earlier
    // parts filled in, which is why ReadRecord reads into a new object and drops it on failure.
    Reset();
    uint32_t seen = 0;
    for (;;) {
        if (stream.AtEnd()) return 0;
        const uint8_t part = stream.GetByte();
        if (part == TT_BLOCK_END) return 1;
        if (part < TT_BLOCK_METRICS || part > TT_BLOCK_DEVICE_WIDTHS) return 0;
        // One bit per part, counted from the metrics tag; a part that occurs twice fails the read.
        const uint32_t bit = 1u << (part - TT_BLOCK_METRICS);
        if (seen & bit) return 0;
        seen |= bit;
        switch (part) {
            case TT_BLOCK_METRICS: {
                int32_t v[9];
                // All nine numbers are read before the first is assigned, in the order in which
                // Write puts them.
                if (!GetNumbers(stream, v, 9)) return 0;
                advanceWidth = static_cast<uint16_t>(v[0]);
                leftSideBearing = Low16(v[1]);
                advanceHeight = static_cast<uint16_t>(v[2]);
                topSideBearing = Low16(v[3]);
                glyphByte = static_cast<uint8_t>(v[4]);
                box.xMin = Low16(v[5]);
                box.yMin = Low16(v[6]);
                box.xMax = Low16(v[7]);
                box.yMax = Low16(v[8]);
                break;
            }
            case TT_BLOCK_OUTLINE: {
                // A composite glyph stores a negative contour count.
                int32_t c;
                if (!stream.TryGetNumber(c) || c < -0x8000 || c > 0x7FFF) return 0;
                // A contour end takes at least one byte, so a count above the bytes left is
                // refused before ends is allocated. A negative count passes and gives no ends.
                if (c > stream.Remaining()) return 0;
                std::vector<uint16_t> ends(static_cast<size_t>(std::max(c, 0)));
                for (uint16_t& e : ends) {
                    int32_t v;
                    if (!stream.TryGetNumber(v)) return 0;
                    e = static_cast<uint16_t>(v);
                }
                // A point takes at least two numbers and its flag byte.
                int32_t p;
                if (!GetCount(stream, p, 3)) return 0;
                std::vector<TTPoint> read(static_cast<size_t>(p));
                int16_t x = 0, y = 0;
                for (TTPoint& point : read) {
                    point.Init();
                    int32_t d[2];
                    // The two numbers may have used up the data, so the end is checked again
                    // before the flag byte is taken.
                    if (!GetNumbers(stream, d, 2) || stream.AtEnd()) return 0;
                    // Undoes the differences made by Write: x and y carry the position of the
                    // point before.
                    x = AddWrapped16(x, d[0]);
                    y = AddWrapped16(y, d[1]);
                    point.x = x;
                    point.y = y;
                    point.flags = stream.GetByte();
                }
                // Count, ends and points change together, after the whole outline has been read,
                // so they cannot come from different outlines.
                contourCount = static_cast<int16_t>(c);
                contourEnds = std::move(ends);
                points = std::move(read);
                break;
            }
            case TT_BLOCK_INSTRUCTIONS: {
                int32_t n;
                if (!GetCount(stream, n, 1) || !GetBytes(stream, instructions, n)) return 0;
                break;
            }
            // The tag check above leaves just the device widths for this case. The limit of 255
            // matches the cut in Write.
            default: {
                int32_t n;
                if (!GetCount(stream, n, 1, 255) || !GetBytes(stream, deviceWidths, n)) return 0;
                break;
            }
        }
    }
}

// --- Advances and background blocks ---------------------------------------------------

void CGlyph::WriteAdvances(CByteStream& stream) const
{
    // No count is stored, so the reader must already have the same master count, which the
    // record's outline section supplies.
    for (int32_t k = 0; k < MasterCount(); ++k) {
        stream.PutNumber(advances_[k].x);
        stream.PutNumber(advances_[k].y);
    }
}

int32_t CGlyph::ReadAdvances(CByteStream& stream)
{
    // Collected here first, so that data cut short leaves advances_ as it was.
    ShortPoint read[kMaxMasters];
    for (int32_t k = 0; k < MasterCount(); ++k) {
        int32_t xy[2];
        if (!GetNumbers(stream, xy, 2)) return 0;
        read[k] = ShortPoint(Low16(xy[0]), Low16(xy[1]));
    }
    std::copy(read, read + MasterCount(), advances_);
    return 1;
}

int32_t CGlyph::WriteBackground(CByteStream& stream) const
{
    // Without a background not a single byte is written, so the caller has to keep track of
    // whether a block is there to be read.
    if (!HasBackground()) return 0;
    for (int32_t v : {backgroundRect_.xMin, backgroundRect_.yMin, backgroundRect_.xMax, backgroundRect_.yMax})
        stream.PutNumber(v);
    CPackedBitmap packed(background_);
    stream.PutNumber(packed.Width());
    stream.PutNumber(packed.Height());
    stream.PutNumber(packed.PackedSize());
    stream.PutBlock(packed.Data(), packed.PackedSize());
    return 1;
}

int32_t CGlyph::ReadBackground(CByteStream& stream)
{
    // In the order of WriteBackground: the four edges of the rectangle, width, height and packed
    // size.
    int32_t v[7];
    if (!GetNumbers(stream, v, 7)) return 0;
    const int32_t width = v[4], height = v[5], packedSize = v[6];
    if (width < 0 || height < 0 || packedSize < 0 || packedSize > stream.Remaining()) return 0;
    // Every two packed bytes give at most 129 image bytes: an image the
    // packed data cannot fill did not come from a packed image.
    const int64_t imageBytes = ((static_cast<int64_t>(width) + 15) / 16) * 2 * height;
    // Rows are padded to 16 bits, so a 1000 by 1000 image takes 126 bytes a row and 126000 in all.
    // That needs 977 packed pairs, or 1954 bytes; a smaller packed size is refused before any
    // image is unpacked.
    if (imageBytes > 129 * static_cast<int64_t>(packedSize / 2)) return 0;

    CMonoBitmap image;
    if (packedSize > 0) {
        // The packed bytes are unpacked where they lie in the stream.
        CPackedBitmap packed;
        packed.Attach(width, height, stream.Data() + stream.Tell(), packedSize);
        // Unpack reports bad data by throwing, which is turned into the 0 that readers return. The
        // glyph has not been changed at this point.
        try {
            packed.Unpack(image);
        } catch (const GeomError&) {
            return 0;
        }
    }
    // Unpacking went through a pointer and did not move the stream, so the packed bytes are
    // skipped here.
    stream.Seek(stream.Tell() + packedSize);
    background_ = std::move(image);
    backgroundRect_.xMin = Low16(v[0]);
    backgroundRect_.yMin = Low16(v[1]);
    backgroundRect_.xMax = Low16(v[2]);
    backgroundRect_.yMax = Low16(v[3]);
    return 1;
}

// --- The record ---------------------------------------------------------------------

int32_t CGlyph::WriteRecord(CByteStream& stream) const
{
    // A fixed stream takes the whole record or nothing.
    if (!stream.IsGrowable()) {
        // The length is known only after writing, so the record is built in a growable stream and
        // copied if it fits. The inner call skips this branch because its stream can grow.
        CByteStream whole;
        whole.SetGrowable(true);
        if (!WriteRecord(whole) || whole.Tell() > stream.Remaining()) return 0;
        stream.PutBlock(whole.Data(), whole.Tell());
        return 1;
    }
    const int32_t start = stream.Tell();
    stream.PutBlock(kGlyphRecordLeadIn, 4);

    // Names longer than a reader takes are cut, so that the record reads.
    const char* name = Name();
    // A null name is stored with length 0, just like an empty one.
    const int32_t nameLength = name ? static_cast<int32_t>(std::min<size_t>(std::strlen(name), kMaxRecordNameLength)) : 0;
    stream.PutByte(GLYPH_SECTION_NAME);
    stream.PutNumber(nameLength);
    stream.PutBlock(name, nameLength);

    // Comes before the sections that depend on the master count, as ReadRecord requires.
    stream.PutByte(GLYPH_SECTION_OUTLINE);
    if (!WriteToStream(stream)) {
        // Moves back to where the record began, so that the next write goes over the lead-in and
        // name already put.
        stream.Seek(start);
        return 0;
    }
    stream.PutByte(GLYPH_SECTION_ADVANCES);
    WriteAdvances(stream);
    // From here on a section is written only if the glyph has the data. When one is absent, the
    // reader keeps what Clear left.
    if (hints_) {
        stream.PutByte(GLYPH_SECTION_HINTS);
        hints_->WriteHints(stream);
    }
    if (guides_) {
        stream.PutByte(GLYPH_SECTION_GUIDES);
        guides_->Write(stream);
    }
    if (ComponentCount() > 0) {
        stream.PutByte(GLYPH_SECTION_COMPONENTS);
        stream.PutNumber(components_->Count());
        for (int32_t i = 0; i < components_->Count(); ++i) components_->Get(i).Write(MasterCount(), stream);
    }
    if (ttData_) {
        stream.PutByte(GLYPH_SECTION_TRUETYPE);
        ttData_->Write(stream);
    }
    if (hintCommands_) {
        stream.PutByte(GLYPH_SECTION_HINT_COMMANDS);
        stream.PutNumber(static_cast<int32_t>(hintCommands_->size()));
        stream.PutBlock(hintCommands_->data(), static_cast<int32_t>(hintCommands_->size()));
    }
    stream.PutByte(GLYPH_SECTION_END);
    return 1;
}

int32_t CGlyph::ReadRecord(CByteStream& stream)
{
    uint8_t leadIn[4];
    if (!stream.GetBlock(leadIn, 4) || std::memcmp(leadIn, kGlyphRecordLeadIn, 4) != 0) return 0;
    // A wrong lead-in leaves the glyph untouched. Past this point its old content is gone, and a
    // failure can leave it holding the sections read so far.
    Clear();

    // Each section is read whole before the glyph takes it, and may occur
    // once; the sections that depend on the master count may not come
    // before the outline that sets it.
    constexpr uint32_t kNeedMasters = 1u << GLYPH_SECTION_ADVANCES | 1u << GLYPH_SECTION_HINTS |
                                      1u << GLYPH_SECTION_GUIDES | 1u << GLYPH_SECTION_COMPONENTS |
                                      1u << GLYPH_SECTION_KERNING;
    uint32_t seen = 0;
    for (;;) {
        // Data that runs out before the end tag is a failure, even if the sections so far were
        // complete.
        if (stream.AtEnd()) return 0;
        const uint8_t section = stream.GetByte();
        if (section == GLYPH_SECTION_END) return 1;
        // Unknown tags must stop here, since the default case below would read them as hint
        // commands. The upper bound also limits the shift that follows.
        if (section > GLYPH_SECTION_HINT_COMMANDS || section == 0 || section == 7) return 0;
        const uint32_t bit = 1u << section;
        if (seen & bit) return 0;
        // An outline arriving after the advances, say, could change the master count they were
        // read with.
        if (section == GLYPH_SECTION_OUTLINE && (seen & kNeedMasters)) return 0;
        seen |= bit;
        // Fetched anew for each section, because the outline may have changed it. With no outline
        // before them, sections use the count the glyph has after Clear.
        const int32_t masters = MasterCount();

        switch (section) {
            case GLYPH_SECTION_NAME: {
                int32_t n;
                // The zero fill and the extra byte keep the name terminated even at its full
                // permitted length.
                char name[kMaxRecordNameLength + 1] = {};
                if (!GetCount(stream, n, 1, kMaxRecordNameLength) || !stream.GetBlock(name, n)) return 0;
                SetName(name);
                break;
            }
            case GLYPH_SECTION_ADVANCES:
                if (!ReadAdvances(stream)) return 0;
                break;
            case GLYPH_SECTION_HINTS: {
                auto hints = std::make_unique<CHintSet>(masters);
                if (!hints->ReadHints(stream)) return 0;
                hints_ = std::move(hints);
                break;
            }
            case GLYPH_SECTION_GUIDES: {
                auto guides = std::make_unique<CGuideSet>(masters);
                if (!guides->Read(stream)) return 0;
                guides_ = std::move(guides);
                break;
            }
            case GLYPH_SECTION_COMPONENTS: {
                // A block takes at least the index, two numbers and 16 bytes per master.
                int32_t n;
                // With two masters a component takes at least 37 bytes, so 100 bytes left allow no
                // more than two.
                if (!GetCount(stream, n, 1 + 18 * static_cast<int64_t>(masters))) return 0;
                auto components = std::make_unique<ComponentArray>(1, CGlyphComponent::kStoredSize);
                components->Reserve(n);
                for (int32_t i = 0; i < n; ++i) {
                    CGlyphComponent c;
                    if (!c.Read(masters, stream)) return 0;
                    components->AppendValue(c);
                }
                components_ = std::move(components);
                break;
            }
            case GLYPH_SECTION_KERNING: {
                int32_t n;
                if (!GetCount(stream, n, 1 + static_cast<int64_t>(masters))) return 0;
                // Keys and values run in parallel: row i of values holds one 16-bit number per
                // master for key i.
                CDynArray<int32_t> keys(1, 4);
                auto values = std::make_unique<CDynArray<int16_t>>(masters, 2);
                for (int32_t i = 0; i < n; ++i) {
                    int32_t pair[1 + kMaxMasters];
                    if (!GetNumbers(stream, pair, 1 + masters)) return 0;
                    *keys.At(i) = pair[0];
                    int16_t* row = values->At(i);
                    for (int32_t k = 0; k < masters; ++k) row[k] = Low16(pair[1 + k]);
                }
                kernKeys_ = std::move(keys);
                kernValues_ = std::move(values);
                // Dropped together with the old keys, so that it cannot outlive them.
                kernIndex_.Drop();
                break;
            }
            case GLYPH_SECTION_OUTLINE:
                if (!ReadFromStream(stream)) return 0;
                // Fits the advances to the master count just read, as ReadAdvances and
                // WriteAdvances run up to MasterCount().
                ResizeAdvances(MasterCount());
                break;
            case GLYPH_SECTION_TRUETYPE: {
                auto tt = std::make_unique<CGlyphTTData>();
                if (!tt->Read(stream)) return 0;
                ttData_ = std::move(tt);
                break;
            }
            // Hint commands. A count of 0 still sets hintCommands_, so an empty section is written
            // again by WriteRecord rather than lost.
            default: {
                int32_t n;
                std::vector<uint8_t> bytes;
                if (!GetCount(stream, n, 1) || !GetBytes(stream, bytes, n)) return 0;
                hintCommands_ = std::move(bytes);
                break;
            }
        }
    }
}

}  // namespace morvane
