/*
 * Answers lookups in fixed tables of names and codes for fonts, such as weight classes, Unicode
 * ranges and languages. Each table has an accessor that returns a row by index and null past the
 * end, and the search functions step through an accessor until they meet that null. Most rows are
 * constant arrays, but the font family rows are put together on first use and then kept. The
 * searches are linear and return the first match.
 */
#include "truetype/ttregistry.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "truetype/ttglyphname.h"
#include "truetype/ttobject.h"

namespace morvane {

namespace {

#include "truetype/ttnames_data.inc"

const TTKeyName kWeightRows[9] = {{100, "Thin"},      {200, "Extra-light"}, {300, "Light"},
                                  {400, "Normal"},    {500, "Medium"},      {600, "Semi-bold"},
                                  {700, "Bold"},      {800, "Extra-bold"},  {900, "Black"}};
const TTKeyName kWidthRows[9] = {{1, "Ultra-condensed"}, {2, "Extra-condensed"}, {3, "Condensed"},
                                 {4, "Semi-condensed"},  {5, "Medium"},          {6, "Semi-expanded"},
                                 {7, "Expanded"},        {8, "Extra-expanded"},  {9, "Ultra-expanded"}};
const TTKeyName kNameIdRows[8] = {{0, "Copyright"},    {1, "FontFamily"}, {2, "FontSubfamily"},
                                  {3, "FontId"},       {4, "FullFontName"}, {5, "Version"},
                                  {6, "PostscriptName"}, {7, "Trademark"}};

// The sub array is indexed by subclass number, so its leading null only holds place 0. Entries
// left out of an initializer are null as well. FamilyRows supplies the texts for 0 and 15 itself.
struct FamilyClass {
    int id;
    const char* name;
    std::array<const char*, 16> sub;  // named subclasses; null = reserved
};

// The IBM font family classes: every class but 0, 6, 11, 13 and 14 has 16
// subclasses, 0 "No Classification" and 15 "Miscellaneous".
const FamilyClass kFamilyClasses[] = {
    {1, "Oldstyle Serifs", {nullptr, "IBM Rounded Legibility", "Garalde", "Venetian", "Modified Venetian",
                            "Dutch Modern", "Dutch Traditional", "Contemporary", "Calligraphic"}},
    {2, "Traditional Serifs", {nullptr, "Direct Line", "Script"}},
    {3, "Modern Serifs", {nullptr, "Italian", "Script"}},
    {4, "Clarendon Serifs", {nullptr, "Clarendon", "Modern", "Traditional", "Newspaper", "Stub Serif", "Monotone",
                             "Typewriter"}},
    {5, "Slab Serifs", {nullptr, "Monotone", "Humanist", "Geometric", "Swiss", "Typewriter"}},
    {7, "Freeform Serifs", {nullptr, "Modern"}},
    {8, "Sans Serifs", {nullptr, "IBM Neo-grotesque Gothic", "Humanist", "Low-x Round Geometric",
                        "High-x Round Geometric", "Neo-grotesque Gothic", "Modified Neo-grotesque Gothic", nullptr,
                        nullptr, "Typewriter Neo-grotesque Gothic", "Matrix"}},
    {9, "Ornamental", {nullptr, "Engraver", "Black Letter", "Decorative", "Three Dimensional"}},
    {10, "Scripts", {nullptr, "Uncial", "Brush Joined", "Formal Joined", "Monotone Joined", "Calligraphic",
                     "Brush Unjoined", "Formal Unjoined", "Monotone Unjoined"}},
    {12, "Symbolic", {nullptr, nullptr, nullptr, "Mixed Serif", nullptr, nullptr, "Oldstyle Serif",
                      "Neo-grotesque Sans Serif"}},
};

// The names in rows point into the strings of texts, so texts must not grow or change once rows is
// filled. Moving the whole table keeps the pointers good, because the vector's buffer moves with
// it; a copy would still point into the original.
struct FamilyTable {
    std::vector<std::string> texts;
    std::vector<TTKeyName> rows;
};

// Builds 165 rows on the first call: one for class 0, one for each of the 4 reserved classes and
// 16 for each of the 10 others. The static is initialized once, even when several threads call at
// the same time.
const FamilyTable& FamilyRows()
{
    static const FamilyTable table = [] {
        FamilyTable t;
        std::vector<std::pair<uint32_t, std::string>> rows;
        rows.emplace_back(0, "No Classification");
        for (int cls = 1; cls <= 14; ++cls) {
            // A reserved class gets one row, for subclass 0 only: key 0x0600 is found, 0x0601 is
            // not.
            if (cls == 6 || cls == 11 || cls == 13 || cls == 14) {
                rows.emplace_back(static_cast<uint32_t>(cls) << 8, "reserved (" + std::to_string(cls) + ")");
                continue;
            }
            // A class that gets this far must have an entry in kFamilyClasses, since fc is used
            // below without a null test.
            const FamilyClass* fc = nullptr;
            for (const FamilyClass& c : kFamilyClasses)
                if (c.id == cls) fc = &c;
            // Class 8 with subclass 5 becomes key 0x0805, "Sans Serifs, Neo-grotesque Gothic".
            // Class 1 with subclass 9 has no name and becomes "Oldstyle Serifs, reserved (9)".
            for (int sub = 0; sub < 16; ++sub) {
                std::string text = std::string(fc->name) + ", ";
                if (sub == 0) {
                    text += "No Classification";
                } else if (sub == 15) {
                    text += "Miscellaneous";
                } else if (fc->sub[static_cast<size_t>(sub)]) {
                    text += fc->sub[static_cast<size_t>(sub)];
                } else {
                    text += "reserved";
                    // Two texts, for subclasses 13 and 14 of class 1, have a tab before the number
                    // where the others have a space; an exact text comparison has to allow for it.
                    text += (cls == 1 && (sub == 13 || sub == 14)) ? '\t' : ' ';
                    text += "(" + std::to_string(sub) + ")";
                }
                rows.emplace_back(static_cast<uint32_t>(cls << 8 | sub), text);
            }
        }
        t.texts.reserve(rows.size());
        for (auto& r : rows) t.texts.push_back(r.second);
        // The pointers are taken only after the last text is in place, because a growing vector
        // would move short texts held inside the string objects.
        for (size_t i = 0; i < rows.size(); ++i) t.rows.push_back({rows[i].first, t.texts[i].c_str()});
        return t;
    }();
    return table;
}

// The null for an index outside the array is what ends the loops over these rows. The size comes
// from the array type, so adding a row needs no other change.
template <class T, size_t N>
const T* RowOf(const T (&rows)[N], int i)
{
    return i >= 0 && static_cast<size_t>(i) < N ? &rows[i] : nullptr;
}

}  // namespace

const char* StandardMacGlyphName(int index) { return index >= 0 && index < 258 ? kStandardMacNames[index] : nullptr; }

const TTKeyName* TableRegistryEntry(int i) { return RowOf(kRegistryRows, i); }
const TTKeyName* TTWeightClassEntry(int i) { return RowOf(kWeightRows, i); }
const TTKeyName* TTWidthClassEntry(int i) { return RowOf(kWidthRows, i); }
const TTKeyName* TTNameIdEntry(int i) { return RowOf(kNameIdRows, i); }
// Keeps the contract of RowOf for rows that live in a vector, so TableDescription can use it like
// the others.
const TTKeyName* TTFamilyClassEntry(int i)
{
    const auto& rows = FamilyRows().rows;
    return i >= 0 && static_cast<size_t>(i) < rows.size() ? &rows[static_cast<size_t>(i)] : nullptr;
}
const TTPanoseTexts* TTPanoseRow(int digit) { return RowOf(kPanoseRows, digit); }
const TTUnicodeRange* TTUnicodeRangeEntry(int i) { return RowOf(kUnicodeRangeRows, i); }
// CodePageName passes the bit number as the index, so the order of these rows matters.
const TTCodePage* TTCodePageEntry(int i) { return RowOf(kCodePageRows, i); }
const TTPlatformEncoding* TTPlatformEncodingEntry(int i) { return RowOf(kPlatformEncodingRows, i); }
const TTLanguage* TTLanguageEntry(int i) { return RowOf(kLanguageRows, i); }

// Stops only at a match or at the accessor's null, so an accessor must return null past its last
// row. The rows need not be sorted.
int FindTableIndex(uint32_t key, TTKeyNameAccessor accessor)
{
    for (int i = 0;; ++i) {
        const TTKeyName* row = accessor(i);
        if (!row) return -1;
        if (row->key == key) return i;
    }
}

// A key without a row gives an empty string rather than null, so callers can print the result
// directly. For the weight rows, 500 is found at index 4 and gives "Medium".
const char* TableDescription(uint32_t key, TTKeyNameAccessor accessor)
{
    const int i = FindTableIndex(key, accessor);
    return i < 0 ? "" : accessor(i)->name;
}

// The match is exact, including case, and name must not be null.
int FindTTUnicodeRange(const char* name)
{
    for (int i = 0; const TTUnicodeRange* row = TTUnicodeRangeEntry(i); ++i)
        if (std::strcmp(row->name, name) == 0) return i;
    return -1;
}

// The arguments are cut to 16 bits before comparing, so -1 matches a row that holds 65535. The
// result is an index for TTPlatformEncodingEntry, or -1.
int FindTTPlatformEncoding(int platform, int encoding)
{
    for (int i = 0; const TTPlatformEncoding* row = TTPlatformEncodingEntry(i); ++i)
        if (row->platform == static_cast<uint16_t>(platform) && row->encoding == static_cast<uint16_t>(encoding))
            return i;
    return -1;
}

// Both numbers must match, since the same language number may occur under different platforms. The
// result is an index for TTLanguageEntry, or -1.
int FindTTLanguage(int platform, int language)
{
    for (int i = 0; const TTLanguage* row = TTLanguageEntry(i); ++i)
        if (row->platform == static_cast<uint16_t>(platform) && row->language == static_cast<uint16_t>(language))
            return i;
    return -1;
}

}  // namespace morvane
