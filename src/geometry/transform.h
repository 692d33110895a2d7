#pragma once
// Glyph transformations: the point transformations and the flags of
// CGlyph::TransformMaster. The glyph operations themselves (shifting masters,
// moving and transforming the selection, transforming a master, smooth-node
// detection) are CGlyph members built in transform.cpp; the bounds and the
// display extent are in bounds.cpp.
//
// A point transformation gives the exact result of a point (each coordinate
// rounded as ceil(v - 0.5), kept within int32). The glyph operations refuse
// a transformation whose results leave the 16-bit range of the stored values.

#include <cstdint>

#include "model/glyph.h"
#include "model/types.h"

namespace morvane {

// Flags of CGlyph::TransformMaster.
enum : uint32_t {
    TRANSFORM_HINTS = 1,    // transform the master's hints
    TRANSFORM_METRICS = 2,  // keep the origin in place, transform the advance, scale the kerning values
    TRANSFORM_GUIDES = 4,   // transform the master's guides
};

// in + pivot (the pivot carries the offset; p and q are not used).
IntPoint MovePoint(IntPoint in, double p, double q, IntPoint pivot);
// pivot + round((in - pivot) * (p, q)).
IntPoint ScalePoint(IntPoint in, double p, double q, IntPoint pivot);
// About the pivot, with p = sin and q = cos of the angle.
IntPoint RotatePoint(IntPoint in, double p, double q, IntPoint pivot);
// x moves by -round((in.y - pivot.y) / q * p), with p = sin and q = cos of the
// slant angle; a cosine between 0 and 0.1 in size counts as 0.1 (with a sine
// of 0.9 of the same sign), so the largest slant is 9 units per unit of height.
IntPoint SlantPoint(IntPoint in, double p, double q, IntPoint pivot);

}  // namespace morvane
