#pragma once
// CFontInfoData: the font-wide naming and identification record (names for
// Type 1 and TrueType output, version and identifiers, style flags, italic and
// underline values, the counts of the per-master zone and stem arrays, and a
// few Windows metrics-file values), and the naming rules that translate
// between weight and width words, weight classes and style flags.
//
// Text is bytes in the Windows ANSI code page.

#include <cstdint>
#include <string>

#include "model/designspace.h"
#include "model/ownedstring.h"

namespace morvane {

constexpr int32_t kWeightWordCount = 24;
constexpr int32_t kWidthWordCount = 10;
// Index of the weight word "all", and the answer of the width lookup for
// "all": a Multiple Master font that spans weights or widths.
constexpr int32_t kWeightIndexAll = 23;
constexpr int32_t kWidthIndexAll = 23;
// Index of "medium", the width when no width word is found.
constexpr int32_t kWidthIndexMedium = 5;
constexpr int32_t kMaxXuid = 20;

// OS/2 selection bits kept in the style flags.
enum : uint16_t {
    STYLE_ITALIC = 0x01,
    STYLE_BOLD = 0x20,
    STYLE_REGULAR = 0x40,
};

extern const char* const g_WeightNames[kWeightWordCount];
extern const uint16_t g_WeightClasses[kWeightWordCount];
extern const char* const g_WidthNames[kWidthWordCount];

class CFontInfoData {
public:
    // Every field at its default; the width word a copy of "medium" and the
    // metrics text a copy of " 9U".
    CFontInfoData();
    ~CFontInfoData() = default;
    CFontInfoData(const CFontInfoData&) = default;
    CFontInfoData& operator=(const CFontInfoData&) = default;

    // Deep copy of every field.
    void Assign(const CFontInfoData& other);

    // Style flags: regular (64) for a weight index below 10 or "all" (23),
    // else bold (32); plus italic (1) when the italic angle is not zero.
    void UpdateStyleFlags();

    // The version as shown: the version text, or "%0.3u.%0.3u" of the major
    // and minor numbers when there is none.
    std::string DisplayVersion() const;

    WeightVector defaultWeights;
    uint16_t unitsPerEm = 1000;
    int32_t uniqueId = -1;  // Type 1 UniqueID; -1 none
    int32_t xuid[kMaxXuid] = {};
    uint16_t xuidCount = 0;
    uint16_t versionMajor = 1;
    uint16_t versionMinor = 0;
    OwnedString versionText;
    OwnedString notice;
    OwnedString fontName;
    OwnedString fullName;
    OwnedString familyName;
    OwnedString menuName;
    OwnedString styleName;
    OwnedString weightWord;
    OwnedString widthWord;
    OwnedString copyright;
    OwnedString createdBy;
    OwnedString trademark;
    OwnedString designer;
    OwnedString designerUrl;
    OwnedString vendorUrl;
    OwnedString ttVersionRecord;   // TrueType name 5
    OwnedString ttUniqueIdRecord;  // TrueType name 3
    char vendorCode[4] = {'o', 'r', 'b', 'k'};
    uint16_t styleFlags = STYLE_REGULAR;
    uint16_t creationYear = 0;  // 0: unknown
    int32_t weightIndex = 0;    // derived from the weight word; not stored
    int32_t fixedPitch = 0;
    double italicAngle = 0.0;  // degrees
    int16_t underlinePosition = -100;
    int16_t underlineThickness = 50;
    // Entries in use of each master's arrays (MasterParams).
    int32_t blueValuesCount = 0;
    int32_t otherBluesCount = 0;
    int32_t familyBluesCount = 0;
    int32_t familyOtherBluesCount = 0;
    int32_t stemSnapHCount = 0;
    int32_t stemSnapVCount = 0;
    uint16_t charsetKind = 0;  // 1: symbol-encoded font
    int32_t metricsValueA = -1;  // stored only when >= 0
    int32_t metricsValueB = -1;  // stored only when >= 0
    int32_t windowsFamily = 0;   // 0 don't care, 1 Roman, 2 Swiss, 3 Modern, 4 Script, 5 Decorative
    OwnedString metricsText;
    uint8_t panose[10] = {};
};

// The weight word for 0..23, else null.
const char* WeightName(int32_t index);
// The width word for 0..9, else null.
const char* WidthName(int32_t index);
// The OS/2 weight class for 0..23, else 400.
uint16_t WeightClassOfIndex(int32_t index);
// -1 for null; 23 when the text begins with "all" or "any" (any case); else
// the index of the weight word equal to the text ignoring case; -1 for none.
int32_t WeightIndexFromName(const char* text);
// 5 for null; 23 when the first word is "all" or "any" (any case); the index
// of the width word equal to the text; else the first width word, in index
// order, that stands as a whole word in the text (words are runs of letters,
// digits and hyphens, so "ultra-expanded" is one word and "small" does not
// hold "all"); 5 when none.
int32_t WidthIndexFromName(const char* text);

// The font's version as a 16.16 number (the TrueType head's fontRevision):
// the version number, and the revision number as the decimal digits of the
// fraction (2 and 37 give 2.37). The digits are taken as the version text
// writes them when its numbers are the font's ("001.002" gives 1.002).
uint32_t FixedVersionOf(const CFontInfoData& info);
// Sets the version and revision numbers from a 16.16 version: the whole part,
// and the fewest decimal digits of the fraction (at most 5) that give the same
// 16.16 number back; the version text becomes those numbers ("2.37"), so the
// digits keep their places.
void SetVersionFromFixed(CFontInfoData& info, uint32_t fixed);

// Parses the font info's copyright text into the creation year and the
// created-by text, and returns the new created-by text (null when it came out
// empty). Without a copyright text, returns fallback and changes nothing.
const char* ExtractNoticeInfo(const char* fallback, CFontInfoData& info);

}  // namespace morvane
