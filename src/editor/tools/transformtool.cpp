/*
 * Drives an interactive transformation of the current master's nodes through a frame drawn over
 * the canvas. A press copies the outline and starts the drag object, moves change only that object
 * and the frame, and the release restores the copy, applies the drag to it and builds the frame
 * anew. Drawing is by XOR, so press and move erase the frame with the old state before they change
 * it, while the release repaints the whole canvas instead. Drags share one undo announcement
 * through m_changed, and m_finished keeps a closing tool from starting another.
 */
#include "editor/tools/transformtool.h"

#include <algorithm>

#include "editor/canvas/editcanvas.h"
#include "geometry/hittest.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/outline.h"
#include "platform/window.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

constexpr char kCaption[] = "Transform";
constexpr double kArrowHead = 8.0;

// Marker cells of the handles.
enum : int32_t {
    // The cells are numbered differently from the handles: slant is handle 4 but cell 1, rotate is
    // handle 5 but cell 0. A handle number therefore cannot be passed to DrawMarker directly.
    CELL_ROTATE = 0,
    CELL_SLANT = 1,
    CELL_CORNER = 2,
    CELL_PIVOT = 3,
};

}  // namespace

CTransformTool::CTransformTool(CEditCanvas* canvas, CGlyphTool* previous) : CGlyphTool(canvas, previous)
{
    m_frameShown = true;
    SetDragging(true);
    m_master = canvas->Context().masterIndex;
    // Needs m_master, since the box is measured in that master.
    FrameFromGlyph(false);
    // Without a glyph m_copy stays null, and both the press and the release handler return on
    // that.
    if (const CGlyph* glyph = canvas->Glyph()) {
        m_copy = std::make_unique<COutline>(glyph->MasterCount());
        m_copy->CopyNodes(*glyph);
    }
    LoadCursor();
    RefreshCursor();
    if (IEditCanvasFrame* frame = canvas->Frame()) {
        frame->OpenToolPanel(IDD_TRANSFORM_PANEL, kCaption);
        m_panelOpen = true;
    }
    DrawFrame(nullptr);
}

CTransformTool::~CTransformTool()
{
    m_copy.reset();
    // Still set only when OnOK has not run, for instance when the canvas replaces the tool; OnOK
    // clears it, so the panel is closed and the end posted once.
    if (m_panelOpen) {
        if (IEditCanvasFrame* frame = Canvas()->Frame()) frame->CloseToolPanel();
        Canvas()->PostToolFinished();
    }
    HideFrame();
}

void CTransformTool::LoadCursor() { SetCursorId(IDC_TRANSFORM_TOOL); }

uint32_t CTransformTool::GetPromptId() const { return IDS_PROMPT_TRANSFORM; }

// A drag object that has not begun has handle -1, so assigning a fresh one switches both accessors
// back to the tool's own frame.
const TransformPoints& CTransformTool::Points() const { return m_drag.Handle() >= 0 ? m_drag.Points() : m_points; }

const TransformPoints& CTransformTool::Handles() const { return m_drag.Handle() >= 0 ? m_drag.Handles() : m_handles; }

void CTransformTool::FrameFromGlyph(bool keepPivot)
{
    ShortBox box;
    const CGlyph* glyph = Canvas()->Glyph();
    if (glyph != nullptr)
        m_wholeGlyph = TransformBox(*glyph, m_master, box);
    FrameFromBox(m_points, box, keepPivot);
    m_handles = HandlesFromPoints(m_points, Canvas()->Mapping());
}

void CTransformTool::HideFrame()
{
    // A second call must not draw: XOR would bring the erased frame back.
    if (!m_frameShown)
        return;
    DrawFrame(nullptr);
    m_frameShown = false;
}

