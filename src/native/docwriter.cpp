#include "native/docwriter.h"

#include <cstring>
#include <new>

#include "model/errors.h"
#include "model/font.h"
#include "native/docrecords.h"
#include "native/lebytes.h"

namespace morvane {

namespace {

bool WriteEncodingNames(CRecordOutStream& out, int32_t tag, const CEncodingVector& vector)
{
    LeBytes payload;
    for (int32_t code = 0; code < CEncodingVector::kCodes; ++code) {
        const char* name = vector.NameAt(code);
        if (!name) continue;
        payload.Clear();
        payload.I16(code).Block(name, std::strlen(name));
        if (!out.WriteRecord(tag, payload.Data(), payload.Size())) return false;
    }
    return true;
}

bool WriteRaw(CRecordOutStream& out, int32_t tag, const LeBytes& payload)
{
    return out.WriteRecord(tag, payload.Data(), payload.Size());
}

bool WriteMarker(CRecordOutStream& out, int32_t tag) { return out.WriteRecord(tag, nullptr, 0); }

bool NamesFit(const CEncodingVector* vector)
{
    for (int32_t code = 0; vector && code < CEncodingVector::kCodes; ++code) {
        const char* name = vector->NameAt(code);
        if (name && std::strlen(name) > static_cast<size_t>(kEncodingMaxGlyphName)) return false;
    }
    return true;
}

// False for a font holding values that no document can carry (the reader
// refuses them), so that a save never leaves a document that cannot be
// opened again.
bool Storable(const CFontObject& font)
{
    const CDesignSpace& space = font.designSpace;
    const CFontInfoData& info = font.fontInfo;
    if (space.masterCount < 1 || space.masterCount > kMaxMasters || space.axisCount < 0 ||
        space.axisCount > kMaxAxes || font.predefinedInstanceCount < 0 ||
        font.predefinedInstanceCount > kMaxPredefinedInstances || info.xuidCount > kMaxXuid)
        return false;
    for (int32_t a = 0; a < kMaxAxes; ++a) {
        if (space.mapPointCounts[a] < 0 || space.mapPointCounts[a] > kMaxMapPoints) return false;
        if (a < space.axisCount && space.axes[a] && !std::memchr(space.axes[a]->name, 0, sizeof space.axes[a]->name))
            return false;
    }
    for (int32_t m = 0; m < space.masterCount; ++m)
        if (!std::memchr(space.masters[m].label, 0, sizeof space.masters[m].label)) return false;
    const std::pair<int32_t, int32_t> counts[] = {
        {info.blueValuesCount, kMaxBlueValues}, {info.otherBluesCount, kMaxOtherBlues},
        {info.familyBluesCount, kMaxFamilyBlues}, {info.familyOtherBluesCount, kMaxFamilyOtherBlues},
        {info.stemSnapHCount, kMaxStemSnap},      {info.stemSnapVCount, kMaxStemSnap}};
    for (auto [count, most] : counts)
        if (count < 0 || count > most) return false;
    return NamesFit(font.encoding.get()) && NamesFit(font.ownEncoding.get());
}

}  // namespace

CFontDocWriter::CFontDocWriter(const std::string& path, int32_t mode) : CRecordOutStream(path, mode) {}

CFontDocWriter::CFontDocWriter(std::vector<uint8_t>* sink, int32_t mode) : CRecordOutStream(sink, mode) {}

int32_t CFontDocWriter::Write(CFontObject& font, const CFontObject* /*second*/)
{
    if (Failed() || !Storable(font)) return 0;
    try {
        bool ok = WriteFileHeader() && WriteMarker(*this, DOC_BEGIN) && WriteMarker(*this, DOC_BODY_BEGIN);
        if (ok && (flags & DOC_WRITE_ENCODINGS)) ok = WriteEncodings(font);
        ok = ok && WriteFontInfo(font) && WriteMasterInfo(font);
        if (ok && font.fontGuides) ok = WriteFontGuides(*this, *font.fontGuides);
        ok = ok && WriteGlyphs(font);
        if (ok && (flags & DOC_WRITE_KERNING)) ok = WriteKerning(font);
        if (ok) {
            Blob().Rewind();
            DocSettingsRecord::FromEnvironment(settingsValue).Write(Blob());
            ok = WriteBlobRecord(DOC_SETTINGS);
        }
        ok = ok && WriteMarker(*this, DOC_BODY_END) && WriteMarker(*this, DOC_END) && Commit();
        if (!ok) return 0;
    } catch (const GeomError&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!Path().empty()) AssignString(font.documentPath, Path().c_str());
    return 1;
}

bool CFontDocWriter::WriteEncodings(const CFontObject& font)
{
    if (!WriteMarker(*this, DOC_ENCODINGS)) return false;
    if (font.ownEncoding && !WriteEncodingNames(*this, DOC_OWN_ENCODING_NAME, *font.ownEncoding)) return false;
    if (font.encoding && !WriteEncodingNames(*this, DOC_ENCODING_NAME, *font.encoding)) return false;
    return WriteShortRecord(DOC_ENCODING_KIND, font.encodingKind) && WriteMarker(*this, DOC_ENCODINGS_END);
}

bool CFontDocWriter::WriteFontInfo(const CFontObject& font)
{
    const CFontInfoData& info = font.fontInfo;
    const CTrueTypeParams& tt = font.ttParams;
    const int32_t masters = font.MasterCount();
    if (!WriteMarker(*this, DOC_FONT_INFO) || !WriteStringRecord(DOC_FONT_NAME, info.fontName.Get())) return false;

    if (flags & DOC_WRITE_FONT_DETAILS) {
        LeBytes weights, xuid;
        for (int32_t i = 0; i < masters; ++i) weights.F64(info.defaultWeights.weights[i]);
        for (int32_t v : info.xuid) xuid.I32(v);
        const bool ok =
            WriteShortRecord(DOC_MASTER_COUNT, masters) && WriteRaw(*this, DOC_DEFAULT_WEIGHTS, weights) &&
            WriteRaw(*this, DOC_UNIQUE_ID, LeBytes().I32(info.uniqueId)) &&
            WriteStringRecord(DOC_VERSION_TEXT, info.versionText.Get()) &&
            WriteStringRecord(DOC_NOTICE, info.notice.Get()) && WriteStringRecord(DOC_FULL_NAME, info.fullName.Get()) &&
            WriteStringRecord(DOC_FAMILY_NAME, info.familyName.Get()) &&
            WriteStringRecord(DOC_MENU_NAME, info.menuName.Get()) &&
            WriteStringRecord(DOC_WEIGHT_WORD, info.weightWord.Get()) &&
            WriteStringRecord(DOC_WIDTH_WORD, info.widthWord.Get()) &&
            WriteStringRecord(DOC_COPYRIGHT, info.copyright.Get()) &&
            WriteStringRecord(DOC_TRADEMARK, info.trademark.Get()) &&
            WriteStringRecord(DOC_DESIGNER, info.designer.Get()) &&
            WriteStringRecord(DOC_DESIGNER_URL, info.designerUrl.Get()) &&
            WriteStringRecord(DOC_VENDOR_URL, info.vendorUrl.Get()) &&
            WriteStringRecord(DOC_CREATED_BY, info.createdBy.Get()) &&
            WriteShortRecord(DOC_FIXED_PITCH, info.fixedPitch) &&
            WriteRaw(*this, DOC_ITALIC_ANGLE, LeBytes().F64(info.italicAngle)) &&
            WriteShortRecord(DOC_UNDERLINE_POSITION, info.underlinePosition) &&
            WriteShortRecord(DOC_UNDERLINE_THICKNESS, info.underlineThickness) &&
            WriteShortRecord(DOC_CHARSET_KIND, info.charsetKind) &&
            WriteRecord(DOC_PANOSE, info.panose, sizeof info.panose) &&
            WriteStringRecord(DOC_TT_VERSION_RECORD, info.ttVersionRecord.Get()) &&
            WriteStringRecord(DOC_TT_UNIQUE_ID_RECORD, info.ttUniqueIdRecord.Get()) &&
            WriteStringRecord(DOC_STYLE_NAME, info.styleName.Get()) &&
            WriteRecord(DOC_VENDOR_CODE, info.vendorCode, sizeof info.vendorCode) &&
            WriteRaw(*this, DOC_XUID, xuid) && WriteShortRecord(DOC_XUID_COUNT, info.xuidCount) &&
            WriteShortRecord(DOC_CREATION_YEAR, info.creationYear) &&
            WriteShortRecord(DOC_VERSION_MAJOR, info.versionMajor) &&
            WriteShortRecord(DOC_VERSION_MINOR, info.versionMinor) &&
            WriteShortRecord(DOC_UNITS_PER_EM, info.unitsPerEm);
        if (!ok) return false;
    }

    // The StemSnapV count goes out twice, as it always has.
    bool ok = WriteShortRecord(DOC_BLUE_VALUES_COUNT, info.blueValuesCount) &&
              WriteShortRecord(DOC_OTHER_BLUES_COUNT, info.otherBluesCount) &&
              WriteShortRecord(DOC_FAMILY_BLUES_COUNT, info.familyBluesCount) &&
              WriteShortRecord(DOC_FAMILY_OTHER_BLUES_COUNT, info.familyOtherBluesCount) &&
              WriteShortRecord(DOC_STEM_SNAP_H_COUNT, info.stemSnapHCount) &&
              WriteShortRecord(DOC_STEM_SNAP_V_COUNT, info.stemSnapVCount) &&
              WriteShortRecord(DOC_STEM_SNAP_V_COUNT, info.stemSnapVCount) &&
              WriteShortRecord(DOC_STYLE_FLAGS, info.styleFlags);
    if (ok && info.metricsValueA >= 0) ok = WriteShortRecord(DOC_METRICS_VALUE_A, info.metricsValueA);
    if (ok && info.metricsValueB >= 0) ok = WriteShortRecord(DOC_METRICS_VALUE_B, info.metricsValueB);
    ok = ok && WriteShortRecord(DOC_WINDOWS_FAMILY, info.windowsFamily);
    // Written even when cleared (as an empty record): a reader that finds no
    // record keeps the default text, so a cleared text would come back.
    if (ok) ok = WriteStringRecord(DOC_METRICS_TEXT, info.metricsText.Get());
    const std::pair<int32_t, const std::vector<uint8_t>*> blocks[] = {
        {DOC_TT_CVT, &tt.cvt}, {DOC_TT_PREP, &tt.prep}, {DOC_TT_FPGM, &tt.fpgm}};
    for (const auto& [tag, block] : blocks)
        if (ok && !block->empty()) ok = WriteRecord(tag, block->data(), static_cast<uint32_t>(block->size()));
    if (ok && !tt.gaspRanges.empty()) {
        LeBytes gasp;
        for (const GaspRange& r : tt.gaspRanges) gasp.I16(r.maxPpem).I16(r.behaviour);
        ok = WriteRaw(*this, DOC_TT_GASP, gasp);
    }
    if (!ok) return false;
    Blob().Rewind();
    tt.WriteSettings(Blob());
    if (!WriteBlobRecord(DOC_TT_SETTINGS) || !WriteShortRecord(DOC_TT_LINE_GAP, tt.lineGap)) return false;
    tt.WriteStemTables(Blob());
    return WriteBlobRecord(DOC_TT_STEM_TABLES) && WriteMarker(*this, DOC_FONT_INFO_END);
}

bool CFontDocWriter::WriteMasterInfo(const CFontObject& font)
{
    const CDesignSpace& space = font.designSpace;
    if (!WriteMarker(*this, DOC_MASTER_INFO) || !WriteShortRecord(DOC_AXIS_COUNT, space.axisCount)) return false;
    for (int32_t a = 0; a < space.axisCount && a < kMaxAxes; ++a)
        if (!WriteStringRecord(DOC_AXIS_NAME, space.axes[a] ? space.axes[a]->name : nullptr)) return false;
    LeBytes counts, maps;
    for (int32_t a = 0; a < kMaxAxes; ++a) {
        counts.I32(space.mapPointCounts[a]);
        for (const DesignMapPoint& p : space.designMaps[a]) maps.F64(p.design).F64(p.normalized);
    }
    if (!WriteRaw(*this, DOC_MAP_POINT_COUNTS, counts) || !WriteRaw(*this, DOC_DESIGN_MAPS, maps)) return false;
    const int32_t masters = font.MasterCount();
    for (int32_t m = 0; m < masters; ++m) {
        const MasterPosition& position = space.masters[m];
        char label[sizeof position.label + 1] = {};
        std::memcpy(label, position.label, sizeof position.label);
        LeBytes record;
        record.I32(position.number);
        for (double c : position.coordinates) record.F64(c);
        if (!WriteStringRecord(DOC_MASTER_LABEL, label) || !WriteRaw(*this, DOC_MASTER_POSITION, record)) return false;
    }
    LeBytes instances;
    for (int32_t i = 0; i < font.predefinedInstanceCount && i < kMaxPredefinedInstances; ++i)
        for (double c : font.predefinedInstances[i]) instances.F64(c);
    if (!WriteRaw(*this, DOC_INSTANCES, instances)) return false;
    for (int32_t m = 0; m < masters; ++m) {
        uint8_t block[MasterParams::kStoredSize];
        font.masterParams.masters[m].Store(block);
        if (!WriteRecord(DOC_MASTER_PARAMS, block, sizeof block)) return false;
    }
    return WriteMarker(*this, DOC_MASTER_INFO_END);
}

bool CFontDocWriter::WriteGlyphs(const CFontObject& font)
{
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* glyph = font.GlyphAt(i);
        // The reader refuses a glyph whose master count is not the font's.
        if (glyph && glyph->MasterCount() != font.MasterCount()) return false;
        if (!WriteGlyphEntry(*this, glyph)) return false;
    }
    return true;
}

bool CFontDocWriter::WriteKerning(const CFontObject& font)
{
    return morvane::WriteKerning(*this, font.glyphs.List(), font.MasterCount());
}

}  // namespace morvane
