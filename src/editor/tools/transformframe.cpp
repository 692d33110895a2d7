/*
 * Computes the frame with which a selection is scaled, slanted, rotated or moved. A box becomes
 * seven design points, these become handles in view pixels, and a hit test tells which one a press
 * grabs. CTransformDrag::Begin saves the points and the anchor, Move derives the factors from the
 * pointer, and Apply passes them to TransformSelection. Move works from the saved points each
 * time, so rounding does not pile up, and the glyph is untouched until Apply.
 */
#include "editor/tools/transformframe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/bounds.h"
#include "geometry/transform.h"
#include "model/rounding.h"

namespace morvane {

namespace {

int32_t ClampCoordinate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kDesignLimit, kDesignLimit)); }

ShortPoint ToShort(IntPoint p)
{
    // Clamping comes first, so the casts to 16 bits cannot cut off high bits.
    const IntPoint c = ClampToDesignLimit(p);
    return ShortPoint(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
}

// A point transformation whose result is kept within the design limit.
template <PointTransform transform>
IntPoint Clamped(IntPoint in, double p, double q, IntPoint pivot)
{
    // The transformation is a template argument, so each instance is a plain function that
    // TransformSelection can take without any captured state.
    return ClampToDesignLimit(transform(in, p, q, pivot));
}

// The unit vector from a to b; (0, 0) when they coincide.
void UnitVector(IntPoint a, IntPoint b, double& ux, double& uy)
{
    const double dx = static_cast<double>(int64_t{b.x} - a.x);
    const double dy = static_cast<double>(int64_t{b.y} - a.y);
    const double length = std::hypot(dx, dy);
    ux = length > 0.0 ? dx / length : 0.0;
    uy = length > 0.0 ? dy / length : 0.0;
}

IntPoint ToView(const CViewMapping& mapping, IntPoint p)
{
    IntPoint out;
    return mapping.ToView(out, p.x, p.y);
}

IntPoint ToDesign(const CViewMapping& mapping, IntPoint p)
{
    IntPoint out;
    return mapping.ToDesign(out, p.x, p.y);
}

// The slant's factor guard: a direction nearly level with the reference
// leans at most 9 units per unit of height.
void GuardSlant(double& dx, double& dy)
{
    // For a unit vector with dy 0.05 the lean would be about 20; replacing both parts gives 0.9 /
    // 0.1 = 9.
    if (dy > 0.0 && dy < 0.1) {
        dy = 0.1;
        dx = dx < 0.0 ? -0.9 : 0.9;
    } else if (dy < 0.0 && dy > -0.1) {
        dy = -0.1;
        dx = dx < 0.0 ? -0.9 : 0.9;
    }
}

}  // namespace

IntPoint ClampToDesignLimit(IntPoint p) { return IntPoint(ClampCoordinate(p.x), ClampCoordinate(p.y)); }

// Returns true when the selection has no box and the bounds of the whole context were taken
// instead. A selection of zero width or height still counts as a box, since only an inverted one
// is rejected.
bool TransformBox(const CGlyph& glyph, int32_t master, ShortBox& box)
{
    CMasterContext context;
    context.masterIndex = master;
    GetSelectionBounds(glyph, context, box);
    if (box.xMax >= box.xMin && box.yMax >= box.yMin)
        return false;
    ComputeContextBounds(glyph, context, box);
    return true;
}

// An empty box collapses the frame onto (0, 0). For x 10..110 and y 0..50 the corners run
// clockwise from (10, 50), the two edge middles are (60, 50) and (110, 25), and the pivot is (60,
// 25). TransformAnchorIndex relies on this corner order. With keepPivot, points[6] must already be
// set by the caller.
void FrameFromBox(TransformPoints& points, const ShortBox& box, bool keepPivot)
{
    const bool empty = box.xMax < box.xMin || box.yMax < box.yMin;
    const int32_t x0 = empty ? 0 : box.xMin, x1 = empty ? 0 : box.xMax;
    const int32_t y0 = empty ? 0 : box.yMin, y1 = empty ? 0 : box.yMax;
    const int32_t midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
    points[0] = IntPoint(x0, y1);
    points[1] = IntPoint(x1, y1);
    points[2] = IntPoint(x1, y0);
    points[3] = IntPoint(x0, y0);
    points[4] = IntPoint(midX, y1);
    points[5] = IntPoint(x1, midY);
    if (!keepPivot)
        points[6] = IntPoint(midX, midY);
}

