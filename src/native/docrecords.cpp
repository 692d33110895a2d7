#include "native/docrecords.h"

#include <cstring>
#include <vector>

#include "model/bytestream.h"
#include "model/font.h"
#include "model/hintset.h"
#include "native/lebytes.h"
#include "native/recordstream.h"

namespace morvane {

// --- Writing ------------------------------------------------------------------

bool WriteGlyph(CRecordOutStream& out, const CGlyph* glyph)
{
    if (!glyph) return false;
    out.Blob().Rewind();
    if (!glyph->WriteRecord(out.Blob())) return false;
    return out.WriteBlobRecord(DOC_GLYPH) && WriteGlyphExtras(out, *glyph);
}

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
        LeBytes status;
        status.I32(static_cast<int32_t>(glyph.Status()));
        if (!out.WriteRecord(DOC_GLYPH_STATUS, status.Data(), status.Size())) return false;
    }
    if (const COutline* reference = glyph.ReferenceOutline()) {
        glyph.ReferenceWeights().Write(blob);
        if (!reference->WriteToStream(blob)) {
            blob.Rewind();
            return false;
        }
        LeBytes advance;
        advance.I32(glyph.ReferenceAdvance());
        if (!out.WriteBlobRecord(DOC_GLYPH_REFERENCE) ||
            !out.WriteRecord(DOC_GLYPH_REFERENCE_ADVANCE, advance.Data(), advance.Size()))
            return false;
    }
    const int32_t codes = glyph.CodeCount();
    if (codes > 0) {
        LeBytes bytes;
        for (int32_t i = 0; i < codes; ++i) bytes.I16(glyph.CodeAt(i));
        if (!out.WriteRecord(DOC_GLYPH_CODES, bytes.Data(), bytes.Size())) return false;
    }
    return true;
}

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
    LeBytes pair;
    for (int32_t left = 0; left < glyphs.Count(); ++left) {
        const CGlyph* glyph = glyphs.At(left);
        if (!glyph || !glyph->KernValues()) continue;
        for (int32_t p = 0; p < glyph->KernPairCount(); ++p) {
            // The record's length covers the left index only; the key and
            // the values follow it outside that length.
            pair.Clear();
            pair.I32(left).I32(glyph->KernKeys().Get(p));
            for (int32_t k = 0; k < masters; ++k) pair.I16(glyph->KernValueAt(p, k));
            if (!out.WriteRecordHeader(DOC_KERN_PAIR, 4) || !out.WriteBytes(pair.Data(), pair.Size())) return false;
        }
    }
    return out.WriteRecord(DOC_KERNING_END, nullptr, 0);
}

// --- Reading ------------------------------------------------------------------

bool CDocGlyphReader::Handles(int32_t tag)
{
    return (tag >= DOC_GLYPH && tag <= DOC_GLYPH_REFERENCE_ADVANCE) || tag == DOC_GLYPH_CODES;
}

