#pragma once
// CTrueTypeParams: what a TrueType font needs beyond outlines and names: the
// hinting programs and control values kept from an imported font, the values
// of its 'head', 'maxp', 'hhea', 'OS/2', 'gasp' and 'hdmx' tables that are not
// recomputed, and per-stem tables of the pixel sizes at which stems change
// their rounded width. The document stores it as byte blocks, a settings blob
// and a stem-table blob.

#include <cstdint>
#include <vector>

#include "model/dynarray.h"

namespace morvane {

class CByteStream;

// For one stem width w: the smallest ppem at which the stem is at least 1.5,
// 2.5, 3.5 and 4.5 pixels wide. 0 means not computed.
struct StemPpemThresholds {
    uint16_t ppem[4] = {};

    // ppem[i] = ceil(unitsPerEm / (2 w) * k) for k = 3, 5, 7, 9; all 0 for
    // w = 0. Results are kept within 0..65535.
    void Compute(int32_t width, int32_t unitsPerEm);
    // Computes only the values that are 0.
    void FillMissing(int32_t width, int32_t unitsPerEm);
    void Assign(const StemPpemThresholds& other) { *this = other; }

    friend bool operator==(const StemPpemThresholds&, const StemPpemThresholds&) = default;
};

// One 'gasp' range as the model keeps it (the table reader's is GaspRange).
struct GaspRangeRecord {
    uint16_t maxPpem = 0;
    uint16_t behaviour = 0;

    friend bool operator==(const GaspRangeRecord&, const GaspRangeRecord&) = default;
};

// The hdmx size list holds at most this many sizes (its count is one byte).
constexpr int32_t kMaxHdmxSizes = 255;

// A table of stem thresholds, one row per stem; copies copy the rows.
class StemThresholdTable : public CDynArray<StemPpemThresholds> {
public:
    StemThresholdTable() : CDynArray<StemPpemThresholds>(1) {}
    StemThresholdTable(const StemThresholdTable& other) : CDynArray<StemPpemThresholds>(1) { Assign(other); }
    StemThresholdTable& operator=(const StemThresholdTable& other)
    {
        Assign(other);
        return *this;
    }
    StemThresholdTable(StemThresholdTable&&) noexcept = default;
    StemThresholdTable& operator=(StemThresholdTable&&) noexcept = default;

    // Sets the table to n rows (new rows all 0), copied from rows.
    void SetRows(const StemPpemThresholds* rows, int32_t n);
};

class CTrueTypeParams {
public:
    // Both stem tables empty and every value at its default. Copies are
    // deep copies (Assign).
    CTrueTypeParams() = default;

    // Empties both stem tables, releases every block and sets every value to
    // its default, with the hdmx size list 9, 10, ... 24.
    void SetDefaults();
    // Releases the prep, fpgm and cvt blocks, the hdmx size list and the gasp
    // ranges.
    void FreeBuffers();
    // Copies every block, both stem tables and every value, the creation date
    // included.
    void Assign(const CTrueTypeParams& other);

    // Settings blob (tags and numbers). Writing returns 1 when the stream kept
    // every byte. Reading restores the fields it meets in the blob and keeps
    // the others; it returns 1 when it reached the end tag, and 0 for an
    // unknown tag, a count beyond its list, or data cut short (the fields read
    // before the fault keep their new values).
    int WriteSettings(CByteStream& stream) const;
    int ReadSettings(CByteStream& stream);

    // Stem-table blob: the H count and four numbers per entry, then the same
    // for V. Reading replaces both tables only when the whole blob is sound
    // (counts within what the blob can hold, nothing cut short).
    int WriteStemTables(CByteStream& stream) const;
    int ReadStemTables(CByteStream& stream);
    // The older stem-table blob: two numbers per entry (the first two
    // values; the third and fourth become 0).
    int ReadStemTablesShort(CByteStream& stream);

    // Number of hdmx pixel sizes (the list holds at most 255).
    uint8_t HdmxSizeCount() const;
    // Replaces the hdmx size list; at most 255 sizes are kept.
    void SetHdmxSizes(const uint8_t* sizes, int32_t count);

    StemThresholdTable hStems;  // one entry per StemSnapH value of master 0
    StemThresholdTable vStems;  // one entry per StemSnapV value of master 0
    std::vector<uint8_t> prep;  // 'prep' table bytes
    std::vector<uint8_t> fpgm;  // 'fpgm' table bytes
    std::vector<uint8_t> cvt;   // 'cvt ' table bytes as stored in the table
    int32_t maxZones = 0;
    int32_t maxTwilightPoints = 0;
    int32_t maxStorage = 0;
    int32_t maxFunctionDefs = 0;
    int32_t maxInstructionDefs = 0;
    int32_t maxStackElements = 0;
    uint16_t headFlags = 0;
    uint16_t unitsPerEm = 2048;
    uint16_t macStyle = 0;
    uint16_t lineGap = 18;  // 'hhea' lineGap
    int32_t lowestRecPpem = 0;
    int32_t fontDirectionHint = 0;
    int32_t createdFirst = 0;   // first 32 bits of 'head' created
    int32_t createdSecond = 0;  // last 32 bits of 'head' created
    uint16_t weightClass = 400;
    uint16_t widthClass = 5;
    int32_t fsType = 0;
    int32_t subscriptXSize = 204;
    int32_t subscriptYSize = 204;
    int32_t subscriptXOffset = 0;
    int32_t subscriptYOffset = 286;
    int32_t superscriptXSize = 204;
    int32_t superscriptYSize = 204;
    int32_t superscriptXOffset = 0;
    int32_t superscriptYOffset = 286;
    int32_t strikeoutSize = 102;
    int32_t strikeoutPosition = 512;
    int32_t familyClass = 0;
    int32_t codePageRange1 = 0;
    int32_t codePageRange2 = 0;
    uint8_t panose[10] = {};
    int32_t typoAscender = 1536;
    int32_t typoDescender = -348;
    int32_t typoLineGap = 61;
    uint16_t selection = 0;
    uint16_t ascender = 1740;  // usWinAscent
    uint16_t descender = 819;  // usWinDescent, a positive distance below the baseline
    std::vector<GaspRangeRecord> gaspRanges;
    // Pixel sizes for which device widths are made.
    std::vector<uint8_t> hdmxSizes = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
};

}  // namespace morvane
