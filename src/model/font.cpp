/*
 * Keeps a font's glyphs, finds them by name and maps character slots to them. The glyph array
 * holds a name index that edits keep up to date or mark invalid, and the next name lookup rebuilds
 * an invalid one. RebuildSlots matches the encoding vector's names to the glyph names and fills
 * the slot table, which the slot lookups read; while slotsBuilt_ is 0 they find no glyph. Editing
 * the glyphs or changing the encoding leaves the slot table as it was, so RebuildSlots has to run
 * again for the slots to follow. Widths are measured from the glyphs directly, without slots.
 */
#include "model/font.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

namespace morvane {

// --- Glyph array -----------------------------------------------------------------------

// A glyph pointer counts 4 bytes in the 32-bit layout: growth step 16.
CGlyphArray::CGlyphArray() : entries_(1, 4) {}

// The rows are raw pointers, so the glyphs have to be deleted here and not left to entries_.
CGlyphArray::~CGlyphArray() { Clear(); }

CGlyph* CGlyphArray::At(int32_t i) const
{
    CGlyph* const* row = entries_.Row(i);
    return row ? *row : nullptr;
}

// The entry's former glyph goes to the caller. At a negative index nothing is stored and the glyph
// passed in comes back, so it is not lost.
std::unique_ptr<CGlyph> CGlyphArray::Set(int32_t i, std::unique_ptr<CGlyph> glyph)
{
    if (i < 0) return glyph;
    // At makes the row when i lies past the end; Append relies on this with i equal to Count().
    CGlyph** row = entries_.At(i);
    std::unique_ptr<CGlyph> old(*row);
    IndexRemove(i, old.get());
    *row = glyph.release();
    IndexAdd(i, *row);
    return old;
}

int32_t CGlyphArray::Append(std::unique_ptr<CGlyph> glyph)
{
    const int32_t i = Count();
    Set(i, std::move(glyph));
    return i;
}

// Leaves an empty entry behind instead of closing the gap, so the indices of the other glyphs stay
// valid.
std::unique_ptr<CGlyph> CGlyphArray::Take(int32_t i)
{
    CGlyph** row = entries_.Row(i);
    if (!row) return nullptr;
    std::unique_ptr<CGlyph> old(*row);
    *row = nullptr;
    IndexRemove(i, old.get());
    return old;
}

void CGlyphArray::Swap(int32_t a, int32_t b)
{
    CGlyph** ra = entries_.Row(a);
    CGlyph** rb = entries_.Row(b);
    if (!ra || !rb || a == b) return;
    // Both glyphs leave the index under their old positions before the pointers change places.
    IndexRemove(a, *ra);
    IndexRemove(b, *rb);
    std::swap(*ra, *rb);
    IndexAdd(a, *ra);
    IndexAdd(b, *rb);
}

void CGlyphArray::Erase(int32_t first, int32_t last)
{
    if (first < 0) first = 0;
    if (last >= Count()) last = Count() - 1;
    if (first > last) return;
    // Erasing at the end moves no other glyph, so the index can be corrected name by name. Erasing
    // 2..3 of six entries turns 4 and 5 into 2 and 3, and the whole index is dropped instead.
    const bool tail = last == Count() - 1;
    for (int32_t i = first; i <= last; ++i) {
        std::unique_ptr<CGlyph> g(entries_.Get(i));
        entries_.Get(i) = nullptr;
        if (tail) IndexRemove(i, g.get());
    }
    entries_.RemoveRows(first, last - first + 1);
    entries_.Compact(true);
    // The later glyphs have new indices.
    if (!tail) indexValid_ = false;
}

void CGlyphArray::Reserve(int32_t n) { entries_.Reserve(n); }

// Shrinking deletes the glyphs cut off; growing adds empty entries by touching the last new row.
void CGlyphArray::Resize(int32_t n)
{
    if (n < 0) n = 0;
    if (n < Count())
        Erase(n, Count() - 1);
    else if (n > Count())
        entries_.At(n - 1);
}

void CGlyphArray::DropTrailingEmpty()
{
    // Empty entries have no name in the index, so removing them leaves it correct.
    int32_t n = Count();
    while (n > 0 && !entries_.Get(n - 1)) --n;
    entries_.RemoveRows(n, Count() - n);
    entries_.Compact(true);
}

void CGlyphArray::Clear()
{
    for (int32_t i = 0; i < Count(); ++i) {
        delete entries_.Get(i);
        entries_.Get(i) = nullptr;
    }
    entries_.RemoveRows(0, Count());
    entries_.Compact(true);
    index_.clear();
    // An empty index is the right one for an empty array, so no rebuild is due.
    indexValid_ = true;
}

void CGlyphArray::Rename(int32_t i, const char* name)
{
    CGlyph* g = At(i);
    if (!g) return;
    // The index entry is found through the glyph's present name, so it has to go before SetName
    // replaces that name.
    IndexRemove(i, g);
    g->SetName(name);
    IndexAdd(i, g);
}

// Gives the lowest index that holds the name, or -1. The lookup is const but may rebuild the
// index.
int32_t CGlyphArray::FindName(const char* name) const
{
    if (!name || !*name) return -1;
    if (!indexValid_) RebuildIndex();
    auto it = index_.find(name);
    const int32_t found = it == index_.end() ? -1 : it->second.lowest;
    // Names change only through this array or the font, or NamesChanged()
    // is called afterwards.
    assert(found == LinearFind(name));
    return found;
}

int32_t CGlyphArray::LinearFind(const char* name) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const CGlyph* g = entries_.Get(i);
        const char* n = g ? g->Name() : nullptr;
        if (n && std::strcmp(n, name) == 0) return i;
    }
    return -1;
}

