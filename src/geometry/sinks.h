#pragma once
// The concrete path sinks: the outline builder (a walk back into nodes), the
// polygon collector, and the filters that sit between a walk and another
// sink (flattening, splitting at extremes, cubic to quadratic, quadratic to
// cubic). No filter owns the sink it drives.

#include <cstdint>
#include <memory>

#include "geometry/pathsink.h"
#include "geometry/quadconvert.h"
#include "model/dynarray.h"
#include "model/outline.h"

namespace morvane {

class CGlyph;

// Turns a walk back into outline nodes. Every node it writes carries the same
// point in every master of the target, with a plain header (no connection or
// selection bits). The rebuilt outline is in normal form: no node repeats
// the point before it, no contour ends with a line back to its start, an
// empty contour leaves no move node behind when another contour follows,
// straight cubics become lines, and a quadratic run keeps explicit on-curve
// points only where the walk had real nodes that are not the exact midpoint
// of two controls differing in x and in y.
//
// When a node cannot be added (the target's buffer cannot grow), the builder
// records the outline's error, stops writing, and reports the error from
// Error() and EndPath(): the partial outline must not be used.
class COutlineBuilderSink : public CPathSink {
public:
    explicit COutlineBuilderSink(COutline* target);

    // Attaches an (empty) outline and makes room for 4096 bytes of nodes.
    void AttachOutline(COutline* outline);

    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override;
    void QuadTo(const QuadSegment& q, int endIsNode) override;
    void CurveTo(const CubicSegment& c) override;
    void LineTo(const IntPoint& p) override;
    void ClosePath() override;
    // Compacts the target; returns Error().
    int EndPath() override;

    // A point of a TrueType-style list: a line node (on-curve) or a
    // quadratic off-curve node; ignored when it repeats the current point.
    void AddPoint(const IntPoint& p, int onCurve);

    // OUTLINE_OK, or the code of the first node operation that failed.
    int32_t Error() const { return error_; }
    COutline* Target() const { return target_; }
    IntPoint CurrentPoint() const { return current_; }

private:
    bool Writable() const { return target_ != nullptr && error_ == OUTLINE_OK; }
    // Appends a node of the given type with points p[0 .. count - 1] in
    // every master; false (with the error recorded) when it failed.
    bool Append(uint16_t type, const IntPoint* p, int32_t count);
    // Writes p into every master of the one-point node n and sets its type.
    void Rewrite(int32_t n, uint16_t type, IntPoint p);

    COutline* target_ = nullptr;
    IntPoint current_;
    IntPoint contourStart_;
    uint16_t lastKind_ = NODE_MOVE;
    int32_t lastNode_ = -1;  // index of the node last appended, -1 for none
    bool previousQuad_ = false;
    QuadSegment previousPiece_;
    int32_t error_ = OUTLINE_OK;
};

// Collects a walk as one list of points (every contour, no separators);
// curves are flattened with a requested count of 10.
class CPolygonSink : public CPathSink {
public:
    explicit CPolygonSink(CDynArray<IntPoint>& target) : target_(target) {}

    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override { target_.AppendValue(p); }
    void QuadTo(const QuadSegment& q, int endIsNode) override;
    void CurveTo(const CubicSegment& c) override;
    void LineTo(const IntPoint& p) override { target_.AppendValue(p); }
    void ClosePath() override {}
    int EndPath() override { return 0; }

private:
    CDynArray<IntPoint>& target_;
};

// Forwards a walk with every curve flattened into lines (requested count 10).
class CFlattenFilterSink : public CPathSink {
public:
    explicit CFlattenFilterSink(CPathSink& target) : target_(target) {}

    void BeginPath() override { target_.BeginPath(); }
    void MoveTo(const IntPoint& p) override { target_.MoveTo(p); }
    void QuadTo(const QuadSegment& q, int endIsNode) override;
    void CurveTo(const CubicSegment& c) override;
    void LineSegmentTo(const LineSegment& s) override { target_.LineSegmentTo(s); }
    void LineTo(const IntPoint& p) override { target_.LineTo(p); }
    void ClosePath() override { target_.ClosePath(); }
    int EndPath() override { return target_.EndPath(); }

protected:
    CPathSink& target_;
};

// Forwards a walk with every cubic split at its extreme points in x and in y;
// quadratic pieces pass unchanged.
class CExtremesFilterSink : public CFlattenFilterSink {
public:
    explicit CExtremesFilterSink(CPathSink& target) : CFlattenFilterSink(target) {}

