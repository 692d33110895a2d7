#pragma once
// The transform tool's frame and drag arithmetic, apart from any window: the
// frame around the selection (or the whole outline) in design units, its
// handles in view pixels, the hit test, and one drag of a handle from the
// press to the release with the transformation it applies to the glyph.
//
// Frame points: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
// corner, 4 top middle (slant), 5 right middle (rotate), 6 the pivot.
// Transformed coordinates are kept within the design limit, never wrapped.

#include <array>
#include <cstdint>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/types.h"
#include "model/viewmapping.h"
#include "editor/tools/toolmath.h"

namespace morvane {

enum : int32_t {
    TRANSFORM_HANDLE_NONE = -1,
    TRANSFORM_HANDLE_TOP_LEFT = 0,
    TRANSFORM_HANDLE_TOP_RIGHT = 1,
    TRANSFORM_HANDLE_BOTTOM_RIGHT = 2,
    TRANSFORM_HANDLE_BOTTOM_LEFT = 3,
    TRANSFORM_HANDLE_SLANT = 4,
    TRANSFORM_HANDLE_ROTATE = 5,
    TRANSFORM_HANDLE_PIVOT = 6,
    TRANSFORM_HANDLE_INSIDE = 7,  // a press inside the frame: moves the selection
};

constexpr int32_t kTransformHandleTolerance = 3;   // pixels
constexpr int32_t kTransformHandleOffset = 7;      // pixels the handles stand outside the box
constexpr int32_t kTransformMinAnchorDistance = 4; // pixels; closer, an axis does not scale
constexpr double kTransformAngleStep = 0.2617993877991;  // 15 degrees

using TransformPoints = std::array<IntPoint, 7>;

// Each coordinate kept within +-kDesignLimit.
IntPoint ClampToDesignLimit(IntPoint p);

// The box the frame surrounds: the selected nodes of the master, or, with
// nothing selected, the whole outline of that master (no components); true
// in that case (every node is then transformed).
bool TransformBox(const CGlyph& glyph, int32_t master, ShortBox& box);

// The frame's points from a box; keepPivot leaves point 6 as it is, else the
// pivot is the box's centre (halves truncated toward zero).
void FrameFromBox(TransformPoints& points, const ShortBox& box, bool keepPivot);

// The handles in view pixels: the corners pushed outward diagonally, the top
// middle up and the right middle right, by the handle offset; the pivot not.
TransformPoints HandlesFromPoints(const TransformPoints& points, const CViewMapping& mapping);

// The first handle within the tolerance, else TRANSFORM_HANDLE_INSIDE inside
// the rectangle of handles 0 and 2 (edges included), else NONE.
int32_t HitTestTransformHandles(const TransformPoints& handles, IntPoint view);

// The frame point a handle's drag keeps in place: the opposite corner for a
// corner, the pivot for the others.
int32_t TransformAnchorIndex(int32_t handle);

// One drag of a handle: Begin at the press, Move for every pointer position
// (in design units, snapped and constrained by the caller), Apply at the
// release.
class CTransformDrag {
public:
    // handle: 0..7; points: the frame at the press; press: the press point in
    // view pixels.
    void Begin(int32_t handle, const TransformPoints& points, IntPoint press, const CViewMapping& mapping);

    int32_t Handle() const { return m_handle; }
    // The origin the pointer is constrained to 15-degree steps around with
    // SHIFT; false for the corners, which are not constrained.
    bool ConstraintOrigin(IntPoint& origin) const;

    // The frame for the pointer p (design units); false when nothing changes
    // (the pointer on the grabbed point).
    bool Move(IntPoint p, bool shift, const CViewMapping& mapping);

    // The frame as dragged, in design units and in view pixels.
    const TransformPoints& Points() const { return m_points; }
    const TransformPoints& Handles() const { return m_handles; }

    // Whether the release changes the glyph: not for a pivot drag, nor for a
    // drag that came back to where it started (factors 1, no angle, no
    // slant, no offset).
    bool ChangesGlyph() const;
    // Transforms the context master's selection (every node with all) as the
    // drag asks. The caller has put the outline back as it was at the press.
    // Returns the glyph operation's result.
    int32_t Apply(CGlyph& glyph, CMasterContext& context, bool all) const;
    // Whether the frame is rebuilt about a new pivot after Apply (a scale).
    bool NewPivotAfterApply() const { return m_handle >= 0 && m_handle <= TRANSFORM_HANDLE_BOTTOM_LEFT; }

    // The drag's parameters, for drawing and tests.
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }
    double Sine() const { return m_sine; }
    double Cosine() const { return m_cosine; }
    // The slant direction (dx, dy); (0, 1) slants nothing.
    double SlantX() const { return m_slantX; }
    double SlantY() const { return m_slantY; }
    IntPoint Anchor() const { return m_anchor; }
    IntPoint AnchorOffset() const { return m_anchorOffset; }
    IntPoint SlantReference() const { return m_slantReference; }
    IntPoint MoveOffset() const { return m_moveOffset; }
    IntPoint MoveDelta() const { return m_moveDelta; }

private:
    int32_t m_handle = TRANSFORM_HANDLE_NONE;
    TransformPoints m_saved{};
    TransformPoints m_points{};
    TransformPoints m_handles{};
    double m_startX = 0.0, m_startY = 0.0;  // unit vector from the pivot to the grabbed middle handle
    double m_scaleX = 1.0, m_scaleY = 1.0;
    double m_sine = 0.0, m_cosine = 1.0;
    double m_slantX = 0.0, m_slantY = 1.0;
    IntPoint m_anchor, m_anchorOffset, m_slantReference, m_slantReferenceView, m_moveOffset, m_moveDelta;
};

}  // namespace morvane
