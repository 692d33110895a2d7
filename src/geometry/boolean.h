#pragma once
// The contour boolean engine: removes the overlaps of a set of closed
// contours (Remove Overlap) and combines two sets (union and difference).
//
// CContourBooleanEngine is a path sink. A caller walks one master of an
// outline into it (BeginPath, the contours, EndPath), runs one entry
// operation, and reads the kept shape (the result) and, for the drawing
// pens, the dropped shape (the pieces the fill rule removed) back through
// CBooleanShape::WriteTo into another sink.
//
// How it works:
//  1. Recording: every piece arrives in doubled coordinates (quadratic
//     pieces already come doubled from the outline walk) and is kept as a
//     line, quadratic or cubic segment of the input shape.
//  2. Edges: curves are flattened; every straight edge remembers the
//     parameter range of the curve it came from. Edge end points are placed
//     on the design-unit grid (doubled coordinates halved, rounded as
//     ceil(v - 0.5)).
//  3. Intersection sweep: every crossing of two edges is found exactly
//     (integer predicates) and its rounded point made a "hot pixel", as is
//     every edge end point. Every edge that passes through a hot pixel is
//     routed through the pixel's grid point (snap rounding). Afterwards two
//     edges meet only at common end points or coincide entirely.
//  4. Winding: coincident edges are bundled; a sweep over the planar edges
//     gives every bundle the exact winding numbers of the regions on both
//     of its sides (for each operand).
//  5. Result: the fill rule keeps the bundles whose two sides differ in
//     fill. Kept edges are oriented with the filled side on their left,
//     linked at every vertex without crossing into loops, and the loops cut
//     where they pass a vertex twice. Loops go out largest first, each
//     starting at its old first node where it has one; consecutive pieces
//     of one source segment are joined again, so that curves come back as
//     curves and untouched segments come back exactly as they were.
//
// All coordinates of the recorded shapes are doubled integers; outgoing
// straight and cubic points are halved with a division that truncates
// toward zero. Doubled coordinates must satisfy |v| < 0x4000, so glyph
// coordinates lie strictly between -8192 and 8192.

#include <cstdint>
#include <vector>

#include "geometry/blockpool.h"
#include "geometry/pathsink.h"

namespace morvane {

// Engine flags (the argument of the entry operations).
enum : int32_t {
    OVERLAP_EVEN_ODD = 1,         // even-odd rule; without it the non-zero winding rule
    OVERLAP_FIX_ORIENTATION = 2,  // normalise contour directions: filled side on the left
};

// Failure codes the engine adds to those of model/errors.h.
enum : int32_t {
    // Internal: a vertex whose edges could not be paired into loops, or
    // windings that disagree around a vertex. Never expected; the operation
    // stops and reports it instead of producing a wrong result.
    GEOM_ERR_UNBALANCED_VERTEX = 10007,
    // The outline has several masters: a result built from one master
    // would overwrite the others, so the operation is refused.
    GEOM_ERR_SEVERAL_MASTERS = 10008,
};

// Edge flags.
enum : uint8_t {
    EDGE_CONTOUR_FIRST = 0x04,  // first piece of its input contour
    EDGE_CONTOUR_LAST = 0x08,   // last piece of its input contour
    EDGE_CUBIC_PIECE = 0x10,    // flattened piece of a cubic segment
    EDGE_REVERSED = 0x20,       // runs against the direction of its contour
    EDGE_USED = 0x40,           // already part of a built loop
    EDGE_QUAD_PIECE = 0x80,     // flattened piece of a quadratic segment
};

// Result loop flags.
enum : uint8_t {
    CONTOUR_ZERO_AREA = 1,
    CONTOUR_NEGATIVE = 2,  // clockwise
    CONTOUR_REVERSED = 4,
    CONTOUR_DROPPED = 8,
};

struct BoolEdge;

// One recorded segment, points in doubled coordinates. Lines use p[0] and
// p[1], quadratics p[0] .. p[2] (with the end-point flag given to QuadTo),
// cubics p[0] .. p[3].
struct BoolSegment {
    enum Kind : uint8_t { kLine, kQuad, kCubic };

