// Kerning over every glyph, chart stepping, the metrics window's glyph text
// and the OS/2 class words.

#include "model/fontutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

// The magnitude of a stored value; -32768 is the largest, not a negative one.
int32_t Magnitude(int16_t v) { return v < 0 ? -static_cast<int32_t>(v) : v; }

}  // namespace

// --- Kerning ---------------------------------------------------------------------------

void CFontObject::ZeroSmallKerning(int32_t threshold, int32_t master)
{
    // The comparison is strict and ignores the sign: with a threshold of 10, both 9 and -9 are
    // zeroed while 10 and -10 stay. A threshold of 0 or less changes nothing.
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        CGlyph* g = glyphs.At(i);
        if (!g) continue;
        int32_t pair = 0;
        while (pair < g->KernPairCount()) {
            // The count shows whether the call removed the pair. If it stayed, the index has to
            // advance, or the loop would test the same pair forever.
            const int32_t before = g->KernPairCount();
            if (Magnitude(g->KernValueAt(pair, master)) < threshold)
                g->SetKernValue(g->KernKeys().Get(pair), 0, master, 0);
            // A removed pair brings the next one into its place.
            if (g->KernPairCount() == before) ++pair;
        }
    }
}

void CFontObject::ClearAllKerning()
{
    for (int32_t i = 0; i < glyphs.Count(); ++i)
        if (CGlyph* g = glyphs.At(i)) g->ClearKerning();
}

void CFontObject::RemoveKerning(int32_t master)
{
    // Clears one master's values, where ClearAllKerning drops the kerning of whole glyphs.
    for (int32_t i = 0; i < glyphs.Count(); ++i)
        if (CGlyph* g = glyphs.At(i); g && g->KernPairCount() > 0) g->ClearKerningMaster(master);
}

int CFontObject::HasKerning() const
{
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        const CGlyph* g = glyphs.At(i);
        if (!g || !g->KernValues()) continue;
        // Each row is a pair and each column a master. Pairs whose values are zero in every master
        // do not count as kerning.
        const CDynArray<int16_t>& values = *g->KernValues();
        for (int32_t pair = 0; pair < values.Count(); ++pair) {
            const int16_t* row = values.Row(pair);
            for (int32_t m = 0; m < values.Columns(); ++m)
                if (row[m] != 0) return 1;
        }
    }
    return 0;
}

int32_t CFontObject::CountKerningPairs(int32_t master) const
{
    // Pairs that are zero in this master are left out. KeepStrongestKerning collects its records
    // by the same rule, so this count is also the number of its records.
    int32_t n = 0;
    for (int32_t i = 0; i < glyphs.Count(); ++i)
        if (const CGlyph* g = glyphs.At(i))
            for (int32_t pair = 0; pair < g->KernPairCount(); ++pair)
                if (g->KernValueAt(pair, master) != 0) ++n;
    return n;
}

void CFontObject::KeepStrongestKerning(int32_t keep, int32_t master)
{
    const int32_t n = CountKerningPairs(master);
    if (n == 0 || keep >= n) return;
    struct Record {
        int32_t magnitude;
        int32_t left;
        int32_t key;
    };
    // All pairs are collected before any is changed, because setting a value to zero can remove a
    // pair and shift those after it. For the same reason a record holds the pair's key, not its
    // position.
    std::vector<Record> records;
    records.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < glyphs.Count(); ++i)
        if (const CGlyph* g = glyphs.At(i))
            for (int32_t pair = 0; pair < g->KernPairCount(); ++pair)
                if (const int16_t v = g->KernValueAt(pair, master); v != 0)
                    records.push_back({Magnitude(v), i, g->KernKeys().Get(pair)});
    // Equal magnitudes keep the order of the walk.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.magnitude > b.magnitude; });
    // With values 50, -80 and 20 and keep at 2, the order is 80, 50, 20 and only the 20 is zeroed.
    // A keep of 0 or less zeroes them all. Among equal magnitudes at the cut, the pair of the
    // lower glyph index survives.
    for (size_t r = static_cast<size_t>(std::max(keep, 0)); r < records.size(); ++r)
        glyphs.At(records[r].left)->SetKernValue(records[r].key, 0, master, 0);
}