TransformPoints HandlesFromPoints(const TransformPoints& points, const CViewMapping& mapping)
{
    // Directions in view pixels, where y grows downward, so -1 in the second column pushes up. The
    // last entry leaves the pivot where it is.
    static constexpr int32_t kPush[7][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 0}};
    TransformPoints handles;
    for (size_t i = 0; i < handles.size(); ++i) {
        const IntPoint v = ToView(mapping, points[i]);
        handles[i] = IntPoint(v.x + kPush[i][0] * kTransformHandleOffset, v.y + kPush[i][1] * kTransformHandleOffset);
    }
    return handles;
}

int32_t HitTestTransformHandles(const TransformPoints& handles, IntPoint view)
{
    // Handles are tried before the inside, and where two overlap the lower index wins, so the
    // pivot comes last.
    for (int32_t i = 0; i < 7; ++i) {
        const IntPoint h = handles[static_cast<size_t>(i)];
        if (std::llabs(int64_t{view.x} - h.x) <= kTransformHandleTolerance &&
            std::llabs(int64_t{view.y} - h.y) <= kTransformHandleTolerance)
            return i;
    }
    // Ordered by min and max because a mirrored or turned frame can have these two corners
    // swapped.
    const IntPoint a = handles[0], b = handles[2];
    if (view.x >= std::min(a.x, b.x) && view.x <= std::max(a.x, b.x) && view.y >= std::min(a.y, b.y) &&
        view.y <= std::max(a.y, b.y))
        return TRANSFORM_HANDLE_INSIDE;
    return TRANSFORM_HANDLE_NONE;
}

int32_t TransformAnchorIndex(int32_t handle)
{
    // Two steps along the ring of corners give the opposite one: 0 and 2 pair up, as do 1 and 3.
    if (handle >= TRANSFORM_HANDLE_TOP_LEFT && handle <= TRANSFORM_HANDLE_BOTTOM_LEFT)
        return (handle + 2) % 4;
    return TRANSFORM_HANDLE_PIVOT;
}

void CTransformDrag::Begin(int32_t handle, const TransformPoints& points, IntPoint press, const CViewMapping& mapping)
{
    m_handle = handle;
    m_saved = m_points = points;
    m_handles = HandlesFromPoints(points, mapping);
    m_scaleX = m_scaleY = 1.0;
    m_sine = 0.0;
    m_cosine = 1.0;
    m_slantX = 0.0;
    m_slantY = 1.0;
    m_startX = m_startY = 0.0;
    m_moveOffset = m_moveDelta = IntPoint();
    const IntPoint pivot = points[TRANSFORM_HANDLE_PIVOT];
    if (handle == TRANSFORM_HANDLE_SLANT || handle == TRANSFORM_HANDLE_ROTATE)
        UnitVector(pivot, points[static_cast<size_t>(handle)], m_startX, m_startY);
    if (handle == TRANSFORM_HANDLE_INSIDE) {
        // Keeps the distance from the first corner to the press, so the frame does not jump to the
        // pointer when the move starts.
        const IntPoint at = ToDesign(mapping, press);
        m_moveOffset = IntPoint(at.x - points[0].x, at.y - points[0].y);
    }
    m_slantReference = IntPoint(static_cast<int32_t>((int64_t{points[0].x} + points[1].x) / 2), pivot.y);
    m_slantReferenceView = ToView(mapping, m_slantReference);
    m_anchor = points[static_cast<size_t>(TransformAnchorIndex(handle))];
    // A grabbed handle within a few pixels of its anchor on an axis does not
    // scale that axis.
    m_anchorOffset = IntPoint();
    if (handle >= TRANSFORM_HANDLE_TOP_LEFT && handle <= TRANSFORM_HANDLE_BOTTOM_LEFT) {
        // The handle's position is used, not the corner's, because the handle is pushed outward
        // from the corner. A pointer on the handle's centre then gives a factor of 1. The distance
        // is tested in view pixels, so the same frame may scale an axis at one zoom and not at
        // another; a zero offset marks an axis that stays fixed.
        const IntPoint grabbed = ToDesign(mapping, m_handles[static_cast<size_t>(handle)]);
        const int64_t ox = int64_t{grabbed.x} - m_anchor.x, oy = int64_t{grabbed.y} - m_anchor.y;
        auto far = [](int64_t offset, double scale) {
            return std::llabs(RoundHalfDown(static_cast<double>(offset) * scale)) >= kTransformMinAnchorDistance;
        };
        m_anchorOffset = IntPoint(far(ox, mapping.scaleX) ? ClampCoordinate(ox) : 0,
                                  far(oy, mapping.scaleY) ? ClampCoordinate(oy) : 0);
    }
}

