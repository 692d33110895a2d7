/*
 * Turns mouse input on the glyph canvas into node edits, drags, sub-tool starts and popup
 * commands. A left press runs its hit tests from the outline down to the metric lines, and the
 * first hit decides the gesture. A node drag lives between StartDrag and EndDragState, with
 * m_start and m_current in design units and the drag data in the canvas's edit state. A right
 * press stores the kind and index of the object hit, which the popup's item states and commands
 * read later. NotifyGlyphChanging has to come before an edit and NotifyGlyphChanged after it, so a
 * whole drag shares one undo state.
 */
#include "editor/tools/edittool.h"

#include <cstdio>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/rubberband.h"
#include "geometry/hittest.h"
#include "geometry/nodedrag.h"
#include "geometry/nodeedit.h"
#include "geometry/transform.h"
#include "model/font.h"
#include "model/glyph.h"
#include "platform/window.h"
#include "render/drawcontext.h"

namespace morvane {

namespace {

// The hit tests take 16-bit points, so a coordinate beyond that range is clamped; a plain cast
// would wrap 40000 to -25536 and could hit something on the other side.
ShortPoint ViewPoint(IntPoint point) { return ShortPoint(Saturate16(point.x), Saturate16(point.y)); }

// The hint or link hit at the view point, in the order horizontal hints,
// vertical hints, horizontal links, vertical links: its kind, index and edge.
int32_t HitHints(const CGlyph& glyph, const CMasterContext& context, ShortPoint pointer, int32_t& index,
                 int32_t& edge)
{
    // Without a hint set index keeps the caller's value, and after a full miss it holds the last
    // test's negative result, so callers must go by the returned kind.
    const CHintSet* hints = glyph.Hints();
    if (!hints) return EDIT_HIT_NONE;
    const uint32_t packed = pointer.Packed();
    for (const auto& [kind, axis] : {std::pair{EDIT_HIT_H_HINT, HINT_AXIS_H}, std::pair{EDIT_HIT_V_HINT, HINT_AXIS_V}}) {
        index = hints->HitTestHints(context, kEditHitTolerance, packed, axis, &edge);
        if (index >= 0) return kind;
    }
    for (const auto& [kind, axis] : {std::pair{EDIT_HIT_H_LINK, HINT_AXIS_H}, std::pair{EDIT_HIT_V_LINK, HINT_AXIS_V}}) {
        index = hints->HitTestLinks(context, glyph, kEditHitTolerance, packed, axis, &edge);
        if (index >= 0) return kind;
    }
    return EDIT_HIT_NONE;
}

// The guide of a set hit at the view point: horizontal first.
int32_t HitGuides(const CGuideSet* guides, const CMasterContext& context, ShortPoint pointer, int32_t horizontalKind,
                  int32_t verticalKind, int32_t& index)
{
    if (!guides) return EDIT_HIT_NONE;
    for (const auto& [kind, axis] : {std::pair{horizontalKind, HINT_AXIS_H}, std::pair{verticalKind, HINT_AXIS_V}}) {
        index = guides->HitTest(context, kEditGuideTolerance, pointer.Packed(), axis);
        if (index >= 0) return kind;
    }
    return EDIT_HIT_NONE;
}

// The object kind of metric-line bits.
int32_t MetricKind(int32_t bits)
{
    // The order matters when several bits are set: the advance line wins over the origin line, and
    // both win over the baseline. Zero bits would fall through to the second line, so callers
    // check for a hit first.
    if (bits & METRIC_LINE_ADVANCE) return EDIT_HIT_ADVANCE_LINE;
    if (bits & METRIC_LINE_ORIGIN) return EDIT_HIT_ORIGIN_LINE;
    if (bits & METRIC_LINE_BASELINE) return EDIT_HIT_BASELINE;
    return EDIT_HIT_SECOND_LINE;
}

// The canvas as the host of the popup commands.
class CanvasHost : public IGlyphCommandHost {
public:
    explicit CanvasHost(CEditCanvas& canvas) : canvas_(canvas) {}
    void GlyphChanging(int32_t tag) override { canvas_.NotifyGlyphChanging(tag); }
    void GlyphChanged() override { canvas_.NotifyGlyphChanged(); }
    void GlyphReplaced() override
    {
        // This is the one notice that repaints by itself; after the others OnCommand paints
        // according to the command's result.
        canvas_.InvalidateAll();
        canvas_.NotifyGlyphChanged();
    }
    void FontChanged() override { canvas_.NotifyGlyphChanged(); }
    void ShowMessage(const std::string& text) override { ShowCommandMessage(&canvas_, text); }

private:
    CEditCanvas& canvas_;
};

}  // namespace

EditSubTools& EditToolSubTools()
{
    // Built on the first call, so a factory can be registered from another file's static
    // initialiser whatever the order. All Edit tools share this object, and an entry left unset is
    // an empty function that must be tested before it is called.
    static EditSubTools tools;
    return tools;
}

CEditTool::CEditTool(CEditCanvas* canvas, CGlyphTool* previous) : CGlyphTool(canvas, previous)
{
    // Inside the constructor the virtual call resolves to this class, so a derived tool would have
    // to load its own cursor.
    LoadCursor();
    RefreshCursor();
}

void CEditTool::LoadCursor() { SetCursorId(IDC_EDIT_TOOL); }

uint32_t CEditTool::GetPromptId() const { return IDS_PROMPT_EDIT; }

int32_t CEditTool::HitOutline(IntPoint point, int32_t& part, double& t) const
{
    const CEditCanvas* c = Canvas();
    const CGlyph& glyph = *c->Glyph();
    const ShortPoint pointer = ViewPoint(point);
    part = 0;
    t = 1.0;
    // A first pass over the selected nodes alone lets a selected point be grabbed even where an
    // unselected one lies within the same tolerance.
    if (glyph.HasSelectedNodes()) {
        const int32_t n = HitTestOutline(glyph, c->Context(), kEditHitTolerance, pointer,
                                         HIT_POINTS | HIT_SEGMENTS | HIT_SELECTED_ONLY, part, t, &c->EditState());
        if (n >= 0) return n;
    }
    return HitTestOutline(glyph, c->Context(), kEditHitTolerance, pointer, HIT_POINTS | HIT_SEGMENTS, part, t,
                          &c->EditState());
}

bool CEditTool::StartSubTool(std::unique_ptr<CGlyphTool> tool)
{
    // A null tool leaves the canvas with the current tool; otherwise ownership moves to the
    // canvas.
    if (!tool) return false;
    Canvas()->StartSubTool(std::move(tool));
    return true;
}

void CEditTool::OnLButtonDown(uint32_t flags, IntPoint point)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph() || IsDragging()) return;
    CGlyph& glyph = *c->Glyph();
    CMasterContext& context = c->Context();
    GlyphEditState& edit = c->EditState();
    IEditCanvasFrame* frame = c->Frame();
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    const ShortPoint pointer = ViewPoint(point);
    auto selectObject = [frame](int32_t kind, int32_t index) {
        if (frame) frame->OnObjectSelected(kind, index);
    };

    int32_t part = 0;
    double t = 1.0;
    // A t of exactly 1.0 stands for a hit on a node or control point, and any other value for a
    // place inside the segment of node n. The exact comparisons below and in DraggingPoint rely on
    // this.
    int32_t n = HitOutline(point, part, t);
    if (n >= 0) {
        // A node itself is reported as EDIT_HIT_NODE here even when it is selected. Control points
        // and segments under CTRL go on to the selection test further down.
        if (ctrl && t == 1.0 && part == HIT_PART_NODE) {
            selectObject(EDIT_HIT_NODE, n);
            return;
        }
        // A left press while the right button is held splits the segment at t. The bounds are
        // reset after the insertion because they were taken from the old outline, and the new node
        // becomes the active one.
        if ((flags & MK_RBUTTON) && t != 1.0) {
            c->NotifyGlyphChanging(EDIT_TAG_POPUP);
            const int32_t inserted = InsertNodeOnSegment(glyph, context, n, t, part);
            context.ResetBounds();
            SetActiveNode(glyph, edit, context, inserted, 0);
            c->InvalidateAll();
            c->NotifyGlyphChanged();
            return;
        }
        if (shift) {
            // With connections not shown, SHIFT on a point falls through to the normal drag, where
            // it constrains the angle instead.
            if (t == 1.0 && (context.viewFlags & VIEW_CONNECTIONS)) {
                c->NotifyGlyphChanging(EDIT_TAG_CONNECTION);
                CycleNodeConnection(glyph, context, n);
                c->InvalidateAll();
                c->NotifyGlyphChanged();
                return;
            }
            if (t != 1.0) {
                // The type is read before the edit because LineToCurve changes it, and the same
                // answer decides afterwards whether to return or go on to a drag.
                const bool curve = glyph.NodeAt(n)->Type() == NODE_CURVE;
                c->NotifyGlyphChanging(curve ? EDIT_TAG_ARC_HANDLES : EDIT_TAG_LINE_TO_CURVE);
                if (curve) {
                    glyph.DeleteTrueTypeData();
                    SetArcHandles(glyph, context, n);
                } else {
                    LineToCurve(glyph, context, n);
                }
                context.ResetBounds();
                SetActiveNode(glyph, edit, context, n, HIT_PART_EDGE);
                c->InvalidateAll();
                c->NotifyGlyphChanged();
                if (curve) return;
                // The new curve is dragged at once.
                n = HitTestOutline(glyph, context, kEditHitTolerance, pointer, HIT_SEGMENTS, part, t, &edit);
                // The old part and t belonged to the straight line, hence the second hit test. If
                // the pointer no longer meets the segment the conversion stands, already notified,
                // and no drag begins.
                if (n < 0) return;
            }
        }
        // Decides the whole drag: a selected hit moves all selected nodes together, any other
        // moves just the point or segment that was grabbed.
        m_movingSelection = IsHitSelected(glyph, n, part, t) != 0;
        if (ctrl && m_movingSelection) {
            selectObject(EDIT_HIT_SELECTION, n);
            return;
        }
        // The drag is measured from the exact point on the outline, not from the pointer, which
        // may be up to the hit tolerance away from it.
        m_current = m_start = PointOnSegment(glyph, context, n, part, t);
        selectObject(EDIT_HIT_NONE, 0);
        int32_t activeNode = n, activePart = 0;
        if (m_movingSelection) {
            // When the selection is moved no single node is active, and -1 clears the one that
            // was.
            activeNode = -1;
        } else if (t != 1.0) {
            activePart = HIT_PART_EDGE;
        } else if (part == HIT_PART_CONTROL1) {
            // The first control point is the previous node's outgoing handle.
            activeNode = NodeBeforeInContour(glyph, n);
            activePart = HIT_PART_CONTROL2;
        }
        context.ResetBounds();
        if (SetActiveNode(glyph, edit, context, activeNode, activePart)) c->InvalidateGlyphBox();
        // CTRL on an unselected control point or segment makes it active but does not drag it.
        if (ctrl) return;
        StartDrag(flags, n, part, t);
        return;
    }

    if (glyph.ComponentCount() > 0) {
        const int32_t component =
            HitTestComponents(glyph, context, kEditHitTolerance, pointer, c->Font()->glyphs.List());
        if (component >= 0) {
            if (ctrl)
                selectObject(EDIT_HIT_COMPONENT, component);
            else if (EditToolSubTools().composite)
                StartSubTool(EditToolSubTools().composite(c, this, component));
            // A hit component ends the search even when no composite factory is registered, so
            // hints and guides under it are not reached.
            return;
        }
    }

    int32_t index = -1, edge = 0;
    int32_t kind = HitHints(glyph, context, pointer, index, edge);
    // Each later test runs only while nothing has been found, so index belongs to the test that
    // set kind.
    if (kind == EDIT_HIT_NONE) kind = HitGuides(glyph.Guides(), context, pointer, EDIT_HIT_H_GUIDE, EDIT_HIT_V_GUIDE, index);
    if (kind == EDIT_HIT_NONE)
        kind = HitGuides(c->Font()->fontGuides.get(), context, pointer, EDIT_HIT_H_FONT_GUIDE, EDIT_HIT_V_FONT_GUIDE,
                         index);
    if (kind != EDIT_HIT_NONE) {
        if (ctrl) {
            selectObject(kind, index);
            return;
        }
        if (!EditToolSubTools().line) return;
        // The tool is created before the undo state is recorded, so a factory that answers null
        // leaves no empty undo step behind.
        std::unique_ptr<CGlyphTool> tool = EditToolSubTools().line(c, this, kind, index, edge);
        if (!tool) return;
        const bool guide = kind == EDIT_HIT_H_GUIDE || kind == EDIT_HIT_V_GUIDE || kind == EDIT_HIT_H_FONT_GUIDE ||
                           kind == EDIT_HIT_V_FONT_GUIDE;
        // The vertical link tool records the undo state itself, once the
        // link changes.
        if (kind != EDIT_HIT_V_LINK) c->NotifyGlyphChanging(guide ? EDIT_TAG_GUIDE_TOOL : EDIT_TAG_HINT_TOOL);
        StartSubTool(std::move(tool));
        return;
    }

    const int32_t bits = HitTestMetricLines(glyph, context, kEditHitTolerance, pointer, shift);
    if (bits != 0) {
        if (ctrl) {
            selectObject(MetricKind(bits), 0);
            return;
        }
        // If bits of both directions are set, the origin or advance line wins and the sidebearing
        // factory is used.
        const bool vertical = (bits & (METRIC_LINE_ORIGIN | METRIC_LINE_ADVANCE)) != 0;
        const auto& factory = vertical ? EditToolSubTools().sidebearing : EditToolSubTools().baseline;
        std::unique_ptr<CGlyphTool> tool = factory ? factory(c, this, bits) : nullptr;
        // The metric-line tool records the undo state itself, once its line
        // has moved.
        StartSubTool(std::move(tool));
        return;
    }

    selectObject(EDIT_HIT_NONE, 0);
    // The marquee starts with all four sides at the press point, in view coordinates.
    const MarqueeRect rect{static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), static_cast<int16_t>(point.x),
                           static_cast<int16_t>(point.y)};
    StartSubTool(std::make_unique<CSelectTool>(c, this, &rect, true));
}

