#pragma once
// The freehand pen's edit of the glyph, without a window: the nodes a
// splice inserts on the segments where the drag started and ended, and the
// drawn points turned into fitted curves, either as a new contour or in
// place of the stretch of a contour between the two ends.

#include <cstdint>
#include <vector>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/types.h"

namespace morvane {

// Where a drag touched the outline: a node index (-1 for none) and the
// parameter on the segment that ends at that node (1.0 for the node itself).
struct FreehandEnds {
    int32_t startNode = -1;
    double startT = 1.0;
    int32_t endNode = -1;
    double endT = 1.0;
};

// Turns start and end points lying on segments into nodes of the glyph and
// moves the indices to follow the insertions. An end inserted in front of
// the start (an end before the start node, or before the press on the same
// segment) moves the start up by one, so that the ends still name the two
// points the drag touched. False when a node could not be inserted (the
// ends are then unusable).
bool InsertFreehandEndNodes(CGlyph& glyph, CMasterContext& context, FreehandEnds& ends);

// Fits the drawn points (design units, master `master`) and puts them into
// the glyph: without a start node as a new contour that becomes the
// selection; with one, after the start node, replacing the nodes up to and
// including the end node when there is one (an end before the start is
// taken with the points reversed). oneCubic makes the drawn piece a single
// cubic. Fewer than two points change nothing. True when nodes were added.
bool SpliceFreehandStroke(CGlyph& glyph, int32_t master, const std::vector<ShortPoint>& points,
                          const FreehandEnds& ends, bool oneCubic);

// Both steps on the glyph, as a release of the freehand pen makes them. A
// click without movement (fewer than two points) changes nothing at all.
bool ApplyFreehandDrag(CGlyph& glyph, CMasterContext& context, const std::vector<ShortPoint>& points,
                       FreehandEnds ends, bool oneCubic);

}  // namespace morvane
