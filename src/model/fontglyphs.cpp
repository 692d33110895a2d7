// Adding, deleting, swapping, moving and renaming the glyphs of a font. Each
// operation keeps three things in step: the glyph array, the slot table and
// the glyph indices stored inside glyphs (component references and kerning
// keys); removed and renumbered glyphs are reported to the undo ring and
// through the two hooks.
#include <algorithm>
#include <ctime>

#include "model/font.h"

namespace morvane {

// --- Notices and references ----------------------------------------------------------------------

void CFontObject::NotifyRemoved(int32_t glyphIndex)
{
    undoRing.GlyphRemoved(glyphIndex);
    OnGlyphRemoved(glyphIndex);
}

void CFontObject::NotifyMoved(int32_t oldIndex, int32_t newIndex)
{
    undoRing.GlyphMoved(oldIndex, newIndex);
    OnGlyphMoved(oldIndex, newIndex);
}

// References of every glyph outside first..last (and of the undo ring's
// copies) to glyphs first..last, which are about to go.
void CFontObject::RemoveGlyphReferences(int32_t first, int32_t last, int32_t flags)
{
    const GlyphList list = glyphs.List();
    for (int32_t i = 0; i < glyphs.Count(); ++i) {
        if (i >= first && i <= last) continue;  // going anyway
        if (CGlyph* g = glyphs.At(i)) g->RemoveGlyphRangeReferences(first, last, list, flags);
    }
    undoRing.ForEachCopy([&](CGlyph& copy) { copy.RemoveGlyphRangeReferences(first, last, list, flags); });
}

// --- Adding ------------------------------------------------------------------------------------------

int32_t CFontObject::AddNewGlyph(const char* name)
{
    const int32_t masters = std::clamp(MasterCount(), 1, kMaxMasters);
    auto glyph = std::make_unique<CGlyph>(masters);
    glyph->SetName(name);
    const int16_t half = static_cast<int16_t>(fontInfo.unitsPerEm >> 1);
    for (int32_t m = 0; m < masters; ++m) glyph->SetAdvance(m, ShortPoint(half, 0));
    return AddGlyph(std::move(glyph), 0);
}

int32_t CFontObject::AddGlyph(std::unique_ptr<CGlyph> glyph, int32_t flags)
{
    if (!glyph) return -1;
    if (!slotsBuilt_) return glyphs.Append(std::move(glyph));
    const char* name = glyph->Name();
    int32_t other, code;
    if (FindGlyphIndex(name, other)) {
        const int32_t s = SlotOfGlyph(other);
        return InsertGlyph(s >= 0 ? s : lastSlot_ + 1, std::move(glyph), flags, -1);
    }
    code = -1;
    if (encoding && encoding->FindName(name, code)) return InsertGlyph(code, std::move(glyph), flags, -1);
    return InsertGlyph(lastSlot_ + 1, std::move(glyph), flags, -1);
}

int32_t CFontObject::InsertGlyph(int32_t slot, std::unique_ptr<CGlyph> glyph, int32_t flags, int32_t)
{
    if (!glyph) return -1;
    glyph->ClearCodes();
    if (!slotsBuilt_) return glyphs.Append(std::move(glyph));
    const int32_t gi = glyphs.Count();
    // A glyph index the slot table cannot hold.
    if (gi >= kMaxSlottedGlyphs) return -1;
    char generated[kGeneratedNameSize];
    const char* name = glyph->Name();
    const bool inVector = name && encoding && encoding->Contains(name);
    const bool taken = name && NameTaken(name);

    // Beyond the last slot (or no slot at all): a new unencoded slot.
    if (slot < 0 || slot > lastSlot_) {
        if (inVector || taken) {
            MakeUniqueGlyphName(lastSlot_ + 1, generated);
            glyph->SetName(generated);
        }
        GrowLastSlot(lastSlot_ + 1);
        SetSlot(lastSlot_, static_cast<uint16_t>(gi));
        glyphs.Append(std::move(glyph));
        return gi;
    }

    const int32_t e = GlyphIndexAtSlot(slot);
    if (CGlyph* existing = GlyphAt(e)) {
        glyph->SetName(existing->Name());
        if (flags & GLYPH_MOVE_REPLACE) {
            // Composites that use the replaced glyph keep their look: their
            // components become outline while the glyph still exists.
            NotifyRemoved(e);
            RemoveGlyphReferences(e, e, GLYPH_REFS_KEEP_INDICES | GLYPH_REFS_DECOMPOSE);
            glyphs.Set(e, std::move(glyph));
            return e;
        }
        MakeUniqueGlyphName(lastSlot_ + 1, generated);
        glyphs.Rename(e, generated);
        existing->ClearCodes();
        GrowLastSlot(lastSlot_ + 1);
        SetSlot(lastSlot_, static_cast<uint16_t>(e));
        SetSlot(slot, static_cast<uint16_t>(gi));
        glyphs.Append(std::move(glyph));
        return gi;
    }

    // An empty slot within the used range.
    if (slot < kEncodedSlots) {
        glyph->SetName(encoding ? encoding->NameAt(slot) : nullptr);
    } else if (taken) {
        MakeUniqueGlyphName(slot, generated);
        glyph->SetName(generated);
    }
    SetSlot(slot, static_cast<uint16_t>(gi));
    glyphs.Append(std::move(glyph));
    return gi;
}

// --- Deleting --------------------------------------------------------------------------------------

void CFontObject::DeleteGlyphs(int32_t first, int32_t last)
{
    first = std::max(first, 0);
    last = std::min(last, glyphs.Count() - 1);
    if (first > last) return;
    RemoveGlyphReferences(first, last, GLYPH_REFS_DECOMPOSE);
    RemoveGlyphEntries(first, last);
}

void CFontObject::RemoveGlyphEntries(int32_t first, int32_t last)
{
    first = std::max(first, 0);
    last = std::min(last, glyphs.Count() - 1);
    if (first > last) return;
    for (int32_t j = first; j <= last; ++j) {
        if (!glyphs.At(j)) continue;
        NotifyRemoved(j);
        glyphs.Take(j);
    }
    glyphs.Erase(first, last);
}

// Deleting glyphs one at a time walks every glyph's references once per
// glyph. When the glyphs to go form few runs of consecutive indices, the
// references are dealt with for all of them at once instead: components
// into each run become outline while every glyph still exists (indices kept,
// so that components of components still name the right glyphs), then the
// indices above each run are lowered, highest run first. The result is the
// one the single deletions give. Returns false when single deletions are
// cheaper.
bool CFontObject::RemoveReferencesForDeletion(const std::vector<int32_t>& sorted)
{
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t g : sorted) {
        if (!runs.empty() && runs.back().second + 1 == g)
            runs.back().second = g;
        else
            runs.emplace_back(g, g);
    }
    if (runs.empty()) return true;
    if (runs.size() == 1) {
        RemoveGlyphReferences(runs[0].first, runs[0].second, GLYPH_REFS_DECOMPOSE);
        return true;
    }
    if (2 * runs.size() >= sorted.size()) return false;
    for (const auto& [first, last] : runs)
        RemoveGlyphReferences(first, last, GLYPH_REFS_KEEP_INDICES | GLYPH_REFS_DECOMPOSE);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) RemoveGlyphReferences(run->first, run->second, 0);
    return true;
}

