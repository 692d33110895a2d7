/*
 * Replaces a run of outline nodes by fitted cubics, in one of two ways. Either one curve per run
 * is solved in each master separately, or one master's points are fed to an incremental fitter
 * whose curves pass through a sink into a scratch outline and from there into the real one. Both
 * keep node first as the anchor the new curves start from, and both insert behind the run before
 * deleting it. The fitter needs Init, then Start, then one AddPoint per further point, the final
 * one marked as last.
 */
#include "geometry/nodefit.h"

#include <algorithm>

namespace morvane {

namespace {

IntPoint PointOf(const OutlineNode* node, int32_t j, int32_t master, int32_t masters)
{
    return WidenPoint(node->Point(j, master, masters));
}

}  // namespace

// ---- FreehandCurveFitter ----

void FreehandCurveFitter::Init(CPathSink* sink)
{
    *this = FreehandCurveFitter();
    // The reset has also restored the default error factor, so SetErrorFactor only has an effect
    // when called after Init.
    sink_ = sink;
}

void FreehandCurveFitter::Start(const IntPoint& p, const IntPoint* startDirection, const IntPoint* endDirection)
{
    if (startDirection) startDirection_ = *startDirection;
    if (endDirection) endDirection_ = *endDirection;
    fit_.Start(RealPoint(p));
    // AddPoint reads p3 as the point to restart from, so it has to hold the stroke's start before
    // a trial has been accepted.
    currentCurve_ = CubicSegment(p, p, p, p);
    curvesEmitted_ = 0;
}

// The last accepted cubic is held back until a point fails to fit; it is then sent, and fitting
// restarts from its end point with p as the second point.
void FreehandCurveFitter::AddPoint(const IntPoint& p, int last)
{
    fit_.AddPoint(RealPoint(p));
    // Solving on a copy leaves the accumulated run in fit_ as it is for the next point.
    trial_ = fit_;
    const IntPoint& t1 = curvesEmitted_ == 0 ? startDirection_ : freeDirection_;
    const IntPoint& t2 = last ? endDirection_ : freeDirection_;
    trialCurve_ = trial_.Solve(t1, t2);
    const double length = trial_.FittedLength();
    // With factor 10, a length of 98 allows 10 * (98 + 0.01) = 980.1, while a length of 0 still
    // allows 10 * 0.5 = 5.
    if (errorFactor_ * (length + 1.0 / (length + 2.0)) >= trial_.Error()) {
        currentCurve_ = trialCurve_;
    } else {
        // The point starts a new curve: the straight piece to it, handles retracted.
        if (sink_) sink_->CurveTo(currentCurve_);
        const IntPoint end = currentCurve_.p3;
        fit_.Start(RealPoint(end));
        fit_.AddPoint(RealPoint(p));
        ++curvesEmitted_;
        currentCurve_ = CubicSegment(end, end, p, p);
    }
    // Not an alternative to the cut above: when the last point itself forces a cut, this call
    // sends two curves, the second being the straight piece.
    if (last && sink_) sink_->CurveTo(currentCurve_);
}

// ---- CMasterOffsetSink ----

CMasterOffsetSink::CMasterOffsetSink(COutline* target, const ShortPoint* offsets)
    : target_(target), offsets_(offsets), masters_(target ? target->MasterCount() : 0)
{
}

void CMasterOffsetSink::Append(uint16_t header, const IntPoint* points, int32_t count)
{
    // The first error sticks and later nodes are dropped, so the target may hold only part of the
    // path; check Error() before using it.
    if (!target_ || error_ != OUTLINE_OK) return;
    NodeBuffer buffer;
    OutlineNode* node = buffer.Set(header, masters_);
    for (int32_t m = 0; m < masters_; ++m) {
        const IntPoint offset = offsets_ ? WidenPoint(offsets_[m]) : IntPoint();
        for (int32_t j = 0; j < count; ++j) node->Point(j, m, masters_) = NarrowPoint(points[j] + offset);
    }
    // The fallback code keeps error_ from staying OK when the target refuses a node without giving
    // a reason.
    if (!target_->AppendNode(node)) error_ = target_->Error() != OUTLINE_OK ? target_->Error() : OUTLINE_ERR_NO_MEMORY;
}

void CMasterOffsetSink::QuadTo(const QuadSegment& q, int endIsNode)
{
    const IntPoint control = HalvedPoint(q.p1), end = HalvedPoint(q.p2);
    Append(NODE_QOFFCURVE, &control, 1);
    // WalkToPen passes 0 for an implied midpoint or a contour's start, and neither needs a node
    // here. Off-curve points at x 3 and 4 meet at doubled x 7, which is 3.5.
    if (endIsNode) Append(NODE_LINE, &end, 1);
}

void CMasterOffsetSink::CurveTo(const CubicSegment& c)
{
    // The end point goes first because point 0 is read as a node's position whatever its type.
    const IntPoint points[3] = {c.p3, c.p1, c.p2};
    Append(NODE_CURVE, points, 3);
}

// ---- Fitting node runs ----

int32_t FitCubicToNodeRun(COutline& outline, int32_t first, int32_t last, int keepStart, int keepEnd)
{
    if (first >= last) return 1;
    const int32_t count = outline.NodeCount(), masters = outline.MasterCount();
    const int32_t end = std::min(last, count - 1);
    if (first < 0 || end <= first) return 1;

    const OutlineNode* firstNode = outline.NodeAt(first);
    // The start reference: the point the path arrived from.
    const OutlineNode* startRef = nullptr;
    int32_t startRefPoint = 0;
    if (keepStart) {
        switch (firstNode->Type()) {
        case NODE_MOVE:
            // Nothing precedes a move in its contour, so the direction comes from the contour's
            // last node, where the closing line starts.
            startRef = outline.NodeAt(outline.ContourEnd(first));
            break;
        case NODE_LINE:
        case NODE_QOFFCURVE:
            if (first > 0) startRef = outline.NodeAt(first - 1);
            break;
        case NODE_CURVE:
            startRef = firstNode;
            // The second control point gives the tangent at the curve's end; the node before would
            // only give the chord.
            startRefPoint = 2;
            break;
        default:
            break;
        }
    }
    // The end reference: where the path goes on from node end.
    const OutlineNode* endRef = nullptr;
    int32_t endRefPoint = 0;
    if (keepEnd) {
        int32_t next = end + 1;
        // The count test must come first, since NodeAt(next) would otherwise be asked for a node
        // past the end. At a contour's end the path goes on to its start.
        if (end == count - 1 || outline.NodeAt(next)->IsMove()) next = outline.ContourStart(end);
        endRef = outline.NodeAt(next);
        if (endRef->Type() == NODE_CURVE) endRefPoint = 1;
    }

    const OutlineNode* endNode = outline.NodeAt(end);
    NodeBuffer buffer;
    OutlineNode* curve = buffer.Set(NODE_CURVE, masters);
    for (int32_t m = 0; m < masters; ++m) {
        const IntPoint s = PointOf(firstNode, 0, m, masters), e = PointOf(endNode, 0, m, masters);
        LeastSquaresCubicFit fit;
        fit.Start(RealPoint(s));
        IntPoint previous = s;
        const OutlineNode* node = firstNode;
        for (int32_t i = first + 1; i <= end; ++i) {
            node = node->Next(masters);
            if (node->IsMove()) break;
            const IntPoint p = node->PointCount() > 0 ? PointOf(node, 0, m, masters) : previous;
            switch (node->Type()) {
            case NODE_LINE:
            // Off-curve points are fitted as corners of a polyline, not as quadratic controls.
            case NODE_QOFFCURVE:
                fit.AddLine(RealPoint(p));
                break;
            case NODE_CURVE:
                fit.AddCubic(CubicSegment(previous, PointOf(node, 1, m, masters), PointOf(node, 2, m, masters), p));
                break;
            default:
                break;
            }
            previous = p;
        }
        // A zero vector leaves the handle free. A reference at (10, 0) and s at (30, 5) give the
        // direction (20, 5).
        const IntPoint t1 = startRef ? s - PointOf(startRef, startRefPoint, m, masters) : IntPoint();
        const IntPoint t2 = endRef ? PointOf(endRef, endRefPoint, m, masters) - e : IntPoint();
        const CubicSegment c = fit.Solve(t1, t2);
        // The end is copied from the old node, so the following node still joins exactly; only the
        // two handles come from the fit.
        curve->Point(0, m, masters) = NarrowPoint(e);
        curve->Point(1, m, masters) = NarrowPoint(c.p1);
        curve->Point(2, m, masters) = NarrowPoint(c.p2);
    }
    // The new node goes in before the old ones leave, so that a failure
    // leaves the outline as it was.
    if (!outline.InsertNode(curve, end + 1)) return 0;
    // Inserting behind the run left its indices valid. With first 2 and end 5 the curve went in at
    // 6; deleting 3 nodes from 3 moves it to 3.
    outline.DeleteNodes(first + 1, end - first);
    return 1;
}

// Every master receives the chosen master's shape, so the others lose their own shape in the run.
// offsets[master] is applied too and must be (0, 0) for the chosen master to stay in place.
int32_t FitCurvesToNodeRun(COutline& outline, int32_t master, const ShortPoint* offsets, int32_t first, int32_t last,
                           const ShortPoint* startDirection, const ShortPoint* endDirection)
{
    if (first >= last) return 1;
    const int32_t count = outline.NodeCount(), masters = outline.MasterCount();
    const int32_t end = std::min(last, count - 1);
    if (first < 0 || end <= first) return 1;
    if (master < 0 || master >= masters) return 0;

    // The scratch outline has the same master count because a node's layout depends on it.
    COutline scratch(masters);
    CMasterOffsetSink sink(&scratch, offsets);
    FreehandCurveFitter fitter;
    fitter.Init(&sink);
    const IntPoint t1 = startDirection ? WidenPoint(*startDirection) : IntPoint();
    const IntPoint t2 = endDirection ? WidenPoint(*endDirection) : IntPoint();
    const OutlineNode* node = outline.NodeAt(first);
    IntPoint p;  // a node without points repeats the point before it
    auto pointOf = [&](const OutlineNode* n) { return n->PointCount() > 0 ? PointOf(n, 0, master, masters) : p; };
    p = pointOf(node);
    fitter.Start(p, &t1, &t2);
    for (int32_t i = first + 1; i <= end; ++i) {
        node = node->Next(masters);
        p = pointOf(node);
        fitter.AddPoint(p, i == end ? 1 : 0);
    }
    // AddPoint returns nothing, so a failed append shows up only here, before the outline has been
    // touched.
    if (sink.Error() != OUTLINE_OK) return 0;
    const int32_t added = scratch.NodeCount();
    if (outline.InsertNodesFrom(scratch, end + 1, 0, added) != added) return 0;
    outline.DeleteNodes(first + 1, end - first);
    return 1;
}

}  // namespace morvane
