#pragma once
// The device metrics tables: horizontal device metrics (hdmx: one record of
// whole-pixel advance widths per pixel size), the linear threshold (LTSH:
// one byte per glyph, kept in the glyph records) and the vertical device
// metrics (VDMX: ratio records naming groups of per-height extents). All
// three are sized by the glyph count of the font's glyf table.

#include <cstdint>
#include <vector>

#include "truetype/ttobject.h"

namespace morvane {

class TTGLYPH;

// The whole-pixel advance of a glyph of advance `advance` at `ppem` pixels
// per em in a font of `unitsPerEm`: the advance in 26.6 rounded, then
// rounded to whole pixels (as a rasterizer rounds an unhinted advance), at
// most 255, the largest width a device record holds. unitsPerEm must not be 0.
uint8_t DeviceAdvanceWidth(uint32_t advance, uint32_t ppem, uint32_t unitsPerEm);

struct HdmxDeviceRecord {
    uint8_t pixelSize = 0;
    uint8_t maxWidth = 0;
    // One width per glyph, by glyph index (a record may hold fewer; a
    // missing width is written as 0).
    std::vector<uint8_t> widths;
};

// The largest record count a read takes.
constexpr int kMaxHdmxRecords = 2048;

class hdmxTABLE : public TTF_TABLE {
public:
    hdmxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_hdmxTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    // Appends the width of glyph (the glyph just appended to glyf, or null)
    // to every record: its rounded device advance, or the record's maxWidth
    // without a glyph. 0, or the error code (also left in the table): the
    // font needs a head table with a non-zero unitsPerEm and a glyf table
    // holding at least one glyph.
    int AddGlyph(const TTGLYPH* glyph);

    int NumRecords() const { return static_cast<int>(records.size()); }
    // Bytes per device record for a glyph count: 2 + count rounded up to 4.
    static uint32_t RecordSize(uint32_t glyphCount) { return (glyphCount + 5) & ~3u; }

    uint16_t version = 0;
    // As read; a write stores RecordSize(glyph count).
    uint32_t sizeDeviceRecord = 0;
    std::vector<HdmxDeviceRecord> records;
};

class ltshTABLE : public TTF_TABLE {
public:
    ltshTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_ltshTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    // The yPels of the glyph records; glyphs past the table's count get 1.
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    uint16_t version = 0;
};

struct VdmxRatio {
    uint8_t bCharSet = 0;
    uint8_t xRatio = 0;
    uint8_t yStartRatio = 0;
    uint8_t yEndRatio = 0;
    uint16_t offset = 0;  // of its group from the table start
    int16_t group = -1;   // index of its group; -1 while unbound
};

struct VdmxEntry {
    uint16_t yPelHeight = 0;
    int16_t yMax = 0;
    int16_t yMin = 0;
};

struct VdmxGroup {
    uint8_t startsz = 0;
    uint8_t endsz = 0;
    std::vector<VdmxEntry> entries;  // recs on disk is their count
    uint16_t offset = 0;             // from the table start, set by a write
    uint32_t ByteSize() const { return 4 + 6 * static_cast<uint32_t>(entries.size()); }
};

class vdmxTABLE : public TTF_TABLE {
public:
    vdmxTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_vdmxTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    // Ratios whose offset names no group are dropped, the others keep their
    // order (the first ratio that matches a device wins).
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    uint16_t version = 0;
    std::vector<VdmxRatio> ratios;
    std::vector<VdmxGroup> groups;
};

}  // namespace morvane
