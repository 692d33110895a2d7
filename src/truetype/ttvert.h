#pragma once
// The vertical header (vhea), whose extremes and long-metric count are
// derived from the glyph records before every write, and the vertical
// metrics (vmtx), which move each glyph's advance height and top side
// bearing between the file and the glyph records.

#include <cstdint>

#include "truetype/ttobject.h"

namespace morvane {

class vheaTABLE : public TTRecordTable<vheaTABLE> {
public:
    vheaTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_vheaTABLE"; }
    // Version 1.0; the other values stay.
    void Reset() override;
    int Read() override { return ReadRecord("a vertical header"); }
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;
    // The extremes from the glyphs and the number of glyphs that need an
    // advance height of their own (the trailing run of equal advances
    // shares the last one).
    void Recalculate();

    template <class V>
    static void VisitFields(V& v, vheaTABLE& t)
    {
        v.U32(t.version);
        v.I16(t.ascent);
        v.I16(t.descent);
        v.I16(t.lineGap);
        v.I16(t.advanceHeightMax);
        v.I16(t.minTopSideBearing);
        v.I16(t.minBottomSideBearing);
        v.I16(t.yMaxExtent);
        v.I16(t.caretSlopeRise);
        v.I16(t.caretSlopeRun);
        v.I16(t.caretOffset);
        for (int16_t& r : t.reserved) v.I16(r);
        v.I16(t.metricDataFormat);
        v.U16(t.numOfLongVerMetrics);
    }

    uint32_t version = 0x00010000;
    int16_t ascent = 0, descent = 0, lineGap = 0;
    int16_t advanceHeightMax = 0, minTopSideBearing = 0, minBottomSideBearing = 0, yMaxExtent = 0;
    int16_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
    int16_t reserved[4] = {};
    int16_t metricDataFormat = 0;
    uint16_t numOfLongVerMetrics = 0;
};

class vmtxTABLE : public TTF_TABLE {
public:
    vmtxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_vmtxTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    // Needs the vhea table read before it; without one nothing is read.
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;
};

}  // namespace morvane
