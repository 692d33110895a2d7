/*
 * Draws straight strokes with a broad or a round nib. On release FinishLine chooses the stroke
 * geometry, CommitLine gives it the half width and both ends, and Commit merges it into the glyph.
 * The rubber band comes from the same ends and nib but is a plain quadrilateral, so caps do not
 * show in it.
 */
#include "editor/pens/linepen.h"

#include "editor/canvas/editcanvas.h"
#include "geometry/strokegeometry.h"
#include "model/rounding.h"
#include "platform/dc.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

CLinePen::CLinePen(CEditCanvas* canvas) : CSpanPen(canvas) {}

void CLinePen::LoadCursor() { SetCursorId(IDC_LINE_PEN); }

void CLinePen::OnLButtonUp(uint32_t flags, IntPoint)
{
    if (!IsDrawing()) return;
    // The drag is closed before the merge, so that a failure message shown by Commit does not meet
    // a drawing still in progress.
    SetDrawing(false);
    ReleaseMouse();
    if (FinishLine(flags)) AnnounceChange();
}

void CLinePen::DrawRubberBand(CDrawContext& dc)
{
    dc.SetRop2(R2_NOTXORPEN);
    if (MergeMode() == MERGE_SUBTRACT) {
        dc.SelectPen(GetStockPen(NULL_PEN));
        dc.SelectBrush(GetStockBrush(LTGRAY_BRUSH));
    } else {
        dc.SelectPen(PenSlot(GDI_PEN_LIGHTGREY));
        dc.SelectBrush(GetStockBrush(GRAY_BRUSH));
    }
}

bool CLinePen::FinishLine(uint32_t) { return false; }

bool CLinePen::CommitLine(uint32_t flags, CStrokeGeometry& geometry)
{
    // The integer division drops the odd unit: a width of 25 gives 12 on each side.
    geometry.SetHalfWidth(static_cast<double>(NibWidth() / 2));
    geometry.Begin(StartPoint());
    geometry.AddPoint(EndPoint());
    return Commit(flags, &geometry);
}

void CNibLinePen::DrawRubberBand(CDrawContext& dc)
{
    // Selects the raster operation, pen and brush that FillQuad draws with, so it has to come
    // first.
    CLinePen::DrawRubberBand(dc);
    const IntPoint o = BroadNibOffset();
    const IntPoint a = StartPoint(), b = EndPoint();
    FillQuad(dc, ToView(a + o), ToView(a - o), ToView(b - o), ToView(b + o));
}

bool CNibLinePen::FinishLine(uint32_t flags)
{
    CNibStroke stroke;
    stroke.SetNib(NibSine(), NibCosine());
    return CommitLine(flags, stroke);
}

void CRoundLinePen::DrawRubberBand(CDrawContext& dc)
{
    CLinePen::DrawRubberBand(dc);
    const IntPoint a = StartPoint(), b = EndPoint();
    const RealPoint u = UnitVector(a, b);
    // The unit vector turned by a quarter and scaled to half the width. A line to the right with
    // width 20 gives (0, -10); equal ends give (0, 0), and the band shrinks to a point.
    const IntPoint n(RoundHalfDown(NibWidth() * u.y * 0.5), -RoundHalfDown(NibWidth() * u.x * 0.5));
    FillQuad(dc, ToView(a + n), ToView(b + n), ToView(b - n), ToView(a - n));
}

bool CRoundLinePen::FinishLine(uint32_t flags)
{
    CRoundStroke stroke;
    stroke.SetStyles(JOIN_ROUND, CapStyle());
    return CommitLine(flags, stroke);
}

}  // namespace morvane