// The caller must have set m_start, m_current and m_movingSelection, since the first step is
// replayed from them at the end.
void CEditTool::StartDrag(uint32_t flags, int32_t node, int32_t part, double t)
{
    CEditCanvas* c = Canvas();
    CGlyph& glyph = *c->Glyph();
    // The positions are saved before anything moves, so that snapping during the drag can use the
    // original points.
    glyph.CollectNodePoints(c->Context(), m_savedPoints);
    // Stays set for the whole drag; EndDragState clears it again, so each way out of a drag has to
    // go through there.
    c->Context().viewFlags |= VIEW_NO_LINKS;
    BeginNodeDrag(glyph, c->EditState(), c->Context(), node, part, t);
    m_dragNode = node;
    m_dragPart = part;
    m_dragT = t;
    // OnMouseMove returns at once unless dragging is set, so this must come before the call below.
    // That call passes m_start, which equals m_current, and m_firstStep keeps it from being
    // dropped as no movement.
    SetDragging(true);
    m_firstStep = true;
    // Has to come before the first OnMouseMove, which may already move nodes; the undo state must
    // hold the outline as it was.
    c->NotifyGlyphChanging(m_movingSelection ? EDIT_TAG_DRAG_SELECTION : EDIT_TAG_DRAG_POINT);
    BeginMouseDrag();
    OnMouseMove(flags, IntPoint{c->Mapping().XToView(m_start.x), c->Mapping().YToView(m_start.y)});
}

