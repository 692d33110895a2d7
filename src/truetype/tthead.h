#pragma once
// The font header (head), the horizontal header (hhea), the horizontal
// metrics (hmtx) and the glyph locations (loca). hmtx and loca keep nothing
// of their own: they read and write the glyph records' values.

#include <cstdint>
#include <ctime>

#include "truetype/ttobject.h"

namespace morvane {

// Seconds from 1904-01-01 to 1970-01-01 (head dates count from 1904, UTC).
int64_t Epoch1904Offset();
// A head date as C time (UTC); 0 for the date 0.
int64_t HeadDateToTime(int64_t date);
int64_t TimeToHeadDate(int64_t time);
// "Right to left and neutrals" ... "Left to right and neutrals" for -2..2.
const char* DirectionHintName(int hint);

class headTABLE : public TTRecordTable<headTABLE> {
public:
    headTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_headTABLE"; }
    void Reset() override;
    int Read() override { return ReadRecord("a font header"); }
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;
    // The dates and the bounding box from the glyphs.
    void Recalculate();

    template <class V>
    static void VisitFields(V& v, headTABLE& t)
    {
        v.U32(t.version);
        v.U32(t.fontRevision);
        v.U32(t.checkSumAdjustment);
        v.U32(t.magicNumber);
        v.U16(t.flags);
        v.U16(t.unitsPerEm);
        v.I64(t.created);
        v.I64(t.modified);
        v.I16(t.xMin);
        v.I16(t.yMin);
        v.I16(t.xMax);
        v.I16(t.yMax);
        v.U16(t.macStyle);
        v.U16(t.lowestRecPPEM);
        v.I16(t.fontDirectionHint);
        v.I16(t.indexToLocFormat);
        v.I16(t.glyphDataFormat);
    }

    uint32_t version = 0x00010000;
    uint32_t fontRevision = 0;
    uint32_t checkSumAdjustment = 0;
    uint32_t magicNumber = 0x5F0F3CF5;
    uint16_t flags = 0;
    uint16_t unitsPerEm = 2048;
    int64_t created = 0;  // seconds since 1904-01-01 UTC
    int64_t modified = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0;
    uint16_t lowestRecPPEM = 0;
    int16_t fontDirectionHint = 0;
    int16_t indexToLocFormat = 1;
    int16_t glyphDataFormat = 0;
};

class hheaTABLE : public TTRecordTable<hheaTABLE> {
public:
    hheaTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_hheaTABLE"; }
    void Reset() override;
    int Read() override { return ReadRecord("a horizontal header"); }
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;
    // The extremes from the glyphs; numberOfHMetrics = the glyph count.
    void Recalculate();

    template <class V>
    static void VisitFields(V& v, hheaTABLE& t)
    {
        v.U32(t.version);
        v.I16(t.ascender);
        v.I16(t.descender);
        v.I16(t.lineGap);
        v.U16(t.advanceWidthMax);
        v.I16(t.minLeftSideBearing);
        v.I16(t.minRightSideBearing);
        v.I16(t.xMaxExtent);
        v.I16(t.caretSlopeRise);
        v.I16(t.caretSlopeRun);
        for (int16_t& r : t.reserved) v.I16(r);
        v.I16(t.metricDataFormat);
        v.U16(t.numberOfHMetrics);
    }

    uint32_t version = 0x00010000;
    int16_t ascender = 0, descender = 0, lineGap = 0;
    uint16_t advanceWidthMax = 0;
    int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
    int16_t caretSlopeRise = 1, caretSlopeRun = 0;
    int16_t reserved[5] = {};
    int16_t metricDataFormat = 0;
    uint16_t numberOfHMetrics = 0;
};

class hmtxTABLE : public TTF_TABLE {
public:
    hmtxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_hmtxTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;
};

class locaTABLE : public TTF_TABLE {
public:
    locaTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_locaTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream&) const override {}
    void Dump(std::FILE* f) const override { DumpHeader(f); }
};

}  // namespace morvane
