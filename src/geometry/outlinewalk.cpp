// WalkToPen: one forward pass over the packed node buffer that
// sends one master's contours to a path sink.

#include "geometry/outlinewalk.h"

#include "geometry/pathsink.h"

namespace morvane {

int32_t WalkToPen(const COutline& outline, CPathSink& sink, int32_t master, int32_t startNode)
{
    const int32_t masters = outline.MasterCount();
    const int32_t nodeCount = outline.NodeCount();
    if (master < 0 || master >= masters || startNode < 0 || startNode > nodeCount) return 0;
    const bool whole = startNode == 0;
    auto pointOf = [&](const OutlineNode* node, int32_t j) { return WidenPoint(node->Point(j, master, masters)); };

    IntPoint pen;                              // P: the point of the node before
    IntPoint start;                            // S: the contour's start point
    const OutlineNode* contourStart = nullptr;
    QuadSegment q;                             // the pending quadratic piece; q.p1 undoubled
    bool pending = false;
    const OutlineNode* previous = nullptr;
    const OutlineNode* node = nullptr;

    if (whole) {
        sink.BeginPath();
        node = previous = outline.NodeAt(0);
    } else {
        previous = outline.NodeAt(startNode - 1);
        if (previous->PointCount() > 0) pen = pointOf(previous, 0);
        // The contour the walk starts in, so that a closing piece ends at its start.
        const OutlineNode* first = outline.NodeAt(outline.ContourStart(startNode - 1));
        if (first->IsMove()) {
            contourStart = first;
            start = pointOf(first, 0);
        }
        node = previous->Next(masters);
    }

    // Ends the pending piece at the doubled point end.
    auto flushPending = [&](IntPoint end, int endIsNode) {
        q.p1 = DoubledPoint(q.p1);
        q.p2 = end;
        sink.QuadTo(q, endIsNode);
        pending = false;
    };

    for (int32_t i = startNode; i < nodeCount; ++i, node = node->Next(masters)) {
        const bool hasPoint = node->PointCount() > 0;
        const IntPoint c = hasPoint ? pointOf(node, 0) : pen;
        switch (node->Type()) {
        case NODE_LINE:
            sink.SetNodes(previous, node);
            if (pending)
                flushPending(DoubledPoint(c), 1);
            else
                sink.LineTo(c);
            break;
        case NODE_MOVE:
            if (pending) {
                sink.SetNodes(previous, contourStart);
                flushPending(DoubledPoint(start), 0);
            }
            if (i > 0) {
                sink.SetNodes(previous, contourStart);
                sink.ClosePath();
            }
            sink.MoveTo(c);
            start = c;
            contourStart = node;
            break;
        case NODE_CURVE:
            sink.SetNodes(previous, node);
            // Off-curve points before a curve end at the curve's start point.
            if (pending) flushPending(DoubledPoint(pen), 1);
            sink.CurveTo(CubicSegment(pen, pointOf(node, 1), pointOf(node, 2), c));
            break;
        case NODE_QOFFCURVE:
            sink.SetNodes(previous, node);
            if (pending) {
                const IntPoint mid = q.p1 + c;
                flushPending(mid, 0);
                q.p0 = mid;
                q.p1 = c;
                pending = true;
            } else {
                q.p0 = DoubledPoint(pen);
                q.p1 = c;
                pending = true;
            }
            break;
        default:
            break;  // kinds without a meaning of their own send nothing
        }
        pen = c;
        previous = node;
    }

    sink.SetNodes(previous, contourStart);
    if (!whole) return 0;  // a partial walk drops a pending piece
    if (pending) flushPending(DoubledPoint(start), 0);
    sink.ClosePath();
    return sink.EndPath();
}

}  // namespace morvane
