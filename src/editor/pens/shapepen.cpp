/*
 * Turns a dragged box into a rectangle or an ellipse. While the drag runs, each subclass's
 * DrawRubberBand lets the base set the drawing style and paint the centre cross, then adds its own
 * figure through DrawBox. On release CommitShape passes the merge a callback that ends in the
 * subclass's EmitOutline, so the contour is built from the design points and not from the pixels
 * shown.
 */
#include "editor/pens/shapepen.h"

#include <algorithm>

#include "editor/canvas/editcanvas.h"
#include "editor/pens/penmerge.h"
#include "model/rounding.h"
#include "platform/dc.h"
#include "render/drawcontext.h"

namespace morvane {

namespace {

void RectangleFigure(CDrawContext& dc, const IntRect& r) { dc.DrawRectangle(r); }
void EllipseFigure(CDrawContext& dc, const IntRect& r) { dc.DrawEllipse(r); }

}  // namespace

CShapePen::CShapePen(CEditCanvas* canvas) : CSpanPen(canvas) {}

void CShapePen::OnLButtonUp(uint32_t flags, IntPoint)
{
    if (!IsDrawing()) return;
    DrawOnCanvas(Band());
    SetDrawing(false);
    ReleaseMouse();
    // A click without a drag leaves both corners equal and commits nothing.
    if (EndPoint() != StartPoint() && CommitShape(flags)) AnnounceChange();
}

void CShapePen::DrawRubberBand(CDrawContext& dc)
{
    // With this raster operation a second identical drawing restores the pixels, so the band can
    // be removed by drawing it again while the end points are unchanged.
    dc.SetRop2(R2_NOTXORPEN);
    dc.SelectPen(GetStockPen(BLACK_PEN));
    dc.SelectBrush(GetStockBrush(NULL_BRUSH));
    const IntPoint s = StartPoint(), e = EndPoint();
    const IntPoint c = ToView(IntPoint(RoundHalfDown((s.x + e.x) / 2.0), RoundHalfDown((s.y + e.y) / 2.0)));
    // GDI leaves out a line's last pixel, so ending at +4 makes each arm cover -3 to +3 around the
    // centre.
    dc.MoveTo(c.x - 3, c.y - 3);
    dc.LineTo(c.x + 4, c.y + 4);
    dc.MoveTo(c.x + 3, c.y - 3);
    dc.LineTo(c.x - 4, c.y + 4);
}

void CShapePen::DrawBox(CDrawContext& dc, void (*figure)(CDrawContext&, const IntRect&))
{
    const IntPoint a = ToView(StartPoint()), b = ToView(EndPoint());
    const IntRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (box.left == box.right || box.top == box.bottom) {
        dc.MoveTo(box.left, box.top);
        dc.LineTo(box.right, box.bottom);
        return;
    }
    // GDI leaves out the right and bottom edges: a box from 10 to 20 is passed as 10 to 21, so
    // that its last column is 20.
    figure(dc, IntRect{box.left, box.top, box.right + 1, box.bottom + 1});
}

bool CShapePen::CommitShape(uint32_t flags)
{
    return CommitShapeWriter([this, flags](CPathSink& sink) { EmitOutline(flags, sink); });
}

void CRectanglePen::LoadCursor() { SetCursorId(IDC_RECTANGLE_PEN); }

void CRectanglePen::DrawRubberBand(CDrawContext& dc)
{
    // This has to come first, because DrawBox relies on the pen, brush and raster operation
    // selected there.
    CShapePen::DrawRubberBand(dc);
    DrawBox(dc, RectangleFigure);
}

void CRectanglePen::EmitOutline(uint32_t, CPathSink& sink) { WriteRectangleOutline(sink, StartPoint(), EndPoint()); }

void CEllipsePen::LoadCursor() { SetCursorId(IDC_ELLIPSE_PEN); }

void CEllipsePen::DrawRubberBand(CDrawContext& dc)
{
    CShapePen::DrawRubberBand(dc);
    DrawBox(dc, EllipseFigure);
}

void CEllipsePen::EmitOutline(uint32_t, CPathSink& sink) { WriteEllipseOutline(sink, StartPoint(), EndPoint()); }

}  // namespace morvane
