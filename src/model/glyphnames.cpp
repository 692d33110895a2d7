/*
 * Keeps glyph names and their codes in a vector, with a hash index from a name to the first entry
 * holding it. Record looks a name up before it appends, while Append adds without looking.
 */
#include "model/glyphnames.h"

namespace morvane {

CGlyphNameTable g_GlyphNameTable;

GlyphNameEntry::GlyphNameEntry(const char* text, uint16_t c) : name(DupTrimmed(text)), code(c) {}

CGlyphNameTable::CGlyphNameTable()
{
    entries_.reserve(kReservedEntries);
    index_.reserve(kReservedEntries);
}

int32_t CGlyphNameTable::FindName(const char* name) const
{
    if (!name) return -1;
    auto it = index_.find(std::string_view(name));
    return it == index_.end() ? -1 : it->second;
}

int32_t CGlyphNameTable::Append(const char* name, uint16_t code)
{
    const int32_t index = Count();
    entries_.emplace_back(name, code);
    // emplace leaves an existing key alone, so a repeated name keeps its lowest index.
    if (const char* stored = entries_.back().name.Get()) index_.emplace(std::string_view(stored), index);
    return index;
}

int32_t CGlyphNameTable::Record(const char* name, uint16_t code)
{
    int32_t found = FindName(name);
    if (found < 0) return Append(name, code);
    entries_[static_cast<size_t>(found)].code = code;
    return found;
}

const GlyphNameEntry* CGlyphNameTable::EntryAt(int32_t index) const
{
    return index >= 0 && index < Count() ? &entries_[static_cast<size_t>(index)] : nullptr;
}

void CGlyphNameTable::Clear()
{
    // The index goes first, since its keys point into strings the entries own.
    index_.clear();
    entries_.clear();
}

}  // namespace morvane
