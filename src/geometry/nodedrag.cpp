/*
 * Moves one grabbed node, control point or curve while keeping its neighbours smooth, and builds
 * line following and guide snapping on the same drag. BeginNodeDrag decides once which mode fits
 * the grab and stores the anchor points, lengths, directions and factors in the edit state's
 * NodeDragState. Each DragNodes call then checks that the node list still matches and runs the
 * mode through a DragStep, which writes only to the drag's master. The bounds of the affected
 * nodes are collected before and after the step, so the redraw covers both shapes. BeginNodeDrag
 * must therefore come before DragNodes, and again after the outline's structure changes.
 */
#include "geometry/nodedrag.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "geometry/editstate.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/rounding.h"
#include "model/viewflags.h"

namespace morvane {

namespace {

RealPoint Vec(ShortPoint from, ShortPoint to)
{
    return RealPoint(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
}

// A zero vector stays zero instead of dividing by zero. A handle placed with such a direction
// lands on its anchor point, and a projection onto it yields the base point.
RealPoint Unit(RealPoint v)
{
    const double length = std::sqrt(SquaredLength(v));
    return length == 0.0 ? RealPoint() : v / length;
}

double Distance(ShortPoint a, ShortPoint b) { return std::sqrt(SquaredLength(Vec(a, b))); }

// a + rnd(v), kept within 16 bits.
ShortPoint Offset(ShortPoint a, RealPoint v)
{
    const IntPoint d = v.Rounded();
    return ShortPoint(Saturate16(int64_t{a.x} + d.x), Saturate16(int64_t{a.y} + d.y));
}

// a + rnd(u) - rnd(v), kept within 16 bits.
ShortPoint Offset2(ShortPoint a, RealPoint u, RealPoint v)
{
    const IntPoint du = u.Rounded(), dv = v.Rounded();
    return ShortPoint(Saturate16(int64_t{a.x} + du.x - dv.x), Saturate16(int64_t{a.y} + du.y - dv.y));
}

// base + rnd(((p - base) . dir) dir): p projected onto the line through base.
ShortPoint Project(ShortPoint base, RealPoint dir, ShortPoint p) { return Offset(base, dir * Dot(Vec(base, p), dir)); }

IntPoint Difference(ShortPoint from, ShortPoint to) { return IntPoint(int32_t{to.x} - from.x, int32_t{to.y} - from.y); }

// 64 bits are needed: two 16-bit coordinates can differ by 65535, whose square of 4294836225 no
// longer fits in 32 bits.
int64_t SquaredDistance(ShortPoint a, ShortPoint b)
{
    const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
    return dx * dx + dy * dy;
}

// One drag step on the state's glyph: point access by node index, checked.
class DragStep {
public:
    // The movement is measured from the grab point C and not from the previous step. Modes that
    // add it to the stored A and B therefore do not pile up rounding errors over a long drag. The
    // pointer has to be in font units, as C is.
    DragStep(NodeDragState& s, ShortPoint pointer)
        : s_(s), pointer_(pointer), delta_(Vec(s.C, pointer))
    {
    }

    // Point j of node i in the drag's master, or null.
    ShortPoint* At(int32_t i, int32_t j)
    {
        // Only nodes recorded by FindTouchedNodes can be reached. For any other node, or a part
        // the node lacks, the result is null, and Set and MoveBy then do nothing.
        OutlineNode* node = s_.TouchedNode(i);
        return node && j >= 0 && j < node->PointCount() ? &node->Point(j, s_.master, s_.masterCount) : nullptr;
    }
    void Set(int32_t i, int32_t j, ShortPoint p)
    {
        if (ShortPoint* q = At(i, j)) *q = p;
    }
    void MoveBy(int32_t i, int32_t j, IntPoint d)
    {
        if (ShortPoint* q = At(i, j)) *q = SaturatePoint(WidenPoint(*q) + d);
    }
    ShortPoint Get(int32_t i, int32_t j)
    {
        const ShortPoint* q = At(i, j);
        return q ? *q : ShortPoint();
    }

    // DRAG_POINT; returns the displacement of the point.
    IntPoint DragPoint()
    {
        ShortPoint* q = At(s_.nodeIndex, s_.part);
        if (!q) return IntPoint();
        // The old position is the one left by the previous step, so the returned displacement
        // covers this step alone and can be added to handles that move along. A second call within
        // the same step returns (0, 0).
        const ShortPoint old = *q;
        // A scaled grab moves the segment's end further than the pointer: grabbed at t = 0.75 the
        // factor is 4/3, so a pointer movement of 30 moves the end by 40 and the grabbed point by
        // 0.75 * 40 = 30. With an offset, B holds the node minus the grab point, which keeps the
        // node from jumping to the pointer.
        if (s_.scaled)
            *q = Offset(s_.A, delta_ * s_.factor);
        else if (s_.offset)
            *q = SaturatePoint(WidenPoint(s_.B) + WidenPoint(pointer_));
        else
            *q = pointer_;
        return Difference(old, *q);
    }
    ShortPoint Moved() { return Get(s_.nodeIndex, s_.part); }

    // Modes 10-21: the node and the handles around it.
    void BothHandles()
    {
        // Control 2 of a curve node is the handle arriving at it, and control 1 of the following
        // curve is the handle leaving it. Both take the node's own displacement, so their shape
        // around the node stays the same.
        const IntPoint d = DragPoint();
        MoveBy(s_.nodeIndex, 2, d);
        MoveBy(s_.nextIndex, 1, d);
    }
    void InHandle() { MoveBy(s_.nodeIndex, 2, DragPoint()); }
    void OutHandle() { MoveBy(s_.nextIndex, 1, DragPoint()); }
    // The segment between the moved node and D turns, so the handle on the far side of D is turned
    // to stay in line, at its length from the start of the drag. With D at (100, 100), the node at
    // (200, 100) and len2 = 50, the handle goes to (50, 100).
    void KeepPrevSmooth()
    {
        const IntPoint d = DragPoint();
        const ShortPoint p = Moved();
        // Very close to D the direction would swing wildly with each unit of movement, so the
        // handle is only shifted along.
        if (SquaredDistance(p, s_.D) < kNearNeighbourSquared)
            MoveBy(s_.prevIndex, 2, d);
        else
            Set(s_.prevIndex, 2, Offset(s_.D, Unit(Vec(p, s_.D)) * s_.len2));
    }
    // The outgoing handle continues the line from D through the moved node, at the length it had
    // when the drag began.
    void SmoothOutHandle()
    {
        const IntPoint d = DragPoint();
        const ShortPoint p = Moved();
        if (SquaredDistance(p, s_.D) < kNearNeighbourSquared)
            MoveBy(s_.nextIndex, 1, d);
        else
            Set(s_.nextIndex, 1, Offset(p, Unit(Vec(s_.D, p)) * s_.len1));
    }
    // Here the straight segment leaves the node towards E, so the arriving handle is placed on the
    // opposite side of the node from E.
    void SmoothCurveNode()
    {
        DragPoint();
        const ShortPoint p = Moved();
        Set(s_.nodeIndex, 2, Offset(p, Unit(Vec(s_.E, p)) * s_.len2));
    }
    // The mirror of KeepPrevSmooth at the following node E: the handle beyond E stays in line with
    // the segment from the moved node. nextIndex is then the curve after E.
    void KeepNextSmooth()
    {
        DragPoint();
        Set(s_.nextIndex, 1, Offset(s_.E, Unit(Vec(Moved(), s_.E)) * s_.len1));
    }
    // The pointer is projected onto the line through D, and the projected point is returned in
    // place of the pointer. With D at (0, 0), dir1 (1, 0) and the pointer at (30, 12), the control
    // goes to (30, 0).
    ShortPoint AlongLine()
    {
        const ShortPoint p = Project(s_.D, s_.dir1, pointer_);
        Set(s_.nodeIndex, s_.part, p);
        return p;
    }

    // Modes 2-9 and 25: the controls of the grabbed curve.
    void Curve()
    {
        Set(s_.nodeIndex, 1, Offset(s_.A, delta_ * s_.q1));
        Set(s_.nodeIndex, 2, Offset(s_.B, delta_ * s_.q2));
    }
    // The control of one end (part 1 or 2) slides on that end's tangent;
    // the other control makes up the rest of the movement.
    void CurveAlongTangent(int32_t part)
    {
        // A curve point moves by 3tu² times the first control's movement plus 3t²u times the
        // second's, with u = 1 - t. The sliding control takes its usual share, projected onto its
        // tangent. The other is solved from that equation, so the grabbed point still follows the
        // pointer, apart from rounding.
        const bool end = part == 2;
        const ShortPoint base = end ? s_.B : s_.A, otherBase = end ? s_.A : s_.B;
        const ShortPoint slid = Project(end ? s_.E : s_.D, end ? s_.dir2 : s_.dir1,
                                        Offset(base, delta_ * (end ? s_.q2 : s_.q1)));
        const RealPoint rest = RealPoint(Difference(base, slid)) * (end ? s_.r2 : s_.r1);
        Set(s_.nodeIndex, 3 - part, Offset2(otherBase, delta_ * (end ? s_.k2 : s_.k1), rest));
        Set(s_.nodeIndex, part, slid);
    }
    void CurveBothTangents()
    {
        const RealPoint d = delta_, u = s_.dir1, v = s_.dir2;
        // The movement is split into parts along the two tangents, and each part is divided by its
        // control's weight at t. At t = 0.5 with tangents (1, 0) and (0, 1), a movement of (10,
        // 20) needs control movements of 26.7 and 53.3, since each weight is 0.375.
        if (std::fabs(s_.cross) > kTangentCrossMinimum) {
            const double s1 = (d.x * v.y - d.y * v.x) * s_.k2 / s_.cross;
            const double s2 = (u.y * d.x - u.x * d.y) * s_.k1 / s_.cross;
            Set(s_.nodeIndex, 1, Offset(s_.A, u * s1));
            Set(s_.nodeIndex, 2, Offset2(s_.B, RealPoint(), v * s2));
        } else {
            // Nearly parallel tangents would make the division by cross explode, so each control
            // takes its usual share of the movement, reduced to the part along its tangent. The
            // grabbed point may then leave the pointer.
            Set(s_.nodeIndex, 1, Offset(s_.A, u * (Dot(d, u) * s_.q1)));
            Set(s_.nodeIndex, 2, Offset(s_.B, v * (Dot(d, v) * s_.q2)));
        }
    }
    void KeepNextHandle()
    {
        // Reads control 2 as it stands now, so the curve's own controls must be written before
        // this call. The next curve's first control is placed opposite it across E, at the stored
        // length.
        Set(s_.nodeIndex + 1, 1, Offset(s_.E, Unit(Vec(Get(s_.nodeIndex, 2), s_.E)) * s_.len2));
    }
    void KeepPrevHandle()
    {
        // The same at the curve's start: control 2 of the node before is placed opposite the
        // current control 1 across D.
        Set(s_.nodeIndex - 1, 2, Offset(s_.D, Unit(Vec(Get(s_.nodeIndex, 1), s_.D)) * s_.len1));
    }

    // Runs the mode; returns the point used.
    ShortPoint Run()
    {
        switch (s_.mode) {
        case DRAG_POINT: DragPoint(); break;
        case DRAG_CURVE: Curve(); break;
        case DRAG_CURVE_END_TANGENT: CurveAlongTangent(2); break;
        case DRAG_CURVE_START_TANGENT: CurveAlongTangent(1); break;
        case DRAG_CURVE_START_SMOOTH: Curve(); KeepPrevHandle(); break;
        case DRAG_CURVE_START_SMOOTH_END_TANGENT: CurveAlongTangent(2); KeepPrevHandle(); break;
        case DRAG_CURVE_BOTH_TANGENTS: CurveBothTangents(); break;
        case DRAG_CURVE_START_TANGENT_END_SMOOTH: CurveAlongTangent(1); KeepNextHandle(); break;
        case DRAG_CURVE_BOTH_SMOOTH: Curve(); KeepPrevHandle(); KeepNextHandle(); break;
        case DRAG_NODE_BOTH_HANDLES: BothHandles(); break;
        case DRAG_NODE_IN_HANDLE: InHandle(); break;
        case DRAG_NODE_OUT_HANDLE: OutHandle(); break;
        case DRAG_NODE_KEEP_PREV_SMOOTH: KeepPrevSmooth(); break;
        // OutHandle has to run first because it needs the node's displacement. Once KeepPrevSmooth
        // had moved the node, the displacement would be zero and the outgoing handle would stay
        // behind.
        case DRAG_NODE_OUT_HANDLE_KEEP_PREV_SMOOTH: OutHandle(); KeepPrevSmooth(); break;
        case DRAG_SMOOTH_NODE_OUT_HANDLE: SmoothOutHandle(); break;
        case DRAG_SMOOTH_NODE_OUT_HANDLE_KEEP_PREV_SMOOTH: SmoothOutHandle(); KeepPrevSmooth(); break;
        case DRAG_SMOOTH_CURVE_NODE: SmoothCurveNode(); break;
        case DRAG_NODE_KEEP_NEXT_SMOOTH: KeepNextSmooth(); break;
        // InHandle comes first for the same reason: its handle moves by a displacement that only
        // the first DragPoint of the step reports.
        case DRAG_NODE_IN_HANDLE_KEEP_NEXT_SMOOTH: InHandle(); KeepNextSmooth(); break;
        case DRAG_NODE_KEEP_BOTH_SMOOTH: KeepNextSmooth(); KeepPrevSmooth(); break;
        case DRAG_SMOOTH_CURVE_NODE_KEEP_NEXT_SMOOTH: KeepNextSmooth(); SmoothCurveNode(); break;
        case DRAG_ALONG_LINE: return AlongLine();
        case DRAG_POINT_KEEP_NEXT: DragPoint(); KeepNextHandle(); break;
        case DRAG_POINT_KEEP_PREV: DragPoint(); KeepPrevHandle(); break;
        case DRAG_CURVE_END_SMOOTH: Curve(); KeepNextHandle(); break;
        default: break;
        }
        // The modes that reach this line report the pointer itself, even when the grabbed point is
        // scaled or offset from it.
        return pointer_;
    }

private:
    NodeDragState& s_;
    ShortPoint pointer_;
    RealPoint delta_;
};

}  // namespace

// --- The state ----------------------------------------------------------------------------------

bool NodeDragState::StillValid() const
{
    // Adding or removing nodes, changing the number of masters or altering the used size makes the
    // stored offsets meaningless, so any such difference ends the drag.
    if (!glyph || master < 0 || master >= masterCount || glyph->MasterCount() != masterCount ||
        glyph->NodeCount() != nodeCount || glyph->Used() != usedBytes || nodeIndex < 0 || nodeIndex >= nodeCount)
        return false;
    const uint8_t* base = glyph->Buffer();
    for (int32_t i = 0; i < touched; ++i) {
        // The header has to lie inside the used bytes before the node's type can be read from it;
        // the full size is checked afterwards, because it depends on that type.
        if (touchedOffset[i] < 0 || touchedOffset[i] + 2 > usedBytes) return false;
        const OutlineNode* node = reinterpret_cast<const OutlineNode*>(base + touchedOffset[i]);
        // Only the type bits are compared, so a change in a node's other header bits does not end
        // the drag.
        if (node->Type() != (touchedHeader[i] & NODE_TYPE_MASK) ||
            touchedOffset[i] + node->SizeBytes(masterCount) > usedBytes)
            return false;
    }
    return true;
}

OutlineNode* NodeDragState::TouchedNode(int32_t index) const
{
    if (index < 0 || !glyph || glyph->NodeCount() == 0) return nullptr;
    // Nodes are found by stored byte offsets and the glyph is asked for its first node each time,
    // so the result does not depend on where the buffer lay when the drag began.
    for (int32_t i = 0; i < touched; ++i)
        if (touchedIndex[i] == index)
            return reinterpret_cast<OutlineNode*>(reinterpret_cast<uint8_t*>(glyph->NodeAt(0)) + touchedOffset[i]);
    return nullptr;
}

void NodeDragState::FindTouchedNodes()
{
    touched = 0;
    redrawCount = 0;
    usedBytes = glyph->Used();
    const COutline& o = *glyph;
    const uint8_t* base = o.Buffer();
    // Returns false only when the table is full; an index out of range or one already recorded
    // counts as success.
    auto touch = [&](int32_t index) {
        if (index < 0 || index >= nodeCount) return true;
        for (int32_t i = 0; i < touched; ++i)
            if (touchedIndex[i] == index) return true;
        if (touched == kTouched) return false;
        const OutlineNode* node = o.NodeAt(index);
        touchedIndex[touched] = index;
        touchedOffset[touched] = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(node) - base);
        touchedHeader[touched] = node->header;
        ++touched;
        return true;
    };
    auto redraw = [&](int32_t index) {
        if (index < 0 || index >= nodeCount) return;
        // A redraw count of -1 means the list did not fit. It stays -1 from then on, and Apply
        // walks the whole redraw range instead.
        if (redrawCount < 0 || redrawCount == kTouched || !touch(index)) {
            redrawCount = -1;
            return;
        }
        redrawList[redrawCount++] = index;
    };
    // The nodes that a step may write are recorded before the redraw nodes, so a long redraw range
    // cannot take their places in the table.
    for (int32_t index : {nodeIndex, nodeIndex - 1, nodeIndex + 1, prevIndex, nextIndex}) touch(index);
    for (int32_t extra : extraRedraw) redraw(extra);
    // The range as the context walks it: past the contour's end into its start.
    if (firstRedraw >= 0 && lastRedraw >= 0 && firstRedraw < nodeCount && lastRedraw < nodeCount) {
        auto run = [&](int32_t from, int32_t to) {
            for (int32_t i = from; i <= to && redrawCount >= 0; ++i) redraw(i);
        };
        // A range that wraps has its last index below its first. In a contour of nodes 10 to 15,
        // first = 14 and last = 11 give 10, 11, 14 and 15.
        if (lastRedraw < firstRedraw) {
            run(o.ContourStart(lastRedraw), lastRedraw);
            run(firstRedraw, o.ContourEnd(firstRedraw));
        } else {
            run(firstRedraw, lastRedraw);
        }
    }
}

ShortPoint NodeDragState::Apply(CMasterContext& context, ShortPoint p)
{
    // The bounds are cleared even when the state no longer fits, so the caller sees no area left
    // from an earlier step.
    context.ResetBounds();
    // The decisions hold only for the node list they were made on.
    if (!StillValid()) return p;
    auto addRedraw = [&] {
        if (redrawCount >= 0) {
            for (int32_t i = 0; i < redrawCount; ++i) context.AddNodeBounds(TouchedNode(redrawList[i]), masterCount);
            return;
        }
        for (int32_t extra : extraRedraw)
            if (extra >= 0 && extra < nodeCount) context.AddNodeBounds(glyph->NodeAt(extra), masterCount);
        if (firstRedraw >= 0 && lastRedraw >= 0) context.AddNodeRangeBounds(*glyph, firstRedraw, lastRedraw);
    };
    // The nodes are added once before they move and once after, since both the old and the new
    // shape need redrawing.
    addRedraw();
    const ShortPoint used = DragStep(*this, p).Run();
    addRedraw();
    return used;
}

void NodeDragState::KeepNextHandle()
{
    // Passing C as the pointer makes the movement zero; only the neighbouring handle is realigned,
    // from the points as they stand now.
    if (glyph) DragStep(*this, C).KeepNextHandle();
}

void NodeDragState::KeepPrevHandle()
{
    if (glyph) DragStep(*this, C).KeepPrevHandle();
}

// --- Beginning a drag ---------------------------------------------------------------------------

namespace {

// The range check is part of the test because callers pass n - 1 and next + 1 without checking
// them first.
bool IsCurve(const COutline& o, int32_t n) { return n >= 0 && n < o.NodeCount() && o.NodeAt(n)->Type() == NODE_CURVE; }

bool HasMark(const COutline& o, int32_t n) { return n >= 0 && n < o.NodeCount() && o.NodeAt(n)->Connection() != 0; }

// Decisions for a grab inside curve n at t.
void BeginInsideCurve(const CGlyph& g, NodeDragState& s, int32_t n, double t)
{
    const int32_t m = s.master;
    auto point = [&](int32_t i, int32_t j) { return NodePoint(g, i, j, m); };
    const double u = 1.0 - t;
    // k1 and k2 are the inverse weights of controls 2 and 1, and r1 and r2 the ratios between
    // those weights. BeginNodeDrag sends t close to either end elsewhere, which keeps these
    // divisors away from zero.
    s.k1 = 1.0 / (3.0 * t * t * u);
    s.k2 = 1.0 / (3.0 * t * u * u);
    s.r1 = u / t;
    s.r2 = t / u;
    // q1 and q2 share the movement between the controls so that the grabbed point follows the
    // pointer exactly: 3tu² * q1 + 3t²u * q2 = 1. At t = 0.5, w is 0.375 and both are 4/3, so each
    // control moves a third further than the pointer.
    const double w = 3.0 * t * u * (1.0 - 2.0 * t * u);
    s.q1 = u / w;
    s.q2 = t / w;
    s.A = point(n, 1);
    s.B = point(n, 2);
    s.firstRedraw = n - 1;

    const ShortPoint start = point(n - 1, 0), end = point(n, 0);
    const ShortPoint before =
        IsCurve(g, n - 1) ? point(n - 1, 2) : point(NodeBeforeInContour(g, n - 1), 0);
    const int32_t next = NodeAfterInContour(g, n);
    const bool nextCurve = next == n + 1 && IsCurve(g, next);
    const ShortPoint after = nextCurve ? point(next, 1) : point(next, 0);
    // Both directions point into the curve from its ends and continue the neighbouring segment or
    // handle. When the neighbour's point coincides with the end, the curve's own control gives the
    // direction instead.
    s.dir1 = before == start ? Unit(Vec(start, s.A)) : Unit(Vec(before, start));
    s.dir2 = after == end ? Unit(Vec(end, s.B)) : Unit(Vec(after, end));

    // The low digit describes the curve's end and the high digit its start: 1 when the
    // neighbouring curve's handle can turn along, 2 when the control must stay on the tangent. A
    // start held to its tangent and an end that can turn give 0x21. The redraw range grows only
    // where a neighbour's handle moves.
    int32_t flags = 0;
    if (HasMark(g, n)) {
        if (nextCurve && g.NodeAt(n)->Connection() != NODE_FIXED) {
            flags |= 1;
            s.lastRedraw = n + 1;
        } else {
            flags |= 2;
        }
    }
    if (HasMark(g, n - 1)) {
        if (IsCurve(g, n - 1) && g.NodeAt(n - 1)->Connection() != NODE_FIXED && n >= 2) {
            flags |= 0x10;
            s.firstRedraw = n - 2;
        } else {
            flags |= 0x20;
        }
    }
    switch (flags) {
    case 0x00: s.mode = DRAG_CURVE; break;
    case 0x01: s.mode = DRAG_CURVE_END_SMOOTH; break;
    case 0x02: s.mode = DRAG_CURVE_END_TANGENT; break;
    case 0x10: s.mode = DRAG_CURVE_START_SMOOTH; break;
    case 0x11: s.mode = DRAG_CURVE_BOTH_SMOOTH; break;
    case 0x12: s.mode = DRAG_CURVE_START_SMOOTH_END_TANGENT; break;
    case 0x20: s.mode = DRAG_CURVE_START_TANGENT; break;
    case 0x21: s.mode = DRAG_CURVE_START_TANGENT_END_SMOOTH; break;
    default: s.mode = DRAG_CURVE_BOTH_TANGENTS; break;
    }
    if (s.mode == DRAG_CURVE_BOTH_TANGENTS) {
        // Both controls are first put onto their tangents, because CurveBothTangents only adds
        // movements along those directions and would carry over any initial distance from the
        // lines.
        s.A = Project(start, s.dir1, s.A);
        s.B = Project(end, s.dir2, s.B);
        s.cross = s.dir2.y * s.dir1.x - s.dir1.y * s.dir2.x;
    }
    s.len1 = Distance(before, start);
    s.len2 = Distance(end, after);
    s.D = start;
    s.E = end;
    s.part = 1;
}

// Decisions for a node, a control point or a segment's end node.
void BeginPoint(const CGlyph& g, NodeDragState& s, uint32_t viewFlags)
{
    const int32_t m = s.master, d = s.nodeIndex;
    auto point = [&](int32_t i, int32_t j) { return NodePoint(g, i, j, m); };
    const OutlineNode* node = g.NodeAt(d);
    const uint8_t kind = node->Type();
    // A scaled drag adds its movement to the node's position at the start, so that position is
    // kept in A.
    if (s.scaled) s.A = point(d, 0);
    const int32_t prev = NodeBeforeInContour(g, d), next = NodeAfterInContour(g, d);
    const int32_t contourLast = g.ContourEnd(d);
    s.D = point(prev, 0);
    s.E = point(d, 0);
    s.prevIndex = prev;
    s.nextIndex = next;
    int32_t first = d, last = d;

    if (kind != NODE_CURVE) {
        first = prev;
        last = next;
        // Beside a quadratic off-curve point the visible shape reaches one node further, so the
        // redraw range grows by one on that side.
        if (NodeTypeAt(g, next) == NODE_QOFFCURVE) last = NodeAfterInContour(g, next);
        if (NodeTypeAt(g, prev) == NODE_QOFFCURVE) first = NodeBeforeInContour(g, prev);
        int32_t mode = DRAG_POINT;
        // The first control of a following curve belongs to this node. It moves along with an
        // unmarked node, and with a marked one it is kept in line with the segment from the node
        // before.
        if (IsCurve(g, next)) {
            if (node->Connection() == 0) {
                mode = DRAG_NODE_OUT_HANDLE;
            } else {
                mode = DRAG_SMOOTH_NODE_OUT_HANDLE;
                s.len1 = Distance(s.E, point(next, 1));
            }
        }
        // The previous node joins a curve smoothly to the segment that ends here, so moving this
        // node turns the curve's last handle, and the redraw range has to include that curve.
        if (IsCurve(g, prev) && HasMark(g, prev)) {
            first = NodeBeforeInContour(g, first);
            s.len2 = Distance(s.D, point(prev, 2));
            mode = mode == DRAG_SMOOTH_NODE_OUT_HANDLE ? DRAG_SMOOTH_NODE_OUT_HANDLE_KEEP_PREV_SMOOTH
                   : mode == DRAG_NODE_OUT_HANDLE      ? DRAG_NODE_OUT_HANDLE_KEEP_PREV_SMOOTH
                                                       : DRAG_NODE_KEEP_PREV_SMOOTH;
        }
        // The next node joins the outgoing segment smoothly to a curve after it. E and nextIndex
        // move on to that joint and that curve, as KeepNextSmooth expects. The contour's last node
        // is left out because the node after it is the contour's start.
        if (!IsCurve(g, next) && HasMark(g, next) && d != contourLast && IsCurve(g, next + 1)) {
            s.E = point(next, 0);
            s.len1 = Distance(point(next + 1, 1), s.E);
            s.nextIndex = next + 1;
            last = next + 1;
            mode = mode == DRAG_NODE_KEEP_PREV_SMOOTH ? DRAG_NODE_KEEP_BOTH_SMOOTH : DRAG_NODE_KEEP_NEXT_SMOOTH;
        }
        s.mode = mode;
        // Two-node contours: the whole contour.
        if (first == last) {
            first = g.ContourStart(d);
            last = contourLast;
        }
    } else if (s.part == 0) {
        first = d - 1;
        last = next;
        if (IsCurve(g, next)) {
            s.D = s.E;
            s.mode = DRAG_NODE_BOTH_HANDLES;
        } else {
            int32_t mode = 0;
            if (node->Connection() != 0) {
                // The handle's length is taken while E is still the dragged node; below, E becomes
                // the following node.
                s.len2 = Distance(s.E, point(d, 2));
                mode = DRAG_SMOOTH_CURVE_NODE;
            }
            s.E = point(next, 0);
            if (HasMark(g, next) && IsCurve(g, next + 1)) {
                s.len1 = Distance(s.E, point(next + 1, 1));
                s.nextIndex = next + 1;
                last = next + 1;
                mode = mode == DRAG_SMOOTH_CURVE_NODE ? DRAG_SMOOTH_CURVE_NODE_KEEP_NEXT_SMOOTH
                                                      : DRAG_NODE_IN_HANDLE_KEEP_NEXT_SMOOTH;
            } else if (mode == 0) {
                mode = DRAG_NODE_IN_HANDLE;
            }
            s.mode = mode;
        }
    } else if (s.part == 1) {
        first = d - 1;
        const int32_t before = d - 1;
        // Across a smooth joint between two curves, dragging one handle turns the opposite one,
        // which keeps its length.
        if (IsCurve(g, before) && HasMark(g, before)) {
            s.mode = DRAG_POINT_KEEP_PREV;
            s.len1 = Distance(s.D, point(before, 2));
            first = NodeBeforeInContour(g, first);
        } else if (!IsCurve(g, before) && HasMark(g, before)) {
            // The control slides on the straight segment into the node before.
            s.E = point(NodeBeforeInContour(g, before), 0);
            s.dir1 = Unit(Vec(s.E, s.D));
            s.mode = DRAG_ALONG_LINE;
        }
    } else {
        first = d - 1;
        if (IsCurve(g, next) && node->Connection() != 0) {
            s.mode = DRAG_POINT_KEEP_NEXT;
            s.len2 = Distance(s.E, point(next, 1));
            last = next;
        } else if (!IsCurve(g, next) && node->Connection() != 0) {
            // The control slides on the straight segment out of the node.
            s.dir1 = Unit(Vec(s.E, point(next, 0)));
            // AlongLine projects onto the line through D, so D has to be the node that this
            // control belongs to.
            s.D = s.E;
            s.mode = DRAG_ALONG_LINE;
        }
    }
    s.firstRedraw = first;
    s.lastRedraw = last;

    // These nodes lie across a contour border and thus outside the redraw range, so they are
    // listed separately.
    if (viewFlags & VIEW_JOIN_START) {
        if (d == contourLast && d + 1 < g.NodeCount()) s.extraRedraw[0] = d + 1;
        if (kind == NODE_MOVE && d > 0) s.extraRedraw[1] = d - 1;
    }
}

}  // namespace

// Prepares a drag of the hit given by node, part and t, and moves nothing itself. A grab between
// two points is first turned into a drag of an end node or of the whole curve. The state object is
// reused but reset completely, so nothing from an earlier drag carries over.
void BeginNodeDrag(CGlyph& glyph, GlyphEditState& edit, const CMasterContext& context, int32_t node, int32_t part,
                   double t)
{
    const int32_t count = glyph.NodeCount();
    if (node < 0 || node >= count) return;
    if (!edit.drag) edit.drag = std::make_unique<NodeDragState>();
    NodeDragState& s = *edit.drag;
    s = NodeDragState();
    s.glyph = &glyph;
    s.C = PointOnSegment(glyph, context, node, part, t);
    s.masterCount = glyph.MasterCount();
    s.master = context.masterIndex;
    s.nodeCount = count;
    // The decisions read the context's own master; a blend moves nothing.
    if (s.master < 0 || s.master >= s.masterCount) return;

    int32_t dragged = node;
    const uint8_t kind = glyph.NodeAt(node)->Type();
    if ((part == HIT_PART_NODE || part == HIT_PART_EDGE) && t != 1.0) {
        if (kind == NODE_LINE || kind == NODE_MOVE || kind == NODE_QOFFCURVE) {
            // The segment's nearer end follows, scaled so that the grabbed
            // point stays under the pointer.
            if (t >= 0.5) {
                s.factor = 1.0 / t;
            } else {
                dragged = NodeBeforeInContour(glyph, node);
                s.factor = 1.0 / (1.0 - t);
            }
            s.scaled = 1;
            part = 0;
            s.grabKind = DRAG_GRAB_SEGMENT;
        } else if (kind == NODE_CURVE && (t <= kCurveGrabStart || t >= kCurveGrabEnd)) {
            dragged = t >= kCurveGrabEnd ? node : node - 1;
            s.offset = 1;
            part = 0;
            s.grabKind = DRAG_GRAB_CURVE_END;
        } else if (kind == NODE_CURVE) {
            s.insideCurve = 1;
            s.grabKind = DRAG_GRAB_CURVE;
        }
    }
    // A curve at index 0 has no node before it to start from, so neither its start nor its inside
    // can be dragged.
    if (dragged < 0 || (s.insideCurve && node == 0)) return;
    const OutlineNode* d = glyph.NodeAt(dragged);
    // A part that the node does not have, such as a second control on a node with one point, falls
    // back to the node's own point.
    if (part < 0 || part >= d->PointCount()) part = 0;
    if (s.offset) {
        const ShortPoint at = d->Point(0, s.master, s.masterCount);
        // With the node at (100, 50) and the grab at (97, 52), B is (3, -2); a pointer at (200,
        // 52) then puts the node at (203, 50).
        s.B = ShortPoint(Saturate16(int32_t{at.x} - s.C.x), Saturate16(int32_t{at.y} - s.C.y));
    }
    s.nodeIndex = dragged;
    s.part = part;
    s.firstRedraw = s.lastRedraw = dragged;
    if (s.insideCurve)
        BeginInsideCurve(glyph, s, node, t);
    else
        BeginPoint(glyph, s, context.viewFlags);
    // This comes last because it records the neighbour indices and the redraw range that the
    // decisions above have set.
    s.FindTouchedNodes();
}

ShortPoint DragNodes(CGlyph& glyph, GlyphEditState& edit, CMasterContext& context, ShortPoint point)
{
    // This happens before the state is looked up, so the TrueType data goes even when no node
    // moves.
    glyph.DeleteTrueTypeData();
    // A state prepared on another glyph moves nothing here.
    NodeDragState* state = edit.drag && edit.drag->glyph == &glyph ? edit.drag.get() : nullptr;
    if (!state) {
        context.ResetBounds();
        return point;
    }
    return state->Apply(context, point);
}

// --- Nodes following lines ----------------------------------------------------------------------

int32_t MoveNodesWithLine(CGlyph& glyph, CMasterContext& context, HintPair oldLine, HintPair newLine, int32_t axis,
                          int32_t tolerance, bool apply)
{
    if (oldLine == newLine) return 0;
    // The same two edges named in reverse order are not a movement: position 100 with width 20 and
    // position 120 with width -20 describe the same pair.
    if (int32_t{newLine.position} == int32_t{oldLine.position} + oldLine.width &&
        int32_t{newLine.width} == -int32_t{oldLine.width})
        return 0;
    // Without a mapping the copy yields node points in font units, the units of the line
    // positions.
    CMasterContext design = context;
    design.mapping = nullptr;
    const int32_t masters = glyph.MasterCount();
    ShortBox changed;
    int32_t result = 0;
    GlyphEditState drag;
    for (int32_t i = 0; i < glyph.NodeCount(); ++i) {
        uint32_t points[kNodePointBuffer];
        design.GetNodePoints(glyph.NodeAt(i), points, masters);
        const ShortPoint p = ShortPoint::FromPacked(points[0]);
        const int32_t along = axis == HINT_AXIS_H ? p.x : p.y, across = axis == HINT_AXIS_H ? p.y : p.x;
        const int32_t before = GuidePositionAt(oldLine, along), after = GuidePositionAt(newLine, along);
        // A node follows when it lies within 1 unit of the old line and the line moves there by at
        // most the tolerance. With the line going from 200 to 205 and a tolerance of 10, a node at
        // 201 is put at 205, exactly on the new line.
        if (std::abs(before - after) > tolerance || std::abs(before - across) > 1) continue;
        // Without apply the first match answers the question, and both the glyph and the context's
        // bounds stay as they were.
        if (!apply) return 1;
        BeginNodeDrag(glyph, drag, context, i, HIT_PART_NODE, 1.0);
        const int16_t moved = Saturate16(after);
        DragNodes(glyph, drag, context, axis == HINT_AXIS_H ? ShortPoint(p.x, moved) : ShortPoint(moved, p.y));
        // Each drag resets the context's bounds, so they are gathered here and written back after
        // the loop.
        changed.Union(context.bounds);
        result = 1;
    }
    context.bounds = changed;
    return result;
}

// Returns the number of nodes moved. Grid, hints and guides act in that order, each starting from
// the position the one before it produced, so a node can end up further away than reach in total.
int32_t SnapToGuides(CGlyph& glyph, CMasterContext& context, int32_t reach)
{
    if (glyph.NodeCount() == 0) return 0;
    const int32_t master = context.masterIndex, masters = glyph.MasterCount();
    int32_t moved = 0;
    ShortBox changed;
    GlyphEditState drag;
    const bool grid = (context.snapFlags & SNAP_GRID) && (context.viewFlags & VIEW_GRID);
    // Hints may hold values for fewer masters than the outline, so the master is checked against
    // their own count before any row is read.
    const bool hints = glyph.Hints() && (context.snapFlags & SNAP_HINTS) && (context.viewFlags & VIEW_HINTS) &&
                       master < glyph.Hints()->MasterCount();
    const bool guides = glyph.Guides() && (context.snapFlags & SNAP_GUIDES) && (context.viewFlags & VIEW_GUIDES) &&
                        master < glyph.Guides()->MasterCount();
    // The nearest candidate within reach of from; on equal distance the later one.
    auto nearest = [reach](int32_t from, int32_t candidate, int32_t& best, int32_t& to) {
        const int32_t distance = std::abs(candidate - from);
        if (distance <= reach && distance <= best) {
            best = distance;
            to = candidate;
        }
    };
    // A blend has no points of its own to move, so with master -1 the loop does not run.
    for (int32_t i = 0; master >= 0 && master < masters && i < glyph.NodeCount(); ++i) {
        const OutlineNode* node = glyph.NodeAt(i);
        if (node->PointCount() == 0) continue;
        const ShortPoint at = node->Point(0, master, masters);
        int32_t x = at.x, y = at.y;
        if (grid) {
            auto snap = [reach](int32_t v, int32_t step) {
                if (step <= 0) return v;
                // With a step of 10, 47 rounds to 50, and the node moves if reach is at least 3.
                // The product is formed in 64 bits because a large step could overflow 32.
                const int64_t candidate = int64_t{step} * RoundHalfDown(static_cast<double>(v) / step);
                return std::llabs(candidate - v) <= reach ? static_cast<int32_t>(candidate) : v;
            };
            x = snap(x, context.gridX);
            y = snap(y, context.gridY);
        }
        if (hints) {
            const int32_t x0 = x, y0 = y;
            for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
                const CDynArray<HintPair>& rows = glyph.Hints()->Hints(axis);
                const int32_t from = axis == HINT_AXIS_H ? y0 : x0;
                int32_t& to = axis == HINT_AXIS_H ? y : x;
                int32_t best = std::numeric_limits<int32_t>::max();
                for (int32_t r = 0; r < rows.Count(); ++r) {
                    const HintPair& pair = rows.Row(r)[master];
                    nearest(from, pair.position, best, to);
                    // Both edges of a hint attract, the second one lying at position plus width.
                    nearest(from, pair.position + pair.width, best, to);
                }
            }
        }
        if (guides) {
            // Both axes measure from the position before this stage. A slanted guide's position
            // depends on the other coordinate, so otherwise the order of the axes would change the
            // result.
            const int32_t x0 = x, y0 = y;
            for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
                const CDynArray<HintPair>& rows = glyph.Guides()->Guides(axis);
                const bool horizontal = axis == HINT_AXIS_H;
                int32_t& to = horizontal ? y : x;
                int32_t best = std::numeric_limits<int32_t>::max();
                for (int32_t r = 0; r < rows.Count(); ++r)
                    nearest(horizontal ? y0 : x0, GuidePositionAt(rows.Row(r)[master], horizontal ? x0 : y0), best,
                            to);
            }
        }
        if (x == at.x && y == at.y) continue;
        // Going through a drag takes the neighbouring handles along. Later nodes are read only
        // when their turn comes, so they are seen as these moves left them.
        BeginNodeDrag(glyph, drag, context, i, HIT_PART_NODE, 1.0);
        DragNodes(glyph, drag, context, ShortPoint(Saturate16(x), Saturate16(y)));
        changed.Union(context.bounds);
        ++moved;
    }
    context.bounds = changed;
    return moved;
}

}  // namespace morvane