void CGlyphArray::IndexAdd(int32_t i, const CGlyph* glyph)
{
    const char* name = glyph ? glyph->Name() : nullptr;
    // An invalid index is not maintained, because RebuildIndex starts from nothing anyway.
    if (!indexValid_ || !name) return;
    auto [it, inserted] = index_.try_emplace(name, NameSlot{i, 1});
    if (!inserted) {
        ++it->second.holders;
        it->second.lowest = std::min(it->second.lowest, i);
    }
}

void CGlyphArray::IndexRemove(int32_t i, const CGlyph* glyph)
{
    const char* name = glyph ? glyph->Name() : nullptr;
    if (!indexValid_ || !name) return;
    auto it = index_.find(name);
    // The glyph's name is not in the index, so the name was changed behind the array's back and
    // the index can't be relied on.
    if (it == index_.end()) {
        indexValid_ = false;
        return;
    }
    // With holders at 2 and 5, removing 5 leaves lowest = 2 correct. Removing 2 leaves one holder
    // whose position isn't recorded, so the index becomes invalid.
    if (--it->second.holders <= 0)
        index_.erase(it);
    else if (it->second.lowest == i)
        indexValid_ = false;  // the next holder has to be looked for
}

void CGlyphArray::RebuildIndex() const
{
    index_.clear();
    index_.reserve(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) {
        const CGlyph* g = entries_.Get(i);
        const char* name = g ? g->Name() : nullptr;
        if (!name) continue;
        // Indices rise through the loop, so the first insertion already has the lowest one and
        // later holders are only counted.
        auto [it, inserted] = index_.try_emplace(name, NameSlot{i, 1});
        if (!inserted) ++it->second.holders;
    }
    indexValid_ = true;
}

// --- Construction -------------------------------------------------------------------------

CFontObject::CFontObject(int createVector) : slotTable_(1)
{
    slotTable_.Default() = kEmptySlot;
    if (createVector) {
        encoding = std::make_unique<CEncodingVector>();
        // Encoding 1 is the default. The fallback gives placeholder names when no listed file has
        // that id.
        g_EncodingFiles.LoadById(*encoding, 1, true);
    }
}

CFontObject::~CFontObject() = default;

void CFontObject::OnGlyphRemoved(int32_t) {}

void CFontObject::OnGlyphMoved(int32_t, int32_t) {}

// --- Encoding -------------------------------------------------------------------------------

