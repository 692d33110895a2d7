#pragma once
// Node editing: the glyph operations that insert, delete, erase and convert
// nodes (built in nodeedit.cpp), and the small node-list helpers they share
// with the drag engine. Each keeps the hint links on their nodes and widens
// the context's bounds by what it redraws; those given a view's edit state
// keep its active node on its node (the Eraser also spares the handles the
// view does not show).
//
// Link bookkeeping: the insertion and deletion of single nodes shift the hint
// links' node indices (ShiftLinksForInsert, FixLinksForDelete in contours.h);
// operations that renumber nodes wholesale hold the links as plain hints
// meanwhile (CHintSet::SaveLinks, RestoreLinks).

#include <cstdint>
#include <vector>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/types.h"

namespace morvane {

struct GlyphEditState;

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

// Inserts a node at a hit of HitTestOutline; the index the editor should
// activate, or -1 when nothing was inserted.
int32_t InsertNodeOnSegment(CGlyph& glyph, CMasterContext& context, int32_t node, double t, int32_t part);

// Part 0 deletes the node, part 1 or 2 turns its curve into a line.
void DeleteNode(CGlyph& glyph, CMasterContext& context, int32_t node, int32_t part, GlyphEditState* edit = nullptr);

// The Eraser: rectangle in the context's coordinates, edges inside.
void DeleteNodesInRect(CGlyph& glyph, CMasterContext& context, const IntRect& rect, GlyphEditState* edit = nullptr);

// 1 when any selected node was removed.
int32_t DeleteSelection(CGlyph& glyph, GlyphEditState* edit = nullptr);

int32_t CurveToLine(CGlyph& glyph, CMasterContext& context, int32_t node);

int32_t LineToCurve(CGlyph& glyph, CMasterContext& context, int32_t node);

int32_t SetArcHandles(CGlyph& glyph, CMasterContext& context, int32_t node);

// Steps the node's connection mark (sharp, smooth, fixed); 0 for a
// missing node.
int32_t CycleNodeConnection(CGlyph& glyph, CMasterContext& context, int32_t node);

// The on-curve node before the quadratic run holding the node, and the
// run's last off-curve node (-1 when there is none).
int32_t QuadRunStart(const CGlyph& glyph, int32_t node);

int32_t QuadRunEnd(const CGlyph& glyph, int32_t node);

// The quadratic run around an off-curve node as lines and cubics, each
// master on its own. 1 when done, 0 when the node is not an off-curve
// point of a run between on-curve points, -1 when the masters would no
// longer match node for node (the glyph is then unchanged).
int32_t ConvertQuadRunToCubic(CGlyph& glyph, CMasterContext& context, int32_t node, GlyphEditState* edit = nullptr);

// The whole outline rebuilt as quadratic runs or as cubics, each master
// on its own: 1, or -1 (unchanged) when the masters would no longer
// match. The derived data is reset.
int32_t ConvertToQuadratic(CGlyph& glyph);

int32_t ConvertToCubic(CGlyph& glyph);

// The filled-preview polygon in the context's coordinates; clip (same
// coordinates) or null. Returns -1 when there is nothing to fill; else,
// for several contours, their number with sizes holding each contour's
// point count; for one contour its point count, with sizes empty.
int32_t FlattenToPolygon(const CGlyph& glyph, const CMasterContext& context, std::vector<IntPoint>& points,
                         std::vector<int32_t>& sizes, const IntBox* clip = nullptr);

}  // namespace morvane