// --- Chart ------------------------------------------------------------------------------

int32_t CFontObject::AverageCapitalWidth(int32_t master) const
{
    int64_t sum = 0;
    int32_t count = 0;
    // Letters without a glyph lower neither the sum nor the count. The division drops the
    // fraction, so widths 700, 650 and 601 average 650, and a font with no capitals gives 0.
    for (int32_t s = 'A'; s <= 'Z'; ++s)
        if (const CGlyph* g = GlyphAtSlot(s)) {
            sum += g->Advance(master).x;
            ++count;
        }
    return count > 0 ? static_cast<int32_t>(sum / count) : 0;
}

int32_t CFontObject::PreviousGlyph(int32_t glyphIndex, int32_t flags, int32_t* slot) const
{
    int32_t s = SlotOfGlyph(glyphIndex);
    // A glyph without a slot is stepped through by glyph index instead, and then *slot receives
    // that glyph index, not a slot number.
    if (s < 0) {
        int32_t i = glyphIndex - 1;
        if (flags & 1)
            while (i >= 0 && !GlyphAt(i)) --i;
        if (i < 0) i = -1;
        if (slot) *slot = i;
        return i;
    }
    --s;
    // Bit 0 of flags skips empty slots. Without it the result can be -1 while *slot is 0 or more,
    // which means an empty slot; -1 in both means the start was passed.
    if (flags & 1)
        while (s >= 0 && GlyphIndexAtSlot(s) < 0) --s;
    if (slot) *slot = s < 0 ? -1 : s;
    return s < 0 ? -1 : GlyphIndexAtSlot(s);
}

int32_t CFontObject::NextGlyph(int32_t glyphIndex, int32_t flags, int32_t* slot) const
{
    int32_t s = SlotOfGlyph(glyphIndex);
    // Mirrors PreviousGlyph: glyphs without a slot move along the glyph indexes, the others along
    // the slots, and passing the end gives -1.
    if (s < 0) {
        int32_t i = glyphIndex + 1;
        if (flags & 1)
            while (i < GlyphCount() && !GlyphAt(i)) ++i;
        if (i >= GlyphCount()) i = -1;
        if (slot) *slot = i;
        return i;
    }
    ++s;
    if (flags & 1)
        while (s <= LastSlot() && GlyphIndexAtSlot(s) < 0) ++s;
    if (s > LastSlot()) s = -1;
    if (slot) *slot = s;
    return s < 0 ? -1 : GlyphIndexAtSlot(s);
}

// --- Glyph text ------------------------------------------------------------------------

