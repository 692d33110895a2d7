#pragma once
// The embedded bitmap tables: EBDT (the bitmap data, carried as one opaque
// block), EBLC (where the bitmaps lie: one TTbitmapSizeTable per strike,
// each with its IndexSubTableArray children in index formats 1 to 5) and
// EBSC (scaling records). No bitmap is interpreted: the tables are read
// with a font and written back, EBLC laid out afresh with the offsets into
// EBDT carried as read.

#include <cstdint>
#include <vector>

#include "truetype/ttobject.h"

namespace morvane {

struct SbitLineMetrics {
    int8_t ascender = 0;
    int8_t descender = 0;
    uint8_t widthMax = 0;
    int8_t caretSlopeNumerator = 0;
    int8_t caretSlopeDenominator = 0;
    int8_t caretOffset = 0;
    int8_t minOriginSB = 0;
    int8_t minAdvanceSB = 0;
    int8_t maxBeforeBL = 0;
    int8_t minAfterBL = 0;
    uint8_t pad1 = 0;  // carried as read
    uint8_t pad2 = 0;

    template <class V>
    static void VisitFields(V& v, SbitLineMetrics& m)
    {
        v.I8(m.ascender);
        v.I8(m.descender);
        v.U8(m.widthMax);
        v.I8(m.caretSlopeNumerator);
        v.I8(m.caretSlopeDenominator);
        v.I8(m.caretOffset);
        v.I8(m.minOriginSB);
        v.I8(m.minAdvanceSB);
        v.I8(m.maxBeforeBL);
        v.I8(m.minAfterBL);
        v.U8(m.pad1);
        v.U8(m.pad2);
    }
};

struct BigGlyphMetrics {
    uint8_t height = 0;
    uint8_t width = 0;
    int8_t horiBearingX = 0;
    int8_t horiBearingY = 0;
    uint8_t horiAdvance = 0;
    int8_t vertBearingX = 0;
    int8_t vertBearingY = 0;
    uint8_t vertAdvance = 0;

    template <class V>
    static void VisitFields(V& v, BigGlyphMetrics& m)
    {
        v.U8(m.height);
        v.U8(m.width);
        v.I8(m.horiBearingX);
        v.I8(m.horiBearingY);
        v.U8(m.horiAdvance);
        v.I8(m.vertBearingX);
        v.I8(m.vertBearingY);
        v.U8(m.vertAdvance);
    }
};

struct BitmapScaleRecord {
    SbitLineMetrics hori;
    SbitLineMetrics vert;
    uint8_t ppemX = 0;
    uint8_t ppemY = 0;
    uint8_t substitutePpemX = 0;
    uint8_t substitutePpemY = 0;

    template <class V>
    static void VisitFields(V& v, BitmapScaleRecord& r)
    {
        SbitLineMetrics::VisitFields(v, r.hori);
        SbitLineMetrics::VisitFields(v, r.vert);
        v.U8(r.ppemX);
        v.U8(r.ppemY);
        v.U8(r.substitutePpemX);
        v.U8(r.substitutePpemY);
    }
};

struct GlyphOffsetPair {
    uint16_t glyphCode = 0;
    uint16_t offset = 0;
};

// One element of a strike's index subtable array with the subtable it
// points to.
class IndexSubTableArray : public TTObject {
public:
    const char* GetTypeName() const override { return "type_IndexSubTableArray"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;

    // Glyphs of the range: last - first + 1 (the range never runs backwards
    // in a subtable read from a file).
    uint32_t RangeCount() const { return lastGlyphIndex >= firstGlyphIndex ? lastGlyphIndex - firstGlyphIndex + 1u : 0u; }
    // Bytes written for the subtable, its 8-byte array element included.
    uint32_t ByteSize() const;
    // The body of the subtable's format from c (after its 8-byte header).
    // False with a reason when it runs past the data.
    bool ReadBody(BeCursor& c, std::string& reason);
    void WriteBody(BeBuilder& b) const;

    uint16_t firstGlyphIndex = 0;
    uint16_t lastGlyphIndex = 0;
    uint32_t additionalOffsetToIndexSubtable = 0;
    uint16_t indexFormat = 0;
    uint16_t imageFormat = 0;
    uint32_t imageDataOffset = 0;
    // Formats 1 and 3: the RangeCount() + 1 offsets as stored.
    std::vector<uint32_t> offsetArray;
    uint32_t imageSize = 0;      // formats 2, 5
    BigGlyphMetrics bigMetrics;  // formats 2, 5
    // Format 4: numGlyphs + 1 pairs; format 5: numGlyphs codes.
    std::vector<GlyphOffsetPair> glyphArray;
    std::vector<uint16_t> glyphCodeArray;
    uint32_t NumGlyphs() const
    {
        if (indexFormat == 4) return glyphArray.empty() ? 0 : static_cast<uint32_t>(glyphArray.size() - 1);
        return static_cast<uint32_t>(glyphCodeArray.size());
    }
};

// One strike: its line metrics, glyph range and sizes; its children are
// its index subtables in file order.
class TTbitmapSizeTable : public TTObject {
public:
    const char* GetTypeName() const override { return "type_TTbitmapSizeTable"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;

    IndexSubTableArray* Subtable(int i) const { return dynamic_cast<IndexSubTableArray*>(Child(i)); }
    int SubtableCount() const { return ChildCount(); }

    // The 48 bytes of the record; numberOfIndexSubTables is the count on
    // disk (the child count when written).
    template <class V>
    static void VisitFields(V& v, TTbitmapSizeTable& s, uint32_t& numberOfIndexSubTables)
    {
        v.U32(s.indexSubTableArrayOffset);
        v.U32(s.indexTablesSize);
        v.U32(numberOfIndexSubTables);
        v.U32(s.colorRef);
        SbitLineMetrics::VisitFields(v, s.hori);
        SbitLineMetrics::VisitFields(v, s.vert);
        v.U16(s.startGlyphIndex);
        v.U16(s.endGlyphIndex);
        v.U8(s.ppemX);
        v.U8(s.ppemY);
        v.U8(s.bitDepth);
        v.I8(s.flags);
    }

    uint32_t indexSubTableArrayOffset = 0;
    uint32_t indexTablesSize = 0;
    uint32_t colorRef = 0;
    SbitLineMetrics hori;
    SbitLineMetrics vert;
    uint16_t startGlyphIndex = 0;
    uint16_t endGlyphIndex = 0;
    uint8_t ppemX = 0;
    uint8_t ppemY = 0;
    uint8_t bitDepth = 0;
    int8_t flags = 0;
};

class ebdtTABLE : public TTF_TABLE {
public:
    ebdtTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_ebdtTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    // The version, then the rest of the table as one block (Data()).
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    uint32_t version = 0x00020000;
};

class eblcTABLE : public TTF_TABLE {
public:
    eblcTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_eblcTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    // Every count and offset is checked against the table before anything
    // is made from it.
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    TTbitmapSizeTable* Strike(int i) const { return dynamic_cast<TTbitmapSizeTable*>(Child(i)); }
    int StrikeCount() const { return ChildCount(); }

    uint32_t version = 0x00020000;
};

class ebscTABLE : public TTF_TABLE {
public:
    ebscTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_ebscTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    uint32_t version = 0x00020000;
    std::vector<BitmapScaleRecord> records;  // numSizes on disk is their count
};

}  // namespace morvane
