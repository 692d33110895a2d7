/*
 * Finds what lies near a pointer position in a glyph view, snaps points to the same targets, and
 * keeps the hover item, the active node and the selection bits up to date. An outline hit is a
 * node index, a part and a curve parameter t: a straight or cubic segment is named by the node it
 * ends at, a quadratic piece by its control node. Hits are searched in view coordinates through
 * the context's mapping, and HitPoint turns a hit back into design units. The outline test tries
 * the active node's handles first and then walks the nodes in order, so the first hit wins, not
 * the nearest. Snapping runs through its targets one after another, and each step starts from the
 * point the last one left.
 */
#include "geometry/hittest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/segments.h"
#include "model/rounding.h"
#include "model/viewflags.h"

namespace morvane {

namespace {

constexpr int kCurveSteps = 40;

IntPoint Unpack(uint32_t packed) { return WidenPoint(ShortPoint::FromPacked(packed)); }

// The reach is a square, not a circle: with tolerance 3 an offset of (3, -3) hits and (4, 0) does
// not. The tolerance is in view units, as both points are.
bool Near(uint32_t packed, ShortPoint pointer, int32_t tolerance)
{
    const ShortPoint p = ShortPoint::FromPacked(packed);
    return std::abs(int32_t{p.x} - pointer.x) <= tolerance && std::abs(int32_t{p.y} - pointer.y) <= tolerance;
}

// The last node of the contour that holds node n (scanning forward).
int32_t ContourLast(const COutline& outline, int32_t n) { return outline.ContourEnd(n); }

// The node before n along its contour: n - 1, or the contour's last node
// for the contour's start.
int32_t NodeBefore(const COutline& outline, int32_t n)
{
    // In a contour of nodes 4 to 9, node 4 gives 9 and node 5 gives 4. A node 0 that is no move
    // gives -1, so callers test the result before using it.
    const OutlineNode* node = outline.NodeAt(n);
    return node && node->IsMove() ? ContourLast(outline, n) : n - 1;
}

// The first step of the outline hit test: the active node's point and the
// handles that belong to it (or to the active segment).
int32_t HitActiveHandles(const COutline& outline, int32_t active, int32_t activePart, const CMasterContext& context,
                         int32_t tolerance, ShortPoint pointer, int32_t& part)
{
    const int32_t n = outline.NodeCount(), masters = outline.MasterCount();
    if (active < 0 || active >= n) return -1;
    // With nodes and control vectors both shown, the outline walk tests these points itself under
    // HIT_POINTS. This step serves the views where at least one of the two is hidden.
    if ((context.viewFlags & (VIEW_NODES | VIEW_CONTROL_VECTORS)) == (VIEW_NODES | VIEW_CONTROL_VECTORS)) return -1;
    const OutlineNode* node = outline.NodeAt(active);
    uint32_t points[kNodePointBuffer];
    context.GetNodePoints(node, points, masters);
    const bool curve = node->Type() == NODE_CURVE;
    auto found = [&](int32_t index, int32_t p) {
        part = p;
        return index;
    };
    // The active node's own point comes first, so it wins over a handle that lies on top of it.
    if (Near(points[0], pointer, tolerance)) return found(active, HIT_PART_NODE);
    // Part 0 means the node itself is active. Its incoming handle is its own second control point;
    // its outgoing one is stored in the following curve node as that node's first control point,
    // so that hit is reported as active + 1.
    if (activePart == 0) {
        if (curve && Near(points[2], pointer, tolerance)) return found(active, HIT_PART_CONTROL2);
        if (active + 1 < n) {
            const OutlineNode* next = node->Next(masters);
            uint32_t nextPoints[kNodePointBuffer];
            context.GetNodePoints(next, nextPoints, masters);
            if (next->Type() == NODE_CURVE && Near(nextPoints[1], pointer, tolerance))
                return found(active + 1, HIT_PART_CONTROL1);
        }
        return -1;
    }
    // Any other part means the segment ending at the active node is active: its start point and
    // both its control points can be hit. For a contour's first node the start is the contour's
    // last node, which makes this the closing segment.
    const int32_t start = NodeBefore(outline, active);
    if (start >= 0) {
        uint32_t startPoints[kNodePointBuffer];
        context.GetNodePoints(outline.NodeAt(start), startPoints, masters);
        if (Near(startPoints[0], pointer, tolerance)) return found(start, HIT_PART_NODE);
    }
    if (curve && Near(points[1], pointer, tolerance)) return found(active, HIT_PART_CONTROL1);
    if (curve && Near(points[2], pointer, tolerance)) return found(active, HIT_PART_CONTROL2);
    return -1;
}

// The walk of the outline hit test: points and segments node by node, the
// first hit winning. Segments are handed to the segment hit tests only when
// the pointer lies within their control box grown by the tolerance (outside
// it no point of the segment is near).
class OutlineHitWalk {
public:
    // Node points need both the caller's HIT_POINTS and the view's VIEW_NODES, while segments
    // depend on the caller's flag alone. A view that hides its nodes can therefore still report
    // segment hits.
    OutlineHitWalk(const CMasterContext& context, int32_t tolerance, ShortPoint pointer, uint32_t flags)
        : context_(context),
          px_(pointer.x),
          py_(pointer.y),
          tolerance_(tolerance),
          points_((flags & HIT_POINTS) && (context.viewFlags & VIEW_NODES)),
          segments_((flags & HIT_SEGMENTS) != 0),
          selectedOnly_((flags & HIT_SELECTED_ONLY) != 0),
          vectors_((context.viewFlags & VIEW_CONTROL_VECTORS) != 0)
    {
        info_.Init(pointer.x, pointer.y, tolerance);
    }

