/*
 * Reduces per-master node points and hint pairs to one value each, taken from the context's master
 * or, when masterIndex is -1, blended by the weights. Results then go through the view mapping if
 * there is one; without it, font units pass through unchanged. The hit tests compare mapped hint
 * edges with a view point, while the Add methods feed mapped points into the shared bounds. Those
 * bounds only ever grow here, so they must be set to a starting state before a new measurement.
 */
#include "model/mastercontext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/rounding.h"

namespace morvane {

namespace {

// Keeps the low 16 bits of each coordinate, so values outside the short range wrap.
uint32_t Pack(int32_t x, int32_t y) { return ShortPoint(Low16(x), Low16(y)).Packed(); }

}  // namespace

int32_t CMasterContext::MapX(int32_t x) const { return mapping ? mapping->XToView(x) : x; }
int32_t CMasterContext::MapY(int32_t y) const { return mapping ? mapping->YToView(y) : y; }

uint32_t& CMasterContext::MapPoint(uint32_t& out, uint32_t packed) const
{
    if (mapping) return mapping->PackedToView(out, packed);
    out = packed;
    return out;
}

// The two corners are sorted after mapping because an axis may run the other way in the view: if
// view top 0 maps to y 700 and bottom 100 to y 600, the result has top 600 and bottom 700.
void CMasterContext::RectToFontUnits(IntRect& out, const IntRect& view) const
{
    if (!mapping) {
        out = view;
        return;
    }
    IntPoint a, b;
    mapping->ToDesign(a, view.left, view.top);
    mapping->ToDesign(b, view.right, view.bottom);
    out.left = std::min(a.x, b.x);
    out.right = std::max(a.x, b.x);
    out.top = std::min(a.y, b.y);
    out.bottom = std::max(a.y, b.y);
}

// Returns how many points were filled, or 0 when the context's master is not in the outline or a
// blend has no weights. Entries not filled are zero before mapping.
int32_t CMasterContext::GetNodePoints(const OutlineNode* node, uint32_t out[kNodePointBuffer], int32_t masterCount) const
{
    std::memset(out, 0, sizeof(uint32_t) * kNodePointBuffer);
    if (!node || masterCount < 1 || masterCount > kMaxMasters) return 0;
    const int32_t points = std::min(node->PointCount(), kNodePointBuffer);
    int32_t filled = 0;
    if (masterIndex >= 0 && masterIndex < masterCount) {
        for (int32_t j = 0; j < points; ++j) out[j] = node->Point(j, masterIndex, masterCount).Packed();
        filled = points;
    } else if (masterIndex == -1 && weights) {
        for (int32_t j = 0; j < points; ++j) {
            // The weight vector may name more masters than the outline has:
            // the missing ones blend in as zero.
            ShortPoint masters[kMaxMasters];
            // The masters of one point lie next to each other, so a single copy starting at master
            // 0 gathers them all.
            std::memcpy(masters, &node->Point(j, 0, masterCount), sizeof(ShortPoint) * masterCount);
            ShortPoint blended;
            out[j] = weights->BlendPoint(blended, masters).Packed();
        }
        filled = points;
    }
    if (mapping) mapping->PackedArrayToView(out, static_cast<uint16_t>(points));
    return filled;
}

// On false, out is left as it was. A blend needs masterIndex to be exactly -1; other negative
// values are refused.
bool CMasterContext::PairForContext(HintPair& out, const HintPair* row, int32_t masterCount) const
{
    if (!row || masterCount < 1 || masterCount > kMaxMasters) return false;
    if (masterIndex >= 0) {
        if (masterIndex >= masterCount) return false;
        out = row[masterIndex];
        return true;
    }
    if (masterIndex != -1 || !weights) return false;
    // Masters the row does not have blend in as zero.
    HintPair pairs[kMaxMasters];
    std::memset(static_cast<void*>(pairs), 0, sizeof pairs);
    std::memcpy(static_cast<void*>(pairs), row, sizeof(HintPair) * masterCount);
    const int32_t stride = static_cast<int32_t>(sizeof(HintPair));
    // The stride of a whole pair steps from master to master, so positions and widths are blended
    // independently.
    out.position = Low16(weights->BlendShort(&pairs[0].position, stride));
    out.width = Low16(weights->BlendShort(&pairs[0].width, stride));
    return true;
}

// The width is added in font units before mapping, and a negative one puts the second edge below
// the first: position 700 with width -20 gives edges 700 and 680. For an unknown axis both outputs
// stay untouched.
void CMasterContext::HintEdges(const HintPair& pair, int32_t& edge1, int32_t& edge2, int32_t axis) const
{
    const int32_t second = static_cast<int32_t>(pair.position) + pair.width;
    if (axis == HINT_AXIS_H) {
        edge1 = MapY(pair.position);
        edge2 = MapY(second);
    } else if (axis == HINT_AXIS_V) {
        edge1 = MapX(pair.position);
        edge2 = MapX(second);
    }
}

// The value is in font units, the point and tolerance in view units. The distance is taken in 64
// bits so that the subtraction cannot overflow, and a distance equal to the tolerance still
// counts.
int32_t CMasterContext::IsNearCoordinate(int32_t value, uint32_t viewPoint, int32_t axis, int32_t tolerance) const
{
    const ShortPoint p = ShortPoint::FromPacked(viewPoint);
    const int64_t d = axis == HINT_AXIS_H ? static_cast<int64_t>(MapY(value)) - p.y : static_cast<int64_t>(MapX(value)) - p.x;
    return std::llabs(d) <= tolerance ? 1 : 0;
}

// The position edge is tested first, so it wins when a narrow band has both edges within
// tolerance.
int32_t CMasterContext::HitHintEdge(const HintPair& pair, uint32_t viewPoint, int32_t axis, int32_t tolerance) const
{
    if (IsNearCoordinate(pair.position, viewPoint, axis, tolerance)) return 0;
    if (IsNearCoordinate(static_cast<int32_t>(pair.position) + pair.width, viewPoint, axis, tolerance)) return 1;
    return -1;
}

void CMasterContext::AddPoint(uint32_t packed)
{
    const ShortPoint p = ShortPoint::FromPacked(packed);
    bounds.xMin = std::min(bounds.xMin, p.x);
    bounds.yMin = std::min(bounds.yMin, p.y);
    bounds.xMax = std::max(bounds.xMax, p.x);
    bounds.yMax = std::max(bounds.yMax, p.y);
}

void CMasterContext::AddNodePoints(const OutlineNode* node, const uint32_t* points)
{
    AddPoint(points[0]);
    if (node && node->PointCount() > 1)
        for (int32_t j = 1; j < std::min(node->PointCount(), kNodePointBuffer); ++j) AddPoint(points[j]);
}

void CMasterContext::AddNodeBounds(const OutlineNode* node, int32_t masterCount)
{
    uint32_t points[kNodePointBuffer];
    GetNodePoints(node, points, masterCount);
    AddNodePoints(node, points);
    // Adds the blended shape to that of the chosen master. The copy switches to the blend without
    // disturbing this context, and its points are added to this object's bounds, not the copy's.
    if (alsoBlend && weights && masterIndex != -1 && !weights->IsPureMaster()) {
        CMasterContext blended = *this;
        blended.masterIndex = -1;
        blended.GetNodePoints(node, points, masterCount);
        AddNodePoints(node, points);
    }
}

// A range with last before first wraps around a closed contour. On a contour of nodes 10 to 19,
// first 17 and last 12 add nodes 10 to 12 and then 17 to 19. Indices outside the outline are
// clamped to it.
void CMasterContext::AddNodeRangeBounds(const COutline& outline, int32_t first, int32_t last)
{
    const int32_t count = outline.NodeCount();
    if (count == 0) return;
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
    const int32_t masters = outline.MasterCount();
    auto addRun = [&](int32_t from, int32_t to) {
        const OutlineNode* p = outline.NodeAt(from);
        for (int32_t i = from; i <= to; ++i, p = p->Next(masters)) AddNodeBounds(p, masters);
    };
    if (last < first) {
        addRun(outline.ContourStart(last), last);
        addRun(first, outline.ContourEnd(first));
    } else {
        addRun(first, last);
    }
}

// A band has extent along one axis only, so the visible rectangle supplies the other. Its sides
// are already view coordinates and must not be mapped again.
void CMasterContext::AddHintBandBounds(int32_t position, int32_t width, int32_t axis)
{
    const int32_t second = position + width;
    if (axis == HINT_AXIS_H) {
        AddPoint(Pack(Low16(viewRect.left), MapY(position)));
        AddPoint(Pack(Low16(viewRect.right), MapY(second)));
    } else if (axis == HINT_AXIS_V) {
        AddPoint(Pack(MapX(position), Low16(viewRect.top)));
        AddPoint(Pack(MapX(second), Low16(viewRect.bottom)));
    }
}

}  // namespace morvane