int LoadEncodingForKind(int32_t kind, CEncodingVector* target, const CEncodingVector* own)
{
    if (!target) return 0;
    // Kind 0 is the font's own encoding, which has no file; without a saved copy the target stays
    // as it is.
    if (kind == 0) return own ? target->CopyFrom(own) : 0;
    int result = g_EncodingFiles.LoadById(*target, kind, false);
    // Reached when the kind is not listed or its file can't be read. A result of 0 from here means
    // that the target holds placeholder names only.
    if (!result) result = g_EncodingFiles.LoadById(*target, 1, true);
    return result;
}

int CFontObject::SetEncodingKind(int32_t kind)
{
    if (kind == encodingKind) return 0;
    // The load below overwrites the vector, so the font's own names are saved first;
    // SetEncodingKind(0) brings them back from this copy.
    if (encodingKind == 0 && !ownEncoding) {
        ownEncoding = std::make_unique<CEncodingVector>();
        ownEncoding->CopyFrom(encoding.get());
    }
    if (!encoding) encoding = std::make_unique<CEncodingVector>();
    encodingKind = kind;
    LoadEncodingForKind(kind, encoding.get(), ownEncoding.get());
    // 1 says that the kind changed, not that an encoding file was loaded.
    return 1;
}

namespace {

// Equal ignoring the case of ASCII letters.
bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        // Checked before the end test, so strings of different length part at the shorter one's
        // NUL and nothing is read beyond it.
        if (x != y) return false;
        if (!x) return true;
    }
}

}  // namespace

// "symbolencoding" selects kind 7, since case is ignored; a null or unknown name leaves kind 1.
void CFontObject::SetEncodingByName(const char* postScriptName)
{
    encodingKind = 1;
    if (!postScriptName) return;
    static const struct {
        const char* name;
        int32_t kind;
    } kNames[] = {{"StandardEncoding", 1}, {"SymbolEncoding", 7}, {"ISOLatin1Encoding", 3}};
    for (const auto& n : kNames) {
        if (EqualNoCase(postScriptName, n.name)) {
            SetEncodingKind(n.kind);
            return;
        }
    }
}

// --- Slots ---------------------------------------------------------------------------------------

void CFontObject::RebuildSlots()
{
    slotsBuilt_ = 1;
    slotCount = kEncodedSlots;
    if (!encoding) {
        encoding = std::make_unique<CEncodingVector>();
        g_EncodingFiles.LoadById(*encoding, 1, true);
    }
    // Slots store 16-bit glyph indices, so glyphs from kMaxSlottedGlyphs on get no slot.
    const int32_t n = std::min(glyphs.Count(), kMaxSlottedGlyphs);
    // Leaves room for the case that no glyph is encoded, and never goes below the present size, so
    // that old entries are cleared too.
    const int32_t size = std::max({1024, n + kEncodedSlots, slotTable_.Count()});
    slotTable_.At(size - 1);
    slotTable_.FillRows(0, size - 1, kEmptySlot);

    // The vector's names with their lowest codes.
    std::unordered_map<std::string_view, int32_t> codes;
    codes.reserve(CEncodingVector::kCodes);
    for (int32_t c = 0; c < CEncodingVector::kCodes; ++c) {
        const char* name = encoding->NameAt(c);
        if (name) codes.try_emplace(name, c);
    }
    auto codeOf = [&](const CGlyph* g) {
        const char* name = g->Name();
        if (!name) return -1;
        auto it = codes.find(name);
        return it == codes.end() ? -1 : it->second;
    };

    // The highest glyph index carrying a code's name takes its slot.
    for (int32_t i = 0; i < n; ++i) {
        // Later glyphs overwrite earlier ones: if glyphs 3 and 9 both carry the name of code 65,
        // slot 65 ends with 9.
        const CGlyph* g = glyphs.At(i);
        if (!g) continue;
        const int32_t c = codeOf(g);
        if (c >= 0) slotTable_.Get(c) = static_cast<uint16_t>(i);
    }
    // Every other glyph, a second one of an encoded name included, gets an
    // unencoded slot in glyph-index order.
    int32_t u = 0;
    for (int32_t i = 0; i < n; ++i) {
        const CGlyph* g = glyphs.At(i);
        if (!g) continue;
        const int32_t c = codeOf(g);
        // Needs the first pass finished, since only then is a slot's holder final. In the example
        // above glyph 9 is skipped and glyph 3 gets an unencoded slot.
        if (c >= 0 && slotTable_.Get(c) == i) continue;
        ++u;
        slotTable_.Get(kEncodedSlots - 1 + u) = static_cast<uint16_t>(i);
    }
    // Without unencoded glyphs this is the last encoded slot.
    lastSlot_ = kEncodedSlots - 1 + u;
}

