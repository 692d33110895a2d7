// Kerning pairs of a glyph: the glyph is the left glyph of each pair; the
// kerning keys name the right glyphs, and each pair has one value per master.
// Both tables always have the same number of rows; lookups take the first
// pair with a key.

#include <algorithm>
#include <cstring>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Keeps the rows for which keep(value) is true (keep may change the value),
// moving the kept rows down in order; returns the number dropped. Every
// array in `with` loses and moves the same rows.
template <typename T, typename Keep>
int32_t FilterRows(CDynArray<T>& rows, CDynArray<int16_t>* with, Keep keep)
{
    int32_t kept = 0;
    const int32_t n = rows.Count();
    for (int32_t r = 0; r < n; ++r) {
        T value = rows.Get(r);
        if (!keep(value)) continue;
        rows.Get(kept) = value;
        if (with && kept != r) {
            int16_t* to = with->Row(kept);
            const int16_t* from = with->Row(r);
            if (to && from) std::memcpy(to, from, static_cast<size_t>(with->RowSize()));
        }
        ++kept;
    }
    if (kept == n) return 0;
    rows.SetCount(kept);
    rows.Compact(true);
    if (with) {
        with->SetCount(std::min(kept, with->Count()));
        with->Compact(true);
    }
    return n - kept;
}

}  // namespace

bool CGlyph::HasKernColumn(int32_t master) const
{
    return kernValues_ && master >= 0 && master < kernValues_->Columns();
}

int32_t CGlyph::FindKernPair(int32_t key) const
{
    if (!kernValues_ || kernKeys_.Count() == 0) return -1;
    const int32_t* keys = kernKeys_.Data();
    const int32_t* end = keys + kernKeys_.Count();
    const int32_t* found = std::find(keys, end, key);
    return found == end ? -1 : static_cast<int32_t>(found - keys);
}

int16_t CGlyph::KernValueAt(int32_t pair, int32_t master) const
{
    if (!HasKernColumn(master)) return 0;
    const int16_t* row = kernValues_->Row(pair);
    return row ? row[master] : 0;
}

int32_t CGlyph::FindKernPairForEdit(int32_t key)
{
    if (!kernValues_) return -1;
    return kernIndex_.Find(key, kernKeys_.Count(), [this](int32_t row) { return kernKeys_.Get(row); });
}

void CGlyph::RemovePairRow(int32_t pair)
{
    kernKeys_.RemoveRows(pair, 1);
    kernKeys_.Compact(true);
    if (kernValues_) {
        kernValues_->RemoveRows(pair, 1);
        kernValues_->Compact(true);
    }
    kernIndex_.Drop();
}

void CGlyph::SetKernValue(int32_t key, int32_t value, int32_t master, int32_t allMasters)
{
    if (master < 0 || master >= MasterCount()) return;
    const int16_t v = Low16(value);
    const int32_t pair = FindKernPairForEdit(key);
    if (pair >= 0) {
        int16_t* row = kernValues_->Row(pair);
        if (!row || !HasKernColumn(master)) return;
        if (v != 0) {
            row[master] = v;
            return;
        }
        bool otherHolds = false;
        for (int32_t k = 0; k < kernValues_->Columns(); ++k)
            if (k != master && row[k] != 0) otherHolds = true;
        if (allMasters || !otherHolds)
            RemovePairRow(pair);
        else
            row[master] = 0;
        return;
    }
    if (v == 0) return;
    if (!kernValues_) kernValues_ = std::make_unique<CDynArray<int16_t>>(MasterCount(), 2);
    int16_t values[kMaxMasters] = {};
    for (int32_t k = 0; k < kMaxMasters; ++k) values[k] = allMasters || k == master ? v : 0;
    AppendKernPair(key, values);
}

void CGlyph::AppendKernPair(int32_t key, const int16_t* values)
{
    if (!kernValues_) kernValues_ = std::make_unique<CDynArray<int16_t>>(MasterCount(), 2);
    // A long list doubles its room when full, so that its rows are copied a
    // bounded number of times.
    const int32_t count = kernKeys_.Count();
    if (count >= CFirstRowIndex::kIndexFrom && count >= kernKeys_.Capacity()) kernKeys_.Reserve(count);
    if (count >= CFirstRowIndex::kIndexFrom && kernValues_->Count() >= kernValues_->Capacity())
        kernValues_->Reserve(kernValues_->Count());
    // The tables grow together, so that a failed allocation leaves them alike.
    int16_t* row = kernValues_->At(kernValues_->Count());
    std::memcpy(row, values, static_cast<size_t>(kernValues_->RowSize()));
    try {
        *kernKeys_.At(kernKeys_.Count()) = key;
    } catch (...) {
        kernValues_->SetCount(kernValues_->Count() - 1);
        throw;
    }
}

