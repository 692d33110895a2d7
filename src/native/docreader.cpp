#include "native/docreader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/errors.h"
#include "model/font.h"
#include "native/docrecords.h"
#include "native/lebytes.h"

namespace morvane {

CFontDocReader::CFontDocReader(const std::string& path, int32_t mode) : CRecordInStream(path, mode) {}

CFontDocReader::CFontDocReader(const uint8_t* data, size_t size, int32_t mode) : CRecordInStream(data, size, mode) {}

int32_t CFontDocReader::Read(std::unique_ptr<CFontObject>& font, std::unique_ptr<CFontObject>& second, uint32_t flags)
{
    if (!font) font = std::make_unique<CFontObject>();
    return Read(*font, second, flags);
}

int32_t CFontDocReader::Read(CFontObject& font, std::unique_ptr<CFontObject>& second, uint32_t flags)
{
    try {
        return ReadBody(font, second, flags);
    } catch (const GeomError&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

namespace {

// The glyphs, kerning and guides of a font match its master count.
bool MastersAgree(const CFontObject& font)
{
    const int32_t masters = font.MasterCount();
    if (font.fontGuides && font.fontGuides->MasterCount() != masters) return false;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* glyph = font.GlyphAt(i);
        if (glyph && glyph->MasterCount() != masters) return false;
    }
    return true;
}

void FillMissingThresholds(StemThresholdTable& table, int32_t count, const int32_t* widths, int32_t unitsPerEm)
{
    const int32_t n = std::min(table.Count(), count);
    for (int32_t i = 0; i < n; ++i) table.Get(i).FillMissing(widths[i], unitsPerEm);
}

}  // namespace

int32_t CFontDocReader::ReadBody(CFontObject& font, std::unique_ptr<CFontObject>& second, uint32_t flags)
{
    uint32_t length = 0;
    if (Failed() || !ReadFileHeader() || !FindRecord(DOC_BEGIN, length) || length != 0 ||
        !FindRecord(DOC_BODY_BEGIN, length) || length != 0)
        return 0;
    font.glyphs.Reserve(2049);

    CDocGlyphReader glyphs(font.glyphs, font.MasterCount());
    std::unique_ptr<CDocGlyphReader> secondGlyphs;
    for (;;) {
        int32_t tag;
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return 0;
        if (tag == DOC_END) break;
        if (tag == DOC_BODY_END) {
            // The last record of the document follows the body's end.
            if (!Skip(length) || !ReadRecordHeader(tag, length) || MetEndOfFile() || tag != DOC_END) return 0;
            break;
        }
        // The glyph records take the master count the font has by then.
        glyphs.SetMasters(font.MasterCount());
        bool ok;
        switch (tag) {
            case DOC_ENCODINGS:
                ok = Skip(length) && ReadEncodings(font);
                break;
            case DOC_SECOND_ENCODINGS:
                if (!second) second = std::make_unique<CFontObject>();
                ok = Skip(length) && ReadEncodings(*second);
                break;
            case DOC_FONT_INFO:
                ok = Skip(length) && ReadFontInfo(font);
                break;
            case DOC_MASTER_INFO:
                ok = !(flags & DOC_READ_REFUSE_MULTIPLE_MASTER) && Skip(length) && ReadMasterInfo(font);
                break;
            case DOC_FONT_GUIDES:
                if (!font.fontGuides) font.fontGuides = std::make_unique<CGuideSet>(font.MasterCount());
                ok = ReadFontGuides(*this, length, *font.fontGuides);
                break;
            case DOC_KERNING:
                ok = Skip(length) && ReadKerning(*this, font.glyphs, font.MasterCount());
                break;
            case DOC_OLD_GLYPH:
                ok = Skip(length) && glyphs.ReadOldSection(*this);
                break;
            case DOC_OLD_SECOND_GLYPH:
                if (!second) second = std::make_unique<CFontObject>();
                secondGlyphs = std::make_unique<CDocGlyphReader>(second->glyphs, second->MasterCount());
                ok = Skip(length) && secondGlyphs->ReadOldSection(*this);
                break;
            case DOC_SETTINGS: {
                ok = ReadPayload(length);
                if (ok) {
                    DocSettingsRecord settings;
                    settings.Read(Payload());
                    if (settings.MatchesEnvironment()) settingsValue_ = settings.value;
                }
                break;
            }
            default:
                ok = CDocGlyphReader::Handles(tag) ? glyphs.Read(*this, tag, length) : Skip(length);
                break;
        }
        if (!ok) return 0;
    }
    // A later master count may not leave glyphs of another behind.
    if (!MastersAgree(font) || (second && !MastersAgree(*second))) return 0;

    font.glyphs.DropTrailingEmpty();
    AssignString(font.documentPath, Path().empty() ? nullptr : Path().c_str());
    RemoveDanglingReferences(font.glyphs);

    const CFontInfoData& info = font.fontInfo;
    const MasterParams& master0 = font.masterParams.masters[0];
    FillMissingThresholds(font.ttParams.vStems, info.stemSnapVCount, master0.stemSnapV, info.unitsPerEm);
    FillMissingThresholds(font.ttParams.hStems, info.stemSnapHCount, master0.stemSnapH, info.unitsPerEm);
    return Failed() ? 0 : 1;
}

bool CFontDocReader::ReadEncodings(CFontObject& font)
{
    if (!font.encoding) font.encoding = std::make_unique<CEncodingVector>();
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return false;
        switch (tag) {
            case DOC_ENCODINGS_END:
                return Skip(length);
            case DOC_ENCODING_NAME:
            case DOC_OWN_ENCODING_NAME: {
                // A code, then a name as long as an encoding file allows.
                if (length < 2 || length - 2 > static_cast<uint32_t>(kEncodingMaxGlyphName) || !ReadPayload(length))
                    return false;
                if (tag == DOC_OWN_ENCODING_NAME && !font.ownEncoding)
                    font.ownEncoding = std::make_unique<CEncodingVector>();
                CEncodingVector& vector = tag == DOC_OWN_ENCODING_NAME ? *font.ownEncoding : *font.encoding;
                const uint8_t* p = Payload().Data();
                const uint16_t code = LoadLE16(p);
                if (code < CEncodingVector::kCodes) {
                    char name[kEncodingMaxGlyphName + 1] = {};
                    std::memcpy(name, p + 2, length - 2);
                    vector.SetNameAt(code, name);
                }
                break;
            }
            case DOC_ENCODING_KIND: {
                uint64_t kind;
                if (length != 2 || !ReadValue(length, 2, kind)) return false;
                font.encodingKind = static_cast<int32_t>(kind);
                break;
            }
            default:
                if (!Skip(length)) return false;
                break;
        }
    }
}

bool CFontDocReader::ReadValue(uint32_t length, uint32_t size, uint64_t& value)
{
    if (!ReadPayload(length)) return false;
    value = 0;
    const uint8_t* p = Payload().Data();
    for (uint32_t i = 0; i < std::min(length, size); ++i) value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return true;
}

bool CFontDocReader::ReadField(uint32_t length, void* field, uint32_t size)
{
    if (!ReadPayload(length)) return false;
    std::memset(field, 0, size);
    if (length) std::memcpy(field, Payload().Data(), std::min(length, size));
    return true;
}

bool CFontDocReader::ReadFontInfo(CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    CTrueTypeParams& tt = font.ttParams;
    font.designSpace.masterCount = 1;

    // A string record replaces the field's text.
    auto stringField = [&](int32_t tag) -> OwnedString* {
        switch (tag) {
            case DOC_FONT_NAME: return &info.fontName;
            case DOC_VERSION_TEXT: return &info.versionText;
            case DOC_NOTICE: return &info.notice;
            case DOC_FULL_NAME: return &info.fullName;
            case DOC_FAMILY_NAME: return &info.familyName;
            case DOC_MENU_NAME: return &info.menuName;
            case DOC_WEIGHT_WORD: return &info.weightWord;
            case DOC_WIDTH_WORD: return &info.widthWord;
            case DOC_COPYRIGHT: return &info.copyright;
            case DOC_TRADEMARK: return &info.trademark;
            case DOC_DESIGNER: return &info.designer;
            case DOC_DESIGNER_URL: return &info.designerUrl;
            case DOC_VENDOR_URL: return &info.vendorUrl;
            case DOC_CREATED_BY: return &info.createdBy;
            case DOC_TT_VERSION_RECORD: return &info.ttVersionRecord;
            case DOC_TT_UNIQUE_ID_RECORD: return &info.ttUniqueIdRecord;
            case DOC_STYLE_NAME: return &info.styleName;
            case DOC_METRICS_TEXT: return &info.metricsText;
            default: return nullptr;
        }
    };
    // A count of entries in use of an array of each master's parameters.
    auto countField = [&](int32_t tag, int32_t& most) -> int32_t* {
        switch (tag) {
            case DOC_BLUE_VALUES_COUNT: most = kMaxBlueValues; return &info.blueValuesCount;
            case DOC_OTHER_BLUES_COUNT: most = kMaxOtherBlues; return &info.otherBluesCount;
            case DOC_FAMILY_BLUES_COUNT: most = kMaxFamilyBlues; return &info.familyBluesCount;
            case DOC_FAMILY_OTHER_BLUES_COUNT: most = kMaxFamilyOtherBlues; return &info.familyOtherBluesCount;
            case DOC_STEM_SNAP_H_COUNT: most = kMaxStemSnap; return &info.stemSnapHCount;
            case DOC_STEM_SNAP_V_COUNT: most = kMaxStemSnap; return &info.stemSnapVCount;
            default: return nullptr;
        }
    };

    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return false;
        if (tag == DOC_FONT_INFO_END) {
            font.instanceWeights.Assign(&info.defaultWeights);
            return Skip(length);
        }
        if (OwnedString* field = stringField(tag)) {
            if (!ReadString(*field, length)) return false;
            continue;
        }
        int32_t most = 0;
        if (int32_t* count = countField(tag, most)) {
            uint64_t v;
            if (!ReadValue(length, 4, v) || v > static_cast<uint64_t>(most)) return false;
            *count = static_cast<int32_t>(v);
            continue;
        }
        uint64_t v = 0;
        bool ok = true;
        switch (tag) {
            case DOC_MASTER_COUNT:
                ok = length == 2 && ReadValue(length, 2, v) && v >= 1 && v <= static_cast<uint64_t>(kMaxMasters);
                if (ok) font.designSpace.masterCount = static_cast<int32_t>(v);
                break;
            case DOC_DEFAULT_WEIGHTS:
                info.defaultWeights.count = font.MasterCount();
                ok = ReadPayload(length);
                if (ok && length % 8 == 0 && length <= 8 * kMaxMasters)
                    for (uint32_t i = 0; i < length / 8; ++i)
                        info.defaultWeights.weights[i] = LoadLEF64(Payload().Data() + 8 * i);
                break;
            case DOC_UNIQUE_ID:
                ok = ReadValue(length, 4, v);
                info.uniqueId = static_cast<int32_t>(v);
                break;
            case DOC_FIXED_PITCH:
                ok = ReadValue(length, 4, v);
                info.fixedPitch = static_cast<int32_t>(v);
                break;
            case DOC_ITALIC_ANGLE: {
                uint8_t bytes[8] = {};
                ok = ReadField(length, bytes, 8);
                info.italicAngle = LoadLEF64(bytes);
                break;
            }
            case DOC_UNDERLINE_POSITION:
                ok = ReadValue(length, 2, v);
                info.underlinePosition = static_cast<int16_t>(v);
                break;
            case DOC_UNDERLINE_THICKNESS:
                ok = ReadValue(length, 2, v);
                info.underlineThickness = static_cast<int16_t>(v);
                break;
            case DOC_CHARSET_KIND:
                ok = ReadValue(length, 2, v);
                info.charsetKind = static_cast<uint16_t>(v);
                break;
            case DOC_PANOSE:
                ok = ReadField(length, info.panose, sizeof info.panose);
                break;
            case DOC_VENDOR_CODE:
                ok = ReadField(length, info.vendorCode, sizeof info.vendorCode);
                break;
            case DOC_XUID: {
                uint8_t bytes[4 * kMaxXuid] = {};
                ok = ReadField(length, bytes, sizeof bytes);
                for (int32_t i = 0; i < kMaxXuid; ++i) info.xuid[i] = LoadLEI32(bytes + 4 * i);
                break;
            }
            case DOC_XUID_COUNT:
                ok = ReadValue(length, 2, v) && v <= static_cast<uint64_t>(kMaxXuid);
                info.xuidCount = static_cast<uint16_t>(v);
                break;
            case DOC_CREATION_YEAR:
                ok = ReadValue(length, 2, v);
                info.creationYear = static_cast<uint16_t>(v);
                break;
            case DOC_VERSION_MAJOR:
                ok = ReadValue(length, 2, v);
                info.versionMajor = static_cast<uint16_t>(v);
                break;
            case DOC_VERSION_MINOR:
                ok = ReadValue(length, 2, v);
                info.versionMinor = static_cast<uint16_t>(v);
                break;
            case DOC_UNITS_PER_EM:
                ok = ReadValue(length, 2, v);
                info.unitsPerEm = static_cast<uint16_t>(v);
                break;
            case DOC_STYLE_FLAGS:
                ok = ReadValue(length, 2, v);
                info.styleFlags = static_cast<uint16_t>(v);
                break;
            case DOC_METRICS_VALUE_A:
                ok = ReadValue(length, 4, v);
                info.metricsValueA = static_cast<int32_t>(v);
                break;
            case DOC_METRICS_VALUE_B:
                ok = ReadValue(length, 4, v);
                info.metricsValueB = static_cast<int32_t>(v);
                break;
            case DOC_WINDOWS_FAMILY:
            case DOC_OLD_WINDOWS_FAMILY:
                ok = ReadValue(length, 4, v);
                info.windowsFamily = static_cast<int32_t>(v);
                break;
            case DOC_ASCENDER:
            case DOC_DESCENDER:
            case DOC_CAP_HEIGHT:
            case DOC_X_HEIGHT: {
                ok = length == 2 && ReadValue(length, 2, v);
                MasterParams& m0 = font.masterParams.masters[0];
                int32_t* fields[] = {&m0.ascender, &m0.descender, &m0.capHeight, &m0.xHeight};
                if (ok) *fields[tag - DOC_ASCENDER] = static_cast<int16_t>(v);
                break;
            }
            case DOC_TT_CVT:
            case DOC_TT_PREP:
            case DOC_TT_FPGM: {
                std::vector<uint8_t>& block = tag == DOC_TT_CVT ? tt.cvt : tag == DOC_TT_PREP ? tt.prep : tt.fpgm;
                block.clear();
                ok = ReadPayload(length);
                if (ok) block.assign(Payload().Data(), Payload().Data() + length);
                break;
            }
            case DOC_TT_GASP:
                tt.gaspRanges.clear();
                ok = ReadPayload(length);
                for (uint32_t i = 0; ok && i + 4 <= length; i += 4)
                    tt.gaspRanges.push_back(GaspRange{LoadLE16(Payload().Data() + i), LoadLE16(Payload().Data() + i + 2)});
                break;
            // The blobs keep what they read whole and leave the rest (a
            // blob of a later version may hold what this one does not know).
            case DOC_TT_SETTINGS:
                ok = ReadPayload(length);
                if (ok) tt.ReadSettings(Payload());
                break;
            case DOC_TT_OLD_STEM_TABLES:
                ok = ReadPayload(length);
                if (ok) tt.ReadStemTablesShort(Payload());
                break;
            case DOC_TT_STEM_TABLES:
                ok = ReadPayload(length);
                if (ok) tt.ReadStemTables(Payload());
                break;
            case DOC_TT_LINE_GAP:
                ok = ReadValue(length, 2, v);
                tt.lineGap = static_cast<uint16_t>(v);
                break;
            default:
                ok = Skip(length);
                break;
        }
        if (!ok) return false;
    }
}

