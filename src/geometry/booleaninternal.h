#pragma once
// Exact integer helpers shared by the boolean engine's sweep and result
// stages (not part of the engine's interface).

#include <cstdint>

#include "model/types.h"

namespace morvane {
struct BoolEdge;
}

namespace morvane::boolean_detail {

// Consecutive loop edges that one output piece can carry: pieces of one
// curve continuing without a gap, or straight pieces along one line (a
// straight segment bent at a hot pixel stays bent).
bool Joins(const BoolEdge& e, const BoolEdge& n);

// Points ordered by x, then y.
constexpr int64_t Key(IntPoint p) { return (int64_t{p.x} << 32) + p.y; }

// Twice the signed area of the triangle a, b, c: positive when c lies to the
// left of the direction a -> b.
constexpr int64_t Orient(IntPoint a, IntPoint b, IntPoint c)
{
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

constexpr int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

constexpr int64_t FloorDiv(int64_t a, int64_t b)
{
    // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The design-unit grid point of a doubled coordinate: ceil(v / 2 - 0.5), so
// that the doubled values 2k - 1 (exclusive) .. 2k + 1 (inclusive) give k;
// that is floor(v / 2), an arithmetic shift.
constexpr int32_t GridOf(int32_t doubled) { return doubled >> 1; }
static_assert(GridOf(-3) == -2 && GridOf(-2) == -1 && GridOf(-1) == -1 && GridOf(0) == 0 && GridOf(1) == 0 &&
              GridOf(2) == 1 && GridOf(3) == 1);
constexpr IntPoint GridPoint(IntPoint doubled) { return IntPoint(GridOf(doubled.x), GridOf(doubled.y)); }

// Directions around a vertex in one circular order: counter-clockwise,
// starting just after straight down (the half-plane of directions whose key
// increases comes first).
constexpr int HalfOf(int64_t dx, int64_t dy) { return (dx > 0 || (dx == 0 && dy > 0)) ? 0 : 1; }
constexpr bool DirectionBefore(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    const int ha = HalfOf(ax, ay), hb = HalfOf(bx, by);
    if (ha != hb) return ha < hb;
    return Cross(ax, ay, bx, by) > 0;
}

}  // namespace morvane::boolean_detail
