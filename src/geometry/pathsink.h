#pragma once
// CPathSink: the receiver of an outline walk. Whatever needs an outline as
// geometry rather than as a node list (the outline builder, the filters, the
// boolean engine, the exporters) is driven through these eight operations in
// this order: BeginPath, then per contour MoveTo, its pieces and ClosePath,
// then EndPath.
//
// Quadratic pieces arrive with every coordinate doubled, so that the implied
// midpoint between two off-curve points stays an exact integer; a sink that
// wants design units halves them with a signed division that truncates toward
// zero. The points and segments passed belong to the caller and are valid
// only during the call.

#include <cstdint>

#include "geometry/segments.h"

namespace morvane {

struct OutlineNode;

class CPathSink {
public:
    CPathSink() = default;
    CPathSink(const CPathSink&) = delete;
    CPathSink& operator=(const CPathSink&) = delete;
    virtual ~CPathSink() = default;

    // Start of a whole walk.
    virtual void BeginPath() = 0;
    // Starts a contour at p.
    virtual void MoveTo(const IntPoint& p) = 0;
    // A quadratic piece p0, p1 (control), p2 in doubled coordinates.
    // endIsNode is 1 when p2 is an on-curve node of the walked outline, 0 when
    // it is the implied midpoint of two off-curve points or the contour start.
    virtual void QuadTo(const QuadSegment& q, int endIsNode) = 0;
    // A cubic piece; p0 is the pen position, p3 the new one.
    virtual void CurveTo(const CubicSegment& c) = 0;
    // A straight piece given by both ends; LineTo(second point) unless a
    // sink forwards it.
    virtual void LineSegmentTo(const LineSegment& s);
    // A straight line from the pen position to p.
    virtual void LineTo(const IntPoint& p) = 0;
    // End of the current contour; the closing edge back to its start is implied.
    virtual void ClosePath() = 0;
    // End of a whole walk; the result is the walk's result.
    virtual int EndPath() = 0;

    // The nodes of the walked outline around the piece being sent: meaningful
    // only during LineTo, QuadTo, CurveTo and ClosePath of a walk. Filters do
    // not pass them on.
    const OutlineNode* PreviousNode() const { return previousNode_; }
    const OutlineNode* CurrentNode() const { return currentNode_; }
    void SetNodes(const OutlineNode* previous, const OutlineNode* current)
    {
        previousNode_ = previous;
        currentNode_ = current;
    }

private:
    const OutlineNode* previousNode_ = nullptr;
    const OutlineNode* currentNode_ = nullptr;
};

// The design-unit point of a doubled coordinate pair (halved toward zero).
constexpr IntPoint HalvedPoint(IntPoint p) { return IntPoint(p.x / 2, p.y / 2); }
// The doubled coordinates of a point.
constexpr IntPoint DoubledPoint(IntPoint p) { return p + p; }

}  // namespace morvane