void CEditTool::InvalidateCrossHair(ShortPoint at)
{
    CEditCanvas* c = Canvas();
    const IntRect client = c->ClientRect();
    const int32_t x = c->Mapping().XToView(at.x), y = c->Mapping().YToView(at.y);
    // The band is wider than the line: for y = 100 it runs from 98 to 103, which leaves a margin
    // around the drawn cross-hair.
    const IntRect row{client.left, y - 2, client.right, y + 3};
    const IntRect column{x - 2, client.top, x + 3, client.bottom};
    c->InvalidateRect(&row);
    c->InvalidateRect(&column);
}

void CEditTool::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!IsDragging()) return;
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return;
    CGlyph& glyph = *c->Glyph();
    CMasterContext& context = c->Context();
    ClampToDesignSpace(point);
    // Snapping and the angle constraint work in design units, so the pointer is converted first
    // and clamped to 16 bits.
    ShortPoint p(Saturate16(c->Mapping().XToDesign(point.x)), Saturate16(c->Mapping().YToDesign(point.y)));
    if (DraggingPoint())
        SnapPoint(glyph, context, kEditHitTolerance, context.snapFlags, p, c->Font()->fontGuides.get(), &m_savedPoints,
                  &c->EditState());
    // Runs after snapping, so with SHIFT held the angle from m_start has the last word over a
    // snapped position.
    if (flags & MK_SHIFT) ConstrainToAngle(p, m_start, p, kEditAngleStep);
    if (!m_firstStep && p == m_current) return;
    if (m_movingSelection) {
        // The selection moves by the step since the last position, and the steps add up: from 100
        // to 110 and then to 125 gives moves of 10 and 15, 25 in all. m_current must therefore be
        // updated after each move, or a step would be applied twice.
        if (p != m_current) {
            context.ResetBounds();
            MoveSelectedNodes(glyph, context,
                              ShortPoint(static_cast<int16_t>(p.x - m_current.x), static_cast<int16_t>(p.y - m_current.y)));
        }
    } else {
        // Here the target is absolute. The returned point replaces p, so m_current follows what
        // DragNodes answers and not what was asked for.
        p = DragNodes(glyph, c->EditState(), context, p);
    }
    m_current = p;
    m_firstStep = false;
    // The cross-hair of a node or control point spans the client area: the
    // old and the new one with the glyph box cover it, so the whole client
    // is painted again at once (one rectangle paints faster than the same
    // area as a region of bands).
    if (DraggingPoint())
        c->InvalidateAll();
    else
        c->InvalidateGlyphBox();
    AutoScroll(point, false, true);
    // Paints now instead of waiting for the message queue to run empty, so the outline keeps up
    // with the pointer.
    c->UpdateWindow();
}

