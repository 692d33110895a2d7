#pragma once
// The glyph-name table: glyph names collected with a character code each (the
// TrueType import records the names of the glyphs it imports), found by name.
// Entries accumulate for the whole run; the lowest entry with a name is the
// one that name finds.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/ownedstring.h"

namespace morvane {

struct GlyphNameEntry {
    OwnedString name;   // null in the default entry
    uint16_t code = 0;  // character code

    GlyphNameEntry() = default;
    GlyphNameEntry(const char* name, uint16_t code);
};

class CGlyphNameTable {
public:
    // Room for this many entries is reserved up front, so that a typical
    // import does not reallocate.
    static constexpr int32_t kReservedEntries = 4097;

    CGlyphNameTable();

    CGlyphNameTable(const CGlyphNameTable&) = delete;
    CGlyphNameTable& operator=(const CGlyphNameTable&) = delete;

    // Index of the lowest entry whose name equals name exactly (byte-wise,
    // case-sensitive); -1 when none does or name is null.
    int32_t FindName(const char* name) const;

    // Appends the entry (name, code), even when the name is present already;
    // returns its index.
    int32_t Append(const char* name, uint16_t code);

    // Records a glyph name with its code: the entry FindName finds gets the
    // code, else a new entry is appended. Returns the entry's index.
    int32_t Record(const char* name, uint16_t code);

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }

    // The entry at index, or null outside 0..Count() - 1.
    const GlyphNameEntry* EntryAt(int32_t index) const;

    // Removes every entry.
    void Clear();

private:
    std::vector<GlyphNameEntry> entries_;
    // Name -> lowest index holding it. The keys view the entries' own
    // strings, which stay where they are while the entries move.
    std::unordered_map<std::string_view, int32_t> index_;
};

// The one table of the program.
extern CGlyphNameTable g_GlyphNameTable;

}  // namespace morvane