// The point about which a drag may be held to fixed angles. Corner handles have none, since Move
// treats shift there by making both factors equal in size. For a drag from inside it is the press
// itself: corner (10, 50) plus offset (20, -10) gives (30, 40).
bool CTransformDrag::ConstraintOrigin(IntPoint& origin) const
{
    switch (m_handle) {
    case TRANSFORM_HANDLE_SLANT:
        origin = m_slantReference;
        return true;
    case TRANSFORM_HANDLE_ROTATE:
    case TRANSFORM_HANDLE_PIVOT:
        origin = m_saved[TRANSFORM_HANDLE_PIVOT];
        return true;
    case TRANSFORM_HANDLE_INSIDE:
        origin = IntPoint(m_saved[0].x + m_moveOffset.x, m_saved[0].y + m_moveOffset.y);
        return true;
    default:
        return false;
    }
}


bool CTransformDrag::Move(IntPoint p, bool shift, const CViewMapping& mapping)
{
    if (m_handle < 0)
        return false;
    p = ClampToDesignLimit(p);
    if (m_handle == TRANSFORM_HANDLE_INSIDE) {
        // The frame follows the pointer whole; each point stops at the limit
        // on its own.
        const IntPoint grabbed(m_saved[0].x + m_moveOffset.x + m_moveDelta.x,
                               m_saved[0].y + m_moveOffset.y + m_moveDelta.y);
        if (p == grabbed)
            return false;
        // Measured from the saved corner, not from the last step, so a point stopped at the limit
        // finds its place in the frame again when the pointer returns.
        m_moveDelta = IntPoint(p.x - m_moveOffset.x - m_saved[0].x, p.y - m_moveOffset.y - m_saved[0].y);
        for (size_t i = 0; i < m_points.size(); ++i)
            m_points[i] = ClampToDesignLimit(IntPoint(m_saved[i].x + m_moveDelta.x, m_saved[i].y + m_moveDelta.y));
        m_handles = HandlesFromPoints(m_points, mapping);
        return true;
    }
    if (m_handle != TRANSFORM_HANDLE_SLANT && m_handle != TRANSFORM_HANDLE_ROTATE &&
        p == m_points[static_cast<size_t>(m_handle)])
        return false;
    if (m_handle == TRANSFORM_HANDLE_PIVOT) {
        m_points[TRANSFORM_HANDLE_PIVOT] = p;
        m_handles[TRANSFORM_HANDLE_PIVOT] = ToView(mapping, p);
        return true;
    }

    const IntPoint pivot = m_saved[TRANSFORM_HANDLE_PIVOT];
    double ux = 0.0, uy = 0.0;
    UnitVector(pivot, p, ux, uy);
    // The pointer on the pivot (or a frame without width) gives no angle:
    // the last one stands.
    if ((ux != 0.0 || uy != 0.0) && (m_startX != 0.0 || m_startY != 0.0)) {
        // Cross and dot product of two unit vectors give sine and cosine without computing an
        // angle. From (1, 0) to (0, 1) they are 1 and 0, a quarter turn counterclockwise in design
        // units.
        m_sine = m_startX * uy - m_startY * ux;
        m_cosine = m_startX * ux + m_startY * uy;
    }
    // With the anchor at 0 and an offset of 110, a pointer at 220 scales by 2 and one at -55 by
    // -0.5, which mirrors. The zero test also prevents a division by zero.
    m_scaleX = m_anchorOffset.x != 0 ? static_cast<double>(int64_t{p.x} - m_anchor.x) / m_anchorOffset.x : 1.0;
    m_scaleY = m_anchorOffset.y != 0 ? static_cast<double>(int64_t{p.y} - m_anchor.y) / m_anchorOffset.y : 1.0;
    if (shift) {
        // Both axes take the larger size but keep their own sign, so mirroring survives: 1.5 and
        // -0.5 become 1.5 and -1.5.
        const double larger = std::max(std::fabs(m_scaleX), std::fabs(m_scaleY));
        m_scaleX = std::copysign(larger, m_scaleX);
        m_scaleY = std::copysign(larger, m_scaleY);
    }
    m_points = m_saved;

    // The loops below stop at six, so the pivot keeps its place while the frame changes around it.
    if (m_handle <= TRANSFORM_HANDLE_BOTTOM_LEFT) {
        for (size_t i = 0; i < 6; ++i)
            m_points[i] = ClampToDesignLimit(
                ScalePoint(m_saved[i], m_scaleX, m_scaleY, m_anchor));
        m_handles = HandlesFromPoints(m_points, mapping);
    } else if (m_handle == TRANSFORM_HANDLE_SLANT) {
        // Level with the reference the slant has no direction: none.
        m_slantX = 0.0;
        m_slantY = 1.0;
        if (p.y != m_slantReference.y)
            UnitVector(m_slantReference, p, m_slantX, m_slantY);
        double dx = m_slantX, dy = m_slantY;
        GuardSlant(dx, dy);
        // A slant moves only the handles on screen; m_points stay at the saved frame.
        m_handles = HandlesFromPoints(m_saved, mapping);
        for (size_t i = 0; i < 6; ++i) {
            IntPoint& h = m_handles[i];
            // A handle 100 pixels above the reference, with dx 0.6 and dy 0.8, moves 75 pixels to
            // the right; one below it moves left.
            h.x = RoundHalfDown(h.x - static_cast<double>(int64_t{h.y} - m_slantReferenceView.y) * dx / dy);
        }
    } else {
        // The saved handles are turned about the pivot in the view, not placed anew from the
        // turned points, so their outward push turns with the frame.
        const TransformPoints savedHandles = HandlesFromPoints(m_saved, mapping);
        const IntPoint centre = savedHandles[TRANSFORM_HANDLE_PIVOT];
        for (size_t i = 0; i < 6; ++i) {
            m_points[i] = ClampToDesignLimit(RotatePoint(m_saved[i], m_sine, m_cosine, pivot));
            // View y grows downward: the same turn has the sine negated.
            m_handles[i] = RotatePoint(savedHandles[i], -m_sine, m_cosine, centre);
        }
    }
    return true;
}