void CFontObject::UnlinkGlyphFromSlots(int32_t g)
{
    if (!slotsBuilt_ || g < 0) return;
    const int32_t last = std::min(lastSlot_, slotTable_.Count() - 1);
    auto lowered = [g](uint16_t v) -> uint16_t {
        return v != kEmptySlot && v > g ? static_cast<uint16_t>(v - 1) : v;
    };
    for (int32_t s = 0; s <= std::min(last, kEncodedSlots - 1); ++s) {
        uint16_t& v = slotTable_.Get(s);
        v = v == g ? kEmptySlot : lowered(v);
    }
    int32_t write = kEncodedSlots;
    for (int32_t s = kEncodedSlots; s <= last; ++s) {
        const uint16_t v = slotTable_.Get(s);
        if (v == g) continue;
        slotTable_.Get(write++) = lowered(v);
    }
    ShrinkLastSlot(write - 1);
}

void CFontObject::DeleteGlyphAtSlot(int32_t slot, int32_t)
{
    const int32_t g = GlyphIndexAtSlot(slot);
    if (g < 0) return;
    DeleteGlyphs(g, g);
    UnlinkGlyphFromSlots(g);
}

void CFontObject::DeleteSlots(int32_t first, int32_t last, int32_t flags)
{
    ResetIndexRemap();
    first = std::max(first, 0);
    last = std::min(last, lastSlot_);
    if (last < first) return;
    // The glyphs that go are those of the slots first..last now.
    std::vector<int32_t> doomed;
    for (int32_t s = first; s <= last; ++s) {
        const int32_t g = GlyphIndexAtSlot(s);
        if (g < 0) continue;
        RemapRemoveIndex(g);
        if (GlyphAt(g)) doomed.push_back(g);
    }
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    const bool referencesDone = RemoveReferencesForDeletion(doomed);

    while (first <= last) {
        const int32_t g = GlyphIndexAtSlot(first);
        if (!referencesDone) {
            DeleteGlyphAtSlot(first, flags);
        } else if (g >= 0) {
            RemoveGlyphEntries(g, g);
            UnlinkGlyphFromSlots(g);
        }
        // Deleting the glyph of an unencoded slot takes the slot out: the
        // next one has moved into its place.
        if (first < kEncodedSlots || g < 0)
            ++first;
        else
            --last;
    }
}

