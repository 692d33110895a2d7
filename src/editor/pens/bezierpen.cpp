/*
 * Builds a shape over several presses, shows it as feedback and merges it into the glyph on a
 * right click. The path pen keeps placed nodes in m_path and the next one in m_pending: a press
 * appends the pending node, a drag reshapes it, and the release derives a new pending node from
 * the path's end. The lasso pen collects a polygon whose last point follows the pointer, then cuts
 * a copy of the glyph with two boolean subtractions. Coordinates are kept in design units and
 * turned into view pixels only for drawing and for telling whether a drag has left its node.
 */
#include "editor/pens/bezierpen.h"

#include <QGuiApplication>

#include <cmath>
#include <memory>
#include <new>

#include "editor/canvas/editcanvas.h"
#include "editor/commands/glyphcommands.h"
#include "geometry/boolean.h"
#include "geometry/nodeedit.h"
#include "geometry/booleanops.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "geometry/strokegeometry.h"
#include "model/errors.h"
#include "model/glyph.h"
#include "platform/cursors.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

constexpr uint32_t kTabKey = 9;
// The handle of a curve pulled out of a node starts at this share of the
// segment.
constexpr double kHandleShare = 0.3;

// Exact halves go down, also below zero: 2.5 gives 2, 2.6 gives 3 and -2.5 gives -3.
int32_t RoundHalfDownValue(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// Point reflection: (80, 40) about (100, 50) gives (120, 60).
IntPoint Mirror(IntPoint about, IntPoint p) { return IntPoint(2 * about.x - p.x, 2 * about.y - p.y); }

IntPoint Toward(IntPoint from, IntPoint to, double share)
{
    return IntPoint(from.x + RoundHalfDownValue(share * (to.x - from.x)),
                    from.y + RoundHalfDownValue(share * (to.y - from.y)));
}

IntPoint Wide(ShortPoint p) { return IntPoint(p.x, p.y); }

IntPoint NodeEnd(const COutline& path, int32_t n) { return Wide(path.NodeAt(n)->Point(0, 0, 1)); }

// True only when the last node is a curve whose second control lies off its end, so that there is
// a direction to continue. The end is filled for every path that has nodes, even when the result
// is false, and callers use it then; an empty path leaves both outputs untouched.
bool LastIsPulledCurve(const COutline& path, IntPoint& end, IntPoint& c2)
{
    const int32_t count = path.NodeCount();
    if (count == 0) return false;
    const OutlineNode* last = path.NodeAt(count - 1);
    end = Wide(last->Point(0, 0, 1));
    if (last->Type() != NODE_CURVE) return false;
    c2 = Wide(last->Point(2, 0, 1));
    return c2 != end;
}

}  // namespace

PendingPathNode NextPendingNode(const COutline& path, IntPoint p)
{
    PendingPathNode node;
    node.end = p;
    if (path.NodeCount() == 0) {
        node.kind = NODE_MOVE;
        return node;
    }
    IntPoint e, c2;
    if (LastIsPulledCurve(path, e, c2)) {
        node.kind = NODE_CURVE;
        node.c1 = Mirror(e, c2);
        // The second control sits on the end until a drag pulls it out.
        node.c2 = p;
    } else {
        node.kind = NODE_LINE;
    }
    return node;
}

void MakeCurveNode(const COutline& path, PendingPathNode& node, bool free)
{
    if (path.NodeCount() == 0) return;
    IntPoint e, c2;
    // The call stands before the test of free so that e is filled in either case; the other order
    // would skip it and leave Toward without its starting point. With e at (0, 0) and the end at
    // (100, 50), the unmirrored control lands at (30, 15).
    const bool smooth = LastIsPulledCurve(path, e, c2) && !free;
    node.kind = NODE_CURVE;
    node.c2 = node.end;
    node.c1 = smooth ? Mirror(e, c2) : Toward(e, node.end, kHandleShare);
}

