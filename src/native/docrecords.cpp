/*
 * Turns glyphs, font guides and kerning into tagged records of the native document and back. On
 * the writing side a glyph record is followed by extra records for whatever that glyph has, and a
 * null glyph becomes a placeholder record. On the reading side CDocGlyphReader appends glyphs to
 * the font's array and remembers the last one, so that the extra records which follow can be
 * attached to it. Sections of the older form are collected record by record into a glyph that is
 * appended once its closing record is met. Glyphs refer to one another by index, so dangling
 * references can be removed only when the whole array is there.
 */
#include "native/docrecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/bytestream.h"
#include "model/font.h"
#include "model/hintset.h"
#include "native/recordstream.h"

namespace morvane {

namespace {

// The stored form of a kept component record (record 2012), field by field.
template <typename Visitor>
void VisitKeptComponent(Visitor& v, CKeptComponent& k)
{
    // Writing and reading both go through this one sequence, so the order of the calls is the
    // stored layout. A field added or moved here must also be reflected in kKeptComponentMinSize.
    v.U16(k.flags);
    for (int16_t* arg : {&k.arg1, &k.arg2, &k.scale, &k.xscale, &k.scale01, &k.scale10, &k.yscale}) v.I16(*arg);
    v.I32(k.glyphIndex);
    v.I16(k.offset.x);
    v.I16(k.offset.y);
    v.F64(k.scales.x);
    v.F64(k.scales.y);
    // When writing, this is the stored length: a name of 70000 bytes is cut to its first 65535.
    // When reading, the value computed from the still empty name is replaced by the stored one,
    // and the name is sized to it before its bytes are filled in.
    uint16_t nameLength = static_cast<uint16_t>(std::min<size_t>(k.glyphName.size(), 0xFFFF));
    v.U16(nameLength);
    if constexpr (Visitor::kReading) k.glyphName.assign(nameLength, '\0');
    v.Bytes(k.glyphName.data(), nameLength);
}

// The smallest stored component record: every field, an empty name.
constexpr uint32_t kKeptComponentMinSize = 2 + 7 * 2 + 4 + 2 * 2 + 2 * 8 + 2;

}  // namespace

// --- Writing ------------------------------------------------------------------

bool WriteGlyph(CRecordOutStream& out, const CGlyph* glyph)
{
    // A null glyph is an error here; WriteGlyphEntry is the one that gives it a record. The glyph
    // record must come before the extras, because the reader attaches those to the glyph it read
    // last.
    if (!glyph) return false;
    out.Blob().Rewind();
    if (!glyph->WriteRecord(out.Blob())) return false;
    return out.WriteBlobRecord(DOC_GLYPH) && WriteGlyphExtras(out, *glyph);
}

// Writes a record just for the parts the glyph has, so a missing record means the part is absent
// or has its default. The blob is rewound once at the start and then shared by the records below,
// each of which relies on the previous WriteBlobRecord having left it ready for new bytes.
bool WriteGlyphExtras(CRecordOutStream& out, const CGlyph& glyph)
{
    CByteStream& blob = out.Blob();
    blob.Rewind();
    if (glyph.Hints()) {
        glyph.Hints()->WriteLinks(blob);
        if (!out.WriteBlobRecord(DOC_GLYPH_LINKS)) return false;
    }
    if (glyph.HasBackground()) {
        if (!glyph.WriteBackground(blob) || !out.WriteBlobRecord(DOC_GLYPH_BACKGROUND)) return false;
    }
    if (glyph.Status() != 0) {
        if (!out.WriteRecord(DOC_GLYPH_STATUS, LeBuilder().U32(glyph.Status()))) return false;
    }
    if (const COutline* reference = glyph.ReferenceOutline()) {
        glyph.ReferenceWeights().Write(blob);
        // The weights are already in the blob when the outline fails, so the blob is rewound to
        // keep that half record out of whatever is written next.
        if (!reference->WriteToStream(blob)) {
            blob.Rewind();
            return false;
        }
        // The advance must follow the outline: reading the outline record sets the reference
        // advance to a default, which would overwrite a value read earlier.
        if (!out.WriteBlobRecord(DOC_GLYPH_REFERENCE) ||
            !out.WriteRecord(DOC_GLYPH_REFERENCE_ADVANCE, LeBuilder().I32(glyph.ReferenceAdvance())))
            return false;
    }
    const int32_t codes = glyph.CodeCount();
    if (codes > 0) {
        LeBuilder bytes;
        for (int32_t i = 0; i < codes; ++i) bytes.U16(static_cast<uint16_t>(glyph.CodeAt(i)));
        if (!out.WriteRecord(DOC_GLYPH_CODES, bytes)) return false;
    }
    if (const CGlyphTTData* tt = glyph.TTData(); tt && !tt->components.empty()) {
        LeBuilder bytes;
        bytes.U32(static_cast<uint32_t>(tt->components.size()));
        FieldWriter<ByteOrder::Little> w(bytes);
        // Each component is copied because the visitor takes a non-const reference, which it needs
        // for reading.
        for (CKeptComponent k : tt->components) VisitKeptComponent(w, k);
        if (!out.WriteRecord(DOC_GLYPH_TT_COMPONENTS, bytes)) return false;
    }
    return true;
}

// The placeholder keeps the indices of later glyphs intact. With the list A, null, B, the reader
// appends a null between the two, so B is again at index 2 and kerning or components that name 2
// still find it.
bool WriteGlyphEntry(CRecordOutStream& out, const CGlyph* glyph)
{
    if (!glyph) return out.WriteRecord(DOC_EMPTY_GLYPH, nullptr, 0);
    return WriteGlyph(out, glyph);
}

bool WriteFontGuides(CRecordOutStream& out, const CGuideSet& guides)
{
    out.Blob().Rewind();
    guides.Write(out.Blob());
    return out.WriteBlobRecord(DOC_FONT_GUIDES);
}

bool WriteKerning(CRecordOutStream& out, const GlyphList& glyphs, int32_t masters)
{
    if (!out.WriteRecord(DOC_KERNING, nullptr, 0)) return false;
    LeBuilder pair;
    for (int32_t left = 0; left < glyphs.Count(); ++left) {
        const CGlyph* glyph = glyphs.At(left);
        // Glyphs without kerning write nothing. The left index is stored in each pair, so the gaps
        // need no placeholder.
        if (!glyph || !glyph->KernValues()) continue;
        for (int32_t p = 0; p < glyph->KernPairCount(); ++p) {
            // The record's length covers the left index only; the key and
            // the values follow it outside that length.
            pair.Clear();
            // With 2 masters the header announces 4 bytes but 12 follow: left index 4, key 4 and
            // two values of 2. ReadKerning computes the same size from the master count, so both
            // sides must use the same number of masters.
            pair.I32(left).I32(glyph->KernKeys().Get(p));
            for (int32_t k = 0; k < masters; ++k) pair.I16(glyph->KernValueAt(p, k));
            if (!out.WriteRecordHeader(DOC_KERN_PAIR, 4) ||
                !out.WriteBytes(pair.Data(), static_cast<uint32_t>(pair.Size())))
                return false;
        }
    }
    return out.WriteRecord(DOC_KERNING_END, nullptr, 0);
}

// --- Reading ------------------------------------------------------------------

bool CDocGlyphReader::Handles(int32_t tag)
{
    return (tag >= DOC_GLYPH && tag <= DOC_GLYPH_TT_COMPONENTS) || tag == DOC_GLYPH_CODES;
}

bool CDocGlyphReader::Read(CRecordInStream& in, int32_t tag, uint32_t length)
{
    switch (tag) {
        case DOC_GLYPH: {
            if (!in.ReadPayload(length)) return false;
            auto glyph = std::make_unique<CGlyph>(1);
            if (glyph->ReadRecord(in.Payload()) != 1 || !in.PayloadReadWhole())
                return in.Refuse("the glyph record cannot be read");
            // The count is compared after the record has been read, since the 1 given to the
            // constructor is just a starting value. Kerning and the older sections also rely on
            // glyphs having the font's master count.
            if (glyph->MasterCount() != masters_)
                return in.Refuse("a glyph of " + std::to_string(glyph->MasterCount()) + " masters in a font of " +
                                 std::to_string(masters_));
            // Status flags of 0 are not written: without a 2010 they are 0.
            glyph->SetStatus(0);
            // The raw pointer has to be taken before the move empties the unique_ptr. The array
            // owns the glyph from then on, and current_ merely points at it.
            current_ = glyph.get();
            glyphs_.Append(std::move(glyph));
            return true;
        }
        case DOC_EMPTY_GLYPH:
            if (!in.ExpectLength(length, 0)) return false;
            // With no current glyph, an extra record after an empty entry is refused instead of
            // landing on the glyph before it.
            current_ = nullptr;
            glyphs_.Append(nullptr);
            return true;
        case DOC_OLD_OUTLINE:
        case DOC_OLD_HINTS:
        case DOC_OLD_GUIDES:
        case DOC_OLD_ADVANCE_PAIRS:
            // Parts of an older glyph section, meaningless outside one.
            return in.Skip(length);
        default:
            return ReadExtra(in, tag, length);
    }
}

bool CDocGlyphReader::ReadExtra(CRecordInStream& in, int32_t tag, uint32_t length)
{
    if (!current_) return in.Refuse("no glyph for it to belong to");
    CGlyph& glyph = *current_;
    switch (tag) {
        case DOC_GLYPH_STATUS:
        case DOC_GLYPH_REFERENCE_ADVANCE: {
            if (!in.ExpectLength(length, 4) || !in.ReadPayload(length)) return false;
            // Both records hold four bytes, read unsigned. The cast below restores a negative
            // advance: 0xFFFFFFF6 becomes -10.
            const uint32_t v = in.Record().U32();
            if (tag == DOC_GLYPH_STATUS)
                glyph.SetStatus(v);
            else
                glyph.SetReferenceAdvance(static_cast<int32_t>(v));
            return in.PayloadReadWhole();
        }
        case DOC_GLYPH_CODES: {
            if (!in.ExpectCount(length / 2, kDocCodesMaxLength / 2) || !in.ReadPayload(length)) return false;
            // A last odd byte belongs to no code.
            for (LeCursor& codes = in.Record(); codes.Remaining() >= 2;) glyph.AddCode(codes.U16());
            return in.PayloadReadWhole();
        }
        case DOC_GLYPH_TT_COMPONENTS: {
            // They belong to the kept TrueType data of the glyph record.
            if (!glyph.TTData()) return in.Refuse("kept TrueType components for a glyph without kept TrueType data");
            if (!in.ReadPayload(length)) return false;
            LeCursor& c = in.Record();
            const uint32_t count = c.U32();
            // Bounds the count before memory is allocated for it. The smallest component takes 42
            // bytes, so a record of 130 bytes allows at most 3, which is exactly 4 + 3 * 42. The
            // bound can be one too high for other lengths; the cursor checks after the loop catch
            // that.
            if (!in.ExpectCount(count, length / kKeptComponentMinSize)) return false;
            // Filled apart from the glyph and moved in after the checks, so a refused record
            // leaves the glyph's own component list as it was.
            std::vector<CKeptComponent> components(count);
            FieldReader<ByteOrder::Little> r(c);
            for (CKeptComponent& k : components) {
                // A name is taken only while the bytes before it were there.
                if (!c.Ok()) break;
                VisitKeptComponent(r, k);
            }
            if (!c.Ok() || !c.AtEnd()) return in.Refuse("the kept TrueType components cannot be read");
            glyph.TTData()->components = std::move(components);
            return in.PayloadReadWhole();
        }
        default:
            break;
    }
    // The remaining records are parsed from the payload as a stream by the objects they belong to,
    // and share one check at the end.
    if (!in.ReadPayload(length)) return false;
    CByteStream& payload = in.Payload();
    bool ok = false;
    switch (tag) {
        case DOC_GLYPH_BACKGROUND:
            ok = glyph.ReadBackground(payload) == 1;
            break;
        case DOC_GLYPH_LINKS:
            ok = glyph.EnsureHints().ReadLinks(payload) == 1;
            break;
        case DOC_GLYPH_REFERENCE: {
            WeightVector weights;
            auto reference = std::make_unique<COutline>(1);
            // The weights come first, as WriteGlyphExtras stores them. Neither part is put into
            // the glyph unless both could be read.
            ok = weights.Read(payload) && reference->ReadFromStream(payload);
            if (ok) {
                glyph.ReferenceWeights() = weights;
                glyph.SetReferenceOutline(std::move(reference));
                // A default for documents without a reference advance record: the horizontal
                // advance of the first master. A DOC_GLYPH_REFERENCE_ADVANCE record that follows
                // replaces it.
                glyph.SetReferenceAdvance(glyph.Advance(0).x);
            }
            break;
        }
        default:
            break;
    }
    // The && binds tighter than the ?:, so a failed parse and unread bytes both end in the
    // refusal.
    return ok && in.PayloadReadWhole() ? true : in.Refuse("the record cannot be read");
}

// The glyph is appended only after its whole section was read, so a failed section leaves the
// array and current_ unchanged. Afterwards extra records attach to this glyph as they do to one
// from a glyph record.
bool CDocGlyphReader::ReadOldSection(CRecordInStream& in)
{
    std::unique_ptr<CGlyph> glyph = ReadOldGlyph(in, masters_);
    if (!glyph) return false;
    current_ = glyph.get();
    glyphs_.Append(std::move(glyph));
    return true;
}

namespace {

// An outline from the node list's packed bytes, node by node: only the node
// types an outline holds are taken, and the bytes must end with a whole node.
bool OutlineFromNodeBytes(LeCursor bytes, int32_t masters, COutline& outline)
{
    outline.Init(masters);
    NodeBuffer buffer;
    while (!bytes.AtEnd()) {
        const size_t at = bytes.Offset();
        const uint16_t header = bytes.U16();
        const uint8_t type = static_cast<uint8_t>(header & NODE_TYPE_MASK);
        if (bytes.Failed()) return false;
        if (type != NODE_MOVE && type != NODE_LINE && type != NODE_CURVE && type != NODE_QOFFCURVE) return false;
        // The size includes the two header bytes. For a node of 10 bytes at offset 20, the points
        // are the 8 bytes from offset 22 and the next node starts at 30. A node that runs past the
        // end fails here, before its points are read.
        const size_t size = static_cast<size_t>(OutlineNode::SizeFor(header, masters));
        LeCursor points = bytes.Sub(at + 2, size - 2);
        if (points.Failed() || !bytes.Seek(at + size)) return false;
        OutlineNode* node = buffer.Set(header & NODE_TYPE_MASK, masters);
        // Only the type and the connection survive, as in the outline's stream
        // form: marks in the other bits would be written and then dropped.
        node->header = static_cast<uint16_t>(header & (NODE_TYPE_MASK | 0x3000));
        for (int32_t i = 0; i < node->PointCount() * masters; ++i) {
            // x is read in its own statement because C++ does not fix the order in which function
            // arguments are evaluated; with both reads inside the call, x and y could be swapped.
            const int16_t x = points.I16();
            node->Points()[i] = ShortPoint(x, points.I16());
        }
        if (!outline.AppendNode(node)) return false;
    }
    return true;
}

// Rows of per-master pairs from a raw block: each row holds masters entries
// of entryBytes bytes (a position and a width, or a position alone). Bytes
// after the last whole row are passed over.
void AppendRawPairRows(LeCursor bytes, int32_t masters, uint32_t entryBytes, CDynArray<HintPair>& rows)
{
    // For 2 masters with 4-byte entries a row is 8 bytes, so a block of 20 bytes gives two rows.
    // masters must be from 1 to kMaxMasters: 0 would make the row empty and the loop endless, and
    // more would overrun row. StartOldGlyph ensures this for the glyphs passed in.
    const size_t rowBytes = static_cast<size_t>(masters) * entryBytes;
    while (bytes.Has(rowBytes)) {
        HintPair row[kMaxMasters];
        for (int32_t k = 0; k < masters; ++k) {
            const int16_t position = bytes.I16();
            row[k] = HintPair(position, entryBytes == 4 ? bytes.I16() : 0);
        }
        rows.Append(row, 1);
    }
}

// A component of the older glyph sections: kDocOldComponentSize bytes.
CGlyphComponent OldComponent(LeCursor& c)
{
    // The read order is the stored order: all offsets, then all scales, then the glyph index. The
    // caller makes sure that kDocOldComponentSize bytes are there.
    CGlyphComponent component;
    for (ShortPoint& offset : component.offsets) {
        const int16_t x = c.I16();
        offset = ShortPoint(x, c.I16());
    }
    for (ScalePair& scale : component.scales) {
        const double x = c.F64();
        scale = ScalePair{x, c.F64()};
    }
    component.glyphIndex = c.I32();
    return component;
}

// The glyph an older section's first record makes.
std::unique_ptr<CGlyph> StartOldGlyph(CRecordInStream& in, int32_t tag, uint32_t length, int32_t masters)
{
    // The first record decides how the glyph is created. One form states its master count, which
    // must equal the font's; the other two carry no such choice and are accepted in single-master
    // fonts alone.
    switch (tag) {
        case DOC_OLD_MASTER_COUNT: {
            if (!in.ExpectLength(length, 2) || !in.ReadPayload(length)) return nullptr;
            const int32_t count = in.Record().U16();
            if (count < 1 || count > kMaxMasters || count != masters) {
                in.Refuse("a glyph of " + std::to_string(count) + " masters in a font of " + std::to_string(masters));
                return nullptr;
            }
            return std::make_unique<CGlyph>(count);
        }
        case DOC_OLD_NODE_COUNT:
            // The node count is taken from the node bytes when they come.
            if (masters != 1 || !in.Skip(length)) return nullptr;
            return std::make_unique<CGlyph>(1);
        case DOC_OLD_OUTLINE: {
            COutline outline;
            if (masters != 1 || !in.ReadPayload(length) || !outline.ReadFromStream(in.Payload()) ||
                outline.MasterCount() != 1 || !in.PayloadReadWhole())
                return nullptr;
            auto glyph = std::make_unique<CGlyph>(1);
            glyph->AdoptNodes(outline);
            return glyph;
        }
        default:
            in.Refuse("an older glyph section cannot start with it");
            return nullptr;
    }
}

// p and payload are two views of the same record: raw layouts are read through p, and parts with
// their own stream form through payload. A false return becomes a refusal in ReadOldGlyph.
bool ReadOldGlyphRecord(CGlyph& glyph, int32_t tag, LeCursor p, CByteStream& payload)
{
    const int32_t m = glyph.MasterCount();
    const size_t length = p.Size();
    switch (tag) {
        case DOC_OLD_ADVANCES:
            // This record has horizontal advances alone, so each master's vertical one is kept. A
            // short record leaves the remaining masters unchanged.
            for (int32_t k = 0; k < m && p.Has(2); ++k) glyph.SetAdvance(k, ShortPoint(p.I16(), glyph.Advance(k).y));
            return true;
        case DOC_OLD_ADVANCE_ENTRIES:
            for (int32_t k = 0; k < m && p.Has(4); ++k) {
                const int16_t x = p.I16();
                glyph.SetAdvance(k, ShortPoint(x, p.I16()));
            }
            return true;
        case DOC_OLD_NAME: {
            if (length > kDocOldNameMax) return false;
            glyph.SetName(p.String(length).c_str());
            return true;
        }
        case DOC_OLD_NODE_BYTES: {
            COutline outline(m);
            if (!OutlineFromNodeBytes(p, m, outline)) return false;
            glyph.AdoptNodes(outline);
            return true;
        }
        case DOC_OLD_H_HINTS:
        case DOC_OLD_V_HINTS:
            AppendRawPairRows(p, m, 4, glyph.EnsureHints().Hints(tag == DOC_OLD_H_HINTS ? HINT_AXIS_H : HINT_AXIS_V));
            return true;
        case DOC_OLD_H_GUIDES:
        case DOC_OLD_V_GUIDES:
            // A guide of these sections has a position per master and no slope.
            AppendRawPairRows(p, m, 2, glyph.EnsureGuides().Guides(tag == DOC_OLD_H_GUIDES ? 1 : 2));
            return true;
        case DOC_OLD_REPLACEMENT: {
            CHintSet& hints = glyph.EnsureHints();
            // A later replacement record takes the place of an earlier one, whereas hints, guides
            // and components from raw blocks add to what is there. Entries take 6 bytes, a 2-byte
            // kind and a 4-byte value, so 20 bytes give three entries.
            hints.ClearReplacement();
            while (p.Has(6)) {
                const int16_t kind = p.I16();
                hints.Replacement().AppendValue(HintReplacementEntry{kind, p.I32()});
            }
            return true;
        }
        case DOC_OLD_COMPONENTS:
            while (p.Has(kDocOldComponentSize)) {
                // The cursor is cut to a single component, so reading it cannot run into the next
                // one.
                LeCursor component = p.Take(kDocOldComponentSize);
                glyph.EnsureComponents().AppendValue(OldComponent(component));
            }
            return true;
        case DOC_OLD_OUTLINE: {
            COutline outline;
            if (!outline.ReadFromStream(payload) || outline.MasterCount() != m) return false;
            glyph.AdoptNodes(outline);
            return true;
        }
        case DOC_OLD_HINTS:
            return glyph.EnsureHints().ReadHints(payload) == 1;
        case DOC_OLD_GUIDES:
            return glyph.EnsureGuides().Read(payload) == 1;
        case DOC_OLD_ADVANCE_PAIRS:
            return glyph.ReadAdvances(payload) == 1;
        default:
            // An unknown tag is passed over. Its payload has already been read by the caller, so
            // the stream stands at the next record.
            return true;
    }
}

}  // namespace

// Expects the stream just after the section's opening marker and returns a glyph owned by the
// caller, or null. The loop ends with DOC_OLD_GLYPH_END or a failure; reaching the end of the file
// first counts as a failure, and the partly filled glyph is destroyed.
std::unique_ptr<CGlyph> ReadOldGlyph(CRecordInStream& in, int32_t masters)
{
    int32_t tag;
    uint32_t length;
    if (!in.ReadRecordHeader(tag, length) || in.MetEndOfFile()) return nullptr;
    std::unique_ptr<CGlyph> glyph = StartOldGlyph(in, tag, length, masters);
    if (!glyph) return nullptr;
    for (;;) {
        if (!in.ReadRecordHeader(tag, length) || in.MetEndOfFile()) return nullptr;
        if (tag == DOC_OLD_GLYPH_END) return in.Skip(length) ? std::move(glyph) : nullptr;
        if (!in.ReadPayload(length)) return nullptr;
        if (!ReadOldGlyphRecord(*glyph, tag, in.Record(), in.Payload()) || !in.PayloadReadWhole()) {
            in.Refuse("the record cannot be read");
            return nullptr;
        }
    }
}

bool ReadFontGuides(CRecordInStream& in, uint32_t length, CGuideSet& guides)
{
    if (!in.ReadPayload(length)) return false;
    if (guides.Read(in.Payload()) != 1 || !in.PayloadReadWhole()) return in.Refuse("the guides cannot be read");
    return true;
}

// Starts after the DOC_KERNING record and runs up to and with DOC_KERNING_END. The glyphs must
// already be loaded, since each pair is added to the glyph its left index names.
bool ReadKerning(CRecordInStream& in, const CGlyphArray& glyphs, int32_t masters)
{
    // This range keeps the loop that fills values inside its kMaxMasters entries.
    if (masters < 1 || masters > kMaxMasters) return false;
    const uint32_t pairBytes = 8 + 2 * static_cast<uint32_t>(masters);
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!in.ReadRecordHeader(tag, length) || in.MetEndOfFile()) return false;
        if (tag == DOC_KERNING_END) return in.Skip(length);
        if (tag != DOC_KERN_PAIR) {
            // Other records between the pairs are skipped by their own length, which for them
            // covers the whole content.
            if (!in.Skip(length)) return false;
            continue;
        }
        // Left index, key and values, whatever the record's length says.
        if (!in.ReadPayload(pairBytes)) return false;
        LeCursor& pair = in.Record();
        const int32_t left = pair.I32();
        const int32_t key = pair.I32();
        CGlyph* glyph = glyphs.At(left);
        if (!glyph) return in.Refuse("kerning for glyph " + std::to_string(left) + ", which does not exist");
        if (glyph->MasterCount() != masters) return in.Refuse("kerning for a glyph of another master count");
        // Entries beyond the font's masters stay 0. The key is not checked against the glyphs
        // here; RemoveDanglingReferences drops pairs whose key names no glyph.
        int16_t values[kMaxMasters] = {};
        for (int32_t k = 0; k < masters; ++k) values[k] = pair.I16();
        glyph->AppendKernPair(key, values);
    }
}

