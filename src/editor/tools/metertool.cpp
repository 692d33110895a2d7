/*
 * Measures between two design points: a press fixes the start, moves during the drag set the end,
 * and Measure turns the pair into a record for the canvas's frame. The press also decides whether
 * the start lies inside a segment and keeps the tangent there for later moves with SHIFT. The
 * arrow is drawn only while a drag is on, and a change of the end invalidates first the old area,
 * then the new one. Releasing ends the drag but not the tool, and the panel stays open until the
 * tool is destroyed.
 */
#include "editor/tools/metertool.h"

#include <algorithm>
#include <cmath>

#include "editor/canvas/editcanvas.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "geometry/segments.h"
#include "model/font.h"
#include "model/glyph.h"
#include "platform/window.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

namespace morvane {

namespace {

constexpr int32_t kMeterTolerance = 3;
constexpr double kArrowHead = 10.0;
constexpr int32_t kTickHalf = 5;

}  // namespace

CMeterTool::CMeterTool(CEditCanvas* canvas, CGlyphTool* previous) : CGlyphTool(canvas, previous)
{
    LoadCursor();
    RefreshCursor();
    if (IEditCanvasFrame* frame = canvas->Frame()) frame->OpenToolPanel(METER_PANEL_DIALOG, "Meter");
}

CMeterTool::~CMeterTool()
{
    if (IEditCanvasFrame* frame = Canvas()->Frame()) frame->CloseToolPanel();
}

void CMeterTool::LoadCursor() { SetCursorId(IDC_METER_TOOL); }

uint32_t CMeterTool::GetPromptId() const { return IDS_PROMPT_METER; }

void CMeterTool::OnRButtonDown(uint32_t, IntPoint) {}

bool CMeterTool::WantsRightButton(uint32_t, IntPoint) { return false; }

uint32_t CMeterTool::GetStatusValues(int32_t& x, int32_t& y, std::string&, std::string&)
{
    if (!IsDragging()) return 0;
    x = m_current.x;
    y = m_current.y;
    return STATUS_X_VALID | STATUS_Y_VALID;
}

void CMeterTool::SendRecord()
{
    m_record = Measure(m_start, m_current);
    if (IEditCanvasFrame* frame = Canvas()->Frame()) frame->OnMeterUpdate(m_record);
}

void CMeterTool::OnLButtonDown(uint32_t, IntPoint point)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph() || IsDragging()) return;
    const CGlyph& glyph = *c->Glyph();
    const CMasterContext& context = c->Context();
    const ShortPoint view(Saturate16(point.x), Saturate16(point.y));
    int32_t part = 0;
    double t = 1.0;
    const int32_t node = HitTestOutline(glyph, context, kMeterTolerance, view, HIT_POINTS | HIT_SEGMENTS, part, t);
    ShortPoint p;
    m_onSegment = false;
    if (node < 0) {
        const CViewMapping& m = c->Mapping();
        p = ShortPoint(Saturate16(m.XToDesign(point.x)), Saturate16(m.YToDesign(point.y)));
        SnapPoint(glyph, context, kMeterTolerance, context.snapFlags, p, c->Font()->fontGuides.get());
    } else {
        RealPoint normal{0.0, 0.0};
        p = PointOnSegment(glyph, context, node, part, t, &normal);
        // A t of 1.0 is the segment's end, the node itself, where SHIFT falls back to angle steps;
        // with any other t it holds the end on the tangent.
        m_onSegment = t != 1.0;
        // The tangent is the normal turned a quarter.
        m_tangentX = -normal.y;
        m_tangentY = normal.x;
    }
    BeginMouseDrag();
    m_start = m_current = p;
    SetDragging(true);
    InvalidateDrawing();
    SendRecord();
}

void CMeterTool::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!IsDragging()) return;
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return;
    ClampToDesignSpace(point);
    const CViewMapping& m = c->Mapping();
    ShortPoint p(Saturate16(m.XToDesign(point.x)), Saturate16(m.YToDesign(point.y)));
    const CMasterContext& context = c->Context();
    // Outline snapping is forced on for the end, whatever the context's flags say. It runs before
    // the SHIFT constraint, so with SHIFT the tangent or ray wins and the end may leave the
    // snapped point.
    SnapPoint(*c->Glyph(), context, kMeterTolerance, context.snapFlags | SNAP_OUTLINE, p, c->Font()->fontGuides.get());
    if (flags & MK_SHIFT) {
        if (m_onSegment)
            p = ProjectOnTangent(m_start, p, m_tangentX, m_tangentY);
        else
            ConstrainToAngle(p, m_start, p, kMeterAngleStep);
    }
    if (p == m_current) return;
    // Both calls are needed: the area is computed from m_current, so the old arrow's must be
    // marked before the end changes and the new one's after.
    InvalidateDrawing();
    m_current = p;
    InvalidateDrawing();
    AutoScroll(IntPoint(m.XToView(p.x), m.YToView(p.y)), false, true);
    c->UpdateWindow();
    SendRecord();
}

void CMeterTool::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    SetDragging(false);
    EndMouseDrag();
    // The panel keeps the last values.
    InvalidateDrawing();
}

void CMeterTool::OnGlyphLeaving(int32_t glyphIndex)
{
    // A drag in progress only ends, and the base class is not told; the release handler uses
    // neither argument, so blanks will do.
    if (IsDragging())
        OnLButtonUp(0, IntPoint());
    else
        CGlyphTool::OnGlyphLeaving(glyphIndex);
}

void CMeterTool::InvalidateDrawing()
{
    const CViewMapping& m = Canvas()->Mapping();
    const int32_t x0 = m.XToView(m_start.x), y0 = m.YToView(m_start.y);
    const int32_t x1 = m.XToView(m_current.x), y1 = m.YToView(m_current.y);
    // The margin is 10 + 5 + 2 = 17 pixels, room for the arrow head and the ticks; an arrow from x
    // 100 to 200 invalidates 83 to 218.
    const int32_t pad = static_cast<int32_t>(kArrowHead) + kTickHalf + 2;
    const IntRect r{std::min(x0, x1) - pad, std::min(y0, y1) - pad, std::max(x0, x1) + pad + 1,
                    std::max(y0, y1) + pad + 1};
    Canvas()->InvalidateRect(&r);
}

void CMeterTool::Draw(CDrawContext& dc) const
{
    const CViewMapping& m = Canvas()->Mapping();
    const int32_t x0 = m.XToView(m_start.x), y0 = m.YToView(m_start.y);
    const int32_t x1 = m.XToView(m_current.x), y1 = m.YToView(m_current.y);
    dc.SaveState();
    dc.SetRop2(R2_XORPEN);
    dc.SelectPen(PenSlot(GDI_PEN_METER));
    dc.MoveTo(x0, y0);
    dc.ArrowLineTo(x1, y1, kArrowHead);
    const RealPoint n = LineSegment(x0, y0, x1, y1).UnitNormal();
    const int32_t nx = static_cast<int32_t>(std::lround(n.x * kTickHalf));
    const int32_t ny = static_cast<int32_t>(std::lround(n.y * kTickHalf));
    // The unit normal times 5 is half a tick: a horizontal arrow gets ticks reaching 5 pixels up
    // and down. When both offsets round to zero there is no direction for a tick.
    if (nx != 0 || ny != 0) {
        for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
            dc.MoveTo(x - nx, y - ny);
            dc.LineTo(x + nx, y + ny);
        }
    }
    dc.RestoreState();
}

void CMeterTool::DrawFeedback(CDrawContext& dc)
{
    if (IsDragging()) Draw(dc);
}

}  // namespace morvane