void CFontObject::CopySlotsFrom(const CFontObject& source)
{
    // The table holds glyph indices, not names, so the copy fits only a font with the same glyph
    // order.
    slotTable_.Assign(source.slotTable_);
    lastSlot_ = source.lastSlot_;
    slotsBuilt_ = source.slotsBuilt_;
}

uint16_t CFontObject::SlotEntry(int32_t slot) const
{
    const uint16_t* row = slotTable_.Row(slot);
    return row ? *row : kEmptySlot;
}

void CFontObject::SetSlot(int32_t slot, uint16_t value)
{
    // Raises no lastSlot_. For a slot beyond it call GrowLastSlot first: GlyphAtSlot ignores such
    // a slot, and growing later would clear the value again.
    if (slot < 0) return;
    *slotTable_.At(slot) = value;
}

void CFontObject::GrowLastSlot(int32_t newLast)
{
    if (newLast <= lastSlot_) return;
    slotTable_.At(newLast);
    slotTable_.FillRows(lastSlot_ + 1, newLast, kEmptySlot);
    lastSlot_ = newLast;
}

void CFontObject::ShrinkLastSlot(int32_t newLast)
{
    if (newLast >= lastSlot_) return;
    // The table keeps its rows; clearing them stops GlyphIndexAtSlot, which doesn't check
    // lastSlot_, from finding the dropped glyphs.
    slotTable_.FillRows(newLast + 1, std::min(lastSlot_, slotTable_.Count() - 1), kEmptySlot);
    lastSlot_ = newLast;
}

// --- Lookup ---------------------------------------------------------------------------------------

int32_t CFontObject::GlyphIndexAtSlot(int32_t slot) const
{
    if (!slotsBuilt_ || slot < 0) return -1;
    const uint16_t v = SlotEntry(slot);
    return v == kEmptySlot ? -1 : v;
}

CGlyph* CFontObject::GlyphAtSlot(int32_t slot) const
{
    if (slot > lastSlot_) return nullptr;
    const int32_t gi = GlyphIndexAtSlot(slot);
    return gi < 0 ? nullptr : GlyphAt(gi);
}

int32_t CFontObject::SlotOfGlyph(int32_t glyphIndex) const
{
    if (glyphIndex < 0 || glyphIndex >= kMaxSlottedGlyphs || !slotsBuilt_) return -1;
    // A linear search from slot 0, so the lowest slot wins if several hold the glyph.
    const int32_t last = std::min(lastSlot_, slotTable_.Count() - 1);
    const uint16_t* table = slotTable_.Data();
    for (int32_t s = 0; s <= last; ++s)
        if (table[s] == glyphIndex) return s;
    return -1;
}

int CFontObject::FindGlyphIndex(const char* name, int32_t& index) const
{
    // On failure index is -1.
    index = glyphs.FindName(name);
    return index >= 0 ? 1 : 0;
}

CGlyph* CFontObject::FindGlyph(const char* name) const
{
    int32_t index;
    return FindGlyphIndex(name, index) ? GlyphAt(index) : nullptr;
}

int32_t CFontObject::GlyphIndexByVectorName(int32_t code, const CEncodingVector* vector) const
{
    if (!vector || code < 0 || code >= CEncodingVector::kCodes) return -1;
    // Works without slots. Of two glyphs with the same name this finds the lower index, while
    // RebuildSlots puts the higher one in the code's slot.
    return glyphs.FindName(vector->NameAt(code));
}

