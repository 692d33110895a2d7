#pragma once
// The rules of the Font Info sheet, apart from its controls: how each page
// loads its fields from the font, how its buttons compose values, and how
// OK stores the fields back. Text is bytes in the Windows ANSI code page.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/canvas/editcanvas.h"

namespace morvane {

class CFontObject;

// StripBlanks (the edit canvas's) keeps only the bytes 0x21 to 0x7F.

// The entries of the weight and width combo boxes of the Names page.
extern const std::vector<std::string> g_WeightChoices;
extern const std::vector<std::string> g_WidthChoices;
// The first entry that begins with the text, ignoring case; -1 for none.
int32_t FindChoicePrefix(const std::vector<std::string>& choices, std::string_view text);

// The current year of the local calendar.
uint16_t CurrentYear();

// --- Names page ---------------------------------------------------------------------

struct FontNamesFields {
    std::string familyName;
    std::string weight;
    int32_t italic = 0;
    std::string width;
    std::string styleName;
    std::string fontName;
    std::string fullName;
    std::string menuName;  // at most 30 characters
    int32_t monospaced = 0;
    int32_t symbol = 0;
};

void LoadNames(const CFontObject& font, FontNamesFields& fields);
// The width, weight and "Italic" words the style name is built of, joined by
// single blanks; "Any (Multiple Master)", "Medium (normal)", "Normal" and
// "Regular" give no word.
std::string ComposeStyleName(const FontNamesFields& fields);
// Family, style, font, full and menu names composed from what the fields
// hold (the font name and the style name decide); masterCount chooses the
// menu name's length.
void BuildNamesRecords(FontNamesFields& fields, int32_t masterCount);
// The names, weight and width words, italic angle (on with angle 0 gives
// -12, off gives 0), fixed pitch with PANOSE proportion, character set
// kind, the style flags and, for a font of one master, master 0's ForceBold.
void StoreNames(const FontNamesFields& fields, CFontObject& font);

// --- Copyright page -----------------------------------------------------------------

struct FontCopyrightFields {
    std::string createdBy;
    uint32_t year = 0;
    std::string copyright;
    std::string notice;
};

void LoadCopyright(const CFontObject& font, FontCopyrightFields& fields);
std::string CopyrightRecord(const std::string& createdBy, uint32_t year);
void StoreCopyright(const FontCopyrightFields& fields, CFontObject& font);

// --- Version page -------------------------------------------------------------------

struct FontVersionFields {
    uint32_t version = 0;
    uint32_t revision = 0;
    std::string versionRecord;  // the label: the complete version record
    std::string ttVersionRecord;
    std::string ttUniqueIdRecord;
    int32_t type1UniqueId = 0;
    std::string xuid;
    std::string vendor;  // at most 6 characters
};

void LoadVersion(const CFontObject& font, FontVersionFields& fields);
// "%0.3u.%0.3u" of version and revision.
std::string VersionLabel(uint32_t version, uint32_t revision);
// "year; version.revision", with ", initial release" for revision 0; the
// year is the font's creation year, or the current one when that is 0.
std::string TrueTypeVersionRecord(const CFontObject& font, uint32_t version, uint32_t revision);
// "creator: name: year" from the font's creator without blanks (else the
// vendor text), its full name (else its font name) and its creation year;
// an empty creator or name is left out with its ": ", a year 0 alone.
std::string TrueTypeUniqueIdRecord(const CFontObject& font, const std::string& vendor);
std::string FormatXuid(const int32_t* xuid, int32_t count);
// Splits at blanks, commas and semicolons; each piece read as an unsigned
// number (0 when it is none) into the next entry; at most 20; answers the
// count.
int32_t ParseXuid(std::string_view text, int32_t (&xuid)[20]);
std::string VendorText(const char (&vendor)[4]);
// The first 4 bytes of the text, zero bytes after a shorter one.
void StoreVendor(std::string_view text, char (&vendor)[4]);
void StoreVersion(const FontVersionFields& fields, CFontObject& font);

// --- Vertical metrics page --------------------------------------------------------

struct FontVMetricsFields {
    int32_t ascender = 0;
    int32_t descender = 0;
    int32_t lineGap = 0;
    int32_t typoAscender = 0;
    int32_t typoDescender = 0;
    int32_t typoLineGap = 0;
    int32_t capHeight = 0;
    int32_t xHeight = 0;
    int32_t custom = -1;  // 0 automatic, 1 custom; -1 before loading

    friend bool operator==(const FontVMetricsFields&, const FontVMetricsFields&) = default;
};

// The font's units per em over the TrueType units per em; 1 when either is
// 0, so no value is ever divided by zero.
double UnitsFactor(const CFontObject& font);
void LoadVMetrics(const CFontObject& font, FontVMetricsFields& fields);
// Measures the encoded glyphs of slots 32..255 in master 0: the highest top
// and deepest bottom give ascender and descender, the line gaps are 3.8 %
// and 7.5 % of the full height; the typographic ascender and descender are
// the font's measured ones (the font keeps its own). Answers false, leaving
// the fields, while the font's slots are not built.
bool RecalculateVMetrics(CFontObject& font, FontVMetricsFields& fields);
// Master 0's ascender and descender from the typographic fields; with the
// custom choice also the TrueType values (converted to TrueType units) and
// master 0's cap height and x-height.
void StoreVMetrics(const FontVMetricsFields& fields, CFontObject& font);

}  // namespace morvane
