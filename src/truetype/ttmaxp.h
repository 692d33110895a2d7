#pragma once
// The maximum profile (maxp), whose outline statistics are derived from the
// glyphs, and the PCL 5 record (PCLT).

#include <cstdint>

#include "truetype/ttobject.h"

namespace morvane {

class maxpTABLE : public TTF_TABLE {
public:
    maxpTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_maxpTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    // Reads the record and makes the glyf table's glyph objects.
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;
    // The outline statistics from the glyphs, fpgm and prep.
    void Recalculate();

    // The record after numGlyphs, in file order.
    template <class V>
    static void VisitStatistics(V& v, maxpTABLE& t)
    {
        v.U16(t.maxPoints);
        v.U16(t.maxContours);
        v.U16(t.maxCompositePoints);
        v.U16(t.maxCompositeContours);
        v.U16(t.maxZones);
        v.U16(t.maxTwilightPoints);
        v.U16(t.maxStorage);
        v.U16(t.maxFunctionDefs);
        v.U16(t.maxInstructionDefs);
        v.U16(t.maxStackElements);
        v.U16(t.maxSizeOfInstructions);
        v.U16(t.maxComponentElements);
        v.U16(t.maxComponentDepth);
    }

    uint32_t version = 0x00010000;
    // The glyph count the table was read with (the one written is the glyf
    // table's).
    uint16_t numGlyphsRead = 0;
    uint16_t maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0;
    uint16_t maxZones = 0, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0;
    uint16_t maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
};

class pcltTABLE : public TTRecordTable<pcltTABLE> {
public:
    pcltTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_pcltTABLE"; }
    void Reset() override;
    int Read() override { return ReadRecord("a PCL 5 record"); }
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    template <class V>
    static void VisitFields(V& v, pcltTABLE& t)
    {
        v.U32(t.Version);
        v.U32(t.FontNumber);
        v.U16(t.Pitch);
        v.U16(t.xHeight);
        v.U16(t.Style);
        v.U16(t.TypeFamily);
        v.U16(t.CapHeight);
        v.U16(t.SymbolSet);
        v.Bytes(t.Typeface, sizeof t.Typeface);
        v.Bytes(t.CharacterComplement, sizeof t.CharacterComplement);
        v.Bytes(t.FileName, sizeof t.FileName);
        v.I8(t.StrokeWeight);
        v.I8(t.WidthType);
        v.U8(t.SerifStyle);
        v.U8(t.Reserved);
    }

    uint32_t Version = 0, FontNumber = 0;
    uint16_t Pitch = 0, xHeight = 0, Style = 0, TypeFamily = 0, CapHeight = 0, SymbolSet = 0;
    uint8_t Typeface[16] = {};
    uint8_t CharacterComplement[8] = {};
    uint8_t FileName[6] = {};
    int8_t StrokeWeight = 0, WidthType = 0;
    uint8_t SerifStyle = 0, Reserved = 0;
};

}  // namespace morvane
