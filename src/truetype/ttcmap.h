#pragma once
// The cmap table: subtables each holding one mapping as a flat array of glyph
// indices by character code (formats 0, 2, 4 and 6 read and written; format
// 12 read for its Basic Multilingual Plane part), and the encoding records
// (platform/encoding pairs) that use them.

#include <array>
#include <cstdint>
#include <vector>

#include "truetype/ttobject.h"

namespace morvane {

// One platform/encoding record; its parent is the subtable it uses.
class TTcmapTable : public TTObject {
public:
    explicit TTcmapTable(int row = -1);
    const char* GetTypeName() const override { return "type_TTcmapTable"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;
    void WriteFieldsText(IndentingTextStream& s) const override;

    uint16_t PlatformID() const;
    uint16_t EncodingID() const;

    int row = -1;  // the platform/encoding row, -1 when none
    uint16_t reserved = 0;
};

class TTcmapSubtable : public TTObject {
public:
    explicit TTcmapSubtable(uint16_t format = 0);
    const char* GetTypeName() const override { return "type_TTcmapSubtable"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;
    void WriteFieldsText(IndentingTextStream& s) const override;

    // The entry of code (low 16 bits); a scratch 0 beyond the entries.
    uint16_t& MapCode(uint32_t code);
    void SetFormat(uint16_t newFormat);
    void Clear();
    uint32_t EntryCount() const { return static_cast<uint32_t>(glyphIndex.size()); }
    TTcmapTable* Record(int i) const { return dynamic_cast<TTcmapTable*>(Child(i)); }

    uint16_t format = 0;
    uint16_t length = 0;
    uint16_t language = 0;
    uint32_t offset = 0;
    std::vector<uint16_t> glyphIndex;
    std::array<int32_t, 256> leadByte{};

private:
    uint16_t scratch_ = 0;
};

class cmapTABLE : public TTF_TABLE {
public:
    cmapTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_cmapTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    TTcmapSubtable* FindSubtable(int platform, int encoding) const;
    TTcmapSubtable* GetSubtable(int platform, int encoding);
    TTcmapSubtable* AddSubtable(int platform, int encoding, int format);
    TTcmapSubtable* Subtable(int i) const { return dynamic_cast<TTcmapSubtable*>(Child(i)); }
    int SubtableCount() const { return ChildCount(); }

    // What the last read could not keep: records of pairs without a row, and
    // mappings of codes beyond 0xFFFF.
    int UnkeptRecords() const { return unkeptRecords_; }
    uint32_t UnkeptMappings() const { return unkeptMappings_; }

    uint16_t version = 0;

private:
    TTcmapSubtable* NewSubtable(int row, uint16_t format);
    int ReadSubtable(TTcmapSubtable& sub, BeCursor table);
    int WriteSubtable(TTcmapSubtable& sub, BeBuilder& b, size_t tableStart);

    int unkeptRecords_ = 0;
    uint32_t unkeptMappings_ = 0;
};

// The format 4 segments of a mapping (the writer's segmenting), exposed for
// tests: each segment is (first code, code count, delta flag).
struct CmapSegment {
    uint32_t first = 0;
    uint32_t count = 0;
    int reserved = 0;
    int leadingRun = 0;
    int delta = 0;
};
std::vector<CmapSegment> BuildCmapSegments(const std::vector<uint16_t>& entries);
// The format 4 body (from segCountX2 on) of a 65536-entry mapping.
void WriteFormat4Body(const std::vector<uint16_t>& entries, BeBuilder& b);

}  // namespace morvane