    // Each turn tests the points of node i and then the segment that ends there, so a node wins
    // over its own incoming segment. The start of the contour, the previous node and the pending
    // quadratic run are carried from turn to turn, and they must be updated even when a test was
    // left out.
    int32_t Run(const COutline& outline, int32_t& part, double& t)
    {
        const int32_t n = outline.NodeCount(), masters = outline.MasterCount();
        const OutlineNode* node = outline.NodeAt(0);
        for (int32_t i = 0; i < n; ++i, node = node->Next(masters)) {
            const bool selected = node->IsSelected();
            const uint8_t kind = node->Type();
            const IntPoint at = Fetch(node, 0, masters);
            IntPoint c1, c2;
            if (kind == NODE_CURVE) {
                c1 = Fetch(node, 1, masters);
                c2 = Fetch(node, 2, masters);
            }
            if (points_ && (!selectedOnly_ || selected)) {
                // Control points come before the node's point, so a handle drawn in onto its node
                // is the one reported. With control vectors hidden they are no targets at all.
                if (kind == NODE_CURVE && vectors_) {
                    if (NearPoint(c1)) return Found(i, HIT_PART_CONTROL1, 1.0, part, t);
                    if (NearPoint(c2)) return Found(i, HIT_PART_CONTROL2, 1.0, part, t);
                }
                if (NearPoint(at)) return Found(i, HIT_PART_NODE, 1.0, part, t);
            }
            if (segments_ && i > 0) {
                // A segment between node i - 1 and node i takes part unless
                // only selected ones do and one of its ends is not selected.
                const bool pairTested = !selectedOnly_ || (previousSelected_ && selected);
                int32_t hit = -1;
                switch (kind) {
                case NODE_LINE:
                    // After off-curve points a line node is the on-curve end of the last quadratic
                    // piece, not the end of a straight line. The run ends here whether or not the
                    // piece was tested.
                    if (run_) {
                        if (pairTested) hit = TestRun(at, at, i - 1, i, part, t);
                        run_ = false;
                    } else if (pairTested && HitLine(previous_, at)) {
                        hit = Found(i, HIT_PART_NODE, info_.t, part, t);
                    }
                    break;
                // The move node starts the next contour, so what is tested here is the closing
                // segment of the contour ending at i - 1. The start fields still describe that
                // contour, because they are replaced only after this switch.
                case NODE_MOVE: hit = CloseContour(i - 1, part, t); break;
                case NODE_CURVE:
                    // A pending run is dropped untested when a curve node follows. QuadPiece
                    // likewise gives no piece in that case.
                    run_ = false;
                    if (pairTested && Reach(previous_, c1, c2, at) &&
                        CubicSegment(previous_, c1, c2, at).HitTest(info_, kCurveSteps))
                        hit = Found(i, HIT_PART_NODE, info_.t, part, t);
                    break;
                case NODE_QOFFCURVE:
                    // Take an on-curve point (0, 0), off-curve points (10, 20) and (30, 20), then
                    // a line node (40, 0). The first off-curve point opens the run. The second
                    // ends the first piece at the implied point (20, 20) and starts the next one
                    // there. The line node ends that second piece at (40, 0). Each piece is
                    // reported under its own control node, i - 1 at the time it is tested.
                    if (!run_) {
                        StartRun(previous_, at);
                    } else {
                        // The implied on-curve point between two off-curve points.
                        const IntPoint middle((previous_.x + at.x) / 2, (previous_.y + at.y) / 2);
                        if (pairTested) hit = TestRun(middle, at, i - 1, i, part, t);
                        // The run moves on even if the pair was not tested, or the later pieces
                        // would start from the wrong point.
                        quad_ = QuadSegment(middle, at, IntPoint());
                        edge1Start_ = edge2Start_;
                        edge2Start_ = at;
                    }
                    break;
                default: run_ = false; break;
                }
                if (hit >= 0) return hit;
            }
            // This must follow the switch, since closing the old contour needs its start. Testing
            // i == 0 as well gives an outline a contour start even if its first node is no move.
            if (kind == NODE_MOVE || i == 0) {
                start_ = i;
                startPoint_ = at;
                startSelected_ = selected;
                run_ = false;
            }
            previous_ = at;
            previousSelected_ = selected;
        }
        // The last contour has no move node after it to trigger its closing segment, so it is
        // closed here.
        if (n > 0 && segments_) return CloseContour(n - 1, part, t);
        return -1;
    }

private:
    static int32_t Found(int32_t node, int32_t p, double at, int32_t& part, double& t)
    {
        part = p;
        t = at;
        return node;
    }

