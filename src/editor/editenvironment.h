#pragma once
// What an editing tool may ask of the window it works in: the document, its
// undo list, the status bar, the cursor and the repainting of the view. The
// glyph window implements it; a tool never talks to the main frame.

#include <cstdint>
#include <string>

#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

class CFontObject;
class CGlyph;

class IEditEnvironment {
public:
    virtual ~IEditEnvironment() = default;

    // --- Document -------------------------------------------------------------------
    virtual CFontObject& Font() = 0;
    // The glyph with the index, or null when the font has none there.
    virtual CGlyph* Glyph(int32_t glyphIndex) = 0;
    // The document has changes to save.
    virtual void MarkModified() = 0;

    // --- Undo -----------------------------------------------------------------------
    // Keeps the glyph as it is before an edit, as the pending undo step.
    virtual void RememberGlyph(int32_t glyphIndex) = 0;
    // Makes the pending step an undo step of the document.
    virtual void CommitUndo() = 0;
    // Forgets the pending step (the edit was cancelled).
    virtual void DropUndo() = 0;

    // --- Feedback ---------------------------------------------------------------------
    virtual void SetStatusText(const std::string& text) = 0;
    // One of the window's cursor ids.
    virtual void SetCursor(int32_t cursorId) = 0;

    // --- Repainting -------------------------------------------------------------------
    // A rectangle in view pixels, right and bottom excluded.
    virtual void InvalidateView(const IntRect& rect) = 0;
    // A box in font units.
    virtual void InvalidateFont(const ShortBox& box) = 0;
    virtual void InvalidateAll() = 0;
};

}  // namespace morvane
