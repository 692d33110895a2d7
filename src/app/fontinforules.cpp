/*
 * Moves font data between a CFontObject and plain field structs, and composes names, version
 * records and vertical metrics in between. Each Load function has a Store counterpart; composed
 * results go into the fields or a returned string, and reach the font when a Store function runs.
 * Nothing is kept between calls, and the two choice lists are constant, but ComposeStyleName
 * depends on the order of their entries. The TrueType records read creator, names and year from
 * the font itself, so they reflect what was last stored there. Vertical metrics cross between font
 * units and TrueType units through UnitsFactor: loading multiplies by it and storing divides.
 */
#include "app/fontinforules.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "app/strings.h"
#include "geometry/bounds.h"
#include "geometry/outputprep.h"
#include "metrics/helpers.h"
#include "model/font.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Folds A to Z only, whatever the locale; bytes above 0x7F pass unchanged, so accented letters of
// the code page still differ by case.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

std::string Str(const OwnedString& s) { return s.Text(); }

// The text passes as a C string, so it ends at its first zero byte.
void Assign(OwnedString& field, const std::string& text) { AssignString(field, text.c_str()); }

// A rounded value kept within the 16-bit unsigned fields.
uint16_t ClampU16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// The font's word for "any" weight or width in a Multiple Master font.
constexpr const char* kAllWord = "All";

}  // namespace

// ComposeStyleName tests positions in this list: 0 is the Multiple Master entry, and 5 and 6 are
// the plain weights that give no word. Inserting or reordering entries means changing its ranges
// too.
const std::vector<std::string> g_WeightChoices = {
    "Any (Multiple Master)", "Thin", "Extra-light", "Ultra-light", "Light",     "Normal",     "Regular", "Medium",
    "Semi-bold",             "Demi-bold", "Bold",   "Extra-Bold",  "Ultra-bold", "Black", "Heavy"};
// Here positions 0 and 5 are the entries that give no word to the style name.
const std::vector<std::string> g_WidthChoices = {
    "Any (Multiple Master)", "Ultra-condensed", "Extra-condensed", "Condensed",      "Semi-condensed",
    "Medium (normal)",       "Semi-expanded",   "Expanded",        "Extra-expanded", "Ultra-expanded"};

// The text may be shorter than the entry, and the first match wins: "Extra" among the weights
// gives 2 (Extra-light), not 11 (Extra-Bold). An empty text matches entry 0; a text longer than
// every entry it starts like gives -1.
int32_t FindChoicePrefix(const std::vector<std::string>& choices, std::string_view text)
{
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].size() >= text.size() && EqualNoCase(std::string_view(choices[i]).substr(0, text.size()), text))
            return static_cast<int32_t>(i);
    }
    return -1;
}

uint16_t CurrentYear()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint16_t>(local.tm_year + 1900);
}

// --- Names ----------------------------------------------------------------------------

void LoadNames(const CFontObject& font, FontNamesFields& fields)
{
    const CFontInfoData& info = font.fontInfo;
    fields.familyName = Str(info.familyName);
    fields.weight = Str(info.weightWord);
    // The box stands for any nonzero slant; the angle itself is not held in the fields, so
    // StoreNames has to look at the font again to keep it.
    fields.italic = info.italicAngle != 0.0 ? 1 : 0;
    fields.width = Str(info.widthWord);
    fields.styleName = Str(info.styleName);
    fields.fontName = Str(info.fontName);
    fields.fullName = Str(info.fullName);
    fields.menuName = Str(info.menuName);
    fields.monospaced = info.fixedPitch != 0 ? 1 : 0;
    fields.symbol = info.charsetKind == 1 ? 1 : 0;
}

