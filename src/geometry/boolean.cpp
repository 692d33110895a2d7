// CContourBooleanEngine: recording, entry operations, edges and the
// intersection sweep (snap rounding on the design-unit grid).

#include "geometry/boolean.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/booleaninternal.h"
#include "model/errors.h"

namespace morvane {

using namespace boolean_detail;

// ---- BoolEdge ----

void BoolEdge::Reverse()
{
    std::swap(start, end);
    std::swap(t0, t1);
    std::swap(startVertex, endVertex);
    const uint8_t first = flags & EDGE_CONTOUR_FIRST, last = flags & EDGE_CONTOUR_LAST;
    flags = static_cast<uint8_t>((flags & ~(EDGE_CONTOUR_FIRST | EDGE_CONTOUR_LAST)) | (first ? EDGE_CONTOUR_LAST : 0) |
                                 (last ? EDGE_CONTOUR_FIRST : 0));
    flags ^= EDGE_REVERSED;
}

// ---- Construction and recording ----

struct CContourBooleanEngine::WorkCache {
    bool full = false;
    std::vector<const BoolSegment*> segments;
    std::vector<BoolEdge> edges, fragments;
    std::vector<IntPoint> hot;
    std::vector<uint64_t> hotKeys;
    std::vector<int32_t> cellStart, pixelStart, pixelItems, columnStart, rowStart, rowItems, order, active, starting, vertexStart;
    std::vector<Bundle> bundles;
    LoopSet kept, dropped;
};

namespace {

// Set once this thread's cache is gone (an engine destroyed later keeps its
// storage to itself).
thread_local bool t_cacheGone = false;

}  // namespace

CContourBooleanEngine::WorkCache* CContourBooleanEngine::ThreadCache()
{
    struct Holder {
        WorkCache cache;
        ~Holder() { t_cacheGone = true; }
    };
    if (t_cacheGone) return nullptr;
    thread_local Holder holder;
    return &holder.cache;
}

void CContourBooleanEngine::SwapWork(WorkCache& c)
{
    segments_.swap(c.segments);
    edges_.swap(c.edges);
    fragments_.swap(c.fragments);
    hot_.swap(c.hot);
    hotKeys_.swap(c.hotKeys);
    cellStart_.swap(c.cellStart);
    pixelStart_.swap(c.pixelStart);
    pixelItems_.swap(c.pixelItems);
    columnStart_.swap(c.columnStart);
    rowStart_.swap(c.rowStart);
    rowItems_.swap(c.rowItems);
    order_.swap(c.order);
    active_.swap(c.active);
    starting_.swap(c.starting);
    vertexStart_.swap(c.vertexStart);
    bundles_.swap(c.bundles);
    keptSet_.edges.swap(c.kept.edges);
    keptSet_.order.swap(c.kept.order);
    keptSet_.loops.swap(c.kept.loops);
    droppedSet_.edges.swap(c.dropped.edges);
    droppedSet_.order.swap(c.dropped.order);
    droppedSet_.loops.swap(c.dropped.loops);
}

CContourBooleanEngine::CContourBooleanEngine()
{
    WorkCache* cache = ThreadCache();
    if (cache && cache->full) {
        SwapWork(*cache);
        cache->full = false;
    }
}

CContourBooleanEngine::~CContourBooleanEngine()
{
    // The cache keeps the larger storage of the engines that end.
    WorkCache* cache = ThreadCache();
    if (!cache || (cache->full && cache->fragments.capacity() >= fragments_.capacity())) return;
    segments_.clear();
    edges_.clear();
    fragments_.clear();
    hot_.clear();
    bundles_.clear();
    keptSet_.Clear();
    droppedSet_.Clear();
    SwapWork(*cache);
    cache->full = true;
}

void CContourBooleanEngine::BeginPath()
{
    ClearResult();
    inputPool_.FreeAllBlocks();
    finished_ = 0;
    openContour_ = 0;
    input_.BeginPath();
    fragments_.clear();
    polygons_.clear();
}

void CContourBooleanEngine::MoveTo(const IntPoint& p)
{
    if (finished_) return;
    // A contour left open is closed before the next one starts.
    if (openContour_) input_.ClosePath();
    input_.MoveTo(p);
    openContour_ = 1;
}

void CContourBooleanEngine::QuadTo(const QuadSegment& q, int endIsNode)
{
    if (!finished_ && openContour_) input_.QuadTo(q, endIsNode);
}

void CContourBooleanEngine::CurveTo(const CubicSegment& c)
{
    if (!finished_ && openContour_) input_.CurveTo(c);
}

void CContourBooleanEngine::LineSegmentTo(const LineSegment& s)
{
    if (!finished_ && openContour_) input_.LineSegmentTo(s);
}

void CContourBooleanEngine::LineTo(const IntPoint& p)
{
    if (!finished_ && openContour_) input_.LineTo(p);
}

void CContourBooleanEngine::ClosePath()
{
    if (finished_ || !openContour_) return;
    input_.ClosePath();
    openContour_ = 0;
}

int CContourBooleanEngine::EndPath()
{
    if (finished_) return 0;
    if (openContour_) {
        input_.ClosePath();
        openContour_ = 0;
    }
    input_.EndPath();
    finished_ = 1;
    return 0;
}

// ---- Entry operations ----

int32_t CContourBooleanEngine::RemoveOverlap(int32_t flags) { return Execute(nullptr, Operation::kRemoveOverlap, flags); }

int32_t CContourBooleanEngine::Union(CContourBooleanEngine& other, int32_t flags)
{
    return Execute(&other, Operation::kUnion, flags);
}

int32_t CContourBooleanEngine::Subtract(CContourBooleanEngine& other, int32_t flags)
{
    return Execute(&other, Operation::kSubtract, flags);
}

int32_t CContourBooleanEngine::Execute(CContourBooleanEngine* other, Operation op, int32_t flags)
{
    if (other == this) other = nullptr;
    try {
        Run(other, op, flags);
        return 0;
    } catch (const GeomError& e) {
        ClearResult();
        return e.Code();
    } catch (const std::bad_alloc&) {
        ClearResult();
        return GEOM_ERR_NO_MEMORY;
    }
}

void CContourBooleanEngine::ClearResult()
{
    droppedPending_ = false;
    heldPools_[0].FreeAllBlocks();
    heldPools_[1].FreeAllBlocks();
    resultPool_.FreeAllBlocks();
    kept_.BeginPath();
    dropped_.BeginPath();
    keptSet_.Clear();
    droppedSet_.Clear();
}

void CContourBooleanEngine::ReleaseRecording(BlockPool& held)
{
    input_.BeginPath();
    held = std::move(inputPool_);
    segments_.clear();
    edges_.clear();
}

void CContourBooleanEngine::Run(CContourBooleanEngine* other, Operation op, int32_t flags)
{
    ClearResult();
    polygons_.clear();
    segments_.clear();
    edges_.clear();
    BuildEdges(input_, 0);
    if (other) BuildEdges(other->input_, 1);
    Sweep();
    ComputeWindings();
    Classify(op, flags, false);
    BuildLoops(keptSet_, true);
    if (op == Operation::kRemoveOverlap && !(flags & OVERLAP_FIX_ORIENTATION)) RestoreDirections(keptSet_, (flags & OVERLAP_EVEN_ODD) != 0);
    if (keepPolygons_) {
        for (const BoolContour& loop : keptSet_.loops) {
            std::vector<IntPoint> polygon;
            for (int32_t k = 0; k < loop.edgeCount; ++k)
                polygon.push_back(keptSet_.edges[keptSet_.order[loop.firstEdge + k]].start);
            polygons_.push_back(std::move(polygon));
        }
    }
    kept_.BeginPath();
    EmitSimpleLoops(keptSet_, kept_);
    kept_.EndPath();
    keptSet_.Clear();
    // The recordings are consumed; their segments stay for the dropped
    // shape.
    ReleaseRecording(heldPools_[0]);
    if (other) other->ReleaseRecording(heldPools_[1]);
    droppedPending_ = true;
    droppedOp_ = op;
    droppedFlags_ = flags;
}

const CBooleanShape& CContourBooleanEngine::Dropped()
{
    if (droppedPending_) BuildDropped();
    return dropped_;
}

void CContourBooleanEngine::BuildDropped()
{
    droppedPending_ = false;
    try {
        Classify(droppedOp_, droppedFlags_, true);
        BuildLoops(droppedSet_, false);
        dropped_.BeginPath();
        EmitLoops(droppedSet_, dropped_);
        dropped_.EndPath();
    } catch (const GeomError&) {
        dropped_.BeginPath();
    } catch (const std::bad_alloc&) {
        dropped_.BeginPath();
    }
    droppedSet_.Clear();
    heldPools_[0].FreeAllBlocks();
    heldPools_[1].FreeAllBlocks();
}

// ---- Edges ----

namespace {

// The cubic a curve segment is flattened from (doubled coordinates); a
// quadratic is raised to one.
CubicSegment FlattenedCubic(const BoolSegment& s)
{
    if (s.kind != BoolSegment::kQuad) return s.Cubic();
    const QuadSegment q = s.Quad();
    const IntPoint twice = q.p1 + q.p1;
    const IntPoint a = q.p0 + twice, b = q.p2 + twice;
    return CubicSegment(q.p0, IntPoint(a.x / 3, a.y / 3), IntPoint(b.x / 3, b.y / 3), q.p2);
}

// The parameter of the curve point nearest to a grid point, by Newton steps
// from an estimate, kept within lo .. hi.
double NearestParameter(const CubicSegment& c, IntPoint grid, double t, double lo, double hi)
{
    const RealPoint p = RealPoint(DoubledPoint(grid));
    const RealPoint p0(c.p0), p1(c.p1), p2(c.p2), p3(c.p3);
    for (int k = 0; k < 4; ++k) {
        const double mt = 1.0 - t;
        const RealPoint at = c.PointAt(t);
        const RealPoint d1 = ((p1 - p0) * (mt * mt) + (p2 - p1) * (2.0 * mt * t) + (p3 - p2) * (t * t)) * 3.0;
        const RealPoint d2 = ((p2 - p1 * 2.0 + p0) * mt + (p3 - p2 * 2.0 + p1) * t) * 6.0;
        const double f = Dot(at - p, d1), df = Dot(d1, d1) + Dot(at - p, d2);
        if (!(df > 0.0)) break;
        const double next = std::clamp(t - f / df, lo, hi);
        if (next == t) break;
        t = next;
    }
    return t;
}

}  // namespace

void CContourBooleanEngine::BuildEdges(const CBooleanShape& shape, uint8_t operand)
{
    for (const BoolShapeContour* c = shape.Contours(); c; c = c->next) {
        for (const BoolSegment* s = c->first; s; s = s->next) {
            uint8_t contourFlags = 0;
            if (s == c->first) contourFlags |= EDGE_CONTOUR_FIRST;
            if (!s->next) contourFlags |= EDGE_CONTOUR_LAST;
            AddSegmentEdges(*s, contourFlags, operand);
        }
    }
}

void CContourBooleanEngine::AddSegmentEdges(const BoolSegment& s, uint8_t contourFlags, uint8_t operand)
{
    const int32_t index = static_cast<int32_t>(segments_.size());
    segments_.push_back(&s);
    BoolEdge e;
    e.segment = &s;
    e.segmentIndex = index;
    e.operand = operand;

    if (s.kind == BoolSegment::kLine) {
        if (IsOutOfRange(s.p[0]) || IsOutOfRange(s.p[1])) ThrowGeomError(GEOM_ERR_COORD_RANGE);
        e.start = GridPoint(s.p[0]);
        e.end = GridPoint(s.p[1]);
        if (e.start == e.end) return;
        e.flags = contourFlags;
        edges_.push_back(e);
        return;
    }

    // A quadratic is raised to a cubic (divided with truncation toward zero).
    if (s.kind == BoolSegment::kQuad ? s.Quad().IsOutOfRange() : s.Cubic().IsOutOfRange())
        ThrowGeomError(GEOM_ERR_COORD_RANGE);
    const CubicSegment c = FlattenedCubic(s);
    const uint8_t piece = s.kind == BoolSegment::kQuad ? EDGE_QUAD_PIECE : EDGE_CUBIC_PIECE;

    FlatPoint points[kMaxCubicSteps];
    const int n = c.FlattenWithParams(points, kMaxCubicSteps);
    if (n < 1) return;
    const double last = points[n - 1].step;
    IntPoint from = GridPoint(c.p0);
    double t0 = 0.0;
    uint8_t first = contourFlags & EDGE_CONTOUR_FIRST;
    const size_t before = edges_.size();
    for (int i = 0; i < n; ++i) {
        const IntPoint to = GridPoint(IntPoint(points[i].x, points[i].y));
        const double t1 = i == n - 1 ? 1.0 : points[i].step / last;
        if (to == from) continue;  // flattened points in one grid cell
        e.start = from;
        e.end = to;
        e.t0 = t0;
        e.t1 = t1;
        e.flags = static_cast<uint8_t>(piece | first);
        first = 0;
        edges_.push_back(e);
        from = to;
        t0 = t1;
    }
    if (edges_.size() > before) {
        // The last point is the end point, so the last edge reaches t = 1.
        edges_.back().t1 = 1.0;
        edges_.back().flags |= contourFlags & EDGE_CONTOUR_LAST;
    }
}

// ---- The intersection sweep ----
//
// Snap rounding: hot pixels are the grid points of every edge end and the
// rounded point of every proper crossing; the pixel of grid point c holds
// the points c - 1/2 (exclusive) .. c + 1/2 (inclusive) in each axis, as
// ceil(v - 0.5) rounds them. Every edge that passes through a hot pixel is
// routed through its grid point. Afterwards any two edges are disjoint,
// meet at common end points, or are the same piece.
//
// The crossings are found through a uniform grid of cells over the edges'
// box, an edge listed in every cell its closed length touches. The pixels an
// edge passes lie within its box: for a box narrow in one direction they are
// looked up by column or row; for a larger one through the grid, where a
// pixel is listed in every cell its closed square touches.

namespace {

struct CellGrid {
    int64_t x0 = 0, y0 = 0, size = 1;
    int32_t cols = 1, rows = 1;

