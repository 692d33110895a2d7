/*
 * Moves and scales one component of a composite glyph by dragging a box on the canvas. A press
 * picks a handle, mouse moves reshape the box in design units, and the release turns it back into
 * an offset and a scale for one master. The tool works on its own copy of the component, which
 * Commit writes to the glyph. RecordChange must run before the first write, since cancelling
 * relies on undoing to that point. Deleting or decomposing the component ends the tool, after the
 * popup has returned if one is open.
 */
#include "editor/tools/compositetool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/canvas/editcanvas.h"
#include "geometry/bounds.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "model/font.h"
#include "platform/system.h"
#include "platform/window.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

constexpr int32_t kSnapTolerance = 3;

// A box is empty when its limits are inverted; a single point, with equal limits, is not.
bool EmptyBounds(const ShortBox& b) { return b.xMin > b.xMax || b.yMin > b.yMax; }

// The scale of one axis that makes the bounds span the box.
double AxisScale(int32_t from, int32_t to, int32_t boundMin, int32_t boundMax)
{
    // An axis without extent has no scale to derive and takes 1.0, which also avoids dividing by
    // zero. A box side from 60 to 260 over bounds 100 to 500 gives 200 / 400 = 0.5, and a reversed
    // side gives a negative, mirroring scale.
    return boundMax == boundMin ? 1.0 : static_cast<double>(to - from) / (boundMax - boundMin);
}

// The bounds of the referenced glyph in the master, or empty bounds.
ShortBox ReferencedBounds(const CEditCanvas& canvas, const CGlyphComponent& component, int32_t master)
{
    ShortBox box;
    const GlyphList glyphs = canvas.Font()->glyphs.List();
    const CGlyph* referenced = glyphs.At(component.glyphIndex);
    if (referenced == nullptr || master < 0 || master >= referenced->MasterCount()) return box;
    CMasterContext context;
    context.masterIndex = master;
    ComputeContextBounds(*referenced, context, box, glyphs);
    return box;
}

// The corner's axis is the box's low side (x0 or y0) for the handle.
bool DraggedLowX(int32_t handle) { return handle == COMPOSITE_HANDLE_X0Y0 || handle == COMPOSITE_HANDLE_X0Y1; }
bool DraggedLowY(int32_t handle) { return handle == COMPOSITE_HANDLE_X0Y0 || handle == COMPOSITE_HANDLE_X1Y0; }

}  // namespace