    void QuadTo(const QuadSegment& q, int endIsNode) override { target_.QuadTo(q, endIsNode); }
    void CurveTo(const CubicSegment& c) override;
};

// The converter's points turned into calls on a sink: on-curve points end
// quadratic pieces (flag 1) or lines, off-curve points open or continue them.
class CQuadraticSinkEmitter : public CQuadraticConverter {
public:
    explicit CQuadraticSinkEmitter(CPathSink& target) : target_(target) {}

    // Current point := c.p0, nothing sent.
    void BeginSegment(const CubicSegment& c);
    void EmitPoint(const IntPoint& p, int onCurve) override;

private:
    CPathSink& target_;
    bool suppress_ = true;
    bool pending_ = false;
    QuadSegment piece_;
    IntPoint last_;
};

// Forwards a walk with every cubic replaced by quadratic pieces.
class CQuadraticFilterSink : public CPathSink {
public:
    explicit CQuadraticFilterSink(CPathSink& target) : target_(target) {}

    void BeginPath() override { target_.BeginPath(); }
    void MoveTo(const IntPoint& p) override { target_.MoveTo(p); }
    void QuadTo(const QuadSegment& q, int endIsNode) override { target_.QuadTo(q, endIsNode); }
    void CurveTo(const CubicSegment& c) override;
    void LineTo(const IntPoint& p) override { target_.LineTo(p); }
    void ClosePath() override { target_.ClosePath(); }
    int EndPath() override { return target_.EndPath(); }

private:
    CPathSink& target_;
};

// Forwards a walk with every run of quadratic pieces replaced by lines and
// cubics (through a CubicCurveBuilder). A run goes from the first QuadTo to
// the QuadTo that ends on a real node, or to the ClosePath that closes it.
// A failure of the run's temporary outline throws
// GeomError(GEOM_ERR_NO_MEMORY); the run objects are released in any case.
class CCubicFilterSink : public CPathSink {
public:
    explicit CCubicFilterSink(CPathSink& target);
    ~CCubicFilterSink() override;

    void BeginPath() override;
    void MoveTo(const IntPoint& p) override;
    void QuadTo(const QuadSegment& q, int endIsNode) override;
    void CurveTo(const CubicSegment& c) override;
    void LineTo(const IntPoint& p) override;
    void ClosePath() override;
    int EndPath() override { return target_.EndPath(); }

    bool RunOpen() const { return run_ != nullptr; }

private:
    struct Run;
    void FlushRun(IntPoint end);
    // Ends an open run at the end of the last piece added to it.
    void FlushOpenRun();

    CPathSink& target_;
    IntPoint contourStart_;
    IntPoint runEnd_;  // where the last piece of the open run ended
    std::unique_ptr<Run> run_;
};

// ---- Outline rebuilds ----

enum class OutlineFilter {
    kNone,       // the builder alone: the outline's normal form
    kExtremes,   // nodes at the extreme points of every cubic
    kQuadratic,  // cubics become quadratic runs
    kCubic,      // quadratic runs become lines and cubics
};

// Walks one master of source through the filter into result, which gets
// source's master count and the walked master's points in every master.
// Throws GeomError(GEOM_ERR_NO_MEMORY) when the new outline cannot be built;
// result is then empty (as it is when a filter throws).
void RebuildOutline(const COutline& source, int32_t master, OutlineFilter filter, COutline& result);

// Rebuilds every master through the filter on its own. When the rebuilt
// node lists agree in their kinds (the masters stay point-compatible),
// result gets them with each master's own points and 1 is returned; else
// result is emptied and 0 is returned. Throws as RebuildOutline.
int32_t RebuildEveryMaster(const COutline& source, OutlineFilter filter, COutline& result);

// Nodes at Extremes on an outline, rebuilt through the extremes filter and
// adopted. A one-master outline is rebuilt from the given master. An outline
// of several masters has each master rebuilt on its own, so that no master
// loses its points; when the masters would then no longer match node for
// node, the outline is left as it was and -1 is returned. Otherwise returns
// 1 when the node count changed, else 0. The glyph-level command adds the
// derived-data reset and the detection of smooth connections. On a memory
// failure the outline is left as it was and GeomError(GEOM_ERR_NO_MEMORY) is
// thrown.
int32_t AddNodesAtExtremes(COutline& outline, int32_t master);

// Nodes at Extremes of a glyph (built in sinks_glyph.cpp): rebuilds the outline with
// a node at every horizontal and vertical extreme of its curves, keeping
// the hint links, and detects smooth connections again. Returns 1 when
// the node count changed, 0 when not, -1 when the masters could not be
// kept point-compatible (the glyph is then unchanged).
int32_t AddNodesAtExtremes(CGlyph& glyph, int32_t master);

}  // namespace morvane