    // Coordinates lie within +-8192 and the grid starts below them, so
    // that the divisions below are of small non-negative numbers (32-bit
    // divisions: far quicker than 64-bit ones).
    static int32_t Index(int64_t offset, int64_t size, int32_t count)
    {
        if (offset <= 0) return 0;
        return std::min(static_cast<int32_t>(static_cast<uint32_t>(offset) / static_cast<uint32_t>(size)), count - 1);
    }
    int32_t Col(int64_t x) const { return Index(x - x0, size, cols); }
    int32_t Row(int64_t y) const { return Index(y - y0, size, rows); }
    // The row of floor(num / den), den > 0 (num / den lies within the grid).
    int32_t RowOf(int64_t num, int64_t den) const
    {
        const int64_t offset = num - y0 * den;
        if (offset <= 0) return 0;
        return Index(static_cast<uint32_t>(offset) / static_cast<uint32_t>(den), size, rows);
    }

    // Calls f(cell) for every cell the closed segment a-b touches (and
    // perhaps a few more).
    template <typename F>
    void ForEachCell(IntPoint a, IntPoint b, F&& f) const
    {
        if (a.x > b.x) std::swap(a, b);
        const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
        const int32_t c0 = Col(a.x), c1 = Col(b.x);
        if (c0 == c1 || dx == 0) {
            const int32_t r0 = Row(std::min(a.y, b.y)), r1 = Row(std::max(a.y, b.y));
            for (int32_t c = c0; c <= c1; ++c)
                for (int32_t r = r0; r <= r1; ++r) f(r * cols + c);
            return;
        }
        for (int32_t c = c0; c <= c1; ++c) {
            const int64_t left = std::max<int64_t>(a.x, x0 + c * size);
            const int64_t right = std::min<int64_t>(b.x, x0 + (c + 1) * size);
            // y at left and right as numerators over dx.
            int64_t nl = int64_t{a.y} * dx + (left - a.x) * dy, nr = int64_t{a.y} * dx + (right - a.x) * dy;
            if (nl > nr) std::swap(nl, nr);
            const int32_t r0 = RowOf(nl, dx), r1 = RowOf(nr + dx - 1, dx);
            for (int32_t r = r0; r <= r1; ++r) f(r * cols + c);
        }
    }

