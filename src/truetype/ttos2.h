#pragma once
// The OS/2 and Windows metrics table, with the values it derives from the
// glyphs and the Windows character map. Versions 0 to 5 are read and written
// with all their fields.

#include <cstdint>

#include "truetype/ttobject.h"

namespace morvane {

class OS2TABLE : public TTRecordTable<OS2TABLE> {
public:
    OS2TABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_OS2TABLE"; }
    void Reset() override;
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    // The average width, Windows ascent and descent and first and last
    // character index from the glyphs and the Windows cmap subtable.
    void Recalculate();
    // The Unicode-range bits from the (3,1) subtable: a bit is set when at
    // least percent % of its codes are mapped.
    void SetUnicodeRanges(int percent);
    void SetUnicodeRangeBit(int bit, int on);
    int IsUnicodeRangeBitSet(int bit) const;
    void SetCodePageBit(int bit, int on);
    int IsCodePageBitSet(int bit) const;

    static const char* WeightClassName(int weightClass);
    static const char* WidthClassName(int widthClass);
    static const char* FamilyClassName(int familyClass);
    static const char* PanoseDigitName(int digit);
    static const char* PanoseValueName(int digit, int value);
    static const char* UnicodeRangeName(int bit);
    static const char* CodePageName(int bit);

    // The bytes a table of this version holds.
    static size_t SizeOfVersion(int version);

    // The fields of every version up to `version`, in file order; the
    // version comes first, so that a read takes the fields it names.
    template <class V>
    static void VisitFields(V& v, OS2TABLE& t)
    {
        v.U16(t.version);
        v.I16(t.xAvgCharWidth);
        v.U16(t.usWeightClass);
        v.U16(t.usWidthClass);
        v.U16(t.fsType);
        v.I16(t.ySubscriptXSize);
        v.I16(t.ySubscriptYSize);
        v.I16(t.ySubscriptXOffset);
        v.I16(t.ySubscriptYOffset);
        v.I16(t.ySuperscriptXSize);
        v.I16(t.ySuperscriptYSize);
        v.I16(t.ySuperscriptXOffset);
        v.I16(t.ySuperscriptYOffset);
        v.I16(t.yStrikeoutSize);
        v.I16(t.yStrikeoutPosition);
        v.I16(t.sFamilyClass);
        v.Bytes(t.panose, sizeof t.panose);
        for (uint32_t& w : t.unicoderange) v.U32(w);
        v.Bytes(t.vendor, sizeof t.vendor);
        v.U16(t.Selection);
        v.U16(t.usFirstCharIndex);
        v.U16(t.usLastCharIndex);
        v.I16(t.sTypoAscender);
        v.I16(t.sTypoDescender);
        v.I16(t.sTypoLineGap);
        v.U16(t.usWinAscent);
        v.U16(t.usWinDescent);
        if (t.version >= 1) {
            v.U32(t.codepagerange[0]);
            v.U32(t.codepagerange[1]);
        }
        if (t.version >= 2) {
            v.I16(t.sxHeight);
            v.I16(t.sCapHeight);
            v.U16(t.usDefaultChar);
            v.U16(t.usBreakChar);
            v.U16(t.usMaxContext);
        }
        if (t.version >= 5) {
            v.U16(t.usLowerOpticalPointSize);
            v.U16(t.usUpperOpticalPointSize);
        }
    }

    uint16_t version = 0;
    int16_t xAvgCharWidth = 0;
    uint16_t usWeightClass = 400, usWidthClass = 5, fsType = 1;
    int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0;
    int16_t ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0;
    int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0, sFamilyClass = 0;
    uint8_t panose[10] = {};
    uint32_t unicoderange[4] = {};
    uint8_t vendor[4] = {'S', 'W', 'A', 'P'};
    uint16_t Selection = 0, usFirstCharIndex = 0, usLastCharIndex = 0;
    int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
    uint16_t usWinAscent = 0, usWinDescent = 0;
    uint32_t codepagerange[2] = {};
    // Version 2 and later.
    int16_t sxHeight = 0, sCapHeight = 0;
    uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0;
    // Version 5.
    uint16_t usLowerOpticalPointSize = 0, usUpperOpticalPointSize = 0;
};

}  // namespace morvane
