#pragma once
// Contour numbering over an outline, and the contour operations of a glyph
// (choosing a contour's start, moving, reversing and deleting contours,
// copying the selection), built in contours.cpp.

#include <cstdint>
#include <memory>

#include "model/glyph.h"
#include "model/mastercontext.h"

namespace morvane {

struct GlyphEditState;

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

int32_t SetContourStart(CGlyph& glyph, int32_t node);

// Moves the node's contour before or after contour target, or to the end
// for a negative target. 0 when it is there already, or for a node or
// target that does not exist.
int32_t MoveContour(CGlyph& glyph, int32_t node, int32_t target);

void ReverseContour(CGlyph& glyph, int32_t node);

// The active node of the edit state, when given, follows its node.
void DeleteContour(CGlyph& glyph, int32_t node, GlyphEditState* edit = nullptr);

// Link bookkeeping around node insertion and deletion.
void ShiftLinksForInsert(CGlyph& glyph, CMasterContext* context, int32_t position, int32_t count);

// The active node of the edit state, when given, follows its node.
void FixLinksForDelete(CGlyph& glyph, CMasterContext* context, int32_t position, int32_t count,
                       GlyphEditState* edit = nullptr);

// The selected nodes as contours (a new outline), or null.
std::unique_ptr<COutline> CopySelection(const CGlyph& glyph);

}  // namespace morvane
