/*
 * Drags a rectangle over the canvas, keeps it in design units so that it stays on the same part of
 * the glyph when the view scrolls, and hands it to the previous tool in canvas pixels. The drawing
 * inverts: a second DrawRect with the same m_rect erases the first, so during a drag m_rect may
 * change only between an erasing and a new drawing. A release erases the rectangle, reports it and
 * then gives the canvas back.
 */
#include "editor/tools/rubberband.h"

#include <algorithm>

#include "editor/canvas/editcanvas.h"
#include "geometry/nodeedit.h"
#include "render/drawcontext.h"

namespace morvane {

namespace {

ShortBox SpanOf(ShortPoint a, ShortPoint b)
{
    ShortBox box;
    box.xMin = std::min(a.x, b.x);
    box.yMin = std::min(a.y, b.y);
    box.xMax = std::max(a.x, b.x);
    box.yMax = std::max(a.y, b.y);
    return box;
}

bool Contains(const IntRect& rect, IntPoint p)
{
    return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

}  // namespace

// During construction the DrawRect call reaches this class's version even for a derived tool,
// whose own part does not exist yet.
CRubberBandTool::CRubberBandTool(CEditCanvas* canvas, CGlyphTool* previous, const MarqueeRect* initial,
                                 bool startDragging)
    : CGlyphTool(canvas, previous)
{
    m_rect.SetEmpty();
    if (initial != nullptr) {
        m_start = ToDesign(IntPoint(initial->left, initial->top));
        m_current = ToDesign(IntPoint(initial->right, initial->bottom));
        m_rect = SpanOf(m_start, m_current);
    }
    if (startDragging) {
        // Shown at once, so that the first step's erasing finds it there.
        DrawRect(nullptr);
        SetDragging(true);
        BeginMouseDrag();
    }
}

ShortPoint CRubberBandTool::ToDesign(IntPoint point) const
{
    const CViewMapping& m = Canvas()->Mapping();
    return ShortPoint(Saturate16(m.XToDesign(point.x)), Saturate16(m.YToDesign(point.y)));
}

// Ordered again after mapping: where view y grows downward, yMax lands on the smaller row and must
// become the top.
IntRect CRubberBandTool::ViewRect() const
{
    const CViewMapping& m = Canvas()->Mapping();
    const int32_t x0 = m.XToView(m_rect.xMin), x1 = m.XToView(m_rect.xMax);
    const int32_t y0 = m.YToView(m_rect.yMin), y1 = m.YToView(m_rect.yMax);
    return IntRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void CRubberBandTool::DrawRect(CDrawContext* dc)
{
    if (m_rect.xMax < m_rect.xMin || m_rect.yMax < m_rect.yMin) return;
    // The focus rectangle covers its right and bottom edges too.
    const IntRect rect = ViewRect();
    if (dc != nullptr) {
        dc->DrawFocusRect(rect);
        return;
    }
    CDrawContext window;
    window.AttachWindow(Canvas());
    window.DrawFocusRect(rect);
    window.DetachWindow();
}

void CRubberBandTool::OnLButtonDown(uint32_t, IntPoint point)
{
    if (IsDragging()) {
        DrawRect(nullptr);
        return;
    }
    // A press outside the client area ends the tool with nothing reported, so the previous tool
    // gets no completion code.
    if (!Contains(Canvas()->ClientRect(), point)) {
        Finish();
        return;
    }
    m_start = m_current = ToDesign(point);
    m_rect = SpanOf(m_start, m_current);
    DrawRect(nullptr);
    SetDragging(true);
    BeginMouseDrag();
}

void CRubberBandTool::OnMouseMove(uint32_t, IntPoint point)
{
    if (!IsDragging()) return;
    ClampToDesignSpace(point);
    const ShortPoint p = ToDesign(point);
    // Moves within one design unit stop here, before the erase and redraw and before automatic
    // scrolling.
    if (p == m_current) return;
    DrawRect(nullptr);
    m_current = p;
    m_rect = SpanOf(m_start, m_current);
    DrawRect(nullptr);
    if (AutoScrollEnabled() && AutoScroll(point, false, true)) Canvas()->UpdateWindow();
}

void CRubberBandTool::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    DrawRect(nullptr);
    SetDragging(false);
    // The design rectangle's upper edge is the view's top.
    const IntRect view = ViewRect();
    m_report = MarqueeRect{Saturate16(view.left), Saturate16(view.top), Saturate16(view.right),
                           Saturate16(view.bottom)};
    EndMouseDrag();
    // The receiver gets a pointer to m_report, a member of this tool, so the report goes out
    // before Finish.
    ReportRect();
    Finish();
}

void CRubberBandTool::DrawFeedback(CDrawContext& dc)
{
    // A repaint wipes the rectangle. If it were not drawn again here, the next erasing in
    // OnMouseMove would paint it instead.
    if (IsDragging()) DrawRect(&dc);
}

void CRubberBandTool::ReportRect()
{
    if (CGlyphTool* previous = PreviousTool()) previous->OnSubToolDone(CompletionCode(), &m_report);
}

CZoomTool::CZoomTool(CEditCanvas* canvas, CGlyphTool* previous) : CRubberBandTool(canvas, previous, nullptr, false)
{
    SetAutoScroll(false);
    // Called here because a virtual call from the base constructor would not reach this class's
    // LoadCursor.
    LoadCursor();
    RefreshCursor();
}

void CZoomTool::LoadCursor() { SetCursorId(IDC_ZOOM_TOOL); }

uint32_t CZoomTool::GetPromptId() const { return IDS_PROMPT_ZOOM; }

CSelectTool::CSelectTool(CEditCanvas* canvas, CGlyphTool* previous, const MarqueeRect* initial, bool startDragging)
    : CRubberBandTool(canvas, previous, initial, startDragging)
{
    LoadCursor();
    RefreshCursor();
}

void CSelectTool::LoadCursor() { SetCursorId(IDC_SELECT_TOOL); }

uint32_t CSelectTool::GetPromptId() const { return IDS_PROMPT_SELECT; }

}  // namespace morvane