// Halves go down, also below zero: 2.5 gives 2, -2.5 gives -3, and 2.6 gives 3.
int32_t RoundHalfDown(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// With offset 10, scale 0.5 and bounds 100 to 500 the side runs from 60 to 260. A negative scale
// makes x0 larger than x1; the box is not put in order, because that direction carries the
// mirroring.
ComponentBox BoxOfComponent(ShortPoint offset, ScalePair scale, const ShortBox& bounds)
{
    return ComponentBox{offset.x + RoundHalfDown(scale.x * bounds.xMin), offset.y + RoundHalfDown(scale.y * bounds.yMin),
                        offset.x + RoundHalfDown(scale.x * bounds.xMax), offset.y + RoundHalfDown(scale.y * bounds.yMax)};
}

IntPoint BoxCentre(const ComponentBox& box)
{
    return IntPoint(RoundHalfDown((box.x0 + box.x1) / 2.0), RoundHalfDown((box.y0 + box.y1) / 2.0));
}

// The inverse of BoxOfComponent. The scale comes first because the offset is what remains of the
// low edge after scaling: for 60 to 260 over 100 to 500, scale 0.5 and offset 60 - 50 = 10.
// Offsets beyond 16 bits are saturated.
void PlacementOfBox(const ComponentBox& box, const ShortBox& bounds, ShortPoint& offset, ScalePair& scale)
{
    scale.x = AxisScale(box.x0, box.x1, bounds.xMin, bounds.xMax);
    scale.y = AxisScale(box.y0, box.y1, bounds.yMin, bounds.yMax);
    offset.x = Saturate16(box.x0 - static_cast<int64_t>(RoundHalfDown(scale.x * bounds.xMin)));
    offset.y = Saturate16(box.y0 - static_cast<int64_t>(RoundHalfDown(scale.y * bounds.yMin)));
}

ComponentBox DragComponentBox(const ComponentBox& box, const ShortBox& bounds, int32_t handle, IntPoint p, bool shift,
                              bool ctrl, IntPoint grab)
{
    ComponentBox out = box;
    const IntPoint c = BoxCentre(box);
    if (handle == COMPOSITE_HANDLE_MOVE) {
        // The grab is the distance from the centre to the pressed point, so the box does not jump
        // to the pointer. With centre 50, grab 5 and pointer 65 the box moves by 10.
        const int32_t dx = p.x - grab.x - c.x, dy = p.y - grab.y - c.y;
        out.x0 += dx;
        out.x1 += dx;
        out.y0 += dy;
        out.y1 += dy;
        return out;
    }
    if (handle < COMPOSITE_HANDLE_X0Y0 || handle > COMPOSITE_HANDLE_X1Y1) return out;
    const bool lowX = DraggedLowX(handle), lowY = DraggedLowY(handle);
    // The corner across from the dragged one is the fixed point of the scaling.
    const int32_t oppX = lowX ? box.x1 : box.x0, oppY = lowY ? box.y1 : box.y0;
    // The glyph bounds on the dragged and on the opposite side.
    const int32_t dragBX = lowX ? bounds.xMin : bounds.xMax, oppBX = lowX ? bounds.xMax : bounds.xMin;
    const int32_t dragBY = lowY ? bounds.yMin : bounds.yMax, oppBY = lowY ? bounds.yMax : bounds.yMin;
    if (shift) {
        // The scale the pointer asks for on each axis. With bounds 0 to 100, the opposite corner
        // at 0 and the pointer at (150, 120), fx is 1.5 and fy is 1.2.
        double fx = oppBX == dragBX ? 1.0 : static_cast<double>(oppX - p.x) / (oppBX - dragBX);
        double fy = oppBY == dragBY ? 1.0 : static_cast<double>(oppY - p.y) / (oppBY - dragBY);
        // The larger signed factor sets the size for both axes, and each keeps its own sign so
        // that a mirrored axis stays mirrored. In the example fy becomes 1.5 and the corner lands
        // on (150, 150).
        if (fy >= fx)
            fx = std::copysign(std::fabs(fy), fx);
        else
            fy = std::copysign(std::fabs(fx), fy);
        // Both edges are rounded separately, as in BoxOfComponent, so the box matches what that
        // scale produces.
        p.x = oppX + RoundHalfDown(fx * dragBX) - RoundHalfDown(fx * oppBX);
        p.y = oppY + RoundHalfDown(fy * dragBY) - RoundHalfDown(fy * oppBY);
    }
    (lowX ? out.x0 : out.x1) = p.x;
    (lowY ? out.y0 : out.y1) = p.y;
    // Reflects the dragged corner through the centre: centre 50 and pointer 150 put the other side
    // at -50. The centre is still 50 afterwards, so repeated moves do not drift.
    if (ctrl) {
        (lowX ? out.x1 : out.x0) = 2 * c.x - p.x;
        (lowY ? out.y1 : out.y0) = 2 * c.y - p.y;
    }
    return out;
}

std::unique_ptr<CGlyphTool> MakeCompositeTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t component)
{
    if (canvas == nullptr || !canvas->HasGlyph()) return nullptr;
    const CGlyph& glyph = *canvas->Glyph();
    if (component < 0 || component >= glyph.ComponentCount()) return nullptr;
    // Without the referenced glyph (or with nothing in it) there is no box:
    // a scale taken from it would be garbage.
    const int32_t master = std::max(canvas->Context().masterIndex, 0);
    if (EmptyBounds(ReferencedBounds(*canvas, glyph.Components()->Get(component), master))) return nullptr;
    return std::make_unique<CCompositeTool>(canvas, previous, component);
}

