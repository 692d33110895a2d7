#pragma once
// Node editing: the CGlyph operations that insert, delete, erase and convert
// nodes (built in nodeedit.cpp), and the small node-list helpers they share
// with the drag engine.
//
// Link bookkeeping: the insertion and deletion of single nodes shift the hint
// links' node indices (CGlyph::ShiftLinksForInsert, FixLinksForDelete);
// operations that renumber nodes wholesale hold the links as plain hints
// meanwhile (CHintSet::SaveLinks, RestoreLinks).

#include <cstdint>

#include "model/glyph.h"
#include "model/types.h"

namespace morvane {

// Parameters of InsertNodeOnSegment on a quadratic piece: below the first
// and above the second only the piece's implied end is made a real node.
constexpr double kQuadInsertLow = 0.05;
constexpr double kQuadInsertHigh = 0.95;

// The handle factors of LineToCurve (the stored values, not exact thirds).
constexpr double kLineToCurveFirst = 0.3333;
constexpr double kLineToCurveSecond = 0.6666;

// FlattenToPolygon flattens each curve and quadratic piece with this
// requested count.
constexpr int kPolygonCurveSteps = 30;

// The node before n along its contour (the contour's last node for the
// contour's start), and the node after it (the contour's start for its last
// node); -1 for a node that does not exist.
int32_t NodeBeforeInContour(const COutline& outline, int32_t n);
int32_t NodeAfterInContour(const COutline& outline, int32_t n);

// a + ceil((b - a) * t - 0.5) per coordinate, kept within 16 bits.
ShortPoint InterpolatePoint(ShortPoint a, ShortPoint b, double t);

// A value kept within the 16-bit coordinate range.
int16_t Saturate16(int64_t v);
ShortPoint SaturatePoint(IntPoint p);

// Point j of node n in a master; (0, 0) for a point the node does not have.
ShortPoint NodePoint(const COutline& outline, int32_t n, int32_t j, int32_t master);

// The kind of node n (its header's low byte), or NODE_MOVE past the last
// node (the end of the glyph ends a contour), 0 before the first.
uint8_t NodeTypeAt(const COutline& outline, int32_t n);

}  // namespace morvane