    // The cells the closed square of pixel p (p - 1/2 .. p + 1/2) touches.
    template <typename F>
    void ForEachPixelCell(IntPoint p, F&& f) const
    {
        const int32_t c0 = Index(2 * (p.x - x0) - 1, 2 * size, cols), c1 = Index(2 * (p.x - x0) + 1, 2 * size, cols);
        const int32_t r0 = Index(2 * (p.y - y0) - 1, 2 * size, rows), r1 = Index(2 * (p.y - y0) + 1, 2 * size, rows);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) f(r * cols + c);
    }
};

// Items listed per cell, in cell order (a counting sort of (cell, index)
// pairs, listing itemOf(index)); within a cell, in the reverse of the order
// they were given in.
template <typename Item, typename ItemOf, typename ForEachPair>
void BuildCellLists(int32_t cells, std::vector<int32_t>& start, std::vector<Item>& items, std::vector<int64_t>& scratch,
                    ItemOf&& itemOf, ForEachPair&& forEachPair)
{
    scratch.clear();
    start.assign(static_cast<size_t>(cells) + 1, 0);
    int32_t* const count = start.data();
    forEachPair([&](int32_t cell, int32_t item) {
        ++count[cell];
        scratch.push_back((int64_t{cell} << 32) | static_cast<uint32_t>(item));
    });
    // start[c] becomes the end of cell c's list; filling moves it back to
    // the list's start.
    for (int32_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    items.resize(scratch.size());
    for (int64_t p : scratch) items[--start[static_cast<size_t>(p >> 32)]] = itemOf(static_cast<int32_t>(p & 0xFFFFFFFF));
}

// A bound of the parameter interval of a segment inside a pixel: num / den
// (den > 0), strict or not.
struct Bound {
    int64_t num = 0, den = 1;
    bool strict = false;
};

// a < b as values; at equal values a non-strict lower bound comes first.
bool LowerBefore(const Bound& a, const Bound& b)
{
    const int64_t l = a.num * b.den, r = b.num * a.den;
    if (l != r) return l < r;
    return !a.strict && b.strict;
}

// Whether the segment a-b passes through the pixel of c; entry receives the
// parameter at which it enters. Computed in doubled coordinates, where the
// pixel bounds are the odd values 2c - 1 (exclusive) and 2c + 1 (inclusive).
bool PassesPixel(IntPoint a, IntPoint b, IntPoint c, Bound& entry)
{
    Bound lo{0, 1, false}, hi{1, 1, false};
    auto raiseLower = [&](int64_t num, int64_t den, bool strict) {
        const int64_t l = num * lo.den, r = lo.num * den;
        if (l > r || (l == r && strict)) lo = Bound{num, den, strict};
    };
    auto lowerUpper = [&](int64_t num, int64_t den, bool strict) {
        const int64_t l = num * hi.den, r = hi.num * den;
        if (l < r || (l == r && strict)) hi = Bound{num, den, strict};
    };
    const int64_t A[2] = {2 * int64_t{a.x}, 2 * int64_t{a.y}};
    const int64_t D[2] = {2 * (int64_t{b.x} - a.x), 2 * (int64_t{b.y} - a.y)};
    const int64_t C[2] = {2 * int64_t{c.x}, 2 * int64_t{c.y}};
    for (int k = 0; k < 2; ++k) {
        const int64_t low = C[k] - 1, high = C[k] + 1;  // low < X(t) <= high
        if (D[k] == 0) {
            if (!(low < A[k] && A[k] <= high)) return false;
        } else if (D[k] > 0) {
            raiseLower(low - A[k], D[k], true);
            lowerUpper(high - A[k], D[k], false);
        } else {
            lowerUpper(A[k] - low, -D[k], true);
            raiseLower(A[k] - high, -D[k], false);
        }
    }
    const int64_t l = lo.num * hi.den, r = hi.num * lo.den;
    if (l > r || (l == r && (lo.strict || hi.strict))) return false;
    entry = lo;
    return true;
}

// Grid points as 32-bit keys in the order of Key: coordinates lie within
// +-8192, offset into 16 bits each.
constexpr uint64_t PackedKey(IntPoint p)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x + 0x8000)) << 16) | static_cast<uint32_t>(p.y + 0x8000);
}
constexpr IntPoint UnpackedKey(uint32_t key)
{
    return IntPoint(static_cast<int32_t>(key >> 16) - 0x8000, static_cast<int32_t>(key & 0xFFFF) - 0x8000);
}
// The same, by y then x.
constexpr uint32_t RowKey(IntPoint p)
{
    return (static_cast<uint32_t>(p.y + 0x8000) << 16) | static_cast<uint32_t>(p.x + 0x8000);
}
constexpr uint32_t kNoEdge = 0xFFFFFFFF;
// Edges whose box is at most this many units across in x or in y look up
// the pixels they pass by column or row; so do longer ones where they are
// few (their rows or columns together fewer than kLineScanShare per pixel,
// too few to pay for the pixels' cell lists).
constexpr int32_t kLineScanLimit = 32;
constexpr int64_t kLineScanShare = 32;