// Expects a valid component index and non-empty referenced bounds, both of which MakeCompositeTool
// checks.
CCompositeTool::CCompositeTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t component)
    : CGlyphTool(canvas, previous), m_index(component)
{
    SetDragging(true);
    LoadCursor();
    RefreshCursor();
    if (IEditCanvasFrame* frame = canvas->Frame()) {
        frame->OpenToolPanel(IDD_COMPOSITE_PANEL, "Composite");
        m_panelOpen = true;
    }
    // A negative index falls back to master 0, the same choice MakeCompositeTool makes, so the
    // bounds tested there are the ones used here.
    m_master = std::max(canvas->Context().masterIndex, 0);
    m_component = canvas->Glyph()->Components()->Get(component);
    m_bounds = ReferencedBounds(*canvas, m_component, m_master);
    m_box = BoxOfComponent(m_component.offsets[m_master], m_component.scales[m_master], m_bounds);
    canvas->InvalidateAll();
}

CCompositeTool::~CCompositeTool()
{
    Canvas()->InvalidateAll();
    // Still set only if Finish has not run, so the panel is closed and the end posted once.
    if (m_panelOpen) {
        if (IEditCanvasFrame* frame = Canvas()->Frame()) frame->CloseToolPanel();
        Canvas()->PostToolFinished();
    }
}

void CCompositeTool::LoadCursor() { SetCursorId(IDC_COMPOSITE_TOOL); }

uint32_t CCompositeTool::GetPromptId() const { return IDS_PROMPT_COMPOSITE; }

IntRect CCompositeTool::ViewBox() const
{
    const CViewMapping& m = Canvas()->Mapping();
    const int32_t ax = m.XToView(m_box.x0), bx = m.XToView(m_box.x1);
    const int32_t ay = m.YToView(m_box.y0), by = m.YToView(m_box.y1);
    // Sorted because a mirrored box has its low side on the right, and the mapping may turn an
    // axis round.
    return IntRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

int32_t CCompositeTool::HitHandle(IntPoint point)
{
    const CViewMapping& m = Canvas()->Mapping();
    const int32_t tolerance = GetSystemMetrics(SM_CXFRAME);
    auto near = [&](int32_t x, int32_t y) {
        return std::abs(m.XToView(x) - point.x) <= tolerance && std::abs(m.YToView(y) - point.y) <= tolerance;
    };
    // Corners are tested before the inside, so they can be grabbed where the two overlap. On a box
    // smaller than the tolerance the first match in this order wins.
    if (near(m_box.x0, m_box.y0)) return COMPOSITE_HANDLE_X0Y0;
    if (near(m_box.x1, m_box.y1)) return COMPOSITE_HANDLE_X1Y1;
    if (near(m_box.x0, m_box.y1)) return COMPOSITE_HANDLE_X0Y1;
    if (near(m_box.x1, m_box.y0)) return COMPOSITE_HANDLE_X1Y0;
    const IntRect r = ViewBox();
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) {
        const IntPoint c = BoxCentre(m_box);
        // Only a move stores the grab; corner drags put the corner on the pointer itself.
        m_grab = IntPoint(m.XToDesign(point.x) - c.x, m.YToDesign(point.y) - c.y);
        return COMPOSITE_HANDLE_MOVE;
    }
    return COMPOSITE_HANDLE_NONE;
}

void CCompositeTool::OnLButtonDown(uint32_t, IntPoint point)
{
    m_handle = HitHandle(point);
    // Capture keeps the moves and the release coming when the pointer leaves the canvas.
    if (m_handle != COMPOSITE_HANDLE_NONE) Canvas()->SetCapture();
}

