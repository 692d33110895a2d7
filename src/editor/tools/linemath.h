#pragma once
// The arithmetic of the line-drag, guide-pair, eraser and meter tools, apart
// from any window: how a dragged hint edge, a slanted guide and a link's
// band change, the grab zones of a guide, the tracking tolerance, the
// eraser's square and the meter's measurement.

#include <cstdint>

#include "model/hintset.h"
#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

// A guide grabbed this close (pixels) to the window's first or last edge
// along it is slanted instead of moved.
constexpr int32_t kGuideSlantZone = 15;
// Slopes are rises per this run.
constexpr int32_t kGuideSlopeUnit = 10000;
// SHIFT steps of a slanted guide: 3 degrees.
constexpr double kGuideAngleStep = 0.05235987755982;
// SHIFT steps of the meter off a curve: 15 degrees.
constexpr double kMeterAngleStep = 0.2617993877991;

// The hint (one master's pair) after its grabbed edge (0 the position edge,
// 1 the other) went to p. With oneEdge (SHIFT) only that edge moves, the
// other stays; otherwise the whole band moves.
HintPair DraggedHint(HintPair hint, int32_t edge, int32_t p, bool oneEdge);

// The band of a link after its grabbed end (0 the first node, 1 the second)
// went to p; in ghost mode the band's position follows p.
HintPair DraggedLinkBand(HintPair band, int32_t end, bool ghost, int32_t p);

// The link after its grabbed end was dropped: on a node (node >= 0) that
// node becomes the end; on empty space the end becomes a ghost (-1 for a
// band of positive width, -2 otherwise; the first end takes the second's
// node and the ghost goes second, its sign turned). False when the link is
// to go: its first end dropped on empty space while the second is a ghost.
bool DroppedLink(HintLink& link, int32_t end, int32_t node, int32_t bandWidth);

// Where a guide was grabbed, along the window (x for horizontal guides, y
// for vertical ones) between its first and last pixel edge: 1 near the
// first edge, 2 near the last, 0 elsewhere.
int32_t GuideGrabMode(int32_t pointer, int32_t first, int32_t last);

// The guide through the pivot b and the moving end a, in the guide's own
// axes (along, across): its position at 0 and its slope, clamped to
// -kGuideSlopeUnit..kGuideSlopeUnit.
HintPair GuideThrough(ShortPoint pivot, ShortPoint moving);
int32_t ClampGuideSlope(int32_t slope);

// The angle of a guide's slope in degrees, as the status shows it.
double GuideAngle(int32_t slope);

// How far (font units) a hint or guide may move with the nodes on it
// following: units per em x distance / 1000.
int32_t TrackingTolerance(int32_t unitsPerEm, int32_t distance);

// The eraser's square around a view point, edges inside; empty (left >
// right) when a side leaves the 16-bit range.
IntRect EraserSquare(IntPoint point, int32_t size);
inline bool IsEmptySquare(const IntRect& r) { return r.left > r.right || r.top > r.bottom; }

// What the meter sends to its panel: the offsets, the distance and the
// angle in degrees (straight up 90, straight down and no offset at all -90).
struct MeterRecord {
    int32_t dx = 0;
    int32_t dy = 0;
    double distance = 0.0;
    double angle = 0.0;
};
MeterRecord Measure(ShortPoint start, ShortPoint current);

// p projected onto the line through start along the unit direction (tx,
// ty), each coordinate rounded half down.
ShortPoint ProjectOnTangent(ShortPoint start, ShortPoint p, double tx, double ty);

}  // namespace morvane