// Needs at least one node in the path, and must run before that node is deleted, since e and v are
// read from it and its predecessor. With v (0, 0), e (100, 0) and c (120, 40), the controls become
// (30, 0) and (80, -40). With a single node v equals e, and the first control falls on e.
PendingPathNode PullCurveFromNode(const COutline& path, IntPoint c)
{
    PendingPathNode node;
    const int32_t count = path.NodeCount();
    const IntPoint e = NodeEnd(path, count - 1);
    const IntPoint v = count >= 2 ? NodeEnd(path, count - 2) : e;
    node.kind = NODE_CURVE;
    node.end = e;
    node.c1 = Toward(v, e, kHandleShare);
    node.c2 = Mirror(e, c);
    return node;
}

void AppendPathNode(COutline& path, const PendingPathNode& node)
{
    NodeBuffer b;
    OutlineNode* n = b.Set(node.kind, 1);
    n->Point(0, 0, 1) = SaturatePoint(node.end);
    // Controls are written for curves only, so values left in a pending node that Tab turned back
    // into a line have no effect.
    if (node.kind == NODE_CURVE) {
        n->Point(1, 0, 1) = SaturatePoint(node.c1);
        n->Point(2, 0, 1) = SaturatePoint(node.c2);
    }
    path.AppendNode(n);
}

// ---- Bezier path pen ----------------------------------------------------------------

CBezierPen::CBezierPen(CEditCanvas* canvas) : CStrokePen(canvas) {}

void CBezierPen::LoadCursor() { SetCursorId(IDC_BEZIER_PEN); }

// The cursor depends on the drawing flag, so this has to be called again after each change of that
// flag.
void CBezierPen::ApplyCursor()
{
    Canvas()->setCursor(LoadMorvaneCursor(IsDrawing() ? IDC_BEZIER_PATH_OPEN : CursorId()));
}

// Before the first node is placed, the pending end stands in for the path's end.
IntPoint CBezierPen::LastEnd() const
{
    const int32_t count = m_path.NodeCount();
    return count > 0 ? NodeEnd(m_path, count - 1) : m_pending.end;
}

void CBezierPen::Redraw() { Canvas()->InvalidateAll(); }

void CBezierPen::OnLButtonDown(uint32_t flags, IntPoint point)
{
    // A second press while the button counts as held would append a node twice.
    if (m_held) return;
    ShortPoint snapped;
    SnapToDesign(snapped, flags, point);
    const IntPoint p = Wide(snapped);
    if (!IsDrawing()) {
        if (!Canvas()->HasGlyph()) return;
        CaptureMouse();
        SetDrawing(true);
        ApplyCursor();
        m_path.Clear();
        // The path was just cleared, so this yields a move node, which the code below appends as
        // the path's start.
        m_pending = NextPendingNode(m_path, p);
    } else if (m_pending.end != p) {
        // The pending node follows the pointer; a press without a move
        // before it still places the node where it is.
        m_pending.end = p;
        if (m_pending.kind == NODE_CURVE) m_pending.c2 = p;
    }
    m_held = true;
    AppendPathNode(m_path, m_pending);
    // Starting m_drag on the node lets OnMouseMove ignore events that have not left it.
    m_press = m_drag = m_pending.end;
    Redraw();
}