// A cell with at most this many edges tests all their pairs (cheaper than
// sorting them first).
constexpr int32_t kCellPairsAll = 8;

struct EdgeBox {
    int32_t xMin, yMin, xMax, yMax;
};

struct Hit {
    Bound entry;
    int32_t pixel;
};

// An edge listed in a grid cell, with its box.
struct CellEdge {
    EdgeBox box;
    int32_t edge;
};

// Scratch storage kept per thread for its capacity (an engine runs once per
// glyph).
struct SweepWork {
    std::vector<EdgeBox> boxes;
    std::vector<int64_t> scratch;
    std::vector<CellEdge> cellEdges;
    std::vector<uint64_t> byColumnKeys;
    std::vector<uint32_t> columnKeys;
    std::vector<int32_t> rowPlace;  // where each pixel is in rowItems_
    std::vector<uint32_t> rowKeys;  // rowItems_' pixels' RowKey, between guards
    std::vector<Hit> hits;
};

SweepWork& ThreadSweepWork()
{
    thread_local SweepWork work;
    return work;
}

}  // namespace

// The sweep over the engine's edges: a grid of cells over them, the hot
// pixels (ends and crossings), and every edge split at the hot pixels it
// passes.
class CContourBooleanEngine::EdgeSweep {
public:
    explicit EdgeSweep(CContourBooleanEngine& engine)
        : edges_(engine.edges_), fragments_(engine.fragments_), hot_(engine.hot_), keys_(engine.hotKeys_),
          columnStart_(engine.columnStart_), cellStart_(engine.cellStart_), rowStart_(engine.rowStart_),
          rowItems_(engine.rowItems_), pixelStart_(engine.pixelStart_), pixelItems_(engine.pixelItems_),
          work_(ThreadSweepWork()), boxes_(work_.boxes), scratch_(work_.scratch), cellEdges_(work_.cellEdges),
          hits_(work_.hits), n_(static_cast<int32_t>(engine.edges_.size()))
    {
    }

    void Run();

private:
    void MeasureEdges();
    void BuildGrid();
    template <typename Emit>
    void ForEachEdgeCell(Emit&& emit) const;
    uint32_t ColumnOf(uint64_t key) const { return static_cast<uint32_t>(key >> 48) - firstColumn_; }
    void AddKey(uint64_t key)
    {
        keys_.push_back(key);
        if (byColumn_) ++columnStart_[ColumnOf(key)];
    }
    void AddKeys();
    void AddCellCrossings(int32_t cell);
    void SortKeys();
    void NumberPixels();
    void BuildRows();
    void TestPixel(const BoolEdge& e, IntPoint p, int32_t k);
    template <typename PixelAt>
    void ScanLines(const BoolEdge& e, const uint32_t* lineKeys, const int32_t* lineStart, int32_t base,
                   PixelAt pixelAt, IntPoint a, int32_t aPlace, IntPoint b, int32_t bPlace, int32_t alongMin,
                   int32_t alongMax);
    void FindHits(int32_t i);
    void SplitEdge(const BoolEdge& e);