bool CDocGlyphReader::Read(CRecordInStream& in, int32_t tag, uint32_t length)
{
    switch (tag) {
        case DOC_GLYPH: {
            if (!in.ReadPayload(length)) return false;
            auto glyph = std::make_unique<CGlyph>(1);
            if (glyph->ReadRecord(in.Payload()) != 1 || glyph->MasterCount() != masters_) return false;
            // Status flags of 0 are not written: without a 2010 they are 0.
            glyph->SetStatus(0);
            current_ = glyph.get();
            glyphs_.Append(std::move(glyph));
            return true;
        }
        case DOC_EMPTY_GLYPH:
            if (length != 0) return false;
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
    if (!current_) return false;
    CGlyph& glyph = *current_;
    switch (tag) {
        case DOC_GLYPH_STATUS:
        case DOC_GLYPH_REFERENCE_ADVANCE: {
            uint8_t v[4];
            if (length != 4 || !in.ReadBytes(v, 4)) return false;
            if (tag == DOC_GLYPH_STATUS)
                glyph.SetStatus(LoadLE32(v));
            else
                glyph.SetReferenceAdvance(LoadLEI32(v));
            return true;
        }
        case DOC_GLYPH_CODES: {
            if (length > kDocCodesMaxLength || !in.ReadPayload(length)) return false;
            const uint8_t* p = in.Payload().Data();
            for (uint32_t i = 0; i + 1 < length; i += 2) glyph.AddCode(LoadLE16(p + i));
            return true;
        }
        default:
            break;
    }
    if (!in.ReadPayload(length)) return false;
    CByteStream& payload = in.Payload();
    switch (tag) {
        case DOC_GLYPH_BACKGROUND:
            return glyph.ReadBackground(payload) == 1;
        case DOC_GLYPH_LINKS:
            return glyph.EnsureHints().ReadLinks(payload) == 1;
        case DOC_GLYPH_REFERENCE: {
            WeightVector weights;
            auto reference = std::make_unique<COutline>(1);
            if (!weights.Read(payload) || !reference->ReadFromStream(payload)) return false;
            glyph.ReferenceWeights() = weights;
            glyph.SetReferenceOutline(std::move(reference));
            glyph.SetReferenceAdvance(glyph.Advance(0).x);
            return true;
        }
        default:
            return false;
    }
}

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
bool OutlineFromNodeBytes(const uint8_t* bytes, uint32_t length, int32_t masters, COutline& outline)
{
    outline.Init(masters);
    NodeBuffer buffer;
    uint32_t at = 0;
    while (at < length) {
        if (length - at < 2) return false;
        const uint16_t header = LoadLE16(bytes + at);
        const uint8_t type = static_cast<uint8_t>(header & NODE_TYPE_MASK);
        if (type != NODE_MOVE && type != NODE_LINE && type != NODE_CURVE && type != NODE_QOFFCURVE) return false;
        const uint32_t size = static_cast<uint32_t>(OutlineNode::SizeFor(header, masters));
        if (size > length - at) return false;
        OutlineNode* node = buffer.Set(header & NODE_TYPE_MASK, masters);
        // Only the type and the connection survive, as in the outline's stream
        // form: marks in the other bits would be written and then dropped.
        node->header = static_cast<uint16_t>(header & (NODE_TYPE_MASK | 0x3000));
        const uint8_t* point = bytes + at + 2;
        for (int32_t i = 0; i < node->PointCount() * masters; ++i, point += 4)
            node->Points()[i] = ShortPoint(LoadLEI16(point), LoadLEI16(point + 2));
        if (!outline.AppendNode(node)) return false;
        at += size;
    }
    return true;
}

// Rows of per-master pairs from a raw block: each row holds masters entries
// of entryBytes bytes (a position and a width, or a position alone).
void AppendRawPairRows(const uint8_t* bytes, uint32_t length, int32_t masters, uint32_t entryBytes,
                       CDynArray<HintPair>& rows)
{
    const uint32_t rowBytes = static_cast<uint32_t>(masters) * entryBytes;
    for (uint32_t at = 0; length - at >= rowBytes; at += rowBytes) {
        HintPair row[kMaxMasters];
        for (int32_t k = 0; k < masters; ++k) {
            const uint8_t* p = bytes + at + k * entryBytes;
            row[k] = HintPair(LoadLEI16(p), entryBytes == 4 ? LoadLEI16(p + 2) : 0);
        }
        rows.Append(row, 1);
    }
}

CGlyphComponent OldComponent(const uint8_t* p)
{
    CGlyphComponent c;
    for (int32_t k = 0; k < kMaxMasters; ++k, p += 4) c.offsets[k] = ShortPoint(LoadLEI16(p), LoadLEI16(p + 2));
    for (int32_t k = 0; k < kMaxMasters; ++k, p += 16) c.scales[k] = ScalePair{LoadLEF64(p), LoadLEF64(p + 8)};
    c.glyphIndex = LoadLEI32(p);
    return c;
}

// The glyph an older section's first record makes.
std::unique_ptr<CGlyph> StartOldGlyph(CRecordInStream& in, int32_t tag, uint32_t length, int32_t masters)
{
    switch (tag) {
        case DOC_OLD_MASTER_COUNT: {
            uint8_t v[2];
            if (length != 2 || !in.ReadBytes(v, 2)) return nullptr;
            const int32_t count = LoadLE16(v);
            if (count < 1 || count > kMaxMasters || count != masters) return nullptr;
            return std::make_unique<CGlyph>(count);
        }
        case DOC_OLD_NODE_COUNT:
            // The node count is taken from the node bytes when they come.
            if (masters != 1 || !in.Skip(length)) return nullptr;
            return std::make_unique<CGlyph>(1);
        case DOC_OLD_OUTLINE: {
            COutline outline;
            if (masters != 1 || !in.ReadPayload(length) || !outline.ReadFromStream(in.Payload()) ||
                outline.MasterCount() != 1)
                return nullptr;
            auto glyph = std::make_unique<CGlyph>(1);
            glyph->AdoptNodes(outline);
            return glyph;
        }
        default:
            return nullptr;
    }
}

bool ReadOldGlyphRecord(CGlyph& glyph, int32_t tag, const uint8_t* p, uint32_t length, CByteStream& payload)
{
    const int32_t m = glyph.MasterCount();
    switch (tag) {
        case DOC_OLD_ADVANCES:
            for (int32_t k = 0; k < m && static_cast<uint32_t>(k) * 2 + 2 <= length; ++k)
                glyph.SetAdvance(k, ShortPoint(LoadLEI16(p + 2 * k), glyph.Advance(k).y));
            return true;
        case DOC_OLD_ADVANCE_ENTRIES:
            for (int32_t k = 0; k < m && static_cast<uint32_t>(k) * 4 + 4 <= length; ++k)
                glyph.SetAdvance(k, ShortPoint(LoadLEI16(p + 4 * k), LoadLEI16(p + 4 * k + 2)));
            return true;
        case DOC_OLD_NAME: {
            if (length > kDocOldNameMax) return false;
            char name[kDocOldNameMax + 1] = {};
            std::memcpy(name, p, length);
            glyph.SetName(name);
            return true;
        }
        case DOC_OLD_NODE_BYTES: {
            COutline outline(m);
            if (!OutlineFromNodeBytes(p, length, m, outline)) return false;
            glyph.AdoptNodes(outline);
            return true;
        }
        case DOC_OLD_H_HINTS:
        case DOC_OLD_V_HINTS:
            AppendRawPairRows(p, length, m, 4, glyph.EnsureHints().Hints(tag == DOC_OLD_H_HINTS ? HINT_AXIS_H : HINT_AXIS_V));
            return true;
        case DOC_OLD_H_GUIDES:
        case DOC_OLD_V_GUIDES:
            // A guide of these sections has a position per master and no slope.
            AppendRawPairRows(p, length, m, 2, glyph.EnsureGuides().Guides(tag == DOC_OLD_H_GUIDES ? 1 : 2));
            return true;
        case DOC_OLD_REPLACEMENT: {
            CHintSet& hints = glyph.EnsureHints();
            hints.ClearReplacement();
            for (uint32_t at = 0; length - at >= 6; at += 6)
                hints.Replacement().AppendValue(HintReplacementEntry{LoadLEI16(p + at), LoadLEI32(p + at + 2)});
            return true;
        }
        case DOC_OLD_COMPONENTS:
            for (uint32_t at = 0; length - at >= kDocOldComponentSize; at += kDocOldComponentSize)
                glyph.EnsureComponents().AppendValue(OldComponent(p + at));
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
            return true;
    }
}

}  // namespace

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
        if (!ReadOldGlyphRecord(*glyph, tag, in.Payload().Data(), length, in.Payload())) return nullptr;
    }
}