    BoolSegment* next;
    uint8_t kind;
    int32_t endIsNode;
    IntPoint p[4];

    IntPoint StartPoint() const { return p[0]; }
    IntPoint EndPoint() const { return kind == kLine ? p[1] : kind == kQuad ? p[2] : p[3]; }
    QuadSegment Quad() const { return QuadSegment(p[0], p[1], p[2]); }
    CubicSegment Cubic() const { return CubicSegment(p[0], p[1], p[2], p[3]); }
    // Sends the whole segment: a line as LineSegmentTo with both ends halved
    // (except the last segment of a contour, which is left to ClosePath), a
    // quadratic as QuadTo (doubled, its flag), a cubic as CurveTo (halved).
    void WriteTo(CPathSink& sink, bool lastOfContour) const;
};

struct BoolShapeContour {
    BoolShapeContour* next;
    BoolSegment* first;  // while the contour is open, the newest segment
};

class CBooleanShape;

// A result edge handed to a shape: the part [t0, t1] of a source segment
// from start to end (doubled coordinates).
struct BoolPiece {
    const BoolSegment* segment = nullptr;
    IntPoint start, end;
    double t0 = 0.0, t1 = 1.0;
};

// A set of contours held as segments in a block pool; the input shape of an
// engine records a walk, the kept and dropped shapes receive the result.
class CBooleanShape : public CPathSink {
public:
    explicit CBooleanShape(BlockPool& pool) : pool_(pool) {}

    void BeginPath() override { contours_ = nullptr; }
    void MoveTo(const IntPoint& p) override { MoveToDoubled(DoubledPoint(p)); }
    void QuadTo(const QuadSegment& q, int endIsNode) override { AddQuad(q, endIsNode); }
    void CurveTo(const CubicSegment& c) override;
    void LineSegmentTo(const LineSegment& s) override;
    void LineTo(const IntPoint& p) override { AddLine(DoubledPoint(p)); }
    void ClosePath() override;
    int EndPath() override;

    // The recording in doubled coordinates.
    void MoveToDoubled(IntPoint p);
    // A line from the current point to q, unless q is the current point.
    void AddLine(IntPoint q);
    // A line to q.p0, then the quadratic; recorded as a line to q.p2 when it
    // is straight (collinear, or within the 3-unit rule).
    void AddQuad(const QuadSegment& q, int endIsNode);
    // A line to c.p0, then the cubic; recorded as a line to c.p3 when its
    // control points lie on the chord's line. A cubic that returns to its
    // start (a teardrop) is split in two first, so that it is not lost (a
    // half that returns to its start again, as a tiny one can, is
    // straight).
    void AddCubic(const CubicSegment& c, bool splitLoops = true);
    // The part of a source segment a result edge covers.
    void AddPiece(const BoolPiece& piece);
    // A segment as it stands (no simplification), after a line from the
    // current point to its start where they differ.
    void AddSegment(const BoolSegment& segment);
    // The segment that stands for a piece of its source: a line, or the
    // source curve's part between the piece's ends with its controls on
    // whole design units; a quadratic over its whole source keeps its
    // control.
    static BoolSegment PieceGeometry(const BoolPiece& piece);

    // Replays the contours that have segments: BeginPath, per contour
    // MoveTo, its segments and ClosePath, then EndPath, whose result it
    // returns.
    int WriteTo(CPathSink& sink) const;

    // The contours in drawing order once EndPath has run.
    const BoolShapeContour* Contours() const { return contours_; }
    int32_t ContourCount() const;
    int32_t SegmentCount() const;

private:
    IntPoint CurrentPoint() const;
    void Push(BoolSegment* segment);
    BoolSegment* NewSegment(uint8_t kind);