uint16_t CFontObject::CharCodeOfSlot(int32_t slot) const
{
    return slot >= 0 && slot < kEncodedSlots ? static_cast<uint16_t>(slot) : 0xFFFF;
}

const char* CFontObject::SlotName(int32_t slot) const
{
    if (!encoding) return nullptr;
    if (const CGlyph* g = GlyphAtSlot(slot)) return g->Name();
    // An empty encoded slot still shows the name its code expects; NameAt gives null for slots
    // past the codes.
    return encoding->NameAt(slot);
}

void CFontObject::MasterRange(int32_t master, int32_t& first, int32_t& last) const
{
    if (master == -1) {
        first = 0;
        last = MasterCount() - 1;
    } else {
        // The number is passed on unchecked; MeasureAverageWidth limits the range itself.
        first = last = master;
    }
}

const char* CFontObject::DisplayName() const
{
    return fontInfo.fullName ? fontInfo.fullName.Get() : fontInfo.fontName.Get();
}

// --- Font-wide measures ------------------------------------------------------------------------

const LetterFrequency g_LetterFrequencies[27] = {
    {"a", 64}, {"b", 14}, {"c", 27}, {"d", 35},  {"e", 100}, {"f", 20}, {"g", 14},     {"h", 42}, {"i", 63},
    {"j", 3},  {"k", 6},  {"l", 35}, {"m", 20},  {"n", 56},  {"o", 56}, {"p", 17},     {"q", 4},  {"r", 49},
    {"s", 56}, {"t", 71}, {"u", 31}, {"v", 10},  {"w", 18},  {"x", 3},  {"y", 18},     {"z", 2},  {"space", 166},
};

void CFontObject::ComputeAverageWidth(int32_t master)
{
    MeasureAverageWidth(master, masterParams);
}

void CFontObject::MeasureAverageWidth(int32_t master, MasterParamsSet& params) const
{
    int32_t first, last;
    MasterRange(master, first, last);
    // Only masters the parameter set holds.
    first = std::max(first, 0);
    last = std::min(last, kMaxMasters - 1);
    if (first > last) return;
    // The maximum advance comes from the glyphs as they are now, not from
    // what earlier glyphs left behind.
    for (int32_t m = first; m <= last; ++m) params.masters[m].maxAdvanceWidth = 0;
    if (glyphs.Count() == 0) {
        for (int32_t m = first; m <= last; ++m) params.masters[m].averageWidth = 0;
        return;
    }
    int64_t plain[kMaxMasters] = {}, weighted[kMaxMasters] = {};
    int64_t total = 0, k = 0;
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        const CGlyph* g = glyphs.At(i);
        if (!g) continue;
        for (int32_t m = first; m <= last; ++m) {
            const int32_t advance = g->Advance(m).x;
            MasterParams& p = params.masters[m];
            // Starts from 0, so negative advances do not show in the maximum.
            p.maxAdvanceWidth = std::max(p.maxAdvanceWidth, advance);
            plain[m] += advance;
        }
        if (const char* name = g->Name()) {
            for (const LetterFrequency& f : g_LetterFrequencies) {
                if (std::strcmp(name, f.name) != 0) continue;
                total += f.weight;
                for (int32_t m = first; m <= last; ++m) weighted[m] += static_cast<int64_t>(f.weight) * g->Advance(m).x;
                break;
            }
        }
        // Counts the glyphs present, unnamed ones included, but not empty entries.
        ++k;
    }
    for (int32_t m = first; m <= last; ++m) {
        int64_t average = 0;
        // The 27 weights add up to 1000, which one glyph for each name reaches. A font lacking
        // only "z" stops at 998 and gets the plain mean: advances 500 and 601 give 550, the
        // fraction dropped.
        if (total == 1000)
            average = weighted[m] / total;
        else if (k > 0)
            average = plain[m] / k;
        params.masters[m].averageWidth = static_cast<int32_t>(average);
    }
}

void CFontObject::FreeGlyphImages()
{
    for (int32_t i = 0; i < glyphs.Count(); ++i)
        if (CGlyph* g = glyphs.At(i)) g->DropChartImage();
}

}  // namespace morvane
