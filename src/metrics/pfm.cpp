// Printer Font Metrics files: ReadPfm and WritePfm. A PFM file is a packed little-endian header (117
// bytes), its extension (30), the extended text metrics (52), then names,
// the width table and the kerning pairs, found through offsets from the
// start of the file. Every record is one field list read and written field
// by field; every offset read from a file is checked against its size.

#include "metrics/pfm.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/bytecursor.h"
#include "base/safesave.h"
#include "metrics/helpers.h"
#include "model/font.h"
#include "model/fontutil.h"
#include "model/metricsinfo.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Header, extension and extended metrics add up to 117 + 30 + 52 = 199 bytes, which is where the
// writer puts the device name. Its 11 bytes then lead to the face name at 210. A change to any of
// these sizes moves both offsets below.
constexpr size_t kHeaderSize = 117;
constexpr size_t kExtensionSize = 30;
constexpr size_t kExtMetricsSize = 52;
constexpr size_t kCopyrightSize = 60;
// NameAt stops after this many characters even if no zero byte has been met.
constexpr size_t kMaxPfmName = 254;
constexpr uint32_t kDeviceOffset = 199;
constexpr uint32_t kFaceOffset = 199 + 11;
// Bit of the flags argument of PfmBytes; it overrides the character set of the font information.
constexpr int32_t kForceStandard = 0x1000;

// The defaults are the values written for the fields PfmBytes does not set. The struct has padding
// in memory, so it must go through VisitFields and never be copied to or from a file as a block.
struct PfmHeader {
    uint16_t version = 0x0100;
    uint32_t size = 0;
    char copyright[kCopyrightSize] = {};
    uint16_t type = 0x81;
    uint16_t points = 10;
    uint16_t vertRes = 300;
    uint16_t horizRes = 300;
    uint16_t ascent = 0;
    uint16_t internalLeading = 0;
    uint16_t externalLeading = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint16_t weight = 400;
    uint8_t charSet = 0;
    uint16_t pixWidth = 0;
    uint16_t pixHeight = 0;
    uint8_t pitchAndFamily = 0;
    uint16_t avgWidth = 0;
    uint16_t maxWidth = 0;
    uint8_t firstChar = 0;
    uint8_t lastChar = 0;
    uint8_t defaultChar = 0;
    uint8_t breakChar = 0;
    uint16_t widthBytes = 0;
    uint32_t device = kDeviceOffset;
    uint32_t face = kFaceOffset;
    uint32_t bitsPointer = 0;
    uint32_t bitsOffset = 0;
};

// V is a FieldReader or a FieldWriter, so one list serves both directions and they cannot drift
// apart. The order and width of the calls are the file layout and must add up to kHeaderSize.
template <typename V, typename H>
void VisitFields(V& v, H& h)
{
    v.U16(h.version);
    v.U32(h.size);
    v.Bytes(h.copyright, kCopyrightSize);
    v.U16(h.type);
    v.U16(h.points);
    v.U16(h.vertRes);
    v.U16(h.horizRes);
    v.U16(h.ascent);
    v.U16(h.internalLeading);
    v.U16(h.externalLeading);
    v.U8(h.italic);
    v.U8(h.underline);
    v.U8(h.strikeOut);
    v.U16(h.weight);
    v.U8(h.charSet);
    v.U16(h.pixWidth);
    v.U16(h.pixHeight);
    v.U8(h.pitchAndFamily);
    v.U16(h.avgWidth);
    v.U16(h.maxWidth);
    v.U8(h.firstChar);
    v.U8(h.lastChar);
    v.U8(h.defaultChar);
    v.U8(h.breakChar);
    v.U16(h.widthBytes);
    v.U32(h.device);
    v.U32(h.face);
    v.U32(h.bitsPointer);
    v.U32(h.bitsOffset);
}