    // Point j of the node as CMasterContext::GetNodePoints gives it.
    IntPoint Fetch(const OutlineNode* node, int32_t j, int32_t masters) const
    {
        // A point the node does not have reads as the default point, so the walk can fetch point 0
        // of a node without checking its count.
        if (j >= node->PointCount()) return IntPoint();
        const int32_t k = context_.masterIndex;
        // When the context names one of the outline's masters, the single point is read directly
        // and mapped in place. Any other index leaves the points to the context, which gives the
        // whole node at once.
        if (k >= 0 && k < masters) {
            uint32_t packed = node->Point(j, k, masters).Packed();
            if (context_.mapping) context_.mapping->PackedToView(packed, packed);
            return Unpack(packed);
        }
        uint32_t points[kNodePointBuffer];
        context_.GetNodePoints(node, points, masters);
        return Unpack(points[j]);
    }

    bool NearPoint(IntPoint a) const { return std::abs(a.x - px_) <= tolerance_ && std::abs(a.y - py_) <= tolerance_; }

    // The pointer lies within the box of the points grown by the tolerance.
    template <typename... Points>
    bool Reach(IntPoint a, Points... more) const
    {
        int32_t x0 = a.x, x1 = a.x, y0 = a.y, y1 = a.y;
        for (IntPoint b : {more...}) {
            x0 = std::min(x0, b.x), x1 = std::max(x1, b.x);
            y0 = std::min(y0, b.y), y1 = std::max(y1, b.y);
        }
        return px_ >= x0 - tolerance_ && px_ <= x1 + tolerance_ && py_ >= y0 - tolerance_ && py_ <= y1 + tolerance_;
    }

    bool HitLine(IntPoint a, IntPoint b)
    {
        return Reach(a, b) && LineSegment(a.x, a.y, b.x, b.y).HitTest(info_);
    }

    void StartRun(IntPoint from, IntPoint control)
    {
        run_ = true;
        // The end point is a placeholder: TestRun sets it once the following node is known, so the
        // piece must not be tested before that.
        quad_ = QuadSegment(from, control, IntPoint());
        edge1Start_ = from;
        edge2Start_ = control;
    }

    // The pending quadratic piece ends at pieceEnd and its outgoing edge at
    // edgeEnd; control-polygon edge hits name the node each edge ends at.
    int32_t TestRun(IntPoint pieceEnd, IntPoint edgeEnd, int32_t control, int32_t edgeNode, int32_t& part, double& t)
    {
        quad_.p2 = pieceEnd;
        // Control-polygon edges are tested before the curve and win where the two lie close
        // together. Each edge is named by the node it runs to, so HitPoint can rebuild it as the
        // line from NodeBefore of that node to the node.
        if (vectors_) {
            if (HitLine(edge1Start_, edge2Start_)) return Found(control, HIT_PART_EDGE, info_.t, part, t);
            if (HitLine(edge2Start_, edgeEnd)) return Found(edgeNode, HIT_PART_EDGE, info_.t, part, t);
        }
        if (Reach(quad_.p0, quad_.p1, quad_.p2) && quad_.HitTest(info_, kCurveSteps))
            return Found(control, HIT_PART_NODE, info_.t, part, t);
        return -1;
    }

