#pragma once
// CMasterContext: through which master a glyph is measured, drawn and
// hit-tested, and how font units map to the view. Master index -1 stands for
// the blended instance given by the weight vector. The context also carries
// a 16-bit bounds accumulator that redraw code widens with the view extent
// of what changed, and the visible view rectangle.

#include <cstdint>

#include "model/designspace.h"
#include "model/outline.h"
#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

class CGlyph;
class CGuideSet;
class CHintSet;

// Axis codes of hints, links and guides: horizontal items lie at a y
// position, vertical items at an x position.
enum : int32_t {
    HINT_AXIS_H = 1,
    HINT_AXIS_V = 2,
};

struct CMasterContext {
    int32_t masterIndex = 0;                 // 0 .. master count - 1, or -1 for the blend
    const WeightVector* weights = nullptr;   // not owned; the blend for master -1
    const CViewMapping* mapping = nullptr;   // not owned; null means view = design
    uint32_t viewFlags = 0;                  // VIEW_... bits of the glyph window
    uint16_t snapFlags = 0;                  // snapping choices
    uint16_t windowValue = 0;                // the other masters shown (bit i: master i)
    int32_t alsoBlend = 0;                   // AddNodeBounds also takes the blended instance
    int16_t gridX = 0;
    int16_t gridY = 0;
    ShortBox bounds;                         // accumulator, view pixels (design units without a mapping)
    IntRect viewRect;                        // visible area, view pixels

    // Design to view (unchanged without a mapping).
    int32_t MapX(int32_t x) const;
    int32_t MapY(int32_t y) const;
    uint32_t& MapPoint(uint32_t& out, uint32_t packed) const;
    // A view rectangle in font units, ordered so that left <= right and top <= bottom.
    void RectToFontUnits(IntRect& out, const IntRect& view) const;

    // The node's points for this context as packed points (x low, y high),
    // mapped to the view: the master's own points, or for master -1 with a
    // weight vector the blended points. The 16 entries of out are zeroed
    // first; nothing is filled for a master the outline does not have (or
    // master -1 without weights). Returns the number of points filled.
    int32_t GetNodePoints(const OutlineNode* node, uint32_t out[kNodePointBuffer], int32_t masterCount) const;

    // Hint geometry. A hint pair is (position, width).
    void HintEdges(const HintPair& pair, int32_t& edge1, int32_t& edge2, int32_t axis) const;
    int32_t IsNearCoordinate(int32_t value, uint32_t viewPoint, int32_t axis, int32_t tolerance) const;
    // 0 when the first edge is near the point, else 1 when the second is, else -1.
    int32_t HitHintEdge(const HintPair& pair, uint32_t viewPoint, int32_t axis, int32_t tolerance) const;

    // Bounds accumulator.
    void ResetBounds() { bounds.SetEmpty(); }
    const ShortBox& Bounds() const { return bounds; }
    void AddPoint(uint32_t packed);
    void AddNodePoints(const OutlineNode* node, const uint32_t* points);
    void AddNodeBounds(const OutlineNode* node, int32_t masterCount);
    // Nodes first..last of one contour; last < first wraps past the contour's end.
    void AddNodeRangeBounds(const COutline& outline, int32_t first, int32_t last);
    void AddHintBandBounds(int32_t position, int32_t width, int32_t axis);

    // The pair of a per-master row (masterCount pairs) for this context: the
    // master's pair, or for master -1 the blend of positions and of widths.
    // Returns false, leaving out as it was, when the context names a master
    // the row does not have or master -1 without weights.
    bool PairForContext(HintPair& out, const HintPair* row, int32_t masterCount) const;

    // The masters drawn beside the context's own, which bounds and hit tests
    // take in too (bit i: master i).
    uint16_t ShownMasters() const { return windowValue; }

    // Extents of a glyph's items (mastercontext_extents.cpp). A guide drawn
    // across a rectangle in font units: its view positions at the two ends.
    void HGuideEnds(int32_t& y1, int32_t& y2, const HintPair& guide, const IntRect& rect) const;
    void VGuideEnds(int32_t& x1, int32_t& x2, const HintPair& guide, const IntRect& rect) const;
    // Widen the bounds by a hint band, a link's band or a guide across the
    // view rectangle; nothing for a missing item.
    void AddHintBounds(const CHintSet* hints, int32_t axis, int32_t index);
    void AddLinkBounds(const CGlyph* glyph, int32_t axis, int32_t index);
    void AddGuideBounds(const CGuideSet* guides, int32_t axis, int32_t index);
    // A hover item of the glyph (HOVER_... kind and index): a node with 8 view
    // pixels around it, a guide, a hint or a link.
    void AddHoverItemBounds(const CGlyph& glyph, int32_t kind, int32_t index);
};

}  // namespace morvane