bool CFontDocReader::ReadMasterInfo(CFontObject& font)
{
    CDesignSpace& space = font.designSpace;
    int32_t positions = 0;  // 1505 records read
    int32_t params = 0;     // 1536 records read
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return false;
        const int32_t masters = font.MasterCount();
        switch (tag) {
            case DOC_MASTER_INFO_END:
                return Skip(length);
            case DOC_AXIS_COUNT: {
                uint64_t count;
                if (length != 2 || !ReadValue(length, 2, count) || count > static_cast<uint64_t>(kMaxAxes)) return false;
                std::unique_ptr<CDesignAxis> axes[kMaxAxes];
                for (uint64_t a = 0; a < count; ++a) {
                    // Each axis name follows at once, and must fit its field.
                    if (!ReadRecordHeader(tag, length) || MetEndOfFile() || tag != DOC_AXIS_NAME ||
                        length >= sizeof(CDesignAxis::name) || !ReadPayload(length))
                        return false;
                    char name[sizeof(CDesignAxis::name)] = {};
                    std::memcpy(name, Payload().Data(), length);
                    axes[a] = std::make_unique<CDesignAxis>(name);
                }
                for (int32_t a = 0; a < kMaxAxes; ++a) space.axes[a] = std::move(axes[a]);
                space.axisCount = static_cast<int32_t>(count);
                break;
            }
            case DOC_MAP_POINT_COUNTS: {
                if (length != 4 * kMaxAxes || !ReadPayload(length)) return false;
                int32_t counts[kMaxAxes];
                for (int32_t a = 0; a < kMaxAxes; ++a) {
                    counts[a] = LoadLEI32(Payload().Data() + 4 * a);
                    if (counts[a] < 0 || counts[a] > kMaxMapPoints) return false;
                }
                std::copy(counts, counts + kMaxAxes, space.mapPointCounts);
                break;
            }
            case DOC_DESIGN_MAPS: {
                if (length != 16 * kMaxAxes * kMaxMapPoints || !ReadPayload(length)) return false;
                const uint8_t* p = Payload().Data();
                for (auto& axis : space.designMaps)
                    for (DesignMapPoint& point : axis) {
                        point.design = LoadLEF64(p);
                        point.normalized = LoadLEF64(p + 8);
                        p += 16;
                    }
                break;
            }
            case DOC_MASTER_LABEL: {
                // The label of the master whose position comes next.
                if (positions >= masters || length >= sizeof(MasterPosition::label) || !ReadPayload(length))
                    return false;
                char* label = space.masters[positions].label;
                std::memset(label, 0, sizeof(MasterPosition::label));
                std::memcpy(label, Payload().Data(), length);
                break;
            }
            case DOC_MASTER_POSITION: {
                if (positions >= masters || length != 4 + 8 * kMaxAxes || !ReadPayload(length)) return false;
                MasterPosition& position = space.masters[positions++];
                position.number = LoadLEI32(Payload().Data());
                for (int32_t a = 0; a < kMaxAxes; ++a) position.coordinates[a] = LoadLEF64(Payload().Data() + 4 + 8 * a);
                break;
            }
            case DOC_INSTANCES: {
                const uint32_t each = 8 * kMaxAxes;
                if (length % each != 0 || length / each > static_cast<uint32_t>(kMaxPredefinedInstances) ||
                    !ReadPayload(length))
                    return false;
                font.predefinedInstanceCount = static_cast<int32_t>(length / each);
                for (int32_t i = 0; i < font.predefinedInstanceCount; ++i)
                    for (int32_t a = 0; a < kMaxAxes; ++a)
                        font.predefinedInstances[i][a] = LoadLEF64(Payload().Data() + i * each + 8 * a);
                break;
            }
            case DOC_MASTER_PARAMS:
                if (params >= masters || length != static_cast<uint32_t>(MasterParams::kStoredSize) ||
                    !ReadPayload(length) || !font.masterParams.masters[params].Load(Payload().Data(), MasterParams::kStoredSize))
                    return false;
                ++params;
                break;
            default:
                if (!Skip(length)) return false;
                break;
        }
    }
}

}  // namespace morvane
