#pragma once
// The built-in code-page maps: for each of 28 8-bit code pages, its bit in
// the OS/2 code-page range fields and the Unicode value of each code. The
// TrueType import and export translate between character codes and Unicode
// values through the Windows 1252 map (index 0) and the Macintosh Roman map
// (index 9).

#include <cstdint>

namespace morvane {

struct CodePageMap {
    uint16_t rangeBit;      // bit in the OS/2 code-page range; kNoRangeBit when none
    uint16_t unicode[256];  // Unicode value of each code 0..255
};

constexpr uint16_t kNoRangeBit = 0xFFFF;
constexpr int32_t kCodePageMapCount = 28;
constexpr int32_t kWindows1252CodePage = 0;
constexpr int32_t kMacRomanCodePage = 9;

// The built-in map with that index (0..27); null for any other index.
const CodePageMap* GetCodePageMap(int32_t index);

// A user code-page definition. The program defines none, so the list of them
// is always empty; the record is kept for the stored settings that count it.
struct CodePageEntry {
    char name[80];
    uint16_t unicode[256];
    int16_t id;

    // Empty name, every value 0xFFFF, id -1.
    void Clear();
};

struct CodePageNameEntry {
    char name[80];
    int16_t first;
    int16_t second;

    // Empty name, both values -1.
    void Clear();
};

// Number of user code-page definitions: 0.
int32_t GetCodePageEntryCount();

// The code-page index given to a font that carries a Windows symbol character
// map, and to one that carries only a Macintosh character map: both the
// Windows 1252 map.
int32_t GetSymbolCodePageIndex();
int32_t GetMacRomanCodePageIndex();

}  // namespace morvane