std::string ComposeStyleName(const FontNamesFields& fields)
{
    std::string style;
    // The blank goes in only between two words, so a skipped word leaves no leading or double
    // blank.
    auto add = [&style](const std::string& word) {
        if (word.empty())
            return;
        if (!style.empty())
            style += ' ';
        style += word;
    };
    const int32_t width = FindChoicePrefix(g_WidthChoices, fields.width);
    // The field's own text is added, not the list entry, so a typed "Cond" stays "Cond". Position
    // 0, which an empty field also yields, and -1 for unknown text both fall outside the ranges.
    // Width "Condensed" (3), weight "Bold" (10) and italic on give "Condensed Bold Italic".
    if ((width >= 1 && width <= 4) || (width >= 6 && width <= 9))
        add(fields.width);
    const int32_t weight = FindChoicePrefix(g_WeightChoices, fields.weight);
    if ((weight >= 1 && weight <= 4) || (weight >= 7 && weight <= 14))
        add(fields.weight);
    if (fields.italic != 0)
        add("Italic");
    return style;
}

// Family and style names already present are kept, while the font, full and menu names are rebuilt
// each time. A changed weight therefore reaches the style name only once that field has been
// emptied.
void BuildNamesRecords(FontNamesFields& fields, int32_t masterCount)
{
    StripBlanks(fields.fontName);
    if (fields.familyName.empty() && !fields.fontName.empty()) {
        size_t cut = fields.fontName.find('-');
        // With neither mark found, cut stays npos and substr takes the whole font name.
        // "Sample-Bold" gives the family "Sample".
        if (cut == std::string::npos)
            cut = fields.fontName.find('_');
        fields.familyName = fields.fontName.substr(0, cut);
    }
    // Tested after the derivation, because a font name such as "-Bold" yields an empty family as
    // well.
    if (fields.familyName.empty())
        fields.familyName = LoadString(IDS_UNTITLED);
    if (fields.styleName.empty())
        fields.styleName = ComposeStyleName(fields);
    fields.fontName = fields.familyName;
    fields.fullName = fields.familyName;
    // A regular style adds no suffix, so both names are then just the family name.
    if (!fields.styleName.empty() && !EqualNoCase(fields.styleName, "regular")) {
        fields.fontName += "-" + fields.styleName;
        fields.fullName += " " + fields.styleName;
    }
    // The family and style may hold blanks, so the joined name is stripped again: "My Sans" and
    // "Bold Italic" give the font name "MySans-BoldItalic" and the full name "My Sans Bold
    // Italic". The menu name is abbreviated from the stripped form.
    StripBlanks(fields.fontName);
    fields.menuName = AbbreviateFontName(fields.fontName.c_str(), masterCount != 1 ? 7 : 30);
}

void StoreNames(const FontNamesFields& fields, CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    Assign(info.familyName, fields.familyName);
    // The list's long Multiple Master text is replaced by the font's own word before it is stored.
    Assign(info.weightWord, WeightIndexFromName(fields.weight.c_str()) == kWeightIndexAll ? kAllWord : fields.weight);
    if (fields.italic != 0) {
        // A slant the font already has is kept; -12 is only the default for a font that was
        // upright.
        if (info.italicAngle == 0.0)
            info.italicAngle = -12.0;
    } else {
        // The box off means upright: a slant left behind would show the box
        // on again and contradict the style flags.
        info.italicAngle = 0.0;
    }
    Assign(info.widthWord, WidthIndexFromName(fields.width.c_str()) == kWidthIndexAll ? kAllWord : fields.width);
    Assign(info.styleName, fields.styleName);
    // The fields are const, so a copy is stripped; this covers a font name typed by hand that
    // never went through BuildNamesRecords.
    std::string fontName = fields.fontName;
    StripBlanks(fontName);
    Assign(info.fontName, fontName);
    Assign(info.fullName, fields.fullName);
    Assign(info.menuName, fields.menuName);
    info.fixedPitch = fields.monospaced;
    if (fields.monospaced != 0) {
        // PANOSE proportion: monospaced for the Latin text and pictorial
        // kinds, and for the hand-written and decorative ones.
        if (info.panose[0] == 2 || info.panose[0] == 4)
            info.panose[3] = 9;
        else if (info.panose[0] == 3 || info.panose[0] == 5)
            info.panose[3] = 3;
    }
    info.charsetKind = fields.symbol != 0 ? 1 : 0;

    // Read back from the word just stored, so "All" is seen here too. These indexes come from
    // WeightIndexFromName and need not match positions in g_WeightChoices. The Multiple Master
    // index is excluded by name, so such a font is not marked bold.
    const int32_t weight = WeightIndexFromName(info.weightWord.Get());
    const bool bold = weight >= 10 && weight != kWeightIndexAll;
    info.styleFlags = static_cast<uint16_t>((fields.italic != 0 ? STYLE_ITALIC : 0) | (bold ? STYLE_BOLD : STYLE_REGULAR));
    // With several masters, their forceBold values are left as they are.
    if (font.MasterCount() == 1)
        font.masterParams.masters[0].forceBold = bold ? 1 : 0;
}