void CFontObject::DeleteSlotRange(int32_t first, int32_t last, int32_t flags)
{
    BeginIndexRemap();
    DeleteSlots(first, last, flags);
    NotifyRemapped();
    EndIndexRemap();
}

void CFontObject::NotifyRemapped()
{
    for (int32_t i = 0; i < RemapCount(); ++i) {
        const int32_t e = remap_[static_cast<size_t>(i)];
        if (e != i) NotifyMoved(i, e);
    }
}

void CFontObject::ClearSlot(int32_t slot)
{
    if (slot < 0) return;
    if (slot < kEncodedSlots) {
        SetSlot(slot, kEmptySlot);
        return;
    }
    if (slot > lastSlot_) return;
    for (int32_t s = slot; s < lastSlot_; ++s) SetSlot(s, SlotEntry(s + 1));
    ShrinkLastSlot(lastSlot_ - 1);
}

// --- Swapping, moving, renaming --------------------------------------------------------------------

void CFontObject::SwapGlyphs(int32_t a, int32_t b)
{
    const int32_t count = glyphs.Count();
    if (a == b || a < 0 || b < 0 || a >= count || b >= count) return;
    for (int32_t i = 0; i < count; ++i)
        if (CGlyph* g = glyphs.At(i)) g->SwapGlyphReferences(a, b);
    undoRing.ForEachCopy([&](CGlyph& copy) { copy.SwapGlyphReferences(a, b); });
    glyphs.Swap(a, b);
    if (slotsBuilt_) {
        const int32_t last = std::min(lastSlot_, slotTable_.Count() - 1);
        for (int32_t s = 0; s <= last; ++s) {
            uint16_t& v = slotTable_.Get(s);
            if (v == a)
                v = static_cast<uint16_t>(b);
            else if (v == b)
                v = static_cast<uint16_t>(a);
        }
    }
    // The hooks go through a free index, so that they never see two glyphs
    // claiming one index.
    const int32_t t = count;
    glyphs.Append(nullptr);
    NotifyMoved(a, t);
    NotifyMoved(b, a);
    NotifyMoved(t, b);
    glyphs.Resize(t);
}

void CFontObject::ClearSourceSlot(int32_t from, int32_t flags)
{
    if (flags & GLYPH_MOVE_REMOVE_SOURCE)
        ClearSlot(from);
    else
        SetSlot(from, kEmptySlot);
}

