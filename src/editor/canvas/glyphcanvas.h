#pragma once
// CGlyphCanvas: the edit canvas of the glyph window. It paints the edited
// glyph as a fixed sequence of layers; later layers cover earlier ones, and
// each layer decides from the view flags whether it draws.

#include "editor/canvas/editcanvas.h"

namespace morvane {

class CGlyphCanvas : public CEditCanvas {
public:
    using CEditCanvas::CEditCanvas;

    // Without a glyph the two diagonals of the clip; with VIEW_HIDE_CONTENT
    // nothing; else the background image, the alignment zones, the filled
    // preview, the grid, the metric lines, the glyph's guides, the font's
    // guides, the links, the mask, the hints, the outlines of the masters,
    // and the current object's highlight.
    void PaintContent(CDrawContext& dc, const IntRect& clip) override;
};

}  // namespace morvane