    std::vector<BoolEdge>& edges_;
    std::vector<BoolEdge>& fragments_;
    std::vector<IntPoint>& hot_;
    std::vector<uint64_t>& keys_;
    std::vector<int32_t>& columnStart_;
    std::vector<int32_t>& cellStart_;
    std::vector<int32_t>& rowStart_;
    std::vector<int32_t>& rowItems_;
    std::vector<int32_t>& pixelStart_;
    std::vector<int32_t>& pixelItems_;
    SweepWork& work_;
    std::vector<EdgeBox>& boxes_;
    std::vector<int64_t>& scratch_;
    std::vector<CellEdge>& cellEdges_;
    std::vector<Hit>& hits_;

    const int32_t n_;
    int32_t xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
    int64_t length_ = 0, longLines_ = 0;
    CellGrid grid_;
    int32_t cells_ = 0;
    int32_t columns_ = 0, rows_ = 0;
    bool byColumn_ = false;
    uint32_t firstColumn_ = 0;
    int32_t keyCount_ = 0;
    uint64_t* sorted_ = nullptr;
    uint32_t* columnKey_ = nullptr;  // by hot_ index, between guards
    int32_t hotCount_ = 0;
    int32_t lineLimit_ = -1;
    uint32_t* rowKey_ = nullptr;
    bool pixelCells_ = false;  // the pixels' cell lists are built
};

void CContourBooleanEngine::EdgeSweep::MeasureEdges()
{
    boxes_.resize(static_cast<size_t>(n_));
    xMin_ = edges_[0].start.x;
    xMax_ = xMin_;
    yMin_ = edges_[0].start.y;
    yMax_ = yMin_;
    for (int32_t i = 0; i < n_; ++i) {
        const BoolEdge& e = edges_[i];
        const bool right = e.start.x <= e.end.x, up = e.start.y <= e.end.y;
        EdgeBox& b = boxes_[i];
        b = EdgeBox{right ? e.start.x : e.end.x, up ? e.start.y : e.end.y, right ? e.end.x : e.start.x,
                    up ? e.end.y : e.start.y};
        xMin_ = std::min(xMin_, b.xMin);
        xMax_ = std::max(xMax_, b.xMax);
        yMin_ = std::min(yMin_, b.yMin);
        yMax_ = std::max(yMax_, b.yMax);
        length_ += std::max(b.xMax - b.xMin, b.yMax - b.yMin);
        if (std::min(b.xMax - b.xMin, b.yMax - b.yMin) > kLineScanLimit) longLines_ += std::min(b.xMax - b.xMin, b.yMax - b.yMin);
    }
}

// Cells about four times as long as an average edge, but not many more cells
// than edges, nor far fewer.
void CContourBooleanEngine::EdgeSweep::BuildGrid()
{
    grid_.x0 = xMin_ - 1;
    grid_.y0 = yMin_ - 1;
    const int64_t width = int64_t{xMax_} - grid_.x0 + 2, height = int64_t{yMax_} - grid_.y0 + 2;
    const double spread = std::sqrt(static_cast<double>(width) * static_cast<double>(height) / (2.0 * n_ + 16.0));
    const int64_t size = std::max<int64_t>({2, std::min<int64_t>(4 * length_ / n_, 2 * static_cast<int64_t>(spread)),
                                            static_cast<int64_t>(spread) + 1});
    grid_.size = size;
    grid_.cols = static_cast<int32_t>(width / size + 1);
    grid_.rows = static_cast<int32_t>(height / size + 1);
    cells_ = grid_.cols * grid_.rows;
}

// Every (cell, edge) pair. Most edges lie in the cell of both their ends; an
// edge's start mostly is the previous edge's end, whose cell is known. The
// cell of a point along an edge lies between its ends' cells in each
// direction, so where those span at most 4 cells, they are listed without
// the cell walk. (Edge ends lie within the grid: no clamps.)
template <typename Emit>
void CContourBooleanEngine::EdgeSweep::ForEachEdgeCell(Emit&& emit) const
{
    const int32_t x0 = static_cast<int32_t>(grid_.x0), y0 = static_cast<int32_t>(grid_.y0);
    const uint32_t cellSize = static_cast<uint32_t>(grid_.size);
    auto colOf = [&](int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x - x0) / cellSize); };
    auto rowOf = [&](int32_t y) { return static_cast<int32_t>(static_cast<uint32_t>(y - y0) / cellSize); };
    IntPoint last = edges_[0].start;
    int32_t lastCol = colOf(last.x), lastRow = rowOf(last.y);
    for (int32_t i = 0; i < n_; ++i) {
        const IntPoint a = edges_[i].start, b = edges_[i].end;
        const int32_t ca = a == last ? lastCol : colOf(a.x), ra = a == last ? lastRow : rowOf(a.y);
        last = b;
        lastCol = colOf(b.x);
        lastRow = rowOf(b.y);
        if (ca == lastCol && ra == lastRow) {
            emit(ra * grid_.cols + ca, i);
            continue;
        }
        const int32_t c0 = std::min(ca, lastCol), c1 = std::max(ca, lastCol);
        const int32_t r0 = std::min(ra, lastRow), r1 = std::max(ra, lastRow);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) <= 4) {
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c) emit(r * grid_.cols + c, i);
        } else {
            grid_.ForEachCell(a, b, [&](int32_t cell) { emit(cell, i); });
        }
    }
}