// --- Copyright ------------------------------------------------------------------------

void LoadCopyright(const CFontObject& font, FontCopyrightFields& fields)
{
    const CFontInfoData& info = font.fontInfo;
    fields.createdBy = Str(info.createdBy);
    // A creation year of 0 counts as unset and shows the current year; StoreCopyright then makes
    // that year permanent if the page is stored.
    fields.year = info.creationYear != 0 ? info.creationYear : CurrentYear();
    fields.copyright = Str(info.copyright);
    fields.notice = Str(info.notice);
}

std::string CopyrightRecord(const std::string& createdBy, uint32_t year)
{
    return "Copyright (c) " + createdBy + ", " + std::to_string(year) + ". All rights reserved.";
}

void StoreCopyright(const FontCopyrightFields& fields, CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    Assign(info.createdBy, fields.createdBy);
    // Limited before the cast, so 70000 becomes 65535 instead of wrapping to 4464.
    info.creationYear = static_cast<uint16_t>(std::min<uint32_t>(fields.year, 0xFFFF));
    Assign(info.copyright, fields.copyright);
    Assign(info.notice, fields.notice);
}

// --- Version --------------------------------------------------------------------------

std::string VersionLabel(uint32_t version, uint32_t revision)
{
    // Pads to at least three digits and never cuts: version 1 and revision 5 give "001.005", while
    // 1234 stays "1234".
    auto three = [](uint32_t v) {
        std::string s = std::to_string(v);
        return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
    };
    return three(version) + "." + three(revision);
}

// The caller must keep count within the array. Entries print as signed numbers, a form ParseXuid
// reads back to the same bits.
std::string FormatXuid(const int32_t* xuid, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += std::to_string(xuid[i]);
    }
    return text;
}

// Runs of separators count as one, so no empty pieces arise, but a piece without digits still
// takes an entry: "10, 20;abc" gives 10, 20, 0 and the count 3. Entries past the count are not
// written, and text beyond the last free entry is ignored.
int32_t ParseXuid(std::string_view text, int32_t (&xuid)[20])
{
    int32_t count = 0;
    size_t i = 0;
    auto separator = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    while (count < kMaxXuid) {
        while (i < text.size() && separator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const size_t start = i;
        while (i < text.size() && !separator(text[i]))
            ++i;
        std::string_view piece = text.substr(start, i - start);
        // An unsigned number at the start of the piece: blanks, a sign, then
        // digits; 0 when there are none. Larger values saturate.
        size_t p = 0;
        // Tabs and line ends are not separators, so they can begin a piece and are skipped here;
        // after the digits they end the number, and the rest of the piece is dropped.
        while (p < piece.size() && (piece[p] == '\t' || piece[p] == '\n' || piece[p] == '\r'))
            ++p;
        bool negative = false;
        if (p < piece.size() && (piece[p] == '+' || piece[p] == '-')) {
            negative = piece[p] == '-';
            ++p;
        }
        uint64_t value = 0;
        // Limiting at each digit keeps the product far inside 64 bits, however long the piece is.
        for (; p < piece.size() && piece[p] >= '0' && piece[p] <= '9'; ++p)
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(piece[p] - '0'), 0xFFFFFFFFu);
        uint32_t v = static_cast<uint32_t>(value);
        // Negation wraps in unsigned arithmetic, so "-5" becomes 0xFFFFFFFB and is stored as -5.
        if (negative)
            v = 0u - v;
        xuid[count++] = static_cast<int32_t>(v);
    }
    return count;
}

std::string VendorText(const char (&vendor)[4])
{
    // A code of four characters has no terminating zero, so the length is bounded by the array.
    return std::string(vendor, strnlen(vendor, 4));
}