bool ReadFontGuides(CRecordInStream& in, uint32_t length, CGuideSet& guides)
{
    return in.ReadPayload(length) && guides.Read(in.Payload()) == 1;
}

bool ReadKerning(CRecordInStream& in, const CGlyphArray& glyphs, int32_t masters)
{
    if (masters < 1 || masters > kMaxMasters) return false;
    const uint32_t pairBytes = 8 + 2 * static_cast<uint32_t>(masters);
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!in.ReadRecordHeader(tag, length) || in.MetEndOfFile()) return false;
        if (tag == DOC_KERNING_END) return in.Skip(length);
        if (tag != DOC_KERN_PAIR) {
            if (!in.Skip(length)) return false;
            continue;
        }
        // Left index, key and values, whatever the record's length says.
        uint8_t bytes[8 + 2 * kMaxMasters];
        if (!in.ReadBytes(bytes, pairBytes)) return false;
        const int32_t left = LoadLEI32(bytes);
        CGlyph* glyph = glyphs.At(left);
        if (!glyph || glyph->MasterCount() != masters) return false;
        int16_t values[kMaxMasters] = {};
        for (int32_t k = 0; k < masters; ++k) values[k] = LoadLEI16(bytes + 8 + 2 * k);
        glyph->AppendKernPair(LoadLEI32(bytes + 4), values);
    }
}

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
                if (names(component.glyphIndex)) components->Get(kept++) = component;
            }
            if (kept != before) {
                removed += before - kept;
                components->SetCount(kept);
                components->Compact(true);
            }
        }
        bool keysToEmpty = false;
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
            for (int32_t k = 0; k < kMaxMasters; ++k) values.push_back(glyph->KernValueAt(p, k));
        }
        removed += pairs - static_cast<int32_t>(keys.size());
        glyph->ClearKerning();
        for (size_t p = 0; p < keys.size(); ++p) glyph->AppendKernPair(keys[p], values.data() + p * kMaxMasters);
    }
    return removed;
}

}  // namespace morvane