// The crossings of the cell's edges whose exact point lies in the cell.
void CContourBooleanEngine::EdgeSweep::AddCellCrossings(int32_t cell)
{
    CellEdge* const local = cellEdges_.data() + cellStart_[cell];
    const int32_t m = cellStart_[cell + 1] - cellStart_[cell];
    if (m < 2) return;
    const int64_t cellCol = cell % grid_.cols, cellRow = cell / grid_.cols;
    // Every pair of the cell's edges whose boxes meet. Where the edges are
    // many, they are sorted by their left end, and a pair is tested only
    // while the second starts before the first ends.
    const bool byLeft = m > kCellPairsAll;
    if (byLeft)
        std::sort(local, local + m, [](const CellEdge& p, const CellEdge& q) { return p.box.xMin < q.box.xMin; });
    for (int32_t i = 0; i < m; ++i) {
        const BoolEdge& a = edges_[local[i].edge];
        const EdgeBox& ba = local[i].box;
        const int64_t dax = int64_t{a.end.x} - a.start.x, day = int64_t{a.end.y} - a.start.y;
        // Orient(a.start, a.end, p).
        auto side = [&](IntPoint p) { return dax * (int64_t{p.y} - a.start.y) - day * (int64_t{p.x} - a.start.x); };
        for (int32_t j = i + 1; j < m; ++j) {
            const EdgeBox& bb = local[j].box;
            if (bb.xMin > ba.xMax) {
                if (byLeft) break;
                continue;
            }
            if (bb.xMax < ba.xMin || bb.yMin > ba.yMax || bb.yMax < ba.yMin) continue;
            // (Edges of a contour that meet end to start fail the first or
            // second test.)
            const BoolEdge& b = edges_[local[j].edge];
            const int64_t o1 = side(b.start);
            if (o1 == 0) continue;
            const int64_t o2 = side(b.end);
            if (o2 == 0 || (o1 > 0) == (o2 > 0)) continue;
            const int64_t o3 = Orient(b.start, b.end, a.start), o4 = Orient(b.start, b.end, a.end);
            if (o3 == 0 || o4 == 0 || (o3 > 0) == (o4 > 0)) continue;
            // A proper crossing: X = a.start + t (a.end - a.start),
            // t = num / den.
            const int64_t dbx = int64_t{b.end.x} - b.start.x, dby = int64_t{b.end.y} - b.start.y;
            int64_t den = Cross(dax, day, dbx, dby);
            int64_t num = Cross(int64_t{b.start.x} - a.start.x, int64_t{b.start.y} - a.start.y, dbx, dby);
            if (den < 0) {
                den = -den;
                num = -num;
            }
            const int64_t nx = int64_t{a.start.x} * den + num * dax, ny = int64_t{a.start.y} * den + num * day;
            if (FloorDiv(nx - grid_.x0 * den, grid_.size * den) != cellCol ||
                FloorDiv(ny - grid_.y0 * den, grid_.size * den) != cellRow)
                continue;
            // ceil(v - 1/2) of v = nx / den.
            const IntPoint pixel(static_cast<int32_t>(CeilDiv(2 * nx - den, 2 * den)),
                                 static_cast<int32_t>(CeilDiv(2 * ny - den, 2 * den)));
            AddKey(PackedKey(pixel) << 32 | kNoEdge);
        }
    }
}

// Hot pixels: the end points, then the crossings, each crossing found in the
// one cell that holds its exact point. They are kept as packed keys that also
// carry the edge whose start a pixel is.
void CContourBooleanEngine::EdgeSweep::AddKeys()
{
    keys_.clear();
    keys_.reserve(static_cast<size_t>(n_) + 16);
    // Where the columns are not far more than the edges, the keys are sorted
    // by their column first (every pixel lies within the edges' box); that
    // also gives the pixels' column index (columnStart_).
    columns_ = xMax_ - xMin_ + 1;
    rows_ = yMax_ - yMin_ + 1;
    byColumn_ = int64_t{columns_} <= 64 * int64_t{n_};
    firstColumn_ = static_cast<uint32_t>(PackedKey(IntPoint(xMin_, 0)) >> 16);
    if (byColumn_) columnStart_.assign(static_cast<size_t>(columns_) + 1, 0);
    for (int32_t i = 0; i < n_; ++i) AddKey(PackedKey(edges_[i].start) << 32 | static_cast<uint32_t>(i));
    for (int32_t cell = 0; cell < cells_; ++cell) AddCellCrossings(cell);
}

// The pixels in key order.
void CContourBooleanEngine::EdgeSweep::SortKeys()
{
    keyCount_ = static_cast<int32_t>(keys_.size());
    sorted_ = keys_.data();
    if (!byColumn_) {
        std::sort(keys_.begin(), keys_.end());
        return;
    }
    // A counting sort on the column (columnStart_[c] counts the keys of
    // column c, then becomes the end of the column's keys; filling from the
    // last key moves it back to the start), then an insertion sort, which
    // moves each key within its column only. Columns are short; should the
    // moves grow many, a plain sort finishes the work.
    for (int32_t c = 0; c < columns_; ++c) columnStart_[c + 1] += columnStart_[c];
    std::vector<uint64_t>& byColumnKeys = work_.byColumnKeys;
    byColumnKeys.resize(keys_.size());
    uint64_t* const out = byColumnKeys.data();
    for (int32_t k = keyCount_ - 1; k >= 0; --k) out[--columnStart_[ColumnOf(keys_[k])]] = keys_[k];
    int64_t moves = 0;
    for (int32_t k = 1; k < keyCount_; ++k) {
        const uint64_t key = out[k];
        if (out[k - 1] <= key) continue;
        int32_t q = k;
        do {
            out[q] = out[q - 1];
            --q;
        } while (q > 0 && out[q - 1] > key);
        out[q] = key;
        moves += k - q;
        if (moves > 16 * int64_t{keyCount_}) {
            std::sort(out, out + keyCount_);
            break;
        }
    }
    sorted_ = out;
}

