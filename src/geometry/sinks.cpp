/*
 * Turns walks along an outline's contours into new node lists or flat point lists. RebuildOutline
 * drives the rebuilds: WalkToPen sends moves, lines, cubics and quadratic pieces either straight
 * to the outline builder or through a filter that replaces some curves and passes the rest on.
 * Quadratic pieces travel in doubled coordinates, so the midpoint implied between two controls is
 * an exact integer; they are halved when they become nodes or lines. The builder and the cubic
 * filter keep state from call to call, so a contour's calls must arrive in drawing order,
 * beginning with MoveTo.
 */
#include "geometry/sinks.h"

#include "geometry/outlinewalk.h"
#include "model/errors.h"

namespace morvane {

namespace {

constexpr int kFlattenSteps = 10;

}  // namespace

// ---- COutlineBuilderSink ----

COutlineBuilderSink::COutlineBuilderSink(COutline* target) { AttachOutline(target); }

void COutlineBuilderSink::AttachOutline(COutline* outline)
{
    target_ = outline;
    error_ = OUTLINE_OK;
    lastKind_ = NODE_MOVE;
    lastNode_ = -1;
    previousQuad_ = false;
    if (!target_) return;
    try {
        target_->ReserveTotal(4096);
    } catch (const GeomError&) {
        // Recording the code is enough to stop the builder: Writable() is now false, so later
        // drawing calls return without touching the target.
        error_ = OUTLINE_ERR_NO_MEMORY;
    }
}

bool COutlineBuilderSink::Append(uint16_t type, const IntPoint* p, int32_t count)
{
    const int32_t masters = target_->MasterCount();
    NodeBuffer buffer;
    OutlineNode* node = buffer.Set(type, masters);
    for (int32_t j = 0; j < count; ++j)
        for (int32_t m = 0; m < masters; ++m) node->Point(j, m, masters) = NarrowPoint(p[j]);
    if (!target_->AppendNode(node)) {
        // error_ must not stay OUTLINE_OK after a failed append, or writing would go on; a target
        // that reports no code of its own counts as out of memory.
        error_ = target_->Error() != OUTLINE_OK ? target_->Error() : OUTLINE_ERR_NO_MEMORY;
        return false;
    }
    lastNode_ = target_->NodeCount() - 1;
    return true;
}

void COutlineBuilderSink::Rewrite(int32_t n, uint16_t type, IntPoint p)
{
    OutlineNode* node = target_->NodeAt(n);
    const int32_t masters = target_->MasterCount();
    node->header = type;
    for (int32_t m = 0; m < masters; ++m) node->Point(0, m, masters) = NarrowPoint(p);
}

void COutlineBuilderSink::MoveTo(const IntPoint& p)
{
    if (!Writable()) return;
    const int32_t last = target_->NodeCount() - 1;
    if (last >= 0 && lastKind_ == NODE_MOVE && target_->NodeAt(last)->IsMove()) {
        // An empty contour is not kept: its move node takes the new point.
        Rewrite(last, NODE_MOVE, p);
        lastNode_ = last;
    } else {
        if (!Append(NODE_MOVE, &p, 1)) return;
        lastKind_ = NODE_MOVE;
    }
    current_ = contourStart_ = p;
    previousQuad_ = false;
}

void COutlineBuilderSink::QuadTo(const QuadSegment& q, int /*endIsNode*/)
{
    if (!Writable()) return;
    const IntPoint end = HalvedPoint(q.p2), control = HalvedPoint(q.p1);
    current_ = end;
    // A quadratic piece ends in a line node, so ClosePath may delete that node when the curve
    // returns to the contour's start.
    lastKind_ = NODE_LINE;
    // The on-curve point written for the previous piece's end is dropped
    // again when it is the exact midpoint of the two controls and the
    // controls differ in x and in y.
    const int32_t endNode = lastNode_ >= 0 ? lastNode_ : target_->NodeCount() - 1;
    const IntPoint previous = previousPiece_.p1;
    // Doubled controls make the test exact: controls at x 10 and 21 arrive as 20 and 42, their sum
    // 62 halves to 31, and a join stored as 31 (really 15.5) matches. previousQuad_ guards
    // previousPiece_, which is stale after a move, line or cubic.
    const bool implied = previousQuad_ && HalvedPoint(previous + q.p1) == q.p0 && previous.x != q.p1.x &&
                         previous.y != q.p1.y && endNode >= 0 && target_->NodeAt(endNode)->Type() == NODE_LINE;
    if (implied)
        Rewrite(endNode, NODE_QOFFCURVE, control);
    else if (!Append(NODE_QOFFCURVE, &control, 1))
        return;
    previousPiece_ = q;
    if (!Append(NODE_LINE, &end, 1)) return;
    previousQuad_ = true;
}

void COutlineBuilderSink::CurveTo(const CubicSegment& c)
{
    if (!Writable()) return;
    if (c.p1 == current_ && c.p2 == current_ && c.p3 == current_) return;
    CubicDeterminants d;
    d.Compute(c);
    if (d.IsStraight()) {
        LineTo(c.p3);
        return;
    }
    // The end point goes into slot 0, ahead of the two controls, unlike the order inside
    // CubicSegment.
    const IntPoint points[3] = {c.p3, c.p1, c.p2};
    if (!Append(NODE_CURVE, points, 3)) return;
    previousQuad_ = false;
    lastKind_ = NODE_CURVE;
    current_ = c.p3;
}

void COutlineBuilderSink::LineTo(const IntPoint& p)
{
    if (!Writable() || p == current_) return;
    if (!Append(NODE_LINE, &p, 1)) return;
    // Ends the quadratic run, so a following piece cannot turn this line's end node into a
    // control.
    previousQuad_ = false;
    lastKind_ = NODE_LINE;
    current_ = p;
}

void COutlineBuilderSink::ClosePath()
{
    if (!Writable()) return;
    // The closing edge is implied by the contour.
    const int32_t count = target_->NodeCount();
    // A cubic that returns to the start must stay, since its last node also holds its controls.
    // The points (0,0), (10,0), (10,10), (0,0) leave three nodes.
    if (count > 0 && lastKind_ == NODE_LINE && current_ == contourStart_) {
        target_->DeleteNode(count - 1);
        lastNode_ = -1;
    }
}

int COutlineBuilderSink::EndPath()
{
    if (target_) target_->Compact(true);
    lastNode_ = -1;
    return error_;
}

void COutlineBuilderSink::AddPoint(const IntPoint& p, int onCurve)
{
    if (!Writable() || p == current_) return;
    const uint16_t kind = onCurve ? NODE_LINE : NODE_QOFFCURVE;
    if (!Append(kind, &p, 1)) return;
    previousQuad_ = false;
    current_ = p;
    // An off-curve kind keeps ClosePath from deleting a control that happens to lie on the
    // contour's start.
    lastKind_ = kind;
}

// ---- CPolygonSink and CFlattenFilterSink ----

namespace {

// Calls emit for every flattened point of the cubic but the last, then for p3.
template <typename Emit>
void FlattenCubicInto(const CubicSegment& c, Emit emit)
{
    IntPoint points[kMaxCubicSteps];
    const int n = c.Flatten(points, kFlattenSteps);
    // With n = 10 this sends points 0 to 8, and the stored end point stands in for points[9], so
    // neighbouring segments meet on the same coordinates.
    for (int i = 0; i + 1 < n; ++i) emit(points[i]);
    emit(c.p3);
}

template <typename Emit>
void FlattenQuadInto(const QuadSegment& q, Emit emit)
{
    IntPoint points[kFlattenSteps];
    const int n = q.FlattenDoubled(points, kFlattenSteps);
    for (int i = 0; i + 1 < n; ++i) emit(points[i]);
    emit(HalvedPoint(q.p2));
}

}  // namespace

void CPolygonSink::QuadTo(const QuadSegment& q, int /*endIsNode*/)
{
    FlattenQuadInto(q, [this](IntPoint p) { target_.AppendValue(p); });
}

void CPolygonSink::CurveTo(const CubicSegment& c)
{
    FlattenCubicInto(c, [this](IntPoint p) { target_.AppendValue(p); });
}

void CFlattenFilterSink::QuadTo(const QuadSegment& q, int /*endIsNode*/)
{
    FlattenQuadInto(q, [this](IntPoint p) { target_.LineTo(p); });
}

void CFlattenFilterSink::CurveTo(const CubicSegment& c)
{
    FlattenCubicInto(c, [this](IntPoint p) { target_.LineTo(p); });
}

// ---- CExtremesFilterSink ----

void CExtremesFilterSink::CurveTo(const CubicSegment& c)
{
    c.ForEachExtremeSpan(
        [&](double t1, double t2) {
            target_.CurveTo(c.SubSegment(t1, t2));
            return 1;
        },
        3);
}

// ---- CQuadraticSinkEmitter and CQuadraticFilterSink ----

void CQuadraticSinkEmitter::BeginSegment(const CubicSegment& c)
{
    // Without the flag the start point would go out as a needless LineTo. It must still reach
    // last_ before Convert runs, because the first off-curve point takes last_ as its piece's p0.
    suppress_ = true;
    pending_ = false;
    StartAt(c);  // its on-curve point only sets the last point
    suppress_ = false;
}

// From (0,0), the points off (10,20), off (30,20), on (40,0) give two doubled pieces: (0,0)
// (20,40) (40,40) with flag 0, then (40,40) (60,40) (80,0) with flag 1.
void CQuadraticSinkEmitter::EmitPoint(const IntPoint& p, int onCurve)
{
    if (!pending_) {
        if (onCurve) {
            if (!suppress_) target_.LineTo(p);
            suppress_ = false;
        } else {
            piece_.p0 = DoubledPoint(last_);
            // Kept undoubled while pending: adding the next control then gives the doubled
            // midpoint directly.
            piece_.p1 = p;
            pending_ = true;
        }
    } else if (onCurve) {
        piece_.p1 = DoubledPoint(piece_.p1);
        piece_.p2 = DoubledPoint(p);
        pending_ = false;
        target_.QuadTo(piece_, 1);
    } else {
        const IntPoint mid = piece_.p1 + p;
        piece_.p1 = DoubledPoint(piece_.p1);
        piece_.p2 = mid;
        target_.QuadTo(piece_, 0);
        piece_.p0 = mid;
        piece_.p1 = p;
    }
    last_ = p;
}

void CQuadraticFilterSink::CurveTo(const CubicSegment& c)
{
    CQuadraticSinkEmitter emitter(target_);
    emitter.BeginSegment(c);
    emitter.Convert(c);
}

// ---- CCubicFilterSink ----

// The objects of one open run: a one-master scratch outline, a builder on it
// and the curve builder that drives the builder.
struct CCubicFilterSink::Run {
    // Members are built in declaration order, which matters here: the builder reserves space in
    // the outline at once, and the curve builder needs the builder.
    Run() : builder(&outline), curves(builder) {}