// Shared end of a drag for both buttons. It sends no notice, so the caller must still call
// NotifyGlyphChanged to close the NotifyGlyphChanging of StartDrag.
void CEditTool::EndDragState()
{
    CEditCanvas* c = Canvas();
    EndMouseDrag();
    // DrawFeedback draws only while dragging, so once the flag is off the repaint of these bands
    // removes the cross-hair.
    if (DraggingPoint()) InvalidateCrossHair(m_current);
    SetDragging(false);
    c->Context().viewFlags &= ~VIEW_NO_LINKS;
    c->EditState().drag.reset();
}

void CEditTool::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    CEditCanvas* c = Canvas();
    EndDragState();
    // VIEW_NO_LINKS was set during the drag, and links can reach beyond the glyph box, so a glyph
    // with links needs the full repaint.
    if (c->HasGlyph() && c->Glyph()->HasContent(GLYPH_HAS_H_LINKS | GLYPH_HAS_V_LINKS))
        c->InvalidateAll();
    else
        c->InvalidateGlyphBox();
    c->NotifyGlyphChanged();
}

void CEditTool::OnRButtonDown(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    CEditCanvas* c = Canvas();
    // The drag data goes first, before the deletion changes the nodes it was made for. m_dragNode,
    // m_dragPart and m_dragT survive this call and name what to delete; for a drag inside a
    // segment that is the node itself.
    EndDragState();
    // The right button during a drag deletes the dragged point; the undo state
    // recorded when the drag began brings it back.
    if (c->HasGlyph() && m_dragNode >= 0 && m_dragNode < c->Glyph()->NodeCount())
        DeleteNode(*c->Glyph(), c->Context(), m_dragNode, DraggingPoint() ? m_dragPart : HIT_PART_NODE,
                   &c->EditState());
    // Node indices may have shifted with the deletion, so the active node cannot be kept.
    c->EditState().ResetActiveNode();
    c->InvalidateAll();
    c->NotifyGlyphChanged();
}