void StoreVendor(std::string_view text, char (&vendor)[4])
{
    // Cleared first so that a shorter code leaves no bytes of the previous one: "AB" is stored as
    // A, B, 0, 0, and "ABCDEF" as "ABCD".
    std::memset(vendor, 0, 4);
    std::memcpy(vendor, text.data(), std::min<size_t>(text.size(), 4));
}

void LoadVersion(const CFontObject& font, FontVersionFields& fields)
{
    const CFontInfoData& info = font.fontInfo;
    fields.version = info.versionMajor;
    fields.revision = info.versionMinor;
    fields.versionRecord = info.versionText ? Str(info.versionText) : VersionLabel(info.versionMajor, info.versionMinor);
    fields.ttVersionRecord = Str(info.ttVersionRecord);
    fields.ttUniqueIdRecord = Str(info.ttUniqueIdRecord);
    fields.type1UniqueId = info.uniqueId;
    // The font's count is limited to the array size before FormatXuid reads that many entries.
    fields.xuid = FormatXuid(info.xuid, std::min<int32_t>(info.xuidCount, kMaxXuid));
    fields.vendor = VendorText(info.vendorCode);
}

std::string TrueTypeVersionRecord(const CFontObject& font, uint32_t version, uint32_t revision)
{
    const uint32_t year = font.fontInfo.creationYear != 0 ? font.fontInfo.creationYear : CurrentYear();
    // The numbers are not padded here, unlike in VersionLabel: year 1998, version 2 and revision 0
    // give "1998; 2.0, initial release".
    std::string record = std::to_string(year) + "; " + std::to_string(version) + "." + std::to_string(revision);
    if (revision == 0)
        record += ", initial release";
    return record;
}

// The vendor comes from the caller, so an edited but unstored one can be used. A creator "Type
// Works", full name "Sample Bold" and year 1998 give "TypeWorks: Sample Bold: 1998".
std::string TrueTypeUniqueIdRecord(const CFontObject& font, const std::string& vendor)
{
    const CFontInfoData& info = font.fontInfo;
    std::string text;
    std::string creator = Str(info.createdBy);
    StripBlanks(creator);
    if (!creator.empty())
        text += creator + ": ";
    else if (!vendor.empty())
        text += vendor + ": ";
    const std::string name = info.fullName ? Str(info.fullName) : Str(info.fontName);
    if (!name.empty())
        text += name + ": ";
    if (info.creationYear != 0)
        text += std::to_string(info.creationYear);
    return text;
}

void StoreVersion(const FontVersionFields& fields, CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    info.versionMajor = static_cast<uint16_t>(std::min<uint32_t>(fields.version, 0xFFFF));
    info.versionMinor = static_cast<uint16_t>(std::min<uint32_t>(fields.revision, 0xFFFF));
    Assign(info.versionText, fields.versionRecord);
    Assign(info.ttVersionRecord, fields.ttVersionRecord);
    Assign(info.ttUniqueIdRecord, fields.ttUniqueIdRecord);
    info.uniqueId = fields.type1UniqueId;
    // Zeroed because the whole array is copied to the font, which clears old entries beyond the
    // new count.
    int32_t xuid[kMaxXuid] = {};
    const int32_t count = ParseXuid(fields.xuid, xuid);
    std::copy(std::begin(xuid), std::end(xuid), info.xuid);
    info.xuidCount = static_cast<uint16_t>(count);
    StoreVendor(fields.vendor, info.vendorCode);
}

// --- Vertical metrics -------------------------------------------------------------------

double UnitsFactor(const CFontObject& font)
{
    // For example, 1000 font units against 2048 TrueType units give 0.48828125.
    const uint16_t fontUnits = font.fontInfo.unitsPerEm;
    const uint16_t ttUnits = font.ttParams.unitsPerEm;
    if (fontUnits == 0 || ttUnits == 0)
        return 1.0;
    return static_cast<double>(fontUnits) / static_cast<double>(ttUnits);
}