namespace {

bool EndsToken(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The glyph in the slot a number token names, or -1.
int32_t GlyphOfNumber(const CFontObject& font, const char* digits, int base)
{
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this one.
    errno = 0;
    const unsigned long v = std::strtoul(digits, &end, base);
    // Refuses a token with no digits, one too large for unsigned long, and one that the cast to
    // int32_t below could not hold.
    if (end == digits || errno == ERANGE || v > 0x7FFFFFFFul) return -1;
    return font.GlyphIndexAtSlot(static_cast<int32_t>(v));
}

}  // namespace

int32_t ParseGlyphText(int32_t* out, int32_t maximum, const char* text, const CFontObject& font,
                       int32_t* positions, int32_t atValue)
{
    // Even an empty text writes positions[0], so a caller can rely on the closing entry.
    if (!text || !*text) {
        if (positions) positions[0] = 0;
        return 0;
    }
    // With atValue at 0 or more and every glyph found, "A/B @" yields three glyphs and the
    // positions 0, 1, 4 and 5, the last being the length of the text.
    int32_t n = 0;
    const char* p = text;
    auto record = [&](int32_t glyph, const char* start) {
        // A glyph that is not found is dropped without a trace in either array, so n can be less
        // than the number of tokens.
        if (glyph < 0) return;
        out[n] = glyph;
        if (positions) positions[n] = static_cast<int32_t>(start - text);
        ++n;
    };
    while (*p && n < maximum) {
        const char* start = p;
        // A negative atValue turns the placeholder off, and '@' is then read as an ordinary
        // character.
        if (atValue >= 0 && *p == '@') {
            if (p[1] == '@') {
                record(font.GlyphIndexAtSlot('@'), start);
                p += 2;
            } else {
                record(atValue, start);
                ++p;
            }
        } else if (*p == '/' && p[1] == '/') {
            record(font.GlyphIndexAtSlot('/'), start);
            p += 2;
        } else if (*p == '/') {
            ++p;
            char token[kGlyphTextTokenLength + 1];
            int32_t length = 0;
            while (*p && !EndsToken(*p) && *p != '/') {
                // Characters beyond the limit are consumed but not stored, so a long name is cut
                // and its tail is not read as separate characters.
                if (length < kGlyphTextTokenLength) token[length++] = *p;
                ++p;
            }
            token[length] = 0;
            // Only one separator belongs to the token; a second space is read as a character of
            // its own. A '/' is left in place because it starts the next token.
            if (EndsToken(*p)) ++p;
            int32_t glyph = -1;
            if (token[0] == '#')
                glyph = GlyphOfNumber(font, token + 1, 16);
            else if (token[0] >= '0' && token[0] <= '9')
                glyph = GlyphOfNumber(font, token, 10);
            else
                font.FindGlyphIndex(token, glyph);
            record(glyph, start);
        } else {
            // The cast keeps bytes above 127 from becoming negative slot numbers.
            record(font.GlyphIndexAtSlot(static_cast<unsigned char>(*p)), start);
            ++p;
        }
    }
    // The closing entry comes after the last glyph, so positions needs room for maximum + 1
    // entries. It holds the full text length even when the maximum stopped the loop early.
    if (positions) positions[n] = static_cast<int32_t>(std::strlen(text));
    return n;
}

// --- OS/2 classes ---------------------------------------------------------------------

int32_t WeightIndexFromWeightClass(int32_t weightClass)
{
    // Gives one weight index per hundred, with the rest rounded down: 450 takes entry 4 and gives
    // 7, "normal". The two range tests come before the lookup because the table ends at 8, and
    // -150 / 100 would give the index -1.
    static constexpr int32_t kByHundreds[] = {0, 0, 2, 3, 7, 9, 11, 13, 14};
    if (weightClass >= 900) return 15;
    if (weightClass < 0) return 0;
    return kByHundreds[weightClass / 100];
}

// The classes 1 to 9 are already the indexes of g_WidthNames. Other values pass through unchanged,
// and WidthName answers null for those outside its table.
int32_t WidthIndexFromWidthClass(int32_t widthClass) { return widthClass; }

// --- Stem helpers ---------------------------------------------------------------------

int32_t MinDistanceToValues(const int32_t* values, int32_t count, int32_t v)
{
    // This is the answer for an empty list. Otherwise the first distance replaces it whatever its
    // size, so larger distances are reported as they are.
    int64_t best = 0x10000;
    for (int32_t i = 0; i < count; ++i) {
        // The difference of two 32-bit values can exceed 32 bits, so it is taken in 64 and capped
        // on return. Values 20 and 80 with v at 70 give 50 and 10, so the result is 10.
        const int64_t d = values[i] >= v ? int64_t{values[i]} - v : int64_t{v} - values[i];
        if (i == 0 || d < best) best = d;
    }
    return static_cast<int32_t>(std::min<int64_t>(best, 0x7FFFFFFF));
}

}  // namespace morvane
