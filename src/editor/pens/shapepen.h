#pragma once
// The shape pens: a rectangle (CRectanglePen) or an ellipse (CEllipsePen)
// dragged as a box from a start to an end point with rubber-band feedback.
// The corners are snapped design points; Shift turns the diagonal to
// 15-degree steps.

#include <cstdint>

#include "editor/pens/drawpen.h"
#include "model/viewmapping.h"

namespace morvane {

// The cursors of the shape pens.
constexpr uint32_t IDC_ELLIPSE_PEN = 20016;
constexpr uint32_t IDC_RECTANGLE_PEN = 20021;

class CShapePen : public CSpanPen {
public:
    explicit CShapePen(CEditCanvas* canvas);

    // Ends the drawing; a box whose corners differ is committed.
    void OnLButtonUp(uint32_t flags, IntPoint point) override;

    // The style and the cross at the box's centre; the figure is the
    // subclass's.
    void DrawRubberBand(CDrawContext& dc) override;
    // Writes the shape's closed contour into the sink.
    virtual void EmitOutline(uint32_t flags, CPathSink& sink) = 0;
    // Merges the outline into the glyph; true when the glyph changed.
    virtual bool CommitShape(uint32_t flags);

protected:
    // The box in view pixels, normalised; a zero width or height is drawn
    // as a line corner to corner, anything else by the callback with the
    // right and bottom edges one pixel further out.
    void DrawBox(CDrawContext& dc, void (*figure)(CDrawContext&, const IntRect&));
};

// Pen kind 7.
class CRectanglePen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void LoadCursor() override;
    void DrawRubberBand(CDrawContext& dc) override;
    void EmitOutline(uint32_t flags, CPathSink& sink) override;
};

// Pen kind 6.
class CEllipsePen : public CShapePen {
public:
    using CShapePen::CShapePen;
    void LoadCursor() override;
    void DrawRubberBand(CDrawContext& dc) override;
    void EmitOutline(uint32_t flags, CPathSink& sink) override;
};

}  // namespace morvane