// Offsets count from the start of the file. The reader takes a zero extMetricsOffset,
// pairKernTable or driverInfo as absent, while extentTable is followed as it stands in a type 0x81
// file.
struct PfmExtension {
    uint16_t sizeFields = kExtensionSize;
    uint32_t extMetricsOffset = 0;
    uint32_t extentTable = 0;
    uint32_t originTable = 0;
    uint32_t pairKernTable = 0;
    uint32_t trackKernTable = 0;
    uint32_t driverInfo = 0;
    uint32_t reserved = 0;
};

template <typename V>
void VisitFields(V& v, PfmExtension& x)
{
    v.U16(x.sizeFields);
    v.U32(x.extMetricsOffset);
    v.U32(x.extentTable);
    v.U32(x.originTable);
    v.U32(x.pairKernTable);
    v.U32(x.trackKernTable);
    v.U32(x.driverInfo);
    v.U32(x.reserved);
}

// The extended text metrics, 26 signed 16-bit values in file order.
enum Etm : int {
    etmSize,
    etmPointSize,
    etmOrientation,
    etmMasterHeight,
    etmMinScale,
    etmMaxScale,
    etmMasterUnits,
    etmCapHeight,
    etmXHeight,
    etmLowerCaseAscent,
    etmLowerCaseDescent,
    etmSlant,
    etmSuperScript,
    etmSubScript,
    etmSuperScriptSize,
    etmSubScriptSize,
    etmUnderlineOffset,
    etmUnderlineWidth,
    etmDoubleUpperUnderlineOffset,
    etmDoubleLowerUnderlineOffset,
    etmDoubleUpperUnderlineWidth,
    etmDoubleLowerUnderlineWidth,
    etmStrikeOutOffset,
    etmStrikeOutWidth,
    etmKernPairs,
    etmKernTracks,
    // Comes out as 26, and 26 values of two bytes make the 52 of kExtMetricsSize. An entry added
    // or moved above shifts every later value in the file.
    etmCount
};

struct PfmExtMetrics {
    int16_t v[etmCount] = {};
};

template <typename V>
void VisitFields(V& v, PfmExtMetrics& m)
{
    for (int16_t& x : m.v) v.I16(x);
}

// Indexed by charsetKind. PfmBytes looks the header byte up here and CharsetKindOf searches it the
// other way, so both directions follow from this one table.
constexpr uint8_t kCharSetOfKind[6] = {0, 2, 0x80, 0xFF, 200, 0xB4};

// The search starts at 1 because kind 0 doubles as the answer for an unknown byte: 0x80 gives 2,
// while a byte that is not in the table gives 0.
uint16_t CharsetKindOf(uint8_t charSet)
{
    for (uint16_t k = 1; k < 6; ++k)
        if (kCharSetOfKind[k] == charSet) return k;
    return 0;
}

// Keeps the low 16 bits, so a negative value is stored in two's complement: -1 becomes 65535. The
// reader gets the sign back by casting to int16_t.
uint16_t U16Of(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v)); }