void CCompositeTool::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (m_handle == COMPOSITE_HANDLE_NONE) return;
    CEditCanvas* c = Canvas();
    const CViewMapping& m = c->Mapping();
    ShortPoint p(Saturate16(m.XToDesign(point.x)), Saturate16(m.YToDesign(point.y)));
    // The pointer position is what gets snapped, before it is applied to the box.
    SnapPoint(*c->Glyph(), c->Context(), kSnapTolerance, c->Context().snapFlags, p, c->Font()->fontGuides.get());
    // Each move starts from the box the last one left. The component and the glyph stay untouched
    // until the button is released.
    m_box = DragComponentBox(m_box, m_bounds, m_handle, IntPoint(p.x, p.y), (flags & MK_SHIFT) != 0,
                             (flags & MK_CONTROL) != 0, m_grab);
    c->InvalidateAll();
}

void CCompositeTool::OnLButtonUp(uint32_t, IntPoint)
{
    // Comes before the early return, so the capture is released even when no handle was hit.
    CWindow::ReleaseCapture();
    if (m_handle == COMPOSITE_HANDLE_NONE) return;
    m_handle = COMPOSITE_HANDLE_NONE;
    ShortPoint offset;
    ScalePair scale;
    PlacementOfBox(m_box, m_bounds, offset, scale);
    if (offset == m_component.offsets[m_master] && scale == m_component.scales[m_master]) {
        // A click without a move changes nothing.
        m_box = BoxOfComponent(offset, scale, m_bounds);
        Canvas()->InvalidateAll();
        return;
    }
    m_component.offsets[m_master] = offset;
    m_component.scales[m_master] = scale;
    Commit();
}

void CCompositeTool::OnLButtonDblClk(uint32_t, IntPoint) { OnOK(); }

bool CCompositeTool::WantsRightButton(uint32_t, IntPoint) { return true; }

void CCompositeTool::OnRButtonDown(uint32_t, IntPoint point)
{
    // A right press during a drag is ignored; the popup's commands would change the component
    // under the open drag.
    if (m_handle != COMPOSITE_HANDLE_NONE) return;
    IEditCanvasFrame* frame = Canvas()->Frame();
    if (frame == nullptr) return;
    // A command chosen from the popup that ends the tool waits until the
    // popup has returned here.
    m_inPopup = true;
    const LifeWatch alive = Watch();
    frame->ShowContextMenu(CONTEXT_MENU_CANVAS, ContextMenuRequest{point.x, point.y, 0, COMPOSITE_POPUP_MENU});
    // The tool may have been destroyed while the menu was open, so no member can be touched before
    // this test.
    if (!alive) return;
    m_inPopup = false;
    if (m_endAfterPopup) OnOK();
}

void CCompositeTool::RecordChange()
{
    // One notice covers the tool's whole life, so several drags and commands are undone together.
    if (m_changed) return;
    // Sent before the glyph is altered, and that includes the TrueType data deleted next.
    Canvas()->NotifyGlyphChanging(COMPOSITE_CHANGE_TAG);
    Canvas()->Glyph()->DeleteTrueTypeData();
    m_changed = true;
}

void CCompositeTool::Commit()
{
    RecordChange();
    CEditCanvas* c = Canvas();
    c->Glyph()->Components()->Get(m_index) = m_component;
    // Rebuilt from the stored placement, since rounding or a saturated offset can differ from the
    // box that was dragged.
    m_box = BoxOfComponent(m_component.offsets[m_master], m_component.scales[m_master], m_bounds);
    c->InvalidateAll();
    c->UpdateWindow();
    c->NotifyGlyphChanged();
}

bool CCompositeTool::ScaledInMaster() const
{
    const ScalePair& s = m_component.scales[m_master];
    return s.x != 1.0 || s.y != 1.0;
}

void CCompositeTool::GetPopupItemState(uint32_t id, bool& enabled, bool& checked)
{
    checked = false;
    // Only this one item depends on the scale; other ids are reported as enabled.
    enabled = id != ID_COMPOSITE_SET_SCALE_100 || ScaledInMaster();
}