void LoadVMetrics(const CFontObject& font, FontVMetricsFields& fields)
{
    const double f = UnitsFactor(font);
    const CTrueTypeParams& tt = font.ttParams;
    const MasterParams& m0 = font.masterParams.masters[0];
    fields.ascender = RoundHalfDown(tt.ascender * f);
    // The TrueType descender is held as a positive depth, while the field is negative below the
    // baseline: 434 at the factor 1000/2048 is 211.9 and shows as -212. The typographic descender
    // already carries its sign and is not negated.
    fields.descender = -RoundHalfDown(tt.descender * f);
    fields.lineGap = RoundHalfDown(tt.lineGap * f);
    fields.typoAscender = RoundHalfDown(tt.typoAscender * f);
    fields.typoDescender = RoundHalfDown(tt.typoDescender * f);
    fields.typoLineGap = RoundHalfDown(tt.typoLineGap * f);
    fields.capHeight = m0.capHeight;
    fields.xHeight = m0.xHeight;
    fields.custom = 0;
}

bool RecalculateVMetrics(CFontObject& font, FontVMetricsFields& fields)
{
    if (!font.SlotsBuilt())
        return false;
    // Starting at 0 keeps the ascender from falling below the baseline and the descender from
    // rising above it; with no outlines in range, both stay 0.
    int32_t a = 0, d = 0;
    const GlyphList list = font.glyphs.List();
    const int32_t last = std::min(font.LastSlot(), kEncodedSlots - 1);
    for (int32_t slot = 32; slot <= last; ++slot) {
        const CGlyph* glyph = font.GlyphAtSlot(slot);
        if (glyph == nullptr)
            continue;
        ShortBox box;
        GetMasterBounds(*glyph, 0, box, list);
        // Glyphs without an outline, such as a space, have no extent to measure.
        if (box.IsEmpty())
            continue;
        a = std::max<int32_t>(a, box.yMax);
        d = std::max<int32_t>(d, -box.yMin);
    }
    fields.ascender = a;
    fields.descender = -d;
    // Line gaps as shares of the full height, ascender plus depth.
    fields.lineGap = RoundHalfDown((a + d) * 0.038);
    // With a top of 750 and a depth of 250 the height is 1000, giving gaps of 38 and 75.
    fields.typoLineGap = RoundHalfDown((a + d) * 0.075);

    MasterParams& m0 = font.masterParams.masters[0];
    // MeasureVerticalMetrics leaves its results in master 0, so the font's own two values are
    // saved, the measured ones copied to the fields, and the saved ones put back. Leaving between
    // these steps would change the font before OK.
    const int32_t keptAscender = m0.ascender, keptDescender = m0.descender;
    MeasureVerticalMetrics(font, 0, VMETRIC_ASCENDER | VMETRIC_DESCENDER);
    fields.typoAscender = m0.ascender;
    fields.typoDescender = m0.descender;
    m0.ascender = keptAscender;
    m0.descender = keptDescender;
    // Without the custom choice, StoreVMetrics would skip the TrueType values just computed.
    fields.custom = 1;
    return true;
}

void StoreVMetrics(const FontVMetricsFields& fields, CFontObject& font)
{
    const double f = UnitsFactor(font);
    CTrueTypeParams& tt = font.ttParams;
    MasterParams& m0 = font.masterParams.masters[0];
    // With the automatic choice the TrueType values, cap height and x-height in the font stay
    // untouched.
    if (fields.custom == 1) {
        tt.ascender = ClampU16(RoundHalfDown(fields.ascender / f));
        // The sign is turned in 64 bits, so even the lowest 32-bit value cannot overflow. A field
        // of -212 at the factor 1000/2048 gives 434, and a positive descender is stored as 0.
        tt.descender = ClampU16(-int64_t{RoundHalfDown(fields.descender / f)});
        tt.lineGap = ClampU16(RoundHalfDown(fields.lineGap / f));
        tt.typoAscender = RoundHalfDown(fields.typoAscender / f);
        tt.typoDescender = RoundHalfDown(fields.typoDescender / f);
        tt.typoLineGap = RoundHalfDown(fields.typoLineGap / f);
        m0.capHeight = fields.capHeight;
        m0.xHeight = fields.xHeight;
    }
    // Stored under either choice and without conversion, since master 0 and the fields are both in
    // font units.
    m0.ascender = fields.typoAscender;
    m0.descender = fields.typoDescender;
}

}  // namespace morvane