// Placeholder names (".0065") stand for codes without a name.
bool IsPlaceholderName(const char* name)
{
    // A lone "." is no placeholder, and neither is ".notdef": at least one character must follow
    // the dot and all of them must be digits.
    if (!name || name[0] != '.' || !name[1]) return false;
    for (const char* p = name + 1; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// Thrown inside ReadPfmBytes and its helpers and turned into an IoStatus by the catch at its end,
// so it does not leave the function. The offset is the file position the message refers to.
struct PfmFailure {
    IoOutcome outcome;
    int code;
    std::string reason;
    int64_t offset;
};

// A zero-terminated name of at most 254 characters at offset (0: none); a
// name that runs to the end of the file ends there.
std::string NameAt(std::span<const uint8_t> bytes, uint32_t offset, const char* what)
{
    if (offset == 0) return {};
    // An offset equal to the file size fails too, as not even a terminating zero could be read
    // there.
    if (offset >= bytes.size())
        throw PfmFailure{IoOutcome::Truncated, 4, std::string("the ") + what + " lies beyond the end of the file",
                         offset};
    std::string s;
    for (size_t i = offset; i < bytes.size() && bytes[i] != 0 && s.size() < kMaxPfmName; ++i)
        s.push_back(static_cast<char>(bytes[i]));
    return s;
}

}  // namespace

// --- Reading -----------------------------------------------------------------------------

IoStatus ReadPfmBytes(CMetricsInfo& info, std::span<const uint8_t> bytes)
{
    // Cleared before the first check, so after a failure the snapshot claims no carried values.
    // This is the only change a failed read makes to it directly.
    info.carried = 0;
    try {
        LeCursor c(bytes);
        FieldReader<ByteOrder::Little> r(c);
        PfmHeader h;
        VisitFields(r, h);
        if (!c.Ok()) throw PfmFailure{IoOutcome::Truncated, 4, "the file is shorter than the 117-byte PFM header", 0};
        if (h.lastChar < h.firstChar)
            throw PfmFailure{IoOutcome::BadValue, -2, "the last character code lies below the first", 95};
        // Both codes are bytes and last is not below first, so n runs from 1 to 256 and fits the
        // widths array. Codes 32 to 255 give 224.
        const size_t n = static_cast<size_t>(h.lastChar - h.firstChar + 1);

        PfmExtension x;
        bool haveExtension = false;
        std::array<uint16_t, 256> widths{};
        // Takes the n widths from an absolute file offset. The values count only once the check
        // after the loop has passed.
        auto readWidths = [&](size_t at) {
            LeCursor w = c.Sub(at, 2 * n);
            for (size_t i = 0; i < n; ++i) widths[i] = w.U16();
            if (!w.Ok())
                throw PfmFailure{IoOutcome::Truncated, 4, "the width table lies beyond the end of the file",
                                 static_cast<int64_t>(at)};
        };
        auto readExtension = [&](size_t at) {
            LeCursor e = c.Sub(at, kExtensionSize);
            FieldReader<ByteOrder::Little> er(e);
            VisitFields(er, x);
            if (!e.Ok())
                throw PfmFailure{IoOutcome::Truncated, 4, "the header extension lies beyond the end of the file",
                                 static_cast<int64_t>(at)};
            haveExtension = true;
        };
        // Type 0x81 stores the width table through an offset, so the extension has to be read
        // first to find it. Type 0x80 has the widths right behind the header, followed by one more
        // 16-bit word and then the extension: with n = 224 that is 117 + 448 + 2 = 567. For any
        // other type the widths stay zero and no extension is used.
        if (h.type == 0x81) {
            readExtension(kHeaderSize);
            readWidths(x.extentTable);
        } else if (h.type == 0x80) {
            readWidths(kHeaderSize);
            readExtension(kHeaderSize + 2 * n + 2);
        }

        PfmExtMetrics etm;
        bool haveEtm = false;
        if (haveExtension && x.extMetricsOffset != 0) {
            LeCursor m = c.Sub(x.extMetricsOffset, kExtMetricsSize);
            FieldReader<ByteOrder::Little> mr(m);
            VisitFields(mr, etm);
            if (!m.Ok())
                throw PfmFailure{IoOutcome::Truncated, 4, "the extended metrics lie beyond the end of the file",
                                 x.extMetricsOffset};
            haveEtm = true;
        }

        // Both names are fetched before the snapshot is touched, because a bad offset throws.
        const std::string face = NameAt(bytes, h.face, "face name");
        const std::string postScript = NameAt(bytes, haveExtension ? x.driverInfo : 0, "PostScript name");

        // The pairs are checked before anything is changed.
        std::vector<std::array<uint8_t, 2>> pairCodes;
        std::vector<int16_t> pairValues;
        if (haveExtension && x.pairKernTable != 0) {
            size_t at = x.pairKernTable;
            size_t count = 0;
            // Type 0x81 puts a 16-bit pair count in front of the pairs. In type 0x80 the pairs
            // start at the offset itself and the count comes from the extended metrics, whose
            // value is divided by the four bytes of a pair: 40 gives 10 pairs. Without extended
            // metrics there are none.
            if (h.type == 0x81) {
                LeCursor k = c.Sub(at, 2);
                count = k.U16();
                if (!k.Ok())
                    throw PfmFailure{IoOutcome::Truncated, 4, "the kerning table lies beyond the end of the file",
                                     static_cast<int64_t>(at)};
                at += 2;
            } else {
                count = haveEtm ? static_cast<uint16_t>(etm.v[etmKernPairs]) / 4u : 0u;
            }
            LeCursor k = c.Sub(at, 4 * count);
            // Stopping at the first failed read keeps a count larger than the file from filling
            // the vectors with useless entries.
            for (size_t i = 0; i < count && k.Ok(); ++i) {
                const uint8_t left = k.U8();
                const uint8_t right = k.U8();
                pairCodes.push_back({left, right});
                pairValues.push_back(k.I16());
            }
            if (!k.Ok())
                throw PfmFailure{IoOutcome::Truncated, 4, "the kerning pairs run beyond the end of the file",
                                 static_cast<int64_t>(at)};
        }

        // The codes of an ANSI file of a text font are Windows ANSI codes;
        // any other file uses the codes of the snapshot's encoding (the
        // font's, as the caller gave it).
        if (CodesAreWindowsAnsi(h.charSet, info.encoding)) {
            // Loaded into a local vector first, so that a missing encoding file leaves the
            // snapshot's own encoding as it was. This is the last check that can throw a
            // PfmFailure; the changes start after it.
            CEncodingVector ansi;
            if (!LoadMetricsFileCodes(kWindowsAnsiEncoding, nullptr, ansi))
                throw PfmFailure{IoOutcome::Missing, 4,
                                 "the Windows ANSI encoding file that names the codes is missing", 85};
            info.encoding.CopyFrom(&ansi);
            info.encodingKind = kWindowsAnsiEncoding;
            info.NamesChanged();
        }

        // The glyphs are appended to those the snapshot already holds, so entry base + i belongs
        // to code firstChar + i. The kerning pairs further down rely on this.
        const int32_t base = info.Count();
        for (size_t i = 0; i < n; ++i) {
            CGlyphMetrics& e = info.glyphs.emplace_back();
            e.Reset();
            e.box.SetEmpty();
            // The cast restores the sign: a stored 65436 is a width of -100.
            e.width = static_cast<int16_t>(widths[i]);
            const char* name = info.encoding.NameAt(static_cast<int32_t>(h.firstChar + i));
            // An entry whose code has no real name is still added, without a name, because
            // skipping it would shift the index of every later code.
            if (!IsPlaceholderName(name)) AssignString(e.name, name);
        }

        CFontInfoData& fi = info.fontInfo;
        fi.unitsPerEm = 1000;
        // The field may fill all 60 bytes without a terminating zero, so its length has to be
        // bounded.
        const size_t copyrightLength = strnlen(h.copyright, kCopyrightSize);
        AssignString(fi.copyright, std::string(h.copyright, copyrightLength).c_str());
        const std::string createdBy = fi.createdBy ? fi.createdBy.Get() : "";
        const char* holder = ExtractNoticeInfo(createdBy.empty() ? nullptr : createdBy.c_str(), fi);
        AssignString(fi.createdBy, holder ? std::string(holder).c_str() : nullptr);
        AssignString(fi.fontName, postScript.c_str());
        AssignString(fi.fullName, postScript.c_str());
        AssignString(fi.menuName, face.c_str());
        AssignString(fi.familyName, face.c_str());
        fi.weightIndex = WeightIndexFromWeightClass(h.weight);
        AssignString(fi.weightWord, WeightName(fi.weightIndex));
        std::string style = h.italic ? "Italic" : "";
        if (fi.weightIndex != 7 && WeightName(fi.weightIndex)) style += WeightName(fi.weightIndex);
        AssignString(fi.styleName, style.c_str());

        // The slant of the extended metrics is in tenths of a degree,
        // clockwise; an implausible one gives way to the usual -12 degrees.
        const int16_t slant = haveEtm ? etm.v[etmSlant] : 0;
        // The sign flips because the model's angle is counter-clockwise: 120 becomes -12.0. Zero,
        // or a value of 900 or more either way, leaves the decision to the italic flag.
        if (slant != 0 && slant > -900 && slant < 900)
            fi.italicAngle = -slant / 10.0;
        else
            fi.italicAngle = h.italic ? -12.0 : 0.0;

        fi.charsetKind = CharsetKindOf(h.charSet);
        // The high four bits hold the family, of which 1 to 5 are kept, and a clear low bit means
        // fixed pitch. So 0x21 is family 2 with variable pitch.
        const int family = h.pitchAndFamily >> 4;
        fi.windowsFamily = family >= 1 && family <= 5 ? family : 0;
        if ((h.pitchAndFamily & 1) == 0) fi.fixedPitch = 1;
        info.carried |= METRICS_HAS_CHARSET | METRICS_HAS_FAMILY_KIND;
        // A zero here and in the fields below counts as not given: the old value stays and its
        // carried bit is not set.
        if (h.ascent != 0) {
            info.params.ascender = static_cast<int16_t>(h.ascent);
            info.carried |= METRICS_HAS_ASCENDER;
        }
        if (haveEtm) {
            if (etm.v[etmUnderlineOffset] != 0) {
                // The file counts the offset downwards from the baseline and the model upwards, so
                // 100 becomes -100. PfmBytes negates it again.
                fi.underlinePosition = static_cast<int16_t>(-etm.v[etmUnderlineOffset]);
                fi.underlineThickness = etm.v[etmUnderlineWidth];
                info.carried |= METRICS_HAS_UNDERLINE;
            }
            if (etm.v[etmCapHeight] != 0) {
                info.params.capHeight = etm.v[etmCapHeight];
                info.carried |= METRICS_HAS_CAP_HEIGHT;
            }
            if (etm.v[etmXHeight] != 0) {
                info.params.xHeight = etm.v[etmXHeight];
                info.carried |= METRICS_HAS_X_HEIGHT;
            }
        }

        for (size_t i = 0; i < pairCodes.size(); ++i) {
            // Turns character codes into entries. With firstChar 32 and base 10, the pair 65, 86
            // sets a kern value on entry 43 against entry 64. Pairs with a code outside the first
            // to last range are dropped.
            const int32_t left = pairCodes[i][0] - h.firstChar;
            const int32_t right = pairCodes[i][1] - h.firstChar;
            if (left < 0 || right < 0 || left >= static_cast<int32_t>(n) || right >= static_cast<int32_t>(n)) continue;
            info.glyphs[static_cast<size_t>(base + left)].SetKernValue(base + right, pairValues[i]);
        }
    } catch (const PfmFailure& f) {
        return IoStatus::Failure(f.outcome, f.reason, f.offset, f.code);
    }
    return IoStatus::Success();
}

IoStatus ReadPfm(CMetricsInfo& info, const char* path)
{
    // If the file cannot be read, the snapshot is left alone, its carried flags included.
    std::vector<uint8_t> bytes;
    const IoStatus s = ReadMetricsFileBytes(path, bytes);
    return s ? ReadPfmBytes(info, bytes) : s;
}

// --- Writing -----------------------------------------------------------------------------

IoStatus PfmBytes(CMetricsInfo& info, int32_t flags, std::vector<uint8_t>& out)
{
    out.clear();
    CFontInfoData& fi = info.fontInfo;
    // Changes the caller's snapshot: the index is derived anew from the weight word, and the
    // header's weight class is taken from it.
    fi.weightIndex = WeightIndexFromName(fi.weightWord.Get());

    // The encoding that gives the codes: the snapshot's own for the symbol
    // and special sets and for a symbol font, Windows ANSI for the ANSI set
    // of a text font, else the encoding file of its kind.
    CEncodingVector chosen;
    uint8_t charSet = fi.charsetKind < 6 ? kCharSetOfKind[fi.charsetKind] : 0;
    // Set when the codes come from a loaded encoding file and not from the snapshot's own vector;
    // only then may code 149 become the default character.
    bool standard = false;
    if (flags & kForceStandard) {
        LoadEncodingForKind(2, &chosen, nullptr);
        charSet = 0;
        standard = true;
    } else if (fi.charsetKind == 1 || fi.charsetKind == 2 || fi.charsetKind == 4 || fi.charsetKind == 5 ||
               (fi.charsetKind == 0 && !CodesAreWindowsAnsi(0, info.encoding))) {
        chosen.CopyFrom(&info.encoding);
    } else if (fi.charsetKind == 0) {
        if (!LoadMetricsFileCodes(kWindowsAnsiEncoding, nullptr, chosen))
            return IoStatus::Failure(IoOutcome::Missing, "the Windows ANSI encoding file is missing", -1, -2);
        standard = true;
    } else {
        // The widths and pairs lie at the codes of the character set the
        // header declares: Windows ANSI for a standard-encoded font.
        if (!LoadMetricsFileCodes(info.encodingKind, &info.encoding, chosen) && info.encodingKind != 0)
            return IoStatus::Failure(IoOutcome::Missing, "the encoding file that gives the codes is missing", -1, -2);
        standard = info.encodingKind != 0;
    }

    std::unordered_map<std::string, int32_t> codeOfName;
    // emplace keeps the first entry, so a name the encoding holds at several codes is tied to the
    // lowest of them.
    for (int32_t c = 0; c < CEncodingVector::kCodes; ++c)
        if (const char* name = chosen.NameAt(c)) codeOfName.emplace(name, c);
    // Two maps with separate duties: entryOfCode says which glyph fills a code in the width table,
    // codeOfEntry gives the one code a glyph's pairs are written under. Either holds -1 for none.
    std::array<int32_t, 256> entryOfCode;
    entryOfCode.fill(-1);
    std::vector<int32_t> codeOfEntry(info.glyphs.size(), -1);
    for (int32_t i = 0; i < info.Count(); ++i) {
        const char* name = info.glyphs[static_cast<size_t>(i)].name.Get();
        if (!name || std::strcmp(name, ".notdef") == 0) continue;
        const auto it = codeOfName.find(name);
        if (it == codeOfName.end()) continue;
        // When two glyphs share a name, the later one takes the code. The earlier one keeps its
        // codeOfEntry, so pairs that name it as the right side still find the code.
        entryOfCode[static_cast<size_t>(it->second)] = i;
        codeOfEntry[static_cast<size_t>(i)] = it->second;
    }
    // The start values are crossed so that an encoding without any match ends with last below
    // first. The loops may skip 255 and 0 because those are the start values: a font with only
    // code 255 gives 255 for both.
    int32_t first = 255, last = 0;
    for (int32_t c = 0; c <= 254; ++c)
        if (entryOfCode[static_cast<size_t>(c)] >= 0) {
            first = c;
            break;
        }
    for (int32_t c = 255; c >= 1; --c)
        if (entryOfCode[static_cast<size_t>(c)] >= 0) {
            last = c;
            break;
        }
    if (last < first) return IoStatus::Failure(IoOutcome::Missing, "no code of the encoding names a glyph", -1, -2);
    const int32_t n = last - first + 1;
    // Inside the table, a no-break space or soft hyphen the font does not
    // have is its space or hyphen; their pairs stay at the glyph's own code.
    for (int32_t c = first; c <= last; ++c) {
        const char* standIn = AnsiStandIn(chosen.NameAt(c));
        int32_t entry = -1;
        if (standIn && entryOfCode[static_cast<size_t>(c)] < 0 && info.FindGlyphByName(standIn, entry) &&
            codeOfEntry[static_cast<size_t>(entry)] >= 0)
            entryOfCode[static_cast<size_t>(c)] = entry;
    }

    // The face name prefers the menu name, the PostScript name below the font name; each falls
    // back on other names and at last on "Untitled".
    const char* faceSource = fi.menuName ? fi.menuName.Get()
                             : fi.familyName ? fi.familyName.Get()
                             : fi.fontName   ? fi.fontName.Get()
                                             : "Untitled";
    const std::string face = AbbreviateFontName(faceSource, 30);
    const std::string postScript = fi.fontName ? fi.fontName.Get() : fi.familyName ? fi.familyName.Get() : "Untitled";

    // Pairs per left code, sorted by right code.
    std::vector<std::array<int32_t, 3>> pairs;
    for (int32_t c = first; c <= last; ++c) {
        const int32_t e = entryOfCode[static_cast<size_t>(c)];
        if (e < 0) continue;
        const size_t start = pairs.size();
        if (codeOfEntry[static_cast<size_t>(e)] != c) continue;
        const CGlyphMetrics& g = info.glyphs[static_cast<size_t>(e)];
        for (int32_t k = 0; k < g.kerning.Count(); ++k) {
            const MetricsKernPair& p = g.kerning.Get(k);
            // A right key is an index into the glyph list; one outside it is dropped, as is a
            // glyph that has no code.
            if (p.rightKey < 0 || p.rightKey >= info.Count()) continue;
            const int32_t rc = codeOfEntry[static_cast<size_t>(p.rightKey)];
            if (rc >= 0) pairs.push_back({c, rc, p.value});
        }
        // Sorts just the pairs added for this left code. The outer loop goes up through the codes,
        // so the whole list ends up ordered by left, then right code. Being stable, the sort keeps
        // equal right codes in their kerning order.
        std::stable_sort(pairs.begin() + static_cast<std::ptrdiff_t>(start), pairs.end(),
                         [](const auto& a, const auto& b) { return a[1] < b[1]; });
    }

    const ShortBox& box = info.params.fontBBox;
    PfmHeader h;
    const std::string copyright = TruncateNameAtBreak(fi.copyright.Get(), static_cast<int32_t>(kCopyrightSize));
    // The field starts zeroed, so a shorter notice is padded with zeros and one of 60 bytes has no
    // terminator.
    std::memcpy(h.copyright, copyright.data(), std::min(copyright.size(), kCopyrightSize));
    h.ascent = U16Of(info.params.ascender);
    // The amount by which the box height exceeds the 1000-unit em, with a bottom above the
    // baseline counted as zero: yMin -250 and yMax 900 give 150.
    h.internalLeading = U16Of(std::max(0, std::max(0, -box.yMin) + box.yMax - 1000));
    h.italic = fi.italicAngle != 0.0 ? 1 : 0;
    h.weight = WeightClassOfIndex(fi.weightIndex);
    h.charSet = charSet;
    h.pixHeight = U16Of(box.yMax - box.yMin);
    h.pitchAndFamily =
        static_cast<uint8_t>((fi.windowsFamily >= 0 && fi.windowsFamily <= 5 ? fi.windowsFamily << 4 : 0) |
                             (fi.fixedPitch ? 0 : 1));
    h.avgWidth = U16Of(info.params.averageWidth);
    h.maxWidth = U16Of(info.params.maxAdvanceWidth);
    h.firstChar = static_cast<uint8_t>(first);
    h.lastChar = static_cast<uint8_t>(last);
    // The default character counts from the first code: bullet (149).
    if (standard && entryOfCode[149] >= 0 && first <= 149) h.defaultChar = static_cast<uint8_t>(149 - first);

    PfmExtension x;
    // Each offset builds on the one before and must match the order of the writes below. A face
    // name of 3 characters puts the PostScript name at 214; with 6 characters in that, the widths
    // start at 221, 224 codes put the kerning table at 669, and 10 pairs make a file of 711 bytes.
    x.extMetricsOffset = kHeaderSize + kExtensionSize;
    x.driverInfo = kFaceOffset + static_cast<uint32_t>(face.size()) + 1;
    x.extentTable = x.driverInfo + static_cast<uint32_t>(postScript.size()) + 1;
    x.pairKernTable = x.extentTable + 2u * static_cast<uint32_t>(n);
    h.size = x.pairKernTable + 2u + 4u * static_cast<uint32_t>(pairs.size());

    PfmExtMetrics etm;
    auto& m = etm.v;
    m[etmSize] = static_cast<int16_t>(kExtMetricsSize);
    m[etmPointSize] = 240;
    m[etmMasterHeight] = 1000;
    m[etmMinScale] = 3;
    m[etmMaxScale] = 1000;
    m[etmMasterUnits] = 1000;
    m[etmCapHeight] = Low16(info.params.capHeight);
    m[etmXHeight] = Low16(info.params.xHeight);
    m[etmLowerCaseAscent] = Low16(info.params.capHeight);
    // Tenths of a degree with the sign turned, the reverse of the reading side: -12 degrees is
    // written as 120.
    m[etmSlant] = Low16(RoundHalfDown(fi.italicAngle * -10.0));
    m[etmSuperScript] = 700;
    m[etmSubScript] = -100;
    m[etmSuperScriptSize] = 100;
    m[etmSubScriptSize] = 100;
    m[etmUnderlineOffset] = Low16(-fi.underlinePosition);
    m[etmUnderlineWidth] = fi.underlineThickness;
    m[etmDoubleUpperUnderlineOffset] = 50;
    m[etmDoubleLowerUnderlineOffset] = 100;
    m[etmDoubleUpperUnderlineWidth] = 25;
    m[etmDoubleLowerUnderlineWidth] = 25;
    // Centers the bar on half the x-height: 500 with a thickness of 50 gives 225.
    m[etmStrikeOutOffset] = Low16((info.params.xHeight - fi.underlineThickness) / 2);
    m[etmStrikeOutWidth] = fi.underlineThickness;
    m[etmKernPairs] = static_cast<int16_t>(U16Of(static_cast<int32_t>(pairs.size())));

    LeBuilder b;
    FieldWriter<ByteOrder::Little> w(b);
    VisitFields(w, h);
    VisitFields(w, x);
    VisitFields(w, etm);
    // The 11 bytes include the terminating zero, which the fixed face offset of 210 counts on.
    b.Bytes("PostScript", 11);
    b.Bytes(face.c_str(), face.size() + 1);
    b.Bytes(postScript.c_str(), postScript.size() + 1);
    for (int32_t c = first; c <= last; ++c) {
        const int32_t e = entryOfCode[static_cast<size_t>(c)];
        // A code inside the range without a glyph still needs its slot, as the table is indexed by
        // code minus first; it gets the average width.
        b.U16(e >= 0 ? U16Of(info.glyphs[static_cast<size_t>(e)].width) : h.avgWidth);
    }
    // The count in front of the pairs belongs to the type 0x81 layout, the header's default type,
    // and ReadPfmBytes expects it there.
    b.U16(U16Of(static_cast<int32_t>(pairs.size())));
    for (const auto& p : pairs) b.U8(static_cast<uint8_t>(p[0])).U8(static_cast<uint8_t>(p[1])).I16(Low16(p[2]));
    out = b.Release();
    return IoStatus::Success();
}

IoStatus WritePfm(CMetricsInfo& info, const char* path, int32_t flags)
{
    std::vector<uint8_t> bytes;
    // The bytes are built completely in memory first, so a font that cannot be expressed as PFM
    // fails before the file at path is touched.
    const IoStatus s = PfmBytes(info, flags, bytes);
    return s ? WriteMetricsFileBytes(path, bytes) : s;
}

}  // namespace morvane
