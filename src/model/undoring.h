#pragma once
// CGlyphUndoRing: the undo and redo history of the glyph being edited. It
// keeps up to 100 complete copies of one glyph, each taken before a change,
// keyed by the glyph's index; a change to another glyph starts a new history.
// The font tells the ring when glyphs are removed or renumbered, so that a
// copy is never restored onto another glyph and the copies' own references
// to other glyphs stay in step with the font.

#include <cstdint>
#include <memory>

#include "model/glyph.h"

namespace morvane {

class CGlyphUndoRing {
public:
    static constexpr int32_t kEntries = 100;

    struct Entry {
        int32_t tag = 0;  // the operation tag of the change, handed back untouched
        int32_t key = 0;  // the glyph index the entry belongs to
        std::unique_ptr<CGlyph> copy;
    };

    CGlyphUndoRing() = default;
    ~CGlyphUndoRing() = default;
    CGlyphUndoRing(const CGlyphUndoRing&) = delete;
    CGlyphUndoRing& operator=(const CGlyphUndoRing&) = delete;

    // Frees every copy: empty ring, position 0, fresh.
    void Clear();

    // Records the state of a glyph (null records an entry without copy)
    // before a change to it.
    void Push(const CGlyph* glyph, int32_t key, int32_t tag);
    // One step back: a new copy of an earlier state (the caller owns it), or
    // null. The first undo after a change records the current state first,
    // so that Redo can come back to it.
    std::unique_ptr<CGlyph> Undo(const CGlyph* current, int32_t key, int32_t steps);
    // One step forward after an undo, or null. The glyph is not consulted.
    std::unique_ptr<CGlyph> Redo(const CGlyph* glyph, int32_t steps);
    int32_t CanUndo(int32_t key) const;
    int32_t CanRedo(int32_t key) const;

    // The font's notices. A removed glyph, or one moved to -1, ends its
    // history; a moved glyph takes its history along.
    void GlyphRemoved(int32_t glyphIndex);
    void GlyphMoved(int32_t oldIndex, int32_t newIndex);
    // Runs f on every copy held (the font renumbers their references).
    template <typename F>
    void ForEachCopy(F&& f)
    {
        for (int32_t i = 0; i < count_; ++i)
            if (entries_[i].copy) f(*entries_[i].copy);
    }

    int32_t Count() const { return count_; }
    int32_t Position() const { return position_; }
    bool Fresh() const { return fresh_ != 0; }
    // The glyph index of the history, or -1 when the ring is empty.
    int32_t Key() const { return count_ > 0 ? entries_[0].key : -1; }
    const Entry& EntryAt(int32_t i) const { return entries_[i]; }

private:
    void StoreEntry(int32_t index, const CGlyph* glyph, int32_t key, int32_t tag);
    void FreeEntries(int32_t first, int32_t last);
    void DropOldest();

    int32_t count_ = 0;
    int32_t position_ = 0;
    Entry entries_[kEntries];
    int32_t fresh_ = 1;
};

}  // namespace morvane
