#pragma once
// The node drag engine. When a drag begins (BeginNodeDrag) the
// engine decides once how the outline follows the pointer, by the hit and
// the connection marks around it, and keeps that decision in the glyph's
// NodeDragState of the view's GlyphEditState; every pointer move (DragNodes) then applies it.
// MoveNodesWithLine and SnapToGuides drive the same engine without a pointer
// (all built in nodedrag.cpp).
//
// Only the context's own master moves; a blended context (master -1) moves
// nothing.

#include <cstdint>

#include "geometry/segments.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/types.h"

namespace morvane {

struct GlyphEditState;

// Drag modes: what moves on a drag step and what stays.
enum : int32_t {
    DRAG_POINT = 1,                                  // the point follows the pointer (scaled or offset)
    DRAG_CURVE = 2,                                  // inside a curve: the grabbed point follows exactly, ends stay
    DRAG_CURVE_END_TANGENT = 3,                      // ... the end tangent stays
    DRAG_CURVE_START_TANGENT = 4,                    // ... the start tangent stays
    DRAG_CURVE_START_SMOOTH = 5,                     // ... the previous curve's handle follows
    DRAG_CURVE_START_SMOOTH_END_TANGENT = 6,
    DRAG_CURVE_BOTH_TANGENTS = 7,                    // both controls slide on their tangents
    DRAG_CURVE_START_TANGENT_END_SMOOTH = 8,
    DRAG_CURVE_BOTH_SMOOTH = 9,
    DRAG_NODE_BOTH_HANDLES = 10,                     // a curve node between curves: both handles move along
    DRAG_NODE_IN_HANDLE = 11,                        // its own second control moves along
    DRAG_NODE_OUT_HANDLE = 12,                       // the next curve's first control moves along
    DRAG_NODE_KEEP_PREV_SMOOTH = 13,                 // the smooth previous node's handle stays in line
    DRAG_NODE_OUT_HANDLE_KEEP_PREV_SMOOTH = 14,
    DRAG_SMOOTH_NODE_OUT_HANDLE = 15,                // the next curve's first control stays in line
    DRAG_SMOOTH_NODE_OUT_HANDLE_KEEP_PREV_SMOOTH = 16,
    DRAG_SMOOTH_CURVE_NODE = 17,                     // its own second control stays in line with the next line
    DRAG_NODE_KEEP_NEXT_SMOOTH = 18,                 // the curve after a smooth next node keeps its handle in line
    DRAG_NODE_IN_HANDLE_KEEP_NEXT_SMOOTH = 19,
    DRAG_NODE_KEEP_BOTH_SMOOTH = 20,
    DRAG_SMOOTH_CURVE_NODE_KEEP_NEXT_SMOOTH = 21,
    DRAG_ALONG_LINE = 22,                            // a control slides on the extension of a straight segment
    DRAG_POINT_KEEP_NEXT = 23,                       // a handle of a smooth node: the other handle turns with it
    DRAG_POINT_KEEP_PREV = 24,
    DRAG_CURVE_END_SMOOTH = 25,
};

// What was grabbed.
enum : int32_t {
    DRAG_GRAB_POINT = -1,      // a node or a control point
    DRAG_GRAB_SEGMENT = 0,     // a straight segment or a quadratic piece
    DRAG_GRAB_CURVE = 1,       // the inside of a curve
    DRAG_GRAB_CURVE_END = 2,   // a curve near one of its ends
};

// Parameters of a curve grab: at or inside these the curve's end node is
// dragged instead of its inside.
constexpr double kCurveGrabStart = 0.07;
constexpr double kCurveGrabEnd = 0.93;

// Smooth modes: a moved point this close (squared distance below) to the
// neighbour whose handle it keeps in line moves that handle along instead.
constexpr int32_t kNearNeighbourSquared = 3;

// Mode 7 solves for both tangent slides only above this cross product.
constexpr double kTangentCrossMinimum = 0.08;

struct NodeDragState {
    CGlyph* glyph = nullptr;
    // The node is found by index on every step (and checked against the node
    // list of the drag's start), never kept as an address.
    int32_t part = 0;         // point moved by DRAG_POINT; 1 inside a curve
    int32_t nodeIndex = -1;   // the dragged node
    int32_t prevIndex = -1;   // whose handle mode 13 keeps in line
    int32_t nextIndex = -1;   // whose first control modes 10, 12, 15 and 18 move
    int32_t masterCount = 0;
    int32_t master = 0;
    int32_t mode = DRAG_POINT;
    int32_t scaled = 0;
    int32_t offset = 0;
    int32_t insideCurve = 0;
    int32_t firstRedraw = -1, lastRedraw = -1;  // may wrap past the contour's end
    int32_t extraRedraw[2] = {-1, -1};
    int32_t grabKind = DRAG_GRAB_POINT;
    double factor = 1.0;
    double k1 = 0.0, k2 = 0.0, r1 = 0.0, r2 = 0.0, q1 = 0.0, q2 = 0.0;
    double cross = 0.0;
    ShortPoint A, B, C, D, E;
    RealPoint dir1, dir2;
    double len1 = 0.0, len2 = 0.0;
    // The node list the decisions were made on (its node count and bytes),
    // and the nodes a step reads, writes or redraws, found once when the
    // drag begins: index, byte offset and header (whose node type must stay).
    // A step finds them there, so that it does not walk the node list.
    static constexpr int32_t kTouched = 16;
    int32_t nodeCount = 0;
    int32_t usedBytes = 0;
    int32_t touched = 0;
    int32_t touchedIndex[kTouched] = {};
    int32_t touchedOffset[kTouched] = {};
    uint16_t touchedHeader[kTouched] = {};
    // The nodes to redraw (the range and the extra nodes); -1 when they
    // did not fit, and the range is then redrawn through the context.
    int32_t redrawCount = -1;
    int32_t redrawList[kTouched] = {};

    // Fills the lists above from the glyph's node list.
    void FindTouchedNodes();
    // The touched node with the index, or null; null for every index when
    // the glyph's node list is no longer the one the drag began on.
    OutlineNode* TouchedNode(int32_t index) const;
    bool StillValid() const;

    // One step to the pointer p (font units): the bounds of the context are
    // reset and then cover what changed. Returns the point used (p, or its
    // projection in DRAG_ALONG_LINE). A state that no longer matches the
    // glyph's node list moves nothing.
    ShortPoint Apply(CMasterContext& context, ShortPoint p);

    // The handle routines of the smooth modes.
    void KeepNextHandle();
    void KeepPrevHandle();
};

// Prepares the drag of a hit (node, part, t) of HitTestOutline; nothing
// for a node that does not exist.
void BeginNodeDrag(CGlyph& glyph, GlyphEditState& edit, const CMasterContext& context, int32_t node, int32_t part, double t);

// One drag step to the pointer (font units); returns the point used. A state
// that BeginNodeDrag did not prepare on this glyph moves nothing.
ShortPoint DragNodes(CGlyph& glyph, GlyphEditState& edit, CMasterContext& context, ShortPoint point);

// A hint or guide line (position, slope) of the axis moves: the nodes on
// the old line follow where it moved by at most the tolerance. 1 when a
// node lies on the line (and, with apply, was moved).
int32_t MoveNodesWithLine(CGlyph& glyph, CMasterContext& context, HintPair oldLine, HintPair newLine, int32_t axis,
                          int32_t tolerance, bool apply);

// Moves every node within reach (font units) onto the grid, the hint
// edges and the glyph's guides shown; returns the number of nodes moved.
int32_t SnapToGuides(CGlyph& glyph, CMasterContext& context, int32_t reach);

}  // namespace morvane
