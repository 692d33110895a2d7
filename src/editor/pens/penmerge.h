#pragma once
// What the drawing pens do to the glyph, callable without a window: the
// merge of a drawn shape into the outline by the merge mode, and the
// outlines of the shape pens.

#include <cstdint>
#include <string>

#include "editor/pens/drawpen.h"
#include "model/glyph.h"

namespace morvane {

// Merges the shape into the glyph's outline.
//  - MERGE_ADD: the shape's contours are appended with the same points in
//    every master; every other node is deselected and the new nodes are
//    selected.
//  - MERGE_UNION (and MERGE_BY_START left undecided), MERGE_SUBTRACT: the
//    outline united with, or minus, the shape through the contour boolean
//    engine (non-zero rule, normalised directions); the hint links are held
//    across the renumbering. A one-master glyph takes the result of master
//    0 (master is 0 or -1, the blend). In a glyph of several masters every
//    master is combined with the shape on its own; the results become the
//    masters of the new outline only when they match: the same contours,
//    each known by the glyph contour it starts at (or none) and its node
//    types, none of them twice, node for node. Otherwise the glyph is left
//    as it was (GEOM_ERR_SEVERAL_MASTERS): one master's result must never
//    overwrite the others.
// A shape without contours changes nothing, and neither does a result that
// equals the outline. Returns 0 or the code that stopped it; on failure the
// glyph stays exactly as it was.
int32_t MergePenShape(CGlyph& glyph, int32_t master, int32_t mode, const PenShapeWriter& shape);

// The message shown when a merge failed.
std::string PenMergeFailureText(int32_t mode, int32_t code);

// The box of two corners as its minimum and maximum corner.
void NormalizeBox(IntPoint a, IntPoint b, IntPoint& low, IntPoint& high);

// The rectangle with corners a and b: from the minimum corner along the
// minimum y first (counter-clockwise with y up), four lines, closed.
void WriteRectangleOutline(CPathSink& sink, IntPoint a, IntPoint b);

// The ellipse in the box of a and b: four cubic quarter arcs from the
// middle of the left side, counter-clockwise with y up. The centre is the
// box's middle (integer division), the radii reach the maximum corner, the
// handles are 0.55197 of the radii.
void WriteEllipseOutline(CPathSink& sink, IntPoint a, IntPoint b);

}  // namespace morvane