int32_t CGlyph::KernValue(const CMasterContext& context, int32_t key) const
{
    const int32_t pair = FindKernPair(key);
    if (pair < 0) return 0;
    const int16_t* row = kernValues_->Row(pair);
    if (!row) return 0;
    int32_t value = 0;
    if (context.masterIndex == -1 && context.weights)
        value = WeightsForMasters(*context.weights, kernValues_->Columns()).BlendShort(row, sizeof(int16_t));
    else
        value = KernValueAt(pair, context.masterIndex);
    return context.MapX(value);
}

void CGlyph::ClearKerning()
{
    if (kernKeys_.Count() == 0) return;
    kernKeys_.Init();
    kernValues_.reset();
    kernIndex_.Drop();
}

void CGlyph::ClearKerningMaster(int32_t master)
{
    if (MasterCount() <= 1) {
        kernKeys_.Init();
        kernValues_.reset();
        kernIndex_.Drop();
        return;
    }
    if (!HasKernColumn(master)) return;
    for (int32_t r = 0; r < kernValues_->Count(); ++r) kernValues_->Get(r, master) = 0;
}

void CGlyph::SwapGlyphReferences(int32_t a, int32_t b)
{
    auto swapped = [a, b](int32_t& index) {
        if (index == a)
            index = b;
        else if (index == b)
            index = a;
    };
    for (int32_t i = 0; i < kernKeys_.Count(); ++i) swapped(kernKeys_.Get(i));
    kernIndex_.Drop();
    for (int32_t i = 0; i < ComponentCount(); ++i) swapped(components_->Get(i).glyphIndex);
}

int32_t CGlyph::RemoveGlyphRangeReferences(int32_t first, int32_t last, const GlyphList& glyphs, int32_t flags)
{
    if (first > last) return 0;
    const int64_t size = static_cast<int64_t>(last) - first + 1;
    const bool renumber = !(flags & GLYPH_REFS_KEEP_INDICES);
    // With the font's list, an index outside it names no glyph: renumbering
    // it could make it name a real one, so it goes.
    const bool checkDangling = !glyphs.IsNull();
    auto dangling = [&](int32_t index) { return checkDangling && (index < 0 || index >= glyphs.Count()); };
    auto inRange = [&](int32_t index) { return index >= first && index <= last; };
    auto lowered = [&](int32_t index) { return renumber && index > last ? static_cast<int32_t>(index - size) : index; };
    int32_t result = 0;

    if (kernKeys_.Count() > 0) {
        kernIndex_.Drop();
        FilterRows(kernKeys_, kernValues_.get(), [&](int32_t& key) {
            if (inRange(key)) {
                result = 1;
                return false;
            }
            if (dangling(key)) return false;
            key = lowered(key);
            return true;
        });
    }

    if (ComponentCount() == 0) return result;
    if (!(flags & GLYPH_REFS_DECOMPOSE)) {
        FilterRows(*components_, nullptr, [&](CGlyphComponent& c) {
            if (inRange(c.glyphIndex)) {
                result = 1;
                return false;
            }
            if (dangling(c.glyphIndex)) return false;
            c.glyphIndex = lowered(c.glyphIndex);
            return true;
        });
        return result;
    }
    int32_t i = 0;
    while (components_ && i < components_->Count()) {
        const int32_t index = components_->Get(i).glyphIndex;
        if (inRange(index)) {
            // Decomposition removes the component; one that cannot be
            // resolved would name a glyph that is going away.
            if (DecomposeComponent(i, glyphs)) continue;
            components_->RemoveRows(i, 1);
            result = 1;
            continue;
        }
        if (dangling(index)) {
            components_->RemoveRows(i, 1);
            continue;
        }
        components_->Get(i).glyphIndex = lowered(index);
        ++i;
    }
    if (components_) components_->Compact(true);
    return result;
}

int32_t CGlyph::RemoveDanglingReferences(int32_t glyphCount)
{
    auto valid = [glyphCount](int32_t index) { return index >= 0 && index < glyphCount; };
    int32_t dropped = 0;
    kernIndex_.Drop();
    if (kernKeys_.Count() > 0)
        dropped += FilterRows(kernKeys_, kernValues_.get(), [&](int32_t& key) { return valid(key); });
    if (ComponentCount() > 0)
        dropped += FilterRows(*components_, nullptr, [&](CGlyphComponent& c) { return valid(c.glyphIndex); });
    return dropped;
}

}  // namespace morvane
