#pragma once
// What a property page needs of the glyph window whose object it shows: the
// glyph and its index, the master context the window edits through (its
// master is the one every page shows and writes), the font's name, the
// window's repainting, the change notices around every edit (which make
// the undo step and mark the document modified) and the window's current
// object.

#include <cstdint>
#include <string>

#include "model/mastercontext.h"
#include "model/types.h"

namespace morvane {

class CGlyph;

class IPropertyTarget {
public:
    virtual ~IPropertyTarget() = default;

    // The glyph shown, or null when the window has none.
    virtual CGlyph* Glyph() = 0;
    virtual int32_t GlyphIndex() const = 0;
    virtual CMasterContext& Context() = 0;
    // The font's PostScript name.
    virtual std::string FontName() const = 0;
    // The canvas's client rectangle in view pixels.
    virtual IntRect ClientRect() const = 0;

    // Sent before and after every change of the glyph (WM_GLYPHCHANGING
    // with tag 1, WM_GLYPHCHANGED).
    virtual void GlyphChanging() = 0;
    virtual void GlyphChanged() = 0;
    // Repaints what the context's bounds gather.
    virtual void InvalidateGlyphBox() = 0;
    // Repaints the whole canvas.
    virtual void InvalidateAll() = 0;
    // The window's current object (kind as in WM_OBJECTSELECTED).
    virtual void SetCurrentObject(int32_t kind, int32_t index) = 0;
};

}  // namespace morvane