    COutline outline{1};
    COutlineBuilderSink builder;
    CubicCurveBuilder curves;
};

CCubicFilterSink::CCubicFilterSink(CPathSink& target) : target_(target) {}

// Defined where Run is complete, since the unique_ptr must be able to destroy it.
CCubicFilterSink::~CCubicFilterSink() = default;

void CCubicFilterSink::BeginPath()
{
    run_.reset();
    target_.BeginPath();
}

void CCubicFilterSink::MoveTo(const IntPoint& p)
{
    // A run left open by its producer ends where its contour started.
    if (run_) FlushRun(contourStart_);
    target_.MoveTo(p);
    // Set after the flush, which still needs the old contour's start.
    contourStart_ = p;
}

void CCubicFilterSink::QuadTo(const QuadSegment& q, int endIsNode)
{
    if (!run_) {
        auto run = std::make_unique<Run>();
        run->curves.Start(HalvedPoint(q.p0));
        // Stored only once Start has returned, so a throw leaves no half-made run open.
        run_ = std::move(run);
    }
    // Implied midpoints are not added: the curve builder derives them.
    run_->curves.AddPoint(HalvedPoint(q.p1), 0);
    runEnd_ = HalvedPoint(q.p2);
    if (endIsNode) FlushRun(runEnd_);
}

void CCubicFilterSink::FlushOpenRun()
{
    if (run_) FlushRun(runEnd_);
}

// Needs an open run; callers check or create it. Moving the pointer out first also marks the run
// closed, so a throw below cannot lead to a second flush.
void CCubicFilterSink::FlushRun(IntPoint end)
{
    // The run objects go whatever happens below.
    const std::unique_ptr<Run> run = std::move(run_);
    run->curves.AddPoint(end, 1);
    if (run->builder.Error() != OUTLINE_OK) ThrowGeomError(GEOM_ERR_NO_MEMORY);
    // The target gets the lines and cubics from the run's start point on.
    if (run->outline.NodeCount() > 1) WalkToPen(run->outline, target_, 0, 1);
}

void CCubicFilterSink::CurveTo(const CubicSegment& c)
{
    // The run has to reach the target before this cubic, or the contour's segments would change
    // order.
    FlushOpenRun();
    target_.CurveTo(c);
}

void CCubicFilterSink::LineTo(const IntPoint& p)
{
    FlushOpenRun();
    target_.LineTo(p);
}

void CCubicFilterSink::ClosePath()
{
    if (run_) FlushRun(contourStart_);
    target_.ClosePath();
}

// ---- Outline rebuilds ----

namespace {

template <typename Filter>
int32_t WalkThrough(const COutline& source, int32_t master, CPathSink& builder)
{
    Filter filter(builder);
    return WalkToPen(source, filter, master);
}

}  // namespace

void RebuildOutline(const COutline& source, int32_t master, OutlineFilter filter, COutline& result)
{
    // result must be a different object from source, which is still to be walked. The builder
    // comes after Init because its constructor already reserves space in result.
    result.Init(source.MasterCount());
    COutlineBuilderSink builder(&result);
    int32_t error = OUTLINE_OK;
    try {
        switch (filter) {
        case OutlineFilter::kNone: error = WalkToPen(source, builder, master); break;
        case OutlineFilter::kExtremes: error = WalkThrough<CExtremesFilterSink>(source, master, builder); break;
        case OutlineFilter::kQuadratic: error = WalkThrough<CQuadraticFilterSink>(source, master, builder); break;
        case OutlineFilter::kCubic: error = WalkThrough<CCubicFilterSink>(source, master, builder); break;
        }
    } catch (...) {
        result.Clear();
        throw;
    }
    // The builder records failures instead of throwing them, so its code is checked besides the
    // walk's own.
    if (error != OUTLINE_OK || builder.Error() != OUTLINE_OK) {
        result.Clear();
        ThrowGeomError(GEOM_ERR_NO_MEMORY);
    }
}

int32_t RebuildEveryMaster(const COutline& source, OutlineFilter filter, COutline& result)
{
    const int32_t masters = source.MasterCount();
    // Fills every master with master 0's points; each later pass overwrites slot m alone.
    RebuildOutline(source, 0, filter, result);
    for (int32_t m = 1; m < masters; ++m) {
        COutline own;
        RebuildOutline(source, m, filter, own);
        if (own.NodeCount() != result.NodeCount()) {
            result.Clear();
            return 0;
        }
        const OutlineNode* from = own.NodeAt(0);
        OutlineNode* to = result.NodeAt(0);
        for (int32_t i = 0; i < own.NodeCount(); ++i, from = from->Next(masters), to = to->Next(masters)) {
            // Equal counts are not enough: a cubic that is straight in one master becomes a line
            // there but stays a curve in another.
            if (from->header != to->header) {
                result.Clear();
                return 0;
            }
            for (int32_t j = 0; j < from->PointCount(); ++j) to->Point(j, m, masters) = from->Point(j, m, masters);
        }
    }
    return 1;
}

int32_t AddNodesAtExtremes(COutline& outline, int32_t master)
{
    COutline rebuilt(outline.MasterCount());
    if (outline.MasterCount() == 1)
        RebuildOutline(outline, master, OutlineFilter::kExtremes, rebuilt);
    else if (!RebuildEveryMaster(outline, OutlineFilter::kExtremes, rebuilt))
        return -1;
    // Compares counts only: if the rebuild drops one repeated point and a split adds one node, the
    // result is 0 although the nodes differ. They are adopted either way.
    const int32_t changed = rebuilt.NodeCount() != outline.NodeCount() ? 1 : 0;
    outline.AdoptNodes(rebuilt);
    return changed;
}

}  // namespace morvane