    // The closing segment of the contour whose last node is last.
    int32_t CloseContour(int32_t last, int32_t& part, double& t)
    {
        // The closing segment joins the contour's last node, still held in the previous fields, to
        // its first. With HIT_SELECTED_ONLY both of them must be selected, as for the other
        // segments.
        if (selectedOnly_ && !(previousSelected_ && startSelected_)) return -1;
        // A run still open here means the contour ends with an off-curve point, so its last piece
        // and last edge both end at the contour's start.
        if (run_) return TestRun(startPoint_, startPoint_, last, start_, part, t);
        if (HitLine(previous_, startPoint_)) return Found(start_, HIT_PART_NODE, info_.t, part, t);
        return -1;
    }

    const CMasterContext& context_;
    int32_t px_, py_;
    int32_t tolerance_;
    bool points_, segments_, selectedOnly_, vectors_;
    HitTestInfo info_;
    IntPoint previous_;
    bool previousSelected_ = false;
    int32_t start_ = 0;
    IntPoint startPoint_;
    bool startSelected_ = false;
    // The pending quadratic run: its piece (the end still open), the edge
    // into its last off-curve point (from edge1Start_ to edge2Start_) and the
    // edge out of it (from edge2Start_).
    bool run_ = false;
    QuadSegment quad_;
    IntPoint edge1Start_, edge2Start_;
};

int32_t HitOutline(const COutline& outline, int32_t active, int32_t activePart, const CMasterContext& context,
                   int32_t tolerance, ShortPoint pointer, uint32_t flags, int32_t& part, double& t)
{
    part = HIT_PART_NODE;
    t = 1.0;
    // The active handles win over anything the walk would meet earlier in node order. Their t
    // stays 1.0, which HitPoint reads as a hit on a stored point.
    const int32_t handle = HitActiveHandles(outline, active, activePart, context, tolerance, pointer, part);
    if (handle >= 0) return handle;
    part = HIT_PART_NODE;
    return OutlineHitWalk(context, tolerance, pointer, flags).Run(outline, part, t);
}

// The quadratic piece whose control point is node n, from a context's
// points (design units).
bool QuadPiece(const COutline& outline, const CMasterContext& design, int32_t n, QuadSegment& piece)
{
    const int32_t count = outline.NodeCount(), masters = outline.MasterCount();
    // A control point needs a node before it, so node 0 is refused. In this and the other refusals
    // piece is left untouched.
    if (n <= 0 || n >= count) return false;
    const int32_t last = ContourLast(outline, n);
    // The piece of a contour's last node wraps round: in a contour of nodes 4 to 9, the piece
    // controlled by node 9 ends at node 4.
    const int32_t after = n < last ? n + 1 : outline.ContourStart(n);
    const OutlineNode* before = outline.NodeAt(n - 1);
    // The type of this node is not checked, so the caller must know that it is a control point.
    // HitPoint makes sure by testing for NODE_QOFFCURVE first.
    const OutlineNode* control = outline.NodeAt(n);
    const OutlineNode* end = outline.NodeAt(after);
    if (end->Type() == NODE_CURVE) return false;
    uint32_t a[kNodePointBuffer], b[kNodePointBuffer], c[kNodePointBuffer];
    design.GetNodePoints(before, a, masters);
    design.GetNodePoints(control, b, masters);
    design.GetNodePoints(end, c, masters);
    const IntPoint p1 = Unpack(b[0]);
    auto middle = [](IntPoint u, IntPoint v) {
        return IntPoint(RoundHalfDown((static_cast<double>(u.x) + v.x) * 0.5),
                        RoundHalfDown((static_cast<double>(u.y) + v.y) * 0.5));
    };
    IntPoint p0 = Unpack(a[0]), p2 = Unpack(c[0]);
    // An off-curve neighbour is not an end of the piece; the implied on-curve point halfway to it
    // is. With x at 10 in the neighbour and 30 in the control point, the piece starts at x 20.
    if (before->Type() == NODE_QOFFCURVE) p0 = middle(p0, p1);
    if (end->Type() == NODE_QOFFCURVE) p2 = middle(p1, p2);
    piece = QuadSegment(p0, p1, p2);
    return true;
}

// The point of a hit in a context's design units (no mapping).
ShortPoint HitPoint(const COutline& outline, const CMasterContext& context, int32_t n, int32_t part, double t,
                    RealPoint* normal)
{
    // Cleared before any return, so a point hit or an invalid node leaves the default normal and
    // not a stale one.
    if (normal) *normal = RealPoint();
    const int32_t masters = outline.MasterCount();
    if (n < 0 || n >= outline.NodeCount()) return ShortPoint();
    // The mapping is removed from a copy, so the caller's context is untouched and the points
    // below come out in design units.
    CMasterContext design = context;
    design.mapping = nullptr;
    const OutlineNode* node = outline.NodeAt(n);
    uint32_t points[kNodePointBuffer];
    design.GetNodePoints(node, points, masters);
    const IntPoint at = Unpack(points[0]);
    auto fromNode = [&](int32_t i) {
        uint32_t other[kNodePointBuffer];
        design.GetNodePoints(outline.NodeAt(i), other, masters);
        return Unpack(other[0]);
    };
    // The line runs from the other node towards node n, the same direction in which the walk
    // tested it, so t keeps its meaning.
    auto onLine = [&](int32_t from) {
        const IntPoint a = fromNode(from);
        const LineSegment line(a.x, a.y, at.x, at.y);
        if (normal) *normal = line.UnitNormal();
        return line.PointAt(t);
    };

    RealPoint p(at);
    const uint8_t kind = node->Type();
    const int32_t before = NodeBefore(outline, n);
    // Edges must be handled first: an edge hit with t 1.0 would otherwise have its part used as a
    // point index in the next branch.
    if (part == HIT_PART_EDGE) {
        if (before >= 0) p = onLine(before);
    } else if (t == 1.0) {
        // The part doubles as the index of the point within the node. A part outside the node's
        // points leaves the result at the node's own point.
        if (part >= 0 && part < std::min(node->PointCount(), kNodePointBuffer)) p = RealPoint(Unpack(points[part]));
    } else if ((kind == NODE_LINE || kind == NODE_MOVE) && before >= 0) {
        // A move node stands for the closing segment, and NodeBefore then gives the contour's last
        // node as its start.
        p = onLine(before);
    } else if (kind == NODE_CURVE && n > 0) {
        const CubicSegment curve(fromNode(n - 1), Unpack(points[1]), Unpack(points[2]), at);
        if (normal) *normal = curve.UnitNormalAt(t);
        p = curve.PointAt(t);
    } else if (kind == NODE_QOFFCURVE) {
        // If no piece can be built, the result stays at the control point itself.
        QuadSegment piece;
        if (QuadPiece(outline, design, n, piece)) {
            if (normal) *normal = piece.UnitNormalAt(t);
            p = piece.PointAt(t);
        }
    }
    return NarrowPoint(p.Rounded());
}

uint32_t ViewPosition(const CMasterContext& context, ShortPoint point)
{
    // Snapping holds its point in design units while the hit tests want a packed view position, so
    // a step that calls one maps the point as it stands at that moment.
    return ShortPoint(Low16(context.MapX(point.x)), Low16(context.MapY(point.y))).Packed();
}

bool InShortRange(int64_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

// --- Outline hit tests -------------------------------------------------------------------------

int32_t HitTestActiveHandles(const CGlyph& glyph, const GlyphEditState& edit, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                             int32_t& part)
{
    return HitActiveHandles(glyph, edit.activeNode, edit.activePart, context, tolerance, pointer, part);
}

// Without an edit state the active node is -1, which ends the active-handle step at once and
// leaves only the walk.
int32_t HitTestOutline(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                       uint32_t flags, int32_t& part, double& t, const GlyphEditState* edit)
{
    return HitOutline(glyph, edit ? edit->activeNode : -1, edit ? edit->activePart : 0, context, tolerance, pointer, flags, part, t);
}

int32_t HitTestComponents(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                          const GlyphList& glyphs)
{
    for (int32_t c = 0; c < glyph.ComponentCount(); ++c) {
        // The component's outline is built as a temporary glyph for this test and freed at the end
        // of the turn. A component that yields no glyph is passed over, and the lowest index that
        // is hit wins.
        const std::unique_ptr<CGlyph> built = glyph.Components()->Get(c).BuildGlyph(glyphs);
        int32_t part = 0;
        double t = 1.0;
        // No edit state goes along: the active node is an index into the outer glyph and would
        // name an unrelated node here.
        if (built && HitTestOutline(*built, context, tolerance, pointer, HIT_POINTS | HIT_SEGMENTS, part, t) >= 0)
            return c;
    }
    return -1;
}

int32_t HitTestMetricLines(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                           bool preferSecond)
{
    // The result is a set of bits, not one line, so a pointer near a corner reports both lines: at
    // the origin, METRIC_LINE_ORIGIN together with METRIC_LINE_BASELINE.
    const ShortPoint metrics = AdvanceForContext(glyph, context);
    const uint32_t at = pointer.Packed();
    int32_t bits = 0;
    if (context.IsNearCoordinate(metrics.x, at, HINT_AXIS_V, tolerance)) bits |= METRIC_LINE_ADVANCE;
    if (context.IsNearCoordinate(0, at, HINT_AXIS_V, tolerance)) bits |= METRIC_LINE_ORIGIN;
    if (metrics.y != 0 && context.IsNearCoordinate(metrics.y, at, HINT_AXIS_H, tolerance)) bits |= METRIC_LINE_SECOND;
    // With a second metric of 0 the second line falls on the baseline. Only one of the two is then
    // reported, and preferSecond decides which; with any other value the line at 0 is the
    // baseline.
    if (context.IsNearCoordinate(0, at, HINT_AXIS_H, tolerance))
        bits |= metrics.y == 0 && preferSecond ? METRIC_LINE_SECOND : METRIC_LINE_BASELINE;
    return bits;
}

int32_t HitTestOtherMasters(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer, const GlyphEditState* edit)
{
    const int32_t masters = glyph.MasterCount();
    if (masters < 2) return -1;
    for (int32_t i = 0; i < masters; ++i) {
        if (i == context.masterIndex || !((context.ShownMasters() >> i) & 1u)) continue;
        // A new context takes over only the master and the mapping, so the caller's view flags
        // have no say in these tests.
        CMasterContext other;
        other.masterIndex = i;
        other.mapping = context.mapping;
        int32_t part = 0;
        double t = 1.0;
        if (HitTestOutline(glyph, other, tolerance, pointer, HIT_POINTS | HIT_SEGMENTS, part, t, edit) >= 0) return i;
    }
    return -1;
}

ShortPoint PointOnSegment(const CGlyph& glyph, const CMasterContext& context, int32_t node, int32_t part, double t,
                          RealPoint* normal)
{
    return HitPoint(glyph, context, node, part, t, normal);
}

int32_t QuadPieceAroundNode(const CGlyph& glyph, QuadSegment& piece, int32_t node, int32_t master)
{
    CMasterContext design;
    design.masterIndex = master;
    return QuadPiece(glyph, design, node, piece) ? 1 : 0;
}

// --- Snapping ------------------------------------------------------------------------------------

int32_t SnapPoint(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, uint32_t flags,
                  ShortPoint& point, const CGuideSet* fontGuides, const CDynArray<ShortPoint>* linkPoints, const GlyphEditState* edit)
{
    // The steps run in a fixed order, and each may move the point again. A later target therefore
    // wins over an earlier one on the same axis, with the outline last, and a step can reach a
    // target that only came within tolerance through the step before.
    const uint32_t view = context.viewFlags;
    // Distances are compared in view units, so the reach on screen does not depend on the zoom,
    // and in 64 bits, so the difference cannot overflow.
    auto near = [&](int32_t candidateView, int32_t currentView) {
        return std::abs(int64_t{candidateView} - currentView) <= tolerance;
    };

    if ((flags & SNAP_GRID) && (view & VIEW_GRID)) {
        // Each axis on its own: the nearest grid line when it lies within reach.
        const int32_t gx = context.gridX, gy = context.gridY;
        // A spacing of 0 or less means no grid on this axis and also keeps the division below from
        // dividing by zero.
        if (gx > 0) {
            // With spacing 10, x 47 gives 4.7, rounds to 5 and lands on 50. With spacing 100, x
            // 32760 would land on 32800, which no 16-bit coordinate can hold, so the point stays
            // where it is.
            const int64_t x = int64_t{gx} * RoundHalfDown(static_cast<double>(point.x) / gx);
            if (InShortRange(x) && near(context.MapX(static_cast<int32_t>(x)), context.MapX(point.x)))
                point.x = static_cast<int16_t>(x);
        }
        if (gy > 0) {
            const int64_t y = int64_t{gy} * RoundHalfDown(static_cast<double>(point.y) / gy);
            if (InShortRange(y) && near(context.MapY(static_cast<int32_t>(y)), context.MapY(point.y)))
                point.y = static_cast<int16_t>(y);
        }
    }

    // This view flag is inverted: when set, it hides the metric lines and so stops snapping to
    // them.
    if ((flags & SNAP_METRICS) && !(view & VIEW_NO_METRIC_LINES)) {
        const int32_t bits =
            HitTestMetricLines(glyph, context, tolerance, ShortPoint::FromPacked(ViewPosition(context, point)), false);
        const ShortPoint metrics = AdvanceForContext(glyph, context);
        // One line per axis can apply, so a corner snaps x and y together. When two lines of one
        // axis are within reach, the later assignment wins: the advance over the origin, the
        // second line over the baseline.
        if (bits & METRIC_LINE_ORIGIN) point.x = 0;
        if (bits & METRIC_LINE_ADVANCE) point.x = metrics.x;
        if (bits & METRIC_LINE_BASELINE) point.y = 0;
        if (bits & METRIC_LINE_SECOND) point.y = metrics.y;
    }

    const COutline* reference = glyph.ReferenceOutline();
    if ((flags & SNAP_MASK) && (view & VIEW_MASK) && reference) {
        CMasterContext mask;
        mask.mapping = context.mapping;
        // With VIEW_NODES alone, node points and segments of the mask are targets, while its
        // handles and control-polygon edges are not.
        mask.viewFlags = VIEW_NODES;
        int32_t part = 0;
        double t = 1.0;
        const ShortPoint at = ShortPoint::FromPacked(ViewPosition(context, point));
        const int32_t hit = HitOutline(*reference, -1, 0, mask, tolerance, at, HIT_POINTS | HIT_SEGMENTS, part, t);
        if (hit >= 0) point = HitPoint(*reference, mask, hit, part, t, nullptr);
    }

    const CHintSet* hints = glyph.Hints();
    if ((flags & SNAP_HINTS) && (view & VIEW_HINTS) && hints) {
        for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
            // A reference into the point, so a hint hit is already in effect when ViewPosition is
            // called for the links below; a link hit then overrides it. Horizontal hints move y
            // and vertical ones x.
            int16_t& coordinate = axis == HINT_AXIS_H ? point.y : point.x;
            int32_t value = 0;
            if (hints->HitTestHints(context, tolerance, ViewPosition(context, point), axis, nullptr, &value) >= 0)
                coordinate = Low16(value);
            const int32_t link = linkPoints ? hints->HitTestLinksAt(context, *linkPoints, tolerance,
                                                                    ViewPosition(context, point), axis, nullptr, &value)
                                            : hints->HitTestLinks(context, glyph, tolerance,
                                                                  ViewPosition(context, point), axis, nullptr, &value);
            if (link >= 0) coordinate = Low16(value);
        }
    }

    if ((flags & SNAP_GUIDES) && (view & VIEW_GUIDES)) {
        // The font's guides come second, so they win over the glyph's own when both are within
        // reach. Either set may be null.
        for (const CGuideSet* guides : {glyph.Guides(), fontGuides}) {
            if (!guides) continue;
            for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
                int32_t value = 0;
                if (guides->HitTest(context, tolerance, ViewPosition(context, point), axis, &value) >= 0)
                    (axis == HINT_AXIS_H ? point.y : point.x) = Low16(value);
            }
        }
    }