bool CTransformDrag::ChangesGlyph() const
{
    switch (m_handle) {
    case TRANSFORM_HANDLE_TOP_LEFT:
    case TRANSFORM_HANDLE_TOP_RIGHT:
    case TRANSFORM_HANDLE_BOTTOM_RIGHT:
    case TRANSFORM_HANDLE_BOTTOM_LEFT:
        return m_scaleX != 1.0 || m_scaleY != 1.0;
    case TRANSFORM_HANDLE_SLANT:
        return m_slantX != 0.0;
    case TRANSFORM_HANDLE_ROTATE:
        // Both are needed: a half turn has a sine of zero too, and only its cosine of -1 tells it
        // from no turn.
        return m_sine != 0.0 || m_cosine != 1.0;
    case TRANSFORM_HANDLE_INSIDE:
        return m_moveDelta != IntPoint();
    default:
        // Dragging the pivot ends here: it changes the frame but not the outline.
        return false;
    }
}

int32_t CTransformDrag::Apply(CGlyph& glyph, CMasterContext& context, bool all) const
{
    switch (m_handle) {
    case TRANSFORM_HANDLE_TOP_LEFT:
    case TRANSFORM_HANDLE_TOP_RIGHT:
    case TRANSFORM_HANDLE_BOTTOM_RIGHT:
    case TRANSFORM_HANDLE_BOTTOM_LEFT:
        return TransformSelection(glyph, &context, Clamped<ScalePoint>, m_scaleX, m_scaleY, ToShort(m_anchor), all);
    case TRANSFORM_HANDLE_SLANT:
        // Zero is the mark Move leaves for a pointer level with the reference or straight above or
        // below it.
        if (m_slantX == 0.0)
            return 0;
        return TransformSelection(glyph, &context, Clamped<SlantPoint>, -m_slantX, m_slantY,
                                  ToShort(m_slantReference), all);
    case TRANSFORM_HANDLE_ROTATE:
        return TransformSelection(glyph, &context, Clamped<RotatePoint>, m_sine, m_cosine,
                                  ToShort(m_saved[TRANSFORM_HANDLE_PIVOT]), all);
    case TRANSFORM_HANDLE_INSIDE: {
        if (m_moveDelta == IntPoint())
            return 0;
        // Both points lie within the limit: the offset fits 16 bits.
        return TransformSelection(glyph, &context, Clamped<MovePoint>, 0.0, 0.0,
                                  ShortPoint(static_cast<int16_t>(std::clamp(m_moveDelta.x, -32767, 32767)),
                                             static_cast<int16_t>(std::clamp(m_moveDelta.y, -32767, 32767))),
                                  all);
    }
    default:
        return 0;
    }
}

}  // namespace morvane
