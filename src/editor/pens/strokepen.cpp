/*
 * Collects a freehand drag as design points and turns it into a stroke outline. A press starts the
 * list, each move to a new design point appends to it and paints one segment at once, and the
 * release calls the subclass's FinishStroke. That sets up a stroke geometry on the stack and hands
 * it to CommitStroke, which feeds it a thinned copy of the points and commits it. DrawFeedback can
 * repaint the whole stroke at any time because the list keeps every point.
 */
#include "editor/pens/strokepen.h"

#include "editor/canvas/editcanvas.h"
#include "geometry/strokegeometry.h"
#include "platform/dc.h"
#include "model/rounding.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

// A point of the stroke is passed to the geometry when its squared view
// distance from the last passed one exceeds this.
constexpr int64_t kMinSquaredStep = 8;

IntPoint Wide(ShortPoint p) { return IntPoint(p.x, p.y); }

}  // namespace

CStrokePen::CStrokePen(CEditCanvas* canvas) : CDrawPen(canvas)
{
    m_points.reserve(1000);
    SetNibWidth(40);
    SetNibAngle(0.7071067811865476, 0.7071067811865476);
    SetCapStyle(CAP_ROUND_START | CAP_ROUND_END);
    SetMergeMode(MERGE_UNION);
}

void CStrokePen::OnLButtonDown(uint32_t, IntPoint point)
{
    if (IsDrawing()) return;
    SetDrawing(true);
    CaptureMouse();
    m_last = ToDesign(point);
    BeginPoints(m_last);
}

void CStrokePen::OnMouseMove(uint32_t, IntPoint point)
{
    if (!IsDrawing()) return;
    const ShortPoint p = ToDesign(point);
    // The comparison is in design units, so mouse moves that map to the same design point add no
    // zero-length segment.
    if (p != m_last) AppendPoint(p);
    m_last = p;
}

void CStrokePen::OnLButtonUp(uint32_t flags, IntPoint)
{
    if (!IsDrawing()) return;
    ReleaseMouse();
    SetDrawing(false);
    if (FinishStroke(flags)) AnnounceChange();
}

void CStrokePen::DrawFeedback(CDrawContext& dc)
{
    dc.SaveState();
    // A segment needs two points, so a press without a move paints nothing here.
    for (size_t i = 1; i < m_points.size(); ++i)
        DrawSegment(static_cast<int32_t>(i), m_points[i - 1], m_points[i], dc);
    dc.RestoreState();
}

void CStrokePen::BeginPoints(ShortPoint p)
{
    m_points.clear();
    m_points.push_back(p);
}

void CStrokePen::AppendPoint(ShortPoint p)
{
    m_points.push_back(p);
    const int32_t index = static_cast<int32_t>(m_points.size()) - 1;
    // The index is that of the segment's end point, so the first segment has index 1, the same
    // numbering DrawFeedback uses.
    const ShortPoint p0 = m_points[m_points.size() - 2];
    DrawOnCanvas([&](CDrawContext& dc) { DrawSegment(index, p0, p, dc); });
}

void CStrokePen::DrawSegment(int32_t, ShortPoint, ShortPoint, CDrawContext& dc)
{
    if (MergeMode() == MERGE_SUBTRACT) {
        dc.SelectPen(PenSlot(GDI_PEN_LIGHTGREY));
        dc.SelectBrush(GetStockBrush(LTGRAY_BRUSH));
    } else {
        dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
        dc.SelectBrush(GetStockBrush(GRAY_BRUSH));
    }
}

bool CStrokePen::FinishStroke(uint32_t) { return false; }

bool CStrokePen::CommitStroke(uint32_t flags, CStrokeGeometry& geometry)
{
    if (m_points.empty()) return false;
    // The division is on integers: a width of 41 gives a half width of 20, the same value the
    // round nib's feedback uses.
    geometry.SetHalfWidth(static_cast<double>(NibWidth() / 2));
    geometry.Begin(Wide(m_points[0]));
    IntPoint passed = ToView(Wide(m_points[0]));
    const size_t count = m_points.size();
    for (size_t i = 1; i < count; ++i) {
        const IntPoint view = ToView(Wide(m_points[i]));
        const int64_t dx = int64_t{view.x} - passed.x, dy = int64_t{view.y} - passed.y;
        // The distance runs from the last passed point, not the previous one, so slow small steps
        // add up instead of being lost. An offset of (2, 2) gives 8 and is held back, while (3, 0)
        // gives 9 and is passed. The last point goes through at any distance, so the outline ends
        // where the drag did.
        if (dx * dx + dy * dy > kMinSquaredStep || i + 1 == count) {
            geometry.AddPoint(Wide(m_points[i]));
            passed = view;
        }
    }
    return Commit(flags, &geometry);
}

void CStrokePen::SegmentToView(ShortPoint p0, ShortPoint p1, IntPoint& v0, IntPoint& v1) const
{
    v0 = ToView(Wide(p0));
    v1 = ToView(Wide(p1));
}

// --- Broad nib -----------------------------------------------------------------------------

CNibPen::CNibPen(CEditCanvas* canvas) : CStrokePen(canvas) {}

void CNibPen::LoadCursor() { SetCursorId(IDC_NIB_PEN); }

void CNibPen::DrawSegment(int32_t index, ShortPoint p0, ShortPoint p1, CDrawContext& dc)
{
    CStrokePen::DrawSegment(index, p0, p1, dc);
    const IntPoint o = BroadNibOffset();
    const IntPoint a = Wide(p0), b = Wide(p1);
    // The corners run round the quadrilateral; swapping the last two would cross its sides. The
    // offset is added in design units before the mapping, so the nib scales with the view.
    FillQuad(dc, ToView(a + o), ToView(a - o), ToView(b - o), ToView(b + o));
}

bool CNibPen::FinishStroke(uint32_t flags)
{
    CNibStroke stroke;
    stroke.SetNib(NibSine(), NibCosine());
    return CommitStroke(flags, stroke);
}

// --- Round nib -----------------------------------------------------------------------------

CNibPenVariant::CNibPenVariant(CEditCanvas* canvas) : CStrokePen(canvas) {}

void CNibPenVariant::LoadCursor() { SetCursorId(IDC_NIB_PEN); }

void CNibPenVariant::DrawSegment(int32_t index, ShortPoint p0, ShortPoint p1, CDrawContext& dc)
{
    CStrokePen::DrawSegment(index, p0, p1, dc);
    const int32_t h = NibWidth() / 2;
    const IntPoint a = Wide(p0), b = Wide(p1);
    const RealPoint u = UnitVector(a, b);
    // The segment's direction turned by a right angle and scaled to the half width: direction (1,
    // 0) with h = 20 gives (0, -20).
    const IntPoint n(RoundHalfDown(h * u.y), -RoundHalfDown(h * u.x));
    const IntPoint r(h, h);
    // Only the first segment needs a circle at its start, since every later one starts where the
    // previous segment already drew its end circle.
    if (index == 1) FillCircle(dc, ToView(a - r), ToView(a + r));
    FillCircle(dc, ToView(b - r), ToView(b + r));
    FillQuad(dc, ToView(a + n), ToView(a - n), ToView(b - n), ToView(b + n));
}

bool CNibPenVariant::FinishStroke(uint32_t flags)
{
    CRoundStroke stroke;
    stroke.SetStyles(JoinStyle(), CapStyle());
    return CommitStroke(flags, stroke);
}

}  // namespace morvane