void CTransformTool::DrawFrame(CDrawContext* target)
{
    CDrawContext window;
    if (target == nullptr)
        window.AttachWindow(Canvas());
    CDrawContext& dc = target != nullptr ? *target : window;
    const TransformPoints& h = Handles();
    const TransformPoints& p = Points();
    const int32_t active = m_drag.Handle();
    const CViewMapping& mapping = Canvas()->Mapping();

    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    // The same lines drawn again cancel out, provided m_drag, the points, the handles and the view
    // mapping are what they were at the first drawing.
    dc.SetRop2(R2_XORPEN);
    auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
    };
    auto corners = [&] {
        for (int32_t i = 0; i < 4; ++i)
            dc.DrawMarker(h[static_cast<size_t>(i)].x, h[static_cast<size_t>(i)].y, CELL_CORNER);
    };
    // Idle and moving show the full frame, a corner drag leaves out the middle handles and the
    // pivot, slant and rotate show an outline with an arrow from the pivot, and a pivot drag shows
    // its marker alone.
    if (active < 0 || active == TRANSFORM_HANDLE_INSIDE || active <= TRANSFORM_HANDLE_BOTTOM_LEFT) {
        const bool idle = active < 0 || active == TRANSFORM_HANDLE_INSIDE;
        IntPoint a, b;
        mapping.ToView(a, p[0].x, p[0].y);
        mapping.ToView(b, p[2].x, p[2].y);
        dc.SetTextColors(0x808080, 0);
        // Min and max give a proper rectangle whichever order the two mapped corners come in.
        dc.DrawFocusRect(IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        // The sides between the handles, with gaps at them.
        if (idle) {
            // With the slant handle at x = 100 the top side stops at 98 and resumes at 103, which
            // leaves room for the marker.
            line(h[0].x + 4, h[0].y, h[4].x - 2, h[4].y);
            line(h[4].x + 3, h[4].y, h[1].x - 3, h[1].y);
            line(h[1].x, h[1].y + 4, h[5].x, h[5].y - 3);
            line(h[5].x, h[5].y + 4, h[2].x, h[2].y - 3);
        } else {
            line(h[0].x + 4, h[0].y, h[1].x - 3, h[1].y);
            line(h[1].x, h[1].y + 4, h[2].x, h[2].y - 3);
        }
        line(h[3].x + 4, h[3].y, h[2].x - 3, h[2].y);
        line(h[0].x, h[0].y + 4, h[3].x, h[3].y - 3);
        corners();
        if (idle) {
            dc.DrawMarker(h[4].x, h[4].y, CELL_SLANT);
            dc.DrawMarker(h[5].x, h[5].y, CELL_ROTATE);
            dc.DrawMarker(h[6].x, h[6].y, CELL_PIVOT);
        }
    } else if (active == TRANSFORM_HANDLE_SLANT || active == TRANSFORM_HANDLE_ROTATE) {
        const IntPoint& grabbed = h[static_cast<size_t>(active)];
        if (active == TRANSFORM_HANDLE_SLANT) {
            // Starts just right of the slant handle, goes round by corners 1, 2, 3 and 0 and ends
            // just left of it, so the marker's gap stays open. The sides follow the corners, as a
            // slanted frame is no longer a rectangle.
            dc.MoveTo(h[4].x + 3, h[4].y);
            for (size_t i : {1, 2, 3, 0})
                dc.LineTo(h[i].x, h[i].y);
            dc.LineTo(h[4].x - 2, h[4].y);
        } else {
            dc.MoveTo(h[1].x, h[1].y);
            for (size_t i : {2, 3, 0, 1})
                dc.LineTo(h[i].x, h[i].y);
        }
        dc.MoveTo(h[6].x, h[6].y);
        dc.ArrowLineTo(grabbed.x, grabbed.y, kArrowHead);
        dc.DrawMarker(grabbed.x, grabbed.y, active == TRANSFORM_HANDLE_SLANT ? CELL_SLANT : CELL_ROTATE);
        dc.DrawMarker(h[6].x, h[6].y, CELL_PIVOT);
    } else {
        dc.DrawMarker(h[6].x, h[6].y, CELL_PIVOT);
    }
    dc.RestoreState();
    if (target == nullptr)
        window.DetachWindow();
}

// Needs a glyph, which OnMouseMove checks. The point is limited before it is narrowed to 16 bits,
// then snapped, and constrained last, so with SHIFT the angle overrides the snap.
IntPoint CTransformTool::PointerToDesign(uint32_t flags, IntPoint point)
{
    ClampToDesignSpace(point);
    const CViewMapping& mapping = Canvas()->Mapping();
    IntPoint design;
    mapping.ToDesign(design, point.x, point.y);
    const IntPoint limited = ClampToDesignLimit(design);
    ShortPoint p(static_cast<int16_t>(limited.x), static_cast<int16_t>(limited.y));
    const CFontObject* font = Canvas()->Font();
    const CMasterContext& context = Canvas()->Context();
    SnapPoint(*Canvas()->Glyph(), context, kTransformHandleTolerance, context.snapFlags, p,
              font != nullptr ? font->fontGuides.get() : nullptr);
    IntPoint origin;
    if ((flags & MK_SHIFT) && m_drag.ConstraintOrigin(origin)) {
        const IntPoint o = ClampToDesignLimit(origin);
        ConstrainToAngle(p, ShortPoint(static_cast<int16_t>(o.x), static_cast<int16_t>(o.y)), p, kTransformAngleStep);
    }
    return IntPoint(p.x, p.y);
}