int CFontObject::MoveGlyphToSlot(int32_t from, int32_t to, int32_t flags)
{
    if (from == to) return 1;
    if (from < 0 || to < 0 || to > kMaxSlot || !encoding) return 0;
    const int32_t src = GlyphIndexAtSlot(from), dst = GlyphIndexAtSlot(to);
    CGlyph* S = GlyphAt(src);
    CGlyph* D = GlyphAt(dst);
    if (!S && !D) return 0;
    char generated[kGeneratedNameSize];

    // The glyph S goes into slot to, and its source slot is cleared. Beyond
    // the last slot the source goes first, so that taking an unencoded
    // source out cannot shift the glyph away from its new slot.
    auto place = [&](int32_t index) {
        if (to > lastSlot_) {
            ClearSourceSlot(from, flags);
            GrowLastSlot(to);
            SetSlot(to, static_cast<uint16_t>(index));
        } else {
            SetSlot(to, static_cast<uint16_t>(index));
            ClearSourceSlot(from, flags);
        }
    };

    if (S && !D) {
        if ((flags & GLYPH_MOVE_RENAME) && (from < kEncodedSlots || to < kEncodedSlots)) {
            if (to < kEncodedSlots) {
                glyphs.Rename(src, encoding->NameAt(to));
            } else {
                MakeUniqueGlyphName(from, generated);
                glyphs.Rename(src, generated);
            }
        }
        place(src);
        return 1;
    }

    if (!S) {
        if (flags & GLYPH_MOVE_REPLACE) {
            DeleteSlotRange(to, to, 0);
            return 1;
        }
        if (to < kEncodedSlots) {
            GrowLastSlot(lastSlot_ + 1);
            MakeUniqueGlyphName(lastSlot_, generated);
            glyphs.Rename(dst, generated);
            SetSlot(lastSlot_, static_cast<uint16_t>(dst));
            SetSlot(to, kEmptySlot);
        }
        return 1;
    }

    if (flags & GLYPH_MOVE_RENAME) glyphs.Rename(src, D->Name());
    if (flags & GLYPH_MOVE_REPLACE) {
        BeginIndexRemap();
        DeleteGlyphs(dst, dst);
        RemapRemoveIndex(dst);
        const int32_t last = std::min(lastSlot_, slotTable_.Count() - 1);
        for (int32_t s = 0; s <= last; ++s) {
            uint16_t& v = slotTable_.Get(s);
            if (v == kEmptySlot) continue;
            const int32_t e = RemappedIndex(v);
            v = e < 0 ? kEmptySlot : static_cast<uint16_t>(e);
        }
        place(RemappedIndex(src));
        NotifyRemapped();
        EndIndexRemap();
        return 1;
    }
    GrowLastSlot(lastSlot_ + 1);
    MakeUniqueGlyphName(lastSlot_, generated);
    glyphs.Rename(dst, generated);
    SetSlot(lastSlot_, static_cast<uint16_t>(dst));
    place(src);
    return 1;
}

int CFontObject::SetGlyphName(int32_t glyphIndex, const char* name, int32_t flags)
{
    const int32_t current = SlotOfGlyph(glyphIndex);
    int32_t target = current, code = -1, other;
    if (encoding && encoding->FindName(name, code))
        target = code;
    else if (FindGlyphIndex(name, other))
        target = SlotOfGlyph(other);
    if (target != current) return MoveGlyphToSlot(current, target, flags | GLYPH_MOVE_RENAME);
    return RenameGlyphInPlace(glyphIndex, name, flags);
}

int CFontObject::RenameGlyphInPlace(int32_t glyphIndex, const char* name, int32_t)
{
    CGlyph* g = GlyphAt(glyphIndex);
    if (!name || !g || NameTaken(name)) return 0;
    if (slotsBuilt_ && encoding) {
        const int32_t current = SlotOfGlyph(glyphIndex);
        int32_t s = current, code = -1;
        bool leftEncoded = false;
        // The old name's encoded slot is emptied only when this glyph is the
        // one in it (a second glyph of that name sits elsewhere).
        if (encoding->FindName(g->Name(), code) && GlyphIndexAtSlot(code) == glyphIndex) {
            SetSlot(code, kEmptySlot);
            leftEncoded = true;
        }
        code = -1;
        if (encoding->FindName(name, code)) {
            s = code;
            // A glyph of another name in that slot moves to a new
            // unencoded slot rather than dropping out of the chart.
            const int32_t occupant = GlyphIndexAtSlot(code);
            if (occupant >= 0 && occupant != glyphIndex) {
                GrowLastSlot(lastSlot_ + 1);
                SetSlot(lastSlot_, static_cast<uint16_t>(occupant));
            }
        } else if (leftEncoded) {
            GrowLastSlot(lastSlot_ + 1);
            s = lastSlot_;
        }
        // The glyph keeps one slot: an unencoded one it leaves stays empty.
        if (current >= kEncodedSlots && s != current) SetSlot(current, kEmptySlot);
        if (s >= 0) SetSlot(s, static_cast<uint16_t>(glyphIndex));
    }
    glyphs.Rename(glyphIndex, name);
    return 1;
}