// Every edge's start vertex, and its end vertex: the start of the next edge,
// or found in the pixels.
void CContourBooleanEngine::EdgeSweep::NumberPixels()
{
    // Room for every key's pixel; cut to the pixels' count below.
    hot_.resize(keys_.size());
    // The pixels' keys too, between two guards that no range of keys holds.
    std::vector<uint32_t>& columnKeys = work_.columnKeys;
    columnKeys.resize(keys_.size() + 2);
    columnKey_ = columnKeys.data() + 1;
    columnKey_[-1] = 0;
    // Each sorted key is replaced by its pixel's index.
    hotCount_ = 0;
    uint32_t previous = 0;  // no pixel's key
    for (int32_t k = 0; k < keyCount_; ++k) {
        const uint32_t key = static_cast<uint32_t>(sorted_[k] >> 32), item = static_cast<uint32_t>(sorted_[k]);
        if (key != previous) {
            columnKey_[hotCount_] = key;
            hot_[hotCount_++] = UnpackedKey(key);
            previous = key;
        }
        if (item != kNoEdge) edges_[item].startVertex = hotCount_ - 1;
        sorted_[k] = static_cast<uint64_t>(hotCount_ - 1);
    }
    columnKey_[hotCount_] = 0xFFFFFFFF;
    hot_.resize(static_cast<size_t>(hotCount_));
    if (byColumn_ && hotCount_ < keyCount_) {
        // columnStart_ gives the first key of each column (the key of a new
        // pixel); where keys share a pixel, it turns into the pixel's index.
        for (int32_t c = 0; c <= columns_; ++c)
            columnStart_[c] = columnStart_[c] < keyCount_ ? static_cast<int32_t>(sorted_[columnStart_[c]]) : hotCount_;
    }
    for (int32_t i = 0; i < n_; ++i) {
        BoolEdge& e = edges_[i];
        if (i + 1 < n_ && edges_[i + 1].start == e.end) {
            e.endVertex = edges_[i + 1].startVertex;
        } else {
            const auto at = std::lower_bound(hot_.begin(), hot_.end(), e.end,
                                             [](IntPoint p, IntPoint q) { return Key(p) < Key(q); });
            e.endVertex = static_cast<int32_t>(at - hot_.begin());
        }
    }
}

// The hot pixels by column (hot_ is in key order: by x, then y) and by row
// (by y, then x), so that the pixels within an edge's box are looked up along
// its shorter side; unless the box is far larger than the pixels are many.
// Edges too long for that use the pixels' cell lists instead, built when the
// first needs them.
void CContourBooleanEngine::EdgeSweep::BuildRows()
{
    const bool lineScan = byColumn_ && int64_t{columns_} + rows_ <= 64 * int64_t{hotCount_};
    lineLimit_ = !lineScan                                  ? -1
                 : longLines_ > kLineScanShare * hotCount_ ? kLineScanLimit
                                                           : std::max(columns_, rows_);
    rowKey_ = nullptr;
    if (!lineScan) return;
    std::vector<int32_t>& rowPlace = work_.rowPlace;
    std::vector<uint32_t>& rowKeys = work_.rowKeys;
    rowStart_.assign(static_cast<size_t>(rows_) + 1, 0);
    for (const IntPoint& p : hot_) ++rowStart_[p.y - yMin_];
    // rowStart_[r] becomes the end of row r; filling (from the last pixel)
    // moves it back to the row's start.
    for (int32_t r = 0; r < rows_; ++r) rowStart_[r + 1] += rowStart_[r];
    rowItems_.resize(static_cast<size_t>(hotCount_));
    rowPlace.resize(static_cast<size_t>(hotCount_));
    rowKeys.resize(static_cast<size_t>(hotCount_) + 2);
    rowKey_ = rowKeys.data() + 1;
    rowKey_[-1] = 0;
    rowKey_[hotCount_] = 0xFFFFFFFF;
    for (int32_t k = hotCount_ - 1; k >= 0; --k) {
        const int32_t j = --rowStart_[hot_[k].y - yMin_];
        rowItems_[j] = k;
        rowPlace[k] = j;
        rowKey_[j] = RowKey(hot_[k]);
    }
}

// A pixel other than the edge's ends.
inline void CContourBooleanEngine::EdgeSweep::TestPixel(const BoolEdge& e, IntPoint p, int32_t k)
{
    // Farther than half a pixel's diagonal from the line: missed.
    const int64_t o = Orient(e.start, e.end, p);
    const int64_t ex = int64_t{e.end.x} - e.start.x, ey = int64_t{e.end.y} - e.start.y;
    if (2 * o * o > ex * ex + ey * ey) return;
    Bound entry;
    if (PassesPixel(e.start, e.end, p, entry)) hits_.push_back(Hit{entry, k});
}

// The pixels of the box's lines, its columns or its rows, given as (line,
// along it): lineKeys are the pixels' keys in line order, (line, along)
// packed, between guards; lineStart the first place of each line (from line
// base); pixelAt the pixel at a place; a and b the edge's ends at their
// places. In the line of an end the pixels lie next to the end's own pixel,
// on the side of the other end; the lines between are scanned in key order,
// jumping to the next line past the box.
template <typename PixelAt>
void CContourBooleanEngine::EdgeSweep::ScanLines(const BoolEdge& e, const uint32_t* lineKeys, const int32_t* lineStart,
                                                 int32_t base, PixelAt pixelAt, IntPoint a, int32_t aPlace, IntPoint b,
                                                 int32_t bPlace, int32_t alongMin, int32_t alongMax)
{
    const IntPoint* const hot = hot_.data();
    auto visit = [&](int32_t place) {
        const int32_t k = pixelAt(place);
        TestPixel(e, hot[k], k);
    };
    if (a.x == b.x) {
        for (int32_t j = std::min(aPlace, bPlace) + 1; j < std::max(aPlace, bPlace); ++j) visit(j);
        return;
    }
    // a: the end lower along its line (the ends differ both ways).
    if (b.y < a.y) {
        std::swap(a, b);
        std::swap(aPlace, bPlace);
    }
    const uint32_t top = static_cast<uint32_t>(PackedKey(IntPoint(a.x, alongMax)));
    for (int32_t j = aPlace + 1; lineKeys[j] <= top; ++j) visit(j);
    const uint32_t bottom = static_cast<uint32_t>(PackedKey(IntPoint(b.x, alongMin)));
    for (int32_t j = bPlace - 1; lineKeys[j] >= bottom; --j) visit(j);
    int32_t j = lineStart[std::min(a.x, b.x) + 1 - base];
    const int32_t last = lineStart[std::max(a.x, b.x) - base];
    const uint32_t low = static_cast<uint32_t>(alongMin + 0x8000), high = static_cast<uint32_t>(alongMax + 0x8000);
    while (j < last) {
        const uint32_t along = lineKeys[j] & 0xFFFF;
        if (along < low) {
            ++j;
            continue;
        }
        if (along > high) {
            j = lineStart[static_cast<int32_t>(lineKeys[j] >> 16) - 0x8000 - base + 1];
            continue;
        }
        visit(j);
        ++j;
    }
}