    BlockPool& pool_;
    BoolShapeContour* contours_ = nullptr;  // while recording, the newest first
    IntPoint start_;
};

// A result edge (also the straight pieces of the sweep), in contour
// direction. Coordinates are design units on the engine grid.
struct BoolEdge {
    IntPoint start, end;
    double t0 = 0.0, t1 = 1.0;  // the parameters of start and end on the source segment
    const BoolSegment* segment = nullptr;
    int32_t segmentIndex = 0;  // recording order of the source segment over both operands
    int32_t next = -1;         // the following edge of its result loop
    int32_t startVertex = -1, endVertex = -1;
    uint8_t flags = 0;
    uint8_t operand = 0;

    bool IsCurvePiece() const { return (flags & (EDGE_CUBIC_PIECE | EDGE_QUAD_PIECE)) != 0; }
    // Swaps the ends and parameters, exchanges the first and last flags and
    // toggles EDGE_REVERSED.
    void Reverse();
};

// One result loop: its edges, twice its signed area (in design units) and
// its box.
struct BoolContour {
    int32_t firstEdge = -1;
    int32_t edgeCount = 0;
    int64_t area = 0;  // absolute value of twice the signed area
    IntBox box;
    uint8_t flags = 0;
};

class CContourBooleanEngine : public CPathSink {
public:
    CContourBooleanEngine();
    ~CContourBooleanEngine() override;

    // Recording. BeginPath releases everything earlier runs left (the kept
    // and dropped shapes too); EndPath closes an open contour and ends the
    // input, which is then ignored until the next BeginPath.
    void BeginPath() override;
    void MoveTo(const IntPoint& p) override;
    void QuadTo(const QuadSegment& q, int endIsNode) override;
    void CurveTo(const CubicSegment& c) override;
    void LineSegmentTo(const LineSegment& s) override;
    void LineTo(const IntPoint& p) override;
    void ClosePath() override;
    int EndPath() override;

    // Entry operations: 0 on success, else the code that stopped them
    // (GEOM_ERR_...). On success the recording is consumed (the other
    // engine's too) and the result is in the kept and dropped shapes; on
    // failure both shapes are empty and the recordings stay.
    int32_t RemoveOverlap(int32_t flags);
    // This engine's contours united with the other's; each operand's own
    // overlaps are resolved by the rule the flags choose.
    int32_t Union(CContourBooleanEngine& other, int32_t flags);
    // This engine's contours minus the other's.
    int32_t Subtract(CContourBooleanEngine& other, int32_t flags);

    const CBooleanShape& Kept() const { return kept_; }
    // The dropped shape is built when it is first asked for (only the
    // drawing pens read it); the run holds what it is built from until then
    // or until the next BeginPath. Should building it run out of memory, it
    // stays empty.
    const CBooleanShape& Dropped();
    const CBooleanShape& Input() const { return input_; }

    // For checks: the planar edges the last sweep produced (design units,
    // each in its contour direction), and with KeepResultPolygons the kept
    // loops as vertex chains before pieces are joined. Both stay until the
    // next BeginPath.
    const std::vector<BoolEdge>& SweptEdges() const { return fragments_; }
    void KeepResultPolygons(bool keep) { keepPolygons_ = keep; }
    const std::vector<std::vector<IntPoint>>& ResultPolygons() const { return polygons_; }

private:
    // Coincident pieces of the sweep: lo and hi are their ends in key order
    // (x, then y). net is the winding change from the region below (the
    // clockwise side of lo -> hi) to the region above, per operand; below
    // the winding of the region below.
    struct Bundle {
        IntPoint lo, hi;
        int32_t first = 0, count = 0;  // pieces in order_
        int32_t net[2] = {0, 0};
        int32_t below[2] = {0, 0};
        int32_t loVertex = -1, hiVertex = -1;  // indices into hot_
        Bundle *down = nullptr, *up = nullptr;  // the neighbours in the active list of the windings sweep
    };
    struct LoopSet {
        std::vector<BoolEdge> edges;
        std::vector<int32_t> order;  // edge indices, loop after loop
        std::vector<BoolContour> loops;  // firstEdge: index into order
        bool oneToOne = false;           // every vertex of the edges starts one and ends one
        void Clear()
        {
            edges.clear();
            order.clear();
            loops.clear();
            oneToOne = false;
        }
    };
    enum class Operation { kRemoveOverlap, kUnion, kSubtract };

