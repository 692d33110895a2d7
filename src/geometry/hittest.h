#pragma once
// Hit testing, snapping and selection of a glyph seen through a master
// context (built in hittest.cpp).
//
// Pointer positions and tolerances are in the context's coordinates (view
// pixels with a mapping, font units without). A point is near another when
// both the horizontal and the vertical distance are at most the tolerance.

#include <cstdint>

#include "geometry/editstate.h"
#include "geometry/segments.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/types.h"

namespace morvane {

// What an outline hit names besides the node (HitTestOutline).
enum : int32_t {
    HIT_PART_NODE = 0,      // the node's own point (t = 1), or a point on the segment ending at it (t < 1)
    HIT_PART_CONTROL1 = 1,  // a curve node's first control point
    HIT_PART_CONTROL2 = 2,  // a curve node's second control point
    HIT_PART_EDGE = 3,      // a point on the control-polygon edge of a quadratic run ending at the node
};

// Flags of HitTestOutline.
enum : uint32_t {
    HIT_POINTS = 1,         // node and control points (only while VIEW_NODES is on)
    HIT_SEGMENTS = 2,       // segments, closing lines and quadratic control-polygon edges
    HIT_SELECTED_ONLY = 4,  // selected nodes, and segments between two selected nodes
};

// Flags of SnapPoint (the context's snapping word).
enum : uint32_t {
    SNAP_HINTS = 0x01,    // hint and link edges (with VIEW_HINTS)
    SNAP_GUIDES = 0x02,   // the glyph's guides, then the font's (with VIEW_GUIDES)
    SNAP_MASK = 0x04,     // the reference outline (with VIEW_MASK)
    SNAP_GRID = 0x08,     // the editing grid (with VIEW_GRID)
    SNAP_OUTLINE = 0x10,  // the glyph's own nodes and segments
    SNAP_METRICS = 0x20,  // the metric lines (unless VIEW_NO_METRIC_LINES)
};

// Result bits of HitTestMetricLines.
enum : int32_t {
    METRIC_LINE_ORIGIN = 1,    // x = 0
    METRIC_LINE_ADVANCE = 2,   // x = the advance width
    METRIC_LINE_BASELINE = 4,  // y = 0
    METRIC_LINE_SECOND = 8,    // y = the second value stored beside the advance width
};

// The advance pair of the context's master, or the blend for master -1
// ((0, 0) when neither can be had).
ShortPoint AdvanceForContext(const CGlyph& glyph, const CMasterContext& context);

// The handles of the state's active node.
int32_t HitTestActiveHandles(const CGlyph& glyph, const GlyphEditState& edit, const CMasterContext& context,
                             int32_t tolerance, ShortPoint pointer, int32_t& part);

// Pointer and tolerance in the context's coordinates. The node hit or -1,
// with the part (HIT_PART_...) and the segment parameter (1.0 for points).
// The handles of the edit state's active node come first; without a state
// no node is active.
int32_t HitTestOutline(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                       uint32_t flags, int32_t& part, double& t, const GlyphEditState* edit = nullptr);

int32_t HitTestComponents(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                          const GlyphList& glyphs);

// METRIC_LINE_... bits.
int32_t HitTestMetricLines(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                           bool preferSecond);

int32_t HitTestOtherMasters(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, ShortPoint pointer,
                            const GlyphEditState* edit = nullptr);

// The hit point in font units (the context's master or blend); normal
// gets the segment's unit normal at t ((0, 0) for a point).
ShortPoint PointOnSegment(const CGlyph& glyph, const CMasterContext& context, int32_t node, int32_t part, double t,
                          RealPoint* normal = nullptr);

int32_t QuadPieceAroundNode(const CGlyph& glyph, QuadSegment& piece, int32_t node, int32_t master);

// Snaps a point in font units (SNAP_... flags); returns 0.
int32_t SnapPoint(const CGlyph& glyph, const CMasterContext& context, int32_t tolerance, uint32_t flags,
                  ShortPoint& point, const CGuideSet* fontGuides = nullptr,
                  const CDynArray<ShortPoint>* linkPoints = nullptr, const GlyphEditState* edit = nullptr);

// Makes the item (HOVER_... kind, index) the state's hover item; 1 when it
// changed, with the context's bounds covering the old and the new item.
int32_t SetCurrentObject(const CGlyph& glyph, GlyphEditState& edit, CMasterContext& context, int32_t kind,
                         int32_t index, const IntRect& viewRect);

// Makes the node and part the state's active ones; 1 when they changed, with
// the context's bounds covering the nodes around the old and the new one.
int32_t SetActiveNode(const CGlyph& glyph, GlyphEditState& edit, CMasterContext& context, int32_t node, int32_t part);

int32_t IsContourSelected(const CGlyph& glyph, int32_t node);

void SelectContour(CGlyph& glyph, CMasterContext& context, int32_t node);

void DeselectContour(CGlyph& glyph, CMasterContext& context, int32_t node);

int32_t SelectNodesInRect(CGlyph& glyph, CMasterContext& context, const IntRect& rect, bool extend);

int32_t IsHitSelected(const CGlyph& glyph, int32_t node, int32_t part, double t);

}  // namespace morvane
