#pragma once
// The records of the font-information section (257 ... 513), described once:
// VisitFontInfoRecords lists every record with its tag, the field it
// carries and how it is stored, in the order the writer puts them out. The
// writer visits the list to write the records; the reader visits it for each
// record it meets and takes the entry of that tag (the first, when a tag is
// listed twice). A field added here is both written and read.

#include <cstdint>
#include <vector>

#include "model/font.h"
#include "native/docrecords.h"

namespace morvane {

// When a record is written.
enum class InfoWhen {
    Always,
    Details,      // only with DOC_WRITE_FONT_DETAILS
    NonNegative,  // only when the value is not negative
    NonEmpty,     // only when the block holds bytes
    Never,        // read only: documents of other writers carry it
};

// How a number is stored: written in `written` bytes (2 or 4); read from the
// payload's first `read` bytes (2 or 4, fewer when the payload is shorter),
// zero-extended, then taken as a signed or unsigned value of that width
// according to the field's type. `exact` refuses any other payload length;
// a value outside least..most refuses the record.
struct InfoNumber {
    uint32_t written = 2;
    uint32_t read = 2;
    bool exact = false;
    int64_t least = INT64_MIN;
    int64_t most = INT64_MAX;
};

constexpr InfoNumber kInfoShort{};
constexpr InfoNumber kInfoShortReadWide{2, 4};
constexpr InfoNumber kInfoLong{4, 4};
constexpr InfoNumber Counted(int64_t most, uint32_t read = 4) { return InfoNumber{2, read, false, 0, most}; }

template <typename V, typename Font>
void VisitFontInfoRecords(V& v, Font& font)
{
    auto& info = font.fontInfo;
    auto& tt = font.ttParams;
    auto& m0 = font.masterParams.masters[0];
    const auto details = InfoWhen::Details;

    v.Text(DOC_FONT_NAME, info.fontName, InfoWhen::Always);
    v.Number(DOC_MASTER_COUNT, font.designSpace.masterCount, InfoNumber{2, 2, true, 1, kMaxMasters}, details);
    v.Weights(DOC_DEFAULT_WEIGHTS, info.defaultWeights, font.MasterCount(), details);
    v.Number(DOC_UNIQUE_ID, info.uniqueId, kInfoLong, details);
    v.Text(DOC_VERSION_TEXT, info.versionText, details);
    v.Text(DOC_NOTICE, info.notice, details);
    v.Text(DOC_FULL_NAME, info.fullName, details);
    v.Text(DOC_FAMILY_NAME, info.familyName, details);
    v.Text(DOC_MENU_NAME, info.menuName, details);
    v.Text(DOC_WEIGHT_WORD, info.weightWord, details);
    v.Text(DOC_WIDTH_WORD, info.widthWord, details);
    v.Text(DOC_COPYRIGHT, info.copyright, details);
    v.Text(DOC_TRADEMARK, info.trademark, details);
    v.Text(DOC_DESIGNER, info.designer, details);
    v.Text(DOC_DESIGNER_URL, info.designerUrl, details);
    v.Text(DOC_VENDOR_URL, info.vendorUrl, details);
    v.Text(DOC_CREATED_BY, info.createdBy, details);
    v.Number(DOC_FIXED_PITCH, info.fixedPitch, kInfoShortReadWide, details);
    v.Doubles(DOC_ITALIC_ANGLE, &info.italicAngle, 1, details);
    v.Number(DOC_UNDERLINE_POSITION, info.underlinePosition, kInfoShort, details);
    v.Number(DOC_UNDERLINE_THICKNESS, info.underlineThickness, kInfoShort, details);
    v.Number(DOC_CHARSET_KIND, info.charsetKind, kInfoShort, details);
    v.Bytes(DOC_PANOSE, info.panose, sizeof info.panose, details);
    v.Text(DOC_TT_VERSION_RECORD, info.ttVersionRecord, details);
    v.Text(DOC_TT_UNIQUE_ID_RECORD, info.ttUniqueIdRecord, details);
    v.Text(DOC_STYLE_NAME, info.styleName, details);
    v.Bytes(DOC_VENDOR_CODE, info.vendorCode, sizeof info.vendorCode, details);
    v.Longs(DOC_XUID, info.xuid, kMaxXuid, details);
    v.Number(DOC_XUID_COUNT, info.xuidCount, Counted(kMaxXuid, 2), details);
    v.Number(DOC_CREATION_YEAR, info.creationYear, kInfoShort, details);
    v.Number(DOC_VERSION_MAJOR, info.versionMajor, kInfoShort, details);
    v.Number(DOC_VERSION_MINOR, info.versionMinor, kInfoShort, details);
    v.Number(DOC_UNITS_PER_EM, info.unitsPerEm, kInfoShort, details);

    v.Number(DOC_BLUE_VALUES_COUNT, info.blueValuesCount, Counted(kMaxBlueValues), InfoWhen::Always);
    v.Number(DOC_OTHER_BLUES_COUNT, info.otherBluesCount, Counted(kMaxOtherBlues), InfoWhen::Always);
    v.Number(DOC_FAMILY_BLUES_COUNT, info.familyBluesCount, Counted(kMaxFamilyBlues), InfoWhen::Always);
    v.Number(DOC_FAMILY_OTHER_BLUES_COUNT, info.familyOtherBluesCount, Counted(kMaxFamilyOtherBlues),
             InfoWhen::Always);
    v.Number(DOC_STEM_SNAP_H_COUNT, info.stemSnapHCount, Counted(kMaxStemSnap), InfoWhen::Always);
    // Documents carry the StemSnapV count twice; readers of the format may
    // take either record.
    v.Number(DOC_STEM_SNAP_V_COUNT, info.stemSnapVCount, Counted(kMaxStemSnap), InfoWhen::Always);
    v.Number(DOC_STEM_SNAP_V_COUNT, info.stemSnapVCount, Counted(kMaxStemSnap), InfoWhen::Always);
    v.Number(DOC_STYLE_FLAGS, info.styleFlags, kInfoShort, InfoWhen::Always);
    v.Number(DOC_METRICS_VALUE_A, info.metricsValueA, kInfoShortReadWide, InfoWhen::NonNegative);
    v.Number(DOC_METRICS_VALUE_B, info.metricsValueB, kInfoShortReadWide, InfoWhen::NonNegative);
    v.Number(DOC_WINDOWS_FAMILY, info.windowsFamily, kInfoShortReadWide, InfoWhen::Always);
    v.Number(DOC_OLD_WINDOWS_FAMILY, info.windowsFamily, kInfoShortReadWide, InfoWhen::Never);
    // Written even when cleared (as an empty record): a reader that finds no
    // record keeps the default text, so a cleared text would come back.
    v.Text(DOC_METRICS_TEXT, info.metricsText, InfoWhen::Always);
    v.Block(DOC_TT_CVT, tt.cvt, InfoWhen::NonEmpty);
    v.Block(DOC_TT_PREP, tt.prep, InfoWhen::NonEmpty);
    v.Block(DOC_TT_FPGM, tt.fpgm, InfoWhen::NonEmpty);
    v.Gasp(DOC_TT_GASP, tt.gaspRanges, InfoWhen::NonEmpty);
    // The blobs keep what they read whole and leave the rest (a blob of a
    // later version may hold what this one does not know).
    v.Blob(DOC_TT_SETTINGS, tt, &CTrueTypeParams::WriteSettings, &CTrueTypeParams::ReadSettings, InfoWhen::Always);
    v.Number(DOC_TT_LINE_GAP, tt.lineGap, kInfoShort, InfoWhen::Always);
    v.Blob(DOC_TT_STEM_TABLES, tt, &CTrueTypeParams::WriteStemTables, &CTrueTypeParams::ReadStemTables,
           InfoWhen::Always);
    v.Blob(DOC_TT_OLD_STEM_TABLES, tt, nullptr, &CTrueTypeParams::ReadStemTablesShort, InfoWhen::Never);

    // Master 0's vertical metrics, in documents of other writers.
    const InfoNumber exactShort{2, 2, true};
    v.Number(DOC_ASCENDER, m0.ascender, exactShort, InfoWhen::Never);
    v.Number(DOC_DESCENDER, m0.descender, exactShort, InfoWhen::Never);
    v.Number(DOC_CAP_HEIGHT, m0.capHeight, exactShort, InfoWhen::Never);
    v.Number(DOC_X_HEIGHT, m0.xHeight, exactShort, InfoWhen::Never);
}

}  // namespace morvane