// The hot pixels edge i passes, into hits_.
void CContourBooleanEngine::EdgeSweep::FindHits(int32_t i)
{
    const BoolEdge& e = edges_[i];
    const EdgeBox& box = boxes_[i];
    hits_.clear();
    const int32_t across = box.xMax - box.xMin, up = box.yMax - box.yMin;
    if (std::min(across, up) > lineLimit_) {
        if (!pixelCells_) {
            BuildCellLists(cells_, pixelStart_, pixelItems_, scratch_, [](int32_t k) { return k; }, [&](auto&& emit) {
                for (int32_t k = 0; k < hotCount_; ++k) grid_.ForEachPixelCell(hot_[k], [&](int32_t cell) { emit(cell, k); });
            });
            pixelCells_ = true;
        }
        grid_.ForEachCell(e.start, e.end, [&](int32_t cell) {
            // A cell lists its pixels in descending key order (they are
            // given in ascending order).
            for (int32_t k = pixelStart_[cell]; k < pixelStart_[cell + 1]; ++k) {
                const IntPoint p = hot_[pixelItems_[k]];
                if (p.x < box.xMin) break;
                if (p.x > box.xMax || p.y < box.yMin || p.y > box.yMax || p == e.start || p == e.end) continue;
                TestPixel(e, p, pixelItems_[k]);
            }
        });
    } else if (across <= up) {
        ScanLines(e, columnKey_, columnStart_.data(), xMin_, [](int32_t j) { return j; }, e.start, e.startVertex,
                  e.end, e.endVertex, box.yMin, box.yMax);
    } else {
        // Rows, as columns the other way round (rowItems_ is by y, then x).
        auto turned = [](IntPoint p) { return IntPoint(p.y, p.x); };
        const int32_t* const rowItems = rowItems_.data();
        const std::vector<int32_t>& rowPlace = work_.rowPlace;
        ScanLines(e, rowKey_, rowStart_.data(), yMin_, [rowItems](int32_t j) { return rowItems[j]; }, turned(e.start),
                  rowPlace[e.startVertex], turned(e.end), rowPlace[e.endVertex], box.xMin, box.xMax);
    }
}

// The edge's pieces between the hot pixels it passes, with the curve
// parameter of each split point from its projection on the edge (never
// running backwards).
void CContourBooleanEngine::EdgeSweep::SplitEdge(const BoolEdge& e)
{
    std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
        if (a.pixel == b.pixel) return false;
        return LowerBefore(a.entry, b.entry);
    });
    hits_.erase(std::unique(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.pixel == b.pixel; }),
                hits_.end());
    const double dx = static_cast<double>(int64_t{e.end.x} - e.start.x);
    const double dy = static_cast<double>(int64_t{e.end.y} - e.start.y);
    const double squared = dx * dx + dy * dy;
    BoolEdge piece = e;
    piece.flags = static_cast<uint8_t>(e.flags & ~EDGE_CONTOUR_LAST);
    double s = 0.0;
    for (const Hit& h : hits_) {
        const IntPoint p = hot_[h.pixel];
        const double sp = ((p.x - e.start.x) * dx + (p.y - e.start.y) * dy) / squared;
        s = std::clamp(sp, s, 1.0);
        double t = e.t0 + s * (e.t1 - e.t0);
        if (e.IsCurvePiece()) {
            // The split point's own parameter on the curve, between the last
            // split and the edge's end.
            const double lo = std::min(piece.t0, e.t1), hi = std::max(piece.t0, e.t1);
            t = NearestParameter(FlattenedCubic(*e.segment), p, t, lo, hi);
        }
        piece.end = p;
        piece.endVertex = h.pixel;
        piece.t1 = t;
        fragments_.push_back(piece);
        piece.start = p;
        piece.startVertex = h.pixel;
        piece.t0 = t;
        piece.flags = static_cast<uint8_t>(e.flags & ~(EDGE_CONTOUR_FIRST | EDGE_CONTOUR_LAST));
    }
    piece.end = e.end;
    piece.endVertex = e.endVertex;
    piece.t1 = e.t1;
    piece.flags |= e.flags & EDGE_CONTOUR_LAST;
    fragments_.push_back(piece);
}

void CContourBooleanEngine::EdgeSweep::Run()
{
    fragments_.clear();
    hot_.clear();
    if (n_ == 0) return;

    MeasureEdges();
    BuildGrid();
    // The cells' edges with their boxes.
    BuildCellLists(cells_, cellStart_, cellEdges_, scratch_, [&](int32_t i) { return CellEdge{boxes_[i], i}; },
                   [&](auto&& emit) { ForEachEdgeCell(emit); });
    AddKeys();
    SortKeys();
    NumberPixels();
    BuildRows();

    // Every edge through the hot pixels it passes. Runs of edges that are not
    // split are copied at once: edges_[copied] is the first not yet copied.
    pixelCells_ = false;
    int32_t copied = 0;
    fragments_.reserve(edges_.size() + edges_.size() / 4);
    for (int32_t i = 0; i < n_; ++i) {
        FindHits(i);
        if (hits_.empty()) continue;
        fragments_.insert(fragments_.end(), edges_.begin() + copied, edges_.begin() + i);
        copied = i + 1;
        SplitEdge(edges_[i]);
    }
    fragments_.insert(fragments_.end(), edges_.begin() + copied, edges_.end());
}

void CContourBooleanEngine::Sweep() { EdgeSweep(*this).Run(); }

}  // namespace morvane