    // Unlike the other targets, the outline needs no view flag of its own. A hit replaces both
    // coordinates, whatever the earlier steps chose.
    if (flags & SNAP_OUTLINE) {
        int32_t part = 0;
        double t = 1.0;
        const ShortPoint at = ShortPoint::FromPacked(ViewPosition(context, point));
        const int32_t hit = HitTestOutline(glyph, context, tolerance, at, HIT_POINTS | HIT_SEGMENTS, part, t, edit);
        if (hit >= 0) point = PointOnSegment(glyph, context, hit, part, t);
    }
    return 0;
}

// --- Current object and active node -----------------------------------------------------------

int32_t SetCurrentObject(const CGlyph& glyph, GlyphEditState& edit, CMasterContext& context, int32_t kind, int32_t index, const IntRect& viewRect)
{
    // For HOVER_NONE the index carries no meaning, so a different index alone is no change.
    if (kind == edit.hoverKind && (kind == HOVER_NONE || index == edit.hoverItem)) return 0;
    context.ResetBounds();
    context.viewRect = viewRect;
    // The old item's bounds are added before the state is overwritten and the new item's after it,
    // so the context ends up covering both.
    context.AddHoverItemBounds(glyph, edit.hoverKind, edit.hoverItem);
    edit.hoverKind = kind;
    edit.hoverItem = index;
    context.AddHoverItemBounds(glyph, kind, index);
    return 1;
}

int32_t SetActiveNode(const CGlyph& glyph, GlyphEditState& edit, CMasterContext& context, int32_t node, int32_t part)
{
    // Unlike SetCurrentObject, this adds to the bounds the context already holds. A caller that
    // wants the area of this change alone resets them first.
    if (node == edit.activeNode && part == edit.activePart) return 0;
    const int32_t n = glyph.NodeCount(), masters = glyph.MasterCount();
    // A node with the nodes on either side of it along the contour.
    auto addAround = [&](int32_t i) {
        if (i < 0 || i >= n) return;
        const int32_t before = NodeBefore(glyph, i);
        if (before >= 0) context.AddNodeBounds(glyph.NodeAt(before), masters);
        context.AddNodeBounds(glyph.NodeAt(i), masters);
        if (i + 1 < n) context.AddNodeBounds(glyph.NodeAt(i + 1), masters);
    };
    // The surroundings of the old active node are gathered before it is replaced, then those of
    // the new one. An index of -1 on either side adds nothing.
    addAround(edit.activeNode);
    edit.activeNode = node;
    addAround(node);
    edit.activePart = part;
    return 1;
}

// --- Selection -----------------------------------------------------------------------------------

int32_t IsContourSelected(const CGlyph& glyph, int32_t node)
{
    // An index outside the outline counts as not selected.
    if (node < 0 || node >= glyph.NodeCount()) return 0;
    const int32_t masters = glyph.MasterCount();
    const int32_t last = glyph.ContourEnd(node);
    const OutlineNode* p = glyph.NodeAt(glyph.ContourStart(node));
    for (int32_t i = glyph.ContourStart(node); i <= last; ++i, p = p->Next(masters))
        if (!p->IsSelected()) return 0;
    return 1;
}

namespace {

void MarkContour(CGlyph& glyph, CMasterContext& context, int32_t node, bool select)
{
    // The reset comes before the range check, so a node outside the outline leaves empty bounds
    // rather than those of an earlier call.
    context.ResetBounds();
    if (node < 0 || node >= glyph.NodeCount()) return;
    const int32_t masters = glyph.MasterCount();
    const int32_t first = glyph.ContourStart(node), last = glyph.ContourEnd(node);
    OutlineNode* p = glyph.NodeAt(first);
    for (int32_t i = first; i <= last; ++i, p = p->Next(masters)) {
        // Only the selection bit changes; the header's other bits are kept.
        p->header = static_cast<uint16_t>(select ? (p->header | NODE_SELECTED) : (p->header & ~NODE_SELECTED));
        context.AddNodeBounds(p, masters);
    }
}

}  // namespace

void SelectContour(CGlyph& glyph, CMasterContext& context, int32_t node) { MarkContour(glyph, context, node, true); }

void DeselectContour(CGlyph& glyph, CMasterContext& context, int32_t node) { MarkContour(glyph, context, node, false); }

int32_t SelectNodesInRect(CGlyph& glyph, CMasterContext& context, const IntRect& rect, bool extend)
{
    const int32_t masters = glyph.MasterCount();
    // The corners may come in any order, as when a rectangle is dragged up or to the left.
    const int32_t left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int32_t top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    int32_t inside = 0;
    OutlineNode* p = glyph.NodeAt(0);
    for (int32_t i = 0; i < glyph.NodeCount(); ++i, p = p->Next(masters)) {
        // Without extend every node loses its selection first, including those without points and
        // those outside the rectangle.
        if (!extend) p->header = static_cast<uint16_t>(p->header & ~NODE_SELECTED);
        if (p->PointCount() == 0) continue;
        uint32_t points[kNodePointBuffer];
        context.GetNodePoints(p, points, masters);
        const ShortPoint at = ShortPoint::FromPacked(points[0]);
        // The comparison is in view coordinates and the rectangle's edges count as inside. Only
        // the node's own point decides, never its control points.
        if (at.x < left || at.x > right || at.y < top || at.y > bottom) continue;
        // Flipping the bit serves both modes. Without extend it was just cleared, so the node ends
        // up selected; with extend, a node that was selected is deselected.
        p->header = static_cast<uint16_t>(p->header ^ NODE_SELECTED);
        context.AddNodePoints(p, points);
        inside = 1;
    }
    return inside;
}

int32_t IsHitSelected(const CGlyph& glyph, int32_t node, int32_t part, double t)
{
    if (node < 0 || node >= glyph.NodeCount()) return 0;
    const OutlineNode* p = glyph.NodeAt(node);
    // With t at 1.0 the hit is on a point, and a control point never counts as selected. Any other
    // t is a hit on a segment, which needs both its end nodes selected.
    if (t == 1.0) return part == HIT_PART_NODE && p->IsSelected() ? 1 : 0;
    const int32_t other = NodeBefore(glyph, node);
    return p->IsSelected() && other >= 0 && glyph.NodeAt(other)->IsSelected() ? 1 : 0;
}

}  // namespace morvane
