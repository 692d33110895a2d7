#pragma once
// The post table: PostScript header values and, read into the glyph
// records, the glyph names; written as format 2.0.

#include <cstdint>
#include <vector>

#include "truetype/ttobject.h"

namespace morvane {

class postTABLE : public TTRecordTable<postTABLE> {
public:
    postTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_postTABLE"; }
    void Reset() override;
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    // Assigns every glyph's name index and fills storage with the
    // length-prefixed own names; returns its size, or -1 (and the error)
    // when a name is longer than 255 bytes.
    int64_t BuildGlyphNameStrings(std::vector<uint8_t>& storage);

    template <class V>
    static void VisitFields(V& v, postTABLE& t)
    {
        v.U32(t.FormatType);
        v.I32(t.ItalicAngle);
        v.I16(t.underlinePosition);
        v.I16(t.underlineThickness);
        v.U32(t.isFixedPitch);
        v.U32(t.minMemType42);
        v.U32(t.maxMemType42);
        v.U32(t.minMemType1);
        v.U32(t.maxMemType1);
    }

    uint32_t FormatType = 0x00010000;
    int32_t ItalicAngle = 0;
    int16_t underlinePosition = 0;
    int16_t underlineThickness = 0;
    uint32_t isFixedPitch = 0;
    uint32_t minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;
};

}  // namespace morvane