void CEditTool::OnLButtonDblClk(uint32_t flags, IntPoint point)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph() || c->GlyphIndex() < 0 || IsDragging()) return;
    if (flags & (MK_SHIFT | MK_CONTROL)) return;
    CGlyph& glyph = *c->Glyph();
    int32_t part = 0;
    double t = 1.0;
    const int32_t n = HitOutline(point, part, t);
    if (n < 0) return;
    GlyphEditState& edit = c->EditState();
    const bool hadActive = edit.activeNode >= 0;
    // A double click on an unselected part selects its whole contour and nothing else; one on a
    // selected part goes on to start the transform.
    if (!IsHitSelected(glyph, n, part, t)) {
        glyph.DeselectAllNodes();
        c->Context().ResetBounds();
        SelectContour(glyph, c->Context(), n);
        edit.ResetActiveNode();
        c->InvalidateAll();
        c->NotifyGlyphChanged();
        return;
    }
    if (hadActive) {
        edit.ResetActiveNode();
        c->InvalidateAll();
    }
    if (c->Frame()) c->Frame()->StartTransform();
}

// True means the press is used up, even when no popup appears; false is returned without a glyph
// or when nothing was hit.
bool CEditTool::WantsRightButton(uint32_t flags, IntPoint point)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return false;
    const CGlyph& glyph = *c->Glyph();
    const CMasterContext& context = c->Context();
    const ShortPoint pointer = ViewPoint(point);
    int32_t part = 0;
    double t = 1.0;
    // Unlike HitOutline this makes one pass over all nodes without preferring selected ones;
    // whether the hit is selected is worked out afterwards.
    const int32_t n =
        HitTestOutline(glyph, context, kEditHitTolerance, pointer, HIT_POINTS | HIT_SEGMENTS, part, t, &c->EditState());
    const bool selected = n >= 0 && IsHitSelected(glyph, n, part, t);
    // CTRL, or a press inside an unselected segment, belongs to the probe. The press counts as
    // handled even without a probe factory, so no popup opens.
    if ((n >= 0 && t != 1.0 && !selected) || (flags & MK_CONTROL)) {
        if (EditToolSubTools().probe) StartSubTool(EditToolSubTools().probe(c, this, flags, point));
        return true;
    }
    m_popupPoint = point;
    m_hitKind = EDIT_HIT_NONE;
    int32_t index = -1;
    if (n >= 0) {
        index = n;
        m_hitKind = selected ? EDIT_HIT_SELECTION : EDIT_HIT_NODE;
    } else {
        if (glyph.ComponentCount() > 0 &&
            HitTestComponents(glyph, context, kEditHitTolerance, pointer, c->Font()->glyphs.List()) >= 0)
            return true;  // no popup for a component
        int32_t edge = 0;
        m_hitKind = HitHints(glyph, context, pointer, index, edge);
        if (m_hitKind == EDIT_HIT_NONE)
            m_hitKind = HitGuides(glyph.Guides(), context, pointer, EDIT_HIT_H_GUIDE, EDIT_HIT_V_GUIDE, index);
        if (m_hitKind == EDIT_HIT_NONE)
            m_hitKind = HitGuides(c->Font()->fontGuides.get(), context, pointer, EDIT_HIT_H_FONT_GUIDE,
                                  EDIT_HIT_V_FONT_GUIDE, index);
        if (m_hitKind == EDIT_HIT_NONE) {
            // Four lines share two kinds here: origin and advance become EDIT_HIT_ORIGIN_LINE,
            // baseline and second line EDIT_HIT_BASELINE. The index then carries the raw bits,
            // which still tell the lines apart.
            const int32_t bits = HitTestMetricLines(glyph, context, kEditHitTolerance, pointer, false);
            if (bits & (METRIC_LINE_ORIGIN | METRIC_LINE_ADVANCE))
                m_hitKind = EDIT_HIT_ORIGIN_LINE;
            else if (bits & (METRIC_LINE_BASELINE | METRIC_LINE_SECOND))
                m_hitKind = EDIT_HIT_BASELINE;
            index = bits;
        }
        if (m_hitKind == EDIT_HIT_NONE) return false;
    }
    // Must be stored before the menu opens, because GetPopupItemState and OnCommand read the
    // object from here.
    m_hitIndex = index;
    c->SetCurrentObject(m_hitKind, m_hitIndex);
    if (c->Frame())
        c->Frame()->ShowContextMenu(CONTEXT_MENU_CANVAS,
                                    ContextMenuRequest{point.x, point.y, EditPopupSubmenu(m_hitKind), kEditPopupMenu});
    return true;
}

