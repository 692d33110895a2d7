/*
 * Builds the code-page maps into one constant table at compile time and hands out pointers into
 * it, so a caller never owns or frees a map.
 */
#include "model/codepages.h"

#include <cstring>

namespace morvane {

namespace {

constexpr CodePageMap kCodePageMaps[kCodePageMapCount] = {
#include "model/codepage_tables.inc"
};

}  // namespace

const CodePageMap* GetCodePageMap(int32_t index)
{
    return index >= 0 && index < kCodePageMapCount ? &kCodePageMaps[index] : nullptr;
}

void CodePageEntry::Clear()
{
    // Clearing the whole array leaves no old characters behind the terminator.
    std::memset(name, 0, sizeof name);
    for (uint16_t& u : unicode) u = 0xFFFF;
    id = -1;
}

void CodePageNameEntry::Clear()
{
    std::memset(name, 0, sizeof name);
    first = -1;
    second = -1;
}

int32_t GetCodePageEntryCount() { return 0; }

int32_t GetSymbolCodePageIndex() { return kWindows1252CodePage; }

int32_t GetMacRomanCodePageIndex() { return kWindows1252CodePage; }

}  // namespace morvane
