#pragma once
// The table registry (which tables have a class of their own, and the order
// in which a font reads and writes them) and the tables that turn numeric
// fields of OS/2, name and cmap into words.

#include <cstdint>

namespace morvane {

// Registry indexes.
enum TTTableIndex : int {
    TT_EBDT = 0, TT_EBLC = 1, TT_EBSC = 2, TT_LTSH = 3, TT_OS2 = 4, TT_PCLT = 5, TT_VDMX = 6,
    TT_bdat = 7, TT_bloc = 8, TT_cmap = 9, TT_cvt = 10, TT_fpgm = 11, TT_gasp = 12, TT_glyf = 13,
    TT_hdmx = 14, TT_head = 15, TT_hhea = 16, TT_hmtx = 17, TT_kern = 18, TT_loca = 19, TT_maxp = 20,
    TT_name = 21, TT_post = 22, TT_prep = 23, TT_vhea = 24, TT_vmtx = 25,
};
constexpr int kTableRegistrySize = 26;

struct TTKeyName {
    uint32_t key;
    const char* name;
};
struct TTUnicodeRange {
    uint16_t bit;  // the ulUnicodeRange bit
    uint16_t first;
    uint16_t last;
    const char* name;
};
struct TTCodePage {
    uint32_t codePage;
    const char* name;
};
struct TTPlatformEncoding {
    uint16_t platform;
    uint16_t encoding;
    uint16_t format;  // the format a new cmap subtable of this pair gets
    const char* platformName;
    const char* encodingName;
};
struct TTLanguage {
    uint16_t platform;
    uint16_t language;
    const char* platformName;
    const char* languageName;
};
struct TTPanoseTexts {
    const char* texts[17];  // the digit's name, then the names of values 0 to 15
};

using TTKeyNameAccessor = const TTKeyName* (*)(int);

// Row i, or null outside the table.
const TTKeyName* TableRegistryEntry(int i);
const TTKeyName* TTWeightClassEntry(int i);
const TTKeyName* TTWidthClassEntry(int i);
const TTKeyName* TTFamilyClassEntry(int i);
const TTKeyName* TTNameIdEntry(int i);
const TTPanoseTexts* TTPanoseRow(int digit);
// Row i of the Unicode ranges: a bit can have several rows.
const TTUnicodeRange* TTUnicodeRangeEntry(int i);
constexpr int kUnicodeRangeBits = 123;
const TTCodePage* TTCodePageEntry(int i);
const TTPlatformEncoding* TTPlatformEncodingEntry(int i);
const TTLanguage* TTLanguageEntry(int i);

// The first row whose key equals key, else -1.
int FindTableIndex(uint32_t key, TTKeyNameAccessor accessor);
// The text of that row, or "".
const char* TableDescription(uint32_t key, TTKeyNameAccessor accessor);
int FindTTUnicodeRange(const char* name);
int FindTTPlatformEncoding(int platform, int encoding);
int FindTTLanguage(int platform, int language);

}  // namespace morvane