    int32_t Execute(CContourBooleanEngine* other, Operation op, int32_t flags);
    // The whole pipeline; throws GeomError.
    void Run(CContourBooleanEngine* other, Operation op, int32_t flags);
    // Flattens the recorded segments of a shape into edges on the grid.
    void BuildEdges(const CBooleanShape& shape, uint8_t operand);
    void AddSegmentEdges(const BoolSegment& s, uint8_t contourFlags, uint8_t operand);
    // Splits the edges at their crossings and at the hot pixels they pass.
    void Sweep();
    class EdgeSweep;
    // Bundles coincident pieces and gives every bundle its windings.
    void ComputeWindings();
    // The windings where the sweep left the input contours whole and apart
    // (a ray count per contour instead of the windings sweep); false where
    // it did not.
    bool WindingsFromContours();
    // Chooses the kept edges, or the dropped ones, by the operation's fill
    // rule.
    void Classify(Operation op, int32_t flags, bool dropped);
    // Builds the dropped shape of the last run, where it is still to build.
    void BuildDropped();
    // Links one edge set into loops cut at repeated vertices; a strict set
    // must pair at every vertex.
    void BuildLoops(LoopSet& set, bool strict);
    // The links from every edge to the next at its end vertex: at once where
    // every vertex has one edge arriving and one leaving (false where not),
    // else around each vertex in the circular order of the edges.
    bool LinkOneToOne(LoopSet& set);
    void LinkAroundVertices(LoopSet& set, bool strict);
    // Without normalising, loops are turned back to the input's directions
    // as far as the fill rule allows.
    void RestoreDirections(LoopSet& set, bool evenOdd);
    void EmitLoops(LoopSet& set, CBooleanShape& shape);
    // The kept loops: curves rebuilt only where they keep the loops'
    // topology (no crossings, every contour wound as its loop).
    void EmitSimpleLoops(LoopSet& set, CBooleanShape& shape);
    class SimpleLoopEmitter;
    // Ends the recording (its segments stay in held until released).
    void ReleaseRecording(BlockPool& held);
    void ClearResult();

    // The work vectors' storage outlives an engine: the destructor leaves
    // it to the next engine of the thread, so that an engine per glyph does
    // not allocate (and give back) its working memory every time.
    struct WorkCache;
    static WorkCache* ThreadCache();
    void SwapWork(WorkCache& cache);

    int32_t finished_ = 0;
    int32_t openContour_ = 0;
    BlockPool inputPool_;
    BlockPool resultPool_;
    CBooleanShape input_{inputPool_};
    CBooleanShape kept_{resultPool_};
    CBooleanShape dropped_{resultPool_};

    // Work data of a run, kept between runs for their capacity.
    std::vector<const BoolSegment*> segments_;
    std::vector<BoolEdge> edges_;      // as built
    std::vector<BoolEdge> fragments_;  // after the sweep
    std::vector<IntPoint> hot_;  // hot pixels in key order: the vertices of the swept edges
    std::vector<uint64_t> hotKeys_;
    std::vector<int32_t> cellStart_, pixelStart_, pixelItems_;
    std::vector<int32_t> columnStart_, rowStart_, rowItems_;  // the hot pixels by column and by row
    std::vector<Bundle> bundles_;
    std::vector<int32_t> order_;  // fragments, bundle after bundle
    std::vector<int32_t> active_, starting_, vertexStart_;
    LoopSet keptSet_, droppedSet_;
    // The recordings of the last run (this engine's and the other
    // operand's), held while its dropped shape is still to build.
    BlockPool heldPools_[2];
    bool droppedPending_ = false;
    Operation droppedOp_ = Operation::kRemoveOverlap;
    int32_t droppedFlags_ = 0;
    bool keepPolygons_ = false;
    std::vector<std::vector<IntPoint>> polygons_;
};

}  // namespace morvane