// Without the button the pending node follows the pointer. With it held, the node just placed is
// changed in both m_path and m_pending: a start node, or any line node in stroke mode, moves
// along, while a line node in fill mode turns into a curve as soon as the pointer is on another
// view pixel. From then on the pending kind is a curve, and further moves only turn its handle.
void CBezierPen::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!IsDrawing()) return;
    ShortPoint snapped;
    SnapToDesign(snapped, flags, point);
    IntPoint c = Wide(snapped);
    if (m_pending.kind != NODE_MOVE && (flags & MK_SHIFT) != 0) {
        // For a held curve the direction is taken from the node whose handle is being pulled;
        // otherwise it is taken from the end of the path.
        const IntPoint reference = (m_held && m_pending.kind == NODE_CURVE) ? m_pending.end : LastEnd();
        IntPoint turned;
        c = SnapDirection(turned, reference, c);
    }
    if (c == m_drag) return;
    m_drag = c;
    const int32_t count = m_path.NodeCount();
    OutlineNode* last = count > 0 ? m_path.NodeAt(count - 1) : nullptr;
    if (!m_held) {
        m_pending.end = c;
        if (m_pending.kind == NODE_CURVE) m_pending.c2 = c;
    } else if (last != nullptr && (m_pending.kind == NODE_MOVE || m_pending.kind == NODE_LINE)) {
        if (m_pending.kind == NODE_MOVE || m_pathMode != 0) {
            m_pending.end = c;
            last->Point(0, 0, 1) = SaturatePoint(c);
        } else if (ToView(c) != ToView(LastEnd())) {
            // Computed before the deletion, because it reads the line node that the curve
            // replaces.
            m_pending = PullCurveFromNode(m_path, c);
            m_path.DeleteNode(count - 1);
            AppendPathNode(m_path, m_pending);
        }
    } else if (last != nullptr && m_pending.kind == NODE_CURVE) {
        const IntPoint e = LastEnd();
        // The handle opposite the pointer belongs to this node: with e (100, 0) and the pointer at
        // (120, 40) it lies at (80, -40). Dragging back onto e puts the control on the end, and
        // the next segment starts as a line again.
        m_pending.c2 = Mirror(e, c);
        if (last->Type() == NODE_CURVE) last->Point(2, 0, 1) = SaturatePoint(m_pending.c2);
    }
    Redraw();
}

void CBezierPen::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDrawing() || !m_held) return;
    m_held = false;
    // After a pull, mirroring the stored control gives back the pointer position as the first
    // control of the next curve, which makes the joint smooth.
    m_pending = NextPendingNode(m_path, m_drag);
    Redraw();
}

void CBezierPen::OnKeyDown(uint32_t virtualKey, uint32_t, uint32_t)
{
    if (virtualKey != kTabKey || !IsDrawing() || m_held || m_pending.kind == NODE_MOVE) return;
    if (m_pending.kind == NODE_CURVE) {
        m_pending.kind = NODE_LINE;
    } else {
        // A stroked path uses straight segments only, so Tab offers no curve there.
        if (m_pathMode != 0) return;
        const bool free = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
        MakeCurveNode(m_path, m_pending, free);
    }
    Redraw();
}

// Called through Commit for stroked paths. Only node ends are passed on, the first through Begin
// and the others through AddPoint. A missing source or an empty path writes nothing and returns 0.
int CBezierPen::EmitShape(CStrokeGeometry* source, CPathSink& sink)
{
    if (source == nullptr || m_path.NodeCount() == 0) return 0;
    source->SetHalfWidth(static_cast<double>(NibWidth() / 2));
    source->Begin(NodeEnd(m_path, 0));
    for (int32_t i = 1; i < m_path.NodeCount(); ++i) source->AddPoint(NodeEnd(m_path, i));
    source->SetStraightSegments(1);
    return source->WriteTo(sink);
}

void CBezierPen::OnRButtonDown(uint32_t flags, IntPoint)
{
    if (!IsDrawing()) return;
    // The drawing state and the capture are given up before the merge, so a message shown by it
    // does not meet a pen that still counts as drawing.
    SetDrawing(false);
    m_held = false;
    ApplyCursor();
    ReleaseMouse();
    // A failed merge shows a message, in which the pen may be dropped.
    const LifeWatch alive = Watch();
    bool changed = false;
    // A lone start node has no segment to merge; the path is then just dropped.
    if (m_path.NodeCount() > 1) {
        if (m_pathMode != 0) {
            if (m_nibShape == NIB_ROUND) {
                CRoundStroke stroke;
                stroke.SetStyles(JoinStyle(), CapStyle());
                changed = Commit(flags, &stroke);
            } else {
                CNibStroke stroke;
                stroke.SetNib(NibSine(), NibCosine());
                changed = Commit(flags, &stroke);
            }
        } else {
            changed = CommitShapeWriter([this](CPathSink& sink) { WalkToPen(m_path, sink, 0); });
        }
    }
    // Beyond this point members are used again, which is allowed only while the pen still exists.
    if (!alive) return;
    m_path.Clear();
    Redraw();
    if (changed) AnnounceChange();
}