void CEditTool::OnPopupClosed()
{
    // The kind moves to m_popupKind so that a command arriving after the popup has closed still
    // finds its object; m_hitIndex is kept for the same reason. A second call without a new hit
    // would overwrite the saved kind with EDIT_HIT_NONE.
    m_popupKind = m_hitKind;
    m_hitKind = EDIT_HIT_NONE;
    Canvas()->SetCurrentObject(0, m_hitIndex);
}

void CEditTool::GetPopupItemState(uint32_t id, bool& enabled, bool& checked)
{
    enabled = true;
    checked = false;
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return;
    // The same choice as in OnCommand, so an item's state and its command refer to the same
    // object.
    const int32_t kind = m_hitKind != EDIT_HIT_NONE ? m_hitKind : m_popupKind;
    int32_t e = 1, k = 0;
    EditPopupItemState(*c->Glyph(), kind, m_hitIndex, id, e, k);
    enabled = e != 0;
    checked = k != 0;
}

// Only tells the frame that no object is selected; the glyph's own selection is untouched and no
// change notice is sent.
void CEditTool::ChangedAndDeselect()
{
    if (Canvas()->Frame()) Canvas()->Frame()->OnObjectSelected(EDIT_HIT_NONE, 0);
}

void CEditTool::OnCommand(uint32_t id)
{
    CEditCanvas* c = Canvas();
    const IntRect client = c->ClientRect();
    // Refreshed before the command runs so that it works with the present client size.
    c->Context().viewRect = client;
    // The popup's command acts on the object of the popup; a frame that runs
    // it before the popup has closed still finds the object of the click.
    const int32_t kind = m_hitKind != EDIT_HIT_NONE ? m_hitKind : m_popupKind;
    if (id == ID_EDIT_CANCEL) {
        ChangedAndDeselect();
        return;
    }
    // Handled ahead of the glyph check, as is cancel: both only talk to the frame.
    if (id == ID_EDIT_PROPERTIES) {
        if (c->Frame()) c->Frame()->OnObjectSelected(kind, m_hitIndex);
        return;
    }
    if (!c->HasGlyph()) return;
    CanvasHost host(*c);
    // The target points to the host on this stack frame, so it is valid only until this call
    // returns.
    const GlyphCommandTarget target{c->Font(), c->GlyphIndex(), c->Glyph(), &c->Context(), &c->EditState(), &host};
    const EditPopupResult result = RunEditPopupCommand(target, kind, m_hitIndex, id);
    // A command that changed nothing leaves the painting and the frame's selected object as they
    // were.
    if (!result.changed) return;
    // A change that asks for no repaint still gets the glyph box painted.
    if (result.repaint == EditRepaint::All)
        c->InvalidateAll();
    else
        c->InvalidateGlyphBox();
    ChangedAndDeselect();
}

