/*
 * Keeps snapshots of one glyph in a flat array and moves a cursor over them. While fresh_ is 1 the
 * live glyph is newer than the last entry; the first Undo stores it as well and sets fresh_ to 0.
 * From then on Undo and Redo just shift position_ and hand out copies, until the next Push cuts
 * the history at position_ and makes the ring fresh again.
 */
#include "model/undoring.h"

#include <utility>

namespace morvane {

void CGlyphUndoRing::Clear()
{
    FreeEntries(0, kEntries - 1);
    count_ = 0;
    position_ = 0;
    fresh_ = 1;
}

void CGlyphUndoRing::StoreEntry(int32_t index, const CGlyph* glyph, int32_t key, int32_t tag)
{
    Entry& e = entries_[index];
    e.tag = tag;
    e.key = key;
    e.copy = glyph ? CGlyph::ConstructCopy(glyph) : nullptr;
}

void CGlyphUndoRing::FreeEntries(int32_t first, int32_t last)
{
    if (first < 0) first = 0;
    if (last >= kEntries) last = kEntries - 1;
    for (int32_t i = first; i <= last; ++i) entries_[i] = Entry();
}

void CGlyphUndoRing::DropOldest()
{
    for (int32_t i = 1; i < kEntries; ++i) entries_[i - 1] = std::move(entries_[i]);
    entries_[kEntries - 1] = Entry();
}

void CGlyphUndoRing::Push(const CGlyph* glyph, int32_t key, int32_t tag)
{
    if (count_ > 0 && entries_[position_].key != key) Clear();
    if (!fresh_) {
        // The state an undo restored, and everything that could have been
        // redone, are discarded.
        FreeEntries(position_, count_ - 1);
        count_ = position_;
        fresh_ = 1;
    }
    // At 100 entries the others shift down by one and the new one takes index 99.
    if (count_ == kEntries) {
        DropOldest();
        count_ = kEntries - 1;
    }
    StoreEntry(count_, glyph, key, tag);
    ++count_;
    position_ = count_ - 1;
}

std::unique_ptr<CGlyph> CGlyphUndoRing::Undo(const CGlyph* current, int32_t key, int32_t steps)
{
    if (count_ == 0 || steps < 1) return nullptr;
    if (fresh_) {
        // After a single Push (count_ 1, position_ 0) this stores the live state as entry 1, so
        // one step back returns entry 0 and Redo can return entry 1.
        Push(current, key, entries_[position_].tag);
        fresh_ = 0;
    }
    if (steps > position_) return nullptr;
    position_ -= steps;
    const Entry& e = entries_[position_];
    return e.copy ? CGlyph::ConstructCopy(e.copy.get()) : nullptr;
}

std::unique_ptr<CGlyph> CGlyphUndoRing::Redo(const CGlyph*, int32_t steps)
{
    if (fresh_) return nullptr;
    // The sum is made in 64 bits so that a large step count cannot overflow before the range
    // check.
    const int64_t p = static_cast<int64_t>(position_) + steps;
    if (p < 0 || p >= count_) return nullptr;
    position_ = static_cast<int32_t>(p);
    const Entry& e = entries_[position_];
    return e.copy ? CGlyph::ConstructCopy(e.copy.get()) : nullptr;
}

int32_t CGlyphUndoRing::CanUndo(int32_t key) const
{
    // A fresh ring can undo even at position_ 0, because Undo first appends the current state
    // behind it.
    return count_ > 0 && (fresh_ || position_ > 0) && entries_[0].key == key ? 1 : 0;
}

int32_t CGlyphUndoRing::CanRedo(int32_t key) const
{
    return !fresh_ && position_ < count_ - 1 && entries_[0].key == key ? 1 : 0;
}

void CGlyphUndoRing::GlyphRemoved(int32_t glyphIndex)
{
    if (count_ > 0 && entries_[0].key == glyphIndex) Clear();
}

void CGlyphUndoRing::GlyphMoved(int32_t oldIndex, int32_t newIndex)
{
    if (count_ == 0 || entries_[0].key != oldIndex || oldIndex == newIndex) return;
    if (newIndex < 0) {
        Clear();
        return;
    }
    for (int32_t i = 0; i < count_; ++i) entries_[i].key = newIndex;
}

}  // namespace morvane