// --- Index remap table -------------------------------------------------------------------------

void CFontObject::BeginIndexRemap()
{
    remap_.assign(static_cast<size_t>(glyphs.Count()), 0);
    ResetIndexRemap();
}

void CFontObject::EndIndexRemap()
{
    remap_.clear();
    remap_.shrink_to_fit();
}

void CFontObject::ResetIndexRemap()
{
    for (size_t i = 0; i < remap_.size(); ++i) remap_[i] = static_cast<int32_t>(i);
}

int32_t CFontObject::RemappedIndex(int32_t oldIndex) const
{
    return oldIndex >= 0 && oldIndex < RemapCount() ? remap_[static_cast<size_t>(oldIndex)] : -1;
}

void CFontObject::RemapRemoveIndex(int32_t oldIndex)
{
    // An index removed already is not counted twice.
    if (RemappedIndex(oldIndex) < 0) return;
    remap_[static_cast<size_t>(oldIndex)] = -1;
    for (size_t j = static_cast<size_t>(oldIndex) + 1; j < remap_.size(); ++j)
        if (remap_[j] >= 0) --remap_[j];
}

// --- Generated names -----------------------------------------------------------------------------

// The pattern printed with the number: "%u" (also "%d", "%i") is the number,
// "%%" a percent sign; anything else is copied. A pattern without a number
// gets it at its end, so that different numbers always give different names.
void CFontObject::FormatNumber(uint32_t number, char (&buffer)[kGeneratedNameSize]) const
{
    size_t out = 0;
    auto put = [&](char c) {
        if (out + 1 < sizeof(buffer)) buffer[out++] = c;
    };
    auto putNumber = [&] {
        char digits[12];
        int32_t n = 0;
        uint32_t v = number;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (n) put(digits[--n]);
    };
    bool printed = false;
    for (size_t i = 0; i < sizeof(namePattern) && namePattern[i]; ++i) {
        const char c = namePattern[i];
        const char next = i + 1 < sizeof(namePattern) ? namePattern[i + 1] : '\0';
        if (c == '%' && !printed && (next == 'u' || next == 'd' || next == 'i')) {
            putNumber();
            printed = true;
            ++i;
        } else if (c == '%' && next == '%') {
            put('%');
            ++i;
        } else {
            put(c);
        }
    }
    if (!printed) putNumber();
    buffer[out] = '\0';
}

void CFontObject::FormatGeneratedName(int32_t number, char (&buffer)[kGeneratedNameSize])
{
    if (number < 0) number = random_.Next() * 4096 / CPseudoRandom::kMax;
    FormatNumber(static_cast<uint32_t>(number), buffer);
}

int32_t CFontObject::MakeUniqueGlyphName(int32_t number, char (&buffer)[kGeneratedNameSize])
{
    FormatGeneratedName(number, buffer);
    random_.Seed(static_cast<uint32_t>(std::time(nullptr)));
    // Numbers in turn, then random ones, then in turn again: a font has
    // only so many glyphs, so the last run finds a free name.
    uint32_t n = static_cast<uint32_t>(number);
    for (int32_t k = 0; NameTaken(buffer); ++k) {
        ++n;
        if (k < kSequentialNameTries - 1)
            FormatGeneratedName(static_cast<int32_t>(n), buffer);
        else if (k < kSequentialNameTries - 1 + kRandomNameTries)
            FormatGeneratedName(-1, buffer);
        else
            FormatNumber(n, buffer);
    }
    return static_cast<int32_t>(n + 1);
}

}  // namespace morvane