void CEditTool::OnSubToolDone(int32_t code, const void* data)
{
    // Code 0 stops here; other codes go on to the base class.
    if (code == 0) return;
    CGlyphTool::OnSubToolDone(code, data);
}

uint32_t CEditTool::GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText)
{
    // The returned bits say which outputs were filled; 0 means none, and the strings and numbers
    // are left alone.
    if (!IsDragging()) return 0;
    if (m_movingSelection) {
        char text[32];
        // Shows the distance from the start of the drag: from 120 to 150 gives "DX: 30". Both ends
        // are 16-bit, so the text fits the buffer easily.
        std::snprintf(text, sizeof text, "DX: %i", m_current.x - m_start.x);
        xText = text;
        std::snprintf(text, sizeof text, "DY: %i", m_current.y - m_start.y);
        yText = text;
        return STATUS_X_TEXT | STATUS_Y_TEXT;
    }
    x = m_current.x;
    y = m_current.y;
    return STATUS_X_VALID | STATUS_Y_VALID;
}

void CEditTool::DrawFeedback(CDrawContext& dc)
{
    if (!IsDragging() || !Canvas()->HasGlyph()) return;
    CEditCanvas* c = Canvas();
    // Converted from design units at each paint, so the mark stays on its point when the view
    // scrolls.
    const int32_t x = c->Mapping().XToView(m_current.x), y = c->Mapping().YToView(m_current.y);
    if (DraggingPoint()) {
        dc.DrawFocusPair(c->ClientRect(), ShortPoint(Saturate16(x), Saturate16(y)).Packed());
    } else {
        // The grabbed point on its segment.
        dc.InvertRect(IntRect{x - 1, y - 1, x + 2, y + 2});
    }
}

}  // namespace morvane