void CBezierPen::DrawFeedback(CDrawContext& dc)
{
    dc.SaveState();
    // This mode inverts what lies below for black, so the feedback stays visible over both light
    // and dark areas.
    dc.SetRop2(R2_NOTXORPEN);
    dc.SelectPen(GetStockPen(BLACK_PEN));
    const int32_t count = m_path.NodeCount();
    auto marker = [&](IntPoint design) {
        const IntPoint v = ToView(design);
        // The square reaches three pixels to each side: for x 10 the edges are 7 and 14, the
        // second one exclusive.
        dc.DrawRectangle(IntRect{v.x - 3, v.y - 3, v.x + 4, v.y + 4});
    };
    auto segment = [&](IntPoint from, const PendingPathNode& node) {
        const IntPoint a = ToView(from), b = ToView(node.end);
        dc.MoveTo(a.x, a.y);
        if (node.kind == NODE_CURVE) {
            const IntPoint c1 = ToView(node.c1), c2 = ToView(node.c2);
            dc.CurveTo(c1.x, c1.y, c2.x, c2.y, b.x, b.y);
        } else if (node.kind == NODE_LINE) {
            dc.LineTo(b.x, b.y);
        }
    };
    IntPoint previous;
    for (int32_t i = 0; i < count; ++i) {
        const OutlineNode* n = m_path.NodeAt(i);
        PendingPathNode node;
        node.kind = n->Type();
        node.end = Wide(n->Point(0, 0, 1));
        if (node.kind == NODE_CURVE) {
            node.c1 = Wide(n->Point(1, 0, 1));
            node.c2 = Wide(n->Point(2, 0, 1));
        }
        if (i > 0) segment(previous, node);
        marker(node.end);
        previous = node.end;
    }
    // While the button is held, the pending node is already part of the path and was drawn by the
    // loop.
    if (!m_held && count > 0) {
        dc.SelectPen(PenSlot(GDI_PEN_LIGHTGREY));
        segment(previous, m_pending);
    }
    if (m_held && m_pending.kind == NODE_CURVE) {
        dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
        const IntPoint a = ToView(m_pending.end), b = ToView(m_drag);
        dc.MoveTo(a.x, a.y);
        dc.LineTo(b.x, b.y);
        marker(m_drag);
    }
    dc.RestoreState();
}

// ---- Lasso split --------------------------------------------------------------------

namespace {

// Needs a polygon with at least one point; SplitGlyphAlongLasso has ruled out fewer than three.
void WritePolygon(CPathSink& sink, const std::vector<IntPoint>& polygon)
{
    sink.MoveTo(polygon.front());
    for (size_t i = 1; i < polygon.size(); ++i) sink.LineTo(polygon[i]);
    sink.ClosePath();
}

int32_t BuildOutline(const CBooleanShape& shape, COutline& out)
{
    COutlineBuilderSink builder(&out);
    shape.WriteTo(builder);
    return builder.Error() == OUTLINE_OK ? 0 : GEOM_ERR_NO_MEMORY;
}

}  // namespace

// Gets the inside part without an intersection operation: whole minus (whole minus lasso). For a
// square from x 0 to 100 and a lasso covering everything right of 60, the rest spans 0 to 60 and
// the inside 60 to 100. The glyph is written only by the last step, so every earlier return leaves
// it as it was.
int32_t SplitGlyphAlongLasso(CGlyph& glyph, const std::vector<IntPoint>& polygon)
{
    if (glyph.MasterCount() > 1) return GEOM_ERR_SEVERAL_MASTERS;
    if (polygon.size() < 3 || glyph.NodeCount() == 0) return 0;
    try {
        // The outline minus the polygon stays where it is.
        CContourBooleanEngine lasso, outline;
        lasso.BeginPath();
        WritePolygon(lasso, polygon);
        lasso.EndPath();
        WalkToPen(glyph, outline, 0);
        if (int32_t code = outline.Subtract(lasso, OVERLAP_FIX_ORIENTATION)) return code;
        COutline rest(1);
        if (int32_t code = BuildOutline(outline.Kept(), rest)) return code;

        // The part inside: the outline minus what stays.
        CContourBooleanEngine whole, remainder;
        WalkToPen(glyph, whole, 0);
        WalkToPen(rest, remainder, 0);
        if (int32_t code = whole.Subtract(remainder, OVERLAP_FIX_ORIENTATION)) return code;
        COutline inside(1);
        if (int32_t code = BuildOutline(whole.Kept(), inside)) return code;
        if (inside.NodeCount() == 0) return 0;

        // Clearing first leaves the cut-out contours as the only selection in the result.
        rest.DeselectAllNodes();
        inside.SelectAllNodes();
        if (rest.AppendNodesFrom(inside, 0, inside.NodeCount()) != inside.NodeCount()) return GEOM_ERR_NO_MEMORY;
        AdoptIntoGlyph(glyph, rest);
        return 0;
    } catch (const GeomError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return GEOM_ERR_NO_MEMORY;
    }
}

