#pragma once
// The arithmetic the glyph tools share, apart from any window: the angle
// constraint, the clamp to the design space, the amounts and bands of
// automatic scrolling, and a rounded linear interpolation.

#include <cstdint>

#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

// Design coordinates are kept within -kDesignLimit..kDesignLimit while a
// tool drags.
constexpr int32_t kDesignLimit = 10000;

// The moving point constrained about the origin (design units): within the
// tolerance t = max(3 / scaleX, 1) it snaps onto the origin; within 5t onto
// the horizontal or vertical through the origin (a tie gives vertical);
// beyond, onto the nearest multiple of the angle step (radians, measured
// from the y axis) at the same distance.
ShortPoint ConstrainToAngle(ShortPoint origin, ShortPoint moving, double step, double scaleX);

// A view point whose design position lies beyond the design limit on an
// axis gets that axis moved to the view position of the limit; an axis
// within it keeps its pixel exactly.
IntPoint ClampToDesignSpace(IntPoint point, const CViewMapping& mapping);

// How far a drag at a point outside the client rectangle (right and bottom
// excluded) scrolls the view: half the distance past the edge, at least 8
// pixels, made even, toward the inside; 0 on an axis the point is within.
struct ScrollAmount {
    int32_t h = 0;
    int32_t v = 0;
    friend constexpr bool operator==(const ScrollAmount&, const ScrollAmount&) = default;
};
ScrollAmount AutoScrollAmount(IntPoint point, const IntRect& client);

// What automatic scrolling moves and repaints: the client rectangle inset
// by 25 pixels left and right and 8 top and bottom moves; the four bands
// around it (top, bottom, left, right) are painted again.
struct AutoScrollArea {
    IntRect scrolled;
    IntRect bands[4];
};
AutoScrollArea AutoScrollBands(const IntRect& client);
constexpr int32_t kScrollBandX = 25;
constexpr int32_t kScrollBandY = 8;

// The rulers' update code after a scroll: 4 both axes, 5 horizontal only,
// 6 vertical only; 0 for none.
int32_t AutoScrollRulerCode(const ScrollAmount& amount);

// The value at position e of the straight line through (b, a) and (d, c),
// rounded with ceil(v - 0.5); a when a equals c.
int32_t LerpRounded(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);

}  // namespace morvane