void CTransformTool::OnLButtonDown(uint32_t, IntPoint point)
{
    CGlyph* glyph = Canvas()->Glyph();
    if (m_drag.Handle() >= 0 || glyph == nullptr || m_copy == nullptr || m_finished)
        return;
    const int32_t hit = HitTestTransformHandles(m_handles, point);
    if (hit < 0)
        return;
    // Each drag transforms the outline as it is at its press.
    m_copy->AssignOutline(glyph);
    // Must come before Begin, which switches Points, Handles and the drawing style to the drag;
    // the idle frame could then no longer be erased exactly.
    DrawFrame(nullptr);
    m_drag.Begin(hit, m_points, point, Canvas()->Mapping());
    DrawFrame(nullptr);
    BeginMouseDrag();
}

void CTransformTool::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (m_drag.Handle() < 0 || Canvas()->Glyph() == nullptr)
        return;
    const IntPoint p = PointerToDesign(flags, point);
    // Moves a copy, so that m_drag still describes the frame on the screen when it is erased
    // below, and stays untouched when Move reports no change.
    CTransformDrag next = m_drag;
    if (!next.Move(p, (flags & MK_SHIFT) != 0, Canvas()->Mapping()))
        return;
    DrawFrame(nullptr);
    m_drag = next;
    DrawFrame(nullptr);
}

void CTransformTool::BeginChange()
{
    if (m_changed)
        return;
    // Announced while the glyph is still unmodified, before even the TrueType data goes.
    Canvas()->NotifyGlyphChanging(TRANSFORM_CHANGE_TAG);
    Canvas()->Glyph()->DeleteTrueTypeData();
    m_changed = true;
}

void CTransformTool::OnLButtonUp(uint32_t, IntPoint)
{
    // Done before the checks, so the mouse drag ends even if the glyph has gone since the press.
    EndMouseDrag();
    CGlyph* glyph = Canvas()->Glyph();
    if (m_drag.Handle() < 0 || glyph == nullptr || m_copy == nullptr)
        return;
    const bool changes = m_drag.ChangesGlyph();
    if (changes) {
        BeginChange();
        // Apply expects the outline as it was at the press, so the copy goes back first.
        glyph->AssignOutline(m_copy.get());
        m_drag.Apply(*glyph, Canvas()->Context(), m_wholeGlyph);
    }
    // The pivot as dragged (it moves with a moved frame); a scale centres
    // it on the new box.
    m_points = m_drag.Points();
    // Read before the reset below: a fresh drag has no handle and would answer false.
    const bool newPivot = m_drag.NewPivotAfterApply();
    m_drag = CTransformDrag();
    // After a change the frame is measured from the new outline, and only a scale recentres the
    // pivot. Without one, as after a pivot drag, the points stand and just the handles are placed
    // again.
    if (changes)
        FrameFromGlyph(!newPivot);
    else
        m_handles = HandlesFromPoints(m_points, Canvas()->Mapping());
    Canvas()->InvalidateAll();
    Canvas()->UpdateWindow();
    if (changes)
        Canvas()->NotifyGlyphChanged();
}

void CTransformTool::DrawFeedback(CDrawContext& dc)
{
    if (!m_frameShown)
        return;
    // The view may have moved since the handles were placed.
    if (m_drag.Handle() < 0)
        m_handles = HandlesFromPoints(m_points, Canvas()->Mapping());
    DrawFrame(&dc);
}

void CTransformTool::OnOK()
{
    m_finished = true;
    if (m_panelOpen) {
        // Cleared before the panel closes, so the destructor does not close it and post the end a
        // second time.
        m_panelOpen = false;
        Canvas()->PostToolFinished();
        if (IEditCanvasFrame* frame = Canvas()->Frame()) frame->CloseToolPanel();
    }
    Finish();
}

void CTransformTool::OnCancel()
{
    m_finished = true;
    // With nothing announced there is no step of this tool to undo, and undoing would take back an
    // earlier edit; leaving is then the same as OK.
    if (!m_changed) {
        OnOK();
        return;
    }
    // The glyph window undoes the tool's one step; taking the glyph back
    // ends the tool (OnGlyphLeaving), which may delete it here.
    Canvas()->UndoLastChange();
}

}  // namespace morvane