std::string LassoFailureText(int32_t code) { return BooleanFailureText("The outline cannot be split", code); }

CLassoSplitPen::CLassoSplitPen(CEditCanvas* canvas) : CDrawPen(canvas) { m_polygon.reserve(1000); }

void CLassoSplitPen::LoadCursor() { SetCursorId(IDC_LASSO_PEN); }

void CLassoSplitPen::OnLButtonDown(uint32_t flags, IntPoint point)
{
    if (m_held) return;
    ShortPoint p;
    SnapToDesign(p, flags, point);
    if (!IsDrawing()) {
        if (!Canvas()->HasGlyph()) return;
        SetDrawing(true);
        CaptureMouse();
        m_polygon.clear();
        m_polygon.push_back(Wide(p));
    }
    // The first press stores its point twice: a fixed corner and a last point free to move. Press
    // at A, move to B, press, move to C gives A, B, C, for each press fixes the current last point
    // and adds a new one.
    m_polygon.push_back(Wide(p));
    m_held = true;
    Canvas()->InvalidateAll();
}

void CLassoSplitPen::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!IsDrawing() || m_polygon.empty()) return;
    ShortPoint snapped;
    SnapToDesign(snapped, flags, point);
    const IntPoint p = Wide(snapped);
    if (m_held) {
        if (p == m_polygon.back()) return;
        // A drag records every new position, while the branch below only shifts the last point.
        m_polygon.push_back(p);
    } else {
        if (p == m_polygon.back()) return;
        m_polygon.back() = p;
    }
    Canvas()->InvalidateAll();
}

void CLassoSplitPen::OnLButtonUp(uint32_t, IntPoint) { m_held = false; }

void CLassoSplitPen::OnRButtonDown(uint32_t, IntPoint)
{
    if (!IsDrawing()) return;
    SetDrawing(false);
    m_held = false;
    ReleaseMouse();
    CEditCanvas* canvas = Canvas();
    bool changed = false;
    if (canvas->HasGlyph()) {
        // Works on a copy, so that ReplaceGlyph can compare it with the current glyph; a lasso
        // that cut nothing leaves no change behind.
        std::unique_ptr<CGlyph> work = CGlyph::ConstructCopy(canvas->Glyph());
        int32_t code = 0;
        {
            CWaitCursor wait;
            code = SplitGlyphAlongLasso(*work, m_polygon);
        }
        if (code != 0) {
            // Taken before the message, during which the pen may be destroyed; m_polygon must not
            // be touched after that.
            const LifeWatch alive = Watch();
            ShowCommandMessage(canvas, LassoFailureText(code));
            if (!alive) return;
        } else {
            changed = ReplaceGlyph(*work);
        }
    }
    m_polygon.clear();
    canvas->InvalidateAll();
    if (changed) AnnounceChange();
}

// Draws the polygon open; the edge back to the first point is added only when WritePolygon closes
// the path.
void CLassoSplitPen::DrawFeedback(CDrawContext& dc)
{
    if (m_polygon.size() < 2) return;
    dc.SaveState();
    dc.SetRop2(R2_NOTXORPEN);
    dc.SelectPen(GetStockPen(BLACK_PEN));
    IntPoint v = ToView(m_polygon.front());
    dc.MoveTo(v.x, v.y);
    for (size_t i = 1; i < m_polygon.size(); ++i) {
        v = ToView(m_polygon[i]);
        dc.LineTo(v.x, v.y);
    }
    dc.RestoreState();
}

}  // namespace morvane