// Needs the complete array, since a component or kerning key may name a glyph that comes later.
// Returns how many references were removed, counting both components and kerning pairs.
int32_t RemoveDanglingReferences(CGlyphArray& glyphs)
{
    const int32_t count = glyphs.Count();
    auto names = [&](int32_t index) { return glyphs.At(index) != nullptr; };
    int32_t removed = 0;
    for (int32_t i = 0; i < count; ++i) {
        CGlyph* glyph = glyphs.At(i);
        if (!glyph) continue;
        // Indices outside the array first; what is left may still name an
        // empty entry.
        removed += glyph->RemoveDanglingReferences(count);
        if (ComponentArray* components = glyph->Components()) {
            int32_t kept = 0;
            const int32_t before = components->Count();
            for (int32_t c = 0; c < before; ++c) {
                const CGlyphComponent component = components->Get(c);
                // The list is closed up in place. kept never exceeds c, so no unread component is
                // overwritten. If the components name glyphs 3, 7 and 5 and entry 7 is empty, 3
                // and 5 move to the front, the count becomes 2 and removed grows by 1.
                if (names(component.glyphIndex)) components->Get(kept++) = component;
            }
            if (kept != before) {
                removed += before - kept;
                components->SetCount(kept);
                components->Compact(true);
            }
        }
        bool keysToEmpty = false;
        // A first pass only looks for such keys, so kerning without any is left untouched.
        for (int32_t p = 0; p < glyph->KernPairCount(); ++p) keysToEmpty |= !names(glyph->KernKeys().Get(p));
        if (!keysToEmpty) continue;
        // The pairs are laid out again without the ones naming empty entries.
        std::vector<int32_t> keys;
        std::vector<int16_t> values;
        const int32_t pairs = glyph->KernPairCount();
        for (int32_t p = 0; p < pairs; ++p) {
            const int32_t key = glyph->KernKeys().Get(p);
            if (!names(key)) continue;
            keys.push_back(key);
            // Each pair takes kMaxMasters values whatever the glyph's master count, so the values
            // of pair p start at p * kMaxMasters when they are added again below.
            for (int32_t k = 0; k < kMaxMasters; ++k) values.push_back(glyph->KernValueAt(p, k));
        }
        removed += pairs - static_cast<int32_t>(keys.size());
        // The kept pairs must be copied out before this call, which discards the originals. They
        // are appended in their old order.
        glyph->ClearKerning();
        for (size_t p = 0; p < keys.size(); ++p) glyph->AppendKernPair(keys[p], values.data() + p * kMaxMasters);
    }
    return removed;
}

}  // namespace morvane
