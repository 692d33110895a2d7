#pragma once
// Contour numbering over an outline. The contour operations of a glyph
// (choosing a contour's start, moving, reversing and deleting contours,
// decomposing components, copying the selection) are CGlyph members, built in
// contours.cpp.

#include <cstdint>

#include "model/glyph.h"

namespace morvane {

// Number of the contour holding the node: the NODE_MOVE nodes at 0..node,
// less one; -1 for a node that does not exist.
int32_t ContourIndexOfNode(const COutline& outline, int32_t node);
// Index of the NODE_MOVE that starts the contour; -1 when there are fewer
// contours (or for a negative number).
int32_t NodeOfContour(const COutline& outline, int32_t contour);
int32_t ContourCount(const COutline& outline);

// The marks of a node header that belong to its position: the selection
// and the connection.
constexpr uint16_t kNodePositionMarks = NODE_SELECTED | NODE_CONNECTION_MASK;

}  // namespace morvane
