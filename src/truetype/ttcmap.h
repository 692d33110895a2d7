#pragma once
// The cmap table: subtables each holding one mapping as a flat array of glyph
// indices by character code (formats 0, 2, 4, 6 and 12 read and written;
// format 12 keeps its groups beyond 0xFFFF beside the array; format 14, the
// Unicode variation sequences, is kept as its bytes), and the encoding
// records (platform/encoding pairs) that use them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "truetype/ttobject.h"

namespace morvane {

// A run of codes mapped to consecutive glyphs, from glyph on.
struct CmapGroup {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t glyph = 0;
};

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

    // Its first record's pair and its format, as "(0,5) format 14".
    std::string Description() const;
    // The number of codes beyond 0xFFFF this subtable maps.
    uint32_t SupplementaryCount() const;

    uint16_t format = 0;
    uint32_t length = 0;
    uint16_t language = 0;
    uint32_t offset = 0;
    std::vector<uint16_t> glyphIndex;
    std::array<int32_t, 256> leadByte{};
    // Format 12: the groups of codes beyond 0xFFFF, in code order.
    std::vector<CmapGroup> supplementary;
    // Format 14: the subtable's bytes from its format word on.
    std::vector<uint8_t> body;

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

    // What the last read could not keep: records of pairs without a row or
    // of formats the table does not hold, each described ("(0,6) format
    // 13"), and the mappings of codes beyond 0xFFFF among them.
    int UnkeptRecords() const { return static_cast<int>(unkept_.size()); }
    const std::vector<std::string>& UnkeptSubtables() const { return unkept_; }
    uint32_t UnkeptMappings() const { return unkeptMappings_; }
    // The most codes beyond 0xFFFF that one kept subtable maps.
    uint32_t SupplementaryMappings() const;

    uint16_t version = 0;

private:
    TTcmapSubtable* NewSubtable(int row, uint16_t format);
    int ReadSubtable(TTcmapSubtable& sub, BeCursor table);
    int WriteSubtable(TTcmapSubtable& sub, BeBuilder& b, size_t tableStart);

    std::vector<std::string> unkept_;
    uint32_t unkeptMappings_ = 0;
};

// Names for the glyphs of a font that names none, as other tools give them:
// glyph 0 ".notdef"; a glyph the Unicode subtables map gets the name of its
// lowest code (GlyphNameOfUnicode), a second glyph of the same name that
// name + ".alt1", and so on; any other glyph "glyph" and its five-digit
// index.
std::vector<std::string> GlyphNamesFromCmap(const cmapTABLE* cmap, int glyphCount);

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
// The format 12 groups (from nGroups on) of a 65536-entry mapping and the
// groups beyond it (in code order).
void WriteFormat12Groups(const std::vector<uint16_t>& entries, const std::vector<CmapGroup>& supplementary,
                         BeBuilder& b);

}  // namespace morvane