void CCompositeTool::OnCommand(uint32_t id)
{
    CEditCanvas* c = Canvas();
    switch (id) {
    case ID_COMPOSITE_SCALE_100:
    case ID_COMPOSITE_SET_SCALE_100:
        if (!ScaledInMaster()) return;
        // The box keeps its lower-left corner.
        m_component.scales[m_master] = ScalePair{};
        // With the box starting at 60 and bounds starting at 100 the offset becomes -40, and at
        // scale 1 the box starts at 60 again.
        m_component.offsets[m_master] =
            ShortPoint(Saturate16(static_cast<int64_t>(m_box.x0) - m_bounds.xMin),
                       Saturate16(static_cast<int64_t>(m_box.y0) - m_bounds.yMin));
        // Rescaling leaves the tool running, unlike the two commands below.
        Commit();
        return;
    // After the removal m_index no longer stands for this component, so the tool has to end. The
    // closing change notice comes from OnOK.
    case ID_COMPOSITE_DELETE: {
        RecordChange();
        CGlyph& glyph = *c->Glyph();
        glyph.Components()->RemoveRows(m_index, 1);
        if (glyph.ComponentCount() == 0) glyph.DeleteComponents();
        break;
    }
    case ID_COMPOSITE_DECOMPOSE:
        RecordChange();
        c->Glyph()->DecomposeComponent(m_index, c->Font()->glyphs.List());
        c->ResetEditState();
        break;
    default:
        return;
    }
    // Ending now could destroy the tool while ShowContextMenu is still on the stack; OnRButtonDown
    // picks the flag up afterwards.
    if (m_inPopup)
        m_endAfterPopup = true;
    else
        OnOK();
}

void CCompositeTool::OnOK()
{
    SetDragging(false);
    Canvas()->InvalidateAll();
    // Only a tool that changed the glyph announces a change.
    if (m_changed) Canvas()->NotifyGlyphChanged();
    Finish();
}

void CCompositeTool::OnCancel()
{
    if (!m_changed) {
        OnOK();
        return;
    }
    // The frame's undo ends this tool (OnGlyphLeaving) and restores the
    // glyph as it was before the first change.
    Canvas()->UndoLastChange();
}

void CCompositeTool::Finish()
{
    if (m_panelOpen) {
        // Cleared before the calls, so neither a nested Finish nor the destructor closes the panel
        // a second time.
        m_panelOpen = false;
        if (IEditCanvasFrame* frame = Canvas()->Frame()) frame->CloseToolPanel();
        Canvas()->PostToolFinished();
    }
    CGlyphTool::Finish();
}

void CCompositeTool::DrawFeedback(CDrawContext& dc)
{
    const IntRect r = ViewBox();
    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    // White lines inside the edges mark an axis at 100%.
    dc.SelectPen(PenSlot(GDI_PEN_WHITE));
    // Equal heights mean a vertical scale of 100%. A mirrored axis has a negative difference and
    // gets no lines, and an axis without extent is left out because its scale says nothing.
    if (m_bounds.yMax != m_bounds.yMin && m_box.y1 - m_box.y0 == m_bounds.yMax - m_bounds.yMin) {
        dc.DrawVerticalLine(r.top, r.bottom, r.left + 1);
        dc.DrawVerticalLine(r.top, r.bottom, r.right - 1);
    }
    if (m_bounds.xMax != m_bounds.xMin && m_box.x1 - m_box.x0 == m_bounds.xMax - m_bounds.xMin) {
        dc.DrawHorizontalLine(r.left, r.right, r.top + 1);
        dc.DrawHorizontalLine(r.left, r.right, r.bottom - 1);
    }
    dc.DrawCornerMarkers(r);
    dc.DrawMarkerAtCentre(r);
    dc.RestoreState();
}

}  // namespace morvane
